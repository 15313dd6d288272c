// The adjacent owners over a town of parcels: the square query of the automatic
// search through the parcel index and without it (and through the sqlite3 shell on the
// same file), building the index, a whole Continue pass, opening a case of 1 000 rows,
// and the tax roll's synchronisation into the parcel table with the searches right
// after it. Exits with 2 when a target is missed.
//   bench_adjacent [parcels] [--keep folder]    (default 100 000)
// --keep copies the data folder there once the parcels are placed and indexed.
#include "adjacent/Surrounding.h"
#include "adjacent/adjfrm.h"
#include "benchutil.h"
#include "cases/RecordList.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "parcels/mdb.h"
#include "parcels/rps.h"
#include "platform/db/connection.h"
#include "platform/db/parcelsquare.h"
#include "support/casegen.h"
#include "support/support.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures {
  double median = 0, worst = 0;
};

Figures figuresOf(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

// The shell times to the millisecond only; the mean over the targets is finer.
double meanOf(const std::vector<double>& ms) {
  double sum = 0;
  for (double v : ms) sum += v;
  return ms.empty() ? 0 : sum / double(ms.size());
}

// The same query with its values written in, for the sqlite3 shell.
QString literal(QString sql, const QVariantList& params) {
  for (const QVariant& v : params)
    sql.replace(sql.indexOf(QLatin1Char('?')), 1, QString::number(v.toDouble(), 'g', 17));
  return sql;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int count = args.size() > 1 && args[1] != QLatin1String("--keep") ? args[1].toInt() : 100000;
  testsupport::TempFolders folders;
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  parcelDbPath = folders.data() + QStringLiteral("/sbl.mdb");
  currentUser = QStringLiteral("clerk");
  isAdmin = true;
  std::vector<bench::Target> targets;
  // `peer`: the sqlite3 shell's time for the same query, where it ran it.
  const auto target = [&targets](const QString& what, double value, double limit, double peer = -1) {
    std::printf("  %-44s %9.2f ms   (target %.0f ms)\n", qPrintable(what), value, limit);
    bench::Target t{what, value, limit, QStringLiteral("ms")};
    if (peer > 0) {
      t.project = value;
      t.peer = peer;
    }
    targets.push_back(t);
  };

  QElapsedTimer clock;
  clock.start();
  if (testsupport::generateCases(folders.data(), 1000, count).parcelKeys.size() != count) return 1;
  const auto [centreNorth, centreEast] = testsupport::placeParcels(folders.data());
  std::printf("%d parcels placed in %.0f ms\n", count, double(clock.elapsed()));
  auto parcels = db::Connection::open(parcelDbPath);

  // Building the index from nothing.
  const double buildMs = bench::medianMs(
      [&] {
        db::dropParcelIndex(*parcels);
        db::forgetParcelIndexChecks();
      },
      [&] { db::ensureParcelIndex(*parcels); }, 3);
  std::printf("index: %d entries\n", parcels->scalar(QStringLiteral("SELECT count(*) FROM SBL_RTREE")).toInt());
  target("building the index from nothing", buildMs, 3000);
  bench::keepGeneratedFolder(args, folders.data());

  // The square query over 50 random targets of the dense part per distance.
  QRandomGenerator rng(4711);
  std::vector<std::pair<double, double>> points;
  for (int i = 0; i < 50; ++i)
    points.push_back(
        {centreNorth - 1500 + rng.generateDouble() * 3000, centreEast - 1500 + rng.generateDouble() * 3000});
  for (const int feet : {250, 500, 750, 2000}) {
    const double half = Surrounding::halfWidthOf(feet);
    std::vector<double> indexed, plain;
    size_t rows = 0;
    // The shell runs, per target, the statement the search runs with the rows ordered as
    // the search orders them, then the statement that joins by key and orders in SQL,
    // each followed by the plain query as here, so its cache starts each as ours does;
    // every row is written out (to nowhere), so every column is read.
    QString script = QStringLiteral(".output /dev/null\n");
    for (const auto& [north, east] : points) {
      const db::Square square{north, east, half};
      QElapsedTimer t;
      t.start();
      rows += db::parcelsInSquare(*parcels, square, true).size();
      indexed.push_back(t.nsecsElapsed() / 1e6);
      t.restart();
      db::parcelsInSquare(*parcels, square, false);
      plain.push_back(t.nsecsElapsed() / 1e6);
      const QString plainSql = literal(db::plainSquareSql(), db::plainSquareParams(square)) + QStringLiteral(";\n");
      for (const QString& sql :
           {literal(db::hintedSquareSql(), db::hintedSquareParams(square)) + QStringLiteral(" ORDER BY 1"),
            literal(db::indexedSquareSql(), db::indexedSquareParams(square))})
        script += QStringLiteral(".timer on\n") + sql + QStringLiteral(";\n.timer off\n") + plainSql;
    }
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {parcelDbPath});
    shell.waitForStarted();
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(120000);
    std::vector<double> cli, cliByKey;
    static const QRegularExpression real(QStringLiteral("Run Time: real ([0-9.]+)"));
    int at = 0;
    for (auto m = real.globalMatch(QString::fromUtf8(shell.readAllStandardOutput())); m.hasNext(); ++at)
      (at % 2 == 0 ? cli : cliByKey).push_back(m.next().captured(1).toDouble() * 1000);
    const Figures a = figuresOf(indexed), b = figuresOf(plain);
    const Figures c = cli.empty() ? Figures{} : figuresOf(cli);
    const Figures d = cliByKey.empty() ? Figures{} : figuresOf(cliByKey);
    std::printf("%4d ft (half-width %3.0f, %5.0f parcels on average):\n", feet, half, double(rows) / points.size());
    target(QStringLiteral("square query of %1 ft, median").arg(feet), a.median, feet == 2000 ? 20 : 5, c.median);
    if (feet == 2000) target(QStringLiteral("square query of %1 ft, worst").arg(feet), a.worst, 50);
    std::printf("  without the index: median %.2f ms (%.1f x)\n", b.median, b.median / a.median);
    std::printf(
        "  sqlite3 shell, the search's statement ordered: median %.2f ms, mean %.2f ms (ours: mean %.2f ms, %.2f x)\n",
        c.median, meanOf(cli), meanOf(indexed), meanOf(cli) > 0 ? meanOf(indexed) / meanOf(cli) : 0.0);
    std::printf("  sqlite3 shell, joined by key and ordered in SQL: median %.2f ms, mean %.2f ms\n", d.median,
                meanOf(cliByKey));
  }

  // A whole Continue pass writing about 1 000 parcels, the list refreshed.
  const QString caseNumber = QStringLiteral("26-1");
  auto adj = db::Connection::open(folders.data() + QStringLiteral("/pbadj.mdb"));
  const auto nearCentre = parcels->rows(
      QStringLiteral(
          "SELECT SBLF FROM SBL WHERE NORTHCOORD > ? AND NORTHCOORD < ? AND EASTCOORD > ? AND EASTCOORD < ? LIMIT 1"),
      {centreNorth - 20, centreNorth + 20, centreEast - 20, centreEast + 20});
  const QString targetKey = nearCentre.empty() ? QString() : nearCentre.front().front().toString();
  currentCase = caseNumber;
  adjfrm* window = adjfrm::instance();
  window->show();
  window->Form_Activate();
  int written = 0;
  const double passMs = bench::medianMs(
      [&] {
        adj->execute(QStringLiteral("DELETE FROM ADJ"));
        window->RequeryRecords();
      },
      [&] {
        Surrounding* s = Surrounding::instance();
        s->setTarget(targetKey, caseNumber);
        s->Combo1->setEditText(QStringLiteral("1400"));
        s->iContinue_Click();
        Surrounding::unload();
        written = adj->scalar(QStringLiteral("SELECT count(*) FROM ADJ")).toInt();
      },
      5);
  std::printf("Continue pass: %d parcels written and listed\n", written);
  target("whole Continue pass", passMs, 500);

  // Opening a case of 1 000 rows.
  adj->execute(QStringLiteral("DELETE FROM ADJ"));
  testsupport::generateAdjacentRows(folders.data(), caseNumber, 1000);
  adjfrm::unload();
  const double openMs = bench::medianMs(
      [] {
        if (adjfrm::exists()) adjfrm::unload();
      },
      [] {
        adjfrm* w = adjfrm::instance();
        w->show();
        w->Form_Activate();
        QApplication::processEvents();
      },
      5);
  std::printf("case of %d rows: %s\n", adjfrm::existing()->listModel->rowCount(),
              qPrintable(adjfrm::existing()->Label40->text()));
  target("adjfrm opening a case of 1 000 rows", openMs, 300);
  adjfrm::unload();

  // The tax roll's synchronisation over every parcel, with and without the triggers.
  {
    auto roll = db::Connection::open(folders.data() + QStringLiteral("/rps.mdb"));
    db::Transaction t(*roll);
    QSqlQuery insert(roll->database());
    insert.prepare(QStringLiteral(
        "INSERT INTO RPS (RSBLF, RCONTACT, RLOCN1, RADDR1, RCOORD1, RCOORD2) VALUES (?, ?, ?, ?, ?, ?)"));
    int i = 0;
    for (const QVariantList& r : parcels->rows(QStringLiteral("SELECT SBLF FROM SBL"))) {
      for (const QVariant& v : {r[0], QVariant(QStringLiteral("ROLL OWNER")), QVariant(QStringLiteral("1 ROLL RD")),
                                QVariant(QStringLiteral("PO BOX 1")), QVariant(QString::number(1000 + i % 5000)),
                                QVariant(QString::number(2000 + i % 7000))})
        insert.addBindValue(v);
      insert.exec();
      ++i;
    }
    t.commit();
  }
  mdb::instance();
  // The synchronisation keeps the index in step as it writes: after it, the first
  // search of a program started afresh (which compares the index's count once) and
  // every one after it are as quick as before.
  db::forgetParcelIndexChecks();
  db::ensureParcelIndex(*parcels);
  const auto searchAfterSync = [&](const char* pass) {
    db::forgetParcelIndexChecks();
    std::vector<double> ms;
    // Where the roll puts its parcels.
    for (int i = 0; i < 50; ++i) {
      const double north = 2000 + rng.generateDouble() * 7000, east = 1000 + rng.generateDouble() * 5000;
      QElapsedTimer t;
      t.start();
      const bool indexed = db::ensureParcelIndex(*parcels);
      db::parcelsInSquare(*parcels, {north, east, Surrounding::halfWidthOf(2000)}, indexed);
      ms.push_back(t.nsecsElapsed() / 1e6);
    }
    const double first = ms.front();
    const Figures f = figuresOf(ms);
    std::printf(
        "after the synchronisation (%s): index %d entries for %d parcels with a point\n", pass,
        parcels->scalar(QStringLiteral("SELECT count(*) FROM SBL_RTREE")).toInt(),
        parcels->scalar(QStringLiteral("SELECT count(*) FROM SBL WHERE NORTHCOORD > 0 AND EASTCOORD > 0")).toInt());
    target(QStringLiteral("first 2000 ft search after a sync (%1)").arg(QString::fromUtf8(pass)), first, 50);
    target(QStringLiteral("slowest 2000 ft search after a sync (%1)").arg(QString::fromUtf8(pass)), f.worst, 50);
  };
  // First every parcel takes the roll's point; then the same roll again, nothing changed.
  for (const char* pass : {"new points", "unchanged"}) {
    QElapsedTimer t;
    t.start();
    rps::instance()->syncSBL();
    rps::unload();
    std::printf("tax roll synchronisation of %d parcels (%s): %.0f ms\n", count, pass, t.nsecsElapsed() / 1e6);
    searchAfterSync(pass);
  }
  return bench::reportTargets(targets);
}
