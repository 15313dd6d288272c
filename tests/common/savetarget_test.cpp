// Where a document may be written: never over the program's own files, and for a
// read-only user never into the data or forms folder.
#include "common/mainfrm.h"
#include "common/registry.h"
#include "common/savetarget.h"
#include "support/support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testsupport::MsgBoxScript;
using testsupport::TempFolders;

// Goes through one table of paths twice, for a user who may write and for one who may only read.
// An empty string from SaveTargetRefusal means the save is allowed; any other result must name the
// path.
TEST(SaveTarget, OwnFilesAreRefusedToEveryoneAndTheDataAndFormsFoldersToReadOnlyUsers) {
  TempFolders folders;
  // The parcel database is put outside the data folder, so that folder cannot be what refuses it.
  parcelDbPath = folders.path("elsewhere/sbl.mdb");
  QDir().mkpath(folders.path("elsewhere"));
  QFile::copy(folders.data() + "/sbl.mdb", parcelDbPath);
  QFile::copy(folders.data() + "/pbadj.mdb", folders.path("renamed.rtf"));  // a database by content
  QDir().mkpath(folders.data() + "/mins");
  QDir().mkpath(folders.program() + "/settings");
  for (const QString& file : {folders.program() + "/Users.Set", folders.program() + "/PTamro.ini",
                              folders.program() + "/settings/INITIALCREDENTIALS", folders.forms() + "/gTitle.rtf",
                              folders.data() + "/mins/m1.rtf"})
    TempFolders::writeLines(file, {"x"});
  // Both links carry an ordinary document name, so refusing them takes following the link. The
  // second target does not exist, which leaves only its name and folder to judge by.
  QFile::link(folders.data() + "/pbproj.mdb", folders.path("link.rtf"));
  QFile::link(folders.data() + "/future.mdb", folders.path("dangling.rtf"));  // a link to nothing yet

  // Everyone includes the read-only user; ReadOnly leaves the path open to a user who may write.
  enum Who { Nobody = 0, ReadOnly = 1, Everyone = 2 };
  struct Case {
    QString path;
    Who refusedTo;
  };
  // This test does not create every path listed: forms/new letter.rtf, for one, has to be judged
  // by its folder alone. In the last row the folder is missing as well, and that is no ground for
  // refusal.
  const Case cases[] = {
      {folders.data() + "/pbadj.mdb", Everyone},
      {folders.data() + "/PBPROJ.MDB", Everyone},  // a new database name is no document's
      {folders.data() + "/../databases/pbproj.mdb", Everyone},
      {folders.path("link.rtf"), Everyone},  // a link leads to the database
      {folders.path("dangling.rtf"), Everyone},
      {folders.path("renamed.rtf"), Everyone},  // renamed, still a database
      {parcelDbPath, Everyone},
      {folders.program() + "/wrk/pbproj.mdb", Everyone},
      {folders.program() + "/Users.Set", Everyone},
      {folders.program() + "/PTamro.ini", Everyone},
      {folders.program() + "/settings/INITIALCREDENTIALS", Everyone},
      {RegistryFilePath(), Everyone},
      {folders.forms() + "/gTitle.rtf", ReadOnly},
      {folders.forms() + "/new letter.rtf", ReadOnly},
      {folders.data() + "/mins/m1.rtf", ReadOnly},
      {folders.data() + "/letter.rtf", ReadOnly},
      {folders.path("letter.rtf"), Nobody},
      {folders.path("elsewhere/printout.pdf"), Nobody},
      {folders.path("no/such/folder/letter.rtf"), Nobody},
  };
  for (bool readOnly : {false, true}) {
    readOnlyUser = readOnly;
    for (const Case& c : cases) {
      // For gTitle.rtf this is false in the first round and true in the second, for pbadj.mdb true
      // in both, for printout.pdf false in both.
      const bool refused = c.refusedTo == Everyone || (readOnly && c.refusedTo == ReadOnly);
      const QString why = SaveTargetRefusal(c.path);
      EXPECT_EQ(!why.isEmpty(), refused) << c.path.toStdString() << " read-only " << readOnly;
      if (refused) {
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(c.path))) << why.toStdString();
      }
    }
  }

  // The refusal is shown with the caller's title; an allowed file shows nothing.
  MsgBoxScript boxes;
  readOnlyUser = true;
  EXPECT_TRUE(SaveTargetRefused(folders.forms() + "/gTitle.rtf", " Error Saving"));
  EXPECT_FALSE(SaveTargetRefused(folders.path("letter.rtf"), " Error Saving"));
  // Two calls but one box, so the allowed path stayed silent. ASSERT ends the test on a wrong
  // count, before calls()[0] is read.
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Error Saving");
  EXPECT_EQ(boxes.calls()[0].text, "Your account may only read records: " + folders.forms() +
                                       "/gTitle.rtf is in the forms folder, where it cannot save documents. "
                                       "Nothing was saved.");
}

// Whatever the installation laid out, and any program, is refused to everyone: a
// document saved over the updater would run the next time the administrator updates.
TEST(SaveTarget, TheInstallationAndProgramsAreRefusedToEveryRole) {
  TempFolders folders;
  const QString prog = folders.program();
  QDir().mkpath(prog + "/help");
  QDir().mkpath(prog + "/bin");
  QDir().mkpath(folders.path("elsewhere"));
  // Adds the execute bits to the permissions the new file already has. ASSERT_TRUE returns from
  // the lambda only, so a file that cannot be opened fails the test without ending it.
  const auto executable = [](const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
  };
  // The literal is split after \x7f because a hex escape swallows every hex digit that follows,
  // and the E of ELF is one.
  executable(prog + "/vexa",
             "\x7f"
             "ELF program");
  executable(prog + "/Updater",
             "\x7f"
             "ELF updater");
  executable(prog + "/bin/tool",
             "\x7f"
             "ELF tool");
  // Both files carry the execute bit and neither starts with a program mark, yet only run is
  // refused below: the bit alone does not decide.
  executable(folders.path("elsewhere/run"), "echo hi\n");               // by its mode
  executable(folders.path("elsewhere/letter.rtf"), "{\\rtf1 letter}");  // a share's mode bits
  TempFolders::writeLines(folders.path("elsewhere/script.txt"), {"#!/bin/sh", "rm -rf ~"});
  // After the version line, the third field of a row is the file and the fourth its folder:
  // tool,1,tool,bin stands for bin/tool. With the fourth empty or absent, the file lies in the
  // program folder itself.
  TempFolders::writeLines(prog + "/v.dat", {"3.1", "vexa,3.1,vexa,,0", "libvx.so.1,1,libvx.so.1", "tool,1,tool,bin"});
  for (const QString& file : {prog + "/v.dat.sig", prog + "/help/index.html", prog + "/libvx.so.1",
                              prog + "/Quilla.qch", prog + "/wrk/checklist.txt", prog + "/appinfo.txt"})
    TempFolders::writeLines(file, {"x"});
  // The link's own name and folder would pass, as new letter.rtf beside it does; the Updater
  // behind it must not.
  QFile::link(prog + "/Updater", folders.path("elsewhere/updater link.rtf"));
  QFile::link(prog + "/help", folders.path("helplink"));

  const struct {
    QString path;
    bool refused;
  } cases[] = {
      {prog + "/vexa", true},
      {prog + "/Updater", true},
      {prog + "/v.dat", true},
      {prog + "/v.dat.sig", true},
      {prog + "/help/index.html", true},
      {prog + "/help/new page.html", true},
      {folders.path("helplink/index.html"), true},  // the real path counts
      {folders.path("elsewhere/updater link.rtf"), true},
      {prog + "/libvx.so.1", true},
      {prog + "/bin/tool", true},  // a component the version list places
      {prog + "/Quilla.qch", true},
      {prog + "/wrk/checklist.txt", true},
      {prog + "/settings/UPDATESERVER", true},
      {folders.path("elsewhere/run"), true},
      {folders.path("elsewhere/script.txt"), true},
      {folders.path("elsewhere/letter.rtf"), false},
      {prog + "/appinfo.txt", false},  // written by the program, no installed file
      {folders.path("elsewhere/new letter.rtf"), false},
  };
  // The role takes no part in the expected value, so both rounds must give the same answers.
  for (bool readOnly : {false, true}) {
    readOnlyUser = readOnly;
    for (const auto& c : cases) {
      const QString why = SaveTargetRefusal(c.path);
      EXPECT_EQ(!why.isEmpty(), c.refused)
          << c.path.toStdString() << " read-only " << readOnly << " " << why.toStdString();
      if (c.refused) EXPECT_TRUE(why.contains(QDir::toNativeSeparators(c.path))) << why.toStdString();
    }
  }
  // The flag is shared state that outlives this test, so it is put back for whatever runs next.
  readOnlyUser = false;
}
