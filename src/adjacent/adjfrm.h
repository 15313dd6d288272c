#pragma once
// The adjacent-owners window: for the case shown in the case window, the parcels around
// the case's parcel and the owners to be notified, one row of table ADJ per parcel.
// It is a record form (table ADJ of pbadj.mdb, rows of the bound case); what is its own
// is the layout, the parcel key boxes, one row per parcel on Add, Clear List, the
// lookups that fill owner and addresses, the coordinate tag and the automatic search.

#include "cases/RecordForm.h"
#include "common/DefaultInstance.h"
#include "parcels/PickTarget.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// The ADJ table's field map, in the table's order.
FieldMap LoadFieldMapADJ();

class adjfrm : public RecordForm, public DefaultInstance<adjfrm>, public PickTarget {
  Q_OBJECT

 public:
  adjfrm();

  static RecordFormDescriptor adjacentDescriptor();

  QLabel *Label25, *Label32, *Label33, *Label78;
  QLineEdit *Text2, *Text5, *Text8, *Text9;
  QPlainTextEdit* Text7;
  QCheckBox* Check2;
  TulnXPButton *iClear, *iAuto, *finda, *iSBLLoc, *image6, *Image7, *mexit;

  void ApplyFieldWidths();
  void ValidateRecord();  // the checks before Add and Save (dialogAnswer True refuses)
  void Check2_Click();
  void iClear_Click();
  void iAuto_Click();
  void finda_Click();
  void iSBLLoc_Click();
  void image6_Click();
  void Image7_Click();

  // ---- printing for the owners to be notified ------------------------------------
  // Mode 2 the current row's owner, mode 1 every row's, each letter its own print job.
  // False when a letter could not be printed (the user was told).
  bool PrintOwnerLetters(int mode);
  bool PrintSurroundingList();
  bool PrintSingleLabel();
  bool lablisting();

  // The automatic search runs its pass through the window: nothing else meanwhile.
  void setBusy(bool on) { m_busy = on; }
  bool isBusy() const { return busy(); }

  // PickTarget
  QWidget* keyBoxWindow() override { return this; }
  void setPickedParcel(const QString& owner, const QString& mailing, const QString& location) override;

 private:
  static void addOwnerPrinting(RecordFormDescriptor& s);
  void buildAdjacentDetail(QWidget* detail);
  void arrangeStandardControls();
  void showAdjacentValues();
  bool rewriteListedParcel();
  void onActivation();
  void afterEmptyRequery();
};
