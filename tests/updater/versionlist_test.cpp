// The version list reader, the comparison and the updater's small procedures.
#include "updater/Mainfrm.h"
#include "updater/frmAbout.h"
#include "updater/publish.h"
#include "updater/signing.h"
#include "updater/versionlist.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace upd;

namespace {

// Checks the rules beneath the updater without a form or a server. ReadVersionList turns text into
// a VersionList, ComponentsToFetch compares two of them, and ComponentTarget turns a component
// into a path inside the installation. AcceptOfferedList brings reading, hashes, targets and
// versions together into one verdict, while FillListHashes and CheckListForSigning prepare a list
// on the publishing side. The read helper is for lists that must be readable; on a failure it
// marks the test as failed but still returns its list, so later checks may fail as well.
VersionList read(const QByteArray& text) {
  VersionList list;
  ListError error;
  EXPECT_TRUE(ReadVersionList(text, &list, &error)) << text.toStdString();
  return list;
}

TEST(VersionList, SkipsBlankAndCommentLinesButNotIndentedSemicolons) {
  // The first line that is neither blank nor a comment is the product version. A semicolon counts
  // as a comment mark in the first column; after blanks it is part of the name, so "  ;kept" is a
  // component.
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
  // The line ends in two empty fields. An empty folder field means no folder, and an empty hash
  // field leaves sha256 empty; neither is an error for the reader.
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
      {"1.0.0\r\nx,1.0.0,x,,,12k", ListFault::BadSize, 2},
      {"1.0.0\r\nx,1.0.0,x,,,-1", ListFault::BadSize, 2},
      {"1.0.0\r\nx,1.0.0,x,,,1234567890123456789", ListFault::BadSize, 2},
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
  // Names differ in case between the two lists. If they were compared by case, all 1500 would
  // count as missing instead of the 750 with an odd number, which have 1.0.1 against 1.0.0.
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
  // The first parts, 1 and 2, decide here; in the old number a minor part of 100 carried over into
  // the major one and made both 200000.
  EXPECT_LT(a, b);
}

TEST(VersionList, TargetsStayInsideTheInstallation) {
  // An empty target means refused. The folder goes before the destination and backslashes become
  // slashes. A path that climbs out, starts at a root or a drive, or ends at a folder and not a
  // file, as "sub\\..\\." does, has no target.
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
    // An empty folder counts as not given, as the reader has it for an empty field.
    comp.hasFolder = *c.folder != 0;
    EXPECT_EQ(ComponentTarget(comp, "/p"), c.target) << c.destination << " in " << c.folder;
  }
  // The case does not matter and .exe may be there or not, but the rest of the name must match
  // whole.
  EXPECT_TRUE(IsMainProgramComponent("VeXa.ExE"));
  EXPECT_TRUE(IsMainProgramComponent("vexa"));
  EXPECT_FALSE(IsMainProgramComponent("vexa2"));
}

TEST(Procedures, SplitPathAtEverySeparator) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
  } cases[] = {{"C:\\a\\b\\c.exe", "c.exe", "C:\\a\\b"},
               {"C:c.exe", "c.exe", ""},
               {"/opt/vexa/vexa", "vexa", "/opt/vexa"},
               {"plain", "plain", "kept"}};
  for (const Case& c : cases) {
    // SplitPath reports in three ways: it returns the name, cuts its argument down to the name and
    // stores the folder in the global pathFolder. The preset value shows that a path without any
    // separator leaves pathFolder alone, while "C:c.exe" empties it.
    pathFolder = "kept";
    QString path = c.path;
    EXPECT_EQ(SplitPath(path), c.name);
    EXPECT_EQ(path, c.name);
    EXPECT_EQ(pathFolder, c.folder) << c.path;
  }
  EXPECT_FALSE(FileExists("   "));
}

TEST(Procedures, VersionLabel) {
  // A major version of 0 is marked with a b in front.
  EXPECT_EQ(VersionLabel(0, 9, 3), "b0.9.3");
  EXPECT_EQ(VersionLabel(1, 71, 2), "1.71.2");
}

TEST(Signing, OnlyTheMatchingKeyVerifies) {
  QByteArray priv, pub, otherPriv, otherPub;
  ASSERT_TRUE(MakeKeyPair(&priv, &pub));
  ASSERT_TRUE(MakeKeyPair(&otherPriv, &otherPub));
  const QByteArray sig = SignData("1.0.0\r\n", priv);
  EXPECT_TRUE(VerifySignature("1.0.0\r\n", sig, QString::fromLatin1(pub)));
  // A line break after the signature does no harm to it.
  EXPECT_TRUE(VerifySignature("1.0.0\r\n", sig + "\n", QString::fromLatin1(pub)));
  EXPECT_FALSE(VerifySignature("1.0.1\r\n", sig, QString::fromLatin1(pub)));
  EXPECT_FALSE(VerifySignature("1.0.0\r\n", sig, QString::fromLatin1(otherPub)));
  EXPECT_FALSE(VerifySignature("1.0.0\r\n", "", QString::fromLatin1(pub)));
  EXPECT_FALSE(VerifySignature("1.0.0\r\n", sig, ""));
}

QByteArray sha(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

TEST(Offer, EveryLineMustCarryItsHashAndSizeAndStayInside) {
  // The variable is already in scope in its own initializer, so the function of the same name
  // needs the :: in front.
  const QByteArray sha = ::sha("x");
  const QByteArray h = sha + ",1";
  // A hash of 63 digits or a size of "1 KB" makes the list unreadable, while a missing or blank
  // hash or size makes it unsigned. The name with a zero byte needs its length of 20 given, or the
  // text would end at that byte.
  struct Case {
    QByteArray list;
    OfferFault fault;
  } cases[] = {
      {"1.0.0\r\na,1.0.0,a,," + h + "\r\nb,1.0.0,sub\\b,lib\\," + h, OfferFault::None},
      {"1.0.0\r\na,1.0.0,a,," + h + "\r\nb,1.0.0,b", OfferFault::Unsigned},
      {"1.0.0\r\nb,1.0.0,b,,", OfferFault::Unsigned},
      {"1.0.0\r\nrunonce.sh,1.0.0,runonce.sh,, ", OfferFault::Unsigned},
      {"1.0.0\r\nb,1.0.0,b,," + sha.left(63) + ",1", OfferFault::Unreadable},
      {"1.0.0\r\nb,1.0.0,b,," + sha, OfferFault::Unsigned},
      {"1.0.0\r\nb,1.0.0,b,," + sha + ", ", OfferFault::Unsigned},
      {"1.0.0\r\nb,1.0.0,b,," + sha + ",1 KB", OfferFault::Unreadable},
      {"1.0.0\r\nb,1.0.0,..\\b,," + h, OfferFault::BadTarget},
      {"1.0.0\r\nb,1.0.0,sub/../../b,," + h, OfferFault::BadTarget},
      {"1.0.0\r\nb,1.0.0,/tmp/evil,," + h, OfferFault::BadTarget},
      {"1.0.0\r\nb,1.0.0,b,/tmp/," + h, OfferFault::BadTarget},
      {"1.0.0\r\nb\\c,1.0.0,b,," + h, OfferFault::BadTarget},
      {QByteArray("1.0.0\r\nb\0c,1.0.0,b,,", 20) + h, OfferFault::BadTarget},
      {"1.0.0\r\nb,1.0.0", OfferFault::ShortLine},
      {"1.0.0\r\n" + QByteArray(kMaxListBytes, ';'), OfferFault::Unreadable},
  };
  VersionList local;
  // The installed name is "A" and the offered one "a" at the same version, so a is not fetched.
  local.components.push_back({"A", "1.0.0", Version{1, 0, 0}, "a", "", false, {}});
  for (const Case& c : cases) {
    OfferedUpdate offer;
    EXPECT_EQ(AcceptOfferedList(c.list, local, "/p", "/main/vexa", &offer), c.fault == OfferFault::None)
        << c.list.left(80).toStdString();
    EXPECT_EQ(offer.fault, c.fault) << c.list.left(80).toStdString();
    if (c.fault != OfferFault::None) {
      EXPECT_TRUE(offer.fetch.empty());
    }
  }
  // What an accepted list changes: b is missing here, a is as new as installed; the
  // main program goes where it lives.
  OfferedUpdate offer;
  ASSERT_TRUE(
      AcceptOfferedList("1.1.0\r\na,1.0.0,a,," + h + "\r\nb,1.0.0,sub\\b,lib\\," + h + "\r\nVEXA.EXE,1.1.0,vexa,," + h,
                        local, "/p", "/main/vexa", &offer));
  EXPECT_TRUE(offer.newerProduct);
  ASSERT_EQ(offer.fetch.size(), 2u);
  // Targets run parallel to fetch. VEXA.EXE gets the main program's path from the fourth argument,
  // not /p/vexa.
  EXPECT_EQ(offer.targets, QStringList({"/p/lib/sub/b", "/main/vexa"}));
  EXPECT_EQ(offer.fetch[0].size, 1);

  // A list below the installed version is refused whole, even with a component that
  // is missing here; an equal one is taken.
  local.product = Version{1, 1, 0};
  EXPECT_FALSE(AcceptOfferedList("1.0.9\r\nnew,1.0.0,new,," + h, local, "/p", "/main/vexa", &offer));
  EXPECT_EQ(offer.fault, OfferFault::Older);
  // offer still held two components from the accepted list above, so a refusal has to clear them.
  EXPECT_TRUE(offer.fetch.empty());
  EXPECT_TRUE(AcceptOfferedList("1.1.0\r\nnew,1.0.0,new,," + h, local, "/p", "/main/vexa", &offer));
}

TEST(Publish, FillWritesEveryHashAndKeepsTheRestAsItWas) {
  QTemporaryDir folder;
  for (const char* name : {"a.dll", "vexa", "runonce.sh"}) {
    QFile f(folder.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "bytes of " has 9 characters, which with the names gives the sizes 14, 13 and 19 expected
    // below.
    f.write(QByteArray("bytes of ") + name);
  }
  const QByteArray list =
      "; published by hand\r\n1.2.0\r\na.dll,1.0.0,lib\\a.dll\r\n\r\nvexa,1.2.0,vexa,,0000\r\n"
      "runonce.sh,1.2.0,runonce.sh,sub\\\nlast-line-ending";
  // The last line is a component too, with no version and no file: refused. Without it
  // the list is filled, a stray hash field replaced.
  QByteArray filled;
  QString why;
  EXPECT_FALSE(FillListHashes(list, folder.path(), &filled, &why));
  EXPECT_TRUE(filled.isEmpty());
  // Cuts off the last line, which has no line end, and keeps the LF before it.
  const QByteArray good = list.left(list.lastIndexOf('\n') + 1);
  ASSERT_TRUE(FillListHashes(good, folder.path(), &filled, &why)) << why.toStdString();
  // A line without a folder gets an empty field before its hash, one with a folder does not. The
  // comment, the blank line and the mix of CR LF and LF stay as they were.
  EXPECT_EQ(filled, "; published by hand\r\n1.2.0\r\na.dll,1.0.0,lib\\a.dll,," + sha("bytes of a.dll") +
                        ",14\r\n\r\nvexa,1.2.0,vexa,," + sha("bytes of vexa") +
                        ",13\r\nrunonce.sh,1.2.0,runonce.sh,sub\\," + sha("bytes of runonce.sh") + ",19\n");
  QString refusal;
  EXPECT_FALSE(CheckListForSigning(good, &refusal));
  EXPECT_EQ(refusal, "line 5 of the list cannot be read");
  EXPECT_FALSE(CheckListForSigning("1.0.0\r\na.dll,1.0.0,lib\\a.dll\r\n", &refusal));
  EXPECT_TRUE(refusal.contains("a.dll,1.0.0,lib\\a.dll")) << refusal.toStdString();
  EXPECT_TRUE(CheckListForSigning(filled, &refusal)) << refusal.toStdString();

  // A component missing from the folder, or a name that is no file name, fills nothing.
  QByteArray untouched = "kept";
  EXPECT_FALSE(FillListHashes("1.0.0\r\nmissing.dll,1.0.0,m.dll\r\n", folder.path(), &untouched, &why));
  EXPECT_TRUE(why.contains("missing.dll"));
  EXPECT_FALSE(FillListHashes("1.0.0\r\n../vexa,1.0.0,m.dll\r\n", folder.path(), &untouched, &why));
  // A failed fill leaves the caller's output as it was, even when it held something.
  EXPECT_EQ(untouched, "kept");
  EXPECT_FALSE(CheckListForSigning("1.0.0\r\nb,1.0.0,b,," + sha("b") + "\r\n", &refusal));
  EXPECT_TRUE(refusal.contains("no size")) << refusal.toStdString();
  EXPECT_FALSE(CheckListForSigning("1.0.0\r\nb,1.0.0,..\\b,," + sha("b") + ",1\r\n", &refusal));
  EXPECT_TRUE(refusal.contains("outside")) << refusal.toStdString();
}

}  // namespace
