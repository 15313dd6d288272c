#include "platform/db/minutestext.h"

#include "platform/db/textindex.h"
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
      // Which meetings have minutes, without reading the minutes: the check for text
      // still to decode runs before every search.
      QStringLiteral("CREATE INDEX IF NOT EXISTS MEETING_WITHMINUTES ON MEETING (RECNO) WHERE MINUTES IS NOT NULL"),
      // The substring index over the decoded text, holding no text of its own, kept in
      // step with it by triggers.
      QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS MINUTESTEXT_INDEX USING fts5(PLAIN, content='MINUTESTEXT', "
                     "content_rowid='RECNO', tokenize='trigram')"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_INDEX_INSERT AFTER INSERT ON MINUTESTEXT "
                     "BEGIN INSERT INTO MINUTESTEXT_INDEX (rowid, PLAIN) VALUES (new.RECNO, new.PLAIN); END"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_INDEX_DELETE AFTER DELETE ON MINUTESTEXT "
                     "BEGIN INSERT INTO MINUTESTEXT_INDEX (MINUTESTEXT_INDEX, rowid, PLAIN) "
                     "VALUES ('delete', old.RECNO, old.PLAIN); END"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_INDEX_UPDATE AFTER UPDATE ON MINUTESTEXT "
                     "BEGIN INSERT INTO MINUTESTEXT_INDEX (MINUTESTEXT_INDEX, rowid, PLAIN) "
                     "VALUES ('delete', old.RECNO, old.PLAIN); "
                     "INSERT INTO MINUTESTEXT_INDEX (rowid, PLAIN) VALUES (new.RECNO, new.PLAIN); END"),
  };
  return statements;
}

bool ensureMinutesText(Connection& connection) {
  bool ok = true;
  const QVariant present = connection.scalar(
      QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('MINUTESTEXT', 'MINUTESTEXT_CHANGED', "
                     "'MINUTESTEXT_GONE', 'MINUTESTEXT_INDEX', 'MINUTESTEXT_INDEX_INSERT', 'MINUTESTEXT_INDEX_DELETE', "
                     "'MINUTESTEXT_INDEX_UPDATE', 'MEETING_WITHMINUTES')"),
      {}, &ok);
  if (ok && present.toInt() == 8) return true;
  if (connection.readOnly()) return false;
  // Text decoded before the index came is indexed once, with the index.
  const bool hadIndex = connection.tableExists(QStringLiteral("MINUTESTEXT_INDEX"));
  Transaction transaction(connection);
  if (!transaction.isActive()) return false;
  for (const QString& sql : minutesTextStatements())
    if (!connection.execute(sql)) return false;
  if (!hadIndex && !connection.execute(QStringLiteral("INSERT INTO MINUTESTEXT_INDEX (MINUTESTEXT_INDEX) VALUES ('rebuild')")))
    return false;
  return transaction.commit();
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
  // Only the keys first; the minutes themselves a few at a time, each batch decoded and
  // stored in a short transaction of its own: memory stays small whatever the number of
  // meetings, and other workstations wait for one batch at most. A batch reads its
  // minutes inside its transaction, so text changed meanwhile is decoded as it now is.
  constexpr int kBatch = 100;
  bool ok = true;
  std::vector<qint64> stale;
  for (const QVariantList& row : connection.rows(QStringLiteral("SELECT RECNO FROM MEETING WHERE MINUTES IS NOT NULL "
                                                                "AND RECNO NOT IN (SELECT RECNO FROM MINUTESTEXT)"),
                                                 {}, &ok))
    stale.push_back(row.value(0).toLongLong());
  if (!ok) return false;
  const int total = int(stale.size());
  for (int from = 0; from < total; from += kBatch) {
    Transaction transaction(connection);
    if (!transaction.isActive()) return false;
    QStringList marks;
    QVariantList keys;
    for (int i = from; i < qMin(total, from + kBatch); ++i) {
      marks << QStringLiteral("?");
      keys << stale[size_t(i)];
    }
    const auto rows = connection.rows(QStringLiteral("SELECT RECNO, MINUTES FROM MEETING WHERE MINUTES IS NOT NULL AND "
                                                     "RECNO IN (%1) AND RECNO NOT IN (SELECT RECNO FROM MINUTESTEXT)")
                                          .arg(marks.join(QLatin1Char(','))),
                                      keys, &ok);
    if (!ok) return false;
    for (const QVariantList& row : rows)
      if (!connection.execute(QStringLiteral("INSERT INTO MINUTESTEXT (RECNO, PLAIN) VALUES (?, ?)"),
                              {row[0], foldForSearch(minutesPlainText(row[1].toString()))}))
        return false;
    if (!transaction.commit()) return false;
    if (progress) progress(qMin(total, from + kBatch), total);
  }
  return true;
}

std::vector<MinutesHit> searchMinutes(Connection& connection, const QString& text, bool useTable, bool* ok) {
  std::vector<MinutesHit> hits;
  const QString folded = foldForSearch(text);
  bool good = true;
  if (useTable) {
    // The index names the meetings that may hold the text; LIKE decides, as without it.
    QString indexed;
    QVariantList params;
    if (textIndexUsable(folded)) {
      indexed = QStringLiteral("t.RECNO IN (SELECT rowid FROM MINUTESTEXT_INDEX WHERE MINUTESTEXT_INDEX MATCH ?) AND ");
      params << textIndexMatch({QStringLiteral("PLAIN")}, folded);
    }
    params << likePattern(folded, LikeMatch::Contains);
    const auto rows = connection.rows(
        QStringLiteral("SELECT m.RECNO, m.MDATE, m.MNAME FROM MEETING m JOIN MINUTESTEXT t ON t.RECNO = m.RECNO "
                       "WHERE ") + indexed + QStringLiteral("t.PLAIN LIKE ?") + QString::fromLatin1(kLikeEscape) +
            QStringLiteral(" ORDER BY m.MJUL, m.RECNO"),
        params, &good);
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
