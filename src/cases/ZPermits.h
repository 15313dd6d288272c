#pragma once
// The case window: one case of table PBPROJ at a time on three tab pages, or all cases
// of its row set as a list; the left pane opens the case's record windows. It is the
// record form of window code 0; what is its own is the layout, the display of its
// special fields, the parcel alert, the hop to a named case and the design lists.

#include "cases/RecordForm.h"
#include "common/DefaultInstance.h"
#include "parcels/PickTarget.h"

class QComboBox;
class QLineEdit;
class QDateEdit;
class QTabWidget;

class ZPermits : public RecordForm, public DefaultInstance<ZPermits>, public PickTarget {
  Q_OBJECT

 public:
  ZPermits();
  ~ZPermits() override;

  // The window's descriptor (also what the tests check the base against).
  static RecordFormDescriptor caseDescriptor();

  QTabWidget* SSTab1;
  QLabel* Label28;  // parcel alert
  QLabel* Label25;  // back to the dashboard
  QLabel* Image1;
  QDateEdit* DTPicker3;
  QComboBox *Combo1, *Combo2, *Combo3, *Combo4, *Combo6, *Combo7, *Combo8, *Combo9, *Combo10;
  TulnXPButton *ifees, *iMeetings, *iReview, *iBonds, *iActions, *iMaps, *iParcel, *iWetlands, *iIssues, *iSEQRA,
      *iAdjacents, *iContinue, *mexit;
  QLineEdit *Pass1, *Pass2, *Pass3, *Pass4;
  QMenu* options;

  db::Query returnRecordSource;
  QString caseKey;  // the parcel key of the shown case

  // Reads the four design-list files of the data folder into their combos.
  void LoadCaseLists();
  void ApplyFieldWidths();
  // Reads all cases again (the Reread command without its guard, for the hop).
  void rereadAll();

  // ---- the doors to the case's record windows, and the window's tools ----------
  // Leaves True in dialogAnswer (after saying so) when no stored case is shown.
  void CheckCurrentCase();
  // A record button: the window of its code, beside the case window.
  void openRecordWindow(int windowCode);
  void iContinue_Click();
  void showDashboard();  // Image1, Label25
  void mexit_Click();
  void LoadGISLinks();
  void Combo9_Click(int index);
  void Image7_Click();
  void ShowParcelNotes();
  void Image5_Click();
  void sameAs(int checkNumber);
  // The windows of the record buttons (and the checklist and minutes search by name).
  struct RecordDoor {
    const char* button;
    int windowCode;  // -1: opened by name
    const char* windowName;
  };
  static const QList<RecordDoor>& recordDoors();

  // PickTarget
  QWidget* keyBoxWindow() override { return this; }
  void setPickedParcel(const QString& owner, const QString& mailing, const QString& location) override;

  // ---- entering cases: numbering, checks, the store's parcel writes -------------
  // Takes the number in Text1(1) one past its running number (leading digits).
  void BumpPermit();
  // True when a case holds exactly this number. A lookup that fails shows the
  // database's message and answers true with `failed` set, so nothing takes the number.
  bool PermitExists(const QString& caseNumber, bool* failed = nullptr);
  void INew_Number();       // New's proposal of a free number
  void ValidateRecord();    // the checks before Add and Save (dialogAnswer True refuses)
  void DTPicker3_Change();  // the file date picked
  bool SaveCaseCounter();   // false (after a message) when the counter file cannot be written

  // ---- finding cases: the find query and the parcel finders ---------------------
  // The query of the values typed into the find state (dialogAnswer True: nothing typed).
  void BuildFindQuery();
  void LocateByAddress();  // finda, Ctrl+F: the parcel finder by location
  void iSBLLoc_Click();    // the parcel finder by partial key
  void rpslook_Click();    // the tax-roll finder, modeless
  void image6_Click();     // the parcel part of the case from the tax roll or the parcel register

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildCaseDetail(QWidget* detail);
  void showCaseValues();
  void clearCaseValues();
  void showParcelAlert();
  void hopToCase();
  void hopOnEmptyTable();
  void enableWhenAlone();
  void storeCaseValues();
  void buildCaseTools();
  void locateByAddressKey();

  // ---- entering cases ------------------------------------------------------------
  QString typedText(int index) const;  // the trimmed text of Text1(index)
  bool refuseBadStoreInput();
  bool resolveTakenNumber();  // the duplicate loop; false when the case is refused
  bool retryDuplicateAdd();
  void afterCaseStored(bool added);
  void UpdateParcelRepository();
  bool m_addParcelAfterStore = false;     // "Yes" to " SBL not found"
  bool m_updateParcelAfterStore = false;  // the parcel table follows the stored case

  // ---- finding cases ---------------------------------------------------------------
  void buildFindTools();
  // ==== Printing, placeholders and case reports (CasePrinting.cpp, CaseReports.cpp) ====
 public:
  // The print command's built-ins, the case placeholders and how many map entries they offer.
  static void addCasePrinting(RecordFormDescriptor& s);
  // The case values of a letter merged for a window bound to case `number` (the fees and
  // bonds windows), from that case's stored row, whatever case this window shows; blanks
  // when the case is not stored.
  static LetterCase letterCaseOf(const QString& number);
  void printreceipt_Click();
  // Labels (labelMode) or letters for the owners of the cases filed between the dates
  // in Pass1 and Pass2; a mode above 80 is taken down by 80.
  void labexpexpired(int& mode);
  // The application detail of the shown case (kind 1: pbappd.rtf) in the preview, or in
  // the notepad with editBeforePrint.
  bool PrintApplicationDetail(int kind);
  // The list reports of the Reports menu.
  void monthlynumber_Click();
  void exppermits_Click();
  void expiringsoon_Click();
  bool PrintMonthlyCases(int month, int year, int withHead);
  bool PrintCasesByDate(int mode);
  int listedCount = 0;  // a year of cases can pass 32 767
  double progressStep = 0, progressWidth = 0;

 private:
  void PrintOwnerLabel();
  void plugCaseValues(RichTextBox* box);
  void buildCasePrinting();
};
