// The offer to convert the earlier program's Access files at start-up.
#include "shell/jetcheck.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "platform/db/connection.h"
#include "platform/db/jetconvert.h"
#include "support/support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>
#include <signal.h>

using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {

// The real Access file lies beside the checkout (VEXA_FIXTURES_DIR names another place).
QString monitorFixture() {
  // The environment variable is looked up at run time; the fallback path is fixed when the test is
  // built.
  return qEnvironmentVariable("VEXA_FIXTURES_DIR", QStringLiteral(VEXA_SOURCE_DIR "/../shared/fixtures")) +
         QStringLiteral("/jet/Monitor.mdb");
}

// The real file under the name of one of the program's tables, BONDS unless named (the
// name padded with the NULs at which the readers end it), so that it converts as that
// file of the office.
QByteArray bondsCopy(const QString& table = "BONDS") {
  // Works on the raw bytes of the file. The old and new names both take 20 UTF-16 units, 40 bytes,
  // so nothing after them moves and offsets inside the file stay valid. BONDS, for example, is
  // followed by 15 NULs. A table name longer than 20 characters would break this.
  QByteArray bytes = TempFolders::readAll(monitorFixture());
  const auto utf16 = [](const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
  };
  return bytes.replace(utf16("Monitor_Authenticate"), utf16(table + QString(20 - table.size(), QChar(0))));
}

class JetAtStartUp : public ::testing::Test {
 protected:
  TempFolders folders;
  // Initialised from folders, so it must stay declared after it.
  QString cases = folders.data() + "/bonds.mdb";
  QByteArray monitor;

  // FAIL and GTEST_SKIP both return from here, so on a missing fixture or tool the globals below
  // are not set and the test body does not run.
  void SetUp() override {
    // In CI (VEXA_REQUIRE_FIXTURES=1) a missing file or package fails; elsewhere it is said why these skip.
    QString missing = !QFile::exists(monitorFixture()) ? "the fixture " + monitorFixture() + " is missing"
                                                       : db::jet::MdbToolsSource::missingTools();
    if (!missing.isEmpty()) {
      if (qEnvironmentVariableIntValue("VEXA_REQUIRE_FIXTURES") == 1) FAIL() << missing.toStdString();
      std::fprintf(stderr, "skipped: %s\n", qPrintable(missing));
      GTEST_SKIP() << missing.toStdString();
    }
    monitor = bondsCopy();
    place(cases);
    dataFolder = folders.data();
    // This path is set but no file is placed there, so bonds.mdb is the one file a test finds
    // unless it adds more.
    parcelDbPath = folders.data() + "/sbl.mdb";
    siblingFolder.clear();
    userRole = "USER";
  }
  void TearDown() override { userRole.clear(); }

  // The assertion ends this helper, not the calling test, which goes on with the failure recorded.
  void place(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(monitor);
  }
};

}  // namespace

TEST_F(JetAtStartUp, AnyoneButTheAdministratorIsToldAndNothingChanges) {
  MsgBoxScript boxes;
  // The return value is true although nothing was converted: it tells that Access files were
  // found, not that they were dealt with. The last check of the next test shows the false case.
  EXPECT_TRUE(OfferJetConversion());
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "These data files are still Access databases of the earlier program:\n  " + cases +
                                       "\nThe administrator must open the program once to convert them. "
                                       "Until then the windows that need them will not open.");
  EXPECT_EQ(TempFolders::readAll(cases), monitor);
  EXPECT_FALSE(QFileInfo::exists(db::jet::originalsFolder(folders.data())));

  // A window that opens the file says the same instead of a database error.
  db::Error error;
  EXPECT_FALSE(db::Connection::open(cases, &error));
  EXPECT_EQ(error.text, cases +
                            " is still an Access database of the earlier program. "
                            "The administrator must open the program once to convert it");
}

TEST_F(JetAtStartUp, TheAdministratorIsAskedOnceAndGetsTheSummary) {
  userRole = "ADMIN";
  {
    // The first script lives in its own block so that it is gone before the second one starts
    // recording. Answering No must leave the file byte for byte as it was, so that the second call
    // can ask again.
    MsgBoxScript boxes;
    boxes.answer(vb::vbNo);
    EXPECT_TRUE(OfferJetConversion());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(TempFolders::readAll(cases), monitor);
  }
  MsgBoxScript boxes;
  boxes.answer(vb::vbYes);
  EXPECT_TRUE(OfferJetConversion());
  // The first box is the question and the second the summary.
  ASSERT_EQ(boxes.calls().size(), 2u);
  const QString originals = db::jet::originalsFolder(folders.data());
  EXPECT_EQ(boxes.calls()[0].text, "These data files are still Access databases of the earlier program:\n  " + cases +
                                       "\n\nConvert them now? Each file is copied into this program's format; "
                                       "the originals are kept unchanged in " +
                                       originals + ".");
  EXPECT_EQ(boxes.calls()[0].buttons(), int(vb::vbYesNo));
  const QString summary = boxes.calls()[1].text;
  // The source table has one row, yet 0 rows are copied, because none of its 12 columns is known
  // to the program. The file still counts as converted: the original is kept under the originals
  // folder and the new file opens as a database.
  EXPECT_TRUE(summary.contains(cases + ": converted.\n  BONDS: 0 rows copied\n")) << summary.toStdString();
  EXPECT_TRUE(summary.contains("table BONDS (12 columns, 1 row): no column of it is known to this program"));
  EXPECT_TRUE(summary.contains("The original is kept as " + originals + "/bonds.mdb"));
  EXPECT_TRUE(summary.endsWith("This summary is written to " + originals + "/conversion-summary.txt"));
  EXPECT_EQ(TempFolders::readAll(originals + "/bonds.mdb"), monitor);
  EXPECT_TRUE(db::Connection::open(cases));

  boxes.clear();
  EXPECT_FALSE(OfferJetConversion());  // the next start finds nothing
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(JetAtStartUp, ALongSummaryShowsWhatBecameOfEveryFile) {
  // Files whose columns this program does not know: their details are far more than the
  // window shows. Four keep their tables' lines; nine keep one line each.
  userRole = "ADMIN";
  const QStringList all{"ACTIONS", "BONDS", "ISSUES", "MEETING", "PBAGENCY", "PBFEES", "PBMAPS", "PBSEQRA", "PBWETL"};
  // Two sizes on either side of the point where the window shortens its text: four files still
  // show their table lines, nine show just the line that says each was converted.
  for (int count : {4, 9}) {
    SCOPED_TRACE(count);
    // The first round leaves its originals and summary behind; they are removed so the second
    // round starts without them. The converted files themselves are overwritten with Access bytes
    // below.
    QDir(db::jet::originalsFolder(folders.data())).removeRecursively();
    const QStringList tables = all.mid(0, count);
    for (const QString& table : tables) {
      QFile f(folders.data() + "/" + table.toLower() + ".mdb");
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(bondsCopy(table));
    }
    MsgBoxScript boxes;
    boxes.answer(vb::vbYes);
    EXPECT_TRUE(OfferJetConversion());
    ASSERT_EQ(boxes.calls().size(), 2u);
    const QString originals = db::jet::originalsFolder(folders.data());
    const QString shown = boxes.calls()[1].text;
    // The limit keeps the box to a height that can be shown, and the absence of dots proves the
    // text was shortened by whole lines rather than cut off at the end.
    EXPECT_LE(shown.count('\n'), 40) << shown.toStdString();
    EXPECT_FALSE(shown.contains("...")) << shown.toStdString();
    for (const QString& table : tables)
      EXPECT_TRUE(shown.contains(folders.data() + "/" + table.toLower() + ".mdb: converted.\n" +
                                 (count == 4 ? "  " + table + ": 0 rows copied" : QString())))
          << shown.toStdString();
    // With four files the detail lines left out are counted in the text; with nine that wording
    // does not appear.
    EXPECT_EQ(shown.contains("(13 more in the summary file)"), count == 4) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("This summary is written to " + originals + "/conversion-summary.txt"));
    const QString file = QString::fromUtf8(TempFolders::readAll(originals + "/conversion-summary.txt"));
    // The file on disk is not shortened: it holds this detail line once for every converted file,
    // 4 or 9.
    EXPECT_EQ(file.count("column LinePassword: not a column of this program"), count);
  }
}

TEST_F(JetAtStartUp, ASharedParcelFileOutsideTheDataFolderIsNamedWithTheEndOfSharing) {
  QTemporaryDir sibling;
  ASSERT_TRUE(QDir().mkpath(sibling.filePath("databases")));
  // The parcel file goes in a second temporary folder, outside the data folder, and siblingFolder
  // names the program that shares it. Both are needed for the extra paragraph checked below.
  parcelDbPath = sibling.filePath("databases/sbl.mdb");
  siblingFolder = sibling.path();
  place(parcelDbPath);
  userRole = "ADMIN";
  MsgBoxScript boxes;
  boxes.answer(vb::vbNo);
  EXPECT_TRUE(OfferJetConversion());
  ASSERT_EQ(boxes.calls().size(), 1u);
  // The order matters here: the file in the data folder is listed first, then the shared one, then
  // a blank line before the question.
  EXPECT_TRUE(boxes.calls()[0].text.contains("  " + cases + "\n  " + parcelDbPath + "\n\n"));
  EXPECT_TRUE(boxes.calls()[0].text.endsWith(
      "\n\nThe parcel file " + parcelDbPath + " lies outside the data folder: it is shared with the program in " +
      sibling.path() +
      ", which still writes Access files. Converting it ends that sharing: that program cannot "
      "read the converted file."))
      << boxes.calls()[0].text.toStdString();
  siblingFolder.clear();
}

namespace {

// Counts the paintings of a window.
struct PaintCounter : QObject {
  int paints = 0;
  // Returning false lets the event go on to the window, so counting does not change how it is
  // drawn.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

// A damaged file can make a reader loop for minutes, writing warnings slower than the
// bound that stops it. Meanwhile the progress window goes on being drawn and answering,
// and its Cancel stops the reader and leaves this file and every one after it as it was.
TEST_F(JetAtStartUp, CancelInTheProgressWindowStopsALoopingReaderAndLeavesTheFilesAsTheyWere) {
  userRole = "ADMIN";
  QTemporaryDir readers;
  const QString pidFile = readers.filePath("looping.pid");
  const auto script = [&](const char* tool, const QByteArray& body) {
    const QString path = readers.filePath(tool);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };
  // The shell writes its own process number and then loops in that same process, so the number
  // identifies the reader to look for after Cancel. It warns about every 50 ms and never ends by
  // itself.
  script("mdb-tables", "echo $$ > '" + pidFile.toUtf8() +
                           "'\nwhile :; do echo 'Warning: mdb_col_to_string called on unsupported data type 0.' >&2; "
                           "sleep 0.05; done");
  for (const char* tool : {"mdb-schema", "mdb-json", "mdb-count"}) script(tool, "exit 0");
  setJetReadersFolder(readers.path());
  // Restores the readers folder on every way out, including an assertion that returns early;
  // otherwise later tests would run these scripts.
  struct Reset {
    ~Reset() { setJetReadersFolder(QString()); }
  } reset;
  const QStringList names{"actions.mdb", "bonds.mdb", "issues.mdb"};
  for (const QString& name : names) place(folders.data() + "/" + name);

  QPointer<QProgressDialog> window;
  PaintCounter painted;
  int paintsBeforeCancel = 0;
  // A negative sinceCancel means Cancel has not been clicked yet; it also keeps the timer from
  // clicking twice.
  qint64 longestGap = 0, sinceCancel = -1;
  QString shown;
  QElapsedTimer clock, gap, loop;
  clock.start();
  gap.start();
  QTimer tick;
  tick.setInterval(20);
  // OfferJetConversion does not return until the conversion is over, so the test acts through this
  // timer, which fires when the conversion lets events be handled. The longest time between two
  // ticks therefore shows how long the window was ever left unanswered.
  QObject::connect(&tick, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, gap.restart());
    // Looks for the progress window until it is visible, then starts counting its paintings. The
    // pointer becomes null if the dialog is deleted, so a later tick does not touch a dead window.
    if (!window) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) window = p;
      if (window) window->installEventFilter(&painted);
      return;
    }
    // Asks for a repaint on each tick. The painting itself is done by the event loop, so the count
    // rises only if that loop keeps running.
    window->update();
    // The reader has looped for a second: the window has been drawn meanwhile, then Cancel.
    if (!loop.isValid() && QFile::exists(pidFile)) loop.start();
    if (loop.isValid() && loop.elapsed() > 1000 && sinceCancel < 0) {
      shown = window->findChild<QLabel*>()->text();
      paintsBeforeCancel = painted.paints;
      testsupport::screenshot(window, "jet-conversion-looping-reader");
      QPushButton* cancel = window->findChild<QPushButton*>();
      // Inside the lambda this assertion leaves the tick, not the test; the check on sinceCancel
      // after the run catches a click that never happened.
      ASSERT_TRUE(cancel);
      cancel->click();
      sinceCancel = clock.elapsed();
    }
  });
  tick.start();

  MsgBoxScript boxes;
  boxes.answer(vb::vbYes);
  EXPECT_TRUE(OfferJetConversion());
  tick.stop();
  const qint64 cancelToEnd = clock.elapsed() - sinceCancel;

  ASSERT_GE(sinceCancel, 0) << "the progress window was not shown, or the reader never ran";
  EXPECT_EQ(shown, "Converting actions.mdb (1 of 3)");
  // A second of 20 ms ticks asks for about 50 paintings, so 10 leaves room for a slow machine.
  EXPECT_GE(paintsBeforeCancel, 10);  // drawn again and again while the reader looped
  EXPECT_LT(longestGap, 1000);        // and its events never waited on the reader
  EXPECT_LT(cancelToEnd, 10000);
  bool readNumber = false;
  const pid_t reader = TempFolders::readAll(pidFile).trimmed().toInt(&readNumber);
  // Must hold before the next line: a failed conversion gives 0, and kill with process 0 addresses
  // the test's own process group and would succeed.
  ASSERT_TRUE(readNumber);
  // Signal 0 delivers nothing and just tests whether the process exists. An ended process that its
  // parent has not yet waited for still exists, so this also requires that the reader was
  // collected.
  EXPECT_NE(::kill(reader, 0), 0) << "the looping reader still runs";

  for (const QString& name : names) {
    EXPECT_EQ(TempFolders::readAll(folders.data() + "/" + name), monitor) << name.toStdString();
    EXPECT_FALSE(QFile::exists(db::jet::originalsFolder(folders.data()) + "/" + name)) << name.toStdString();
  }
  ASSERT_EQ(boxes.calls().size(), 2u);
  const QString summary = boxes.calls()[1].text;
  EXPECT_TRUE(summary.contains("The conversion was cancelled: the files not converted are as they were."))
      << summary.toStdString();
  // The first file was the one being read when Cancel came, so the wording for files not yet begun
  // is checked for the other two.
  for (const QString& name : {"bonds.mdb", "issues.mdb"})
    EXPECT_TRUE(summary.contains(folders.data() + "/" + name +
                                 ": not converted, left as it was. The conversion was "
                                 "cancelled before this file."))
        << summary.toStdString();
}
