// How long the parcel finders take to answer over 100 000 parcels (and as many tax-roll
// rows): from Search to a filled list, for narrow and broad searches.
//   bench_finders [parcels]
#include "benchutil.h"
#include "parcels/adloc.h"
#include "parcels/rpsloc.h"
#include "parcels/sblloc.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The searches in main depend on these names: "OAK" begins two of them, "OAKWOOD" one, and seven
// of the 25 end in "RD". Changing the list changes what those searches measure.
const char* const kStreets[] = {"OAK ST",        "OAKWOOD DR",     "MAIN ST",     "ELM ST",      "MAPLE AVE",
                                "PINE RD",       "CEDAR LN",       "HILL RD",     "LAKE RD",     "RIVER RD",
                                "CHURCH ST",     "MILL RD",        "SCHOOL ST",   "PARK AVE",    "WASHINGTON AVE",
                                "BROADWAY",      "ROUTE 9W",       "KINGS HWY",   "OLD POST RD", "SPRING ST",
                                "BIRCH HILL RD", "VALLEY VIEW DR", "SUNSET BLVD", "ORCHARD LN",  "MEADOW WAY"};
// O'BRIEN is there for its apostrophe, which the tax-roll search has to carry through its query.
const char* const kNames[] = {"SMITH",  "JOHNSON", "O'BRIEN", "WILLIAMS", "BROWN",    "JONES",  "MILLER",  "DAVIS",
                              "GARCIA", "WILSON",  "MOORE",   "TAYLOR",   "ANDERSON", "THOMAS", "JACKSON", "WHITE"};

// Fills either database with the same routine and returns false on the first failed step. The
// fixed generator seed gives the same rows on every run with the same count, so timings can be
// compared.
bool fill(const QString& path, int count) {
  db::Error error;
  auto conn = db::Connection::open(path, &error);
  if (!conn) return false;
  QSqlDatabase d = conn->database();
  QRandomGenerator rng(20081112);
  // One transaction around all the inserts spares SQLite a commit for each row, which would
  // dominate the time to fill 100 000 of them.
  db::Transaction t(*conn);
  QSqlQuery insert(d);
  // The presence of the SBL table decides which statement is prepared and which set of values is
  // bound in the loop.
  const bool parcels = conn->tableExists("SBL");
  insert.prepare(parcels
                     ? "INSERT INTO SBL (SBLF, ASSOC, LOCN1, PERMIT, OTHER, FAILED, VIOL, MAILING) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
                     : "INSERT INTO RPS (RSBLF, RSSBL, RASSOC, RCONTACT, RLOCN1, RADDR1) VALUES (?, ?, ?, ?, ?, ?)");
  for (int i = 0; i < count; ++i) {
    // Lots run from 1 to 100, blocks from 1 to 50, and the section rises every 5 000 rows, so no
    // key repeats. Row 12345 gets section 3, block 24, lot 46, and the key 3-0-0-24-46-0-0-0.
    const int section = 1 + i / 5000, block = 1 + (i / 100) % 50, lot = 1 + i % 100;
    const QString key = QStringLiteral("%1-0-0-%2-%3-0-0-0").arg(section).arg(block).arg(lot);
    const QString street = QString::fromLatin1(kStreets[rng.bounded(int(std::size(kStreets)))]);
    // House numbers stay between 1 and 999, which is why the search for "1234 ELM" finds nothing.
    const QString location = QString::number(1 + rng.bounded(999)) + u' ' + street;
    const QString owner = QString::fromLatin1(kNames[rng.bounded(int(std::size(kNames)))]) + QStringLiteral(" PAT");
    if (parcels) {
      // One draw from 0 to 19 marks about four rows in twenty: 1 sets OTHER, 2 and 3 set FAILED to
      // 1 or 2, and 4 sets VIOL. The other values leave all three at 0.
      const int flag = rng.bounded(20);
      for (const QVariant& v :
           QVariantList{key, owner, location, QStringLiteral("2008-%1").arg(i % 300), int(flag == 1),
                        flag == 2   ? 1
                        : flag == 3 ? 2
                                    : 0,
                        int(flag == 4), location})
        insert.addBindValue(v);
    } else {
      for (const QVariant& v : QVariantList{key, QStringLiteral("%1-%2-%3").arg(section).arg(block).arg(lot), owner,
                                            owner, location, location})
        insert.addBindValue(v);
    }
    // After exec() the next addBindValue() starts again at the first placeholder, so the values
    // above must keep the column order of the statement.
    if (!insert.exec()) return false;
  }
  return t.commit();
}

// The boxes are filled once, outside the timing; the search, the layout and the drawing are
// repeated inside it. The row count printed is that of the last search.
void report(const char* what, ParcelFinder* f, const std::function<void()>& setBoxes) {
  setBoxes();
  const double ms = bench::medianMs([&] {
    f->search();
    QApplication::processEvents();        // lay the list out
    f->ListView1->viewport()->repaint();  // and draw its rows
  });
  std::printf("%-40s %7d rows  %7.1f ms\n", what, f->matchCount, ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // atoi gives 0 for an argument that is not a number, which leaves both tables empty.
  const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
  setMsgBoxHook([](const MsgBoxCall&) { return int(vb::vbOK); });

  QTemporaryDir dir;
  QString error;
  // The tables must exist before fill() runs, because it inserts rows and creates nothing.
  if (!db::buildBlankDatabases(dir.path(), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  // The data folder and the parcel path are set before any finder window is created.
  SetDataFolder(dir.path());
  parcelDbPath = dir.filePath("sbl.mdb");
  QElapsedTimer build;
  build.start();
  if (!fill(parcelDbPath, count) || !fill(dir.filePath("rps.mdb"), count)) {
    std::fprintf(stderr, "could not fill the tables\n");
    return 1;
  }
  std::printf("%d parcels and %d tax-roll rows written in %.1f s\n\n", count, count, build.elapsed() / 1000.0);

  adloc* a = adloc::instance();
  a->show();
  report("location \"1234 ELM\" (nothing)", a, [&] { a->Text1->setText("1234 ELM"); });
  report("location \"12 OAK ST\" (a few)", a, [&] { a->Text1->setText("12 OAK ST"); });
  report("location \"OAKWOOD\" (one street)", a, [&] { a->Text1->setText("OAKWOOD"); });
  report("location \"OAK\" (two streets)", a, [&] { a->Text1->setText("OAK"); });
  report("location \"RD\" (broad)", a, [&] { a->Text1->setText("RD"); });
  report("location \"1\" (a house number digit)", a, [&] { a->Text1->setText("1"); });

  sblloc* k = sblloc::instance();
  k->show();
  // Section 12, block 7 covers rows 55600 to 55699, so 100 parcels at the default count; a much
  // smaller count has none.
  report("key 12 / 7 (section and block)", k, [&] {
    k->keyBox(2)->setText("12");
    k->keyBox(3)->setText("7");
  });
  report("key 3 (section only)", k, [&] {
    // The same window is used again, so the block left from the search above must be cleared to
    // widen this one to the 5 000 parcels of section 3.
    k->keyBox(2)->setText("3");
    k->keyBox(3)->clear();
  });

  rpsloc* r = rpsloc::instance();
  r->show();
  report("tax roll \"OAK\" + \"O'BRIEN\"", r, [&] {
    r->Text1->setText("OAK");
    r->Text2->setText("O'BRIEN");
  });
  // Text2 still holds the owner from the previous search and is cleared so that the street alone
  // decides.
  report("tax roll \"MAIN\"", r, [&] {
    r->Text1->setText("MAIN");
    r->Text2->clear();
  });
  return 0;
}
