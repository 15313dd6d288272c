// A read-only user (role USER) changes nothing, whichever command that writes is
// reached and however: every writing handler is called straight, and the files of the
// data and forms folders, the users file and the settings keep their checksums. The same
// handler run by the administrator does write, so each case shows a write was possible.
#include "taxroll/fixture.h"

#include "adjacent/Surrounding.h"
#include "adjacent/adjfrm.h"
#include "adjacent/checklist.h"
#include "adjacent/noauto.h"
#include "adjacent/remconfirm.h"
#include "cases/ZPermits.h"
#include "dialogs/Delconfirm.h"
#include "documents/HeaderFrm.h"
#include "documents/NotepadFrm.h"
#include "documents/RichTextBox.h"
#include "parcels/Postit.h"
#include "parcels/Scan.h"
#include "parcels/ccalc.h"
#include "parcels/sblinfo.h"
#include "platform/db/recordset.h"
#include "common/registry.h"
#include "common/roleguard.h"
#include "controls/TulnXPButton.h"
#include "shell/PrefFrm.h"
#include "shell/UserMgr.h"
#include "shell/scheduler.h"
#include "shell/users.h"
#include "fixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileDialog>
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QComboBox>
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

// The windows a handler of the table left open, gone before the next one runs.
void closeWindows() {
  if (checklist::exists()) checklist::unload();
  if (Surrounding::exists()) Surrounding::unload();
  if (adjfrm::exists()) adjfrm::unload();
  if (ZPermits::exists()) ZPermits::unload();
  if (scheduler::exists()) scheduler::unload();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ZPermits* openCaseWindow() {
  ZPermits* w = ZPermits::instance();
  w->show();
  w->Form_Activate();
  return w;
}

adjfrm* openAdjacentOwners() {
  openCaseWindow();
  currentCase = "24-1";
  adjfrm* w = adjfrm::instance();
  w->show();
  w->Form_Activate();
  return w;
}

scheduler* openDashboard() {
  scheduler* d = scheduler::instance();
  d->show();
  testsupport::processEvents(20);
  return d;
}

// Answers a modal window of class T whenever one shows while the returned timer lives:
// a refused command shows none.
template <class T>
std::unique_ptr<QTimer> answerIfAsked(std::function<void(T*)> action) {
  auto timer = std::make_unique<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, [action] {
    if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) action(w);
  });
  timer->start(10);
  return timer;
}

// While the returned timer lives, a modal window left waiting for an answer no part of
// the case gives (a fault that lets a refused command go on into questions it never
// reaches otherwise) fails the case, named, and is closed, so the table goes on instead
// of hanging.
std::unique_ptr<QTimer> failUnansweredWindows() {
  constexpr qint64 kUnansweredMs = 5000;
  auto timer = std::make_unique<QTimer>();
  auto waiting = std::make_shared<QPointer<QWidget>>();
  auto since = std::make_shared<QElapsedTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, [waiting, since] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) {
      *waiting = nullptr;
      return;
    }
    if (*waiting != w) {
      *waiting = w;
      since->start();
      return;
    }
    if (since->elapsed() < kUnansweredMs) return;
    QStringList texts;
    for (const QLabel* label : w->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
    ADD_FAILURE() << "a window waited for an answer: " << w->metaObject()->className() << " \""
                  << w->windowTitle().toStdString() << "\" " << texts.join(" | ").toStdString();
    *waiting = nullptr;
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    else w->close();
  });
  timer->start(100);
  return timer;
}

// Picks the dashboard's first listed meeting, as a click in the list does.
void pickFirstMeeting(scheduler* d) { d->ListView1->clicked(d->ListView1->model()->index(0, 0)); }

struct ReadOnlyTable : TaxRollTest {
  void TearDown() override {
    for (auto unload : {+[] { NotepadFrm::unload(); }, +[] { HeaderFrm::unload(); }, +[] { UserMgr::unload(); },
                        +[] { PrefFrm::unload(); }, +[] { Scan::unload(); }, +[] { closeWindows(); }})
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
    // A parcel and its neighbour, for the adjacent owners' automatic search.
    for (const auto& [parcel, at] : {std::pair<const char*, int>{"5-0-0-5-5-0-0-0", 1000}, {"5-0-0-5-6-0-0-0", 1010}})
      ASSERT_TRUE(
          conn->execute("INSERT INTO SBL (SBLF, ASSOC, LOCN1, NORTHCOORD, EASTCOORD) VALUES (?, 'N', 'L', ?, ?)",
                        {QString(parcel), at, at}));
  }
  ASSERT_TRUE(mdb::instance()->SBLExists(key));
  // The dashboard's entries change and delete the month's first listed meeting, the
  // workshop; the board meeting keeps its minutes.
  dashtest::addMeetings({dashtest::once(QDate(2008, 11, 20), "Board"), dashtest::once(QDate(2008, 11, 5), "Workshop")});
  db::Recordset meetings;
  ASSERT_TRUE(meetings.open(dashtest::meetingDb(), {"SELECT * FROM MEETING", {}}));
  QDir().mkpath(folders.data() + "/mins");
  const QString minutesFile = folders.data() + "/mins/04M3.rtf";
  TempFolders::writeLines(minutesFile, {"{\\rtf1 minutes}"});
  TempFolders::writeLines(formsFolder + "/gTitle.rtf", {"{\\rtf1 Town of Brisa}"});
  // A case with its parcel and two adjacent owners, for the record windows.
  {
    auto cases = db::Connection::open(folders.data() + "/pbproj.mdb");
    ASSERT_TRUE(
        cases->execute("INSERT INTO PBPROJ (PBCASE, PBAPPNAME1, PBAPPADDR1, PBLOCN1, SEC, BLK, LOT, PBSTATUS) "
                       "VALUES ('24-1', 'Applicant', '2 Side Rd', '1 Main St', '12', '1', '5', 'P')"));
    auto adj = db::Connection::open(folders.data() + "/pbadj.mdb");
    for (const char* owner : {"ONE", "TWO"})
      ASSERT_TRUE(adj->execute("INSERT INTO ADJ (ACASE, STATUS, ASBLF, AASSOC) VALUES ('24-1', 'A', ?, ?)",
                               {QString("1-0-0-1-%1-0-0-0").arg(owner), owner}));
  }
  currentUser = "CLERK";
  // The preferences write their files' defaults the first time they are read.
  PrefFrm::instance();
  PrefFrm::unload();
  const QString rollFile = roll([] {
    rollgen::Options o;
    o.records = 5;
    return o;
  }());

  const Handler handlers[] = {
      // The record windows' Add and Save are tried in the state New and Edit lead to,
      // however the window got there.
      {"case window New and Add",
       [&] {
         ZPermits* w = openCaseWindow();
         w->INew_Click();
         if (readOnlyUser) w->SetAddMode();
         const std::pair<int, QString> values[] = {{1, "24-17"},     {2, "12"},        {3, "1"},
                                                   {4, "6"},         {7, "1 Main St"}, {8, "Applicant"},
                                                   {9, "2 Side Rd"}, {12, "Owner"},    {13, "Owner Mail"}};
         for (const auto& [box, text] : values) RecordForm::setControlText(w->box(box), text);
         w->Combo10->setEditText("Initial Submission");
         w->IAdd_Click();
       }},
      {"case window Edit and Save",
       [&] {
         ZPermits* w = openCaseWindow();
         w->IEdit_Click();
         if (readOnlyUser) w->SetEditMode();
         RecordForm::setControlText(w->box(8), "Changed Applicant");
         w->ISave_Click();
       }},
      {"case window Void Record",
       [&] {
         ZPermits* w = openCaseWindow();
         w->delr_Click();
       }},
      {"case window Tag Position",
       [&] {
         ZPermits* w = openCaseWindow();
         onNextModalOf("ccalc", [](QWidget* d) {
           auto* lookup = static_cast<ccalc*>(d);
           lookup->Text7->setText("42.5");
           lookup->Text8->setText("-73.5");
           lookup->tag();
         });
         w->Image7_Click();
       }},
      {"adjacent owners Remove",
       [&] {
         adjfrm* w = openAdjacentOwners();
         const auto yes = answerIfAsked<remconfirm>([](remconfirm* d) { d->Command1->click(); });
         w->iDelete_Click();
       }},
      {"adjacent owners automatic search",
       [&] {
         openAdjacentOwners();
         Surrounding* search = Surrounding::instance();
         search->setTarget("5-0-0-5-5-0-0-0", "24-1");
         search->show();
         search->Combo1->setEditText("250");
         const auto ok = answerIfAsked<noauto>([](noauto* n) { n->iOK->Click(); });
         search->iContinue_Click();
       }},
      {"checklist Save",
       [&] {
         RegisterChecklist();
         openCaseWindow()->iContinue->Click();
         checklist* c = checklist::existing();
         ASSERT_TRUE(c);
         c->Form_Activate();
         c->iContinue_Click();
       }},
      {"adjacent owners Clear List",
       [&] {
         adjfrm* w = openAdjacentOwners();
         w->iClear_Click();
       }},
      {"notepad Save As into the data folder", [&] { saveAs(typeIntoNotepad(), folders.data() + "/letter.rtf"); }},
      {"notepad Save As over a database", [&] { saveAs(typeIntoNotepad(), folders.data() + "/pbadj.mdb"); }},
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
         for (int i = 0; i < key.size(); ++i)
           s->findChild<QLineEdit*>(QString("Text1(%1)").arg(i + 2))->setText(key[i]);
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
      // The dashboard's meeting panel: each writing button is tried on its own, past the
      // buttons that would have led to it.
      {"dashboard New and Add a meeting",
       [&] {
         scheduler* d = openDashboard();
         d->INew_Click();
         d->Text2->setText("Added by the table");
         d->Text3->setText("Town Hall");
         d->Option1->setChecked(true);
         d->IAdd_Click();
       }},
      {"dashboard Edit and Save a meeting",
       [&] {
         scheduler* d = openDashboard();
         pickFirstMeeting(d);
         d->IEdit_Click();
         d->Text2->setText("Changed by the table");
         d->ISave_Click();
       }},
      {"dashboard Delete a meeting",
       [&] {
         scheduler* d = openDashboard();
         pickFirstMeeting(d);
         const auto yes = answerIfAsked<Delconfirm>([](Delconfirm* w) { w->Command1->click(); });
         d->iDelete_Click();
       }},
  };
  for (const Handler& h : handlers) {
    SCOPED_TRACE(h.name);
    userRole = "USER";
    isAdmin = false;
    readOnlyUser = true;
    const auto before = checksums();
    boxes.clear();
    {
      const auto watch = failUnansweredWindows();
      h.run();
    }
    notepadModified = false;  // closed without the question
    NotepadFrm::unload();
    closeWindows();
    EXPECT_EQ(changed(before, checksums()), QStringList{});
    // The record windows' and the dashboard's refusal says why (an administrator's
    // command is refused without a word).
    const QString name = h.name;
    if ((name.startsWith("dashboard") || name.startsWith("case window") || name.startsWith("adjacent")) &&
        !name.endsWith("Delete a meeting"))
      EXPECT_TRUE(boxes.texts().contains(kReadOnlyUserText)) << boxes.texts().join("|").toStdString();

    // The administrator's run writes: the case above did reach a write.
    userRole = "ADMIN";
    isAdmin = true;
    readOnlyUser = false;
    boxes.clear();
    const bool overDatabase = QString(h.name).contains("database");
    {
      const auto watch = failUnansweredWindows();
      h.run();
    }
    notepadModified = false;
    NotepadFrm::unload();
    closeWindows();
    EXPECT_EQ(changed(before, checksums()).isEmpty(), overDatabase) << boxes.texts().join("|").toStdString();
  }
}
