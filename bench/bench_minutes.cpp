// The meetings window and the minutes search over a large MEETING table: 20 000
// meetings over 1 000 cases, one case with 2 000 of them, each with about 5 KB of
// minutes written by our RTF writer. Times: the meetings window opening on the large
// case with its list, Add back in browse, a search for a rare and for a common word
// (Find to the first occurrence selected; first and warm, beside the sqlite3 shell
// running the same query), the first open of the file made without the decoded minutes
// (as an earlier version leaves it), the first search after another program rewrote
// every minutes memo (it does not wait for them to be decoded again, and tests only so
// many as stored, saying how many it could not look at), and the memory
// each of those took. The meetings are generated first; the window and
// the search are measured in a process of their own, started on the generated data
// folder. Exits non-zero when a goal is missed.
//   bench_minutes [meetings] [--keep folder]   (default 20 000; 200000 for the large figures)
// --keep copies the generated data folder there (as the earlier version left it).
#include "benchutil.h"
#include "cases/RecordList.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "documents/RichTextBox.h"
#include "meetings/meetingsfrm.h"
#include "meetings/meetingwindows.h"
#include "meetings/scanmin.h"
#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "platform/db/minutestext.h"
#include "platform/rtf/rtf.h"
#include "support/support.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimeEdit>
#include <cstdio>

namespace {
// About 5 KB of text in eight paragraphs, some of it bold, with accented words; `extra`
// is put into the fourth paragraph.
QString minutesRtf(int variant, const QString& extra) {
  static const char* const words[] = {"board",  "motion", "variance",  "setback",   "drainage", "parking", "hearing",
                                      "résumé", "café",   "applicant", "neighbour", "zoning",   "élan",    "survey"};
  QTextDocument doc;
  QTextCursor c(&doc);
  QTextCharFormat plain, bold;
  bold.setFontWeight(QFont::Bold);
  for (int p = 0; p < 8; ++p) {
    if (p) c.insertBlock();
    QString text;
    for (int w = 0; text.size() < 620; ++w) text += QString::fromUtf8(words[(variant * 7 + p * 3 + w) % 14]) + " ";
    if (p == 3) text += extra + " ";
    c.insertText(text.left(300), plain);
    c.insertText(text.mid(300, 40), bold);
    c.insertText(text.mid(340), plain);
  }
  return rtf::toText(rtf::write(doc));
}
}  // namespace

namespace {

using bench::peakMemoryMb;

// Starts the process's peak memory again from what it holds now, so that the next
// figure is the peak of the work that follows.
void resetPeakMemory() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

int measure(const QString& dataFolder) {
  bench::printMessagesQuietly();
  resetProgramValues();
  programFolder = QFileInfo(dataFolder).path();
  SetDataFolder(dataFolder);
  setFixedClock(QDateTime(QDate(2008, 11, 12), QTime(10, 30, 0)));
  setPausesEnabled(false);
  parcelDbPath = dataFolder + "/sbl.mdb";
  currentUser = "clerk";
  RegisterMeetingWindows();
  // The file was made without the decoded minutes, as an earlier version leaves it: its
  // first open decodes them all.
  const double memoryAtStart = peakMemoryMb();
  QElapsedTimer upgrade;
  upgrade.start();
  auto meetings = db::Connection::open(dataFolder + "/meeting.mdb");
  const double upgradeMs = double(upgrade.elapsed());
  const double upgradeMemory = peakMemoryMb() - memoryAtStart;
  const int count = meetings->scalar("SELECT COUNT(*) FROM MEETING").toInt();
  std::printf(
      "opening the file without the decoded minutes (upgrade, %d memos decoded): %.0f ms, peak memory grew by "
      "%.1f MB\n",
      meetings->scalar("SELECT COUNT(*) FROM MINUTESTEXT").toInt(), upgradeMs, upgradeMemory);
  const QString bigCase = "00-0000";
  ZPermits* z = ZPermits::instance();
  z->show();
  z->Form_Activate();
  const auto openWindow = [] {
    meetingsfrm* w = meetingsfrm::instance();
    w->show();
    w->Form_Activate();
    QApplication::processEvents();
  };
  QElapsedTimer firstOpen;
  firstOpen.start();
  openWindow();
  const double firstOpenMs = double(firstOpen.nsecsElapsed()) / 1e6;
  const double openMs = bench::medianMs(
      [] {
        if (meetingsfrm::exists()) meetingsfrm::unload();
      },
      openWindow, 5);
  meetingsfrm* w = meetingsfrm::existing();
  std::printf("meetings window on %s: first opening %.1f ms, warm %.1f ms (%d lines)\n", qPrintable(bigCase),
              firstOpenMs, openMs, w->listModel->rowCount());
  const double addMs = bench::medianMs(
      [w] {
        emit w->INew->Click();
        w->Text2->setText("Added");
      },
      [w] {
        emit w->IAdd->Click();
        QApplication::processEvents();
      },
      5);
  std::printf("Add back in browse with the list refilled: %.1f ms (%d lines)\n", addMs, w->listModel->rowCount());

  // The shell's own time for the query the search runs.
  const auto shellMs = [&dataFolder](const QString& sql) {
    std::vector<double> runs = bench::sqliteShellQueryMs(dataFolder + "/meeting.mdb", sql, 3);
    std::sort(runs.begin(), runs.end());
    return runs.empty() ? -1.0 : runs[runs.size() / 2];
  };
  const auto ratio = [](double ours, double shell) { return shell > 0 ? ours / shell : 0.0; };
  const bool large = count > 20000;
  const double searchGoal = large ? 100.0 : 30.0;
  std::vector<bench::Target> targets = {
      {"meetings window, first opening", firstOpenMs, 300, "ms"},
      {"meetings window (warm)", openMs, 300, "ms"},
      {"opening a file without the decoded minutes: memory", upgradeMemory, 100, "MB"},
  };
  scanmin* s = scanmin::instance();
  s->show();
  for (const char* word : {"zanzibar", "FAÇADE"}) {
    const QString text = QString::fromUtf8(word);
    QElapsedTimer first;
    first.start();
    s->Text1->setText(text);
    s->FindButton_Click();
    QApplication::processEvents();
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    const double ms = bench::medianMs([s, text] { s->Text1->setText(text); },
                                      [s] {
                                        s->FindButton_Click();
                                        QApplication::processEvents();
                                      });
    QString phrase = text.toCaseFolded();
    const double shell =
        shellMs(QString("SELECT RECNO FROM MEETING WHERE +RECNO IN (SELECT rowid FROM MINUTESTEXT_INDEX "
                        "WHERE MINUTESTEXT_INDEX MATCH '{PLAIN}: \"%1\"') ORDER BY MJUL, RECNO")
                    .arg(phrase));
    std::printf(
        "search %s: first %.1f ms, warm %.1f ms, %d hits, selected \"%s\" (sqlite3 shell, same query %.1f ms, "
        "ratio %.2f)\n",
        word, firstMs, ms, s->hitCount(), qPrintable(s->RichTextBox1->selText()), shell, ratio(ms, shell));
    const QString kind = s->hitCount() > 100 ? "common" : "rare";
    targets.push_back({"minutes search, " + kind + " word, first", firstMs, searchGoal, "ms", true, firstMs, shell});
    targets.push_back({"minutes search, " + kind + " word (warm)", ms, searchGoal, "ms", true, ms, shell});
  }
  // Every memo rewritten behind the program's back, as another program would: the
  // search does not wait for them to be decoded again, it tests them as stored while the
  // window decodes them beside the work.
  s->Text1->setText("zanzibar");
  s->FindButton_Click();
  const int rareHits = s->hitCount();
  {
    // Through a connection of its own, without the program's decoding: another program.
    QProcess other;
    other.start("sqlite3", {dataFolder + "/meeting.mdb", "UPDATE MEETING SET MINUTES = MINUTES || ' ';"});
    if (!other.waitForFinished(-1) || other.exitCode() != 0)
      meetings->execute("UPDATE MEETING SET MINUTES = MINUTES || ' '");
  }
  const int waiting = db::staleMinutesTextCount(*meetings);
  resetPeakMemory();
  double memoryBefore = peakMemoryMb();
  QElapsedTimer rewritten;
  rewritten.start();
  s->FindButton_Click();
  const double rewrittenMs = double(rewritten.elapsed());
  const double rewrittenMemory = peakMemoryMb() - memoryBefore;
  const int rewrittenHits = s->hitCount();
  std::printf(
      "first search after %d minutes memos were rewritten by another program: %.0f ms, %d hits (%d before), "
      "peak memory grew by %.1f MB; %s; %d meetings not searched yet (the list says so)\n",
      waiting, rewrittenMs, rewrittenHits, rareHits, rewrittenMemory,
      s->catchingUp() ? "the window says the index is catching up" : "nothing left to decode", s->notSearched());
  QElapsedTimer caughtUp;
  caughtUp.start();
  double longestStep = 0;
  while (s->catchingUp()) {
    QElapsedTimer step;
    step.start();
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    longestStep = std::max(longestStep, double(step.nsecsElapsed()) / 1e6);
  }
  std::printf(
      "  the window decoded the rest beside the work in %.0f ms, the event loop held at most %.0f ms at once; "
      "%d left\n",
      double(caughtUp.elapsed()), longestStep, db::staleMinutesTextCount(*meetings));
  // The same with a word of every memo changed, so that all of the index is rewritten
  // (at 20 000 meetings: the large run would take too long).
  if (!large) {
    meetings->execute("UPDATE MEETING SET MINUTES = replace(MINUTES, 'survey', 'surveys')");
    resetPeakMemory();
    memoryBefore = peakMemoryMb();
    QElapsedTimer changed;
    changed.start();
    s->FindButton_Click();
    const double changedMs = double(changed.elapsed());
    std::printf("first search after a word of every memo was changed: %.0f ms, peak memory grew by %.1f MB\n",
                changedMs, peakMemoryMb() - memoryBefore);
  }
  const double sourceShell = shellMs("SELECT COUNT(*) FROM MEETING WHERE MINUTES LIKE '%zanzibar%'");
  std::printf("sqlite3 shell, LIKE over the RTF source: %.1f ms\n", sourceShell);
  std::printf("peak memory of the process: %.1f MB\n", peakMemoryMb());

  targets.push_back({"search after every memo was rewritten: memory", rewrittenMemory, 100, "MB"});
  targets.push_back({"search after every memo was rewritten elsewhere", rewrittenMs, 1000, "ms"});
  targets.push_back({"  ... the same meetings found", double(std::abs(rewrittenHits - rareHits)), 0, "meetings"});
  const int result = bench::reportTargets(targets);
  meetingsfrm::unload();
  scanmin::unload();
  ZPermits::unload();
  mdb::unload();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() > 2 && args[1] == QLatin1String("--measure")) return measure(args[2]);
  const int count = args.size() > 1 ? args[1].toInt() : 20000;
  testsupport::TempFolders folders;
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });

  QElapsedTimer fill;
  fill.start();
  auto cases = db::Connection::open(folders.data() + "/pbproj.mdb");
  auto meetings = db::Connection::open(folders.data() + "/meeting.mdb");
  {
    db::Transaction t(*cases);
    for (int i = 0; i < 1000; ++i)
      cases->execute("INSERT INTO PBPROJ (PBCASE, PBPROJNAME) VALUES (?, ?)",
                     {QString("%1-%2").arg(i == 0 ? 0 : 10 + i % 80, 2, 10, QChar('0')).arg(i, 4, 10, QChar('0')),
                      QString("Project %1").arg(i)});
    t.commit();
  }
  const QString bigCase = "00-0000";
  std::vector<QString> variants;
  for (int v = 0; v < 40; ++v) variants.push_back(minutesRtf(v, "façade"));  // the common word
  {
    db::Transaction t(*meetings);
    for (int i = 0; i < count; ++i) {
      const QString caseNumber =
          i < 2000
              ? bigCase
              : QString("%1-%2").arg(10 + (i % 999 + 1) % 80, 2, 10, QChar('0')).arg(i % 999 + 1, 4, 10, QChar('0'));
      const QDate date = QDate(2005, 1, 1).addDays(i % 7000);
      QString minutes = i % 5 == 4 ? minutesRtf(i % 40, QString()) : variants[size_t(i % 40)];
      if (i % 4000 == 17) minutes = minutesRtf(i % 40, "zanzibar");  // the rare word
      meetings->execute(
          "INSERT INTO MEETING (MYEAR, MJUL, MDATE, MTIME, MNAME, MLOC, MFREQ, MRECNO, MINUTES) "
          "VALUES (?, ?, ?, '07:00 PM', ?, 'Town Hall', 'O', ?, ?)",
          {date.toString("MMyyyy"), DateToDayNumber(date.year(), date.month(), date.day()), date,
           QString("Meeting %1").arg(i), caseNumber, minutes});
    }
    t.commit();
  }
  std::printf("%d meetings generated in %.0f ms (%.1f KB of minutes each)\n", count, double(fill.elapsed()),
              variants[0].size() / 1024.0);

  // As an earlier version left the file: no decoded minutes.
  for (const char* sql :
       {"DROP TABLE MINUTESTEXT_INDEX", "DROP TABLE MINUTESTEXT", "DROP TABLE MINUTESSTALE",
        "DROP TABLE MINUTESTEXTFILL", "DROP TRIGGER MINUTESTEXT_ADDED", "DROP TRIGGER MINUTESTEXT_REWRITTEN",
        "DROP TRIGGER MINUTESTEXT_DELETED", "PRAGMA user_version=5"})
    if (!meetings->execute(sql)) std::printf("%s: %s\n", sql, qPrintable(meetings->lastError().text));
  std::fflush(stdout);
  cases.reset();
  meetings.reset();
  bench::keepGeneratedFolder(args, folders.data());
  return bench::measureInFreshProcess(folders.data());
}
