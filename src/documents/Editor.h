#pragma once
// The report preview. Reports and merged letters are built into its page body
// (RichTextBox1); RichTextBox2 is the work box through which report lines are
// appended in its font, RichTextBox3 the footer box. The page body is read-only
// until "Allow editing before printing" is ticked.
//
// Callers empty and fill the boxes and show the window; the dashboard's reports show
// it modal. Closing it destroys it, so the next report starts with fresh boxes.

#include "common/DefaultInstance.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QTextEdit;
class RichTextBox;
class TulnXPButton;

class Editor : public QDialog, public DefaultInstance<Editor> {
  Q_OBJECT

 public:
  Editor();

  // The preview for a new report: a preview that was closed but is not destroyed yet
  // is dropped first, so no report lands in a window on its way out.
  static Editor* fresh();

  RichTextBox* RichTextBox1;  // page body
  RichTextBox* RichTextBox2;  // work box
  RichTextBox* RichTextBox3;  // footer box
  QCheckBox* Check1;
  TulnXPButton* iPrint;
  TulnXPButton* iPrint2File;
  TulnXPButton* iContinue;
  TulnXPButton* ICancel;

  // Empties the three boxes and puts each caret at the start.
  void clearBoxes();

  // Letters and labels picked in the print dialog instead of the current report are
  // printed by the window that made the report: it registers how (called with the
  // report's printMode after the preview has closed).
  using ListPrintRunner = std::function<void(int printMode)>;
  static void setListPrintRunner(ListPrintRunner runner);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void iPrintClick();
  void printBody();
  void iPrint2FileClick();
};

// Asks where the preview's text is saved as a text file: a save dialog opened on the
// person's documents folder with the name "Print.txt". "" when cancelled.
QString AskWherePrintTextGoes(QWidget* parent);

// The width in layout pixels of a line printed between the margins (inches) on the
// paper the next job prints on, and a box made to break its lines where the preview's
// Print does: the preview shows lines as they will print.
int PrintedLineWidth(float leftInches, float rightInches);
void wrapAsPrinted(QTextEdit* box);
