/*
 * Updates the installation, or copies it into a transfer folder, behind a small progress window.
 * runUpdate takes a signed version list from the server or a folder, compares it with the local
 * v.dat, asks the user, stages the files and commits them together; storeupdates copies the
 * installed files out with their list. Both work in the thread of the window and process events
 * between steps, so a click merely sets a flag that a later step looks at. Failures travel as
 * UpdateError to the catch of the run, and showError words them for the user.
 */
#include "updater/frmUpdate.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/updatejournal.h"
#include "platform/files/safewrite.h"
#include "updater/Mainfrm.h"
#include "updater/modUpdate.h"
#include "updater/signing.h"
#include "updater/staging.h"
#include "updater/updateerror.h"
#include "updater/versionlist.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QStorageInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace upd {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

constexpr int kErrOlder = 1002;

// The order of the cases matters: a cancelled run says nothing, and the plain access message is
// used only when no file was left in a changed state. With such files the error goes on to the
// detailed message, which lists them.
void showError(const UpdateError& e) {
  if (e.cancelled) return;
  if (e.fileAccess && e.notPutBack.isEmpty()) {
    MsgBox(QStringLiteral("An file access error occured. Make sure you are logged in ") + kCrLf +
           QStringLiteral("as the local machine administrator. Update cannot ") + kCrLf +
           QStringLiteral("be done unless you are the administrator"));
    return;
  }
  if (e.connecting) {
    MsgBox(QStringLiteral("The program encountered difficulties with the Internet") + kCrLf +
               QStringLiteral("connection. Please try this operation again later."),
           vb::vbCritical, QStringLiteral("Error Connecting"));
    return;
  }
  const QString number = QString::number(e.number);
  // Files a failure could not put back are named: until the update runs again the
  // installation is part old, part new.
  QString left;
  if (!e.notPutBack.isEmpty()) {
    left = QStringLiteral("These files could not be put back as they were:") + kCrLf;
    for (const QString& f : e.notPutBack) left += QDir::toNativeSeparators(f) + kCrLf;
    left += QStringLiteral("The installation needs the update again.") + kCrLf + kCrLf;
  }
  MsgBox(QStringLiteral("Error #") + number + QStringLiteral(" (") + e.description +
             QStringLiteral(") was encountered") + kCrLf + QStringLiteral("during the update process.") + kCrLf +
             kCrLf + left + QStringLiteral("This data has been copied to your ClipBoard"),
         vb::vbCritical, QStringLiteral("Error Updating"));
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  QString copied = QStringLiteral("Error #") + number + QStringLiteral(" - ") + e.description + QLatin1Char('.');
  if (!e.notPutBack.isEmpty())
    copied += QStringLiteral(" Not put back: ") + e.notPutBack.join(QStringLiteral(", ")) + QLatin1Char('.');
  clipboard->setText(copied);
}

QString localList() { return UpdaterFolder() + QStringLiteral("/v.dat"); }
QString signatureOf(const QString& list) { return list + QStringLiteral(".sig"); }

QByteArray readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw updatingError(kErrNotFound, QStringLiteral("File not found: ") + path);
  return file.readAll();
}

// Missing also stands for a file that exists but could not be examined or opened, for example for
// want of permission.
enum class Opened { Yes, Missing, NotAFile };

// Opens a file of a transfer folder so that it cannot hold the run: only a regular file
// is read (a link only when it leads to one), and opening it never waits.
Opened openRegular(const QString& path, QFile* file, qint64* size) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  // The kind is checked before opening, because opening a device can already have an effect and
  // opening a pipe can wait for its other end.
  if (::stat(name.constData(), &st) != 0) return Opened::Missing;
  if (!S_ISREG(st.st_mode)) return Opened::NotAFile;
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Opened::Missing;
  // The name may lead to something else by now, so the check is repeated on the descriptor itself.
  // The size is taken from it too and therefore belongs to the file that will be read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Opened::NotAFile;
  }
  if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Opened::Missing;
  }
  *size = st.st_size;
  return Opened::Yes;
}

UpdateError notAFile(const QString& path) {
  qWarning("updater: %s is not a regular file", qPrintable(path));
  return updatingError(75, QStringLiteral("Path/File access error: ") + path);
}

// An offered list or signature from a transfer folder: refused unread when it is
// longer than such a file can be.
QByteArray readOffered(const QString& path, qint64 limit) {
  QFile file;
  qint64 size = 0;
  const Opened opened = openRegular(path, &file, &size);
  if (opened == Opened::NotAFile) throw notAFile(path);
  // A missing file gives empty bytes instead of an error, so a folder without a signature gets as
  // far as the signature check in readOfferedList.
  if (opened != Opened::Yes) return QByteArray();
  if (size > limit) {
    qWarning("updater: %s is longer than it may be", qPrintable(path));
    throw connectingError();
  }
  // One byte more than allowed is requested to notice a file that grew after its size was taken:
  // with a limit of 100, getting 101 bytes means it is too long.
  const QByteArray bytes = file.read(limit + 1);
  if (bytes.size() > limit) throw connectingError();
  return bytes;
}

// An installation without a list is at least as new as its updater.
QByteArray ownVersion() {
  const QString own = QCoreApplication::applicationVersion();
  Version version;
  return ParseVersion(own, &version) == ListFault::None ? own.toLatin1() : QByteArrayLiteral("0.0.0");
}

// Reads this installation's list; a list with a version that is not a number is
// started afresh, as if there were none.
VersionList readLocalList() {
  // At most two passes: the first may delete a list with a non-numeric version, and the second
  // then writes a new one from ownVersion and reads it. Another fault, or the same one again, ends
  // in the exception and leaves the file where it is.
  for (int attempt = 0;; ++attempt) {
    if (!upd::FileExists(localList())) writeWhole(localList(), ownVersion());
    VersionList list;
    ListError error;
    if (ReadVersionList(readWhole(localList()), &list, &error)) return list;
    if (error.fault == ListFault::NotNumeric && attempt == 0) {
      QFile::remove(localList());
      continue;
    }
    throw updatingError(kErrSubscript, QStringLiteral("Subscript out of range"));
  }
}

// The other side's list, refused unless it is signed with the installation's key and
// every line of it can be installed as published.
OfferedUpdate readOfferedList(const QByteArray& bytes, const QByteArray& signature, const VersionList& local) {
  const QString key = ReadUpdaterSetting(QStringLiteral("UPDATEKEY"));
  // The signature is checked over the raw bytes before they are parsed, so nothing in an unsigned
  // list influences the run. The lengths come first, which keeps oversized input away from the
  // verification.
  if (bytes.size() > kMaxListBytes || signature.size() > kMaxSignatureBytes ||
      !VerifySignature(bytes, signature, key)) {
    qWarning("updater: the version list is not signed with this installation's key");
    throw connectingError();
  }
  OfferedUpdate offer;
  if (AcceptOfferedList(bytes, local, UpdaterFolder(), mainExePath, &offer)) return offer;
  // The faults that end in connectingError show the user the general connection message; where
  // there is a more exact reason, it goes to the log.
  switch (offer.fault) {
    case OfferFault::ShortLine: throw updatingError(kErrSubscript, QStringLiteral("Subscript out of range"));
    case OfferFault::BadTarget:
      throw updatingError(kErrBadName, QStringLiteral("Bad file name or number: ") + offer.faultLine);
    case OfferFault::Unsigned:
      qWarning("updater: the version list names a component without its SHA-256 or size");
      throw connectingError();
    case OfferFault::Older:
      throw updatingError(kErrOlder, QStringLiteral("Version ") + offer.list.productText +
                                         QStringLiteral(" is older than the installed version ") + local.productText);
    default: throw connectingError();
  }
}

UpdateError notAsListed(const QString& name) {
  return updatingError(kErrNotVerified, name + QStringLiteral(" does not match the signed version list"));
}

// The main program is found through mainExePath, as it need not lie under the updater's folder or
// bear the component's name. storeupdates takes an empty result as a bad name.
QString installedPath(const Component& c) {
  return IsMainProgramComponent(c.name) ? mainExePath : ComponentTarget(c, UpdaterFolder());
}

}  // namespace

frmUpdate::frmUpdate()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmUpdate"));
  setWindowTitle(QStringLiteral("   Tamro Virevoda Varid Updater"));
  setFixedSize(4755 / 15, 1620 / 15);
  fraStatus = new QGroupBox(this);
  fraStatus->setObjectName(QStringLiteral("fraStatus"));
  fraStatus->setGeometry(6, 2, width() - 12, 70);
  lblStatus = new QLabel(QStringLiteral("Checking for eligibility..."), fraStatus);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  lblStatus->setGeometry(8, 8, fraStatus->width() - 16, 22);
  barStatus = new QProgressBar(fraStatus);
  barStatus->setObjectName(QStringLiteral("barStatus"));
  barStatus->setRange(0, 100);
  barStatus->setValue(0);
  barStatus->setTextVisible(false);
  // The bar gives up 80 pixels to the button: in a group 305 pixels wide it runs from 8 to 217,
  // and Cancel starts at 225.
  barStatus->setGeometry(8, 36, fraStatus->width() - 16 - 80, 20);
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), fraStatus);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setGeometry(fraStatus->width() - 8 - 72, 34, 72, 24);
  cmdCancel->setEnabled(false);
  // The click only leaves a request. The fetch, the copy loop and throwIfCancelled look at it and
  // unwind from a place where stopping leaves no half-written target.
  connect(cmdCancel, &QPushButton::clicked, this, [this] {
    if (m_cancellable) m_cancelled = true;
  });
  staBar = new QStatusBar(this);
  staBar->setObjectName(QStringLiteral("staBar"));
  staBar->setSizeGripEnabled(false);
  staBar->setGeometry(0, height() - 24, width(), 24);
  for (int i = 0; i < 2; ++i) {
    staPanel[i] = new QLabel(staBar);
    staPanel[i]->setObjectName(QStringLiteral("staPanel%1").arg(i + 1));
    staBar->addWidget(staPanel[i], 1);
  }
}

void frmUpdate::showEvent(QShowEvent* event) {
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  QWidget::showEvent(event);
}

// Panels are counted from 1 as in their object names, so panel must be 1 or 2.
void frmUpdate::setPanel(int panel, const QString& text) { staPanel[panel - 1]->setText(text); }

void frmUpdate::closeEvent(QCloseEvent* event) {
  // While a run is under way its function is still on the stack and uses this window, so closing
  // is put off until finish has set both flags.
  if (!updDone || m_running) {
    // Closing asks a fetch to stop as Cancel does; the run then closes the window.
    if (m_cancellable) m_cancelled = true;
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void frmUpdate::setCancellable(bool cancellable) {
  m_cancellable = cancellable;
  cmdCancel->setEnabled(cancellable);
}

// A request counts only while cancelling is allowed, so this must be called before
// setCancellable(false) to have an effect.
void frmUpdate::throwIfCancelled() const {
  if (m_cancellable && m_cancelled) throw cancelledRun();
}

void frmUpdate::finish() {
  // Both flags must change before close(), or closeEvent would refuse it and the window would stay
  // open.
  m_running = false;
  updDone = true;
  close();
}

// Events are processed at each step so that the bar is seen moving; clicks are delivered during
// this time as well.
void frmUpdate::FinishProgressBar() {
  for (int i = 1; i <= 100; ++i) {
    barStatus->setValue(i);
    QApplication::processEvents();
  }
}

// Copies through an AtomicFile, so the target is replaced at commit and not while the pieces
// arrive. The hash is built from the very bytes being written, which saves a second read and
// leaves no gap between what was checked and what was stored. A negative size means that the
// length is not known beforehand. The result is false when the source could not be read to its
// end; other failures throw.
bool frmUpdate::HardCopy(const QString& source, const QString& target, const QString& status, QByteArray* sha256,
                         qint64 size) {
  QFile in;
  qint64 length = 0;
  const Opened opened = openRegular(source, &in, &length);
  if (opened == Opened::NotAFile) throw notAFile(source);
  if (opened != Opened::Yes) throw updatingError(kErrNotFound, QStringLiteral("File not found: ") + source);
  // A file of another length than the signed list gives is not the one it describes,
  // and is not read at all.
  if (size >= 0 && length != size) throw notAsListed(QFileInfo(source).fileName());
  lblStatus->setText(status);
  files::AtomicFile out(target);
  if (!out.open()) throw fileError(target, out.error());
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QByteArray piece;
  qint64 copied = 0;
  for (;;) {
    piece = in.read(64 * 1024);
    if (piece.isEmpty()) break;
    // The source may grow while it is read. With a size of 100000, a first piece of 65536 passes,
    // but a second full piece would make 131072, so the copy is dropped before that piece is
    // written.
    if (size >= 0 && copied + piece.size() > size) {
      out.discard();
      throw notAsListed(QFileInfo(source).fileName());
    }
    if (!out.write(piece)) throw fileError(target, out.error());
    hash.addData(piece);
    copied += piece.size();
    // A length of 0 would divide by zero if such a file still yielded data. For 65536 of 100000
    // bytes the bar shows 65.
    if (length > 0) barStatus->setValue(int(copied * 100 / length));
    QApplication::processEvents();
    if (m_cancellable && m_cancelled) {
      out.discard();
      throw cancelledRun();
    }
  }
  // An empty piece means either the end or a read error, so both the error state and the byte
  // count are needed to tell a full copy from a broken one.
  if (in.error() != QFileDevice::NoError || copied != length) {
    out.discard();
    return false;
  }
  if (!out.commit()) throw fileError(target, out.error());
  // The hash is handed over after the commit, so a caller does not get one for a copy that failed.
  if (sha256) *sha256 = hash.result();
  barStatus->setValue(100);
  QApplication::processEvents();
  PauseSeconds(1);
  return true;
}

void frmUpdate::doUpdate() { runUpdate(true); }
void frmUpdate::loadUpdates() { runUpdate(false); }

void frmUpdate::runUpdate(bool web) {
  // The product's name as each way of updating words its messages.
  const QString product = web ? QStringLiteral("Tamro Virevoda Varid Software") : QStringLiteral("Tamro");
  filesUpdated = false;
  runonceDelivered.clear();
  m_running = true;
  m_cancelled = false;
  show();
  QApplication::processEvents();
  // updDone turns false only while files are being fetched and put in place; until then m_running
  // alone keeps the window from closing.
  updDone = true;
  // One updater at a time: the lock is held until the run ends.
  const UpdateLock lock(UpdaterFolder());
  if (!lock.held()) {
    refuseSecondRun(lock);
    return;
  }
  lblStatus->setText(QStringLiteral("Getting software information..."));
  const FetchOptions fetchOptions{-1, [this](int p) { barStatus->setValue(p); }, [this] { return m_cancelled; }};
  // Fetches one file from the server into `into`; its hash goes to `sha256`.
  auto fetch = [&](const QString& name, QFile* into, QByteArray* sha256, qint64 maxBytes, qint64 exactBytes = -1) {
    // Each fetch works on its own copy of the options, so the limits for one file do not carry
    // over to the next.
    FetchOptions options = fetchOptions;
    options.maxBytes = maxBytes;
    options.exactBytes = exactBytes;
    QString why;
    const FetchResult result = DownloadFile(name, into, sha256, options, &why);
    if (result == FetchResult::Cancelled) throw cancelledRun();
    if (result != FetchResult::Done) {
      qWarning("updater: %s", qPrintable(why));
      throw connectingError();
    }
    // QFile buffers what it is given, so a full disk may show up only at this point. When errno
    // gives no reason, a full disk is assumed.
    if (!into->flush()) throw fileError(into->fileName(), errno ? errno : ENOSPC);
  };
  try {
    // What a killed run left is finished before anything is removed.
    const InterruptedUpdate interrupted = FinishInterruptedUpdates(UpdaterFolder(), mainExePath);
    if (interrupted.outcome != InterruptedUpdate::None)
      MsgBox(InterruptedUpdateText(interrupted),
             interrupted.outcome == InterruptedUpdate::NotPutBack ? vb::vbCritical : vb::vbInformation,
             QString::fromLatin1(kInterruptedUpdateTitle));
    removeLeftovers();
    // The list is read after an interrupted update has been dealt with, because v.dat is itself
    // one of the files an update replaces.
    const VersionList local = readLocalList();
    setPanel(1, QStringLiteral("Current Version is ") + local.productText);
    lblStatus->setText(QStringLiteral("Checking for available updates..."));
    const QString sdat = UpdaterFolder() + QStringLiteral("/s.dat");
    // A list left by an earlier run goes first, so that it cannot be taken for this run's offer if
    // the run stops early.
    QFile::remove(sdat);
    setCancellable(true);
    QApplication::processEvents();
    PauseSeconds(2);
    throwIfCancelled();

    // The offered list and its signature.
    QByteArray listBytes, signature;
    if (web) {
      // The directory is removed when this block ends, also when a fetch throws; by then both
      // files have been read into memory.
      QTemporaryDir scratch(UpdaterFolder() + QStringLiteral("/.update-XXXXXX"));
      if (!scratch.isValid()) throw fileError(UpdaterFolder(), errno);
      lblStatus->setText(QStringLiteral("Checking version..."));
      auto fetchSmall = [&](const QString& name, qint64 maxBytes) {
        QFile file(scratch.filePath(name));
        if (!file.open(QIODevice::ReadWrite)) throw fileError(file.fileName(), errno);
        QByteArray sha;
        fetch(name, &file, &sha, maxBytes);
        // The fetch leaves the position at the end of what it wrote, so without going back to the
        // start readAll would return nothing.
        file.seek(0);
        return file.readAll();
      };
      listBytes = fetchSmall(QStringLiteral("v.dat"), kMaxListBytes);
      signature = fetchSmall(QStringLiteral("v.dat.sig"), kMaxSignatureBytes);
    } else {
      const QString offered = sourceFolder + QStringLiteral("/v.dat");
      // HardCopy gets no size for this file and would copy any length, hence the check beforehand.
      // A missing file has size 0 here, passes, and is reported by HardCopy.
      if (QFileInfo(offered).size() > kMaxListBytes) {
        qWarning("updater: %s is longer than a version list may be", qPrintable(offered));
        throw connectingError();
      }
      if (!HardCopy(offered, sdat, QStringLiteral("Checking version...")))
        throw updatingError(kErrNotFound, QStringLiteral("File not found: ") + offered);
      FinishProgressBar();
      // The list is read from the copy in s.dat, so what happens to the folder's v.dat afterwards
      // no longer matters.
      listBytes = readOffered(sdat, kMaxListBytes);
      signature = readOffered(signatureOf(offered), kMaxSignatureBytes);
    }
    QApplication::processEvents();
    PauseSeconds(1);
    throwIfCancelled();
    const OfferedUpdate offer = readOfferedList(listBytes, signature, local);
    const VersionList& server = offer.list;
    // In a web run s.dat is written only once the list has been accepted; a folder run already
    // made it by copying.
    if (web) writeWhole(sdat, listBytes);

    setPanel(2, QStringLiteral("Latest Version is ") + server.productText);
    // Cancel is off while a message box is open, since the answer given there decides whether the
    // run goes on.
    setCancellable(false);
    // Both conditions are needed: components can change without a new product version, and a new
    // product version can come without files to fetch. In the second case the update replaces just
    // the list and its companions.
    if (offer.fetch.empty() && !offer.newerProduct) {
      MsgBox(web ? QStringLiteral("You currently have the latest version of the Tamro Virevoda Varid Software") +
                       kCrLf + QStringLiteral("and it's components. Please check back again in the future.")
                 : QStringLiteral("You currently have the latest version of the Tamro") + kCrLf +
                       QStringLiteral("and it's components. At this time, no update is necessary."),
             vb::vbInformation, QStringLiteral("No Update Available"));
    } else {
      const QString question =
          offer.newerProduct
              ? QStringLiteral("There is an update available for the ") + product + kCrLf +
                    QStringLiteral(" from version ") + local.productText + QStringLiteral(" to version ") +
                    server.productText + kCrLf + kCrLf + QStringLiteral("Do you want to update your program now?")
              : QStringLiteral("There is an update available for the component(s) of the ") + product +
                    QLatin1Char('.') + kCrLf + kCrLf + QStringLiteral("Do you want to update the components now?");
      if (MsgBox(question, vb::vbYesNo | vb::vbInformation, QStringLiteral("Update Available")) == vb::vbYes) {
        // Where the main program's own component goes must be known before any fetch.
        for (const Component& c : offer.fetch)
          if (IsMainProgramComponent(c.name) && !IsInstalledMainProgram(mainExePath))
            throw updatingError(kErrNotFound, QStringLiteral("File not found: ") + mainExePath);
        // Every byte to fetch is known from the signed list: it must fit before the
        // first is fetched.
        qint64 needed = 0;
        // The sum stops at LLONG_MAX instead of overflowing. If needed is 10 below that limit and
        // a file has 20 bytes, 20 is more than the 10 left, so needed becomes LLONG_MAX and the
        // test for space fails as it should.
        for (const Component& c : offer.fetch) needed = c.size > LLONG_MAX - needed ? LLONG_MAX : needed + c.size;
        const QStorageInfo disk(UpdaterFolder());
        // When the free space cannot be determined the test is skipped, and a full disk is then
        // noticed while writing.
        if (disk.isValid() && disk.bytesAvailable() >= 0 && needed > disk.bytesAvailable())
          throw updatingError(kErrDiskFull, QStringLiteral("Disk full: ") + UpdaterFolder());
        updDone = false;
        setCancellable(true);
        Staging staging;
        // Every file is fetched and checked against the signed list before any is
        // put in place.
        for (size_t i = 0; i < offer.fetch.size(); ++i) {
          const Component& c = offer.fetch[i];
          const QString status = QStringLiteral("Downloading ") + c.name + QStringLiteral("...");
          const QString staged = staging.newFile();
          QByteArray sha;
          if (web) {
            lblStatus->setText(status);
            QFile file(staged);
            if (!file.open(QIODevice::WriteOnly)) throw fileError(staged, errno);
            // The listed size is passed both as the upper limit and as the exact length expected.
            fetch(c.name, &file, &sha, c.size, c.size);
          } else if (!HardCopy(sourceFolder + QLatin1Char('/') + c.name, staged, status, &sha, c.size)) {
            throw updatingError(kErrNotFound,
                                QStringLiteral("File not found: ") + sourceFolder + QLatin1Char('/') + c.name);
          }
          // This covers both ways of updating: the right length alone does not prove the right
          // content. A mismatch ends the run while the installed files are still untouched.
          if (sha != c.sha256) throw notAsListed(c.name);
          // targets and fetch run in parallel, so the same index must be used for both.
          staging.add(staged, offer.targets[i], c.sha256);
          QApplication::processEvents();
          throwIfCancelled();
        }
        // From here on files of the installation are replaced, and a stop halfway would mix old
        // and new ones. The check at the end of the loop was the last chance to cancel.
        setCancellable(false);
        barStatus->setValue(0);
        lblStatus->setText(QStringLiteral("Updating application..."));
        PauseSeconds(1);
        QApplication::processEvents();
        // The list just compared becomes this installation's list, with its signature
        // so that it can be passed on through a transfer folder; it goes in last.
        lblStatus->setText(QStringLiteral("Updating components..."));
        staging.addBytes(signature, signatureOf(localList()));
        if (web) staging.addBytes(QByteArrayLiteral("True\r\n"), UpdaterFolder() + QStringLiteral("/updated.fl"));
        // As long as the old list is in place, the installation still counts as the old version
        // and can be offered the update again.
        staging.addBytes(listBytes, localList());
        staging.commit();
        // Reached only when commit did not throw. An update that brings nothing but a newer list
        // leaves this false.
        filesUpdated = !offer.fetch.empty();
        // A script to run once runs only now that the whole update is in place; the
        // signed list vouched for its bytes.
        const QString runonce = UpdaterFolder() + QStringLiteral("/runonce.sh");
        // The script must be among this update's targets; one that merely lies in the folder from
        // earlier is not handed over.
        if (offer.targets.contains(runonce)) runonceDelivered = runonce;
        if (!web) FinishProgressBar();
        lblStatus->setText(QStringLiteral("Update process completed."));
        setPanel(1, QStringLiteral("Current Version is ") + server.productText);
        updDone = true;
      }
    }
  } catch (const UpdateError& e) {
    // Refused lists, failed fetches and cancelled runs all arrive here, and then share the ending
    // below with successful runs so that the window closes in each case.
    updDone = true;
    setCancellable(false);
    showError(e);
  }
  setCancellable(false);
  PauseSeconds(1);
  lblStatus->setText(QStringLiteral("Finalizing..."));
  if (!web) FinishProgressBar();
  PauseSeconds(2);
  QApplication::processEvents();
  finish();
}

void frmUpdate::refuseSecondRun(const UpdateLock& lock) {
  // A lock can be missing for want of access to the folder or because another updater holds it,
  // and the user needs different advice for each. Callers return right after this method, so it
  // has to close the window itself.
  if (lock.openError() == EACCES || lock.openError() == EPERM || lock.openError() == EROFS) {
    showError(fileError(UpdaterFolder(), lock.openError()));
  } else {
    MsgBox(QStringLiteral("An update of this installation is already running.") + kCrLf +
               QStringLiteral("Nothing was changed. Please wait until it has finished."),
           vb::vbExclamation, QStringLiteral("Update Already Running"));
  }
  finish();
}

// The counterpart of the folder update: what is written here is what runUpdate(false) reads on
// another installation. Cancelling is not enabled at any point, so HardCopy runs through and a
// request to close the window is ignored.
void frmUpdate::storeupdates() {
  m_running = true;
  show();
  QApplication::processEvents();
  updDone = true;
  const UpdateLock lock(UpdaterFolder());
  if (!lock.held()) {
    refuseSecondRun(lock);
    return;
  }
  lblStatus->setText(QStringLiteral("Getting software information..."));
  FinishProgressBar();
  try {
    const VersionList list = readLocalList();
    setPanel(2, QStringLiteral("Transfer Init"));
    updDone = false;
    QString folder = targetFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    // Exactly one slash ends the path: "/media/disk//" is cut to "/media/disk" and becomes
    // "/media/disk/", while "/" stays as it is and does not turn into "//".
    const QString into = folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    bool complete = true;
    // Components go flat under their names, as the server keeps them, so that a
    // receive finds each where it looks.
    for (const Component& c : list.components) {
      if (c.name.isEmpty()) continue;
      const QString source = installedPath(c);
      // The name is appended to the folder's path, so it has to be a plain file name to land
      // directly in that folder.
      if (!IsPlainFileName(c.name) || source.isEmpty())
        throw updatingError(kErrBadName, QStringLiteral("Bad file name or number: ") + c.name);
      if (!HardCopy(source, into + c.name, QStringLiteral("Uploading ") + source + QStringLiteral("..."))) {
        complete = false;
        break;
      }
      QApplication::processEvents();
    }
    // The signature and the list follow the components, so a run that stopped early does not put a
    // new list beside files it failed to copy.
    if (complete) {
      barStatus->setValue(0);
      PauseSeconds(1);
      QApplication::processEvents();
      // The signature is optional here: a list that readLocalList started afresh has none until an
      // update brings one.
      if (upd::FileExists(signatureOf(localList())))
        HardCopy(signatureOf(localList()), into + QStringLiteral("v.dat.sig"),
                 QStringLiteral("Recording components..."));
      if (HardCopy(localList(), into + QStringLiteral("v.dat"), QStringLiteral("Recording components..."))) {
        lblStatus->setText(QStringLiteral("Upload process completed."));
        setPanel(1, QStringLiteral("Transfer Done"));
        updDone = true;
        FinishProgressBar();
        PauseSeconds(2);
      }
    }
  } catch (const UpdateError& e) {
    updDone = true;
    showError(e);
  }
  // Also covers a copy that ended early without an exception, where updDone is still false.
  updDone = true;
  lblStatus->setText(QStringLiteral("Finalizing..."));
  FinishProgressBar();
  QApplication::processEvents();
  finish();
}

}  // namespace upd
