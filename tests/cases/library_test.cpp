// The record windows' library commands: Docs and Pics, their pop-up menu, stepping
// through a record's files in the viewer, Add to Library and scanning.
#include "casefixture.h"

#include "common/services.h"
#include "documents/PicView.h"
#include "library/saneconfig.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QListWidget>

using namespace casetest;
using namespace testsupport;

// Drives the record windows' library commands against a temporary data folder and checks the files
// that result. The commands share state through globals: libraryDocMode and libraryPicMode choose
// the folder, libraryFileNumber is the position, workPath the file last shown or stored, and
// dialogAnswer is true after a cancel or a refusal. A stored name is the window's two-digit code,
// the case number, a tilde, a number and the extension, so picture 1 of case 24-17 is
// 0124-17~1.jpg. Tests that call AddToLibrary directly set both modes first. A handler for a modal
// dialog is registered before the command that opens it.
class CaseLibrary : public CaseFixture {
 protected:
  void SetUp() override {
    saneBackends("");  // never the machine's own scanners
    CaseFixture::SetUp();
    // Only the paths are set here. The folders themselves are left to the library commands, whose
    // making of them is part of what is tested.
    pics = folders.data() + "/pics";
    docs = folders.data() + "/docs";
  }
  void TearDown() override {
    if (PicView::exists()) PicView::unload();
    CaseFixture::TearDown();
  }
  // Uses EXPECT because ASSERT needs a function that returns void. A wrong case number is
  // recorded, and the window is still returned.
  ZPermits* openCase(const QString& number) {
    addCase(number);
    ZPermits* w = open();
    EXPECT_EQ(text(w, 1), number);
    return w;
  }
  // Makes missing parent folders and replaces an existing file. A failed ASSERT leaves this helper
  // only, so the calling test runs on with the failure recorded.
  static void touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A missing folder gives an empty list, the same as an empty folder. Hidden files count too, so
  // a hidden leftover would show up.
  static QStringList namesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
  // False also when there is no viewer at all, so the tests that expect false check workPath as
  // well.
  bool viewerSaysNotFound() const { return PicView::exists() && PicView::existing()->Label2->isVisible(); }
  // Call this before the command that opens the picker, since that command blocks until the picker
  // closes. Accept is queued so that this handler returns first, and title must outlive the
  // dialog.
  void pickInFileDialog(const QString& path, QString* title) {
    onNextModalOf("QFileDialog", [path, title](QWidget* w) {
      auto* picker = static_cast<QFileDialog*>(w);
      *title = picker->windowTitle();
      picker->findChild<QLineEdit*>("fileNameEdit")->setText(path);
      QMetaObject::invokeMethod(picker, "accept", Qt::QueuedConnection);
    });
  }
  QString pics, docs;
};

TEST_F(CaseLibrary, StepsThroughTheFilesOfTheCaseAsTheViewerShowsThem) {
  ZPermits* w = openCase("24-17");
  w->IPic_Click();
  EXPECT_TRUE(QFileInfo(pics).isDir());
  EXPECT_TRUE(viewerSaysNotFound());
  // Position 0 means that no file is shown. Next on an empty library stays there.
  EXPECT_EQ(libraryFileNumber, 0);
  EXPECT_EQ(PicView::existing()->opener(), static_cast<LibraryOpener*>(w));
  w->NextDoc();
  EXPECT_TRUE(viewerSaysNotFound());
  EXPECT_EQ(libraryFileNumber, 0);

  for (int n = 1; n <= 3; ++n) touch(QString("%1/0124-17~%2.jpg").arg(pics).arg(n));
  touch(pics + "/0124-1~1.jpg");
  // Put on the last file by hand: Next finds no file 4, says so and falls back to 0, so the Next
  // after that starts again at file 1.
  libraryFileNumber = 3;
  w->NextDoc();
  EXPECT_TRUE(viewerSaysNotFound());
  EXPECT_EQ(libraryFileNumber, 0);
  w->NextDoc();
  EXPECT_EQ(workPath, pics + "/0124-17~1.jpg");
  EXPECT_EQ(libraryFileNumber, 1);
  // Previous on file 1 stays on file 1, it does not go back to 0.
  w->PrevDoc();
  EXPECT_EQ(workPath, pics + "/0124-17~1.jpg");
  w->NextDoc();
  EXPECT_EQ(workPath, pics + "/0124-17~2.jpg");
  // The viewer's own Previous and Next reach the case window.
  PicView::existing()->NextP_Click();
  EXPECT_EQ(workPath, pics + "/0124-17~3.jpg");
  EXPECT_FALSE(viewerSaysNotFound());
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(CaseLibrary, PicsOpensOnTheFirstPictureThatIsLeftAfterPictureOneWasErased) {
  ZPermits* w = openCase("24-17");
  // With 1 gone the search has to go on to 2. The picture 1 of case 24-1 must not be taken for the
  // missing one.
  for (int n : {2, 3}) touch(QString("%1/0124-17~%2.png").arg(pics).arg(n));
  touch(pics + "/0124-1~1.png");  // another case's
  w->IPic_Click();
  EXPECT_FALSE(viewerSaysNotFound());
  EXPECT_EQ(workPath, pics + "/0124-17~2.png");
}

TEST_F(CaseLibrary, AddNumbersAfterTheHighestFileOfThisCaseAndKeepsTheExtension) {
  ZPermits* w = openCase("24-17");
  for (int n = 1; n <= 3; ++n) touch(QString("%1/0124-17~%2.jpg").arg(pics).arg(n));
  // If this name were counted, the next number would be 11 instead of 4.
  touch(pics + "/0124-17~10x.jpg");  // not a library name
  // The name has two dots and the folder a space and an accent. Just the part after the last dot
  // is the extension, and its capitals are kept.
  const QString source = folders.path("scans dé/site.plan.JPG");
  touch(source, "picture bytes");
  libraryDocMode = false;
  libraryPicMode = true;
  ASSERT_TRUE(w->AddToLibrary("24-17", source));
  EXPECT_EQ(workPath, pics + "/0124-17~4.JPG");
  EXPECT_EQ(libraryFileNumber, 4);
  EXPECT_EQ(TempFolders::readAll(workPath), "picture bytes");
  EXPECT_TRUE(QFile::exists(source));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, source + " added to collection.");
  EXPECT_EQ(boxes.calls()[0].title, " File Added to Library");
  EXPECT_EQ(boxes.calls()[0].icon(), vb::vbInformation);

  // Case 24-1's numbering leaves those of 24-17 out; a gap left by an erased file is not reused.
  ASSERT_TRUE(w->AddToLibrary("24-1", source));
  EXPECT_EQ(workPath, pics + "/0124-1~1.JPG");
  // Files 1, 3 and 4 are left, so the next number is 5, one past the highest, and not the free 2.
  QFile::remove(pics + "/0124-17~2.jpg");
  ASSERT_TRUE(w->AddToLibrary("24-17", source));
  EXPECT_EQ(workPath, pics + "/0124-17~5.JPG");
  // File 1 is ~1, never ~10.
  touch(pics + "/0124-1~10.pdf");
  // The window takes its library key from this box at the time of the call, so changing the text
  // is enough to look into the other case's files.
  w->findChild<QLineEdit*>("Text1(1)")->setText("24-1");
  w->ShowLibraryFile(1);
  EXPECT_EQ(workPath, pics + "/0124-1~1.JPG");
}

TEST_F(CaseLibrary, RightClickOnDocsThenAddAsksForAFileAndStoresItInDocs) {
  ZPermits* w = openCase("24-17");
  const QString source = folders.path("letter.PDF");
  touch(source, "%PDF-1.4");
  w->IDoc_MouseDown(2);
  EXPECT_TRUE(libraryDocMode);
  EXPECT_FALSE(libraryPicMode);
  ASSERT_TRUE(w->medit->isVisible());
  QStringList items;
  for (QAction* a : w->medit->actions()) items << (a->isSeparator() ? "-" : a->text());
  // Compares the first four entries and leaves the rest of the menu open.
  EXPECT_EQ(items.mid(0, 4), QStringList({"Add to Library..", "-", "Next Library File", "Previous File"}));
  w->medit->hide();
  QString title;
  pickInFileDialog(source, &title);
  w->findChild<QAction*>("loadp")->trigger();
  EXPECT_EQ(title, "Load a File");
  EXPECT_FALSE(dialogAnswer);
  EXPECT_TRUE(QFile::exists(docs + "/0124-17~1.PDF"));
  // Storing a document makes the docs folder alone.
  EXPECT_FALSE(QFileInfo::exists(pics));

  // A cancelled picker adds nothing.
  onNextModalOf("QFileDialog", [](QWidget* p) { QMetaObject::invokeMethod(p, "reject", Qt::QueuedConnection); });
  w->IPic_MouseDown(1);
  w->loadp_Click();
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(namesIn(docs).size(), 1);
}

TEST_F(CaseLibrary, RefusalsAndFailuresLeaveNothingInTheLibrary) {
  ZPermits* w = openCase("24-17");
  const QString source = folders.path("p.jpg");
  touch(source);
  libraryDocMode = false;
  libraryPicMode = true;

  // A missing source file cannot be copied.
  EXPECT_FALSE(w->AddToLibrary("24-17", folders.path("gone.jpg")));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " File copy failed");
  EXPECT_EQ(boxes.calls()[0].text,
            "Error 2 occured during copying the file. \r\nThe file may fail to copy into the library.");
  EXPECT_EQ(boxes.calls()[0].icon(), vb::vbCritical);

  // pics is a file: the folder cannot be made.
  touch(pics);
  boxes.clear();
  EXPECT_FALSE(w->AddToLibrary("24-17", source));
  ASSERT_EQ(boxes.calls().size(), 1u);
  // The ninth character is the space after the number, so a longer number that begins with 20
  // would not pass.
  EXPECT_EQ(boxes.calls()[0].text.left(9), "Error 20 ");
  QFile::remove(pics);

  // A key that would leave the folder.
  boxes.clear();
  EXPECT_FALSE(w->AddToLibrary("../24-17", source));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Library");
  // The same rule for viewing: a case number with a slash in it opens no viewer.
  w->findChild<QLineEdit*>("Text1(1)")->setText("24/17");
  w->IPic_Click();
  EXPECT_FALSE(PicView::exists() && PicView::existing()->isVisible());

  // Read-only users view only.
  readOnlyUser = true;
  boxes.clear();
  EXPECT_FALSE(w->AddToLibrary("24-17", source));
  w->loadp_Click();
  EXPECT_TRUE(dialogAnswer);
  w->ScanToLibrary();
  // Each of the three ways in, the direct call, the menu command and the scan, gives this message
  // once.
  EXPECT_EQ(boxes.texts(), QStringList(3, "Your user role allows you to view the library only."));
  readOnlyUser = false;
  EXPECT_TRUE(namesIn(pics).isEmpty());

  // A missing folder is made by Add.
  QDir(pics).removeRecursively();
  EXPECT_TRUE(w->AddToLibrary("24-17", source));
  EXPECT_EQ(namesIn(pics), QStringList({"0124-17~1.jpg"}));
}

TEST_F(CaseLibrary, TheViewerAddsIntoTheLibraryOfTheWindowThatOpenedIt) {
  openCase("24-17");
  RecordForm* maps = new RecordForm(mapsDescriptor(9, "iMaps"));
  maps->setAttribute(Qt::WA_DeleteOnClose);
  maps->show();
  maps->Form_Activate();
  EXPECT_EQ(maps->libraryKey(), "24-17");
  EXPECT_EQ(maps->libraryCode(), "09");
  maps->IPic_Click();
  ASSERT_TRUE(PicView::exists());
  const QString source = folders.path("map.gif");
  touch(source);
  QString title;
  QWidget* pickerOwner = nullptr;
  QStringList filters;
  // Written out instead of using pickInFileDialog because the picker's parent and filters are
  // wanted too. They are read while the dialog is open, as it may be gone once Add_Click returns.
  onNextModalOf("QFileDialog", [&](QWidget* w) {
    auto* picker = static_cast<QFileDialog*>(w);
    title = picker->windowTitle();
    pickerOwner = picker->parentWidget();
    filters = picker->nameFilters();
    picker->findChild<QLineEdit*>("fileNameEdit")->setText(source);
    QMetaObject::invokeMethod(picker, "accept", Qt::QueuedConnection);
  });
  PicView::existing()->Add_Click();
  EXPECT_EQ(title, "Load a picture");
  // The picker and the message belong to the viewer, which stays in front.
  EXPECT_EQ(pickerOwner, PicView::existing());
  EXPECT_TRUE(filters.value(0).contains("*.png")) << filters.value(0).toStdString();
  EXPECT_TRUE(filters.value(0).contains("*.jpg"));
  // The prefix is 09, the maps window's code, although the case window with code 01 is open on the
  // same case.
  EXPECT_EQ(namesIn(pics), QStringList({"0924-17~1.gif"}));
  EXPECT_EQ(workPath, pics + "/0924-17~1.gif");
  maps->close();
}

TEST_F(CaseLibrary, ScansAPageWithSanesTestBackendIntoTheCaseLibrary) {
  ZPermits* w = openCase("24-17");
  libraryDocMode = false;
  libraryPicMode = true;
  saneBackends("test");
  QStringList listed;
  // The device names are read from the items' user data while the chooser is open. The click is
  // queued so that it comes after this handler has returned.
  onNextModalOf("ScanSource", [&listed](QWidget* d) {
    auto* list = d->findChild<QListWidget*>("List1");
    for (int i = 0; i < list->count(); ++i) listed << list->item(i)->data(Qt::UserRole).toString();
    QMetaObject::invokeMethod(d->findChild<QAbstractButton*>("Command1"), "click", Qt::QueuedConnection);
  });
  libraryScanning = true;
  w->loadp_Click();  // the viewer's Scan comes this way
  libraryScanning = false;
  EXPECT_TRUE(listed.contains("test:0"));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "Scanned image added to collection.");
  EXPECT_EQ(boxes.calls()[0].title, " Image Added to Library");
  ASSERT_EQ(namesIn(pics), QStringList({"0124-17~1.bmp"}));
  QImageReader reader(pics + "/0124-17~1.bmp");
  // 200 mm at 150 dots per inch: 200 / 25.4 * 150 is 1181.1, so 1181 pixels, and one more or less
  // is accepted for rounding.
  const int side = qRound(200 / 25.4 * 150);
  EXPECT_NEAR(reader.size().width(), side, 1);
  // The scan passes through temporary files, and none of these may be left once the page is in the
  // library.
  EXPECT_FALSE(QFile::exists(programFolder + "/temp.bmp"));
  EXPECT_FALSE(QFile::exists(TempFolderPath() + "scan.bmp"));

  // A cancelled chooser, and no scanner at all.
  boxes.clear();
  onNextModalOf("ScanSource", [](QWidget* d) { QMetaObject::invokeMethod(d, "reject", Qt::QueuedConnection); });
  w->ScanToLibrary();
  EXPECT_TRUE(boxes.texts().isEmpty());  // cancelling the choice is no failure
  saneBackends("");
  w->ScanToLibrary();
  EXPECT_EQ(boxes.texts(), QStringList({"Scanning failed."}));
  EXPECT_EQ(namesIn(pics).size(), 1);
}
