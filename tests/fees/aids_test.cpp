// The library the windows configure, the calculator, help and the commands that come
// with the printing of fees and bonds.
#include "feesfixture.h"

#include "common/services.h"
#include "documents/Library.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

using namespace feestest;

// Checks what the fees and bonds windows share with the rest of the program: the document library
// behind a record, the calculator picture, the help topics and the menu captions. Where both
// windows are tested, they are handled through the base types RecordForm and FeeBondForm, so one
// set of expectations runs against each. The calculator and help tests change settings that
// outlive a window, namely the list of names, PATH and the help handler, and undo that before they
// end.
TEST_F(FeesFixture, FeesAndBondsShareTheCasesCode03Library) {
  addCase("24-17");
  QDir(folders.data()).mkpath("docs");
  // A name is made of the library code, the case number, "~" and a document number, as in 03,
  // 24-17, ~1. The last file has code 01, so asking for document 2 under 03 finds nothing, and ~10
  // must not be taken for ~1.
  for (const char* name : {"0324-17~1.pdf", "0324-17~1.doc", "0324-17~10.pdf", "0124-17~2.pdf"}) {
    QFile f(folders.data() + "/docs/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  feesfrm* w = openFees();
  bondsfrm* b = openBonds();
  for (RecordForm* form : {static_cast<RecordForm*>(w), static_cast<RecordForm*>(b)}) {
    const RecordFormDescriptor& d = form->descriptor();
    EXPECT_EQ(d.libraryCode, "03");
    EXPECT_EQ(d.documentsFolder, "docs");
    ASSERT_TRUE(bool(d.libraryKey));
    const library::Record record{library::folderPath(d.documentsFolder), d.libraryCode, d.libraryKey(form)};
    // Document 1 exists both as .pdf and as .doc, and the lookup answers with the .doc.
    EXPECT_TRUE(library::lookup(record, 1).endsWith("/0324-17~1.doc"));
    EXPECT_TRUE(library::lookup(record, 10).endsWith("/0324-17~10.pdf"));
    EXPECT_EQ(library::lookup(record, 2), "");
  }
  // These keys hold a path separator or name the parent folder, so they cannot be part of a plain
  // file name; keyRefusal() answers with a text that is not empty.
  for (const char* key : {"24/17", "..", "24\\17"}) EXPECT_FALSE(library::keyRefusal(key).isEmpty()) << key;
}

TEST_F(FeesFixture, TheCalculatorIsShownOnlyWhenTheDesktopHasOne) {
  addCase("24-17");
  QTemporaryDir bin;
  const QString calc = bin.path() + "/vexa-test-calculator";
  {
    QFile f(calc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
  }
  QFile::setPermissions(calc, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray path = qgetenv("PATH");
  // The folder goes in front of PATH instead of replacing it, so the other programs can still be
  // found.
  qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
  const QStringList names = FeeBondForm::calculatorNames();
  // calculatorNames() returns a reference, so the assignment changes the list itself. The first
  // name does not exist, so the picture shows only if the search goes on to the second.
  FeeBondForm::calculatorNames() = {"vexa-no-such-calculator", "vexa-test-calculator"};
  feesfrm* w = openFees();
  EXPECT_TRUE(w->Image5->isVisibleTo(w));
  w->Image5_Click();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  feesfrm::unload();
  FeeBondForm::calculatorNames() = {"vexa-no-such-calculator"};
  // The window is opened afresh so that the picture is decided by the shortened list.
  w = openFees();
  EXPECT_FALSE(w->Image5->isVisibleTo(w));
  EXPECT_TRUE(boxes.calls().empty());
  FeeBondForm::calculatorNames() = names;
  qputenv("PATH", path);
}

TEST_F(FeesFixture, HelpTopicsAndExitCaptions) {
  addCase("24-17");
  addFee("24-17", {{"PBFPAYDESC", "fee"}});
  QList<int> topics;
  setHelpTopicHandler([&topics](QWidget*, const QString& file, int context) {
    EXPECT_TRUE(file.endsWith("/Quilla.chm"));
    topics << context;
    return true;
  });
  feesfrm* w = openFees();
  bondsfrm* b = openBonds();
  w->dohelp->trigger();
  b->dohelp->trigger();
  EXPECT_EQ(topics, QList<int>({480, 560}));
  // The handler holds a reference to the local topics, so it must be gone before the test returns.
  setHelpTopicHandler({});

  EXPECT_EQ(w->Quit->text(), "&Exit Fees");
  EXPECT_EQ(b->mexit->Caption(), " Exit Bonds ");
  using T = testsupport::ControlText;
  for (FeeBondForm* f : {static_cast<FeeBondForm*>(w), static_cast<FeeBondForm*>(b)}) {
    // Both windows have the same File menu except for the caption of its exit entry.
    EXPECT_EQ(testsupport::menuEntries(f->File), QStringList({"Void Record", "-", "&Print..", "Print Receipt", "-",
                                                              f == w ? "&Exit Fees" : "&Exit Bonds"}));
    EXPECT_EQ(testsupport::menuEntries(f->help), QStringList({"Help..", "Contact Vantry..", "-", "&About.."}));
    testsupport::expectTexts(f, {{"iPrint", T::Caption, "Print"},
                                 {"iPrint", T::Tip, " Print Current Record "},
                                 {"iReset", T::Tip, " Reread the entire database"},
                                 {"iDelete", T::Caption, "Delete"},
                                 {"INew", T::Caption, "&New"},
                                 {"IEdit", T::Tip, " Edit the current record "},
                                 {"recinfod", T::Caption, "Info"},
                                 {"recinfod", T::Tip, " Record Info "},
                                 {"IMoveNext", T::Tip, " Move to the next record "},
                                 {"IDoc", T::Caption, "Documents"},
                                 {"IDoc", T::Tip, " Documents Associated with this Record "},
                                 {"IPic", T::Tip, " Pictures Associated with this Record "},
                                 {"ILocate", T::Tip, " Find a certain Record "}});
  }
}
