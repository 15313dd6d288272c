// Times the row set over a case table of 100 000 rows: opening (with the exact
// count), MoveLast, random bookmark moves and a full walk. Usage:
//   bench_recordset [rows] [folder]   (defaults: 100000, a temporary folder)

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Flushes after each line, so progress shows at once even when the output goes to a pipe or a
// file.
void report(const char* what, double millis, const QString& note = QString()) {
  std::printf("%-34s %10.1f ms  %s\n", what, millis, qPrintable(note));
  std::fflush(stdout);
}

// Inserts all rows in one transaction with a single prepared statement. A failed prepare or insert
// returns false before the commit is reached.
bool fill(db::Connection& conn, const db::Table& table, int rows) {
  QStringList names, marks;
  for (const db::Column& c : table.columns) {
    // Counter columns are left out so that the database numbers them. The binding loop below must
    // skip the same columns, or each later value would land one column off.
    if (c.kind == db::Kind::Counter) continue;
    names << '"' + c.name + '"';
    marks << "?";
  }
  db::Transaction transaction(conn);
  QSqlQuery q(conn.database());
  if (!q.prepare(QString("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table.name, names.join(','), marks.join(','))))
    return false;
  // A fixed seed gives the same table in each run, so times from different runs can be compared.
  QRandomGenerator random(2008);
  // Case numbers in shuffled order, so ORDER BY PBCASE has work to do.
  std::vector<int> order(rows);
  for (int i = 0; i < rows; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  for (int i = 0; i < rows; ++i) {
    int bind = 0;
    for (const db::Column& c : table.columns) {
      if (c.kind == db::Kind::Counter) continue;
      QVariant v;
      // The shuffled number, after its remainder by 30 in two digits: 12345 gives "15-12345" and 7
      // gives "07-7". The full number is part of the key, so no two rows share one.
      if (c.name == table.key) v = QString("%1-%2").arg(order[i] % 30, 2, 10, QChar('0')).arg(order[i]);
      else if (c.kind == db::Kind::Text) v = QString("%1 %2").arg(c.name).arg(random.bounded(100000)).left(c.width);
      else if (c.kind == db::Kind::Date)
        v = QString("2008-%1-%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0'));
      else if (c.kind == db::Kind::Memo) v = QString("Description of case %1").arg(order[i]);
      // A column of a kind not handled above is bound as null. Dates use days 1 to 28 only, so
      // they are valid in every month.
      q.bindValue(bind++, v);
    }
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
  QCoreApplication app(argc, argv);
  const int rows = argc > 1 ? QString(argv[1]).toInt() : 100000;
  QTemporaryDir temp;
  const QString folder = argc > 2 ? QString(argv[2]) : temp.path();
  const QString path = folder + "/pbproj.mdb";
  // The table is always built anew, so a pbproj.mdb already in the folder given as second argument
  // is deleted here.
  QFile::remove(path);

  const db::Table* table = db::findTable("PBPROJ");
  if (!table) {
    std::fprintf(stderr, "no PBPROJ in the schema\n");
    return 1;
  }
  db::Error error;
  auto conn = db::Connection::open(path, &error, db::Connection::Mode::CreateIfMissing);
  QString message;
  bool created = false;
  if (conn) {
    QSqlDatabase database = conn->database();
    created = db::createTable(database, *table, &message);
  }
  // Covers both a failed open, described in error, and a failed table creation, described in
  // message; the text of the step that did not fail is empty.
  if (!created) {
    std::fprintf(stderr, "cannot create %s: %s%s\n", qPrintable(path), qPrintable(error.text), qPrintable(message));
    return 1;
  }
  QElapsedTimer t;
  t.start();
  if (!fill(*conn, *table, rows)) return 1;
  report("build table", ms(t), QString("%1 rows, %2 columns").arg(rows).arg(table->columns.size()));
  // Lets go of the connection used for building, so that the row set is timed on its own one.
  conn.reset();

  // Opened the way a window opens its data control: its own connection.
  const QString cs = "PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=" + path + ";";
  db::Recordset rs;
  t.restart();
  if (!rs.open(cs, {"SELECT * FROM PBPROJ ORDER BY PBCASE", {}})) {
    std::fprintf(stderr, "open failed: %s\n", qPrintable(rs.lastError().text));
    return 1;
  }
  // The count and the first field are read inside the timed part, so work the row set puts off
  // until then is included. count also sets the range of the random moves and is checked at the
  // end.
  const int count = rs.recordCount();
  const QString first = rs.text("PBCASE");
  report("open + RecordCount + first row", ms(t), QString("%1 rows, first %2").arg(count).arg(first));

  t.restart();
  rs.moveLast();
  const QString last = rs.text("PBCASE");
  report("MoveLast + read", ms(t), "last " + last);

  t.restart();
  rs.requery();
  report("Requery", ms(t));

  QRandomGenerator random(1);
  std::vector<QVariant> marks;
  for (int i = 0; i < 10000; ++i) {
    // Positions start at 1 and bounded() leaves out its upper end, so with 100 000 rows this gives
    // 1 to 100 000. The bookmarks are collected before the clock restarts; only going back to them
    // is timed.
    rs.setAbsolutePosition(1 + random.bounded(count));
    marks.push_back(rs.bookmark());
  }
  t.restart();
  // Adding up the lengths makes use of each text read, and the total should be the same from run
  // to run on the same data.
  qint64 chars = 0;
  for (const QVariant& m : marks) {
    if (!rs.setBookmark(m)) return 1;
    chars += rs.text("PBPROJNAME").size() + rs.text("PBCASE").size();
  }
  report("10 000 bookmark moves + 2 reads", ms(t), QString("%1 chars read").arg(chars));

  t.restart();
  int walked = 0;
  chars = 0;
  for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++walked)
    chars += rs.text("PBCASE").size() + rs.text("PBLOCN1").size();
  report("full walk + 2 reads a row", ms(t), QString("%1 rows").arg(walked));

  t.restart();
  // Counts again from zero, so the exit code at the end rests on the backward walk.
  walked = 0;
  for (rs.moveLast(); !rs.bof(); rs.movePrevious()) ++walked, chars += rs.text("PBCASE").size();
  report("full walk backwards + 1 read", ms(t), QString("%1 rows").arg(walked));

  // A record window stepping through rows shows every field of each.
  t.restart();
  chars = 0;
  rs.moveFirst();
  // Stops early when the table holds fewer than 1 000 rows.
  for (int i = 0; i < 1000 && !rs.eof(); ++i, rs.moveNext())
    for (int f = 0; f < rs.fieldCount(); ++f) chars += rs.text(f).size();
  report("1 000 rows, every field read", ms(t), QString("%1 fields").arg(rs.fieldCount()));

  t.restart();
  rs.moveFirst();
  // last is the key of the final row in PBCASE order, the farthest from the starting row, so the
  // position reported should equal the row count.
  const bool found = rs.find("PBCASE", last);
  report("Find last case from the first row", ms(t),
         found ? "found at " + QString::number(rs.absolutePosition()) : "not found");
  // Only a backward walk that disagrees with the record count makes this fail; slow times do not.
  return walked == count ? 0 : 1;
}
