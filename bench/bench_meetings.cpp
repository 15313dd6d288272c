// Times the dashboard's change of the shown month over a MEETING table of 20 000
// meetings (one-time meetings spread over twenty years and a few dozen recurring
// ones): the month picker's choice, which rebuilds the grid, runs the month query,
// fills the list, marks the calendar and shows the first meeting. Usage:
//   bench_meetings [meetings]   (default 20000)

#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"
#include "shell/scheduler.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Inserts all rows through one prepared statement inside one transaction, which spares a commit
// for each row. Returns false when the prepare, an insert or the commit fails; the early returns
// leave without committing. The values are bound by position, so their order must stay that of the
// column list.
bool fill(db::Connection& conn, int meetings) {
  db::Transaction transaction(conn);
  QSqlQuery q(conn.database());
  if (!q.prepare("INSERT INTO MEETING (MYEAR, MJUL, MDATE, MTIME, MDUR, MNAME, MLOC, MFREQ, MREC, EXTRA2, MBY, "
                 "BYUSER, TSTAMP) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"))
    return false;
  QRandomGenerator random(2024);
  const int recurring = 40;
  for (int i = 0; i < meetings; ++i) {
    // The first 40 rows are the recurring ones. Row 9, for example, gets MREC "23" (9 % 4 + 1,
    // then 9 % 7 + 1) and, being odd, an EXTRA2 value as well.
    const bool r = i < recurring;
    // The fixed seed gives the same dates on every run. The offsets 0 to 7299 reach from
    // 2015-01-01 to 2034-12-26.
    const QDate date = QDate(2015, 1, 1).addDays(random.bounded(20 * 365));
    // MYEAR holds the month before the year: 2024-03-12 is stored as "032024".
    const QVariantList values = {date.toString("MMyyyy"),
                                 DateToDayNumber(date.year(), date.month(), date.day()),
                                 date.toString("yyyy-MM-dd"),
                                 QString("%1:30 PM").arg(1 + i % 12, 2, 10, QChar('0')),
                                 "1",
                                 QString("Meeting %1").arg(i),
                                 "Town Hall",
                                 r ? "R" : "O",
                                 r ? QString("%1%2").arg(i % 4 + 1).arg(i % 7 + 1) : QString(""),
                                 r && i % 2 ? QString("02050811") : QString(""),
                                 "Clerk",
                                 "BENCH",
                                 "2024-01-01 10:00:00"};
    for (int v = 0; v < values.size(); ++v) q.bindValue(v, values[v]);
    if (!q.exec()) {
      std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
      return false;
    }
  }
  q.finish();
  return transaction.commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int meetings = argc > 1 ? QString(argv[1]).toInt() : 20000;
  // Answers each message with OK and prints its text, so that no box waits for a click during an
  // unattended run.
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::fprintf(stderr, "message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  setPausesEnabled(true);  // as the program runs

  QTemporaryDir root;
  QString error;
  if (!db::buildBlankDatabases(root.path(), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  programFolder = root.path();
  SetDataFolder(root.path());
  for (int m = 1; m <= 12; ++m) monthNames[m] = QLocale(QLocale::English).monthName(m);
  // Set before the dashboard is created, so that its starting date does not depend on the day of
  // the run.
  setFixedClock(QDateTime(QDate(2024, 3, 12), QTime(10, 0)));
  {
    auto conn = db::Connection::open(root.path() + "/meeting.mdb");
    if (!conn || !fill(*conn, meetings)) return 1;
  }

  QElapsedTimer t;
  t.start();
  scheduler* dashboard = scheduler::instance();
  dashboard->show();
  QApplication::processEvents();
  std::printf("dashboard load (two month queries)   %8.1f ms\n", t.nsecsElapsed() / 1e6);

  std::vector<double> times;
  for (int round = 0; round < 3; ++round)
    for (int month = 1; month <= 12; ++month) {
      t.restart();
      dashboard->cmbMonth->setCurrentIndex(month - 1);
      // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
      // sent by hand after the index is set.
      emit dashboard->cmbMonth->activated(month - 1);
      QApplication::processEvents();
      times.push_back(t.nsecsElapsed() / 1e6);
    }
  std::sort(times.begin(), times.end());
  // The list counted here is December's, the last month of the third round; there are 36 timed
  // changes in all.
  std::printf("month change over %d meetings (%zu changes, %d listed last)\n", meetings, times.size(),
              int(dashboard->listedMeetings().size()));
  std::printf("  fastest %8.1f ms   median %8.1f ms   slowest %8.1f ms\n", times.front(), times[times.size() / 2],
              times.back());
  scheduler::unload();
  // The slowest change decides, not the median: 100 ms or more exits with 2, while a failed setup
  // has already returned 1.
  return times.back() < 100 ? 0 : 2;
}
