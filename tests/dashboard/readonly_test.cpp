// A read-only user (role USER) changes nothing, whichever command that writes is
// reached and however: every writing handler is called straight, and the files of the
// data and forms folders, the users file and the settings keep their checksums. The same
// handler run by the administrator does write, so each case shows a write was possible.
#include "taxroll/fixture.h"

#include "documents/HeaderFrm.h"
#include "documents/NotepadFrm.h"
#include "documents/RichTextBox.h"
#include "parcels/Postit.h"
#include "parcels/Scan.h"
#include "parcels/sblinfo.h"
#include "platform/db/recordset.h"
#include "common/registry.h"
#include "controls/TulnXPButton.h"
#include "shell/PrefFrm.h"
#include "shell/UserMgr.h"
#include "shell/users.h"
#include "fixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileDialog>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace {

using testsupport::onNextModal;
using testsupport::onNextModalOf;
using testsupport::TempFolders;

// Every file that a write of any handler could reach, with the SHA-256 of its bytes.
QMap<QString, QByteArray> checksums() {
  // The program folder's own files (users, settings, defaults), the settings store, and
  // everything in the data and forms folders.
  QStringList files = {RegistryFilePath()};
  for (const QString& name : QDir(programFolder).entryList(QDir::Files | QDir::Hidden))
    files << programFolder + '/' + name;
  for (const QString& folder : {dataFolder, formsFolder}) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
  }
  QMap<QString, QByteArray> sums;
  for (const QString& file : files)
    if (QFileInfo::exists(file))
      sums[file] = QCryptographicHash::hash(TempFolders::readAll(file), QCryptographicHash::Sha256);
  return sums;
}

// The files whose checksum differs, or that came or went.
QStringList changed(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after) {
  QStringList files;
  for (auto it = after.begin(); it != after.end(); ++it)
    if (before.value(it.key()) != it.value()) files << it.key();
  for (auto it = before.begin(); it != before.end(); ++it)
    if (!after.contains(it.key())) files << it.key();
  return files;
}

// Runs the notepad's Save As onto `path`, answering yes when the file dialog asks
// whether to replace the file there.
void saveAs(NotepadFrm* pad, const QString& path) {
  onNextModalOf("QFileDialog", [path](QWidget* w) {
    auto* picker = qobject_cast<QFileDialog*>(w);
    if (auto* name = picker->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
    QMetaObject::invokeMethod(picker, "accept", Qt::QueuedConnection);
  });
  QTimer replace;
  QObject::connect(&replace, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
  });
  replace.start(10);
  pad->saveasdoc->trigger();
}

NotepadFrm* typeIntoNotepad() {
  NotepadFrm* pad = NotepadFrm::instance();
  pad->show();
  pad->RichTextBox1->textCursor().insertText("written ");
  notepadModified = true;
  return pad;
}

struct ReadOnlyTable : TaxRollTest {
  void TearDown() override {
    for (auto unload : {+[] { NotepadFrm::unload(); }, +[] { HeaderFrm::unload(); }, +[] { UserMgr::unload(); },
                        +[] { PrefFrm::unload(); }, +[] { Scan::unload(); }})
      unload();
    TaxRollTest::TearDown();
  }
};

}  // namespace

TEST_F(ReadOnlyTable, NoWritingHandlerChangesAFileForAReadOnlyUser) {
  struct Handler {
    const char* name;
    std::function<void()> run;
  };
  // What the handlers work on, made before the first checksum. Every database is opened
  // once first: opening brings a file to the current schema, which is no handler's write.
  for (const QString& name : QDir(folders.data()).entryList({"*.mdb"}, QDir::Files))
    ASSERT_TRUE(db::Connection::open(folders.data() + "/" + name)) << name.toStdString();
  const QString key = rollgen::storedKey(7);
  {
    auto conn = db::Connection::open(parcelDbPath);
    ASSERT_TRUE(conn->execute("INSERT INTO SBL (SBLF, ASSOC, LOCN1) VALUES (?, 'OWNER', 'LOC')", {key}));
  }
  ASSERT_TRUE(mdb::instance()->SBLExists(key));
  dashtest::addMeetings({dashtest::once(QDate(2008, 11, 20), "Board")});
  db::Recordset meetings;
  ASSERT_TRUE(meetings.open(dashtest::meetingDb(), {"SELECT * FROM MEETING", {}}));
  QDir().mkpath(folders.data() + "/mins");
  const QString minutesFile = folders.data() + "/mins/04M3.rtf";
  TempFolders::writeLines(minutesFile, {"{\\rtf1 minutes}"});
  TempFolders::writeLines(formsFolder + "/gTitle.rtf", {"{\\rtf1 Town of Brisa}"});
  // The preferences write their files' defaults the first time they are read.
  PrefFrm::instance();
  PrefFrm::unload();
  const QString rollFile = roll([] {
    rollgen::Options o;
    o.records = 5;
    return o;
  }());

  const Handler handlers[] = {
      {"notepad Save As into the data folder",
       [&] {
         saveAs(typeIntoNotepad(), folders.data() + "/letter.rtf");
       }},
      {"notepad Save As over a database",
       [&] {
         saveAs(typeIntoNotepad(), folders.data() + "/pbadj.mdb");
       }},
      {"notepad Save of a meeting's minutes file",
       [&] {
         workPath = minutesFile;
         NotepadFrm* pad = typeIntoNotepad();
         workPath.clear();
         pad->savedoc->trigger();
       }},
      {"minutes memo of a meeting",
       [&] {
         ShowMinutes("04", "", meetings);
         NotepadFrm* pad = typeIntoNotepad();
         pad->savedoc->trigger();
       }},
      {"header editor OK",
       [&] {
         HeaderFrm* h = HeaderFrm::instance();
         h->RichTextBox1->setText("Town of Brisa, new header");
         h->okCommand();
       }},
      {"parcel notes",
       [&] {
         onNextModal([](QWidget* w) {
           auto* note = qobject_cast<Postit*>(w);
           if (note->isEditing()) note->Text1->setPlainText("a note");
           note->NoteOveride->click();
           if (note->isVisible()) note->NoteCancel->click();
         });
         mdb::instance()->SBLExists(key);
         Postit::showNotes(key, "OWNER", "");
       }},
      {"parcel history",
       [&] {
         ASSERT_TRUE(mdb::instance()->SBLExists(key));
         onNextModal([](QWidget* w) {
           auto* h = qobject_cast<sblinfo*>(w);
           h->noteEdit->click();
           h->Text1->setPlainText("*24-1");
           h->NoteOveride->click();
           if (h->isVisible()) h->NoteCancel->click();
         });
         sblinfo::showHistory("");
       }},
      {"add a parcel",
       [&] {
         Scan* s = Scan::instance();
         const QStringList key = {"31", "1", "5"};
         for (int i = 0; i < key.size(); ++i) s->findChild<QLineEdit*>(QString("Text1(%1)").arg(i + 2))->setText(key[i]);
         s->Text2->setText("NEW OWNER");
         s->Text4->setText("NEW ST");
         s->Command1_Click();
         Scan::unload();
       }},
      {"tax-roll import",
       [&] {
         rpsimport* w = analyse(rollFile);
         ASSERT_TRUE(w);
         w->proceedAndImport();
         flush();
         rpsimport::unload();
         flush();
       }},
      {"preferences Save Settings",
       [&] {
         PrefFrm* p = PrefFrm::instance();
         p->Text9->setText(folders.data());
         p->Text1->setText("Town of Elsewhere");
         p->Command1_Click();
         PrefFrm::unload();
       }},
      {"user management Done",
       [&] {
         UserMgr* m = UserMgr::instance();
         m->addAccount("NEWBIE", HashPassword("start", 1000), "MEMBER");
         m->Command3_Click();
         UserMgr::unload();
       }},
  };
  for (const Handler& h : handlers) {
    SCOPED_TRACE(h.name);
    userRole = "USER";
    isAdmin = false;
    readOnlyUser = true;
    const auto before = checksums();
    boxes.clear();
    h.run();
    notepadModified = false;  // closed without the question
    NotepadFrm::unload();
    EXPECT_EQ(changed(before, checksums()), QStringList{});

    // The administrator's run writes: the case above did reach a write.
    userRole = "ADMIN";
    isAdmin = true;
    readOnlyUser = false;
    boxes.clear();
    const bool overDatabase = QString(h.name).contains("database");
    h.run();
    notepadModified = false;
    NotepadFrm::unload();
    EXPECT_EQ(changed(before, checksums()).isEmpty(), overDatabase) << boxes.texts().join("|").toStdString();
  }
}
