#include "support/casegen.h"

#include "platform/db/connection.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariant>
#include <iterator>

namespace testsupport {

namespace {
const char* const kNames[] = {"Smith", "Johnson", "O'Brien", "Williams", "Brown", "Jones", "Miller", "Davis",
                              "Garcia", "Wilson", "Moore", "Taylor", "Anderson", "Thomas", "Jackson", "White"};
const char* const kProjects[] = {"Garage", "Deck", "Subdivision", "Addition", "Barn", "Shed", "Pool", "Sign",
                                 "Store front", "Lot line change", "Two family house", "Office"};
const char* const kStreets[] = {"Oak St", "Main St", "Elm St", "Maple Ave", "Pine Rd", "Cedar Ln", "Hill Rd"};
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

  struct Key { int section, block, lot; };
  std::vector<Key> keys;
  {
    db::Transaction t(*sbl);
    QSqlQuery insert(sbl->database());
    insert.prepare(QStringLiteral("INSERT INTO SBL (SBLF, ASSOC, LOCN1, NOTES, OTHER, FAILED, VIOL, PERMIT, HISTORICAL) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < parcels; ++i) {
      const Key k{1 + i / 5000, 1 + (i / 100) % 50, 1 + i % 100};
      const QString key = QStringLiteral("%1-0-0-%2-%3-0-0-0").arg(k.section).arg(k.block).arg(k.lot);
      // One parcel in five has notes; of those some a failed inspection, a complaint or a violation.
      const int flag = rng.bounded(20);
      const bool notes = flag < 4;
      const QVariantList values{key, pick(rng, kNames).toUpper(),
                                QString::number(1 + rng.bounded(999)) + u' ' + pick(rng, kStreets),
                                notes ? QVariant(QStringLiteral("notes of parcel %1").arg(i)) : QVariant(),
                                int(flag == 0), flag == 1 ? 1 : flag == 2 ? 2 : 0, int(flag == 3)};
      // Permits follow from the parcel's number, so the random sequence stays as it was.
      const QString permit = QStringLiteral("%1-%2").arg(1 + i % 30).arg(1 + i / 30 % 400);
      for (const QVariant& v : values) insert.addBindValue(v);
      insert.addBindValue(permit);
      insert.addBindValue(QStringLiteral("*") + permit);
      if (!insert.exec()) return {};
      keys.push_back(k);
      out.parcelKeys << key;
    }
    if (!t.commit()) return {};
  }
  {
    db::Transaction t(*proj);
    QSqlQuery insert(proj->database());
    insert.prepare(QStringLiteral(
        "INSERT INTO PBPROJ (PBCASE, PBFILEDATE, FILEMONTH, FILEDATE, FILEYEAR, BLDGPERMYY, BLDGPRM, PBSTATUS, "
        "PBPROJNAME, PBAPPNAME1, PBAPPTEL, PBLOCN1, PBPROJDESC, SEC, BLK, LOT, BYUSER, TSTAMP) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const int perYear = qMax(1, cases / 10);
    for (int i = 0; i < cases; ++i) {
      const int year = 2015 + qMin(9, i / perYear), n = 1 + i % perYear;
      const QString yy = QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
      const QString number = yy + u'-' + QString::number(n);
      const QDate filed = QDate(year, 1, 1).addDays(qMin(364, (n - 1) * 365 / perYear));
      const Key k = keys.empty() ? Key{1, 1, 1} : keys[size_t(rng.bounded(int(keys.size())))];
      const QVariantList values{
          number, filed.toString(Qt::ISODate), filed.month(), filed.day(), year % 100, yy, QString::number(n),
          QString(QLatin1Char(kStatuses[rng.bounded(int(std::size(kStatuses)))])),
          pick(rng, kProjects) + u' ' + QString::number(n), pick(rng, kNames) + QStringLiteral(", Pat"),
          QStringLiteral("555-%1").arg(rng.bounded(10000), 4, 10, QLatin1Char('0')),
          QString::number(1 + rng.bounded(999)) + u' ' + pick(rng, kStreets),
          QStringLiteral("Project description %1: ").arg(number) + QString(rng.bounded(200), u'x'),
          QString::number(k.section), QString::number(k.block), QString::number(k.lot), QStringLiteral("clerk"),
          filed.startOfDay().addSecs(9 * 3600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))};
      for (const QVariant& v : values) insert.addBindValue(v);
      if (!insert.exec()) return {};
      out.caseNumbers << number;
    }
    if (!t.commit()) return {};
  }
  return out;
}

}  // namespace testsupport
