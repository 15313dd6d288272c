/*
 * Hands links, documents and programs to the desktop, shows help pages, and reads the user, folder
 * and drive facts of the system. OpenWithBrowser and OpenLink sort their target first and then go
 * through OpenThroughDesktop, the one place where the test hook steps in. ShowHelpTopic offers a
 * topic to the registered handler before it uses the single help window. Hook, handler and window
 * live in function-local statics, while the results for other windows go into globals such as
 * defaultBrowserExe, tempFolder and currentUser. Calls that ask a desktop tool block the caller
 * until it answers or its time runs out.
 */
#include "common/services.h"

#include "common/msgbox.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Built on first use and returned by reference, so the setter can assign to it whatever the order
// of static initialisation.
DesktopOpenHook& desktopHook() {
  static DesktopOpenHook hook;
  return hook;
}

// The error a failed desktop open reports: "no program registered for the type".
constexpr int kNoAssociation = 31;
// Spent up to twice in OpenThroughDesktop, once for the start and once for the end, so a call can
// block for about 10 seconds.
constexpr int kOpenerWaitMs = 5000;  // how long the desktop's opener may take to answer

// File kinds that run code when the desktop opens them.
bool namesProgram(const QString& target) {
  // Lower case only, as the suffix is lowered before the lookup. Only the part after the last dot
  // counts: "setup.tar.run" is looked up as "run".
  static const QStringList programSuffixes = {
      QStringLiteral("exe"),     QStringLiteral("bat"),  QStringLiteral("com"), QStringLiteral("cmd"),
      QStringLiteral("msi"),     QStringLiteral("vbs"),  QStringLiteral("ps1"), QStringLiteral("lnk"),
      QStringLiteral("sh"),      QStringLiteral("bash"), QStringLiteral("csh"), QStringLiteral("ksh"),
      QStringLiteral("zsh"),     QStringLiteral("py"),   QStringLiteral("pl"),  QStringLiteral("rb"),
      QStringLiteral("jar"),     QStringLiteral("run"),  QStringLiteral("bin"), QStringLiteral("desktop"),
      QStringLiteral("appimage")};
  const QFileInfo fi(target);
  // Goes by the name alone, so a file that does not exist is still taken for a program when its
  // suffix is listed.
  if (programSuffixes.contains(fi.suffix().toLower())) return true;
  // The isFile test matters: folders carry the execute bit too, and would otherwise be refused as
  // programs.
  if (fi.isFile() && fi.isExecutable()) return true;
  if (fi.isFile()) {
    QFile f(target);
    // Finds a script that has neither a listed suffix nor the execute bit.
    if (f.open(QIODevice::ReadOnly) && f.read(2) == "#!") return true;
  }
  return false;
}

// Anything but http and https gives false, so OpenWithBrowser treats an ftp address as a file
// path.
bool isWebAddress(const QString& target) {
  const QUrl url(target.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A local path for a target written as a path or as a file: URL.
QString localPathOf(const QString& target) {
  const QUrl url(target);
  if (url.isLocalFile()) return url.toLocalFile();
  return target;
}

// The desktop entry's program, as an absolute path, or "".
QString programOfDesktopEntry(const QString& desktopId) {
  if (desktopId.isEmpty()) return QString();
  const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
  if (file.isEmpty()) return QString();
  QSettings entry(file, QSettings::IniFormat);
  const QString exec = entry.value(QStringLiteral("Desktop Entry/Exec")).toString();
  // Exec is a command line with placeholders: "/usr/bin/web %u" splits into two words, and only
  // the first names the program.
  QStringList words = QProcess::splitCommand(exec);
  if (words.isEmpty()) return QString();
  const QString program = words.first();
  // An absolute path must be executable as it stands; a bare name is looked up on the search path,
  // which gives "" when nothing is found.
  if (QDir::isAbsolutePath(program)) return QFileInfo(program).isExecutable() ? program : QString();
  return QStandardPaths::findExecutable(program);
}

// One line of a desktop tool's answer, or "" when the tool is missing or fails.
QString askDesktopTool(const QString& tool, const QStringList& arguments) {
  const QString path = QStandardPaths::findExecutable(tool);
  if (path.isEmpty()) return QString();
  QProcess p;
  p.start(path, arguments, QIODevice::ReadOnly);
  // Also false when the tool could not be started. The second wait lets the killed child end
  // before p is destroyed.
  if (!p.waitForFinished(3000)) {
    p.kill();
    p.waitForFinished(1000);
    return QString();
  }
  // The exit code means nothing after a crash, so the exit status is tested first.
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return QString();
  return QString::fromLocal8Bit(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The program registered for web pages, or "" (result code below 32 on failure).
QString FindDefaultBrowser(int& resultCode) {
  // The second question is asked whenever the first yields no usable program, also when an entry
  // was named but its program is not installed.
  QString program = programOfDesktopEntry(
      askDesktopTool(QStringLiteral("xdg-settings"), {QStringLiteral("get"), QStringLiteral("default-web-browser")}));
  if (program.isEmpty())
    program = programOfDesktopEntry(askDesktopTool(
        QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")}));
  // DefaultBrowserCommand only compares with 32, so 31 reads as failure and any value from 32 up
  // as success.
  resultCode = program.isEmpty() ? kNoAssociation : 42;
  return TrimAtNul(program);
}

// --------------------------------------------------------------------------------
// Help window
// --------------------------------------------------------------------------------
class HelpWindow : public QWidget {
 public:
  // Qt::Window keeps this a top-level window although it has a parent; the parent still deletes it
  // when it goes first.
  explicit HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    // Closing destroys the window, and the QPointer in helpWindow() then turns null, so the next
    // topic builds a new one.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle(QStringLiteral(" Help"));
    resize(640, 520);
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
    m_page = new QTextBrowser(this);
    m_page->setObjectName(QStringLiteral("page"));
    // The text browser opens external links through QDesktopServices itself, so these clicks do
    // not reach the hook of OpenThroughDesktop.
    m_page->setOpenExternalLinks(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_page);
    // m_contents is read at the click, so the button follows the latest showPage. It is empty when
    // the help folder has no index.html, and the button then does nothing.
    connect(contents, &QPushButton::clicked, this, [this]() {
      if (!m_contents.isEmpty()) m_page->setSource(QUrl::fromLocalFile(m_contents));
    });
    ConnectHelpPage(this, m_page, back, forward);
  }

  void showPage(const QString& page, const QString& contents) {
    m_contents = contents;
    m_page->setSource(QUrl::fromLocalFile(page));
  }

 private:
  QTextBrowser* m_page;
  QString m_contents;
};

// One help window at most is tracked here. A plain pointer would dangle once the user closes the
// window or its owner is deleted.
QPointer<HelpWindow>& helpWindow() {
  static QPointer<HelpWindow> w;
  return w;
}

// A folder is taken as it is; for anything else the file need not exist: "/opt/vexa/Quilla.chm"
// gives "/opt/vexa/help".
QString helpFolderOf(const QString& helpFile) {
  const QFileInfo fi(helpFile);
  if (fi.isDir()) return fi.absoluteFilePath();
  return fi.absolutePath() + QStringLiteral("/help");
}

}  // namespace

// --------------------------------------------------------------------------------
// Desktop
// --------------------------------------------------------------------------------
void setDesktopOpenHook(DesktopOpenHook hook) { desktopHook() = std::move(hook); }

QString BrowserMissingText() {
  return QStringLiteral("The browser selected cannot be found on your computer. Please contact your administrator.");
}

bool OpenThroughDesktop(const QUrl& url) {
  // A set hook replaces everything below, and its answer is passed on unchanged.
  if (desktopHook()) return desktopHook()(url);
  // QDesktopServices only says that the opener started; its exit status says whether a
  // handler took the address ("no method available" when there is no browser).
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return false;
  // The opener may outlive this call, so the process object is on the heap, frees itself through
  // the signals below, and belongs to the application in case neither signal comes.
  auto* process = new QProcess(qApp);
  process->setProgram(opener);
  process->setArguments({url.toString(QUrl::FullyEncoded)});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  // A process that fails to start never emits finished, so this is the only place that frees it.
  // Other errors are left to finished, which avoids acting twice.
  QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) process->deleteLater();
  });
  process->start();
  if (!process->waitForStarted(kOpenerWaitMs)) return false;
  // Some openers stay with the program they started: still running means it is open.
  if (!process->waitForFinished(kOpenerWaitMs)) return true;
  // The object is still there although finished has already asked for its deletion: deleteLater
  // takes effect only back in the event loop.
  return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

void OpenWithBrowser(const QString& target) {
  // Asking the desktop takes a score of child processes, so it waits for the first
  // link the user opens instead of holding up start-up.
  if (defaultBrowserExe.trimmed().isEmpty()) defaultBrowserExe = DefaultBrowserCommand();
  // DefaultBrowserCommand ends its answer with a blank, which has to go before the path is looked
  // up.
  const QString browser = defaultBrowserExe.trimmed();
  // Applies to documents as well as web addresses: without a browser nothing is opened here.
  if (browser.isEmpty() || !FileExists(browser)) {
    MsgBox(BrowserMissingText());
    return;
  }
  if (isWebAddress(target)) {
    if (!OpenThroughDesktop(QUrl(target.trimmed()))) MsgBox(BrowserMissingText());
    return;
  }

  // Checks use the resolved path, while messages show the target as the caller wrote it.
  const QString path = localPathOf(target);
  const QString cmd = target;
  // Comes before the existence checks, so a listed suffix such as .exe gets this refusal even when
  // no such file exists.
  if (namesProgram(path)) {
    MsgBox(QStringLiteral("The file ") + cmd +
           QStringLiteral(" is a program. Programs are not started from here; please contact your administrator."));
    return;
  }
  const QFileInfo fi(path);
  // The folder is tested before the file, so the user learns which part is wrong: for
  // "/data/x/a.pdf" without "/data/x" the path is reported, not the file.
  if (!fi.absoluteDir().exists()) {
    MsgBox(QStringLiteral("The path for ") + cmd + QStringLiteral(" cannot be found. Check parameter passed."));
    return;
  }
  if (!fi.exists()) {
    MsgBox(QStringLiteral("The file ") + cmd + QStringLiteral(" cannot be found. Check parameter passed."));
    return;
  }
  if (!fi.isReadable()) {
    MsgBox(QStringLiteral("You do not have permission to access ") + cmd +
           QStringLiteral(". It may be used or you have no executable rights."));
    return;
  }
  // Made absolute because a relative name in a file URL would lose the folder it is relative to.
  if (!OpenThroughDesktop(QUrl::fromLocalFile(fi.absoluteFilePath())))
    MsgBox(cmd + QStringLiteral(" generates error ") + QString::number(kNoAssociation) + QLatin1Char('.'));
}

void OpenLink(const QString& target) {
  // Override cursors stack, so this needs exactly one restore. That is why the branches below only
  // set ok and none returns early.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool ok = false;
  const QUrl asUrl(target.trimmed(), QUrl::StrictMode);
  const QString scheme = asUrl.scheme().toLower();
  static const QStringList linkSchemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                          QStringLiteral("mailto")};
  // A scheme that fits neither branch leaves ok false, and the link is reported as an error
  // without being opened.
  if (asUrl.isValid() && linkSchemes.contains(scheme)) {
    ok = OpenThroughDesktop(asUrl);
  } else if (asUrl.scheme().size() <= 1 || scheme == QLatin1String("file")) {
    // A path (a one-letter "scheme" is a drive letter, which no file here has).
    const QString path = localPathOf(target.trimmed());
    const QFileInfo fi(path);
    // A program is refused here as in OpenWithBrowser, but with the same general message as a file
    // that does not exist.
    ok = !path.isEmpty() && fi.exists() && !namesProgram(path) &&
         OpenThroughDesktop(QUrl::fromLocalFile(fi.absoluteFilePath()));
  }
  // Restored before the message, so that the box does not appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!ok) MsgBox(QStringLiteral("Error Opening Link to ") + target + QStringLiteral("\n\n"));
}

bool RunNamedProgram(const QString& absolutePath, const QStringList& arguments) {
  const QFileInfo fi(absolutePath);
  // Tested first because a relative name would depend on the current folder or the search path,
  // and another program of that name could start.
  if (!QDir::isAbsolutePath(absolutePath)) {
    MsgBox(QStringLiteral("The file ") + absolutePath + QStringLiteral(" cannot be found. Check parameter passed."));
    return false;
  }
  if (!fi.exists()) {
    // A clerk can do nothing about a parameter; the administrator can reinstall.
    MsgBox(QStringLiteral("The program ") + fi.fileName() + QStringLiteral(" is missing from the folder ") +
               QDir::toNativeSeparators(fi.absolutePath()) +
               QStringLiteral(".\nPlease ask your administrator to reinstall it."),
           vb::vbExclamation);
    return false;
  }
  // A folder also has execute bits, hence the isFile test.
  if (!fi.isFile() || !fi.isExecutable()) {
    MsgBox(QStringLiteral("You do not have permission to access ") + absolutePath +
           QStringLiteral(". It may be used or you have no executable rights."));
    return false;
  }
  // The program runs in its own folder and goes on when this one ends. True means that it started,
  // not that it succeeded.
  if (!QProcess::startDetached(absolutePath, arguments, fi.absolutePath())) {
    MsgBox(absolutePath + QStringLiteral(" generates error 2."));
    return false;
  }
  return true;
}

// --------------------------------------------------------------------------------
// Help
// --------------------------------------------------------------------------------
QString HelpTopicPage(const QString& helpFile, int context) {
  // Context 0 gives "index.html" and 12 gives "12.html". Only an existing file counts, so the
  // caller can fall back on "".
  const QString folder = helpFolderOf(helpFile);
  const QString page =
      folder + (context == 0 ? QStringLiteral("/index.html")
                             : QStringLiteral("/") + QString::number(context) + QStringLiteral(".html"));
  return QFileInfo(page).isFile() ? page : QString();
}

void ConnectHelpPage(QWidget* window, QTextBrowser* page, QAbstractButton* back, QAbstractButton* forward) {
  QObject::connect(back, &QAbstractButton::clicked, page, &QTextBrowser::backward);
  QObject::connect(forward, &QAbstractButton::clicked, page, &QTextBrowser::forward);
  QObject::connect(page, &QTextBrowser::backwardAvailable, back, &QAbstractButton::setEnabled);
  QObject::connect(page, &QTextBrowser::forwardAvailable, forward, &QAbstractButton::setEnabled);
  // The window is the context object, so the connection ends with it. A page titled "Parcels"
  // gives " Help - Parcels"; one without a title gives " Help".
  QObject::connect(page, &QTextBrowser::sourceChanged, window, [window, page]() {
    const QString title = page->documentTitle();
    window->setWindowTitle(title.isEmpty() ? QStringLiteral(" Help") : QStringLiteral(" Help - ") + title);
  });
  // The availability signals report changes only, and before the first page there is no history to
  // move in.
  back->setEnabled(false);
  forward->setEnabled(false);
}

namespace {
HelpTopicHandler& helpTopicHandler() {
  static HelpTopicHandler handler;
  return handler;
}
}  // namespace

// An empty handler is allowed and leaves ShowHelpTopic with the pages of the help folder.
void setHelpTopicHandler(HelpTopicHandler handler) { helpTopicHandler() = std::move(handler); }

void ShowHelpTopic(QWidget* owner, const QString& helpFile, int context) {
  // True from the handler means the topic is on screen; false falls through to the folder's pages.
  if (helpTopicHandler() && helpTopicHandler()(owner, helpFile, context)) return;
  const QString contents = HelpTopicPage(helpFile, 0);
  QString page = HelpTopicPage(helpFile, context);
  // A topic without a page of its own shows the contents; the message comes only when index.html
  // is absent too.
  if (page.isEmpty()) page = contents;
  if (page.isEmpty()) {
    MsgBox(QStringLiteral("The help pages cannot be found in ") + helpFolderOf(helpFile) + QLatin1Char('.'),
           vb::vbExclamation);
    return;
  }
  QPointer<HelpWindow>& w = helpWindow();
  // The window belongs to the owner it was made for and would go away with it, so another owner
  // needs a new one.
  if (w && w->parentWidget() != owner) {
    w->close();
    // Cleared by hand because deletion on close is deferred: the QPointer would still be set here,
    // and the dying window would be used again.
    w = nullptr;
  }
  if (!w) {
    w = new HelpWindow(owner);
    // Over its owner, not in the corner of the screen.
    const QWidget* over = owner ? owner->window() : nullptr;
    // Centres on the owner: with its centre at 800,500 and a window of 640 by 520, the corner
    // lands at 480,240. A hidden owner gives no useful position.
    if (over && over->isVisible()) w->move(over->frameGeometry().center() - QPoint(w->width() / 2, w->height() / 2));
  }
  w->showPage(page, contents);
  w->show();
  // An existing window may lie behind others, where show() alone would not bring it forward.
  w->raise();
  w->activateWindow();
}

// --------------------------------------------------------------------------------
// Folders, user, drives
// --------------------------------------------------------------------------------
QString BrowseForFolder(const QString& prompt) {
  QString folder =
      QFileDialog::getExistingDirectory(QApplication::activeWindow(), prompt, QString(), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return QString();
  folder = QDir::cleanPath(folder);
  return folder;  // cleanPath keeps "/" for the root and drops every other trailing "/"
}

// Keeps what precedes the first NUL character; text without one is returned whole.
QString TrimAtNul(const QString& text) {
  const int nul = text.indexOf(QChar(0));
  return nul < 0 ? text : text.left(nul);
}

QString TempFolderPath() {
  // The user's runtime folder is private already; the shared temporary folder gets a
  // folder of our own that nobody else may own or read.
  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // The variable may be unset or name something that is not a folder; both lead to the shared
  // temporary folder.
  if (base.isEmpty() || !QFileInfo(base).isDir()) base = QDir::tempPath();
  // The user id keeps accounts apart in a shared folder: id 1000 under /tmp gives
  // "/tmp/vexa-1000".
  const QString folder = base + QStringLiteral("/vexa-") + QString::number(getuid());
  const QByteArray native = QFile::encodeName(folder);
  ::mkdir(native.constData(), 0700);
  // The result of mkdir is not looked at, since the folder usually exists from an earlier run; the
  // state found here decides. lstat does not follow links, so a link under this name fails the
  // folder test even if it points at a folder.
  struct stat st {};
  if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
    // A folder found with group or other permissions is narrowed to its owner before use.
    if ((st.st_mode & 0077) != 0) ::chmod(native.constData(), 0700);
    return folder + QLatin1Char('/');
  }
  // Someone else holds the name: take a fresh private folder instead.
  QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/vexa-XXXXXX"));
  // mkdtemp writes the chosen name into the buffer, so pattern is decoded only after the call.
  // Each call that gets this far makes another folder.
  if (::mkdtemp(pattern.data())) return QFile::decodeName(pattern) + QLatin1Char('/');
  return QDir::tempPath() + QLatin1Char('/');
}

QString DefaultBrowserCommand() {
  int resultCode = 0;
  const QString program = FindDefaultBrowser(resultCode);
  // defaultBrowserFound is set on both outcomes, so it always matches the last lookup.
  if (resultCode >= 32) {
    defaultBrowserFound = true;
    return program + QLatin1Char(' ');
  }
  defaultBrowserFound = false;
  return QString();
}

void ReadSystemFolders() {
  // The nearest thing to the Windows folder: where the system keeps its programs.
  windowsFolder = QStringLiteral("/usr");
  tempFolder = TempFolderPath();
  // Each return of TempFolderPath ends in "/", so exactly that one character is removed.
  tempFolder.chop(1);
}

void ReadWindowsUser() {
  QString name;
  // The effective user id is looked up in the account database, which may hold no entry for it;
  // name then stays empty.
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
    name = TrimAtNul(QString::fromLocal8Bit(pw->pw_name));
  if (name.isEmpty()) name = QStringLiteral("Unknown");
  // Cuts to 8 characters: "administrator" becomes "administ".
  currentUser = name.left(8);
}

QString DriveTypeWord(const QString& fsType, const QString& device) {
  static const QStringList network = {QStringLiteral("nfs"),        QStringLiteral("nfs4"),
                                      QStringLiteral("cifs"),       QStringLiteral("smb3"),
                                      QStringLiteral("smbfs"),      QStringLiteral("sshfs"),
                                      QStringLiteral("fuse.sshfs"), QStringLiteral("afs"),
                                      QStringLiteral("9p"),         QStringLiteral("ceph"),
                                      QStringLiteral("glusterfs"),  QStringLiteral("fuse.glusterfs"),
                                      QStringLiteral("davfs"),      QStringLiteral("fuse.davfs"),
                                      QStringLiteral("ncpfs"),      QStringLiteral("fuse.rclone")};
  const QString type = fsType.toLower();
  // Filesystem types decide first, and the device is looked at only when they do not settle it.
  // Each word ends in a blank because DriveTypeText puts the mount point right behind it.
  if (network.contains(type)) return QStringLiteral("Network/Remote ");
  if (type == QLatin1String("iso9660") || type == QLatin1String("udf")) return QStringLiteral("CDROM ");
  if (type == QLatin1String("tmpfs") || type == QLatin1String("ramfs")) return QStringLiteral("RAMdisk ");
  if (type.isEmpty()) return QStringLiteral("UNKNOWN ");
  if (device.startsWith(QLatin1String("/dev/"))) {
    // A partition's folder lies inside its disk's folder, which says whether the disk
    // is removable; disks on a USB bus count as removable too.
    const QString sys =
        QFileInfo(QStringLiteral("/sys/class/block/") + QFileInfo(device).fileName()).canonicalFilePath();
    // Without an entry in /sys nothing is known about removability, and the drive counts as fixed.
    if (!sys.isEmpty()) {
      // For /dev/sdb1 the first folder is the partition's and the second the disk's, which holds
      // the removable file. For a whole disk the first already has it.
      for (const QString& folder : {sys, QFileInfo(sys).absolutePath()}) {
        QFile f(folder + QStringLiteral("/removable"));
        if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == "1") return QStringLiteral("Removable ");
      }
      if (sys.contains(QLatin1String("/usb"))) return QStringLiteral("Removable ");
    }
  }
  return QStringLiteral("Fixed ");
}

QString DriveTypeText(const QString& path) {
  // A folder that does not exist yet lies on the drive of its nearest existing parent.
  QFileInfo fi(path.isEmpty() ? QStringLiteral("/") : path);
  // Climbs one folder at a time: "/mnt/new/sub" with only "/mnt" present ends at "/mnt". The test
  // for "/" ends the loop at the latest there.
  QString existing = fi.absoluteFilePath();
  while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) existing = QFileInfo(existing).absolutePath();
  const QStorageInfo storage(existing);
  if (!storage.isValid()) return QStringLiteral("UNKNOWN ");
  return DriveTypeWord(QString::fromLatin1(storage.fileSystemType()), QString::fromLocal8Bit(storage.device())) +
         storage.rootPath();
}

void SetComboDropHeight(QWidget* /*window*/, QComboBox* combo, int items) {
  if (!combo) return;
  // 5 items give 7 visible rows; the lower bound of 1 keeps a negative count from giving zero or
  // less.
  combo->setMaxVisibleItems(qMax(1, items + 2));
}

// --------------------------------------------------------------------------------
// Report text
// --------------------------------------------------------------------------------
void CopyTextToClipboard(const QString& text) {
  if (text.isEmpty()) return;
  // The text goes straight into the editor window, with no use of the clipboard. Without that
  // window or either text box the call does nothing, and response keeps its value.
  QWidget* editor = FindWindow(QStringLiteral("Editor"));
  if (!editor) return;
  auto* body = editor->findChild<QTextEdit*>(QStringLiteral("RichTextBox1"));
  auto* work = editor->findChild<QTextEdit*>(QStringLiteral("RichTextBox2"));
  if (!body || !work) return;

  QTextCharFormat format;
  format.setFont(work->document()->defaultFont());
  // Starts from the default font and lets the properties set at the work box's cursor override it.
  // Both are read before the box is refilled.
  format.merge(work->currentCharFormat());
  QString plain = text;
  // The pairs must go first: replacing "\r" alone beforehand would turn each "\r\n" into two line
  // breaks.
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  work->setPlainText(plain);
  work->selectAll();
  QApplication::processEvents();

  QTextCursor cursor(body->document());
  // Always appends at the end, wherever the user's cursor stands in the page body.
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(plain, format);
  // Inserting moved this cursor behind the new text; handing it back puts the editor's own cursor
  // there too.
  body->setTextCursor(cursor);
  QApplication::processEvents();
  response = 0;  // what the paste gives back
}
