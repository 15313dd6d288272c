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

TEST(SaveTarget, OwnFilesAreRefusedToEveryoneAndTheDataAndFormsFoldersToReadOnlyUsers) {
  TempFolders folders;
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
  QFile::link(folders.data() + "/pbproj.mdb", folders.path("link.rtf"));
  QFile::link(folders.data() + "/future.mdb", folders.path("dangling.rtf"));  // a link to nothing yet

  enum Who { Nobody = 0, ReadOnly = 1, Everyone = 2 };
  struct Case { QString path; Who refusedTo; };
  const Case cases[] = {
      {folders.data() + "/pbadj.mdb", Everyone},
      {folders.data() + "/PBPROJ.MDB", Everyone},     // a new database name is no document's
      {folders.data() + "/../databases/pbproj.mdb", Everyone},
      {folders.path("link.rtf"), Everyone},           // a link leads to the database
      {folders.path("dangling.rtf"), Everyone},
      {folders.path("renamed.rtf"), Everyone},        // renamed, still a database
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
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Error Saving");
  EXPECT_EQ(boxes.calls()[0].text, "Your account may only read records: " + folders.forms() +
                                       "/gTitle.rtf is in the forms folder, where it cannot save documents. "
                                       "Nothing was saved.");
}
