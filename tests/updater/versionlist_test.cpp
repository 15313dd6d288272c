// The version list reader, the comparison and the updater's small procedures.
#include "updater/Mainfrm.h"
#include "updater/frmAbout.h"
#include "updater/signing.h"
#include "updater/versionlist.h"

#include <gtest/gtest.h>

using namespace upd;

namespace {

VersionList read(const QByteArray& text) {
  VersionList list;
  ListError error;
  EXPECT_TRUE(ReadVersionList(text, &list, &error)) << text.toStdString();
  return list;
}

TEST(VersionList, SkipsBlankAndCommentLinesButNotIndentedSemicolons) {
  const VersionList list = read(
      "; made by hand\r\n\r\n   \r\n1.71.2\r\n;old,1.0.0,old\r\n  ;kept,1.0.0,kept.txt\r\n"
      "App.dll,2.3.4,sub\\App.dll,lib\\\r\n\r\nb, 1.0.0 ,b,,\r\n");
  EXPECT_EQ(list.productText, "1.71.2");
  EXPECT_EQ(list.product, (Version{1, 71, 2}));
  ASSERT_EQ(list.components.size(), 3u);
  EXPECT_EQ(list.components[0].name, "  ;kept");
  EXPECT_EQ(list.components[1].destination, "sub\\App.dll");
  EXPECT_TRUE(list.components[1].hasFolder);
  EXPECT_EQ(list.components[1].folder, "lib\\");
  EXPECT_EQ(list.components[2].version, (Version{1, 0, 0}));
  EXPECT_FALSE(list.components[2].hasFolder);
  EXPECT_TRUE(list.components[2].sha256.isEmpty());
}

TEST(VersionList, RefusesWhatItCannotUse) {
  struct Case {
    QByteArray text;
    ListFault fault;
    int line;
  } cases[] = {
      {"1.0", ListFault::ShortVersion, 1},
      {"a.b.c", ListFault::NotNumeric, 1},
      {"1.0.0\r\nx,1.0.0", ListFault::ShortLine, 2},
      {"1.0.0\n\nx,1..0,x", ListFault::NotNumeric, 3},
      {"1.0.0\rx,99999999999.0.0,x", ListFault::NotNumeric, 2},
      {"1.0.0\r\nx,1.0.0,x,,abc", ListFault::BadHash, 2},
  };
  for (const Case& c : cases) {
    VersionList list;
    ListError error;
    EXPECT_FALSE(ReadVersionList(c.text, &list, &error)) << c.text.toStdString();
    EXPECT_EQ(error.fault, c.fault) << c.text.toStdString();
    EXPECT_EQ(error.line, c.line) << c.text.toStdString();
  }
}

TEST(VersionList, ListsOfAnyLengthAreComparedWhole) {
  QByteArray server = "1.0.0\r\n", local = "1.0.0\r\n";
  for (int i = 0; i < 1500; ++i) {
    server += "c" + QByteArray::number(i) + ",1.0." + QByteArray::number(i % 2) + ",c\r\n";
    local += "C" + QByteArray::number(i) + ",1.0.0,c\r\n";
  }
  // Every odd-numbered component is newer on the server.
  EXPECT_EQ(ComponentsToFetch(read(local), read(server)).size(), 750u);
  EXPECT_EQ(ComponentsToFetch(VersionList{}, read(server)).size(), 1500u);
}

TEST(VersionList, VersionsCompareByPartsWhereTheOldNumberCollided) {
  EXPECT_EQ(ConvertVersion2Num("1.71.2"), 171020);
  EXPECT_EQ(ConvertVersion2Num("0.9.3.7"), 9030);
  // 1.100.0 and 2.0.0 were one number in the old form.
  EXPECT_EQ(ConvertVersion2Num("1.100.0"), ConvertVersion2Num("2.0.0"));
  Version a, b;
  ParseVersion("1.100.0", &a);
  ParseVersion("2.0.0", &b);
  EXPECT_LT(a, b);
}

TEST(VersionList, TargetsStayInsideTheInstallation) {
  struct Case {
    const char* destination;
    const char* folder;
    const char* target;
  } cases[] = {
      {"a.txt", "", "/p/a.txt"},
      {"sub\\a.txt", "", "/p/sub/a.txt"},
      {"a.txt", "lib\\", "/p/lib/a.txt"},
      {"..\\a.txt", "", ""},
      {"a.txt", "..\\", ""},
      {"/etc/passwd", "", ""},
      {"a.txt", "C:\\Program Files\\", ""},
      {"a.txt", "/usr/", ""},
      {"", "", ""},
      {"sub\\", "", ""},
      {".", "", ""},
      {"sub\\..\\.", "", ""},
      {"a.txt", ".", "/p/a.txt"},
  };
  for (const Case& c : cases) {
    Component comp;
    comp.destination = c.destination;
    comp.folder = c.folder;
    comp.hasFolder = *c.folder != 0;
    EXPECT_EQ(ComponentTarget(comp, "/p"), c.target) << c.destination << " in " << c.folder;
  }
  EXPECT_TRUE(IsMainProgramComponent("VeXa.ExE"));
  EXPECT_TRUE(IsMainProgramComponent("vexa"));
  EXPECT_FALSE(IsMainProgramComponent("vexa2"));
}

TEST(Procedures, SplitPathAtEverySeparator) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
  } cases[] = {{"C:\\a\\b\\c.exe", "c.exe", "C:\\a\\b"}, {"C:c.exe", "c.exe", ""}, {"/opt/vexa/vexa", "vexa", "/opt/vexa"},
               {"plain", "plain", "kept"}};
  for (const Case& c : cases) {
    pathFolder = "kept";
    QString path = c.path;
    EXPECT_EQ(SplitPath(path), c.name);
    EXPECT_EQ(path, c.name);
    EXPECT_EQ(pathFolder, c.folder) << c.path;
  }
  EXPECT_FALSE(FileExists("   "));
}

TEST(Procedures, VersionLabel) {
  EXPECT_EQ(VersionLabel(0, 9, 3), "b0.9.3");
  EXPECT_EQ(VersionLabel(1, 71, 2), "1.71.2");
}

TEST(Signing, OnlyTheMatchingKeyVerifies) {
  QByteArray priv, pub, otherPriv, otherPub;
  ASSERT_TRUE(MakeKeyPair(&priv, &pub));
  ASSERT_TRUE(MakeKeyPair(&otherPriv, &otherPub));
  const QByteArray sig = SignData("1.0.0\r\n", priv);
  EXPECT_TRUE(VerifySignature("1.0.0\r\n", sig, QString::fromLatin1(pub)));
  EXPECT_TRUE(VerifySignature("1.0.0\r\n", sig + "\n", QString::fromLatin1(pub)));
  EXPECT_FALSE(VerifySignature("1.0.1\r\n", sig, QString::fromLatin1(pub)));
  EXPECT_FALSE(VerifySignature("1.0.0\r\n", sig, QString::fromLatin1(otherPub)));
  EXPECT_FALSE(VerifySignature("1.0.0\r\n", "", QString::fromLatin1(pub)));
  EXPECT_FALSE(VerifySignature("1.0.0\r\n", sig, ""));
}

}  // namespace
