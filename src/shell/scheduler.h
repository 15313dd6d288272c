#pragma once
// The dashboard: the main window, open for the whole run. Its menus and buttons lead
// to every other part of the program; in its middle the board's meeting calendar with
// the shown month's meetings, on its right (in the wider manage width) the panel in
// which meetings are scheduled. Closing it ends the program through the exit path.

#include "platform/db/recordset.h"
#include "common/DefaultInstance.h"

#include <QMainWindow>
#include <QSet>
#include <memory>

class Calendar;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QStandardItemModel;
class QTimeEdit;
class QTreeView;
class RichTextBox;
class TulnXPButton;
struct MeetingPanelInput;

class scheduler : public QMainWindow, public DefaultInstance<scheduler> {
  Q_OBJECT

 public:
  scheduler();
  ~scheduler() override;

  // The two widths of the window in twips (the window's outer width).
  static constexpr int kBrowseWidth = 7980;
  static constexpr int kManageWidth = 12960;
  int Width() const;
  void setWidth(int twips);

  // ---- controls outside the panel ------------------------------------------------
  TulnXPButton* iPlaning;
  TulnXPButton* iTamro;
  TulnXPButton* mexit;
  QComboBox* cmbMonth;
  QComboBox* cmbYear;
  QLabel* Label2;  // the shown month, "mmmm yyyy"
  Calendar* calDemo;
  QLabel* Label8;
  QTreeView* ListView1;
  TulnXPButton* iPrint;
  TulnXPButton* iManage;
  QLineEdit* Pass1;
  QLineEdit* Pass2;
  QLineEdit* Pass3;
  QLineEdit* Pass4;

  // ---- the meeting panel ------------------------------------------------------------
  QLineEdit* Text1;       // room, MRMID
  QLineEdit* Text2;       // meeting name, MNAME
  QLineEdit* Text3;       // location, MLOC
  QLineEdit* Text4;       // duration, MDUR
  QLineEdit* Text5;       // booked by, MBY
  QLineEdit* Text6;       // case number, MRECNO
  QPlainTextEdit* Text7;  // remarks, MNOTES
  QTimeEdit* DTPicker1;
  QRadioButton* Option1;  // once only
  QRadioButton* Option2;  // recurring
  QComboBox* Combo1;      // occurrence
  QComboBox* Combo2;      // weekday
  QComboBox* Combo3;      // interval
  TulnXPButton* INew;
  TulnXPButton* IAdd;
  TulnXPButton* IEdit;
  TulnXPButton* ISave;
  TulnXPButton* ICancel;
  TulnXPButton* iClose;
  TulnXPButton* iDelete;
  TulnXPButton* iMinutes;

  // ---- menus ------------------------------------------------------------------------
  QMenu* mfile;
  QMenu* moptions;
  QMenu* mhelp;
  QMenu* report;  // "&Admin", shown to the administrator role only
  QMenu* medit;   // hidden
  QAction* planningb;
  QAction* runtamro;
  QAction* maplookup;
  QAction* Quit;
  QAction* backr;
  QAction* backupto;
  QAction* repair;
  QAction* hittheroad;
  QAction* remotein;
  QAction* changepsw;
  QAction* doappinfo;
  QAction* dohelp;
  QAction* contact;
  QAction* About;
  QAction* dosbl;
  QAction* usermanage;
  QAction* convert;
  QAction* checkupdates;
  QAction* defaults;
  QAction* updateparcel;
  QAction* viewparcel;
  QAction* syncSBL;

  // The MEETING rows of the shown month (or of the report while it runs).
  db::Recordset datPrimaryRS;

  // ---- window values ----------------------------------------------------------------
  int shownMonth = 0, shownDay = 0, shownYear = 0;
  QString shownMonthKey;      // "MMYYYY"
  QString shownMonthCaption;  // "mmmm yyyy" at the last BuildMonthGrid
  int meetingCount = 0;

  // ---- public members ---------------------------------------------------------------
  bool dbisempty() const;
  QString getdata(const QString& field) const;
  QString FirstSunday(int year, int month) const;
  double Julianday(int day, int month, int year, double fraction) const;
  void PlugVars(RichTextBox* box);
  // False when a window kept the program running (see ::ExitApp).
  bool ExitApp();

  // ---- calendar -----------------------------------------------------------------------
  void BuildMonthGrid();
  void LoadMonthMeetings(QString& monthKey);
  void SelectMeeting(const QString& recno);
  void SetupListColumns();
  void SavePosition();
  void RestorePosition();
  // The RECNO of each listed meeting, in list order.
  QStringList listedMeetings() const;
  // The days of the shown month that carry the meeting mark.
  QSet<int> markedDays() const { return m_markedDays; }

  // ---- panel --------------------------------------------------------------------------
  enum class PanelState { Browse, Add, Edit, Selected };
  PanelState panelState() const { return m_state; }
  void ShowCurrentRecord();
  bool WriteMeetingRow();
  void ClearFields();
  void LockFields();
  void UnlockFields();
  void SetBrowseMode();
  void SetAddMode();
  void SetEditMode();
  void SetSelectedMode();
  MeetingPanelInput panelInput() const;

  // ---- handlers -----------------------------------------------------------------------
  void cmbMonth_Click(int index);
  void cmbYear_Click(int index);
  void calDemo_DateChanged(int& buttonId);
  void ListView1_ItemClick(const QModelIndex& index);
  void INew_Click();
  void IAdd_Click();
  void IEdit_Click();
  void ISave_Click();
  void ICancel_Click();
  void iDelete_Click();
  void iClose_Click();
  void iManage_Click();
  void iPrint_Click();
  void iPlaning_Click();
  void planningb_Click();
  void runtamro_Click();
  void repair_Click();
  void checkupdates_Click();
  void doappinfo_Click();
  void dohelp_Click();
  void contact_Click();
  void About_Click();
  void usermanage_Click();
  void defaults_Click();
  void changepsw_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void buildPanel(QWidget* body);
  void buildMenus();
  void setupCalendar();
  QAction* addCommand(QMenu* menu, const char* name, const QString& caption);
  bool openMonth(const QString& monthKey);
  bool meetingsReadOnly() const;  // the meeting file opened for reading only
  bool meetingsWritable() const;  // neither the file nor the user's role forbids a change
  void showMeetingAccess();       // the caption says so
  void markMeetingDays();
  void moveCalendarDay(int day);
  void activated();
  void reportFailure(const QString& what);

  std::shared_ptr<db::Connection> m_conn;
  QStandardItemModel* m_list = nullptr;
  QSet<int> m_markedDays;
  PanelState m_state = PanelState::Browse;
  // What SavePosition keeps.
  db::Query m_savedQuery;
  QVariant m_savedBookmark;
  int m_savedCount = 0;
};
