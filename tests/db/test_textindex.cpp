// "Contains" searches through the text index find what the plain LIKE finds, in the same
// order, on files filled by the upgrade at open and kept in step by every kind of write.
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/textindex.h"
#include "platform/db/upgrade.h"
#include "platform/db/values.h"

#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>

using db::Connection;

namespace {

// Texts that trip a substring index: case, accents, quotes, LIKE's wildcards and escape.
const char* const kStored[] = {
    "Oak Street",
    "12 OAK LN",
    "café Élan",
    "CAFÉ",
    "50% off",
    "5000 off",
    "a_b road",
    "axb road",
    "O'Brien",
    "o'brien farm",
    "",
    "oa",
    "résumé",
    "100%_x",
    "!%!",
    "x!y",
    "Élan vital",
    "élan",
    "OAK",
    // Letters the index folds and LIKE does not: the long s and the Kelvin sign (into
    // "s" and "k"), "ß", the Turkish dotted and dotless i, and mixed case.
    "Kir\u017Fch Oa\u212A",
    "Straße",
    "STRASSE",
    "S\u0131k\u0131 \u0130stanbul",
    "sIKI istanbul",
    "oAk Kirsch",
};

class TextIndex : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("sbl.mdb");
    // A parcel file of the version before the index, holding parcels already.
    auto c = Connection::open(path, nullptr, Connection::Mode::CreateIfMissing);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->execute(db::createStatement(*db::findTable("SBL"))));
    db::Transaction t(*c);
    int n = 0;
    for (int round = 0; round < 3; ++round)
      for (const char* s : kStored) {
        const QString text = QString::fromUtf8(s);
        ASSERT_TRUE(c->execute("INSERT INTO SBL (SBLF, ASSOC, LOCN1, NOTES) VALUES (?, ?, ?, ?)",
                               {QString("K%1").arg(++n, 4, 10, QChar('0')), text.isEmpty() ? QVariant() : text,
                                text + QString(round, u' '), round == 1 ? QVariant(text) : QVariant()}));
      }
    ASSERT_TRUE(t.commit());
    ASSERT_TRUE(c->execute("PRAGMA user_version=4"));
  }

  // The keys of the parcels passing every test, as the plain LIKE finds them, in key order.
  static std::vector<qint64> likeKeys(Connection& c, const std::vector<db::ContainsTest>& tests) {
    QVariantList params;
    const QString where = db::containsCondition(tests, &params);
    std::vector<qint64> out;
    bool ok = false;
    for (const QVariantList& r : c.rows("SELECT rowid FROM SBL WHERE " + where + " ORDER BY SBLF", params, &ok))
      out.push_back(r.value(0).toLongLong());
    EXPECT_TRUE(ok) << c.lastError().text.toStdString();
    return out;
  }

  // The find's keys against the plain LIKE's, in each of its ways: read from the index
  // (or, for a short text, from the texts in memory), from the column's texts held in
  // memory, and inside a transaction of the caller's (where the texts in memory cannot
  // be used).
  static void expectFindAsLike(Connection& c, const std::vector<db::ContainsTest>& tests, const char* when) {
    const std::vector<qint64> expected = likeKeys(c, tests);
    const auto where = [&](const char* way) {
      return std::string(when) + " (" + way + "): " + tests.front().columns.join('|').toStdString() + " contains \"" +
             tests.front().text.toStdString() + "\"";
    };
    std::vector<qint64> keys;
    db::Error error;
    db::dropHeldTexts();
    ASSERT_TRUE(db::containsKeys(c, "SBL", tests, "SBLF", &keys, &error)) << where("fresh") << error.text.toStdString();
    EXPECT_EQ(keys, expected) << where("fresh");
    // A one-letter find reads the columns into memory; the next reads them there.
    for (const db::ContainsTest& t : tests)
      for (const QString& column : t.columns) {
        std::vector<qint64> any;
        ASSERT_TRUE(db::containsKeys(c, "SBL", {{{column}, "a"}}, "SBLF", &any, &error)) << error.text.toStdString();
      }
    ASSERT_TRUE(db::containsKeys(c, "SBL", tests, "SBLF", &keys, &error))
        << where("in memory") << error.text.toStdString();
    EXPECT_EQ(keys, expected) << where("in memory");
    {
      db::Transaction t(c);
      ASSERT_TRUE(db::containsKeys(c, "SBL", tests, "SBLF", &keys, &error))
          << where("in a transaction") << error.text.toStdString();
      EXPECT_EQ(keys, expected) << where("in a transaction");
    }
  }

  static void expectSameAsLike(Connection& c, const char* when) {
    const char* const searched[] = {"oak",      "OAK",     "k s",    "café",   "CAFÉ",   "élan", "ÉLAN",  "50%",
                                    "0%",       "a_b",     "_b ",    "o'b",    "'",      "%",    "_",     "oa",
                                    "!%!",      "100%_",   "x!y",    "é",      "résumé", "zzz",  "  ",    "street ",
                                    "elm",      "west",    "hollow", "new o",  "café 5", "KIRS", "irsch", "oak",
                                    "ss",       "strasse", "STRAS",  "ße",     "sik",    "SIKI", "ıkı",   "İst",
                                    "istanbul", "ch oak",  "hollow", "\u212A", "\u017F", "K"};
    for (const char* column : {"LOCN1", "ASSOC", "NOTES"})
      for (const char* s : searched) expectFindAsLike(c, {{{column}, QString::fromUtf8(s)}}, when);
    expectFindAsLike(c, {{{"LOCN1"}, "oak"}, {{"ASSOC"}, "kir"}}, when);
    expectFindAsLike(c, {{{"ASSOC"}, "street"}, {{"NOTES"}, "café"}}, when);
    expectFindAsLike(c, {{{"NOTES", "LOCN1"}, "oak"}, {{"SBLF"}, "K00"}}, when);
    expectFindAsLike(c, {{{"NOTES", "ASSOC"}, "ß"}}, when);
  }

  QTemporaryDir dir;
  QString path;
};

TEST_F(TextIndex, FindsWhatLikeFindsAfterTheUpgradeAndEveryKindOfWrite) {
  QList<std::pair<qint64, qint64>> steps;
  db::setTextIndexProgress([&](const QString&, qint64 done, qint64 total) { steps << std::pair{done, total}; });
  auto c = Connection::open(path);
  db::setTextIndexProgress({});
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->upgradeError()) << c->upgradeError().text.toStdString();
  ASSERT_TRUE(db::textIndexReady(*c, *db::textIndexOf("SBL", "LOCN1")));
  ASSERT_FALSE(steps.isEmpty());
  EXPECT_EQ(steps.last().first, steps.last().second);
  expectSameAsLike(*c, "filled at open");

  // Rows added, changed (the same text in other capitals too), re-keyed and deleted.
  ASSERT_TRUE(c->execute("INSERT INTO SBL (SBLF, LOCN1, ASSOC) VALUES ('N1', 'new oak lane', 'Café 50%')"));
  ASSERT_TRUE(c->execute("UPDATE SBL SET LOCN1 = 'moved to elm' WHERE LOCN1 LIKE 'oak street%'"));
  ASSERT_TRUE(c->execute("UPDATE SBL SET LOCN1 = upper(LOCN1) WHERE LOCN1 LIKE '12 oak%'"));
  ASSERT_TRUE(c->execute("UPDATE SBL SET rowid = rowid + 1000 WHERE SBLF = 'K0003'"));
  ASSERT_TRUE(c->execute("DELETE FROM SBL WHERE ASSOC LIKE 'o''brien%'"));
  // A folded letter written in and written away again, and a row another connection adds.
  ASSERT_TRUE(c->execute("UPDATE SBL SET LOCN1 = 'Oa' || char(8490) || ' hollow' WHERE SBLF = 'K0002'"));
  ASSERT_TRUE(c->execute("UPDATE SBL SET ASSOC = 'Kir' || char(383) || 'ch' WHERE SBLF = 'K0004'"));
  ASSERT_TRUE(c->execute("UPDATE SBL SET LOCN1 = 'Kirsch' WHERE LOCN1 LIKE 'kir%'"));
  // LIKE stops reading at a NUL character; the index reads on.
  ASSERT_TRUE(c->execute("UPDATE SBL SET LOCN1 = 'elm' || char(0) || 'oak street' WHERE SBLF = 'K0005'"));
  {
    auto other = Connection::open(path);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->execute("INSERT INTO SBL (SBLF, LOCN1) VALUES ('A0', 'oak from elsewhere')"));
  }
  expectSameAsLike(*c, "after single writes");

  // A synchronisation's bring-in: every parcel written again from a gathered table, the
  // same texts mostly, and new parcels added.
  ASSERT_TRUE(c->execute("CREATE TEMP TABLE staged AS SELECT SBLF, ASSOC, LOCN1 FROM SBL"));
  ASSERT_TRUE(c->execute("UPDATE staged SET LOCN1 = LOCN1 || ' west' WHERE SBLF > 'K0030'"));
  ASSERT_TRUE(c->execute("INSERT INTO staged VALUES ('Z1', 'new owner', 'oak hollow'), ('Z2', 'X', '50% bend')"));
  {
    db::Transaction t(*c);
    ASSERT_TRUE(
        c->execute("UPDATE SBL SET SBLF = s.SBLF, ASSOC = s.ASSOC, LOCN1 = s.LOCN1 FROM staged AS s "
                   "WHERE SBL.SBLF = s.SBLF"));
    ASSERT_TRUE(
        c->execute("INSERT INTO SBL (SBLF, ASSOC, LOCN1) SELECT SBLF, ASSOC, LOCN1 FROM staged AS s "
                   "WHERE NOT EXISTS (SELECT 1 FROM SBL WHERE SBL.SBLF = s.SBLF) ORDER BY s.SBLF"));
    ASSERT_TRUE(t.commit());
  }
  expectSameAsLike(*c, "after a bring-in");
  EXPECT_EQ(c->scalar("INSERT INTO SBL_TEXT (SBL_TEXT, rank) VALUES ('integrity-check', 1)"), QVariant());
  EXPECT_FALSE(c->lastError()) << c->lastError().text.toStdString();
}

TEST_F(TextIndex, AnIndexNotYetFilledIsNotUsedAndIsFilledWithTheRowsWrittenMeanwhile) {
  auto c = Connection::open(path);
  ASSERT_TRUE(c);
  // As a fill that stopped half-way leaves it (a busy file): the rows past the mark are
  // not in the index, and writes to them leave it alone.
  ASSERT_TRUE(c->execute("INSERT INTO SBL_TEXT (SBL_TEXT) VALUES ('delete-all')"));
  ASSERT_TRUE(
      c->execute("INSERT INTO SBL_TEXT (rowid, SBLF, ASSOC, LOCN1, PERMIT, NOTES, HISTORICAL) "
                 "SELECT rowid, SBLF, ASSOC, LOCN1, PERMIT, NOTES, HISTORICAL FROM SBL WHERE rowid <= 20"));
  ASSERT_TRUE(c->execute("UPDATE TEXTINDEXFILL SET UPTO = 20 WHERE NAME = 'SBL_TEXT'"));
  const db::TextIndex* index = db::textIndexOf("SBL", "LOCN1");
  EXPECT_FALSE(db::textIndexReady(*c, *index));
  expectSameAsLike(*c, "half filled");
  ASSERT_TRUE(c->execute("UPDATE SBL SET LOCN1 = 'oak before the mark' WHERE rowid = 5"));
  ASSERT_TRUE(c->execute("UPDATE SBL SET LOCN1 = 'oak past the mark' WHERE rowid = 30"));
  ASSERT_TRUE(c->execute("DELETE FROM SBL WHERE rowid IN (3, 40)"));
  ASSERT_TRUE(c->execute("INSERT INTO SBL (SBLF, LOCN1) VALUES ('N2', 'oak added')"));

  db::Error error;
  ASSERT_TRUE(db::fillTextIndexes(*c, {}, &error)) << error.text.toStdString();
  EXPECT_TRUE(db::textIndexReady(*c, *index));
  expectSameAsLike(*c, "filled after writes");
  EXPECT_EQ(c->scalar("INSERT INTO SBL_TEXT (SBL_TEXT, rank) VALUES ('integrity-check', 1)"), QVariant());
  EXPECT_FALSE(c->lastError()) << c->lastError().text.toStdString();
}

// A file whose index was made before the table of rows with folded letters was kept
// gets that table at open, for the rows indexed already, without the index made again.
TEST_F(TextIndex, AnIndexWithoutTheTableOfFoldedRowsGetsItAtOpen) {
  {
    auto c = Connection::open(path);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->execute("DROP TABLE SBL_TEXTFOLDS"));
    ASSERT_TRUE(c->execute("PRAGMA user_version=5"));
  }
  auto c = Connection::open(path);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->upgradeError()) << c->upgradeError().text.toStdString();
  EXPECT_TRUE(c->tableExists("SBL_TEXTFOLDS"));
  EXPECT_TRUE(db::textIndexReady(*c, *db::textIndexOf("SBL", "LOCN1")));
  expectSameAsLike(*c, "after the upgrade");
  ASSERT_TRUE(c->execute("UPDATE SBL SET LOCN1 = 'Oa' || char(8490) || ' west' WHERE SBLF = 'K0007'"));
  ASSERT_TRUE(c->execute("INSERT INTO SBL (SBLF, ASSOC) VALUES ('N3', 'Kir' || char(383) || 'ch')"));
  expectSameAsLike(*c, "after writes past the upgrade");
}

// The index is read alone for texts of plain ASCII because its folding of case agrees
// with LIKE's there but for the long s and the Kelvin sign; a library folding another
// character into a plain one would make such finds name rows LIKE does not.
TEST(TextIndexFolding, OnlyTheLongSAndTheKelvinSignFoldIntoPlainCharacters) {
  QTemporaryDir dir;
  auto c = Connection::open(dir.filePath("fold.db"), nullptr, Connection::Mode::CreateIfMissing);
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->execute("CREATE VIRTUAL TABLE F USING fts5(X, tokenize='trigram')"));
  // Beyond the first plane the tokenizer folds no character into a plain one.
  ASSERT_TRUE(
      c->execute("INSERT INTO F (rowid, X) WITH RECURSIVE n(c) AS (SELECT 128 UNION ALL SELECT c + 1 FROM n "
                 "WHERE c < 65535) SELECT c, '#' || char(c) || '#' FROM n WHERE c NOT BETWEEN 55296 AND 57343"));
  QStringList folded;
  for (char plain = 32; plain < 127; ++plain) {
    const QString phrase = QString("\"#%1#\"").arg(plain == '"' ? QString("\"\"") : QString(QChar(plain)));
    for (const QVariantList& r : c->rows("SELECT rowid FROM F WHERE F MATCH ?", {phrase}))
      folded << QString("%1<-U+%2")
                    .arg(QChar(plain), QString::number(r.value(0).toInt(), 16).toUpper().rightJustified(4, '0'));
  }
  EXPECT_EQ(folded, QStringList({"K<-U+212A", "S<-U+017F", "k<-U+212A", "s<-U+017F"}));
}

}  // namespace

// A column that matched much is read into memory beside the work; the finds meanwhile,
// a short text waiting for it, and those after another connection wrote (before, while
// or after it was read) find what LIKE finds, and the texts held are used only while
// the file is as they were read from it.
TEST_F(TextIndex, AColumnReadBesideTheWorkServesOnlyTheFileItWasReadFrom) {
  {
    auto c = Connection::open(path);
    ASSERT_TRUE(c);
    db::Transaction t(*c);
    for (int n = 0; n < 60000; ++n)
      ASSERT_TRUE(
          c->execute("INSERT INTO SBL (SBLF, LOCN1) VALUES (?, ?)",
                     {QString("M%1").arg(n, 6, 10, QChar('0')), QString(n % 7 ? "%1 Oak Road" : "%1 Elm St").arg(n)}));
    ASSERT_TRUE(t.commit());
  }
  auto c = Connection::open(path);
  auto other = Connection::open(path);
  ASSERT_TRUE(c && other);
  db::dropHeldTexts();
  const auto expectAsLike = [&](const char* text, const std::string& when) {
    const std::vector<db::ContainsTest> tests{{{"LOCN1"}, text}};
    std::vector<qint64> keys;
    db::Error error;
    ASSERT_TRUE(db::containsKeys(*c, "SBL", tests, "SBLF", &keys, &error)) << when << error.text.toStdString();
    EXPECT_EQ(keys, likeKeys(*c, tests)) << when << ": \"" << text << "\"";
  };
  const auto held = [](int* waiting) { return db::heldTextColumns("SBL", waiting); };
  const auto waitForTheReading = [] {
    bool reading = true;
    for (int i = 0; i < 1000 && reading; ++i) {
      db::heldTextColumns("SBL", nullptr, &reading);
      if (reading) QThread::msleep(10);
    }
    return !reading;
  };
  int waiting = 0;
  expectAsLike("oak", "first find, through the index");
  EXPECT_EQ(held(&waiting), 0);
  EXPECT_EQ(waiting, 1) << "the column that matched much is not read beside the work";
  // Written while it is being read (or just before or after): the texts read are of no use.
  ASSERT_TRUE(other->execute("UPDATE SBL SET LOCN1 = 'Moved away' WHERE SBLF = 'M000001'"));
  ASSERT_TRUE(waitForTheReading());
  expectAsLike("oak", "after a write while reading");
  EXPECT_EQ(held(&waiting), 0);
  EXPECT_EQ(waiting, 1) << "not read again";
  // Read again, from the file as it is: taken at the next find.
  ASSERT_TRUE(waitForTheReading());
  expectAsLike("oak", "once read again");
  EXPECT_EQ(held(&waiting), 1) << "the column read beside the work is not taken";
  EXPECT_EQ(waiting, 0);
  // A write: the texts held are dropped, never used.
  ASSERT_TRUE(other->execute("UPDATE SBL SET LOCN1 = 'Oak Hollow' WHERE SBLF = 'M000007'"));
  ASSERT_TRUE(other->execute("DELETE FROM SBL WHERE SBLF = 'M000002'"));
  expectAsLike("hollow", "after another connection wrote");
  expectAsLike("oak", "after another connection wrote");
  // A short text while the column is being read waits for it.
  ASSERT_TRUE(other->execute("UPDATE SBL SET LOCN1 = 'St Oak' WHERE SBLF = 'M000014'"));
  expectAsLike("oak", "a write before");
  expectAsLike("st", "a short text while reading");
  EXPECT_EQ(held(&waiting), 1);
  EXPECT_EQ(waiting, 0);
  db::dropHeldTexts();
}
