// The roll file: line reading, fixed columns, assembled values and key cleaning.
#include "parcels/mdb.h"
#include "parcels/rollfile.h"
#include "rollgen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString writeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(bytes);
  return path;
}

std::vector<roll::LineReader::Line> readAll(const QString& path) {
  roll::LineReader r;
  QString error;
  EXPECT_TRUE(r.open(path, &error)) << error.toStdString();
  std::vector<roll::LineReader::Line> lines;
  roll::LineReader::Line l;
  while (r.next(&l)) lines.push_back(l);
  EXPECT_TRUE(r.error().isEmpty());
  return lines;
}

}  // namespace

TEST(CleanSBL, StepsInOrder) {
  struct Case {
    const char* in;
    const char* argument;  // after steps 1-4
    const char* result;
  } cases[] = {
      {"12.-3/4--5", "12-3.4-5", "12-3.4-5"},
      {"12/3/4", "12.3.4", "12.3.4"},
      {"12./3-1", "12.3-1", "12.3-1"},
      {"1---2", "1-2", "1-2"},
      {"1-2-3-4-5-6-7-8-9", "1-2-3-4-5-6-7-8-9", "1-2-3-4-5-6-7-8"},
      {"1-2-3-4-5-6-7-8", "1-2-3-4-5-6-7-8", "1-2-3-4-5-6-7-8"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    QString text = QString::fromLatin1(c.in);
    EXPECT_EQ(roll::cleanSBL(text), QString::fromLatin1(c.result)) << c.in;
    EXPECT_EQ(text, QString::fromLatin1(c.argument)) << c.in;
  }
}

TEST(RollLine, FieldsAndAssembledValues) {
  rollgen::Parcel p;
  p.swis = "13 89";
  p.sbl = "  12.-3/4--5";
  p.east = "";
  p.north = "  12";
  p.street = "MAIN ST";
  p.number = "  17";
  p.owner1 = "SMITH JOHN";
  p.owner2 = "";
  p.mail1 = "PO BOX 12";
  p.mail2 = "APT 3";
  p.mail3 = "SPRINGFIELD NY";
  p.mail4 = "12345";
  const QString line = QString::fromLatin1(rollgen::recordLine(p));
  EXPECT_TRUE(roll::isRecord(line));
  EXPECT_EQ(roll::getSwis(line), "13 89");
  EXPECT_EQ(roll::getSBL(line), "12-3.4-5");
  EXPECT_EQ(roll::getEGrid(line), "0");
  EXPECT_EQ(roll::getNGrid(line), "12");
  EXPECT_EQ(roll::getLoc(line), "17 MAIN ST");
  EXPECT_EQ(roll::getOwner(line), "SMITH JOHN");  // no trailing blank for an empty line 2
  EXPECT_EQ(roll::getMailing(line), "PO BOX 12 APT 3 , SPRINGFIELD NY 12345");

  p.mail2 = "";
  EXPECT_EQ(roll::getMailing(QString::fromLatin1(rollgen::recordLine(p))), "PO BOX 12  , SPRINGFIELD NY 12345");
}

TEST(RollLine, ShortLinesGiveWhatIsThere) {
  const QString line = QString(70, ' ') + "1-2";  // ends inside the key columns
  EXPECT_EQ(roll::getSBL(line), "1-2");
  EXPECT_EQ(roll::getEGrid(line), "0");
  EXPECT_EQ(roll::getOwner(line), "");
  EXPECT_EQ(roll::getMailing(line), ",");
  EXPECT_FALSE(roll::isRecord("4"));
  EXPECT_FALSE(roll::isRecord(""));
}

TEST(RollHelpers, StripAndNames) {
  EXPECT_EQ(roll::StripNonNum("N 12.5 ft"), "12.5");
  EXPECT_EQ(roll::StripNonNum("none"), "0");
  QString q = "  \"Smith\"  ";
  EXPECT_EQ(roll::StripMe(q), "Smith");
  EXPECT_EQ(q, "Smith");
  EXPECT_EQ(roll::makeName("JOHN SMITH"), " SMITHJOHN");
  EXPECT_EQ(roll::makeName("SMITH"), "SMITH");
  EXPECT_EQ(roll::makeName("   "), "");
}

TEST(LineReader, LineEndsAndLengths) {
  QTemporaryDir dir;
  // CR LF, lone CR, lone LF, an empty line, and a last line without an end.
  const auto lines = readAll(writeBytes(dir, "ends.txt", "ab\r\ncde\rf\n\r\nlast"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].text, "ab");
  EXPECT_EQ(lines[1].text, "cde");
  EXPECT_EQ(lines[2].text, "f");
  EXPECT_EQ(lines[3].text, "");
  EXPECT_EQ(lines[4].text, "last");
  EXPECT_EQ(lines[4].number, 5);
  EXPECT_TRUE(readAll(writeBytes(dir, "empty.txt", "")).empty());
  EXPECT_EQ(readAll(writeBytes(dir, "one.txt", "x\r\n")).size(), 1u);
}

TEST(LineReader, CrLfSplitAcrossChunks) {
  QTemporaryDir dir;
  QByteArray bytes((1 << 20) - 1, 'a');  // the CR is the chunk's last byte, its LF the next's first
  bytes += "\r\nb";
  const auto lines = readAll(writeBytes(dir, "split.txt", bytes));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].length, (1 << 20) - 1);
  EXPECT_EQ(lines[1].text, "b");
}

TEST(LineReader, Windows1252) {
  QTemporaryDir dir;
  const auto lines = readAll(writeBytes(dir, "cp.txt",
                                        "O\x92"
                                        "BRIEN \xC9 \x80"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, QString::fromUtf8("O\u2019BRIEN \u00C9 \u20AC"));
}

TEST(LineReader, HugeLineIsAbridgedNotHeld) {
  QTemporaryDir dir;
  QByteArray head = rollgen::recordLine(rollgen::parcel(5));
  head.chop(2);
  QByteArray bytes = head + QByteArray(3 * (1 << 20), 'z') + "14\r\nnext";
  const auto lines = readAll(writeBytes(dir, "huge.txt", bytes));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].length, bytes.size() - 6);
  EXPECT_EQ(lines[0].text.size(), roll::LineReader::kKeep);
  EXPECT_TRUE(roll::isRecord(lines[0].text));
  EXPECT_EQ(roll::getOwner(lines[0].text), "OWNER 5");
}

TEST(LineReader, RefusesWhatIsNoFile) {
  QTemporaryDir dir;
  roll::LineReader r;
  QString error;
  EXPECT_FALSE(r.open(dir.filePath("missing.txt"), &error));
  EXPECT_TRUE(error.contains("does not exist")) << error.toStdString();
  EXPECT_FALSE(r.open(dir.path(), &error));
  EXPECT_TRUE(error.contains("is not a file")) << error.toStdString();
  EXPECT_FALSE(r.open("/dev/zero", &error));
}

// The import reads lines as bytes: the same values as the text getters, key included.
TEST(RollBytes, SameValuesAsTheTextGetters) {
  std::vector<QByteArray> lines;
  for (int n : {0, 1, 14, 50, 77}) lines.push_back(rollgen::recordLine(rollgen::parcel(n)));
  rollgen::Parcel p = rollgen::parcel(3);
  p.owner1 = QString::fromUtf8("O\u2019BRIEN \u00C9LAN \u20AC");
  p.owner2 = "A VERY LONG SECOND OWNER";
  p.number = "";
  p.street = "  ";
  p.mail4 = "12";
  lines.push_back(rollgen::recordLine(p));
  for (const char* key : {"12.1-3-4/a", "  7-8  ", "1--2.-3./4", "1-2-3-4-5-6-7-8-9", "NOKEY", "", "123456789012-1-2",
                          "1-2-3.4.5.6", "1.2.3-4"}) {
    p.sbl = QString::fromLatin1(key);
    lines.push_back(rollgen::recordLine(p));
  }
  p.sbl = QString::fromUtf8("12-3-4\u00E9");  // not ASCII: converted through the text forms
  lines.push_back(rollgen::recordLine(p));
  lines.push_back(QByteArray(70, ' ') + "1-2 14");  // ends inside the key columns
  lines.push_back(rollgen::recordLine(rollgen::parcel(9)).left(103) + "14");

  for (const QByteArray& line : lines) {
    const std::string_view bytes(line.constData(), size_t(line.size()));
    const QString text = roll::fromWindows1252(line.constData(), line.size());
    auto decoded = [](const std::string& s) { return roll::fromWindows1252(s.data(), qsizetype(s.size())); };
    const QString key = mdb::myssbl2SBL(roll::getSBL(text));
    const bool valid = key != "invalid SBL";
    EXPECT_EQ(roll::bytes::isRecord(bytes), roll::isRecord(text));
    EXPECT_EQ(roll::fromWindows1252(roll::bytes::swis(bytes).data(), qsizetype(roll::bytes::swis(bytes).size())),
              roll::getSwis(text));
    std::string storedKey;
    EXPECT_EQ(roll::bytes::storedKey(bytes, &storedKey), valid) << line.constData();
    roll::bytes::Record r;
    ASSERT_EQ(roll::bytes::takeApart(bytes, &r), valid) << line.constData();
    if (!valid) continue;
    EXPECT_EQ(QString::fromStdString(storedKey), key);
    EXPECT_EQ(QString::fromStdString(r.key), key);
    EXPECT_EQ(decoded(r.owner), roll::getOwner(text)) << line.constData();
    EXPECT_EQ(decoded(r.location), roll::getLoc(text)) << line.constData();
    EXPECT_EQ(decoded(r.mailing), roll::getMailing(text)) << line.constData();
    EXPECT_EQ(decoded(r.east), roll::getEGrid(text));
    EXPECT_EQ(decoded(r.north), roll::getNGrid(text));
  }
}

TEST(RollBytes, Windows1252BothWays) {
  QByteArray all(256, 0);
  for (int i = 0; i < 256; ++i) all[i] = char(i);
  const QString text = roll::fromWindows1252(all.constData(), all.size());
  std::string utf8;
  roll::appendUtf8(utf8, std::string_view(all.constData(), 256));
  EXPECT_EQ(QByteArray::fromStdString(utf8), text.toUtf8());
  QByteArray back;
  ASSERT_TRUE(roll::toWindows1252(text, &back));
  EXPECT_EQ(back, all);
  EXPECT_FALSE(roll::toWindows1252(QString::fromUtf8("\u0100"), &back));
}

// The key conversions on bytes give what the text forms give, for any text of the
// characters keys are made of.
TEST(RollBytes, KeyConversionsMatchTheTextForms) {
  const char alphabet[] = "0123456789-./ aZ";
  quint32 seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  std::string out;
  for (int i = 0; i < 20000; ++i) {
    std::string s;
    const int length = int(next() % 26);
    for (int j = 0; j < length; ++j) s.push_back(alphabet[next() % (sizeof alphabet - 1)]);
    const QString text = QString::fromStdString(s);
    ASSERT_TRUE(mdb::myssbl2SBLAscii(s, &out));
    ASSERT_EQ(QString::fromStdString(out), mdb::myssbl2SBL(text)) << s;
    ASSERT_TRUE(mdb::mysbl2SBLAscii(s, &out));
    ASSERT_EQ(QString::fromStdString(out), mdb::mysbl2SBL(text)) << s;
    QString cleaned = text;
    std::string bytes = s;
    roll::bytes::cleanSBL(bytes);
    ASSERT_EQ(QString::fromStdString(bytes), roll::cleanSBL(cleaned)) << s;
  }
  EXPECT_FALSE(mdb::myssbl2SBLAscii("12-3-4\xE9", &out));
  EXPECT_FALSE(mdb::mysbl2SBLAscii("12-0-0-3-4-0-0-\xE9", &out));
}
