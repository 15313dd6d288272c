#include "common/mainfrm.h"

#include "common/msgbox.h"
#include "common/roleguard.h"
#include "platform/db/money.h"
#include "platform/files/safewrite.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextStream>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <charconv>
#include <string>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------
// The values
// ---------------------------------------------------------------------------------
bool recordFormOpen[kWindowCodeCount];
int activeFormCode;
bool dialogAnswer;
int response;

QString programFolder;
QString dataFolder;
QString dataFolderSetting;
QString formsFolder;
QString parcelDbPath;
bool shareSiblingParcels;
bool siblingInstalled;
QString siblingFolder;
QString siblingExe;
QString townName, townAddress, townCity, townState, townZip, townPhone;
int backupOption;
QString letterFontName;
float letterFontSize;
QString letterhead;
QString defDataFolder, backupFolder, onlineCodesUrl, localCodesPath;
QString browseTarget;
QString useDefaultBrowser;
QString defaultBrowserExe;
bool defaultBrowserFound;
QString windowsFolder, tempFolder;
QString monthNames[14];
QDateTime todayDate;
QString todayMonth, todayYear;
bool rpsImported;
QString caseNumberStart, caseNumberLast;
QString boardMembers[51];
bool settingsInFiles;
QString settingsKeyPath, settingsAppName;
QString typingFontName;
float typingFontSize;

QString currentUser;
bool loginOk;
QString userRole;
int userIndex;
int userCount;
QString userTable[101][3];
bool isAdmin;
bool readOnlyUser;
int selectedUserIndex;
QString editedUserName, editedUserPassword, editedUserRole;
bool editingOwnPassword;

QString currentCase;
QString hopCase;
QString currentDatabase;
QString findCriteria;
QString workPath;
int lookupListColumnCount;
QString lookupListColumnCaptions[21];
int lookupListColumnWidths[21];
QPointer<QWidget> monthSelectCaller;
int meetingGrid[7][8];
int coordLookupMode;
QString lookupLatitude, lookupLongitude;
QString parcelOwner, parcelLocation, parcelMailing, parcelPermit;
int sblVersion;
bool postitForChecklist;
bool minutesSaved;
bool autoResolveDuplicates;
double pauseStart;
float pauseEnd;
// The record library
bool libraryDocMode, libraryPicMode;
QString libraryPrefix;
bool libraryScanning;
QString libraryPicFile, libraryDocFile;
// Case numbering and finding cases
QString caseCounter;
bool fileDatePicked;

// Printing, templates and labels
int pageNumber;
float marginLeft, marginTop, marginRight, marginBottom;
bool reserveFooter;
QString footerRtf;
int printMode;
QString printChoice;
QString printChoices[16];
int printChoiceCount;
bool editBeforePrint;
QString currentDocName;
QString labelTemplate;
bool labelMode, labelListMode;
int labelsAcross, labelsDown;
float labelHeight, labelWidth, labelTopOffset, labelLeftOffset, labelColumnGap, labelRowGap;
int labelStartRow, labelStartColumn;
QString labelDefinitionFiles[101];
QString labelPreviewBitmap;
QString receiptValues[26];
QString addresseeName, addresseeStreet, addresseeCityStateZip;
QString fieldMapNames[201];
short fieldMapControls[201];
short fieldMapWidths[201];
short fieldMapCount;
short fieldBoxCount[41];
QString formConnStrings[21];
db::Query formRecordSources[21];
int listColumnCount;
QString listColumnCaptions[21];
int listColumnWidths[21];
QString currentProject, caseStatusText, caseSbl, caseProperty, caseOwner, caseProject;
short caseTab;
int libraryFileNumber;
db::Recordset* reportRecordset;
QString gisLinks[101];
QString formsListFiles[21];
bool notepadModified, pasteAvailable, formatRefreshOff;
QPointer<QWidget> activeTextBox, searchTarget, searchEditor;
bool typingFontBold, typingFontItalic, typingFontUnderline, typingFontStrikethru;
double typingFontColor;
ChecklistSlot checklistItems[kChecklistCapacity + 2];

namespace {
QDateTime g_fixedClock;
bool g_pausesEnabled = true;

template <class T, size_t N>
void fill(T (&a)[N], const T& v) {
  for (auto& x : a) x = v;
}
}  // namespace

void resetProgramValues() {
  fill(recordFormOpen, false);
  activeFormCode = 0;
  dialogAnswer = false;
  response = 0;

  programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  dataFolder.clear();
  dataFolderSetting.clear();
  formsFolder.clear();
  parcelDbPath.clear();
  shareSiblingParcels = false;
  siblingInstalled = false;
  siblingFolder.clear();
  siblingExe.clear();
  townName.clear();
  townAddress.clear();
  townCity.clear();
  townState.clear();
  townZip.clear();
  townPhone.clear();
  backupOption = 0;
  letterFontName.clear();
  letterFontSize = 0;
  letterhead.clear();
  defDataFolder.clear();
  backupFolder.clear();
  onlineCodesUrl.clear();
  localCodesPath.clear();
  browseTarget.clear();
  useDefaultBrowser.clear();
  defaultBrowserExe.clear();
  defaultBrowserFound = false;
  windowsFolder.clear();
  tempFolder.clear();
  fill(monthNames, QString());
  todayDate = QDateTime();
  todayMonth.clear();
  todayYear.clear();
  rpsImported = false;
  caseNumberStart.clear();
  caseNumberLast.clear();
  fill(boardMembers, QString());
  settingsInFiles = false;
  settingsKeyPath.clear();
  settingsAppName.clear();
  typingFontName.clear();
  typingFontSize = 0;

  currentUser.clear();
  loginOk = false;
  userRole.clear();
  userIndex = 0;
  userCount = 0;
  for (auto& row : userTable) fill(row, QString());
  isAdmin = false;
  readOnlyUser = false;
  selectedUserIndex = 0;
  editedUserName.clear();
  editedUserPassword.clear();
  editedUserRole.clear();
  editingOwnPassword = false;

  currentCase.clear();
  hopCase.clear();
  currentDatabase.clear();
  findCriteria.clear();
  workPath.clear();
  lookupListColumnCount = 0;
  fill(lookupListColumnCaptions, QString());
  fill(lookupListColumnWidths, 0);
  monthSelectCaller = nullptr;
  for (auto& row : meetingGrid) fill(row, 0);
  coordLookupMode = 0;
  lookupLatitude.clear();
  lookupLongitude.clear();
  parcelOwner.clear();
  parcelLocation.clear();
  parcelMailing.clear();
  parcelPermit.clear();
  sblVersion = 0;
  postitForChecklist = false;
  minutesSaved = false;
  autoResolveDuplicates = false;
  pauseStart = 0;
  pauseEnd = 0;
  // The record library
  libraryDocMode = libraryPicMode = false;
  libraryPrefix.clear();
  libraryScanning = false;
  libraryPicFile.clear();
  libraryDocFile.clear();
  // Case numbering and finding cases
  caseCounter.clear();
  fileDatePicked = false;

  // Printing, templates and labels
  pageNumber = 0;
  marginLeft = marginTop = marginRight = marginBottom = 0;
  reserveFooter = false;
  footerRtf.clear();
  printMode = 0;
  printChoice.clear();
  fill(printChoices, QString());
  printChoiceCount = 0;
  editBeforePrint = false;
  currentDocName.clear();
  labelTemplate.clear();
  labelMode = labelListMode = false;
  labelsAcross = labelsDown = 0;
  labelHeight = labelWidth = labelTopOffset = labelLeftOffset = labelColumnGap = labelRowGap = 0;
  labelStartRow = labelStartColumn = 0;
  fill(labelDefinitionFiles, QString());
  labelPreviewBitmap.clear();
  fill(receiptValues, QString());
  addresseeName.clear();
  addresseeStreet.clear();
  addresseeCityStateZip.clear();
  fill(fieldMapNames, QString());
  fill(fieldMapControls, short(0));
  fill(fieldMapWidths, short(0));
  fieldMapCount = 0;
  fill(fieldBoxCount, short(0));
  fill(formConnStrings, QString());
  fill(formRecordSources, db::Query());
  listColumnCount = 0;
  fill(listColumnCaptions, QString());
  fill(listColumnWidths, 0);
  currentProject.clear();
  caseStatusText.clear();
  caseSbl.clear();
  caseProperty.clear();
  caseOwner.clear();
  caseProject.clear();
  caseTab = 0;
  libraryFileNumber = 0;
  reportRecordset = nullptr;
  fill(gisLinks, QString());
  fill(formsListFiles, QString());  // review windows
  notepadModified = pasteAvailable = formatRefreshOff = false;
  activeTextBox = searchTarget = searchEditor = nullptr;
  typingFontBold = typingFontItalic = typingFontUnderline = typingFontStrikethru = false;
  typingFontColor = 0;
  fill(checklistItems, ChecklistSlot());
}

// ---------------------------------------------------------------------------------
// Clock and pauses
// ---------------------------------------------------------------------------------
QDateTime Now() { return g_fixedClock.isValid() ? g_fixedClock : QDateTime::currentDateTime(); }
QDate Today() { return Now().date(); }
void setFixedClock(const QDateTime& when) { g_fixedClock = when; }
void setPausesEnabled(bool on) { g_pausesEnabled = on; }
bool pausesEnabled() { return g_pausesEnabled; }

// ---------------------------------------------------------------------------------
// Window bookkeeping
// ---------------------------------------------------------------------------------
void SetFormOpenFlag(int code) {
  if (code >= 0 && code < kWindowCodeCount) recordFormOpen[code] = true;
}

bool AnyRecordFormOpen() {
  for (int i = 3; i <= 16; ++i)
    if (recordFormOpen[i]) return true;
  return false;
}

QWidget* FindWindow(const QString& objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == objectName) return w;
  return nullptr;
}

void EnableCaseWindowButtons(int /*code*/) {
  for (int i = 3; i <= 14; ++i)
    if (recordFormOpen[i]) return;
  QWidget* caseWindow = FindWindow(QStringLiteral("ZPermits"));
  if (!caseWindow) return;
  static const char* const names[] = {"ifees",   "iMeetings", "iReview", "iBonds", "iActions",  "iMaps",
                                      "iParcel", "iWetlands", "iIssues", "iSEQRA", "iAdjacents"};
  for (const char* name : names)
    if (QWidget* button = caseWindow->findChild<QWidget*>(QString::fromLatin1(name))) button->setEnabled(true);
}

void ApplyUserRole() {
  if (userRole != QLatin1String("ADMIN")) {
    if (QWidget* dashboard = FindWindow(QStringLiteral("scheduler")))
      if (QMenu* admin = dashboard->findChild<QMenu*>(QStringLiteral("report"))) admin->menuAction()->setVisible(false);
  } else {
    isAdmin = true;
  }
  // A role the program does not know (a damaged users file: "USE") may read, never write.
  static const QStringList known = {QStringLiteral("ADMIN"), QStringLiteral("SUPERVISOR"), QStringLiteral("USER"),
                                    QStringLiteral("MEMBER")};
  if (userRole == QLatin1String("USER") || !known.contains(userRole)) readOnlyUser = true;
}

bool ReadOnlyUserRefused() {
  if (!readOnlyUser) return false;
  MsgBox(kReadOnlyUserText, vb::vbExclamation, QStringLiteral(" Read Only"));
  return true;
}

void FormLoadHook(QWidget* /*window*/) {}

void MakeNotTopmost(QWidget* window) {
  if (!window) return;
  if (window->windowFlags() & Qt::WindowStaysOnTopHint) {
    // Changing the flags hides the window; show it again where it was, unactivated.
    const QRect geometry = window->geometry();
    const bool before = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    window->setGeometry(geometry);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, before);
  } else if (!window->isVisible()) {
    const bool before = window->testAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, before);
  }
}

// ---------------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------------
QString FormsFolderOf(const QString& folder) {
  const int slash = folder.lastIndexOf(QLatin1Char('/'));
  QString base = slash > 0 ? folder.left(slash) : QString();
  // A relative name ("databases") or "/name" has nothing before its last slash: the
  // forms folder then sits in the program folder.
  if (base.isEmpty()) base = programFolder;
  return base + QStringLiteral("/forms");
}

void SetDataFolder(const QString& folder) {
  dataFolder = folder;
  formsFolder = FormsFolderOf(folder);
}

// ---------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------
bool FileExists(const QString& path) {
  if (path.trimmed().isEmpty()) return false;
  if (path.contains(QChar(0))) {
    MsgBox(QStringLiteral("The name ") + path + QStringLiteral(" is not a valid name."), vb::vbExclamation,
           QStringLiteral("Disk Error"));
    dialogAnswer = true;
    return false;
  }
  const QByteArray native = QFile::encodeName(path);
  for (;;) {
    int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    const int err = errno;
    switch (err) {
      case EACCES:
      case EPERM:
      case EBUSY:
      case ETXTBSY:
      case EISDIR:
      case ELOOP: return true;  // there, but not ours to read: still present
      case ENOENT:
      case ENOTDIR:
      case ENODEV:
      case ENXIO: return false;
      case ENOMEDIUM:
      case EAGAIN: {
        int answer = MsgBox(QStringLiteral("Make sure the disk is in the drive."), vb::vbOKCancel | vb::vbExclamation,
                            QStringLiteral("Disk Error"));
        if (answer == vb::vbOK) continue;
        dialogAnswer = true;
        return false;
      }
      case ENAMETOOLONG:
      case EILSEQ:
      case EINVAL:
        MsgBox(QStringLiteral("The name ") + path + QStringLiteral(" is not a valid name."), vb::vbExclamation,
               QStringLiteral("Disk Error"));
        dialogAnswer = true;
        return false;
      default:
        MsgBox(QStringLiteral("Unexpected error: ") + QString::number(err) + QString::fromLocal8Bit(std::strerror(err)),
               vb::vbExclamation, QStringLiteral("Disk Error"));
        dialogAnswer = true;
        return false;
    }
  }
}

void DeleteFileIfPresent(const QString& path) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    if (!FileExists(path)) break;
    if (QFile::remove(path)) break;
    if (attempt < 3) PauseSeconds(1);
  }
  PauseSeconds(1);
}

void RenameFile(const QString& from, const QString& to) {
  // A failure leaves both files as they are.
  (void)QFile::rename(from, to);
}

void PauseSeconds(double seconds) {
  const QTime now = Now().time();
  pauseStart = now.msecsSinceStartOfDay() / 1000.0;
  pauseEnd = static_cast<float>(pauseStart + seconds);
  if (!g_pausesEnabled || seconds <= 0) {
    QApplication::processEvents();
    return;
  }
  // A monotonic timer, so a pause across midnight ends on time.
  QElapsedTimer timer;
  timer.start();
  const qint64 wanted = static_cast<qint64>(seconds * 1000.0);
  while (timer.elapsed() < wanted) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (timer.elapsed() < wanted) QThread::msleep(5);
  }
  pauseStart = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

QString DecodeText(const QByteArray& bytes) {
  // Files written here are UTF-8; files brought over from Windows workstations are in
  // the Windows code page, which Latin-1 reads for every letter a name may hold.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  QStringDecoder cp1252("windows-1252");
  return cp1252.isValid() ? QString(cp1252.decode(bytes)) : QString::fromLatin1(bytes);
}

bool ReadTextLines(const QString& path, QStringList* lines) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QString text = DecodeText(f.readAll());
  QStringList out;
  QString line;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      out << line;
      line.clear();
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
    } else {
      line += c;
    }
  }
  if (!line.isEmpty()) out << line;
  *lines = out;
  return true;
}

bool WriteTextLines(const QString& path, const QStringList& lines, QString* why) {
  QByteArray bytes;
  for (const QString& l : lines) bytes += l.toUtf8() + "\r\n";
  return files::writeFile(path, bytes, why);
}

namespace {
// Now() in the short date and time form the change markers carry.
QString shortDateTime() {
  return QLocale(QLocale::English, QLocale::UnitedStates).toString(Now(), QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

// Appends an item and moves to the start of the next 14-column print zone.
void printZoned(QString& line, const QString& item) {
  line += item;
  int next = (line.size() / 14 + 1) * 14;
  line += QString(next - line.size(), QLatin1Char(' '));
}
}  // namespace

void StampChangeMarkers(const QString& width, const QString& fieldName, const QString& key) {
  if (shareSiblingParcels) return;
  QString padded = key;
  if (padded.size() < 25) padded += QString(25 - padded.size(), QLatin1Char(' '));
  QString line;
  printZoned(line, width);
  printZoned(line, fieldName);
  printZoned(line, padded);
  const QString stamp = shortDateTime();
  line += stamp;
  // A line the disk cuts short is taken off again rather than left half written.
  (void)files::appendFile(dataFolder + QStringLiteral("/changed.txt"), line.toUtf8() + "\r\n");
  WriteTextLines(programFolder + QStringLiteral("/homebound.txt"), {stamp});
}

void LoadBoardMembers() {
  fill(boardMembers, QString());
  const QString path = dataFolder + QStringLiteral("/Inspectors.txt");
  QStringList lines;
  if (!ReadTextLines(path, &lines)) {
    if (!QFileInfo::exists(path)) WriteTextLines(path, {QString()});
    return;
  }
  int n = 0;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty()) continue;
    if (n == 50) break;  // room for fifty; later names are left out
    boardMembers[++n] = line;
  }
}

void LoadCaseCounters() {
  struct Counter {
    const char* file;
    const char* fallback;
    QString* value;
  };
  const Counter counters[] = {{"pnb.txt", "-1", &caseNumberStart}, {"zhi.txt", "200", &caseNumberLast}};
  for (const Counter& c : counters) {
    const QString path = dataFolder + QLatin1Char('/') + QLatin1String(c.file);
    if (!QFileInfo::exists(path)) WriteTextLines(path, {QString::fromLatin1(c.fallback)});
    QStringList lines;
    if (ReadTextLines(path, &lines) && !lines.isEmpty()) *c.value = lines.first();
  }
}

// ---------------------------------------------------------------------------------
// Numbers typed as text
// ---------------------------------------------------------------------------------
namespace {
bool isValBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
}  // namespace

double Val(const QString& text) {
  // Collect the number's characters (skipping blanks), then convert what was collected.
  const int n = int(text.size());
  int i = 0;
  auto skipBlanks = [&] {
    while (i < n && isValBlank(text[i])) ++i;
  };
  auto digitAt = [&](int k) { return k < n && text[k] >= u'0' && text[k] <= u'9'; };

  skipBlanks();
  bool negative = false;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';

  std::string number;
  bool point = false;
  int digits = 0;
  int firstSignificant = 0;  // decimal exponent of the first non-zero digit (0: none yet)
  bool significant = false;
  int integerDigits = 0;  // significant digits before the point
  int digitsBeforePoint = 0;
  for (;; ++i) {
    skipBlanks();
    if (digitAt(i)) {
      const char c = char(text[i].unicode());
      number += c;
      ++digits;
      if (!point) ++digitsBeforePoint;
      if (!point && (significant || c != '0')) ++integerDigits;
      if (!significant && c != '0') {
        significant = true;
        if (point) firstSignificant = -(digits - digitsBeforePoint);
      }
    } else if (i < n && text[i] == u'.' && !point) {
      point = true;
      number += '.';
    } else {
      break;
    }
  }
  if (digits == 0) return 0.0;

  int exponent = 0;
  const int beforeExponent = i;
  if (i < n && QStringLiteral("eEdD").contains(text[i])) {
    ++i;
    skipBlanks();
    bool expNegative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) expNegative = text[i++] == u'-';
    skipBlanks();
    if (digitAt(i)) {
      std::string expDigits;
      for (; digitAt(i) || (i < n && isValBlank(text[i])); ++i)
        if (digitAt(i)) expDigits += char(text[i].unicode());
      // Beyond six digits the value is far outside the range of a double anyway.
      exponent = expDigits.size() > 6 ? 999999 : std::stoi(expDigits);
      if (expNegative) exponent = -exponent;
      number += 'e' + std::to_string(exponent);
    } else {
      i = beforeExponent;  // "12e" is 12
    }
  }

  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large gives infinity (out of every range), too small gives 0.
    const int magnitude = (integerDigits > 0 ? integerDigits - 1 : firstSignificant) + exponent;
    value = significant && magnitude > 0 ? HUGE_VAL : 0.0;
  } else if (result.ec != std::errc()) {
    value = 0;
  }
  return negative ? -value : value;
}

// ---------------------------------------------------------------------------------
// Dates, day numbers and formats
// ---------------------------------------------------------------------------------
int DateToDayNumber(int y, int m, int d) {
  return 367 * y - (7 * (y + 5001 + (m - 9) / 7)) / 4 + (275 * m) / 9 + d + 1729777;
}

void DayNumberToDate(int n, int& year, int& month, int& day) {
  int j = n + 1402;
  int k = (j - 1) / 1461;
  int l = j - 1461 * k;
  int nn = (l - 1) / 365 - l / 1461;
  int i = l - 365 * nn + 30;
  int j2 = (80 * i) / 2447;
  day = i - (2447 * j2) / 80;
  int i3 = j2 / 11;
  month = j2 + 2 - 12 * i3;
  year = 4 * k + nn + i3 - 4716;
}

namespace {
// The whole number at the start of a text (leading blanks skipped), 0 when there is none.
long long leadingDigits(const QString& text, int* digits = nullptr) {
  int i = 0;
  while (i < text.size() && text.at(i) == QLatin1Char(' ')) ++i;
  long long v = 0;
  int count = 0;
  while (i < text.size() && text.at(i).isDigit() && count < 18) {
    v = v * 10 + text.at(i).digitValue();
    ++i;
    ++count;
  }
  if (digits) *digits = count;
  return v;
}

QString twoDigits(long long v) { return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v); }
}  // namespace

QString NormalizeDate(const QString& typed) {
  QChar sep = QLatin1Char('/');
  int first = typed.indexOf(sep);
  if (first < 0) {
    sep = QLatin1Char('-');
    first = typed.indexOf(sep);
  }
  if (first < 0) return typed;

  const QString month = twoDigits(leadingDigits(typed.left(first)));
  QString afterFirst = typed.mid(first + 1);
  const int second = afterFirst.indexOf(sep);
  const QString day = twoDigits(leadingDigits(second >= 0 ? afterFirst.left(second) : afterFirst));

  // A year typed with three or four digits is kept as typed; shorter ones pivot at 28.
  QString year;
  if (second >= 0) {
    int digits = 0;
    const long long typedYear = leadingDigits(afterFirst.mid(second + 1), &digits);
    if (digits >= 3 && digits <= 4) year = QString::number(typedYear).rightJustified(4, QLatin1Char('0'));
  }
  if (year.isEmpty()) {
    QString last2 = typed.right(2);
    if (last2.startsWith(QLatin1Char('/'))) last2 = last2.mid(1);
    if (last2 == QLatin1String("/")) last2 = QStringLiteral("0");
    const long long yy = leadingDigits(last2);
    year = QString::number(yy < 28 ? 2000 + yy : 1900 + yy);
  }
  return month + QLatin1Char('/') + day + QLatin1Char('/') + year;
}

void PadRight(QString& text, int width) {
  if (width <= 0) {
    text.clear();
    return;
  }
  text = text.left(width);
  if (text.size() < width) text += QString(width - text.size(), QLatin1Char(' '));
}

QString FormatMoney(QString& amount, int width) {
  QString t = amount.trimmed();
  t.remove(QLatin1Char('$')).remove(QLatin1Char(','));
  bool ok = false;
  const double value = t.isEmpty() ? 0.0 : t.toDouble(&ok);
  if (ok || t.isEmpty()) {
    // Whole cents, ties away from zero.
    const long long cents = std::llround(std::fabs(value) * 100.0);
    const long long whole = cents / 100;
    const int frac = static_cast<int>(cents % 100);
    QString digits = whole == 0 ? QString() : QString::number(whole);
    for (int i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    QString text =
        QStringLiteral("$") + digits + QLatin1Char('.') + QString::number(frac).rightJustified(2, QLatin1Char('0'));
    if (value < 0 && cents != 0) text.prepend(QLatin1Char('-'));
    amount = text;
  }
  if (width > 0 && amount.size() < width) amount = QString(width - amount.size(), QLatin1Char(' ')) + amount;
  return amount;
}

QString FormatNumberPattern(double value, const QString& pattern) {
  if (!std::isfinite(value)) return QString();
  const int point = pattern.indexOf(QLatin1Char('.'));
  const QString whole = point < 0 ? pattern : pattern.left(point);
  const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
  const int minWhole = int(whole.count(QLatin1Char('0')));
  // Half away from zero as the value was written: 2.345 is stored a hair below, and
  // the nudge keeps it from rounding down.
  const double scale = std::pow(10.0, decimals);
  const double scaled = std::fabs(value) * scale;
  const double rounded = std::floor(scaled + 0.5 + scaled * 1e-12) / scale;
  QString text = QString::number(rounded, 'f', decimals);
  QString integral = point < 0 ? text : text.left(text.indexOf(QLatin1Char('.')));
  const QString fraction = decimals > 0 ? text.mid(text.indexOf(QLatin1Char('.'))) : QString();
  integral.remove(QRegularExpression(QStringLiteral("^0+")));
  if (integral.size() < minWhole) integral = QString(minWhole - integral.size(), QLatin1Char('0')) + integral;
  text = integral + fraction;
  if (value < 0 && rounded != 0) text.prepend(QLatin1Char('-'));
  return text;
}

QString FormatCoordinateTag(const QString& latitude, const QString& longitude, int width) {
  bool latOk = false, longOk = false;
  const double lat = latitude.trimmed().toDouble(&latOk);
  const double lon = longitude.trimmed().toDouble(&longOk);
  if (!latOk || !longOk || !std::isfinite(lat) || !std::isfinite(lon)) return QString();
  const auto fixed = [](double v, int decimals) {
    QString t = QString::number(v, 'f', decimals);
    if (t.contains(QLatin1Char('.'))) {
      while (t.endsWith(QLatin1Char('0'))) t.chop(1);
      if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
  };
  for (int decimals = 6; decimals >= 0; --decimals) {
    const QString tag = fixed(lat, decimals) + QLatin1Char(',') + fixed(lon, decimals);
    if (tag.size() <= width) return tag;
  }
  return QString();
}

QDate ParseDate(const QString& input) {
  const QString text = input.trimmed();
  if (text.isEmpty()) return {};
  static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T].*)?$"));
  if (auto m = iso.match(text); m.hasMatch())
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})[/-](\\d{1,2})[/-](\\d{1,4})(?:\\s.*)?$"));
  if (auto m = mdy.match(text); m.hasMatch()) {
    int y = m.captured(3).toInt();
    if (m.captured(3).size() <= 2) y += y < 28 ? 2000 : 1900;
    return QDate(y, m.captured(1).toInt(), m.captured(2).toInt());
  }
  return {};
}

namespace {
QTime parseTime(const QString& input) {
  const QString text = input.trimmed().toUpper();
  static const QRegularExpression re(QStringLiteral("(?:^|\\s)(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*(AM|PM|A|P)?\\s*$"));
  auto m = re.match(text);
  if (!m.hasMatch()) return {};
  int h = m.captured(1).toInt();
  const int mi = m.captured(2).toInt();
  const int s = m.captured(3).toInt();
  const QString ap = m.captured(4);
  if (!ap.isEmpty()) {
    if (h < 1 || h > 12) return {};
    if (ap.startsWith(QLatin1Char('P')) && h != 12) h += 12;
    if (ap.startsWith(QLatin1Char('A')) && h == 12) h = 0;
  }
  return QTime(h, mi, s);
}
}  // namespace

QString FormatTime12(QString& text) {
  const QTime t = parseTime(text);
  if (!t.isValid()) return text;  // not a time: left as it stands
  int h = t.hour() % 12;
  if (h == 0) h = 12;
  text = twoDigits(h) + QLatin1Char(':') + twoDigits(t.minute()) + QLatin1Char(' ') +
         (t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
  return text;
}

QString FormatShortDate(QString& text) {
  // A date written as a date is shown as that date; anything else is read as a day
  // count from 30 December 1899.
  QDate d = ParseDate(text);
  if (!d.isValid()) d = QDate(1899, 12, 30).addDays(leadingDigits(text));
  text = d.toString(QStringLiteral("MM/dd/yyyy"));
  return text;
}

QString FormatLegalDate(QString& text) {
  QDate d = ParseDate(text);
  if (!d.isValid()) d = Today();
  const int day = d.day();
  QString suffix = QStringLiteral("th");
  if (day == 1 || day == 21 || day == 31) suffix = QStringLiteral("st");
  else if (day == 2 || day == 22) suffix = QStringLiteral("nd");
  else if (day == 3 || day == 23) suffix = QStringLiteral("rd");
  QString month = monthNames[d.month()];
  if (month.isEmpty()) month = QLocale(QLocale::English).monthName(d.month());
  text = QString::number(day) + suffix + QStringLiteral(" day of ") + month + QStringLiteral(", ") +
         QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
  return text;
}

std::optional<qint64> ParseAmount(const QString& typed) { return db::parseAmount(typed); }
