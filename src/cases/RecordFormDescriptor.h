#pragma once
// What a record window is made of: its table, its field map, its list, where its
// controls go and a few hooks. RecordForm does the rest; a record window is this
// descriptor plus the hooks its own rules need.

#include "cases/FieldMap.h"
#include "documents/merge.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;
class RichTextBox;
class RecordForm;

// The states of a record window, in the order of the state table's columns.
enum class FormState { BrowseEmpty = 0, BrowseRows, Find, Add, Edit };
constexpr int kFormStateCount = 5;

// One row of the state table: what a control (button, menu, menu entry, label) becomes
// in each state. Cells are written "+" on, "-" off, "." unchanged, one per state in
// FormState order, e.g. {"IEdit", "- + - - -"}.
struct StateRule {
  QString control;
  QString cells;
};

// One column of the record list. `value` turns the stored value of `field` into the
// line's text; columns that hold dates sort by date, the others by text without case.
struct ListColumn {
  QString caption;
  int width = 0;  // twips
  QString field;
  std::function<QString(const QVariant& stored)> value;
  bool sortsByDate = false;

  // --- columns over several fields (fees and bonds windows) ---
  // A column whose text needs more of its row than `field` (a description marked by the
  // row's status, a bond's amount or paid): `rowValue` gets the stored value of `field`
  // and those of `rowFields`, in their order, and takes the place of `value`.
  QStringList rowFields = {};
  std::function<QString(const QVariant& stored, const QVariantList& more)> rowValue = {};
};

// Common column texts: the stored text, a date "mm/dd/yyyy" ("" when none), a status
// letter in words.
QString listText(const QVariant& stored);
QString listDate(const QVariant& stored);
QString listStatus(const QVariant& stored);

struct RecordFormDescriptor {
  // --- identity ---
  QString objectName;  // the window's name, "ZPermits", "mapsfrm"
  QString caption;
  int windowCode = 0;
  QString libraryCode;
  int helpTopic = 0;
  QString ownButton;  // its record button on the case window ("iMaps"); "" for the case window
  // Its labels that show the case's project name and number (per-case windows).
  QString projectLabel, caseLabel;

  // --- data ---
  QString databaseFile;  // "pbproj.mdb"
  QString table;         // "PBPROJ"
  QString keyField;      // "PBCASE", "SEQ", "RECNO"
  QString caseField;     // the per-case field, bound as a value; "" for the case window
  QString orderBy;       // "PBCASE", "MPDATE, SEQ"
  QString statusField;   // the field voiding sets; "" when the window does not void
  QString voidLetter = QStringLiteral("V");
  bool writesByUser = true;  // BYUSER is stamped on a store (TSTAMP whenever the table has it)

  // --- field map and boxes ---
  std::function<FieldMap()> loadFieldMap;
  QString boxArray = QStringLiteral("Text1");  // "Text3" in the fees window
  int boxCount = 0;                            // highest box index the lock, unlock and clear routines walk (from 0)
  // Named input controls besides the box array (combos, checks, options, pickers,
  // buttons of the inputs): enabled and disabled with the boxes.
  QStringList inputControls;
  QStringList enabledWhileLocked;  // on while the inputs are locked (the case window's Image7)
  // Inputs the browse state keeps off after locking (the case window's combos ...).
  QStringList offInBrowse;

  // --- list ---
  QList<ListColumn> listColumns;
  QString itemTextField;  // the field a clicked line is found by (its first column)

  // --- states ---
  QList<StateRule> extraStates;  // a window's own controls per column of the state table

  // --- placement and behaviour ---
  int width = 11000, height = 8000;  // client area in twips
  int detailLeft = 0;                // where the detail form and the list begin (twips)
  bool hasFind = false;              // a query-by-example state (the case window)
  QPoint deleteAfterCtrlU;           // where iDelete comes into view (twips)
  int deleteTopWhenEmpty = 7465;
  bool setsActiveFormCode = false;  // the case window, fees, bonds and adjacent owners
  QString duplicateTitle = QStringLiteral(" Duplicate Record");
  QString duplicateText = QStringLiteral("This record already exists.");

  // --- library (Docs, Pics, Add to Library, scanning) ---
  // Library file names are library code + record key + "~" + number + "." + extension.
  // The record key of the current row; without the hook, the case number the window shows.
  std::function<QString(const RecordForm*)> libraryKey;
  // Where the Docs command looks: "docs", or "mins" for the meeting windows' minutes.
  QString documentsFolder = QStringLiteral("docs");
  // The pop-up's "Add to Library.." files a picked file (the case window); in the other
  // windows the entry "Add to Library" carries no command.
  bool addsToLibraryFromMenu = false;

  // --- placeholders ---
  bool placeholdersWithTime = false;                 // the "%~" forms
  std::function<void(RichTextBox*)> plugVarsExtras;  // "%nm", "%ad", "%zp", "%sbl"
  // The case the window's template letters take their case values from, when it is not
  // the one the case window shows (the fees and bonds windows: the row's own case).
  std::function<LetterCase(const RecordForm*)> letterCase;

  // --- hooks (all optional) ---
  // Lays out the window's own controls in `detail`; without it the boxes of the map are
  // laid out in a plain grid.
  std::function<void(RecordForm*, QWidget* detail)> buildDetail;
  // Checks before a store: set dialogAnswer True (after telling the user) to refuse.
  std::function<void(RecordForm*)> validateRecord;
  // Derived values written into the row after the map's transfer (day numbers, amounts).
  std::function<void(RecordForm*)> beforeStore;
  // After the map's values are shown (balances, the case window's combos and checks).
  std::function<void(RecordForm*)> afterShow;
  // After the clear routine emptied the boxes and combos.
  std::function<void(RecordForm*)> afterClear;
  // After the status line was written (the case window's parcel alert).
  std::function<void(RecordForm*)> afterThermo;
  // After a requery found rows / found none (the case window's hop).
  std::function<void(RecordForm*)> afterRequeryRows;
  std::function<void(RecordForm*)> afterRequeryEmpty;
  // On each activation, after the common steps.
  std::function<void(RecordForm*)> onActivate;
  // After New cleared the form and entered the add state (the case window's number).
  std::function<void(RecordForm*)> afterNew;
  // The database refused a new row as a duplicate key: true to try the store again
  // (the hook changed the number), false to give up without a further message.
  std::function<bool(RecordForm*)> retryDuplicateAdd;
  // After a row was stored by Add (`added` true) or Save, before the form is refreshed.
  std::function<void(RecordForm*, bool added)> afterStore;

  // --- fees and bonds windows ---
  // After the list was filled or one of its lines rewritten (the fees totals line).
  std::function<void(RecordForm*)> afterListChange;
  // --- meetings, board actions and board issues windows ---
  // What unvoiding stores in the status field ("" unless a window says otherwise).
  QString unvoidLetter = QStringLiteral("");
  // False: Void Record voids and unvoids at once, without asking first.
  bool confirmsVoid = true;
  // --- finding (the case window's query by example, with hasFind) ---
  // Builds the query of what was typed into the find state and stores it as the window's
  // entry of formRecordSources; leaves dialogAnswer True (storing nothing) when nothing
  // was filled in.
  std::function<void(RecordForm*)> buildFindQuery;
  // ==== Printing and placeholders (the print command of every record window) ====
  // A built-in printout of the print command, offered before the window's template list
  // (<window code>custom.txt in the forms folder). A picked entry that matches no
  // template title runs the built-in whose title begins with the same three letters.
  struct PrintChoice {
    QString title;
    std::function<void(RecordForm*)> run;
  };
  // Without built-ins the print command does nothing.
  QList<PrintChoice> printChoices;
  // The entries of the field map offered as placeholders, from the first (0: all).
  int placeholderFieldCount = 0;
  // --- review, referral, map and wetland windows ---
  // Activation makes the window's case the "%proj" value (the SEQRA window leaves it).
  bool setsCurrentProject = true;
  // --- the adjacent-owners window: one row per parcel, a plain Remove, voiding unasked ---
  // Before Add stores a new row: true when the hook moved the row set onto a row that
  // Add rewrites instead (the case already lists that parcel).
  std::function<bool(RecordForm*)> addOntoExisting;
  // iDelete is a visible command of every user who may write (not an administrator's
  // Ctrl+U), asking this question first; true removes. Without it Delconfirm asks.
  bool removeForEveryWriter = false;
  std::function<bool(RecordForm*)> confirmRemoval;
  // --- meetings, actions, issues, reviews, referrals, maps and wetland permits: printing ---
  // Fields whose stored text is a rich-text memo ("MINUTES"): "%F" inserts it with its
  // formatting. Every other field is inserted as typed, whatever it begins with.
  QStringList richPlaceholderFields = {};
  // --- fees and bonds windows: printouts a template-list entry without a file reaches ---
  // Picked through the first three letters of such an entry's caption, after the
  // built-ins; never offered in the print dialog themselves.
  QList<PrintChoice> unlistedPrintChoices;
  // ==== Standard captions and the File menu: what a window says otherwise ====
  QString printTip = QStringLiteral(" Print ");  // the print button's tool tip
  QString deleteCaption = QStringLiteral(" Delete ");
  QString deleteTip;
  QString quitCaption;  // the File menu's exit ("&Exit Meetings"); "" for "E&xit"
  // A standard button's or File menu entry's caption where this window says otherwise,
  // by the control's name ({"IDoc", "Documents"}): "iBrowse", "IDoc", "IPic", "iNote",
  // "recinfod", "iPrint", "iReset" and "delr".
  QHash<QString, QString> captions;
  // "Print Receipt" after "&Print.." (hidden: in the menu, never shown). A window that
  // lists it connects its command, if it has one.
  enum class ReceiptEntry { None, Hidden, Listed };
  ReceiptEntry receiptEntry = ReceiptEntry::None;
  // The File menu keeps only "Void Record", "Search Minutes..", "&Print..", the receipt
  // entry and the exit (the windows beside a case that have no New or Save entries).
  bool recordOnlyFileMenu = false;
  bool separatorBeforePrint = true;
  bool listsMinutesSearch = true;
  bool separatorBeforeAbout = false;  // the Help menu: Help.., Contact.., (separator) About..
};
