// Backup and exit: the options, the destination, the copy's layout and its messages.
#include "fixture.h"
#include "platform/db/connection.h"
#include "shell/backup.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMap>

#include <functional>
#include <memory>
#include <unistd.h>

using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {
// The texts are compared whole with what the message boxes receive, so the blanks before the line
// break and at the end of each string count.
const char* const kQuestion = "Do you want to backup your database?    \nClick 'Yes' to backup.";
// The refusals add a blank line and their own reason after this text.
const char* const kFailed =
    "The backup operation has failed or canceled.\nUntil successful, you will not have a good set\nof database "
    "files. Please check your source and\ndestination folder locations and try again.     ";

// `shown` has to end in a slash: the message names the folder that holds the copy, written with a
// closing slash even where backupFolder was set without one.
QString completion(const QString& shown) {
  return "You will find the backup database on the location you selected:\n" + shown +
         "\nPlease ensure the safe removal of your\nremovable media and store it in a safe place. ";
}

// The base class makes the temporary folders before this constructor runs, so path() and data()
// can be used in its body. The hook notes the program's end in `ended`, and the test goes on to
// check what the exit left behind.
struct ExitRun : TempFolders {
  bool ended = false;
  ExitRun() {
    setProgramEndHook([this]() { ended = true; });
    // This number comes back as the content of sblversion.txt: " 18 " followed by CR and LF.
    sblVersion = 18;
    QDir().mkpath(path("usb"));
    QDir().mkpath(data() + "/pics");
    // A file one level down shows whether subfolders are copied as well.
    writeLines(data() + "/pics/A1.txt", {"picture"});
  }
  // The hook captured `this`, so it has to go before the object does; a later exit would otherwise
  // write to a dead `ended`.
  ~ExitRun() { setProgramEndHook({}); }
  // Looks for one database under usb/databases, the name the data folder has unless a test renames
  // it. A test that uses another folder name or destination must check its own path.
  bool copied() const { return QFile::exists(path("usb/databases/meeting.mdb")); }
};

// Picks `folder` in the folder picker, or cancels it for "".
void pickFolder(const QString& folder) {
  // The handler has to be registered before the call that opens the picker, because a modal dialog
  // does not return until it is closed.
  testsupport::onNextModalOf("QFileDialog", [folder](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(dialog) << w->metaObject()->className();
    EXPECT_EQ(dialog->windowTitle(), "Locate the drive and directory to store the backup databases.");
    if (folder.isEmpty()) {
      dialog->reject();
    } else {
      dialog->setDirectory(folder);
      // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
      // base type. It is virtual, so the file dialog's own version still runs.
      static_cast<QDialog*>(dialog)->accept();
    }
  });
}
}  // namespace

// Runs the exit once for each backup option and checks the copy, the sequence of messages and the
// version file. The exit succeeds in all four cases, the declined backup included.
TEST(ExitApp, BackupOptions) {
  struct Case {
    int option;
    QString folder;  // backupFolder, relative to the temporary root
    int answer;      // to the question, 0 for none
    bool copy;
    QStringList titles;
  };
  // Option 2 leaves without a backup or a question, option 0 asks first and copies only on Yes,
  // and option 1 copies unasked. With option 1 the completion message is therefore the first and
  // only box.
  const Case cases[] = {
      {2, "usb", 0, false, {}},
      {0, "usb", vb::vbNo, false, {" Backup database"}},
      {0, "usb", vb::vbYes, true, {" Backup database", " Completed"}},
      {1, "usb", 0, true, {" Completed"}},
  };
  for (const Case& c : cases) {
    // Fresh folders for each case matter: with shared ones the last case would find the copy made
    // by the third and pass without copying anything.
    ExitRun run;
    MsgBoxScript boxes;
    // An answer is queued only where a question is expected; 0 marks the cases that show none.
    if (c.answer) boxes.answer(c.answer);
    backupOption = c.option;
    backupFolder = run.path(c.folder);
    EXPECT_TRUE(ExitApp(nullptr));
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.copied(), c.copy) << c.option;
    QStringList titles;
    for (const MsgBoxCall& call : boxes.calls()) titles << call.title;
    EXPECT_EQ(titles, c.titles) << c.option;
    if (c.option == 0) {
      EXPECT_EQ(boxes.calls()[0].text, kQuestion);
      EXPECT_EQ(boxes.calls()[0].style, vb::vbYesNo | vb::vbQuestion);
    }
    // The completion is the last box in both copying cases, second after the question for option 0
    // and first for option 1, hence back() and not a fixed index.
    if (c.copy) {
      EXPECT_EQ(boxes.calls().back().text, completion(run.path("usb/databases/")));
      EXPECT_EQ(boxes.calls().back().style, vb::vbInformation);
    }
    EXPECT_EQ(TempFolders::readAll(run.data() + "/sblversion.txt"), " 18 \r\n");
  }
}

// backupFolder is left as the run starts with it, which has to be empty for the picker to appear.
// Cancelling the picker skips the copy without a message, and the program still ends.
TEST(ExitApp, AutomaticBackupWithoutAFolderAsksForOne) {
  ExitRun run;
  MsgBoxScript boxes;
  backupOption = 1;
  pickFolder("");
  EXPECT_TRUE(ExitApp(nullptr));
  EXPECT_TRUE(dialogAnswer);
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_FALSE(run.copied());
  EXPECT_TRUE(run.ended);
}

TEST(Backup, AMissingDestinationIsReportedAndAnotherPicked) {
  ExitRun run;
  MsgBoxScript boxes;
  // This folder is never created, so the configured destination cannot be found.
  backupFolder = run.path("gone");
  pickFolder(run.path("usb"));
  BackupDatabases(0, nullptr);
  // A fatal check, because the lines below index both boxes: the notice about the missing folder,
  // then the completion after the picked folder was used.
  ASSERT_EQ(boxes.calls().size(), 2u);
  EXPECT_EQ(boxes.calls()[0].text, "The default backup destination " + run.path("gone") +
                                       " cannot be found.\nYou must select the destination manually.");
  EXPECT_EQ(boxes.calls()[0].title, "Tamro");
  EXPECT_EQ(boxes.calls()[0].style, vb::vbOKOnly);
  EXPECT_EQ(boxes.calls()[1].title, " Completed");
  EXPECT_TRUE(run.copied());
}

TEST(Backup, TheDataFolderArrivesUnderItsOwnNameWithConsistentDatabases) {
  ExitRun run;
  MsgBoxScript boxes;
  // The data folder has a name of its own; the message names it.
  const QString data = run.path("prog/Board Data");
  // The rename comes before SetDataFolder, and both before the meeting is added, so that "Stored"
  // goes into the database of the renamed folder, the one that is backed up.
  ASSERT_TRUE(QDir().rename(run.data(), data));
  SetDataFolder(data + "/");  // typed with a trailing slash
  dashtest::addMeetings({dashtest::once(QDate(2024, 3, 5), "Stored")});

  // Another workstation is half-way through a write while the copy runs.
  auto other = db::Connection::open(data + "/meeting.mdb");
  ASSERT_TRUE(other);
  // Never committed in this test, so the row inserted below must not reach the copy. Declared
  // after `other`, the transaction is also destroyed before the connection it refers to.
  db::Transaction open(*other);
  ASSERT_TRUE(other->execute("INSERT INTO MEETING (MNAME) VALUES (?)", {"Not yet stored"}));
  // SQLite keeps a rollback journal beside the database during a write, so the file's presence
  // proves that the write is really under way when the backup starts.
  ASSERT_TRUE(QFile::exists(data + "/meeting.mdb-journal"));

  // An earlier copy is replaced.
  QDir().mkpath(run.path("usb/Board Data"));
  TempFolders::writeLines(run.path("usb/Board Data/pics.txt"), {"old"});
  TempFolders::writeLines(data + "/pics.txt", {"new"});

  // The slash at the end must not show up doubled in the completion message.
  backupFolder = run.path("usb") + "/";
  BackupDatabases(0, nullptr);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, completion(run.path("usb/Board Data/")));

  const QString copy = run.path("usb/Board Data");
  EXPECT_EQ(TempFolders::readLines(copy + "/pics.txt"), QStringList{"new"});
  EXPECT_EQ(TempFolders::readLines(copy + "/pics/A1.txt"), QStringList{"picture"});
  // A journal lying beside the copy could be taken by SQLite for an interrupted write and rolled
  // back into it at the next opening.
  EXPECT_FALSE(QFile::exists(copy + "/meeting.mdb-journal"));
  for (const QString& name : QDir(data).entryList({"*.mdb"}, QDir::Files))
    EXPECT_TRUE(QFile::exists(copy + "/" + name)) << name.toStdString();
  auto backup = db::Connection::open(copy + "/meeting.mdb");
  ASSERT_TRUE(backup);
  // group_concat joins all names with commas, so a copied half-finished write would give
  // "Stored,Not yet stored" here.
  EXPECT_EQ(backup->scalar("SELECT group_concat(MNAME) FROM MEETING").toString(), "Stored");
  EXPECT_EQ(backup->scalar("PRAGMA integrity_check").toString(), "ok");
  // No partly written database may be left under its temporary name once the backup has completed.
  EXPECT_FALSE(QFile::exists(copy + "/meeting.mdb.part"));
}

TEST(Backup, FailuresSayTheBackupFailed) {
  ExitRun run;
  MsgBoxScript boxes;
  // Inside the data folder, and the data folder itself (its parent as destination).
  for (const QString& destination : {run.data() + "/pics", run.program()}) {
    // Emptied on each pass so that the count of one applies to this destination alone.
    boxes.clear();
    backupFolder = destination;
    BackupDatabases(0, nullptr);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QString(kFailed) + "\n\nThe backup cannot be stored in the data folder itself.");
    EXPECT_EQ(boxes.calls()[0].title, " Backup Failed");
    EXPECT_EQ(boxes.calls()[0].style, vb::vbCritical);
  }
  // The refusal comes before anything is created: the copy would have gone to pics/databases.
  EXPECT_FALSE(QFile::exists(run.data() + "/pics/databases"));
  QString error;
  // The callback stops the copy by returning false. CopyDataFolder then returns false and puts its
  // bare reason in `error`, without the general failure text that BackupDatabases shows.
  EXPECT_FALSE(CopyDataFolder(run.data(), run.path("usb"), &error, [](qint64, qint64) { return false; }));
  EXPECT_EQ(error, "The backup was cancelled.");
}

TEST(ExitApp, AWindowWithUnsavedInputKeepsTheProgramRunning) {
  ExitRun run;
  MsgBoxScript boxes;
  // With no backup, the open windows alone decide whether the exit goes through.
  backupOption = 2;
  struct Unsaved : QWidget {
    // Ignoring the close event is how a Qt window refuses to close.
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
  } unsaved;
  unsaved.show();
  QWidget closes;
  closes.show();
  EXPECT_FALSE(ExitApp(nullptr));
  EXPECT_FALSE(run.ended);
  // The version file is written only once the exit goes ahead, so a refused exit leaves no trace
  // of it.
  EXPECT_FALSE(QFile::exists(run.data() + "/sblversion.txt"));
  // Hiding the window is enough to let the second attempt through, although it would still refuse
  // to close.
  unsaved.hide();
  EXPECT_TRUE(ExitApp(nullptr));
  EXPECT_TRUE(run.ended);
  EXPECT_FALSE(closes.isVisible());
}

namespace {
// Reads each database of the folder whole, keyed by file name, so that two moments can be
// compared. Subfolders are not entered, and journals do not match the filter.
QMap<QString, QByteArray> databaseBytes(const QString& folder) {
  QMap<QString, QByteArray> bytes;
  for (const QString& name : QDir(folder).entryList({"*.mdb"}, QDir::Files))
    bytes[name] = TempFolders::readAll(folder + "/" + name);
  return bytes;
}
}  // namespace

// A backup folder that leads, through a link or by its place, to the live data folder or
// the program folder is refused, as is one whose files are the live databases or are in
// use: the live files stay byte for byte and a connection working in them carries on.
TEST(Backup, ADestinationReachingTheLiveFilesIsRefused) {
  struct Case {
    const char* name;
    // A function and not a fixed path, because the links and folders can only be made once the run
    // has its temporary folders.
    std::function<QString(ExitRun&)> destination;  // makes the destination, gives it
    QString reason;                                // after the failure text; %D data, %P program, %T temp root
  };
  const Case cases[] = {
      {"a link to the program folder",
       [](ExitRun& r) {
         // The data folder lies in the program folder, so "databases" below this link is the live
         // data folder itself.
         QFile::link(r.program(), r.path("usb/prog-link"));
         return r.path("usb/prog-link");
       },
       "The backup cannot be stored in the data folder itself.\n(%T/usb/prog-link/databases leads to %D.)"},
      {"a link to the data folder",
       [](ExitRun& r) {
         // Here the copy would become a new "databases" folder inside the live one.
         QFile::link(r.data(), r.path("usb/data-link"));
         return r.path("usb/data-link");
       },
       "The backup cannot be stored in the data folder itself.\n(%T/usb/data-link/databases leads to %D/databases.)"},
      {"a folder of the program folder",
       [](ExitRun& r) {
         QDir().mkpath(r.program() + "/backups");
         return r.program() + "/backups";
       },
       "The backup cannot be stored in the program folder %P."},
      {"a link inside the earlier backup into the data folder",
       [](ExitRun& r) {
         // The destination itself is ordinary; only its pics entry leads back, so a check of the
         // top folder alone would miss it.
         QDir().mkpath(r.path("usb/databases"));
         QFile::link(r.data() + "/pics", r.path("usb/databases/pics"));
         return r.path("usb");
       },
       "The backup cannot be stored through %T/usb/databases/pics: it leads to %D/pics, outside the backup folder."},
      {"a hard link to a live database",
       [](ExitRun& r) {
         // A hard link has no target to resolve: its path looks like any file of the backup
         // folder, and only the file's identity shows that it is the live database.
         QDir().mkpath(r.path("usb/databases"));
         ::link(QFile::encodeName(r.data() + "/meeting.mdb").constData(),
                QFile::encodeName(r.path("usb/databases/meeting.mdb")).constData());
         return r.path("usb");
       },
       "%T/usb/databases/meeting.mdb is in use (a database open in a program or a file of the data folder): the "
       "backup does not write over it. Nothing was copied."},
  };
  for (const Case& c : cases) {
    ExitRun run;
    MsgBoxScript boxes;
    readOnlyUser = true;  // a read-only user may back up too
    backupOption = 1;
    backupFolder = c.destination(run);
    const QMap<QString, QByteArray> before = databaseBytes(run.data());
    // Guards the comparison below, which would pass on an empty folder without comparing anything.
    ASSERT_GE(before.size(), 10);

    // Another connection is half-way through a write, and one stays open to write later.
    auto working = db::Connection::open(run.data() + "/meeting.mdb");
    auto later = db::Connection::open(run.data() + "/pbproj.mdb");
    ASSERT_TRUE(working && later);
    auto open = std::make_unique<db::Transaction>(*working);
    ASSERT_TRUE(working->execute("INSERT INTO MEETING (MNAME) VALUES (?)", {"During the backup"}));

    // A refused backup is reported but does not hold up the exit, so the result is still true.
    EXPECT_TRUE(ExitApp(nullptr));
    ASSERT_EQ(boxes.calls().size(), 1u) << c.name;
    QString reason = c.reason;
    // The messages give resolved paths, so the placeholders are filled with canonical ones;
    // otherwise a temporary root reached through a link would not match.
    reason.replace("%D", QFileInfo(run.data()).canonicalFilePath())
        .replace("%P", QFileInfo(run.program()).canonicalFilePath())
        .replace("%T", QFileInfo(run.path("")).canonicalFilePath());
    EXPECT_EQ(boxes.calls()[0].title, " Backup Failed") << c.name;
    EXPECT_EQ(boxes.calls()[0].text, QString(kFailed) + "\n\n" + reason) << c.name;

    // The commit succeeds only if the refused backup left the connection's file and its locks
    // usable.
    EXPECT_TRUE(open->commit()) << c.name;
    EXPECT_TRUE(later->execute("INSERT INTO PBPROJ (PBCASE) VALUES (?)", {"99-1"})) << c.name;
    QMap<QString, QByteArray> after = databaseBytes(run.data());
    // These two databases were changed by the test's own writes. The others must match byte for
    // byte, and a database that was not there before would be compared with an empty array and
    // fail.
    after.remove("meeting.mdb");
    after.remove("pbproj.mdb");
    for (auto it = after.begin(); it != after.end(); ++it)
      EXPECT_EQ(it.value(), before.value(it.key())) << c.name << " " << it.key().toStdString();
    EXPECT_EQ(working->scalar("SELECT count(*) FROM MEETING WHERE MNAME = 'During the backup'").toInt(), 1) << c.name;
    EXPECT_EQ(working->scalar("PRAGMA integrity_check").toString(), "ok") << c.name;
    readOnlyUser = false;
  }
}

namespace {
// A first backup into usb/ of the run, completed: the earlier copy the next one meets.
void backUpOnceIntoUsb(ExitRun& run, MsgBoxScript& boxes) {
  backupFolder = run.path("usb");
  BackupDatabases(0, nullptr);
  ASSERT_EQ(boxes.calls().size(), 1u);
  ASSERT_EQ(boxes.calls()[0].title, " Completed");
}
}  // namespace

// An earlier backup copy that a connection is working in is not written over.
TEST(Backup, AnEarlierCopyInUseIsNotWrittenOver) {
  ExitRun run;
  MsgBoxScript boxes;
  // A fatal failure inside a helper returns from the helper only; this wrapper makes it end the
  // test as well.
  ASSERT_NO_FATAL_FAILURE(backUpOnceIntoUsb(run, boxes));

  auto reader = db::Connection::open(run.path("usb/databases/meeting.mdb"));
  ASSERT_TRUE(reader);
  db::Transaction open(*reader);
  ASSERT_TRUE(reader->execute("INSERT INTO MEETING (MNAME) VALUES (?)", {"Looked at in the copy"}));
  // Taken after the insert, so that the comparison below is with the file as it stood while in
  // use.
  const QByteArray copy = TempFolders::readAll(run.path("usb/databases/meeting.mdb"));
  boxes.clear();
  BackupDatabases(0, nullptr);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Backup Failed");
  // Only the end is compared, where the reason stands with the resolved path of the destination.
  EXPECT_TRUE(boxes.calls()[0].text.endsWith(QFileInfo(run.path("usb")).canonicalFilePath() +
                                             "/databases/meeting.mdb is in use (a database open in a program or a "
                                             "file of the data folder): the backup does not write over it. Nothing "
                                             "was copied."))
      << boxes.calls()[0].text.toStdString();
  EXPECT_EQ(TempFolders::readAll(run.path("usb/databases/meeting.mdb")), copy);
  EXPECT_TRUE(open.commit());
}

// Another workstation may hold an earlier copy open without this machine seeing it (over
// a share): each copy is a new file that takes the name, and what that workstation has
// open keeps its own bytes. Hard links made beforehand stand for its handles.
TEST(Backup, AnEarlierCopyIsReplacedNeverWrittenInto) {
  ExitRun run;
  MsgBoxScript boxes;
  ASSERT_NO_FATAL_FAILURE(backUpOnceIntoUsb(run, boxes));
  // One database and one plain file in a subfolder, so that both kinds are checked for
  // replacement.
  const QStringList copies = {"meeting.mdb", "pics/A1.txt"};
  QDir().mkpath(run.path("held"));
  QList<QByteArray> before;
  for (const QString& c : copies) {
    const QString held = run.path("held/" + QString(c).replace('/', '_'));
    // The second name keeps the old file's bytes reachable after its first name has been given to
    // a new file. For "pics/A1.txt" it is held/pics_A1.txt.
    ASSERT_EQ(
        ::link(QFile::encodeName(run.path("usb/databases/" + c)).constData(), QFile::encodeName(held).constData()), 0);
    before << TempFolders::readAll(held);
  }
  // Both sources have to change, or the new copies could equal the old ones and the test could not
  // tell a replacement from no copy at all.
  dashtest::addMeetings({dashtest::once(QDate(2024, 3, 5), "Added since")});
  TempFolders::writeLines(run.data() + "/pics/A1.txt", {"picture, retaken"});

  boxes.clear();
  BackupDatabases(0, nullptr);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Completed");
  for (int i = 0; i < copies.size(); ++i) {
    const QString held = run.path("held/" + QString(copies[i]).replace('/', '_'));
    // Writing into the old file would change it under both names. An unchanged held file together
    // with different bytes under the backup's name therefore shows a new file in its place.
    EXPECT_EQ(TempFolders::readAll(held), before[i]) << copies[i].toStdString();
    EXPECT_NE(TempFolders::readAll(run.path("usb/databases/" + copies[i])), before[i]) << copies[i].toStdString();
  }
  auto backup = db::Connection::open(run.path("usb/databases/meeting.mdb"));
  ASSERT_TRUE(backup);
  EXPECT_EQ(backup->scalar("SELECT group_concat(MNAME) FROM MEETING").toString(), "Added since");
}
