/*
 * Shows topics, lists, searches and popups from Qt Help files, and keeps a list of registered
 * files in the settings store. Display calls go through prepare, which turns CHMFile into an
 * existing path and checks that an engine can be had for it, and then through show, which gets the
 * window for that engine and moves it to a topic or tab. Engines are cached for the whole process
 * by normalized path, so separate HTMLHelp objects share them. The result of a registry look-up
 * stays in the object's m_reg fields, and displaying a file by its bare name overwrites them too.
 */
#include "controls/HTMLHelp.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/registry.h"
#include "common/services.h"
#include "controls/HTMLHelpWindow.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QTabWidget>
#include <QToolTip>
#include <QWhatsThis>
#include <QtHelp/qthelpversion.h>

namespace {
// The registered help files: one line per file, its name, a tab and its folder.
const char* const kHelpListKey = "SOFTWARE\\viza\\ZODA2008\\HTML Help";
const char* const kHelpListValue = "Files";

QList<QPair<QString, QString>> registeredFiles() {
  QString text;
  RegReadString(RegistryHive::LocalMachine, QString::fromLatin1(kHelpListKey), QString::fromLatin1(kHelpListValue),
                text);
  QList<QPair<QString, QString>> files;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const int tab = line.indexOf(QLatin1Char('\t'));
    // A line with no tab, or with nothing before the tab, is dropped, so a name in the result is
    // never empty.
    if (tab > 0) files.append({line.left(tab), line.mid(tab + 1)});
  }
  return files;
}

// Replaces the whole stored list, so callers read it first, change it and pass it back complete. A
// name must hold neither tab nor line break, because registeredFiles splits at the first tab of
// each line.
bool writeRegisteredFiles(const QList<QPair<QString, QString>>& files) {
  QStringList lines;
  for (const auto& f : files) lines << f.first + QLatin1Char('\t') + f.second;
  QString text = lines.join(QLatin1Char('\n'));
  return RegWriteString(RegistryHive::LocalMachine, QString::fromLatin1(kHelpListKey),
                        QString::fromLatin1(kHelpListValue), text);
}

bool endsWithQch(const QString& path) { return path.right(3).compare(QLatin1String("qch"), Qt::CaseInsensitive) == 0; }

void ShowErrorMessage(const QString& text) { MsgBox(text, vb::vbCritical, QStringLiteral(" Error")); }
void ShowInfoMessage(const QString& text) { MsgBox(text, vb::vbInformation, QStringLiteral(" Error")); }

// A path in its long form: absolute, without surrounding quotes, "." and "..".
QString NormalizeHelpPath(QString path) {
  // Blanks go first, so that quotes behind them are seen as the first and last characters.
  path = path.trimmed();
  if (path.startsWith(QLatin1Char('"'))) path.remove(0, 1);
  if (path.endsWith(QLatin1Char('"'))) path.chop(1);
  // A relative path is completed from the current directory. The result serves as the key of the
  // engine cache, so different spellings of one path must come out the same here.
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Red sits in the lowest byte and blue in the third: 0xE1FFFF gives red FF, green FF and blue E1,
// hence "#ffffe1". Higher bits are ignored.
QString htmlColour(long ole) { return QColor(int(ole & 0xFF), int((ole >> 8) & 0xFF), int((ole >> 16) & 0xFF)).name(); }

// Popup texts of a text file: ".topic <number>" starts the text of that number.
QString popupText(const QByteArray& data, long id) {
  QString found;
  bool inside = false;
  for (const QString& line : QString::fromUtf8(data).split(QLatin1Char('\n'))) {
    const QString l = line.trimmed();
    if (l.startsWith(QLatin1String(".topic"), Qt::CaseInsensitive)) {
      // The next heading ends the wanted text, so the first section with a matching number wins.
      if (inside) break;
      // The six characters of ".topic" are cut off, so ".topic 12" leaves 12. A heading without a
      // readable number counts as 0.
      inside = l.mid(6).trimmed().toLong() == id;
      continue;
    }
    // Blank lines before the first text add nothing, while those between lines of text are kept.
    if (inside) found += (found.isEmpty() ? QString() : QStringLiteral("\n")) + line.trimmed();
  }
  return found.trimmed();
}
}  // namespace

// =====================================================================================
// The engines
// =====================================================================================
namespace {
// Holds the engines by normalized path and owns them until deleteEngines runs.
QHash<QString, QHelpEngine*>& engines() {
  static QHash<QString, QHelpEngine*> list;
  return list;
}

// The engines end with the program, before its event loop goes.
void deleteEngines() {
  // The order matters: a window's destructor still asks its engine for the shared widgets, and
  // deleting those widgets needs the engine too, so the engines go last.
  HTMLHelpWindow::closeAll();
  for (QHelpEngine* engine : std::as_const(engines())) HTMLHelpWindow::deleteEngineWidgets(engine);
  qDeleteAll(engines());
  engines().clear();
}
}  // namespace

// Gives the one shared engine of a help file, or null when the file is missing, has no namespace
// or cannot be registered. Failures are not cached, so a later call tries again.
QHelpEngine* HTMLHelp::EngineFor(const QString& qchPath) {
  const QString path = NormalizeHelpPath(qchPath);
  // A cached engine is returned without another look at the disk.
  if (QHelpEngine* e = engines().value(path)) return e;
  if (!QFileInfo(path).isFile()) return nullptr;
  const QString ns = QHelpEngineCore::namespaceName(path);
  if (ns.isEmpty()) return nullptr;
  // The collection that lists the file lives in the user's private folder.
  const QString key =
      QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
  // The name comes from a hash of the path, which gives each help file a collection of its own and
  // keeps characters of the path out of the file name.
  const QString collection = TempFolderPath() + QStringLiteral("help-") + key + QStringLiteral(".qhc");
  // The list is empty before the first engine, and still so after a failed first try. The routine
  // may then be added twice, but its second run finds an empty list.
  if (engines().isEmpty()) qAddPostRoutine(deleteEngines);
  auto* engine = new QHelpEngine(collection);
  // Registering a file writes to the collection, so it must be writable before it is set up.
  engine->setReadOnly(false);
  if (!engine->setupData()) {
    delete engine;
    return nullptr;
  }
  // A rebuilt file replaces the one listed before.
  if (engine->registeredDocumentations().contains(ns) &&
      QFileInfo(engine->documentationFileName(ns)).lastModified() != QFileInfo(path).lastModified())
    engine->unregisterDocumentation(ns);
  // A namespace can be registered only once per collection, so one that is already listed is left
  // alone. One just unregistered above is registered again here.
  if (!engine->registeredDocumentations().contains(ns) && !engine->registerDocumentation(path)) {
    delete engine;
    return nullptr;
  }
  engine->setupData();
  // Contents and index are built in the background, and the engine is returned before they are
  // ready. The window therefore listens for contentsCreated.
  engine->contentModel()->createContents(QString());
  engine->indexModel()->createIndex(QString());
  engine->searchEngine()->reindexDocumentation();
  // Stored only after every step that can fail has passed, so the cache never holds a half-made
  // engine.
  engines().insert(path, engine);
  return engine;
}

// =====================================================================================
// Display
// =====================================================================================
bool HTMLHelp::prepare(QString& file) {
  // The ending is tested before any look-up, so a wrong kind of file gets its own message rather
  // than one about a missing file.
  if (!endsWithQch(CHMFile)) {
    ShowErrorMessage(CHMFile + QStringLiteral(" is not a valid HTML Help file."));
    return false;
  }
  file = CHMFile;
  if (!EnsureFileExists(file)) return false;
  // The completed path replaces a bare name, so the next call on this object finds a slash in it
  // and skips the registry look-up.
  CHMFile = file;
  // Callers fetch the engine again without testing for null. They may do so because a success here
  // leaves it in the cache.
  if (!EngineFor(file)) {
    ShowErrorMessage(QStringLiteral("The file ") + file + QStringLiteral(" cannot be read as a help file."));
    return false;
  }
  return true;
}

void HTMLHelp::show(QWidget* hwnd, Tab tab, const QString& topic) {
  QString file;
  if (!prepare(file)) return;
  QHelpEngine* engine = EngineFor(file);
  // The owner counts when windows are matched: if HHShowOnTop or hwnd differs from last time, the
  // old window is deleted and a new one built.
  HTMLHelpWindow* w = HTMLHelpWindow::open(engine, HHShowOnTop ? hwnd : nullptr);
  const QString ns = QHelpEngineCore::namespaceName(NormalizeHelpPath(file));
  if (!topic.isEmpty()) {
    QUrl url(topic);
    if (url.isRelative()) {
      // A path inside the file: find it among the file's own.
      const QString relative = topic.startsWith(QLatin1Char('/')) ? topic.mid(1) : topic;
      // Files are matched by the end of their path after a slash. For "360.html#notes" the first
      // file ending in "/360.html" is taken and "notes" is put back as its fragment. Without a
      // match the address stays relative.
      for (const QUrl& f : engine->files(ns, QString(), QString()))
        if (f.path().endsWith(QLatin1Char('/') + relative.section(QLatin1Char('#'), 0, 0))) {
          url = f;
          if (relative.contains(QLatin1Char('#'))) url.setFragment(relative.section(QLatin1Char('#'), 1));
          break;
        }
    }
    w->showTopic(url);
  } else if (w->page()->source().isEmpty()) {
    // The file's first page of its contents.
    const QList<QHelpLink> home = engine->documentsForIdentifier(QStringLiteral("0"));
    // This runs only when the window has no page yet, so opening a tab does not lose the reader's
    // place.
    if (!home.isEmpty()) w->showTopic(home.first().url);
  }
  switch (tab) {
    case Tab::Contents: w->showTab(HTMLHelpWindow::TabContents); break;
    case Tab::Index: w->showTab(HTMLHelpWindow::TabIndex); break;
    case Tab::Search: w->showTab(HTMLHelpWindow::TabSearch); break;
    // The empty address changes no page; the call only brings the window to the front and leaves
    // the current tab as it was.
    case Tab::Topic: w->showTopic(QUrl()); break;
  }
}

void HTMLHelp::HHDisplayTopicURL(QWidget* hwnd) { show(hwnd, Tab::Topic, HHTopicURL); }

void HTMLHelp::HHDisplayTopicID(QWidget* hwnd) {
  QString file;
  if (!prepare(file)) return;
  // The number is looked up as text, so 360 becomes the identifier "360". The link found is a full
  // address, which show takes as it is without searching the file list.
  const QList<QHelpLink> links = EngineFor(file)->documentsForIdentifier(QString::number(HHTopicID));
  // A number the file does not know opens its contents.
  if (links.isEmpty()) show(hwnd, Tab::Contents);
  else show(hwnd, Tab::Topic, links.first().url.toString());
}

void HTMLHelp::HHDisplaySearch(QWidget* hwnd) { show(hwnd, Tab::Search); }
void HTMLHelp::HHDisplayIndex(QWidget* hwnd) { show(hwnd, Tab::Index); }
void HTMLHelp::HHDisplayContents(QWidget* hwnd) { show(hwnd, Tab::Contents); }

// Tries the names from left to right and opens the first document of the first name that is known.
// False means that no name matched, even if the default topic was then shown.
bool HTMLHelp::lookUp(QWidget* hwnd, const QString& names) {
  QString file;
  if (!prepare(file)) return false;
  QHelpEngine* engine = EngineFor(file);
  for (const QString& name : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // Trimming lets a list such as "print; save" have blanks after the separators.
    const QList<QHelpLink> links = engine->documentsForKeyword(name.trimmed());
    if (!links.isEmpty()) {
      show(hwnd, Tab::Index, links.first().url.toString());
      return true;
    }
  }
  // The message and the default topic are independent: either, both or neither may be set, and the
  // message comes first.
  if (!HHMsgText.isEmpty()) MsgBox(HHMsgText, vb::vbInformation, HHMsgTitle);
  if (!HHDefaultURL.isEmpty()) show(hwnd, Tab::Topic, HHDefaultURL);
  return false;
}

void HTMLHelp::HHDisplayKeyword(QWidget* hwnd) { lookUp(hwnd, HHKeyword); }
// Associative names are searched in the same keyword index as HHKeyword.
void HTMLHelp::HHDisplayALink(QWidget* hwnd) { lookUp(hwnd, HHALink); }

// Closes the help windows of the whole program, not just those opened through this object. The
// engines stay cached.
void HTMLHelp::HHClose() { HTMLHelpWindow::closeAll(); }

// Only returns a name and changes nothing; the caller has to assign it to the property it is meant
// for. Other kinds give an empty text.
QString HTMLHelp::HHSetHelpFile(int kind) const {
  if (kind == 1) return programFolder + QStringLiteral("/Library.qch");
  if (kind == 2) return QStringLiteral("Library.txt");
  return QString();
}

void HTMLHelp::HHDisplayPopup(QWidget* hwnd) {
  // Type 0 leaves before anything is touched, so the style settings stay for a later popup.
  if (HHPopupType == 0) return;
  QString text;
  if (HHPopupType == 1) {
    QString file;
    if (!prepare(file)) return;
    if (HHPopupFile.right(3).compare(QLatin1String("txt"), Qt::CaseInsensitive) != 0) {
      ShowErrorMessage(QStringLiteral("The file specified as the text popup source, '") + HHPopupFile +
                       QStringLiteral("', is not a valid popup file."));
      return;
    }
    QHelpEngine* engine = EngineFor(file);
    const QString ns = QHelpEngineCore::namespaceName(NormalizeHelpPath(file));
    for (const QUrl& f : engine->files(ns, QString(), QString()))
      if (f.path().endsWith(QLatin1Char('/') + HHPopupFile)) text = popupText(engine->fileData(f), HHPopupID);
  } else if (HHPopupType == 4) {
    if (HHPopupText.isEmpty()) return;
    text = HHPopupText;
  } else {
    // The program carries no string table of popup texts.
    return;
  }
  // An unknown number or an empty text shows nothing, and the style settings are not reset.
  if (text.isEmpty()) return;
  const long fore = HHPopupCustomColors ? HHPopupCustomTextColor : HHPopupTextColor;
  const long back = HHPopupCustomColors ? HHPopupCustomBackColor : HHPopupBackColor;
  const QString face = HHPopupTextFont.isEmpty() ? QStringLiteral("Arial") : HHPopupTextFont;
  const QString size = HHPopupTextSize.isEmpty() ? QStringLiteral("10") : HHPopupTextSize;
  // Two zeros count as "no colours set" and give black on 0xE1FFFF, which is "#ffffe1". A zero
  // background with a text colour other than zero stays black.
  QString style = QStringLiteral("font-family:'%1'; font-size:%2pt; color:%3; background:%4;")
                      .arg(face, size, htmlColour(fore), htmlColour(back == 0 && fore == 0 ? 0xE1FFFF : back));
  if (HHPopupTextBold) style += QStringLiteral(" font-weight:bold;");
  if (HHPopupTextItalic) style += QStringLiteral(" font-style:italic;");
  if (HHPopupTextUnderline) style += QStringLiteral(" text-decoration:underline;");
  // The text is escaped, so markup characters in it appear as written.
  QToolTip::showText(QCursor::pos(), QStringLiteral("<p style=\"%1\">%2</p>").arg(style, text.toHtmlEscaped()), hwnd);
  // The style lasts for one popup and must be set again before the next. HHPopupCustomColors, the
  // text, the number and the type keep their values.
  HHPopupTextColor = HHPopupBackColor = HHPopupCustomTextColor = HHPopupCustomBackColor = 0;
  HHPopupTextFont = QStringLiteral("Arial");
  HHPopupTextSize = QStringLiteral("10");
  HHPopupTextBold = HHPopupTextItalic = HHPopupTextUnderline = false;
}

void HTMLHelp::HHInvokeWhatsThisHelp(QWidget*) { QWhatsThis::enterWhatsThisMode(); }

// =====================================================================================
// Registration
// =====================================================================================
bool HTMLHelp::HHCheckRegistry(QString path) {
  // The outcome is read from the m_reg fields, not from the return value. A name that is set means
  // an entry was found; m_regFileExists tells whether its file is still on disk.
  m_regFileExists = false;
  if (path.isEmpty() || !endsWithQch(path)) return false;
  // Only the file name is compared, without regard to case, so a file of the same name in another
  // folder counts as registered.
  const QString name = QFileInfo(path).fileName();
  m_regFileName.clear();
  m_regFilePath.clear();
  for (const auto& f : registeredFiles())
    if (f.first.compare(name, Qt::CaseInsensitive) == 0) {
      m_regFileName = f.first;
      // Normalizing drops the trailing slash that HHRegister stores, so "C:/help/" becomes
      // "C:/help" and the next line adds exactly one.
      m_regFilePath = NormalizeHelpPath(f.second);
      QString full = m_regFilePath + QLatin1Char('/') + m_regFileName;
      m_regFileExists = QFileInfo(full).isFile();
      break;
    }
  return false;
}

void HTMLHelp::HHRegister(QString path) {
  if (path.isEmpty() || !endsWithQch(path)) return;
  // A bare name is left alone, since normalizing would tie it to the current directory and
  // EnsureFileExists could no longer complete it.
  if (path.contains(QLatin1Char('/'))) path = NormalizeHelpPath(path);
  HHCheckRegistry(path);
  // An entry with this name blocks registration even when it points to another folder; it has to
  // be unregistered before the file can move.
  if (!m_regFileName.isEmpty()) {
    ShowInfoMessage(QStringLiteral("The file ") + path + QStringLiteral(" is already registered.  ") +
                    QStringLiteral("HHRegister will not be run as no action need be taken."));
    return;
  }
  // No entry exists at this point, so a bare name is completed with programFolder. The path is
  // changed in place and its folder is what gets stored.
  if (!EnsureFileExists(path)) return;
  if (!path.contains(QLatin1Char('/'))) {
    ShowErrorMessage(QStringLiteral("Cannot register ") + path + QStringLiteral(" without having a supplied path.") +
                     QLatin1Char('"'));
    return;
  }
  const QFileInfo fi(path);
  auto files = registeredFiles();
  files.append({fi.fileName(), fi.absolutePath() + QLatin1Char('/')});
  if (!writeRegisteredFiles(files)) {
    ShowErrorMessage(QStringLiteral("HTML Help Class: HHRegister Error"));
    return;
  }
  // Looks the file up again so that the m_reg fields describe the new entry.
  HHCheckRegistry(path);
}

void HTMLHelp::HHUnRegister(QString path) {
  if (path.isEmpty() || !endsWithQch(path)) return;
  if (path.contains(QLatin1Char('/'))) path = NormalizeHelpPath(path);
  HHCheckRegistry(path);
  if (m_regFileName.isEmpty()) {
    ShowInfoMessage(QStringLiteral("The file ") + path + QStringLiteral(" is not registered.  ") +
                    QStringLiteral("HHUnRegister will not be run as no action need be taken."));
    return;
  }
  auto files = registeredFiles();
  // Removes every entry with that name, not just the first one, which is all that HHCheckRegistry
  // reports.
  files.erase(std::remove_if(files.begin(), files.end(),
                             [this](const auto& f) {
                               return f.first.compare(m_regFileName, Qt::CaseInsensitive) == 0;
                             }),
              files.end());
  writeRegisteredFiles(files);
  // Reading the store again empties the name and path fields once the entry is gone.
  HHCheckRegistry(path);
}

// Completes a bare name in place and reports a missing file with a message. The path stays changed
// on failure too, so the message shows where the file was looked for.
bool HTMLHelp::EnsureFileExists(QString& path) {
  if (!path.contains(QLatin1Char('/'))) {
    HHCheckRegistry(path);
    // A registered entry takes precedence over programFolder, and there is no second try there if
    // its file is missing.
    if (!m_regFileName.isEmpty()) path = m_regFilePath + QLatin1Char('/') + m_regFileName;
    else path = programFolder + QLatin1Char('/') + path;
  }
  if (QFileInfo(path).isFile()) return true;
  ShowErrorMessage(QStringLiteral("The file ") + path + QStringLiteral(" does not exist.") + QLatin1Char('\n') +
                   QStringLiteral("Please make sure that you have installed VLMR Help files"));
  return false;
}

// Lists the direct subkeys of a key with their default values, read from the text of the settings
// file. For a key with a subkey B whose default is "x", info becomes "B: x" and a line end. When
// the result is false, info is untouched.
bool HTMLHelp::GetKeyInfo(const QString& keyPath, QString& info) const {
  QFile f(RegistryFilePath());
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  // The closing backslash keeps a key whose name merely starts the same from matching.
  const QString prefix = QStringLiteral("[HKEY_LOCAL_MACHINE\\") + keyPath + QLatin1Char('\\');
  QStringList lines;
  QString current;
  bool found = false;
  QString out;
  // Writes out the subkey collected so far, with "Error" as its value when it has no default.
  auto flush = [&]() {
    if (current.isEmpty()) return;
    QString value = QStringLiteral("Error");
    for (const QString& l : lines)
      if (l.startsWith(QLatin1String("@="))) value = l.mid(2).remove(QLatin1Char('"'));
    out += current + QStringLiteral(": ") + value + QStringLiteral("\r\n");
  };
  for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      flush();
      current.clear();
      lines.clear();
      // The key's own section is enough for success, so a key without subkeys gives true and an
      // empty text.
      if (line.startsWith(QStringLiteral("[HKEY_LOCAL_MACHINE\\") + keyPath + QLatin1Char(']'), Qt::CaseInsensitive))
        found = true;
      if (line.startsWith(prefix, Qt::CaseInsensitive)) {
        const QString sub = line.mid(prefix.size()).chopped(1);
        found = true;
        // Deeper keys prove that the key exists but are not listed; with current left empty, their
        // values are skipped.
        if (!sub.contains(QLatin1Char('\\'))) current = sub;
      }
    } else if (!current.isEmpty()) {
      lines << line;
    }
  }
  // No header follows the last section, so it has to be written out here.
  flush();
  if (!found) return false;
  info = out;
  return true;
}

// =====================================================================================
// Versions
// =====================================================================================
bool HTMLHelp::HHInstalled() const { return true; }  // the help engine is part of the program

bool HTMLHelp::HHVerifyMinConfig(int minHelp, int minBrowser) {
  // The codes name releases of another system's help viewer; the help engine and
  // text browser built into this program meet every one of them.
  m_hhVersion = QStringLiteral(QTHELP_VERSION_STR);
  m_ieVersion = QString::fromLatin1(qVersion());
  // The codes are only tested against these inclusive ranges. With 18 and 300 the help half is
  // filled in, the browser half reads "unknown" and the result is false.
  const bool helpKnown = minHelp >= 16 && minHelp <= 23;
  const bool browserKnown = minBrowser >= 256 && minBrowser <= 270;
  if (!helpKnown) m_hhVersion = QStringLiteral("unknown");
  if (!browserKnown) m_ieVersion = QStringLiteral("unknown");
  m_hhFriendlyName = helpKnown ? QStringLiteral("Qt Help ") + m_hhVersion : QStringLiteral("unknown");
  m_ieFriendlyName = browserKnown ? QStringLiteral("Qt text browser ") + m_ieVersion : QStringLiteral("unknown");
  return helpKnown && browserKnown;
}

// =====================================================================================
// The program's help command
// =====================================================================================
void HTMLHelp::InstallAsProgramHelp() {
  // The given extension does not matter: for "Manual.chm" the handler looks for "Manual.qch" in
  // the same folder. It returns false without a message when that file is missing or unreadable.
  setHelpTopicHandler([](QWidget* owner, const QString& helpFile, int context) {
    const QFileInfo given(helpFile);
    const QString qch = given.absolutePath() + QLatin1Char('/') + given.completeBaseName() + QStringLiteral(".qch");
    if (!QFileInfo(qch).isFile() || !EngineFor(qch)) return false;
    // A fresh object for each request carries no settings over, while the engine still comes from
    // the shared cache.
    HTMLHelp help;
    help.CHMFile = qch;
    help.HHShowOnTop = true;
    help.HHTopicID = context;
    help.HHDisplayTopicID(owner);
    return true;
  });
}
