// The meetings window and the minutes search over a large MEETING table: 20 000
// meetings over 1 000 cases, one case with 2 000 of them, each with about 5 KB of
// minutes written by our RTF writer. Times: the meetings window opening on the large
// case with its list, Add back in browse, a search for a rare and for a common word
// (Find to the first occurrence selected), the first search after every minutes memo
// was rewritten, and the sqlite3 shell counting LIKE over the RTF source.
//   bench_minutes [meetings]        (default 20 000)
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
#include "platform/rtf/rtf.h"
#include "support/support.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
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
  static const char* const words[] = {"board", "motion", "variance", "setback", "drainage", "parking", "hearing",
                                      "résumé", "café", "applicant", "neighbour", "zoning", "élan", "survey"};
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

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
  testsupport::TempFolders folders;
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  parcelDbPath = folders.data() + "/sbl.mdb";
  currentUser = "clerk";
  RegisterMeetingWindows();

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
      const QString caseNumber = i < 2000 ? bigCase : QString("%1-%2").arg(10 + (i % 999 + 1) % 80, 2, 10, QChar('0')).arg(i % 999 + 1, 4, 10, QChar('0'));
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

  ZPermits* z = ZPermits::instance();
  z->show();
  z->Form_Activate();
  const double openMs = bench::medianMs([] { if (meetingsfrm::exists()) meetingsfrm::unload(); },
                                        [] {
                                          meetingsfrm* w = meetingsfrm::instance();
                                          w->show();
                                          w->Form_Activate();
                                          QApplication::processEvents();
                                        },
                                        5);
  meetingsfrm* w = meetingsfrm::existing();
  std::printf("meetings window on %s: open with its list %.1f ms (%d lines; target 300)\n", qPrintable(bigCase),
              openMs, w->listModel->rowCount());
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
  std::printf("Add back in browse with the list refilled: %.1f ms (%d lines; target 300)\n", addMs,
              w->listModel->rowCount());

  scanmin* s = scanmin::instance();
  s->show();
  QElapsedTimer first;
  first.start();
  s->Text1->setText("zanzibar");
  s->FindButton_Click();
  std::printf("first search, decoding every meeting: %.0f ms\n", double(first.elapsed()));
  for (const char* word : {"zanzibar", "FAÇADE"}) {
    const double ms = bench::medianMs([s, word] { s->Text1->setText(QString::fromUtf8(word)); },
                                      [s] { s->FindButton_Click(); });
    std::printf("search %s: %.1f ms, %d hits, selected \"%s\" (target 300)\n", word, ms, s->hitCount(),
                qPrintable(s->RichTextBox1->selText()));
  }
  meetings->execute("UPDATE MEETING SET MINUTES = MINUTES || ' '");
  QElapsedTimer rewritten;
  rewritten.start();
  s->Text1->setText("zanzibar");
  s->FindButton_Click();
  std::printf("first search after every minutes memo was rewritten: %.0f ms (target 15 000)\n",
              double(rewritten.elapsed()));

  const double findMs = bench::medianMs([s] { s->Text1->setText("zanzibar"); }, [s] { s->FindButton_Click(); });
  std::vector<double> shellRuns;
  for (int run = 0; run < 3; ++run) {
    QElapsedTimer shell;
    shell.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    sqlite.start("sqlite3", {folders.data() + "/meeting.mdb", "SELECT COUNT(*) FROM MEETING WHERE MINUTES LIKE '%zanzibar%'"});
    if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0) break;
    shellRuns.push_back(double(shell.nsecsElapsed()) / 1e6);
  }
  if (shellRuns.empty()) {
    std::printf("sqlite3 shell not available\n");
  } else {
    std::sort(shellRuns.begin(), shellRuns.end());
    const double shellMs = shellRuns[shellRuns.size() / 2];
    std::printf("sqlite3 shell, LIKE over the RTF source: %.1f ms; our search / shell %.2f\n", shellMs, findMs / shellMs);
  }
  meetingsfrm::unload();
  scanmin::unload();
  ZPermits::unload();
  mdb::unload();
  return 0;
}
