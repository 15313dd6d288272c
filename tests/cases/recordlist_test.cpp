// The case window's list over more rows than it reads at once: lines read as they are
// shown, sorting over read and unread lines, rows changed or deleted by another
// workstation after the list was filled.
#include "casefixture.h"

#include "support/casegen.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>

using namespace casetest;

namespace {
struct Stored {
  QString number, project;
  QDate filed;
};
}  // namespace

class LongCaseList : public CaseFixture, public ::testing::WithParamInterface<int> {
 protected:
  // The table as it stands, by row key.
  QHash<qint64, Stored> table() {
    QHash<qint64, Stored> out;
    for (const QVariantList& r : cases->rows("SELECT rowid, PBCASE, PBPROJNAME, PBFILEDATE FROM PBPROJ"))
      out.insert(r[0].toLongLong(), {listText(r[1]), listText(r[2]), storedDate(r[3])});
    return out;
  }
};

// Line counts on either side of the number of unread lines past which a sort reads the
// whole table rather than each row by its key.
INSTANTIATE_TEST_SUITE_P(Sizes, LongCaseList,
                         ::testing::Values(RecordListModel::kLinesPerRead * 3, RecordListModel::kLinesPerRead * 6));

TEST_P(LongCaseList, LinesMatchTheirRowsBeforeAndAfterSorting) {
  const int count = GetParam();
  ASSERT_EQ(testsupport::generateCases(folders.data(), count, 200).caseNumbers.size(), count);
  ZPermits* w = open();
  RecordListModel* m = w->listModel;
  QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(m->rowCount(), count);

  // Another workstation changes a row and deletes another whose lines were not shown yet.
  const QVector<qint64> keys = w->datPrimaryRS.keys();
  const qint64 changed = keys[count - 2], deleted = keys[count - 1];
  ASSERT_FALSE(m->line(0).texts.isEmpty());
  ASSERT_TRUE(cases->execute("UPDATE PBPROJ SET PBPROJNAME = 'Changed elsewhere' WHERE rowid = ?", {changed}));
  ASSERT_TRUE(cases->execute("DELETE FROM PBPROJ WHERE rowid = ?", {deleted}));
  const QHash<qint64, Stored> rows = table();

  // Every line in the row set's order, showing its row as it now stands.
  for (int i = 0; i < count; ++i) {
    const RecordListModel::Line& l = m->line(i);
    ASSERT_EQ(l.key.toLongLong(), keys[i]) << i;
    const Stored s = rows.value(keys[i]);
    ASSERT_EQ(l.texts.value(0), s.number) << i;
    ASSERT_EQ(l.texts.value(3), s.project) << i;
  }
  EXPECT_EQ(m->line(count - 2).texts.value(3), "Changed elsewhere");
  EXPECT_EQ(m->line(count - 1).texts, QStringList(7, QString()));  // gone: empty, as the row set reads it

  // Sorting a fresh fill (most lines unread) by project then by date: each order holds,
  // equal values keep the order before, and every line still shows its own row.
  QString error;
  ASSERT_TRUE(m->fill(w->datPrimaryRS, &error)) << error.toStdString();
  w->iBrowse_Click();
  QApplication::processEvents();
  w->ListView3->scrollTo(m->index(count / 2, 0), QAbstractItemView::PositionAtTop);
  testsupport::screenshot(w, "case-list-long");
  m->sortBy(3, true);
  QHash<qint64, int> before;
  for (int i = 0; i < count; ++i) {
    const RecordListModel::Line& l = m->line(i);
    before.insert(l.key.toLongLong(), i);
    EXPECT_EQ(l.texts.value(3), rows.value(l.key.toLongLong()).project) << i;
    if (i) {
      EXPECT_GE(m->line(i - 1).texts.value(3).compare(l.texts.value(3), Qt::CaseInsensitive), 0) << i;
    }
  }
  EXPECT_EQ(before.size(), count);
  EXPECT_EQ(m->line(count - 1).key.toLongLong(), deleted);  // empty sorts last going down

  ASSERT_TRUE(m->fill(w->datPrimaryRS, &error)) << error.toStdString();
  m->sortBy(3, true);
  m->sortBy(2, false);
  qint64 lastDay = std::numeric_limits<qint64>::min();
  int lastBefore = -1;
  for (int i = 0; i < count; ++i) {
    const RecordListModel::Line& l = m->line(i);
    const QDate d = rows.value(l.key.toLongLong()).filed;
    const qint64 day = d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::min();
    ASSERT_LE(lastDay, day) << i;
    if (day == lastDay) {
      EXPECT_LT(lastBefore, before.value(l.key.toLongLong())) << i;
    }
    EXPECT_EQ(l.date, d) << i;
    lastDay = day;
    lastBefore = before.value(l.key.toLongLong());
  }

  // A stored row rewrites its line at once, wherever the sort put it.
  const int row = m->lineOf(w->datPrimaryRS.bookmark());
  ASSERT_GE(row, 0);
  QSignalSpy changedLines(m, &QAbstractItemModel::dataChanged);
  m->refreshLine(w->datPrimaryRS.bookmark(),
                 [](const QString& f) { return f == "PBPROJNAME" ? QVariant("Rewritten") : QVariant(); });
  EXPECT_EQ(m->line(row).texts.value(3), "Rewritten");
  EXPECT_EQ(changedLines.count(), 1);
}

// Every column sorted both ways, for the whole table (along the column's index) and for
// a few of its rows (sorted by themselves): the order of the shown texts, equal texts in
// the order they had, as a stable sort of the lines would give.
TEST_F(CaseFixture, EveryColumnSortsTheWholeListAndAFewRowsAlike) {
  ASSERT_EQ(testsupport::generateCases(folders.data(), 600, 100).caseNumbers.size(), 600);
  // Values that sort apart only without case, equal values, empty and Null ones.
  ASSERT_TRUE(cases->execute("UPDATE PBPROJ SET PBPROJNAME = 'alpha' WHERE rowid % 7 = 0"));
  ASSERT_TRUE(cases->execute("UPDATE PBPROJ SET PBPROJNAME = 'ALPHA' WHERE rowid % 11 = 0"));
  ASSERT_TRUE(cases->execute("UPDATE PBPROJ SET PBAPPTEL = NULL WHERE rowid % 5 = 0"));
  ASSERT_TRUE(cases->execute("UPDATE PBPROJ SET PBAPPTEL = '' WHERE rowid % 13 = 0"));
  ASSERT_TRUE(cases->execute("UPDATE PBPROJ SET PBFILEDATE = NULL WHERE rowid % 17 = 0"));
  ZPermits* w = open();
  RecordListModel* m = w->listModel;
  const auto order = [m] {
    QStringList keys;
    for (int i = 0; i < m->rowCount(); ++i) keys << m->line(i).key.toString();
    return keys;
  };
  struct Source {
    const char* what;
    QString where;
  };
  for (const Source& source : {Source{"whole list", ""}, Source{"a few rows", " WHERE rowid % 40 = 3"}}) {
    formRecordSources[w->descriptor().windowCode] = {"SELECT * FROM PBPROJ" + source.where + " ORDER BY PBCASE", {}};
    w->RequeryRecords();
    const int count = m->rowCount();
    ASSERT_GT(count, 10) << source.what;
    for (int column = 1; column < m->columnCount(); ++column)
      for (bool descending : {false, true}) {
        SCOPED_TRACE(std::string(source.what) + ", column " + std::to_string(column) + (descending ? " down" : " up"));
        // What a stable sort of the lines by their shown texts (dates by date) gives.
        QString error;
        ASSERT_TRUE(m->fill(w->datPrimaryRS, &error)) << error.toStdString();
        m->sortBy(4, false);  // an order to keep among equal values
        std::vector<RecordListModel::Line> lines;
        for (int i = 0; i < count; ++i) lines.push_back(m->line(i));
        std::stable_sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) {
          if (column == 2) {
            const qint64 x = a.date.isValid() ? a.date.toJulianDay() : LLONG_MIN;
            const qint64 y = b.date.isValid() ? b.date.toJulianDay() : LLONG_MIN;
            return descending ? x > y : x < y;
          }
          const int c = a.texts[column].compare(b.texts[column], Qt::CaseInsensitive);
          return descending ? c > 0 : c < 0;
        });
        QStringList expected;
        for (const auto& l : lines) expected << l.key.toString();
        m->sortBy(column, descending);
        EXPECT_EQ(order(), expected);
      }
  }
}
