#pragma once
// The main module: the values that more than one window needs, and the small shared
// procedures (file checks, pauses, small data files, dates and formats).
//
// Values live for the whole run and start at zero, False or "" unless start-up sets
// them. Arrays are indexed as the windows use them (1-based where the windows count
// from 1); entry 0 of such arrays is unused.

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "platform/db/recordset.h"

// ---------------------------------------------------------------------------------
// Window codes
// ---------------------------------------------------------------------------------
enum WindowCode : int {
  kCaseWindow = 0,       // ZPermits
  kDashboard = 1,        // scheduler
  kFeesWindow = 3,       // feesfrm
  kMeetingsWindow = 4,   // meetingsfrm
  kAgencyWindow = 5,     // Agencyfrm
  kBondsWindow = 7,      // bondsfrm
  kActionsWindow = 8,    // actionfrm
  kMapsWindow = 9,       // mapsfrm
  kWetlandsWindow = 11,  // wetlfrm
  kIssuesWindow = 12,    // issuesfrm
  kSeqraWindow = 13,     // SEQRAfrm
  kAdjacentWindow = 14,  // adjfrm
  kPreferences = 15,     // PrefFrm
  kParcelList = 16,      // sblfrm
};
constexpr int kWindowCodeCount = 17;

// VB-style truth values, where a number is asked for.
constexpr int kTrue = -1;
constexpr int kFalse = 0;

// ---------------------------------------------------------------------------------
// Window bookkeeping and answers
// ---------------------------------------------------------------------------------
extern bool recordFormOpen[kWindowCodeCount];
extern int activeFormCode;
extern bool dialogAnswer;  // True: No, Cancel or failure; False: Yes, OK or Continue
extern int response;       // last message-box answer: 1 OK, 2 Cancel, 6 Yes, 7 No

// ---------------------------------------------------------------------------------
// Configuration values
// ---------------------------------------------------------------------------------
extern QString programFolder;  // folder of the executable (App.Path)
extern QString dataFolder;
extern QString dataFolderSetting;
extern QString formsFolder;
extern QString parcelDbPath;
extern bool shareSiblingParcels;
extern bool siblingInstalled;
extern QString siblingFolder;
extern QString siblingExe;
extern QString townName, townAddress, townCity, townState, townZip, townPhone;
extern int backupOption;  // 0 ask, 1 automatic, 2 manual
extern QString letterFontName;
extern float letterFontSize;
extern QString letterhead;  // rich text
extern QString defDataFolder, backupFolder, onlineCodesUrl, localCodesPath;
extern QString browseTarget;
extern QString useDefaultBrowser;  // "T" or "F"
extern QString defaultBrowserExe;
extern bool defaultBrowserFound;
extern QString windowsFolder, tempFolder;
extern QString monthNames[14];  // 1..12 the month names, 13 ""
extern QDateTime todayDate;
extern QString todayMonth, todayYear;
extern bool rpsImported;
extern QString caseNumberStart, caseNumberLast;
extern QString boardMembers[51];  // 1..50
extern bool settingsInFiles;
extern QString settingsKeyPath, settingsAppName;
extern QString typingFontName;
extern float typingFontSize;

// ---------------------------------------------------------------------------------
// User and role values
// ---------------------------------------------------------------------------------
extern QString currentUser;
extern bool loginOk;
extern QString userRole;
extern int userIndex;
extern int userCount;
extern QString userTable[101][3];  // name, password, role
extern bool isAdmin;
extern bool readOnlyUser;
extern int selectedUserIndex;
extern QString editedUserName, editedUserPassword, editedUserRole;
extern bool editingOwnPassword;

// ---------------------------------------------------------------------------------
// Working values
// ---------------------------------------------------------------------------------
extern QString currentCase;
extern QString hopCase;
extern QString currentDatabase;
extern QString findCriteria;
extern QString workPath;
extern int lookupListColumnCount;
extern QString lookupListColumnCaptions[21];
extern int lookupListColumnWidths[21];
extern QPointer<QWidget> monthSelectCaller;
extern int meetingGrid[7][8];
extern int coordLookupMode;
extern QString lookupLatitude, lookupLongitude;
extern QString parcelOwner, parcelLocation, parcelMailing, parcelPermit;
extern int sblVersion;
extern bool postitForChecklist;
extern bool minutesSaved;
extern bool autoResolveDuplicates;
extern double pauseStart;
extern float pauseEnd;
// The record library: which half is in use, the file shown and the working values of
// the library commands (documents/Library.h)
extern bool libraryDocMode, libraryPicMode;
extern QString libraryPrefix;
extern bool libraryScanning;
extern QString libraryPicFile, libraryDocFile;
// Case numbering and finding cases
extern QString caseCounter;  // counter part of the next proposed case number
extern bool fileDatePicked;  // the find state's file date was picked, so the find uses it

// Printing, templates and labels
extern int pageNumber;                                          // page counter of printed documents: the value of "##"
extern float marginLeft, marginTop, marginRight, marginBottom;  // inches
extern bool reserveFooter;
extern QString footerRtf;
extern int printMode;
extern QString printChoice;
extern QString printChoices[16];  // 1..15
extern int printChoiceCount;
extern bool editBeforePrint;
extern QString currentDocName;
extern QString labelTemplate;
extern bool labelMode, labelListMode;
extern int labelsAcross, labelsDown;
extern float labelHeight, labelWidth, labelTopOffset, labelLeftOffset, labelColumnGap, labelRowGap;  // inches
extern int labelStartRow, labelStartColumn;
extern QString labelDefinitionFiles[101];  // 1..100: the catalogue's definition files
extern QString labelPreviewBitmap;
extern QString receiptValues[26];  // 1..25 the numbered placeholders
extern QString addresseeName, addresseeStreet, addresseeCityStateZip;
// Record windows: the field map in force, the list layout, the case shown
extern QString fieldMapNames[201];
extern short fieldMapControls[201];
extern short fieldMapWidths[201];
extern short fieldMapCount;
extern short fieldBoxCount[41];
extern QString formConnStrings[21];
extern db::Query formRecordSources[21];
extern int listColumnCount;
extern QString listColumnCaptions[21];
extern int listColumnWidths[21];  // twips
extern QString currentProject, caseStatusText, caseSbl, caseProperty, caseOwner, caseProject;
extern short caseTab;
extern int libraryFileNumber;
extern db::Recordset* reportRecordset;  // the row set of the window that printed last
// The case window's GIS providers
extern QString gisLinks[101];  // 1..100: the links of GIS.txt, in the order of the provider list
// Review, referral, map and wetland windows
extern QString formsListFiles[21];  // 1..20: the file names of the forms list of the review window activated last
// The rich-text editors: the notepad's state, the font applied to an empty document,
// and the box the search dialog works on (widgets, as this module knows no editor).
extern bool notepadModified, pasteAvailable, formatRefreshOff;
extern QPointer<QWidget> activeTextBox, searchTarget, searchEditor;
extern bool typingFontBold, typingFontItalic, typingFontUnderline, typingFontStrikethru;
extern double typingFontColor;  // RGB value, red in the low byte
// The case checklist's working copy: slots 1..51, each an item and its status word;
// the items fill 1..n and slot n+1 holds the end marker ("~", "/").
struct ChecklistSlot {
  QString item, status;
};
constexpr int kChecklistCapacity = 50;
extern ChecklistSlot checklistItems[kChecklistCapacity + 2];  // 1..51

// Puts every value above back to its start value (tests call it between cases).
void resetProgramValues();

// ---------------------------------------------------------------------------------
// Clock and pauses. Tests fix the clock and make pauses instant.
// ---------------------------------------------------------------------------------
QDateTime Now();
QDate Today();
void setFixedClock(const QDateTime& when);  // an invalid value returns to the real clock
void setPausesEnabled(bool on);
bool pausesEnabled();

// ---------------------------------------------------------------------------------
// Window bookkeeping
// ---------------------------------------------------------------------------------
void SetFormOpenFlag(int code);
bool AnyRecordFormOpen();
void EnableCaseWindowButtons(int code);
void ApplyUserRole();
void FormLoadHook(QWidget* window);
void MakeNotTopmost(QWidget* window);

// A top-level window by its object name (its class name in the program), or nullptr.
QWidget* FindWindow(const QString& objectName);

// ---------------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------------
QString FormsFolderOf(const QString& folder);
// Sets dataFolder and the forms folder that belongs to it.
void SetDataFolder(const QString& folder);

// ---------------------------------------------------------------------------------
// Files, pauses and small data files
// ---------------------------------------------------------------------------------
bool FileExists(const QString& path);
void DeleteFileIfPresent(const QString& path);
void RenameFile(const QString& from, const QString& to);
void PauseSeconds(double seconds);
void StampChangeMarkers(const QString& width, const QString& fieldName, const QString& key);
void LoadBoardMembers();
void LoadCaseCounters();

// Small text files: written whole, each line ended by CR LF; read line by line
// (a line ends at CR LF, LF or CR). A one-value file is its first line.
bool ReadTextLines(const QString& path, QStringList* lines);
// Written as UTF-8; read as UTF-8, or in the Windows code page when not valid UTF-8.
// The file is replaced whole or not at all; `why` gets the reason when it was not.
bool WriteTextLines(const QString& path, const QStringList& lines, QString* why = nullptr);
QString DecodeText(const QByteArray& bytes);

// The number at the start of a text, as people type numbers: blanks anywhere are
// skipped, then an optional sign, digits with one decimal point and an optional
// exponent ("1.5e2"); 0 when there is none, infinity when too large, and "-0" keeps
// its sign.
double Val(const QString& text);

// A typed amount of money in cents, by the data layer's one rule (db::parseAmount):
// "$1,234.5", "(12.00)"; a third decimal, a stray comma or more than 9,999,999.99 is
// refused (empty optional).
std::optional<qint64> ParseAmount(const QString& text);

// ---------------------------------------------------------------------------------
// Dates, day numbers and formats
// ---------------------------------------------------------------------------------
int DateToDayNumber(int year, int month, int day);
void DayNumberToDate(int dayNumber, int& year, int& month, int& day);
QString NormalizeDate(const QString& typed);
void PadRight(QString& text, int width);
QString FormatMoney(QString& amount, int width);
QString FormatTime12(QString& text);
QString FormatShortDate(QString& text);
QString FormatLegalDate(QString& text);
// A number in a pattern of '#' (optional) and '0' (required) digit places with one
// decimal point, as "#####.#0" or "#0.#0": as many decimals as places after the point,
// rounded half away from zero, at least as many whole digits as '0's before it (".50"
// for 0.5 in "#####.#0", "0.00" in "####0.#0"). "" for a value that is not finite.
QString FormatNumberPattern(double value, const QString& pattern);
// A position stored as "latitude,longitude" within `width` characters: both values
// rounded to the most decimals (at most 6) that let the text fit, trailing zeros
// dropped. "" when either is not a number or the position cannot fit even without
// decimals: a cut value would point somewhere else.
QString FormatCoordinateTag(const QString& latitude, const QString& longitude, int width);

// A text that is a date in one of the forms people type or the program writes
// (m/d/yyyy, m-d-yy, yyyy-MM-dd, ...), or an invalid QDate. Two-digit years pivot at 28.
QDate ParseDate(const QString& text);
