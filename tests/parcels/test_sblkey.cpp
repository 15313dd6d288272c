// The key forms, from the examples the parcel register is built to.
#include "parcels/mdb.h"
#include "platform/db/connection.h"

#include <QLineEdit>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window with the five key boxes, as every window with a parcel key has them.
struct KeyWindow {
  // Owns the boxes as their Qt parent, so they are deleted together with it.
  std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
  // Indexed by the number in the object name, 2 to 6; the first two entries stay null.
  QLineEdit* box[7] = {};
  KeyWindow() {
    for (int i = 2; i <= 6; ++i) {
      box[i] = new QLineEdit(w.get());
      // The key functions are given only the window, so a box is identified by its name, Text1(2)
      // to Text1(6).
      box[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
    }
  }
  void set(const QStringList& texts) {
    // A list shorter than five empties the remaining boxes, so nothing is left over from an
    // earlier call.
    for (int i = 0; i < 5; ++i) box[i + 2]->setText(i < texts.size() ? texts[i] : QString());
  }
  QStringList texts() const {
    QStringList out;
    for (int i = 2; i <= 6; ++i) out << box[i]->text();
    return out;
  }
};

// The filled flag is kept apart from the key because blank boxes still give a well-formed key of
// eight zeros.
struct MakeCase {
  QStringList boxes;
  const char* key;
  bool filled;
};

// Five boxes make eight parts. The first is split at its dot into parts one and two, and the
// others go to parts four to seven; parts three and eight are 0 in these cases. So 12.3, 1, 23a, 4
// gives 12-3-0-1-23A-4-0-0. An empty box gives 0, but a dot with nothing after it gives an empty
// part, as in "12.".
TEST(SblKey, MakeSBLFromBoxes) {
  const MakeCase cases[] = {
      {{"12", "1", "23", "", ""}, "12-0-0-1-23-0-0-0", true},
      {{"12.3", "1", "23a", "4", ""}, "12-3-0-1-23A-4-0-0", true},
      {{"", "", "", "", ""}, "0-0-0-0-0-0-0-0", false},
      {{"  ", " ", "", "   ", " "}, "0-0-0-0-0-0-0-0", false},
      {{"12.", "1", "23", "", ""}, "12--0-1-23-0-0-0", true},
      {{" 12", "1", "23", "", ""}, " 12-0-0-1-23-0-0-0", true},  // a leading blank stays
      {{"", "", "", "", "7"}, "0-0-0-0-0-0-7-0", true},
      {{"ab.cd", "e", "f", "g", "h"}, "AB-CD-0-E-F-G-H-0", true},
  };
  for (const auto& c : cases) {
    KeyWindow k;
    k.set(c.boxes);
    EXPECT_EQ(mdb::MakeSBL(k.w.get()), QString::fromLatin1(c.key)) << c.boxes.join('|').toStdString();
    EXPECT_EQ(mdb::SBLfilled(k.w.get()), c.filled) << c.boxes.join('|').toStdString();
  }
}

// Each filled part adds one condition ending in AND, so the caller has to append another
// condition. Boxes that are all empty ask for section 0 and block 0 rather than matching every
// parcel. Blanks around a value are removed here, whereas MakeSBL keeps a leading one.
TEST(SblKey, SBL2SQLBindsTheFilledParts) {
  const struct {
    QStringList boxes;
    const char* sql;
    QStringList values;
  } cases[] = {
      {{"12.3", "1", "23", "", ""}, "[SEC] = ? AND[SUD] = ? AND[BLK] = ? AND[LOT] = ? AND", {"12", "3", "1", "23"}},
      {{" 12 ", "", "", "4", "5"}, "[SEC] = ? AND[LOD] = ? AND[SUB] = ? AND", {"12", "4", "5"}},
      {{"", "", "", "", ""}, "[SEC] = ? AND[BLK] = ? AND", {"0", "0"}},
      {{".7", "", "", "", ""}, "[SUD] = ? AND", {"7"}},
      // Typed quotes are values, never SQL.
      {{"1' OR '1'='1", "", "", "", ""}, "[SEC] = ? AND", {"1' OR '1'='1"}},
  };
  for (const auto& c : cases) {
    KeyWindow k;
    k.set(c.boxes);
    db::Query left;
    // The second argument receives the same statement as the result; the call further down does
    // without it.
    const db::Query q = mdb::SBL2SQL(k.w.get(), &left);
    EXPECT_EQ(q.sql, c.sql) << c.boxes.join('|').toStdString();
    QStringList values;
    for (const QVariant& v : q.params) values << v.toString();
    EXPECT_EQ(values, c.values) << c.boxes.join('|').toStdString();
    EXPECT_EQ(left.sql, q.sql);
  }

  // Completed by the caller, the fragment selects exactly the parcel typed.
  QTemporaryDir dir;
  db::Error e;
  auto conn = db::Connection::open(dir.filePath("parts.mdb"), &e, db::Connection::Mode::CreateIfMissing);
  ASSERT_TRUE(conn) << e.text.toStdString();
  ASSERT_TRUE(conn->execute("CREATE TABLE PARTS (SEC TEXT, SUD TEXT, BLK TEXT, LOT TEXT, LOD TEXT, SUB TEXT)"));
  ASSERT_TRUE(conn->execute("INSERT INTO PARTS VALUES ('12','3','1','23','',''), ('12','3','1','24','','')"));
  KeyWindow k;
  k.set({"12.3", "1", "23"});
  const db::Query q = mdb::SBL2SQL(k.w.get());
  // The two rows differ only in the lot, 23 and 24, so a count of 1 shows that the lot was
  // compared. The closing 1 = 1 completes the trailing AND.
  EXPECT_EQ(conn->scalar("SELECT count(*) FROM PARTS WHERE " + q.sql + " 1 = 1", q.params).toInt(), 1);
}

// The reverse of MakeSBL: parts that are 0 leave their box empty, and part two joins the section
// after a dot. A key that breaks off keeps what was read before the break, so 12-0-0-1 still fills
// the section. The caller's key is turned to upper case even when no box is filled.
TEST(SblKey, ExtractSBLIntoBoxes) {
  struct Case {
    const char* key;
    QStringList boxes;
  } cases[] = {
      {"12-3-0-1-23-4-0-0", {"12.3", "1", "23", "4", ""}},
      {"12-0-0-1-23-0-0-0", {"12", "1", "23", "", ""}},
      {"12-0-0-1-23a-4-5-0", {"12", "1", "23A", "4", "5"}},
      {"no hyphen", {"", "", "", "", ""}},
      {"1234567-0-0-1-23-0-0-0", {"", "", "", "", ""}},  // section too long to recognise
      {"12-0-0-1", {"12", "", "", "", ""}},              // no "-" after the block: the scan stops
  };
  for (const auto& c : cases) {
    KeyWindow k;
    k.set({"x", "x", "x", "x", "x"});  // every box is emptied first
    QString key = QString::fromLatin1(c.key);
    mdb::ExtractSBL(k.w.get(), key);
    EXPECT_EQ(k.texts(), c.boxes) << c.key;
    EXPECT_EQ(key, QString::fromLatin1(c.key).toUpper());
  }
}

// Holds for keys with 0 in parts three and eight, as here, because the five boxes have no place
// for those two.
TEST(SblKey, ExtractThenMakeGivesTheKeyBack) {
  for (const char* key : {"12-3-0-1-23A-4-5-0", "100-0-0-12-0-0-0-0", "7-0-0-2-9-0-1-0"}) {
    KeyWindow k;
    mdb::ExtractSBL(k.w.get(), QString::fromLatin1(key));
    EXPECT_EQ(mdb::MakeSBL(k.w.get()), QString::fromLatin1(key));
  }
}

// Zero parts are left out: part two follows the section after a dot, and parts six to eight follow
// the lot after dots. The position of a dropped zero is lost: 12-0-0-1-23-0-7-0 prints as
// 12-1-23.7, which does not show that the 7 was part seven.
TEST(SblKey, PrintableForm) {
  struct Case {
    const char* key;
    const char* printable;
  } cases[] = {
      {"12-0-0-1-23-0-0-0", "12-1-23"},
      {"12-3-A-1-23-4-5-6", "12.3-A-1-23.4.5.6"},
      {"12-1", "invalid SBL"},
      {"12-0-0-1-23-0-0-0-0", "12-1-23"},
      {"12-3-0-1-23-4-0-0", "12.3-1-23.4"},
      {"12-0-0-1-23-0-7-0", "12-1-23.7"},
      {"1234567-0-0-1-23-0-0-0", "invalid SBL"},
      {"", "invalid SBL"},
      {"12-0-0-1-23a-0-0-0", "12-1-23A"},
  };
  for (const auto& c : cases) {
    QString key = QString::fromLatin1(c.key);
    EXPECT_EQ(mdb::mysbl2SBL(key), QString::fromLatin1(c.printable)) << c.key;
    EXPECT_EQ(key, QString::fromLatin1(c.key).toUpper());
  }
}

// A dot in the first group fills part two; after the lot, a dot or a hyphen starts the next part.
// Parts not given become 0, so 100-12 has lot 0, but a text without a hyphen is refused.
TEST(SblKey, TaxRollForm) {
  struct Case {
    const char* text;
    const char* stored;
  } cases[] = {
      {"12.3-1-23.4.5", "12-3-0-1-23-4-5-0"},
      {"100-12", "100-0-0-12-0-0-0-0"},
      {"12-1-23-4", "12-0-0-1-23-4-0-0"},
      {"1234", "invalid SBL"},
      {"12-1-23", "12-0-0-1-23-0-0-0"},
      {"12-1-23.4", "12-0-0-1-23-4-0-0"},
      {"12a-1b-23c", "12A-0-0-1B-23C-0-0-0"},
      {"1234567890-1-2", "invalid SBL"},  // first group longer than nine characters
  };
  for (const auto& c : cases) {
    QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(mdb::myssbl2SBL(text), QString::fromLatin1(c.stored)) << c.text;
    EXPECT_EQ(text, QString::fromLatin1(c.text).toUpper());
  }
}

// Whole "-0" parts are dropped from the end, yet a key of eight zeros keeps three. 12-0-0-1-20
// stays as it is, because its last part is 20 and not 0.
TEST(SblKey, TrimSBL) {
  struct Case {
    const char* key;
    const char* trimmed;
  } cases[] = {
      {"12-0-0-1-23-0-0-0", "12-0-0-1-23"},
      {"0-0-0-0-0-0-0-0", "0-0-0"},
      {"12-0-0-1-20", "12-0-0-1-20"},
      {"12-0-0-1-23a-0-0-0", "12-0-0-1-23a"},  // the case is not changed
  };
  for (const auto& c : cases) {
    QString key = QString::fromLatin1(c.key);
    EXPECT_EQ(mdb::TrimSBL(key), QString::fromLatin1(c.trimmed));
    EXPECT_EQ(key, QString::fromLatin1(c.trimmed)) << "the caller's key is shortened too";
  }
}

// The six fields go to parts one, two and four to seven in the order SEC, SUD, BLK, LOT, LOD, SUB.
// The remaining two parts are 0, and letters are turned to upper case.
TEST(SblKey, CurrentSBLFromARecord) {
  QSqlRecord record;
  for (const char* name : {"SEC", "SUD", "BLK", "LOT", "LOD", "SUB"})
    record.append(QSqlField(name, QMetaType(QMetaType::QString)));
  record.setValue("SEC", "12");
  record.setValue("BLK", "1");
  record.setValue("LOT", "23a");
  record.setValue("SUD", "");  // empty counts as "0"; the others are Null
  EXPECT_EQ(mdb::currentSBL(record), "12-0-0-1-23A-0-0-0");

  // The same key can be built from a function that returns a field by name. An invalid QVariant
  // counts as 0, so only parts one and six are filled here.
  const auto reader = [](const QString& name) -> QVariant {
    if (name == "SEC") return "5";
    if (name == "LOD") return "b";
    return {};
  };
  EXPECT_EQ(mdb::currentSBL(reader), "5-0-0-0-0-B-0-0");
}

}  // namespace
