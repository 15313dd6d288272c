#include "platform/db/minutestext.h"

#include "platform/db/values.h"
#include "platform/rtf/rtf.h"

#include <QTextDocument>

namespace db {

const QStringList& minutesTextStatements() {
  static const QStringList statements = {
      QStringLiteral("CREATE TABLE IF NOT EXISTS MINUTESTEXT (RECNO INTEGER PRIMARY KEY, PLAIN TEXT)"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_CHANGED AFTER UPDATE OF MINUTES ON MEETING "
                     "BEGIN DELETE FROM MINUTESTEXT WHERE RECNO = OLD.RECNO; END"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_GONE AFTER DELETE ON MEETING "
                     "BEGIN DELETE FROM MINUTESTEXT WHERE RECNO = OLD.RECNO; END"),
  };
  return statements;
}

bool ensureMinutesText(Connection& connection) {
  bool ok = true;
  const QVariant triggers = connection.scalar(
      QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('MINUTESTEXT', 'MINUTESTEXT_CHANGED', "
                     "'MINUTESTEXT_GONE')"),
      {}, &ok);
  if (ok && triggers.toInt() == 3) return true;
  if (connection.readOnly()) return false;
  for (const QString& sql : minutesTextStatements())
    if (!connection.execute(sql)) return false;
  return true;
}

QString minutesPlainText(const QString& minutes) {
  if (!rtf::isRtf(minutes)) return minutes;
  QTextDocument doc;
  rtf::read(rtf::fromText(minutes), &doc);
  return doc.toPlainText();
}

QString foldForSearch(const QString& text) { return text.toCaseFolded(); }

int staleMinutesTextCount(Connection& connection) {
  return connection
      .scalar(QStringLiteral("SELECT COUNT(*) FROM MEETING WHERE MINUTES IS NOT NULL AND RECNO NOT IN "
                             "(SELECT RECNO FROM MINUTESTEXT)"))
      .toInt();
}

bool refreshMinutesText(Connection& connection, const std::function<void(int, int)>& progress) {
  bool ok = true;
  const auto stale = connection.rows(QStringLiteral("SELECT RECNO, MINUTES FROM MEETING WHERE MINUTES IS NOT NULL "
                                                    "AND RECNO NOT IN (SELECT RECNO FROM MINUTESTEXT)"),
                                     {}, &ok);
  if (!ok) return false;
  if (stale.empty()) return true;
  Transaction transaction(connection);
  if (!transaction.isActive()) return false;
  const int total = int(stale.size());
  for (int i = 0; i < total; ++i) {
    const QVariantList& row = stale[size_t(i)];
    if (!connection.execute(QStringLiteral("INSERT OR REPLACE INTO MINUTESTEXT (RECNO, PLAIN) VALUES (?, ?)"),
                            {row[0], foldForSearch(minutesPlainText(row[1].toString()))}))
      return false;
    if (progress && (i % 200 == 0 || i + 1 == total)) progress(i + 1, total);
  }
  return transaction.commit();
}

std::vector<MinutesHit> searchMinutes(Connection& connection, const QString& text, bool useTable, bool* ok) {
  std::vector<MinutesHit> hits;
  const QString folded = foldForSearch(text);
  bool good = true;
  if (useTable) {
    const auto rows = connection.rows(
        QStringLiteral("SELECT m.RECNO, m.MDATE, m.MNAME FROM MEETING m JOIN MINUTESTEXT t ON t.RECNO = m.RECNO "
                       "WHERE t.PLAIN LIKE ?") + QString::fromLatin1(kLikeEscape) + QStringLiteral(" ORDER BY m.MJUL, m.RECNO"),
        {likePattern(folded, LikeMatch::Contains)}, &good);
    hits.reserve(rows.size());
    for (const QVariantList& r : rows) hits.push_back({r[0].toLongLong(), r[1], r[2].toString()});
  } else {
    const auto rows = connection.rows(QStringLiteral("SELECT RECNO, MDATE, MNAME, MINUTES FROM MEETING WHERE MINUTES "
                                                     "IS NOT NULL ORDER BY MJUL, RECNO"),
                                      {}, &good);
    for (const QVariantList& r : rows)
      if (foldForSearch(minutesPlainText(r[3].toString())).contains(folded))
        hits.push_back({r[0].toLongLong(), r[1], r[2].toString()});
  }
  if (ok) *ok = good;
  return hits;
}

}  // namespace db
