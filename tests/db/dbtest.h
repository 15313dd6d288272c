#pragma once
// A scratch SQLite file with one table of every column kind, made through the schema
// so the record layer reads the same declared types the blank databases carry.

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace dbtest {

// ITEMS: ID counter key, CODE Text(10) unique, NAME Text(5), NOTE Memo, D Date,
// TS DateTime, AMT Double, N Long, FLAG Boolean.
inline db::Table itemsTable() {
  using db::Kind;
  db::Table t{"ITEMS",
              "items.mdb",
              {{"ID", Kind::Counter},
               {"CODE", Kind::Text, 10},
               {"NAME", Kind::Text, 5},
               {"NOTE", Kind::Memo},
               {"D", Kind::Date},
               {"TS", Kind::DateTime},
               {"AMT", Kind::Double},
               {"N", Kind::Long},
               {"FLAG", Kind::Boolean}},
              "ID",
              {}};
  db::Index unique;
  unique.columns = QStringList{"CODE"};
  unique.unique = true;
  t.indexes.push_back(unique);
  return t;
}

class DbFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("items.mdb");
    db::Error e;
    conn = db::Connection::open(path, &e, db::Connection::Mode::CreateIfMissing);
    ASSERT_TRUE(conn) << e.text.toStdString();
    QSqlDatabase database = conn->database();
    QString error;
    ASSERT_TRUE(db::createTable(database, itemsTable(), &error)) << error.toStdString();
  }
  // Adds rows CODE = prefix + number, NAME = "N" + number, N = number.
  void addRows(int count, const QString& prefix = "C", int first = 1) {
    db::Transaction t(*conn);
    for (int i = first; i < first + count; ++i)
      ASSERT_TRUE(conn->execute("INSERT INTO ITEMS (CODE, NAME, N) VALUES (?, ?, ?)",
                                {prefix + QString::number(i), "N" + QString::number(i), i}))
          << conn->lastError().text.toStdString();
    ASSERT_TRUE(t.commit());
  }
  db::Recordset openItems(const QString& sql = "SELECT * FROM ITEMS ORDER BY ID", const QVariantList& params = {}) {
    db::Recordset rs;
    EXPECT_TRUE(rs.open(conn, {sql, params})) << rs.lastError().text.toStdString();
    return rs;
  }
  QTemporaryDir dir;
  QString path;
  std::shared_ptr<db::Connection> conn;
};

}  // namespace dbtest
