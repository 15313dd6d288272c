#pragma once
// The record form: a window over one table that shows one row at a time in field
// boxes, keeps its rows as a list, and offers the same commands on every record window
// (move, new, add, edit, save, cancel, void, delete, reread, record information).
// A window is a RecordFormDescriptor (table, field map, list, placement, hooks); nothing of
// this behaviour is written again in a window.
//
// The state table (which command is on in browse, find, add and edit) is data: the
// common rows below plus the window's own rows, applied by one routine.

#include "cases/FieldMap.h"
#include "cases/RecordFormDescriptor.h"
#include "controls/RowTable.h"
#include "documents/PicView.h"
#include "platform/db/recordset.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QGroupBox;
class RecordListModel;
class RichTextBox;
class TulnXPButton;

class RecordForm : public QMainWindow, public LibraryOpener {
  Q_OBJECT

 public:
  explicit RecordForm(RecordFormDescriptor descriptor, QWidget* parent = nullptr);
  ~RecordForm() override;

  const RecordFormDescriptor& descriptor() const { return m_desc; }
  const FieldMap& fieldMap() const { return m_map; }
  FormState state() const { return m_state; }

  // ---- public members of every record window ---------------------------------
  bool dbisempty() const;
  void NextDoc() override;  // the record's next and previous library file (library block below)
  void PrevDoc() override;
  void iReset_Click();
  bool movefieldsintodb();  // false when the key does not fit its field (nothing to store)
  QString getdata(const QString& field) const;
  void PlugVars(RichTextBox* box);
  bool isVoided() const;

  // ---- handlers (public so that menus, buttons and tests reach the same code) --
  void Form_Activate();
  void IMoveFirst_Click();
  void IMovePrev_Click();
  void IMoveNext_Click();
  void IMoveLast_Click();
  void INew_Click();
  void IAdd_Click();
  void IEdit_Click();
  void ISave_Click();
  void ICancel_Click();
  void delr_Click();
  void iDelete_Click();
  void recinfod_Click();
  void iBrowse_Click();
  void ListView3_ColumnClick(int column);
  void ListView3_ItemClick(int line);
  void ctrlU();

  // ---- window members ------------------------------------------------------
  db::Recordset datPrimaryRS;
  double recordCount = 0;
  bool isEditing = false;
  QVariant savedBookmark;
  db::Query savedRecordSource;
  int savedRecordCount = 0;
  int sortDescending = 0;
  QString windowCase() const { return m_case; }  // the case a per-case window shows

  // ---- standard controls -------------------------------------------------------
  QWidget* central;
  QWidget* detail;  // the window's own controls
  QGroupBox* Frame3;
  QGroupBox* Frame17;
  TulnXPButton *IMoveFirst, *IMovePrev, *IMoveNext, *IMoveLast;
  TulnXPButton *INew, *IAdd, *IEdit, *ISave, *ICancel, *iDelete, *iReset, *ILocate, *iBrowse;
  TulnXPButton *IDoc, *IPic, *iNote, *recinfod, *iPrint;
  QLabel* Label40;
  QLabel* Label14;
  QLabel* Image4;
  RowTable* ListView3;
  RecordListModel* listModel;
  QMenu *File, *help;
  QAction *newr, *addr, *delr, *saver, *find, *doprint, *sminutes, *Quit;
  QAction *dohelp, *contact, *About;
  QAction* printreceipt = nullptr;  // "Print Receipt", where the window's File menu lists it

  // ---- controls by name --------------------------------------------------------
  QWidget* box(int index) const;  // "Text1(index)" of the window's box array
  // The most a person may type into a box (from the map's widths unless a window says
  // otherwise); 0 for no limit.
  void setBoxLimit(int index, int limit);
  int boxLimit(int index) const { return m_boxLimits.value(index, 0); }
  QWidget* control(const QString& name) const;
  static QString controlText(const QWidget* control);
  static void setControlText(QWidget* control, const QString& text);

  // A beep (a clicked line whose row is gone); tests replace it.
  static std::function<void()> beepHook;

  // The routines below are the pattern's own; windows reach them through the hooks.
  void BindRecordset();
  void RequeryRecords();
  void ShowCurrentRecord();
  void placedata();
  void updatethermo(int position);
  void RecsIntoView();
  void refreshListLine();  // the list line of the current row, after it was stored
  void norm();
  void SetFindMode();
  void SetAddMode();
  void SetEditMode();
  void UnlockFields();
  void LockFields();
  void ClearFields();
  void SavePosition();
  void RestorePosition();
  bool SaveRecordEdits();
  void VoidRecord();
  void UnvoidRecord();
  void ShowRecordInfo();
  // Applies a column of the state table (and the read-only rules).
  void applyState(FormState state);
  // Binds again when the data folder changed since the table was bound.
  bool boundToCurrentFolder() const;
  // The record source of the window: all rows (of its case), in its order.
  db::Query defaultRecordSource() const;

 protected:
  // Builds the detail area (the window's own, or boxes by the map) and sets the boxes'
  // limits. The base does it for windows made from their descriptor alone; a window
  // with a buildDetail hook calls it first thing in its own constructor.
  void completeDetail();
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  // Keeps the input of add and edit from being dropped by accident.
  bool confirmDiscard();
  // Writes failed: the database's message (or the duplicate message) and the change dropped.
  void reportStoreFailure(const db::Error& error);
  bool busy() const { return m_busy; }

  RecordFormDescriptor m_desc;
  FieldMap m_map;
  FormState m_state = FormState::BrowseEmpty;
  QString m_case;
  QString m_boundPath;
  bool m_busy = false;
  bool m_listShown = false;

 private:
  void buildStandardControls();
  void buildFileMenu();
  void buildDefaultDetail();
  void setInputsEnabled(bool on);
  void lockCaseWindow();
  bool openRecordset();
  bool storeNewRecord();
  bool updateShowingWait();
  void storeStatus(const QString& letter);
  void showValue(QWidget* control, const QString& value);
  QAction* addCommand(QMenu* menu, const char* name, const QString& text);
  mutable QHash<QString, QObject*> m_controls;
  QHash<int, int> m_boxLimits;

  // ---- finding: the query-by-example state (windows with hasFind) ----------------
 public:
  // ILocate and the menu's find: the first press empties the form for the values to look
  // for; the second ("Find") shows only the rows that match them.
  void ILocate_Click();
  // ==== Library commands of every record window (Docs, Pics, Add to Library, scanning) ====
 public:
  // The pop-up menu of the Docs and Pics buttons: loadp, sep9, nextFile, prevfile.
  QMenu* medit = nullptr;
  void IDoc_MouseDown(int button);
  void IPic_MouseDown(int button);
  void IDoc_Click();
  void IPic_Click();
  // Add to Library: asks for a file (scans while libraryScanning) and stores it in the
  // record's library; dialogAnswer True when no file was picked.
  void loadp_Click();
  // LibraryOpener: the viewer's Add and Scan go into this window's library.
  void AddToLibrary() override;
  void ScanToLibrary() override;
  QString libraryCode() const override;
  QString libraryKey() const override;
  // Copies `source` into the library of `key` (the half libraryDocMode names); true
  // when it was stored. `scanned` gives the scanner's message.
  bool AddToLibrary(const QString& key, const QString& source, bool scanned = false);
  // Looks file `number` of the record up and hands it (or "not found") to the viewer.
  void ShowLibraryFile(int number);
  // The folder of the half of the library libraryDocMode names.
  QString libraryFolder() const;

 private:
  void buildLibraryCommands();
  void showFirstLibraryFile(bool documents);
  bool refuseLibraryWrite(const QString& key);

  // ==== Print command of every record window (iPrint, doprint) ====
 public:
  // Offers the window's built-in printouts and its template list in the print dialog,
  // then merges the picked template or runs the picked built-in.
  void doprint_Click();

 private:
  void buildPrintCommand();
  // ---- every record window: a data file that may not be written ----------------
 public:
  // The window's database file may be read but not written (a read-only share, a file
  // without write permission): the caption says so from the start, and the commands
  // that store are off, as for a read-only user.
  bool readOnlyFile() const;

 private:
  void showFileAccess();
  bool m_readOnlyShown = false;
  QString m_titleBeforeReadOnly;
  // --- the coordinate lookup of a record window (case window, adjacent owners) ---
 public:
  // Shows the coordinate lookup on the position stored in `field` of the current row
  // ("latitude,longitude"); "Tag" stores the typed position there (fitted into `width`
  // characters, never cut; the row's user and time stamp stay), "Map" opens the web
  // map. Nothing while the window adds, edits or finds.
  void coordinateLookup(const QString& field, int width);
  // ---- Help menu and Search Minutes of every record window -------------------------
 public:
  void sminutes_Click();  // the minutes search, modeless
  void dohelp_Click();    // the window's help topic
  void contact_Click();
  void About_Click();

 private:
  void buildHelpCommands();
};
