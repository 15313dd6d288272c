#include "updater/frmUpdate.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "updater/Mainfrm.h"
#include "updater/modUpdate.h"
#include "updater/signing.h"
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
#include <QLabel>
#include <QProgressBar>
#include <QSaveFile>
#include <QStatusBar>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace upd {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// An error of a run, reported once by the run's handler.
struct UpdateError {
  bool connecting = false;  // "Error Connecting"; otherwise "Error Updating"
  int number = 0;
  QString description;
};

UpdateError connectingError() { return UpdateError{true, 13, QStringLiteral("Type mismatch")}; }
UpdateError updatingError(int number, const QString& description) { return UpdateError{false, number, description}; }

constexpr int kErrSubscript = 9;
constexpr int kErrBadName = 52;
constexpr int kErrNotFound = 53;
constexpr int kErrDiskFull = 61;
constexpr int kErrPermission = 70;
constexpr int kErrPathNotFound = 76;
// A file that is not the one the signed list describes.
constexpr int kErrNotVerified = 1001;

// The error of a failed file operation, from the system's own reason.
UpdateError fileError(const QString& path, int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return updatingError(kErrPermission, QStringLiteral("Permission denied: ") + path);
    case ENOSPC:
    case EDQUOT:
      return updatingError(kErrDiskFull, QStringLiteral("Disk full: ") + path);
    case ENOENT:
    case ENOTDIR:
      return updatingError(kErrPathNotFound, QStringLiteral("Path not found: ") + path);
    default:
      return updatingError(75, QStringLiteral("Path/File access error: ") + path);
  }
}

void showError(const UpdateError& e) {
  if (e.connecting) {
    MsgBox(QStringLiteral("The program encountered difficulties with the Internet") + kCrLf +
               QStringLiteral("connection. Please try this operation again later."),
           vb::vbCritical, QStringLiteral("Error Connecting"));
    return;
  }
  const QString number = QString::number(e.number);
  MsgBox(QStringLiteral("Error #") + number + QStringLiteral(" (") + e.description + QStringLiteral(") was encountered") +
             kCrLf + QStringLiteral("during the update process.") + kCrLf + kCrLf +
             QStringLiteral("This data has been copied to your ClipBoard"),
         vb::vbCritical, QStringLiteral("Error Updating"));
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  clipboard->setText(QStringLiteral("Error #") + number + QStringLiteral(" - ") + e.description + QLatin1Char('.'));
}

QString localList() { return UpdaterFolder() + QStringLiteral("/v.dat"); }
QString signatureOf(const QString& list) { return list + QStringLiteral(".sig"); }

void writeWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw fileError(path, errno);
}

QByteArray readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw updatingError(kErrNotFound, QStringLiteral("File not found: ") + path);
  return file.readAll();
}

// Reads this installation's list; a list with a version that is not a number is
// started afresh, as if there were none.
VersionList readLocalList() {
  for (int attempt = 0;; ++attempt) {
    if (!upd::FileExists(localList())) writeWhole(localList(), QByteArrayLiteral("0.0.0"));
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

// The other side's list, refused unless it is signed with the installation's key.
VersionList readOfferedList(const QByteArray& bytes, const QByteArray& signature) {
  const QString key = ReadUpdaterSetting(QStringLiteral("UPDATEKEY"));
  if (!VerifySignature(bytes, signature, key)) {
    qWarning("updater: the version list is not signed with this installation's key");
    throw connectingError();
  }
  VersionList list;
  ListError error;
  if (!ReadVersionList(bytes, &list, &error)) {
    if (error.fault == ListFault::NotNumeric || error.fault == ListFault::BadHash) throw connectingError();
    throw updatingError(kErrSubscript, QStringLiteral("Subscript out of range"));
  }
  // Every line must stay inside this installation before anything is fetched.
  for (const Component& c : list.components) {
    if (!IsPlainFileName(c.name) || ComponentTarget(c, UpdaterFolder()).isEmpty())
      throw updatingError(kErrBadName, QStringLiteral("Bad file name or number: ") + c.name + QLatin1Char(',') +
                                           c.versionText + QLatin1Char(',') + c.destination +
                                           (c.hasFolder ? QLatin1Char(',') + c.folder : QString()));
  }
  return list;
}

QString installedPath(const Component& c) {
  return IsMainProgramComponent(c.name) ? mainExePath : ComponentTarget(c, UpdaterFolder());
}

// Names that the installation runs as programs.
bool namesProgram(const QString& target) {
  const QString base = QFileInfo(target).fileName();
  return base == QLatin1String("vexa") || base == QLatin1String("Updater") || base == QLatin1String("Brisa1") ||
         base == QFileInfo(mainExePath).fileName() || base.endsWith(QLatin1String(".sh"));
}

// Files fetched or copied in full and verified, put in place together at the end.
class Staging {
 public:
  Staging() : m_dir(UpdaterFolder() + QStringLiteral("/.update-XXXXXX")) {
    if (!m_dir.isValid()) throw fileError(UpdaterFolder(), errno);
  }
  QString newFile() { return m_dir.filePath(QString::number(m_files.size())); }
  void add(const QString& staged, const QString& target) { m_files.push_back({staged, target}); }

  void commit(frmUpdate* window) {
    for (const auto& [staged, target] : m_files) {
      const QString folder = QFileInfo(target).absolutePath();
      if (!QDir().mkpath(folder)) throw fileError(folder, errno ? errno : ENOENT);
      struct stat st {};
      mode_t mode = 0644;
      if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        mode = st.st_mode & 07777;
      else if (namesProgram(target))
        mode = 0755;
      ::chmod(QFile::encodeName(staged).constData(), mode);
      if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0) {
        if (errno != EXDEV) throw fileError(target, errno);
        // Another file system (the main program on a network drive): copied whole.
        window->HardCopy(staged, target, window->lblStatus->text());
        ::chmod(QFile::encodeName(target).constData(), mode);
      }
      filesUpdated = true;
    }
    m_files.clear();
  }

 private:
  QTemporaryDir m_dir;
  std::vector<std::pair<QString, QString>> m_files;
};

}  // namespace

frmUpdate::frmUpdate() : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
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
  barStatus->setGeometry(8, 36, fraStatus->width() - 16, 20);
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

void frmUpdate::setPanel(int panel, const QString& text) { staPanel[panel - 1]->setText(text); }

void frmUpdate::closeEvent(QCloseEvent* event) {
  if (!updDone || m_running) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void frmUpdate::finish() {
  m_running = false;
  updDone = true;
  close();
}

void frmUpdate::FinishProgressBar() {
  for (int i = 1; i <= 100; ++i) {
    barStatus->setValue(i);
    QApplication::processEvents();
  }
}

bool frmUpdate::HardCopy(const QString& source, const QString& target, const QString& status, QByteArray* sha256) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) throw updatingError(kErrNotFound, QStringLiteral("File not found: ") + source);
  const qint64 length = in.size();
  lblStatus->setText(status);
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) throw fileError(target, errno);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QByteArray piece;
  qint64 copied = 0;
  for (;;) {
    piece = in.read(64 * 1024);
    if (piece.isEmpty()) break;
    if (out.write(piece) != piece.size()) throw fileError(target, errno ? errno : ENOSPC);
    hash.addData(piece);
    copied += piece.size();
    if (length > 0) barStatus->setValue(int(copied * 100 / length));
    QApplication::processEvents();
  }
  if (in.error() != QFileDevice::NoError || copied != length) {
    out.cancelWriting();
    return false;
  }
  if (!out.commit()) throw fileError(target, errno ? errno : EIO);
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
  show();
  QApplication::processEvents();
  updDone = true;
  lblStatus->setText(QStringLiteral("Getting software information..."));
  try {
    const VersionList local = readLocalList();
    setPanel(1, QStringLiteral("Current Version is ") + local.productText);
    lblStatus->setText(QStringLiteral("Checking for available updates..."));
    const QString sdat = UpdaterFolder() + QStringLiteral("/s.dat");
    QFile::remove(sdat);
    QApplication::processEvents();
    PauseSeconds(2);

    // The offered list and its signature.
    QByteArray listBytes, signature;
    if (web) {
      QTemporaryDir scratch(UpdaterFolder() + QStringLiteral("/.update-XXXXXX"));
      if (!scratch.isValid()) throw fileError(UpdaterFolder(), errno);
      lblStatus->setText(QStringLiteral("Checking version..."));
      auto fetchSmall = [&](const QString& name) {
        QFile file(scratch.filePath(name));
        if (!file.open(QIODevice::ReadWrite)) throw fileError(file.fileName(), errno);
        QByteArray sha;
        QString why;
        if (!DownloadFile(name, &file, &sha, [this](int p) { barStatus->setValue(p); }, &why)) {
          qWarning("updater: %s", qPrintable(why));
          throw connectingError();
        }
        file.seek(0);
        return file.readAll();
      };
      listBytes = fetchSmall(QStringLiteral("v.dat"));
      signature = fetchSmall(QStringLiteral("v.dat.sig"));
    } else {
      const QString offered = sourceFolder + QStringLiteral("/v.dat");
      if (!HardCopy(offered, sdat, QStringLiteral("Checking version...")))
        throw updatingError(kErrNotFound, QStringLiteral("File not found: ") + offered);
      FinishProgressBar();
      listBytes = readWhole(sdat);
      QFile sig(signatureOf(offered));
      if (sig.open(QIODevice::ReadOnly)) signature = sig.readAll();
    }
    QApplication::processEvents();
    PauseSeconds(1);
    const VersionList server = readOfferedList(listBytes, signature);
    if (web) writeWhole(sdat, listBytes);

    const std::vector<const Component*> fetch = ComponentsToFetch(local, server);
    const bool newerProduct = local.product < server.product;
    setPanel(2, QStringLiteral("Latest Version is ") + server.productText);
    if (fetch.empty() && !newerProduct) {
      MsgBox(web ? QStringLiteral("You currently have the latest version of the Tamro Virevoda Varid Software") + kCrLf +
                       QStringLiteral("and it's components. Please check back again in the future.")
                 : QStringLiteral("You currently have the latest version of the Tamro") + kCrLf +
                       QStringLiteral("and it's components. At this time, no update is necessary."),
             vb::vbInformation, QStringLiteral("No Update Available"));
    } else {
      const QString question =
          newerProduct ? QStringLiteral("There is an update available for the ") + product + kCrLf +
                             QStringLiteral(" from version ") + local.productText + QStringLiteral(" to version ") +
                             server.productText + kCrLf + kCrLf + QStringLiteral("Do you want to update your program now?")
                       : QStringLiteral("There is an update available for the component(s) of the ") + product +
                             QLatin1Char('.') + kCrLf + kCrLf + QStringLiteral("Do you want to update the components now?");
      if (MsgBox(question, vb::vbYesNo | vb::vbInformation, QStringLiteral("Update Available")) == vb::vbYes) {
        // Where the main program's own component goes must be known before any fetch.
        for (const Component* c : fetch)
          if (IsMainProgramComponent(c->name) && !IsInstalledMainProgram(mainExePath))
            throw updatingError(kErrNotFound, QStringLiteral("File not found: ") + mainExePath);
        updDone = false;
        Staging staging;
        for (const Component* c : fetch) {
          const QString status = QStringLiteral("Downloading ") + c->name + QStringLiteral("...");
          const QString staged = staging.newFile();
          QByteArray sha;
          if (web) {
            lblStatus->setText(status);
            QFile file(staged);
            if (!file.open(QIODevice::WriteOnly)) throw fileError(staged, errno);
            QString why;
            if (!DownloadFile(c->name, &file, &sha, [this](int p) { barStatus->setValue(p); }, &why)) {
              qWarning("updater: %s", qPrintable(why));
              throw connectingError();
            }
            if (!file.flush()) throw fileError(staged, errno ? errno : ENOSPC);
          } else if (!HardCopy(sourceFolder + QLatin1Char('/') + c->name, staged, status, &sha)) {
            throw updatingError(kErrNotFound, QStringLiteral("File not found: ") + sourceFolder + QLatin1Char('/') + c->name);
          }
          if (!c->sha256.isEmpty() && sha != c->sha256)
            throw updatingError(kErrNotVerified, c->name + QStringLiteral(" does not match the signed version list"));
          const QString target = installedPath(*c);
          // A script to run once is run only when the signed list vouches for its bytes.
          if (target == UpdaterFolder() + QStringLiteral("/runonce.sh") && !c->sha256.isEmpty())
            runonceDelivered = target;
          staging.add(staged, target);
          QApplication::processEvents();
        }
        staging.commit(this);
        barStatus->setValue(0);
        lblStatus->setText(QStringLiteral("Updating application..."));
        PauseSeconds(1);
        QApplication::processEvents();
        // The list just compared becomes this installation's list, with its signature
        // so that it can be passed on through a transfer folder.
        lblStatus->setText(QStringLiteral("Updating components..."));
        writeWhole(signatureOf(localList()), signature);
        writeWhole(localList(), listBytes);
        if (!web) FinishProgressBar();
        lblStatus->setText(QStringLiteral("Update process completed."));
        setPanel(1, QStringLiteral("Current Version is ") + server.productText);
        updDone = true;
        if (web) writeWhole(UpdaterFolder() + QStringLiteral("/updated.fl"), QByteArrayLiteral("True\r\n"));
      }
    }
  } catch (const UpdateError& e) {
    updDone = true;
    showError(e);
  }
  PauseSeconds(1);
  lblStatus->setText(QStringLiteral("Finalizing..."));
  if (!web) FinishProgressBar();
  PauseSeconds(2);
  QApplication::processEvents();
  finish();
}

void frmUpdate::storeupdates() {
  m_running = true;
  show();
  QApplication::processEvents();
  updDone = true;
  lblStatus->setText(QStringLiteral("Getting software information..."));
  FinishProgressBar();
  try {
    const VersionList list = readLocalList();
    setPanel(2, QStringLiteral("Transfer Init"));
    updDone = false;
    QString folder = targetFolder;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
    const QString into = folder == QLatin1String("/") ? folder : folder + QLatin1Char('/');
    bool complete = true;
    // Components go flat under their names, as the server keeps them, so that a
    // receive finds each where it looks.
    for (const Component& c : list.components) {
      if (c.name.isEmpty()) continue;
      const QString source = installedPath(c);
      if (!IsPlainFileName(c.name) || source.isEmpty())
        throw updatingError(kErrBadName, QStringLiteral("Bad file name or number: ") + c.name);
      if (!HardCopy(source, into + c.name, QStringLiteral("Uploading ") + source + QStringLiteral("..."))) {
        complete = false;
        break;
      }
      QApplication::processEvents();
    }
    if (complete) {
      barStatus->setValue(0);
      PauseSeconds(1);
      QApplication::processEvents();
      if (upd::FileExists(signatureOf(localList())))
        HardCopy(signatureOf(localList()), into + QStringLiteral("v.dat.sig"), QStringLiteral("Recording components..."));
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
  updDone = true;
  lblStatus->setText(QStringLiteral("Finalizing..."));
  FinishProgressBar();
  QApplication::processEvents();
  finish();
}

}  // namespace upd
