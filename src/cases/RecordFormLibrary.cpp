/*
 * Gives a record window its document and picture library: opening, stepping through, adding and
 * scanning files that belong to the current record. One pair of shared flags picks the documents
 * or the pictures half, and the folder and the file picker follow it, so the half must be set
 * before any other command runs. Opening and stepping end in ShowLibraryFile, which leaves the
 * result in shared variables and shows the viewer. Picked and scanned files both end in the
 * three-argument AddToLibrary, which copies the file and reports the outcome.
 */
#include "cases/RecordForm.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "documents/Library.h"
#include "documents/LibraryScan.h"
#include "platform/scan/scanner.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QMenu>
#include <algorithm>
#include <cerrno>

// =================================================================================
// Library commands of every record window: Docs, Pics, their pop-up menu, Add to
// Library, scanning, and the viewer's Previous and Next. The window's descriptor names
// the library code, the record key and the documents folder; the numbering, lookup and
// copy rules are the library component's.
// =================================================================================
void RecordForm::buildLibraryCommands() {
  medit = new QMenu(QStringLiteral("&Edit"), this);
  medit->setObjectName(QStringLiteral("medit"));
  QAction* loadp =
      addCommand(medit, "loadp",
                 m_desc.addsToLibraryFromMenu ? QStringLiteral("Add to Library..") : QStringLiteral("Add to Library"));
  medit->addSeparator()->setObjectName(QStringLiteral("sep9"));
  QAction* nextFile = addCommand(medit, "nextFile", QStringLiteral("Next Library File"));
  QAction* prevfile = addCommand(medit, "prevfile", QStringLiteral("Previous File"));
  if (m_desc.addsToLibraryFromMenu) connect(loadp, &QAction::triggered, this, [this] { loadp_Click(); });
  connect(nextFile, &QAction::triggered, this, [this] { NextDoc(); });
  connect(prevfile, &QAction::triggered, this, [this] { PrevDoc(); });
  // The half is chosen on the press, whichever button it is, so the pop-up's entries work on the
  // half whose button was pressed last.
  connect(IDoc, &TulnXPButton::MouseDown, this, [this](int& button, int&, float&, float&) { IDoc_MouseDown(button); });
  connect(IPic, &TulnXPButton::MouseDown, this, [this](int& button, int&, float&, float&) { IPic_MouseDown(button); });
  connect(IDoc, &TulnXPButton::Click, this, &RecordForm::IDoc_Click);
  connect(IPic, &TulnXPButton::Click, this, &RecordForm::IPic_Click);
}

namespace {
// The two flags are kept opposite: libraryFolder reads the first and the file picker reads the
// second, so setting one alone would offer pictures for the documents folder.
void setLibraryHalf(bool documents) {
  libraryDocMode = documents;
  libraryPicMode = !documents;
}
}  // namespace

void RecordForm::IDoc_MouseDown(int button) {
  setLibraryHalf(true);
  if (button == 2) medit->popup(QCursor::pos());
}

void RecordForm::IPic_MouseDown(int button) {
  setLibraryHalf(false);
  if (button == 2) medit->popup(QCursor::pos());
}

void RecordForm::IDoc_Click() { showFirstLibraryFile(true); }
void RecordForm::IPic_Click() { showFirstLibraryFile(false); }

// The descriptor's own code wins; otherwise the library's table is searched by window code, and a
// window listed in neither gets an empty code.
QString RecordForm::libraryCode() const {
  if (!m_desc.libraryCode.isEmpty()) return m_desc.libraryCode;
  const library::WindowLibrary* row = library::windowByCode(m_desc.windowCode);
  return row ? QString::fromLatin1(row->code) : QString();
}

QString RecordForm::libraryKey() const {
  if (m_desc.libraryKey) return m_desc.libraryKey(this);
  // The key is the number as the window shows it, unchanged: the library's names were
  // made from it.
  return m_desc.windowCode == kCaseWindow ? controlText(box(1)) : m_case;
}

QString RecordForm::libraryFolder() const {
  return library::folderPath(libraryDocMode ? m_desc.documentsFolder : QStringLiteral("pics"));
}

void RecordForm::showFirstLibraryFile(bool documents) {
  setLibraryHalf(documents);
  QDir().mkpath(libraryFolder());  // as the other halves of the library have theirs
  // File 1 may have been erased while later ones remain: the first that exists opens.
  int first = 1;
  // With a refused key, a failed listing or an empty one, number 1 is kept and ShowLibraryFile
  // does the reporting.
  const QString key = libraryKey();
  if (library::keyRefusal(key).isEmpty()) {
    const library::Listing listing = library::list({libraryFolder(), libraryCode(), key});
    if (!listing.error.failed() && !listing.files.empty()) {
      // The search starts from a listed number, not from 1, which would win every comparison:
      // files 4, 2 and 7 must give 2. The listing's order is not relied on.
      first = listing.files.front().first;
      for (const auto& [number, name] : listing.files) first = std::min(first, number);
    }
  }
  ShowLibraryFile(first);
}

namespace {
// The library viewer, when it is open: its Add and Scan dialogs and messages belong to
// it, and it stays in front of the record window afterwards.
QWidget* openViewer() { return PicView::exists() && PicView::existing()->isVisible() ? PicView::existing() : nullptr; }

// Does nothing when no viewer is visible, so callers need not check whether the command came from
// the viewer or from the window.
void bringViewerBack() {
  if (QWidget* viewer = openViewer()) {
    viewer->raise();
    viewer->activateWindow();
  }
}

// Every picture format the program reads, for the picture filter of Add.
QString pictureFilter() {
  QStringList patterns;
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
  // Lowercasing can turn two reported formats into the same pattern.
  patterns.removeDuplicates();
  return QStringLiteral("Pictures (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}
}  // namespace

// A step that finds no file resets the number to 0 in ShowLibraryFile, so the following Next tries
// file 1 again.
void RecordForm::NextDoc() {
  ++libraryFileNumber;
  ShowLibraryFile(libraryFileNumber);
}

void RecordForm::PrevDoc() {
  // Never goes below 1: from 1, or from the 0 of a failed lookup, Previous shows file 1.
  libraryFileNumber = std::max(1, libraryFileNumber - 1);
  ShowLibraryFile(libraryFileNumber);
}

// A refused key stops here with a message and leaves the viewer and the shared number alone. A
// number without a file still opens the viewer, with an empty workPath.
void RecordForm::ShowLibraryFile(int number) {
  const QString key = libraryKey();
  if (const QString refusal = library::keyRefusal(key); !refusal.isEmpty()) {
    library::showLibraryError({refusal});
    return;
  }
  const QString folder = libraryFolder();
  QDir().mkpath(folder);
  libraryFileNumber = number;
  library::Error error;
  const QString found = library::lookup({folder, libraryCode(), key}, number, &error);
  library::showLibraryError(error);
  // The shared prefix, path and number must be complete before showp. This window is then named as
  // opener, so that the viewer's Add, Scan, Next and Previous come back to this record.
  libraryPrefix = folder + QLatin1Char('/');
  workPath = found;
  if (found.isEmpty()) libraryFileNumber = 0;
  PicView* viewer = PicView::instance();
  viewer->setOpener(this, this);
  viewer->showp();
}

// True means stop, and the user has already been told why, so callers return without a message of
// their own.
bool RecordForm::refuseLibraryWrite(const QString& key) {
  if (readOnlyUser) {
    MsgBox(QStringLiteral("Your user role allows you to view the library only."), vb::vbExclamation,
           QStringLiteral(" Library"));
    return true;
  }
  const QString refusal = library::keyRefusal(key);
  library::showLibraryError({refusal});
  return !refusal.isEmpty();
}

void RecordForm::AddToLibrary() {
  // With the flag still set, loadp_Click would go to the scanner instead of asking for a file.
  libraryScanning = false;
  loadp_Click();
}

void RecordForm::loadp_Click() {
  const QString key = libraryKey();
  if (libraryScanning) {
    ScanToLibrary();
    return;
  }
  // Asked before the picker opens, so nobody chooses a file just to be refused. AddToLibrary
  // checks again because it can be called directly.
  if (refuseLibraryWrite(key)) {
    dialogAnswer = true;
    return;
  }
  // Patterns match in any letter case: cameras write ".JPG".
  const bool pictures = libraryPicMode;
  QWidget* owner = openViewer();
  QFileDialog picker(owner ? owner : this, pictures ? QStringLiteral("Load a picture") : QStringLiteral("Load a File"));
  picker.setNameFilters(
      {pictures ? pictureFilter() : QStringLiteral("Files (*.doc *.txt *.pdf)"), QStringLiteral("All Files (*)")});
  picker.setFileMode(QFileDialog::ExistingFile);
  // Qt's own dialog is used because the case-insensitive filter set below acts on its file list.
  // ReadOnly keeps the user from renaming or deleting files while picking.
  picker.setOption(QFileDialog::DontUseNativeDialog, true);
  picker.setOption(QFileDialog::ReadOnly, true);
  picker.setFilter(picker.filter() & ~QDir::CaseSensitive);
  QString source;
  if (picker.exec() == QDialog::Accepted && !picker.selectedFiles().isEmpty()) source = picker.selectedFiles().first();
  if (source.isEmpty()) {
    dialogAnswer = true;
    bringViewerBack();
    return;
  }
  AddToLibrary(key, source);
  // False says that a file was picked, not that it was stored: a failed copy has been reported by
  // AddToLibrary and ends here too.
  dialogAnswer = false;
}

bool RecordForm::AddToLibrary(const QString& key, const QString& source, bool scanned) {
  if (refuseLibraryWrite(key)) return false;
  const QString folder = libraryFolder();
  libraryPrefix = folder + QLatin1Char('/');
  // A scanned page is passed with the extension "bmp", a picked file with none given.
  const library::Added added =
      library::add({folder, libraryCode(), key}, source, scanned ? QStringLiteral("bmp") : QString());
  if (added.error.failed()) {
    // A failure without a system error number is shown as EIO, so the message never reads "Error
    // 0".
    MsgBox(QStringLiteral("Error ") + QString::number(added.error.code ? added.error.code : EIO) +
               QStringLiteral(" occured during copying the file. ") + QStringLiteral("\r\n") +
               QStringLiteral("The file may fail to copy into the library."),
           vb::vbCritical, QStringLiteral(" File copy failed"));
    return false;
  }
  // The new file becomes the current one, so Next and Previous continue from it: after storing
  // number 5, Next asks for 6.
  libraryFileNumber = added.number;
  workPath = added.path;
  bringViewerBack();  // the message goes over the viewer, not over this window
  if (scanned)
    MsgBox(QStringLiteral("Scanned image added to collection."), vb::vbInformation,
           QStringLiteral(" Image Added to Library"));
  else
    MsgBox(QDir::toNativeSeparators(source) + QStringLiteral(" added to collection."), vb::vbInformation,
           QStringLiteral(" File Added to Library"));
  // Raised a second time because closing the message can bring the record window to the front.
  bringViewerBack();
  return true;
}

// Follows the same path as a picked file once the page is in a temporary bitmap; the half set
// beforehand decides which folder receives it.
void RecordForm::ScanToLibrary() {
  const QString key = libraryKey();
  if (refuseLibraryWrite(key)) return;
  auto failed = [] {
    bringViewerBack();
    MsgBox(QStringLiteral("Scanning failed."));
    bringViewerBack();
  };
  if (!scan::available()) {
    failed();
    return;
  }
  // The flag is shared with other dialogs; a True left from an earlier one would look like a
  // cancelled scanner choice.
  dialogAnswer = false;
  QWidget* owner = openViewer();
  SelectImageSource(owner ? owner : this);
  if (dialogAnswer) {  // the scanner choice was cancelled: nothing failed
    bringViewerBack();
    return;
  }
  const QString file = TempFolderPath() + QStringLiteral("scan.bmp");
  QString why;
  if (library::acquirePage(file, &why) != 0) {
    failed();
    return;
  }
  AddToLibrary(key, file, true);
  // Removed whether or not the store succeeded, since the library keeps its own copy; after a
  // failure the page has to be scanned again.
  QFile::remove(file);
}
