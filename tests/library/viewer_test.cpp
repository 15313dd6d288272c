// The library viewer window, with a small opener standing in for a record window.

#include "common/mainfrm.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"
#include "documents/DocViewer.h"
#include "documents/Library.h"
#include "documents/PicView.h"
#include "platform/print/layout.h"
#include "platform/scan/scanner.h"
#include "saneconfig.h"
#include "support/pdfprinter.h"
#include "support/support.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// With a null format QImage takes the format from the file's suffix. The dark green fill has a
// green value of 128, which the print test looks for.
void writePicture(const QString& path, int w, int h, const char* format = nullptr) {
  QDir().mkpath(QFileInfo(path).path());
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  ASSERT_TRUE(image.save(path, format));
}

void writePdf(const QString& path, int pages) {
  QDir().mkpath(QFileInfo(path).path());
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::Letter));
  // Declared after the writer, so it is destroyed first and finishes the document while the writer
  // still exists.
  QPainter painter(&writer);
  for (int i = 1; i <= pages; ++i) {
    // A new writer already has its first page, so a break comes only before the later ones;
    // otherwise the count would be one too high.
    if (i > 1) writer.newPage();
    painter.drawText(200, 200, QString("Page %1").arg(i));
  }
}

// A record window's side of the library: code 05 (agency referrals), key R-7.
struct TestOpener : QObject, LibraryOpener {
  library::Record record{library::folderPath("pics"), "05", "R-7"};
  QString nextSource;  // what the user "picks" in the file dialog
  QStringList calls;
  void AddToLibrary() override {
    // Logged before the store is tried, so an add that fails still counts as a call.
    calls << "add";
    library::storeInLibrary(record, nextSource);
  }
  void ScanToLibrary() override { calls << "scan"; }
  void NextDoc() override { calls << "next"; }
  void PrevDoc() override { calls << "prev"; }
  QString libraryCode() const override { return record.code; }
  QString libraryKey() const override { return record.key; }
};

// The opener's record and both paths ask for library folders, so they stand after the temporary
// folders.
struct Viewer : ::testing::Test {
  TempFolders folders;
  MsgBoxScript boxes;
  QList<QUrl> desktop;
  TestOpener opener;
  QString pics = library::folderPath("pics");
  QString docs = library::folderPath("docs");

  Viewer() {
    defaultBrowserExe = QCoreApplication::applicationFilePath();  // a browser is installed
    // Records the address instead of starting a program, and returns true as if the desktop had
    // opened it. It captures the fixture, so the destructor has to take it out again.
    setDesktopOpenHook([this](const QUrl& url) {
      desktop << url;
      return true;
    });
  }
  ~Viewer() override {
    setDesktopOpenHook({});
    // Runs in the destructor's body, while the opener and the message box script still exist for
    // the window to use.
    PicView::unload();
  }
  // The viewer takes its input from globals: the two mode flags, kept opposite here, and workPath.
  // They must be set before showp. The events are then processed, so that tests see the window as
  // it settles.
  PicView* show(const QString& path, bool documents) {
    libraryDocMode = documents;
    libraryPicMode = !documents;
    workPath = path;
    PicView* v = PicView::instance();
    v->setOpener(&opener, &opener);
    v->showp();
    processEvents();
    return v;
  }
};

}  // namespace

TEST_F(Viewer, DocumentModeShowsPdfsAndHandsOtherFilesToTheDesktop) {
  writePdf(docs + "/05R-7~1.pdf", 3);
  QFile::copy(docs + "/05R-7~1.pdf", docs + "/05R-7~2.PDF");
  // Opening for writing creates the empty file; the temporary QFile closes it at the end of the
  // statement.
  QFile(docs + "/05R-7~3.doc").open(QIODevice::WriteOnly);

  for (const char* name : {"05R-7~1.pdf", "05R-7~2.PDF"}) {
    SCOPED_TRACE(name);
    PicView* v = show(docs + "/" + name, true);
    EXPECT_TRUE(v->GdViewer1->isOpen());
    EXPECT_EQ(v->lbPage->text(), "1/3");
    EXPECT_TRUE(v->Frame1->isVisible());
    EXPECT_FALSE(v->AddScan->isVisible());
    // Each mode has its own add button: this one for documents, TulnXPButton1 for pictures.
    EXPECT_TRUE(v->TulnXPButton2->isVisible());
    EXPECT_FALSE(v->TulnXPButton1->isVisible());
    EXPECT_FALSE(v->Label2->isVisible());
    EXPECT_EQ(libraryDocFile, docs + "/" + name);
    v->btlastpage->click();
    EXPECT_EQ(v->lbPage->text(), "3/3");
    v->btPreviousPage->click();
    EXPECT_EQ(v->lbPage->text(), "2/3");
  }
  // The PDFs, also the one with the extension in capitals, were shown in the window and not handed
  // over.
  EXPECT_TRUE(desktop.isEmpty());
  screenshot(PicView::instance(), "picview-documents");

  PicView* v = show(docs + "/05R-7~3.doc", true);
  EXPECT_FALSE(v->GdViewer1->isOpen());
  ASSERT_EQ(desktop.size(), 1);
  EXPECT_EQ(desktop.front().toLocalFile(), docs + "/05R-7~3.doc");
  EXPECT_EQ(libraryDocFile, docs + "/05R-7~3.doc");
}

TEST_F(Viewer, PictureModeShowsPicturesOrUsesTheDesktopWhenNativeIsTicked) {
  writePicture(pics + "/05R-7~1.png", 400, 200);
  PicView* v = show(pics + "/05R-7~1.png", false);
  EXPECT_TRUE(v->GdViewer1->isOpen());
  EXPECT_FALSE(v->Frame1->isVisible());
  EXPECT_TRUE(v->TulnXPButton1->isVisible());
  EXPECT_FALSE(v->TulnXPButton2->isVisible());
  screenshot(v, "picview-pictures");

  // Actual size, then rotation swaps the shown sides.
  v->Command14->click();
  EXPECT_EQ(v->txtZoom->text(), "100");
  EXPECT_EQ(v->GdViewer1->shownSize(), QSize(400, 200));
  v->rot90->trigger();
  EXPECT_EQ(v->GdViewer1->shownSize(), QSize(200, 400));
  v->btZoomIn->click();
  EXPECT_EQ(v->txtZoom->text(), "125");
  // A message box re-activates the window; the picture, zoom and rotation stay.
  workPath = "somewhere else";
  // workPath now names something else, so a reload on re-activation would lose the picture, and a
  // message built from workPath would show the wrong name.
  v->Image1_Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls().back().text, pics + "/05R-7~1.png");
  EXPECT_EQ(boxes.calls().back().icon(), vb::vbInformation);
  processEvents();
  EXPECT_EQ(v->txtZoom->text(), "125");
  EXPECT_EQ(v->GdViewer1->rotation(), 90);
  // The turned picture is 200 x 400; at 125 % that makes 250 x 500.
  EXPECT_EQ(v->GdViewer1->shownSize(), QSize(250, 500));

  // Once ticked, even a PNG, which the view can show itself, goes to the desktop.
  v->Check1->setChecked(true);
  show(pics + "/05R-7~1.png", false);
  EXPECT_FALSE(v->GdViewer1->isOpen());
  ASSERT_EQ(desktop.size(), 1);
  EXPECT_EQ(desktop.front().toLocalFile(), pics + "/05R-7~1.png");
}

TEST_F(Viewer, AMissingFileSaysFileNotFound) {
  for (const QString& path : {QString(), pics + "/05R-7~9.jpg"}) {
    // Starts with a value, so the check below proves that a failed show clears it.
    libraryPicFile = "old";
    PicView* v = show(path, false);
    EXPECT_TRUE(v->Label2->isVisible());
    EXPECT_EQ(v->Label2->text(), "File not found");
    EXPECT_FALSE(v->GdViewer1->isOpen());
    EXPECT_EQ(libraryPicFile, "");
  }
  screenshot(PicView::instance(), "picview-not-found");
}

TEST_F(Viewer, FilesThatCannotBeShownSaySoInTheView) {
  QDir().mkpath(pics);
  const auto write = [](const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  };
  write(pics + "/05R-7~1.pdf", "%PDF-1.4\nnonsense that is no document\n");
  // A PNG header claiming 30 000 x 30 000 pixels.
  QImage small(8, 8, QImage::Format_RGB32);
  small.fill(Qt::red);
  small.save(pics + "/05R-7~2.png");
  QFile png(pics + "/05R-7~2.png");
  ASSERT_TRUE(png.open(QIODevice::ReadWrite));
  QByteArray bytes = png.readAll();
  const char big[8] = {0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30};
  // The signature takes 8 bytes, the chunk's length and type 4 each, so width and height lie at 16
  // to 23. 0x7530 is 30000.
  bytes.replace(16, 8, QByteArray(big, 8));
  quint32 crc = 0xFFFFFFFF;  // the header's checksum, so that only the size is wrong
  // A PNG checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
  // offset 12.
  for (const char c : bytes.mid(12, 17)) {
    crc ^= quint8(c);
    // Minus the lowest bit is all ones when that bit is set and zero otherwise, so the polynomial
    // is mixed in only for a set bit.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFF;
  // The checksum follows the data at bytes 29 to 32, highest byte first.
  for (int i = 0; i < 4; ++i) bytes[29 + i] = char(crc >> (24 - 8 * i));
  // The length has not changed, so writing from the start replaces the whole file.
  png.seek(0);
  png.write(bytes);
  png.close();
  // The blank after \xE0 ends the hex escape; without it the c of "cut" would be read as another
  // digit.
  write(pics + "/05R-7~3.jpg", "\xFF\xD8\xFF\xE0 cut");

  const struct {
    const char* name;
    const char* says;
  } cases[] = {{"05R-7~1.pdf", "is damaged or cannot be read"},
               {"05R-7~2.png", "is too large to show (30000 x 30000 pixels)"},
               {"05R-7~3.jpg", "cannot be shown"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PicView* v = show(pics + "/" + c.name, false);
    EXPECT_FALSE(v->GdViewer1->isOpen());
    EXPECT_TRUE(v->GdViewer1->message().contains(c.says)) << v->GdViewer1->message().toStdString();
    // "File not found" stays hidden because the file exists; the view's own message gives the
    // reason.
    EXPECT_FALSE(v->Label2->isVisible());
    EXPECT_TRUE(QFile::exists(pics + "/" + c.name));
  }
}

TEST_F(Viewer, ScanIsShownOnlyWithAScannerInPictureModeAndNeverToReadOnlyUsers) {
  const auto configure = [](const QByteArray& backends) { saneBackends(backends); };
  configure("test");
  PicView* v = show("", false);
  EXPECT_TRUE(v->AddScan->isVisible());
  // A scanner is still listed here, so document mode alone hides the button.
  EXPECT_FALSE(show("", true)->AddScan->isVisible());
  configure("");
  EXPECT_FALSE(show("", false)->AddScan->isVisible());

  readOnlyUser = true;
  for (bool documents : {false, true}) {
    v = show("", documents);
    for (QWidget* w : {static_cast<QWidget*>(v->DPic), static_cast<QWidget*>(v->AddScan),
                       static_cast<QWidget*>(v->TulnXPButton1), static_cast<QWidget*>(v->TulnXPButton2)})
      EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  }
  // The handlers refuse as well.
  opener.nextSource = folders.path("x.png");
  writePicture(opener.nextSource, 4, 4);
  // Called directly, since a hidden button cannot be clicked by the user but its handler can still
  // be reached. The source picture is a good one, so the empty call list shows that the opener was
  // not asked.
  v->Add_Click();
  v->AddScan_Click();
  EXPECT_TRUE(opener.calls.isEmpty());
  saneBackends("");
}

TEST_F(Viewer, EraseAsksAndLeavesAGapThatTheNextAddDoesNotFill) {
  writePicture(pics + "/05R-7~1.png", 10, 10);
  writePicture(pics + "/05R-7~2.png", 10, 10);
  PicView* v = show(pics + "/05R-7~2.png", false);
  // The answer is queued before the click, because the click itself opens the box and waits for
  // it.
  boxes.answer(vb::vbNo);
  v->DPic->click();
  EXPECT_TRUE(QFile::exists(pics + "/05R-7~2.png"));
  EXPECT_TRUE(PicView::exists());
  ASSERT_EQ(boxes.calls().size(), 1u);
  const MsgBoxCall& ask = boxes.calls().front();
  EXPECT_EQ(ask.title, " Confirm Delete");
  EXPECT_EQ(ask.text,
            "This option will permanently remove this picture from the library.\n"
            "This option cannot be reversed.\n"
            "Are you sure you want to do this? ('Yes' will delete)");
  // The second button, No, is the default, so pressing Enter by habit erases nothing.
  EXPECT_EQ(ask.style, vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2);

  boxes.clear();
  boxes.answer(vb::vbYes);
  v->DPic->click();
  processEvents();
  // Yes brings two boxes: the same question, then a notice naming the erased file.
  EXPECT_EQ(boxes.texts(), QStringList({boxes.calls().front().text, "Erasing " + pics + "/05R-7~2.png"}));
  EXPECT_FALSE(QFile::exists(pics + "/05R-7~2.png"));
  // Erasing closes the viewer, so v must not be used until show gives a window again.
  EXPECT_FALSE(PicView::exists());
  EXPECT_EQ(libraryPicFile, "");

  // Document mode names a document; the next add takes a new number, not the gap.
  writePdf(docs + "/05R-7~1.pdf", 1);
  boxes.clear();
  boxes.answer(vb::vbNo);
  show(docs + "/05R-7~1.pdf", true)->DPic->click();
  EXPECT_TRUE(boxes.calls().front().text.startsWith("This option will permanently remove this document"));

  opener.nextSource = folders.path("new shot.png");
  writePicture(opener.nextSource, 30, 20);
  v = show(pics + "/05R-7~1.png", false);
  v->TulnXPButton1->click();
  EXPECT_EQ(opener.calls, QStringList{"add"});
  // With ~2 erased the highest picture is ~1, so the added one becomes ~2. The size check below,
  // 30 x 20 instead of 10 x 10, proves that the new picture is shown.
  EXPECT_EQ(workPath, pics + "/05R-7~2.png");
  EXPECT_EQ(libraryPicFile, pics + "/05R-7~2.png");
  EXPECT_TRUE(v->GdViewer1->isOpen());
  v->Command14->click();
  EXPECT_EQ(v->GdViewer1->shownSize(), QSize(30, 20));
  EXPECT_EQ(libraryFileNumber, 2);
}

TEST_F(Viewer, PreviousAndNextAskTheOpenerAndAddGoesToItsLibrary) {
  writePicture(pics + "/05R-7~1.png", 10, 10);
  PicView* v = show(pics + "/05R-7~1.png", false);
  v->NextP->click();
  v->PrevP->click();
  opener.nextSource = folders.path("plan.JPG");
  writePicture(opener.nextSource, 10, 10, "JPG");
  v->TulnXPButton1->click();
  EXPECT_EQ(opener.calls, QStringList({"next", "prev", "add"}));
  EXPECT_EQ(libraryPicFile, pics + "/05R-7~2.JPG");
  EXPECT_TRUE(v->GdViewer1->isOpen());
  // Cancelled: workPath is left, and the same file is shown again.
  opener.nextSource = folders.path("missing.png");
  boxes.clear();
  v->TulnXPButton1->click();
  EXPECT_EQ(libraryPicFile, pics + "/05R-7~2.JPG");
  // An opener that has gone is not called.
  {
    // Lives only to the end of this block, so the viewer is left with an opener that has been
    // destroyed.
    TestOpener gone;
    v->setOpener(&gone, &gone);
  }
  v->NextP->click();
  // Next, prev and two adds, the failed one included; the last click added nothing.
  EXPECT_EQ(opener.calls.size(), 4);
}

TEST_F(Viewer, PrintGivesOnePageShowingThePicture) {
  PdfPrinter printer(folders.path("out"));
  writePicture(pics + "/05R-7~1.png", 300, 600);
  PicView* v = show(pics + "/05R-7~1.png", false);
  v->rot90->trigger();
  v->pPrint->click();
  ASSERT_EQ(printer.files().size(), 1);
  EXPECT_EQ(pdfPages(printer.last()), 1);
  // The page shows the turned picture, fitted to the width: a wide dark-green area.
  const QImage page = [&] {
    QProcess p;
    // With -singlefile the output is page.png, without a page number. If the tool cannot run, the
    // image stays null and the assert below stops the test.
    p.start("pdftoppm", {"-png", "-r", "20", "-singlefile", printer.last(), folders.path("page")});
    p.waitForFinished(30000);
    return QImage(folders.path("page.png"));
  }();
  ASSERT_FALSE(page.isNull());
  // Turned, the 300 x 600 picture is twice as wide as high. Fitted to the width of an upright page
  // it covers the top to a depth of half that width, so a point one sixth down lies inside it.
  EXPECT_NEAR(page.pixelColor(page.width() / 2, page.height() / 6).green(), 128, 2);
  EXPECT_GT(page.pixelColor(page.width() / 2, page.height() * 5 / 6).red(), 200);  // white below
}

TEST_F(Viewer, TheWindowKeepsItsMinimumSize) {
  PicView* v = show("", false);
  // Asks for less than the minimum in both directions; the window must stop at 2860 by 5890, and
  // the view gets that width less 1800.
  v->resize(dialogkit::px(1000), dialogkit::px(1000));
  processEvents();
  EXPECT_EQ(v->size(), QSize(dialogkit::px(2860), dialogkit::px(5890)));
  EXPECT_EQ(v->GdViewer1->width(), dialogkit::px(2860 - 1800));
}

TEST_F(Viewer, LongDocumentsAndNamesWithBlanksAndNonLatinLettersAreShown) {
  writePdf(docs + "/05R-7~1.pdf", 2000);
  PicView* v = show(docs + "/05R-7~1.pdf", true);
  EXPECT_EQ(v->lbPage->text(), "1/2000");
  v->btlastpage->click();
  EXPECT_EQ(v->lbPage->text(), "2000/2000");

  // Changes the key in the opener's record, so the add below stores under a key without files and
  // starts at ~1. Only the extension of the source name is kept.
  opener.record.key = "Ålesund Ж 7";
  opener.nextSource = folders.path("plan für Ж.png");
  writePicture(opener.nextSource, 40, 30);
  v = show("", false);
  v->TulnXPButton1->click();
  EXPECT_EQ(libraryPicFile, pics + "/05Ålesund Ж 7~1.png");
  EXPECT_TRUE(v->GdViewer1->isOpen());
  v->Command14->click();
  EXPECT_EQ(v->GdViewer1->shownSize(), QSize(40, 30));
}
