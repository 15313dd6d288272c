// The roll file: line reading, fixed columns, assembled values and key cleaning.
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
  const auto lines = readAll(writeBytes(dir, "cp.txt", "O\x92" "BRIEN \xC9 \x80"));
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
