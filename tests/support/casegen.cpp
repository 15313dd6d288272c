/*
 * Fills the test databases with made-up rows: parcels and cases on them, fees and bonds, map
 * coordinates, and adjacent owners. Each generator seeds its own random source and runs a prepared
 * statement row by row inside one transaction per database, so adding, dropping or moving a draw
 * changes the values after it. The case numbers returned by generateCases feed the fee and
 * adjacent-row generators, while placeParcels updates whatever parcels sbl.mdb already holds.
 */
#include "support/casegen.h"

#include "platform/db/connection.h"
#include "platform/db/textindex.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariant>
#include <iterator>

namespace testsupport {

namespace {
const char* const kNames[] = {"Smith",  "Johnson", "O'Brien", "Williams", "Brown",    "Jones",  "Miller",  "Davis",
                              "Garcia", "Wilson",  "Moore",   "Taylor",   "Anderson", "Thomas", "Jackson", "White"};
const char* const kProjects[] = {
    "Garage", "Deck",        "Subdivision",     "Addition",         "Barn",  "Shed", "Pool",
    "Sign",   "Store front", "Lot line change", "Two family house", "Office"};
const char* const kStreets[] = {"Oak St", "Main St", "Elm St", "Maple Ave", "Pine Rd", "Cedar Ln", "Hill Rd"};
// Repeated letters act as weights: the eleven entries are equally likely, so 'A' comes up three
// times in eleven and 'P' twice.
const char kStatuses[] = {'P', 'P', 'I', 'O', 'A', 'A', 'A', 'D', 'C', 'V', 'T'};

template <size_t N>
QString pick(QRandomGenerator& rng, const char* const (&list)[N]) {
  return QString::fromLatin1(list[rng.bounded(int(N))]);
}
}  // namespace

GeneratedCases generateCases(const QString& dataFolder, int cases, int parcels, unsigned seed) {
  GeneratedCases out;
  QRandomGenerator rng(seed);
  auto sbl = db::Connection::open(dataFolder + QStringLiteral("/sbl.mdb"));
  auto proj = db::Connection::open(dataFolder + QStringLiteral("/pbproj.mdb"));
  if (!sbl || !proj) return {};

  struct Key {
    int section, block, lot;
  };
  std::vector<Key> keys;
  {
    db::Transaction t(*sbl);
    // Like a roll brought in: the text index is filled once the rows are in, not row by row.
    for (const QString& s : db::textIndexDeferStatements(*sbl, QStringLiteral("SBL"))) sbl->execute(s);
    QSqlQuery insert(sbl->database());
    insert.prepare(
        QStringLiteral("INSERT INTO SBL (SBLF, ASSOC, LOCN1, NOTES, OTHER, FAILED, VIOL, PERMIT, HISTORICAL) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < parcels; ++i) {
      // A block has 100 lots and a section 50 blocks, so a section holds 5000 parcels and no key
      // repeats within a call. Parcel 5234 gets section 2, block 1 + 52 % 50 = 3 and lot 35,
      // giving the key 2-0-0-3-35-0-0-0.
      const Key k{1 + i / 5000, 1 + (i / 100) % 50, 1 + i % 100};
      const QString key = QStringLiteral("%1-0-0-%2-%3-0-0-0").arg(k.section).arg(k.block).arg(k.lot);
      // One parcel in five has notes; of those some a failed inspection, a complaint or a violation.
      const int flag = rng.bounded(20);
      const bool notes = flag < 4;
      // Values are bound by position, and a braced list is evaluated left to right, so the order
      // of entries fixes both the column and the draws. Flag 0 sets OTHER to 1, flags 1 and 2 set
      // FAILED to 1 or 2, and flag 3 sets VIOL to 1; from 4 up these are 0 and NOTES is Null.
      const QVariantList values{key,
                                pick(rng, kNames).toUpper(),
                                QString::number(1 + rng.bounded(999)) + u' ' + pick(rng, kStreets),
                                notes ? QVariant(QStringLiteral("notes of parcel %1").arg(i)) : QVariant(),
                                int(flag == 0),
                                flag == 1   ? 1
                                : flag == 2 ? 2
                                            : 0,
                                int(flag == 3)};
      // Permits follow from the parcel's number, so the random sequence stays as it was.
      const QString permit = QStringLiteral("%1-%2").arg(1 + i % 30).arg(1 + i / 30 % 400);
      for (const QVariant& v : values) insert.addBindValue(v);
      // The list above fills seven placeholders; these two fill PERMIT and HISTORICAL. Parcel 65
      // gets permit 6-3, and the numbers start over after 30 * 400 = 12000 parcels.
      insert.addBindValue(permit);
      insert.addBindValue(QStringLiteral("*") + permit);
      if (!insert.exec()) return {};
      keys.push_back(k);
      out.parcelKeys << key;
    }
    // The index is filled only after a successful commit, because its upkeep was deferred during
    // the inserts.
    if (!t.commit() || !db::fillTextIndexes(*sbl, {})) return {};
  }
  {
    // The parcels are committed by now, so a failure from here on returns an empty result but
    // leaves them in sbl.mdb.
    db::Transaction t(*proj);
    for (const QString& s : db::textIndexDeferStatements(*proj, QStringLiteral("PBPROJ"))) proj->execute(s);
    QSqlQuery insert(proj->database());
    insert.prepare(QStringLiteral(
        "INSERT INTO PBPROJ (PBCASE, PBFILEDATE, FILEMONTH, FILEDATE, FILEYEAR, BLDGPERMYY, BLDGPRM, PBSTATUS, "
        "PBPROJNAME, PBAPPNAME1, PBAPPTEL, PBLOCN1, PBPROJDESC, SEC, BLK, LOT, BYUSER, TSTAMP) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // At least one, or fewer than ten cases would lead to a division by zero below.
    const int perYear = qMax(1, cases / 10);
    for (int i = 0; i < cases; ++i) {
      // With 250 cases there are 25 to a year, so i = 60 becomes number 11 of 2017, written 17-11.
      const int year = 2015 + qMin(9, i / perYear), n = 1 + i % perYear;
      const QString yy = QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
      const QString number = yy + u'-' + QString::number(n);
      // Spreads a year's cases evenly from 1 January: number 11 of 25 is filed 10 * 365 / 25 = 146
      // days in, on 27 May 2017.
      const QDate filed = QDate(year, 1, 1).addDays(qMin(364, (n - 1) * 365 / perYear));
      // Without parcels the cases share one fixed key, for which this call wrote no parcel.
      const Key k = keys.empty() ? Key{1, 1, 1} : keys[size_t(rng.bounded(int(keys.size())))];
      const QVariantList values{number,
                                filed.toString(Qt::ISODate),
                                filed.month(),
                                filed.day(),
                                year % 100,
                                yy,
                                QString::number(n),
                                QString(QLatin1Char(kStatuses[rng.bounded(int(std::size(kStatuses)))])),
                                pick(rng, kProjects) + u' ' + QString::number(n),
                                pick(rng, kNames) + QStringLiteral(", Pat"),
                                QStringLiteral("555-%1").arg(rng.bounded(10000), 4, 10, QLatin1Char('0')),
                                QString::number(1 + rng.bounded(999)) + u' ' + pick(rng, kStreets),
                                QStringLiteral("Project description %1: ").arg(number) +
                                    QString(rng.bounded(200), u'x'),
                                QString::number(k.section),
                                QString::number(k.block),
                                QString::number(k.lot),
                                QStringLiteral("clerk"),
                                filed.startOfDay().addSecs(9 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
      for (const QVariant& v : values) insert.addBindValue(v);
      if (!insert.exec()) return {};
      out.caseNumbers << number;
    }
    if (!t.commit() || !db::fillTextIndexes(*proj, {})) return {};
  }
  return out;
}

bool generateFeesAndBonds(const QString& dataFolder, const QStringList& caseNumbers, int perCase, unsigned seed,
                          const std::optional<FeeMix>& mix) {
  static const char* const kFees[] = {"Application fee",   "Review fee",     "Escrow",
                                      "Inspection fee",    "Recreation fee", "Publication fee",
                                      "Engineering review"};
  static const char* const kMethods[] = {"Check", "Credit/Debit Card", "Cash", "Money Order", "Bank Check"};
  QRandomGenerator rng(seed);
  // One random source serves both passes, so the bonds depend on how many fees were drawn before
  // them. Each pass commits its own database: a failure among the bonds leaves the fees written.
  for (const bool fees : {true, false}) {
    auto c = db::Connection::open(dataFolder + (fees ? QStringLiteral("/pbfees.mdb") : QStringLiteral("/bonds.mdb")));
    if (!c) return false;
    const QString p = fees ? QStringLiteral("PBF") : QStringLiteral("B");
    db::Transaction t(*c);
    QSqlQuery insert(c->database());
    // %2 is the column prefix, giving PBFCASE or BCASE. The paid date, month and year columns are
    // passed whole because their names differ between the tables by more than the prefix.
    insert.prepare(
        QStringLiteral("INSERT INTO %1 (%2CASE, %2STATUS, %2FILEDATE, %2DUEDATE, %3, %2PAYMETHOD, %2PAYID, "
                       "%2PAYDESC, %2AMOUNT, %2PAID, %2BALDUE, %2APPNAME1, %2PROJNAME, %4, %5, %2DUEMM, "
                       "%2DUEYY, BYUSER, TSTAMP) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(fees ? "PBFEES" : "BONDS", p, fees ? "PBFPAIDDATE" : "BPDDATE", fees ? "PBFPAIDMM" : "BPIDMM",
                 fees ? "PBFPAIDYY" : "BPIDYY"));
    // Five fees per case go with two bonds; the floor of one gives a bond even when perCase is 1
    // or 0.
    const int rows = fees ? perCase : qMax(1, perCase / 2);
    // With a mix the paid date is drawn first, evenly over its years, and the file date
    // up to two months before it.
    const QDate spanStart = mix ? QDate(mix->firstYear, 1, 1) : QDate();
    // The span ends before 1 January after the last year: 2015 with 10 years is 3653 days, so the
    // latest paid date is 31 December 2024.
    const int spanDays = mix ? int(spanStart.daysTo(QDate(mix->firstYear + qMax(1, mix->years), 1, 1))) : 0;
    for (const QString& caseNumber : caseNumbers) {
      for (int i = 0; i < rows; ++i) {
        QDate filed, paidOn;
        if (mix) {
          paidOn = spanStart.addDays(rng.bounded(spanDays));
          filed = paidOn.addDays(-rng.bounded(60));
        } else {
          filed = QDate(2000, 1, 1).addDays(rng.bounded(9000));
          paidOn = filed.addDays(rng.bounded(60));
        }
        const QDate due = filed.addDays(30);
        const qint64 amount = 2500 + rng.bounded(500000);  // cents
        // Cents stay integers until they are bound, so paid and balance add up to an odd amount
        // too: 2501 gives 1250 paid and 1251 due.
        qint64 paid;
        bool voided;
        if (mix) {
          // With balancePercent at 30, draws of 30 to 99 pay in full and the rest split evenly
          // between nothing and half. Only those take a second draw, so changing the percentage
          // also shifts later rows.
          paid = rng.bounded(100) >= mix->balancePercent ? amount : rng.bounded(2) ? 0 : amount / 2;
          voided = rng.bounded(100) < mix->voidedPercent;
        } else {
          // A third pay nothing; the others split evenly between full and half, so two thirds keep
          // a balance.
          paid = rng.bounded(3) == 0 ? 0 : rng.bounded(2) ? amount : amount / 2;
          voided = rng.bounded(20) == 0;
        }
        const QVariantList values{caseNumber,
                                  voided ? QStringLiteral("V") : QStringLiteral("A"),
                                  filed.toString(Qt::ISODate),
                                  due.toString(Qt::ISODate),
                                  paidOn.toString(Qt::ISODate),
                                  fees ? pick(rng, kMethods) : QString(rng.bounded(2) ? "Received" : "Paid-Out"),
                                  QString::number(1000 + rng.bounded(9000)),
                                  pick(rng, kFees),
                                  double(amount) / 100.0,
                                  double(paid) / 100.0,
                                  double(amount - paid) / 100.0,
                                  pick(rng, kNames),
                                  pick(rng, kProjects),
                                  paidOn.month(),
                                  paidOn.year() % 100,
                                  due.month(),
                                  due.year() % 100,
                                  QStringLiteral("clerk"),
                                  filed.startOfDay().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
        for (const QVariant& v : values) insert.addBindValue(v);
        if (!insert.exec()) return false;
      }
    }
    if (!t.commit()) return false;
  }
  return true;
}

std::pair<double, double> placeParcels(const QString& dataFolder, unsigned seed) {
  QRandomGenerator rng(seed);
  auto sbl = db::Connection::open(dataFolder + QStringLiteral("/sbl.mdb"));
  if (!sbl) return {0, 0};
  const double centre = 15000;
  std::vector<QString> keys;
  // The keys are read completely before the updates begin. Draws follow this row order, so the
  // placement depends on it as well as on the seed.
  for (const QVariantList& r : sbl->rows(QStringLiteral("SELECT SBLF FROM SBL"))) keys.push_back(r[0].toString());
  db::Transaction t(*sbl);
  QSqlQuery update(sbl->database());
  update.prepare(
      QStringLiteral("UPDATE SBL SET NORTHCOORD = ?, EASTCOORD = ?, CONTACT = ASSOC, "
                     "MAILING = 'PO BOX ' || (rowid % 997), GISLINK = '42.1,-73.1' WHERE SBLF = ?"));
  double lastNorth = centre, lastEast = centre;
  for (size_t i = 0; i < keys.size(); ++i) {
    QVariant north, east;
    // Out of 100 values, 3 give Null, 2 give zero, 2 repeat the previous point, 26 fall in the
    // 4500-wide square around the centre (12750 to 17250) and 67 fall anywhere on the 30000 grid.
    const int kind = rng.bounded(100);
    if (kind < 3) {
      north = QVariant();  // no coordinates
      east = QVariant();
    } else if (kind < 5) {
      north = 0;
      east = 0;
    } else if (kind < 7) {
      north = lastNorth;  // a second building lot on one point
      east = lastEast;
    } else if (kind < 33) {
      north = centre - 2250 + rng.generateDouble() * 4500;
      east = centre - 2250 + rng.generateDouble() * 4500;
    } else {
      north = rng.generateDouble() * 30000;
      east = rng.generateDouble() * 30000;
    }
    // Only real points are remembered, so a shared point never copies Null or 0. Until there is
    // one, the centre stands in.
    if (!north.isNull() && north.toDouble() > 0) {
      lastNorth = north.toDouble();
      lastEast = east.toDouble();
    }
    update.addBindValue(north);
    update.addBindValue(east);
    update.addBindValue(keys[i]);
    if (!update.exec()) return {0, 0};
  }
  if (!t.commit()) return {0, 0};
  return {centre, centre};
}

bool generateAdjacentRows(const QString& dataFolder, const QString& caseNumber, int rows, unsigned seed) {
  QRandomGenerator rng(seed);
  auto adj = db::Connection::open(dataFolder + QStringLiteral("/pbadj.mdb"));
  if (!adj) return false;
  db::Transaction t(*adj);
  QSqlQuery insert(adj->database());
  insert.prepare(
      QStringLiteral("INSERT INTO ADJ (ACASE, STATUS, ASBLF, ASBLS, AASSOC, ALOCN1, AMAILING, BYUSER, TSTAMP) "
                     "VALUES (?, 'A', ?, ?, ?, ?, ?, 'clerk', '2008-11-12 10:30:00')"));
  for (int i = 0; i < rows; ++i) {
    // Row 234 becomes block 3, lot 35 of section 7, whatever the case. generateCases reaches
    // section 7 only after 30000 parcels, so below that these owners match none of its parcels.
    const int block = 1 + i / 100, lot = 1 + i % 100;
    const QVariantList values{caseNumber,
                              QStringLiteral("7-0-0-%1-%2-0-0-0").arg(block).arg(lot),
                              QStringLiteral("7-%1-%2").arg(block).arg(lot),
                              pick(rng, kNames).toUpper(),
                              QString::number(1 + rng.bounded(999)) + u' ' + pick(rng, kStreets),
                              QStringLiteral("PO BOX %1").arg(rng.bounded(1000))};
    for (const QVariant& v : values) insert.addBindValue(v);
    if (!insert.exec()) return false;
  }
  return t.commit();
}

}  // namespace testsupport
