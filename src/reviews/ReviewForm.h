#pragma once
// The four per-case review windows (SEQRA reviews, agency referrals, maps and wetland
// permits) are one window in four configurations: the record form with one layout of
// boxes under the list, a forms list, and the few things a configuration switches on
// (the response-date picker, the liber boxes, the GIS provider list).

#include "cases/RecordForm.h"

#include <QRect>

class DateBox;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

enum class ReviewKind { Seqra, Agency, Maps, Wetlands };

struct ReviewConfig {
  ReviewKind kind = ReviewKind::Seqra;
  RecordFormDescriptor form;  // table, field map, list, captions, help, library
  QString dateField;          // the date of the picker DTPicker3
  QString caseStatusField;    // written as "" on every save; "" for none
  QString formsListFile;      // in the forms folder
  bool formsListShown = false;
  bool responseDatePicker = false;  // Text10 with a calendar button that writes into it
  bool liberBoxes = false;          // Text10 "Liber:" and Text11 "Liber Page:"
  bool gisProviders = false;        // Ctrl+G, list texts cut to 35, list keeps the focus
  bool libraryShown = false;
  QString originatorPreset;  // what New puts into Text3
  QString requiredLine;      // the line of the missing list for Text2
  QString projectCaption;    // Label25
  QString exitCaption;
  QRect exitPlace;  // twips
  QPoint printPlace, picturesPlace;
  // Labels of the boxes: Text2, DTPicker3, Text3, Text5, Text8, Text7, Text4.
  QString docLabel, dateLabel, originatorLabel, toLabel, addressLabel, notesLabel, responseLabel;
};

ReviewConfig ReviewConfigFor(ReviewKind kind);

class ReviewForm : public RecordForm {
  Q_OBJECT

 public:
  explicit ReviewForm(ReviewConfig config, QWidget* parent = nullptr);
  ~ReviewForm() override;

  const ReviewConfig& config() const { return m_cfg; }

  QLabel *Label25, *Label32, *Label33, *Label78, *Label6, *Label9;
  QLineEdit *Text2, *Text3, *Text5, *Text8, *Text9, *Text10, *Text11;
  QPlainTextEdit *Text4, *Text7;
  QCheckBox* Check1;
  DateBox* DTPicker3;
  QToolButton* DTPicker1;  // the response date's calendar (SEQRA, agency)
  QCalendarWidget* DTPicker1Calendar;
  QComboBox *Combo1, *Combo9;
  TulnXPButton* mexit;

  // Sets the most a person may type into each box (the field widths).
  void ApplyFieldWidths();
  // The forms list of the configuration's file, read again (each activation).
  void LoadFormsList();
  void Combo1_Click(int index);
  // A date picked in the response-date calendar; dates the window sets never come here.
  void DTPicker1_Change(const QDate& date);
  // Ctrl+G: the GIS providers, for administrators (wetland permits).
  void LoadGISLinks();
  void Combo9_Click(int index);
  void ValidateRecord();
  // True when the table could not be opened as the window was loaded.
  bool loadFailed() const { return m_loadFailed; }

 private:
  void buildReviewDetail(QWidget* detail);
  void arrangeStandardControls();
  void showReviewValues();
  void clearReviewValues();
  void storeReviewValues();
  void onReviewActivate();
  QList<QLineEdit*> lineBoxes() const;
  int widthOf(const QWidget* box) const;

  ReviewConfig m_cfg;
  bool m_loadFailed = false;
};
