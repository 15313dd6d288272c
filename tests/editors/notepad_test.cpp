// The notepad as the clerks use it: the save prompt, files, fonts, inserts and print.

#include "fixture.h"

#include "controls/TulnXPButton.h"
#include "documents/PrintFrm.h"
#include "dialogs/TaskFrm.h"
#include "documents/Editor.h"
#include "platform/files/safewrite.h"
#include "support/tinydisk.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QFontComboBox>
#include <QLabel>
#include <QTextDocument>
#include <QTimer>

#include <cerrno>

using namespace testsupport;
using edtest::Editors;

namespace {
constexpr int kAskStyle = vb::vbYesNoCancel | vb::vbQuestion;
}

TEST_F(Editors, ClosingAModifiedDocumentAsksEveryWay) {
  // Each way of closing: the menu's Exit, the button "Close Recorder" and the close box.
  const std::vector<std::function<void(NotepadFrm*)>> closers = {
      [](NotepadFrm* p) { p->Quit->trigger(); },
      [](NotepadFrm* p) { p->TulnXPButton1->click(); },
      [](NotepadFrm* p) { p->close(); },
  };
  for (size_t i = 0; i < closers.size(); ++i) {
    NotepadFrm* pad = openPad();
    type(pad, "x");
    boxes.clear();
    boxes.answer(vb::vbCancel);
    closers[i](pad);
    ASSERT_EQ(boxes.calls().size(), 1u) << i;
    EXPECT_EQ(boxes.calls()[0].text, "Do you want to save the file?");
    EXPECT_EQ(boxes.calls()[0].title, "Save Changes");
    EXPECT_EQ(boxes.calls()[0].style & 0x77, kAskStyle);
    ASSERT_TRUE(NotepadFrm::exists());
    EXPECT_TRUE(pad->isVisible());
    EXPECT_TRUE(dialogAnswer);
    EXPECT_TRUE(notepadModified);

    // Asked again; No closes without saving.
    boxes.answer(vb::vbNo);
    closers[i](pad);
    processEvents();
    EXPECT_EQ(boxes.calls().size(), 2u) << i;
    EXPECT_FALSE(NotepadFrm::exists()) << i;
    EXPECT_FALSE(notepadModified);
  }

  // Unchanged, it closes without asking.
  boxes.clear();
  openPad()->close();
  processEvents();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_FALSE(NotepadFrm::exists());
}

TEST_F(Editors, SwitchingWindowsKeepsTheChange) {
  NotepadFrm* pad = openPad();
  type(pad, "minutes");
  QDialog other;
  other.show();
  other.activateWindow();
  (void)QTest::qWaitForWindowActive(&other, 2000);
  pad->activateWindow();
  (void)QTest::qWaitForWindowActive(pad, 2000);
  boxes.answer(vb::vbCancel);
  pad->close();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(pad->isVisible());
}

TEST_F(Editors, OpenAndNewAskFirst) {
  NotepadFrm* pad = openPad();
  type(pad, "kept");
  // Open: Cancel on the prompt opens nothing.
  boxes.answer(vb::vbCancel);
  pad->opendoc->trigger();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "Do you want to save the file?");
  EXPECT_EQ(pad->RichTextBox1->text(), "kept");

  // New: Cancel keeps the text; No empties it and the file panel.
  pad->panels[2]->setText("some.rtf");
  boxes.answer(vb::vbCancel);
  pad->newdoc->trigger();
  EXPECT_EQ(pad->RichTextBox1->text(), "kept");
  boxes.answer(vb::vbNo);
  pad->newdoc->trigger();
  EXPECT_EQ(boxes.calls().size(), 3u);
  EXPECT_EQ(pad->RichTextBox1->text(), "");
  EXPECT_EQ(pad->panels[2]->text(), "");
  EXPECT_FALSE(notepadModified);
}

TEST_F(Editors, SaveAsWritesRtfThatReopensFormatted) {
  NotepadFrm* pad = openPad();
  type(pad, "Bold line");
  pad->RichTextBox1->select(0, 4);
  pad->RichTextBox1->setSelBold(true);
  const QString path = folders.path("x.txt");
  pickFile(path);
  pad->saveasdoc->trigger();
  EXPECT_FALSE(dialogAnswer);
  EXPECT_FALSE(notepadModified);
  EXPECT_EQ(currentDocName, path);
  EXPECT_EQ(pad->panels[2]->text(), path);
  EXPECT_TRUE(TempFolders::readAll(path).startsWith("{\\rtf"));

  pad->newdoc->trigger();
  pickFile(path);
  pad->opendoc->trigger();
  EXPECT_EQ(pad->RichTextBox1->text(), "Bold line");
  pad->RichTextBox1->select(0, 4);
  EXPECT_EQ(pad->RichTextBox1->selBold(), true);
  pad->RichTextBox1->select(5, 4);
  EXPECT_EQ(pad->RichTextBox1->selBold(), false);

  // Save goes back to that file without asking for a name.
  type(pad, "!");
  pad->savedoc->trigger();
  EXPECT_FALSE(notepadModified);
  EXPECT_TRUE(TempFolders::readAll(path).contains("!"));
}

TEST_F(Editors, FilesThatCannotBeOpenedChangeNothing) {
  NotepadFrm* pad = openPad();
  type(pad, "mine");
  pad->savedoc->isEnabled();
  currentDocName = "before.rtf";
  notepadModified = false;
  const QString binary = file("image.rtf", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20));
  boxes.clear();
  pickFile(binary);
  pad->opendoc->trigger();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "Unrecognizable format.");
  EXPECT_EQ(pad->RichTextBox1->text(), "mine");
  EXPECT_EQ(currentDocName, "before.rtf");
  EXPECT_TRUE(dialogAnswer);

  // A plain text file opens as text; an empty one as an empty document.
  for (const auto& [name, bytes, text] : {std::tuple{"plain.txt", QByteArray("one\r\ntwo"), QString("one\ntwo")},
                                          {"empty.rtf", QByteArray(), QString()}}) {
    boxes.clear();
    pickFile(file(name, bytes));
    pad->opendoc->trigger();
    EXPECT_TRUE(boxes.calls().empty()) << name;
    EXPECT_EQ(pad->RichTextBox1->text(), text);
  }
}

TEST_F(Editors, SaveAsIntoAnUnwritableFolderKeepsTheChange) {
  NotepadFrm* pad = openPad();
  type(pad, "keep me");
  // A "folder" that is a file: no user may write below it.
  const QString notAFolder = file("plain.rtf", "x");
  pickFile(notAFolder + "/a.rtf");
  pad->saveasdoc->trigger();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The document could not be saved as "));
  EXPECT_TRUE(notepadModified);
  EXPECT_TRUE(dialogAnswer);
}

TEST_F(Editors, FontDialogAppliesOnlyWhatChanged) {
  NotepadFrm* pad = openPad();
  RichTextBox* box = pad->RichTextBox1;
  box->setText("Arial Courier");
  box->select(0, 5);
  box->setSelFontName("DejaVu Sans");
  box->select(6, 7);
  box->setSelFontName("DejaVu Serif");
  box->select(0, 13);
  box->setFocus();

  const auto run = [&](bool accept) {
    onNextModal([accept](QWidget* w) {
      auto* size = w->findChild<QComboBox*>("size");
      size->setEditText("20");
      QMetaObject::invokeMethod(w, accept ? "accept" : "reject", Qt::QueuedConnection);
    });
    pad->font->trigger();
  };
  notepadModified = false;
  run(false);
  EXPECT_FALSE(notepadModified);
  EXPECT_FALSE(box->selFontSize() == 20.0);
  EXPECT_FALSE(formatRefreshOff);

  run(true);
  EXPECT_EQ(box->selFontSize(), 20.0);
  EXPECT_EQ(box->selFontName(), std::nullopt);  // still two fonts
  box->select(0, 5);
  EXPECT_EQ(box->selFontName(), "DejaVu Sans");
  EXPECT_TRUE(notepadModified);
  EXPECT_FALSE(formatRefreshOff);
  EXPECT_FLOAT_EQ(typingFontSize, 20.f);
  EXPECT_EQ(typingFontName, "Times New Roman");
}

TEST_F(Editors, AnEmptyDocumentTakesTheTypingFont) {
  NotepadFrm* pad = openPad();
  QTest::keyClicks(pad->RichTextBox1, "a");
  pad->RichTextBox1->select(0, 1);
  EXPECT_EQ(pad->RichTextBox1->selFontName(), "Times New Roman");
  EXPECT_EQ(pad->RichTextBox1->selFontSize(), 12.0);
  NotepadFrm::unload();

  typingFontName = "DejaVu Serif";
  typingFontSize = 16;
  typingFontBold = true;
  pad = openPad();
  QTest::keyClicks(pad->RichTextBox1, "b");
  pad->RichTextBox1->select(0, 1);
  EXPECT_EQ(pad->RichTextBox1->selFontName(), "DejaVu Serif");
  EXPECT_EQ(pad->RichTextBox1->selFontSize(), 16.0);
  EXPECT_EQ(pad->RichTextBox1->selBold(), true);
}

TEST_F(Editors, InsertCommandsTypeAtTheCaretAndLeaveTheClipboard) {
  QApplication::clipboard()->setText("the user's clipboard");
  boardMembers[1] = "  Ann Lee ";
  boardMembers[2] = "   ";
  boardMembers[3] = "Bob Roe";
  caseOwner = "Owner Name";
  setFixedClock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
  NotepadFrm* pad = openPad();
  notepadModified = false;
  pad->insertboard->trigger();
  EXPECT_EQ(pad->RichTextBox1->text(), "Ann Lee\nBob Roe\n");
  EXPECT_TRUE(notepadModified);
  pad->inserdate->trigger();
  pad->RichTextBox1->textCursor().insertText(" ");
  pad->inserttime->trigger();
  pad->RichTextBox1->textCursor().insertText(" ");
  pad->insertown->trigger();
  EXPECT_EQ(pad->RichTextBox1->text(), "Ann Lee\nBob Roe\n03-05-2024 14:07:09 Owner Name");
  EXPECT_EQ(QApplication::clipboard()->text(), "the user's clipboard");
}

TEST_F(Editors, PrintCancelledOrToPdf) {
  NotepadFrm* pad = openPad();
  type(pad, "Printed minutes");
  onNextModal([](QWidget* w) {
    auto* f = qobject_cast<PrintFrm*>(w);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Combo2->currentText(), "Current Notepad");
    f->ICancel->click();
  });
  pad->printdoc->trigger();
  EXPECT_TRUE(printer.files().isEmpty());
  EXPECT_FALSE(TaskFrm::exists());

  bool waitShown = false;
  onNextModal([&](QWidget* w) {
    QTimer::singleShot(0, [&]() { waitShown = TaskFrm::exists() && TaskFrm::existing()->isVisible(); });
    qobject_cast<PrintFrm*>(w)->iPrint->click();
  });
  pad->printdoc->trigger();
  ASSERT_EQ(printer.files().size(), 1);
  EXPECT_TRUE(pdfText(printer.last()).contains("Printed minutes"));
  EXPECT_TRUE(waitShown);
  EXPECT_FALSE(TaskFrm::exists());
  // The clock stands still in tests: the last pause asked for the whole 2 s.
  EXPECT_NEAR(pauseEnd - pauseStart, 2.0, 0.01);
}

TEST_F(Editors, AWorkFileThatCannotBeReadOpensAnEmptyDocument) {
  const QString folder = folders.path("out");
  const QString binary = file("image.bin", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  for (const QString& path : {folder, binary, folders.path("missing.rtf")}) {
    workPath = path;
    boxes.clear();
    NotepadFrm* pad = openPad();
    ASSERT_EQ(boxes.calls().size(), 1u) << path.toStdString();
    EXPECT_TRUE(boxes.calls()[0].text.startsWith("The document " + path + " could not be opened:\n"))
        << boxes.calls()[0].text.toStdString();
    EXPECT_EQ(pad->RichTextBox1->text(), "");
    EXPECT_EQ(pad->origin(), NotepadFrm::Origin::None);
    EXPECT_FALSE(notepadModified);
    NotepadFrm::unload();
  }
}

// Files the notepad cannot show in reasonable time are refused with a message, whether
// opened or handed over; the document shown and where it saves stay as they were.
TEST_F(Editors, FilesTooLargeToShowAreRefusedAndNothingIsLost) {
  QByteArray fifty = "{\\rtf1\\ansi ";
  fifty.reserve(50'100'000);
  while (fifty.size() < 50'000'000)
    fifty += "\\pard A paragraph of a very long record with \\b bold\\b0  words.\\par\r\n";
  fifty += "}";
  const QString large = file("large.rtf", fifty);
  fifty.clear();
  const QString word = file("word.rtf", "{\\rtf1 " + QByteArray(5'000'000, 'x') + "}");
  const QString mine = file("mine.rtf", "{\\rtf1 mine}");
  const struct {
    QString path;
    QString reason;
  } cases[] = {
      {large, "This document holds 50.0 MB of text; the editor opens documents of up to 10 MB of text."},
      {word,
       "A paragraph of this document has 5,000,000 characters; the editor shows paragraphs of up to 500,000 "
       "characters."},
  };
  for (const auto& c : cases) {
    workPath = mine;
    NotepadFrm* pad = openPad();
    ASSERT_EQ(pad->RichTextBox1->text(), "mine");
    boxes.clear();
    pickFile(c.path);
    pad->opendoc->trigger();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "The document " + c.path + " could not be opened:\n" + c.reason);
    EXPECT_EQ(pad->RichTextBox1->text(), "mine");
    EXPECT_EQ(pad->origin(), NotepadFrm::Origin::File);
    NotepadFrm::unload();

    // Handed over as the work file: the message, and an empty document with no origin.
    workPath = c.path;
    boxes.clear();
    pad = openPad();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "The document " + c.path + " could not be opened:\n" + c.reason);
    EXPECT_EQ(pad->RichTextBox1->text(), "");
    EXPECT_EQ(pad->origin(), NotepadFrm::Origin::None);
    NotepadFrm::unload();
  }
  EXPECT_GT(QFileInfo(large).size(), 50'000'000);  // refused files are left as they are

  // An empty work file is an empty document that saves there.
  const QString empty = file("empty.rtf", QByteArray());
  workPath = empty;
  boxes.clear();
  NotepadFrm* pad = openPad();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(pad->RichTextBox1->text(), "");
  EXPECT_EQ(pad->origin(), NotepadFrm::Origin::File);
  type(pad, "first words");
  pad->savedoc->trigger();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_TRUE(testsupport::TempFolders::readAll(empty).startsWith("{\\rtf1"));
  EXPECT_TRUE(testsupport::TempFolders::readAll(empty).contains("first words"));
  EXPECT_FALSE(notepadModified);
}

// Save As never replaces the program's own files, whoever asks and however the overwrite
// question was answered; a read-only user saves nowhere in the data and forms folders.
TEST_F(Editors, SaveAsOntoTheProgramsOwnFilesIsRefusedAndWritesNothing) {
  QDir().mkpath(folders.data() + "/mins");
  TempFolders::writeLines(folders.forms() + "/gTitle.rtf", {"{\\rtf1 letterhead}"});
  TempFolders::writeLines(folders.data() + "/mins/04M1.rtf", {"{\\rtf1 minutes}"});
  TempFolders::writeLines(folders.program() + "/Users.Set", {"1", "x,y,z"});
  struct Case {
    bool readOnly;
    QString target;
  };
  const Case cases[] = {
      {true, folders.data() + "/pbadj.mdb"},     {true, folders.forms() + "/gTitle.rtf"},
      {true, folders.data() + "/mins/04M1.rtf"}, {false, folders.data() + "/pbadj.mdb"},
      {false, folders.program() + "/Users.Set"},
  };
  for (const Case& c : cases) {
    readOnlyUser = c.readOnly;
    NotepadFrm* pad = openPad();
    type(pad, "not a database");
    const QByteArray before = TempFolders::readAll(c.target);
    boxes.clear();
    pickFile(c.target);
    // The file dialog's own question about replacing the file is answered yes.
    onNextModalOf("QMessageBox", [](QWidget* w) {
      if (auto* yes = qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)) yes->click();
    });
    pad->saveasdoc->trigger();
    dropPendingModalWaits();
    EXPECT_EQ(TempFolders::readAll(c.target), before) << c.target.toStdString();
    ASSERT_EQ(boxes.calls().size(), 1u) << c.target.toStdString();
    EXPECT_TRUE(boxes.calls()[0].text.contains(c.target)) << boxes.calls()[0].text.toStdString();
    EXPECT_TRUE(notepadModified);
    EXPECT_TRUE(dialogAnswer);
    EXPECT_NE(currentDocName, c.target);
    boxes.answer(vb::vbNo);
    NotepadFrm::unload();
  }
  readOnlyUser = false;
}

// The notepad's Save As and the preview's Print to File never write over the program
// itself, whatever the role: a user who could replace the updater would have the
// administrator run it at the next Check for updates.
TEST_F(Editors, SaveAsAndPrintToFileOntoTheInstallationAreRefusedToEveryRole) {
  const QString prog = folders.program();
  QDir().mkpath(prog + "/help");
  const QStringList targets = {prog + "/vexa", prog + "/Updater", prog + "/v.dat", prog + "/help/index.html"};
  for (const QString& t : targets) TempFolders::writeLines(t, {"installed " + QFileInfo(t).fileName()});
  for (const QString& program : {targets[0], targets[1]})
    QFile(program).setPermissions(QFile(program).permissions() | QFile::ExeOwner | QFile::ExeUser);
  const struct {
    const char* role;
    bool admin, readOnly;
  } roles[] = {{"USER", false, true}, {"MEMBER", false, false}, {"ADMIN", true, false}};
  const auto answerReplace = [] {
    onNextModalOf("QMessageBox", [](QWidget* w) {
      if (auto* yes = qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)) yes->click();
    });
  };
  for (const auto& r : roles) {
    userRole = r.role;
    isAdmin = r.admin;
    readOnlyUser = r.readOnly;
    for (const QString& target : targets) {
      SCOPED_TRACE(std::string(r.role) + " " + target.toStdString());
      const QByteArray before = TempFolders::readAll(target);
      NotepadFrm* pad = openPad();
      type(pad, "planted");
      boxes.clear();
      pickFile(target);
      answerReplace();
      pad->saveasdoc->trigger();
      dropPendingModalWaits();
      EXPECT_EQ(TempFolders::readAll(target), before);
      ASSERT_EQ(boxes.calls().size(), 1u);
      EXPECT_TRUE(boxes.calls()[0].text.contains(target)) << boxes.calls()[0].text.toStdString();
      boxes.answer(vb::vbNo);
      NotepadFrm::unload();

      Editor* preview = Editor::fresh();
      preview->clearBoxes();
      preview->RichTextBox1->setText("planted");
      preview->show();
      boxes.clear();
      pickFile(target);
      answerReplace();
      preview->iPrint2File->click();
      dropPendingModalWaits();
      EXPECT_EQ(TempFolders::readAll(target), before);
      ASSERT_EQ(boxes.calls().size(), 1u);
      EXPECT_TRUE(boxes.calls()[0].text.contains(target)) << boxes.calls()[0].text.toStdString();
      Editor::unload();
    }
  }
  userRole.clear();
  isAdmin = readOnlyUser = false;
}

// A minutes file opened from a meeting's documents is saved back only by a user who
// may write records.
TEST_F(Editors, SavingAMinutesFileNeedsTheRightToWrite) {
  QDir().mkpath(folders.data() + "/mins");
  const QString minutes = folders.data() + "/mins/04M7.rtf";
  for (const bool readOnly : {true, false}) {
    TempFolders::writeLines(minutes, {"{\\rtf1 Old minutes}"});
    const QByteArray before = TempFolders::readAll(minutes);
    readOnlyUser = readOnly;
    workPath = minutes;
    NotepadFrm* pad = openPad();
    workPath.clear();
    type(pad, "changed ");
    boxes.clear();
    pad->savedoc->trigger();
    if (readOnly) {
      ASSERT_EQ(boxes.texts(), QStringList{"Your account may only read records: the minutes were not saved."});
      EXPECT_EQ(TempFolders::readAll(minutes), before);
      EXPECT_TRUE(notepadModified);
      EXPECT_TRUE(dialogAnswer);
      boxes.answer(vb::vbNo);
    } else {
      EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
      EXPECT_TRUE(TempFolders::readAll(minutes).contains("changed"));
    }
    NotepadFrm::unload();
  }
  readOnlyUser = false;
}

// A meeting's minutes saved on a disk that fills up: the minutes there before stay byte
// for byte, and the message names the file and the full disk. Planted faults at several
// points, then a real small disk where the machine lets the test mount one.
TEST_F(Editors, MinutesSavedOnAFullDiskKeepTheOldMinutes) {
  QDir().mkpath(folders.data() + "/mins");
  const QString minutes = folders.data() + "/mins/04M7.rtf";
  const QByteArray old = "{\\rtf1 The minutes of the March meeting}\r\n";
  const QString longText = QString("The board approved the site plan. ").repeated(3000);  // about 100 KB
  auto saveOnce = [&](const std::function<void()>& arm) {
    QFile f(minutes);
    f.open(QIODevice::WriteOnly);
    f.write(old);
    f.close();
    workPath = minutes;
    NotepadFrm* pad = openPad();
    workPath.clear();
    pad->RichTextBox1->setPlainText(longText);
    type(pad, "x");
    boxes.clear();
    arm();
    pad->savedoc->trigger();
    files::failWritesAfter(0, 0);
    EXPECT_EQ(TempFolders::readAll(minutes), old);
    ASSERT_EQ(boxes.calls().size(), 1u) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(boxes.calls()[0].text, "The document could not be saved as " + minutes +
                                         ":\nThe disk is full. The file there before is kept as it was.");
    EXPECT_EQ(boxes.calls()[0].title, " Error Saving");
    EXPECT_TRUE(notepadModified);
    EXPECT_TRUE(dialogAnswer);
    QStringList left = QDir(folders.data() + "/mins").entryList(QDir::Files | QDir::Hidden);
    left.removeAll(".filler");  // the small disk's own
    EXPECT_EQ(left, QStringList{"04M7.rtf"});
    boxes.answer(vb::vbNo);
    NotepadFrm::unload();
  };
  for (const qint64 after : {0, 4096, 65536}) saveOnce([after] { files::failWritesAfter(after, ENOSPC); });

  TinyDisk disk(128 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no real small disk: " << disk.whyNot().toStdString();
  ASSERT_TRUE(QDir(folders.data() + "/mins").removeRecursively());
  ASSERT_TRUE(QFile::link(disk.path(), folders.data() + "/mins"));
  for (const qint64 free : {0, 4096, 65536}) {
    ASSERT_TRUE(disk.leaveFree(120 * 1024));  // room for the old minutes first
    saveOnce([&disk, free] { ASSERT_TRUE(disk.leaveFree(free)); });
  }
}
