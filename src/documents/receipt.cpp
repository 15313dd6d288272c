/*
 * Shows the receipt window and prints its form or opens it for editing. iPrintClick copies the
 * boxes into the shared receiptValues and addressee strings, which is where the form's codes take
 * their values, and then calls printreceipt. That loads the form into a fresh Editor and either
 * prints the copies or fills, saves and opens the page in the notepad. The window closes on
 * success and stays open on failure.
 */
#include "documents/receipt.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "dialogs/TaskFrm.h"
#include "dialogs/dialogkit.h"
#include "documents/Editor.h"
#include "documents/NotepadFrm.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "documents/merge.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace dialogkit;

receipt::receipt() {
  setObjectName(QStringLiteral("receipt"));
  setWindowTitle(QStringLiteral("   General Receipt"));
  setModal(false);
  struct Row {
    QLineEdit** box;
    const char* name;
    const char* caption;
    int maxLength, width;
  };
  // One row for each visible box, placed from top to bottom in this order. The limit of one
  // character for Text5 keeps the copies to a single digit.
  const Row rows[] = {{&Text1, "Text1", "Received From:", 34, 4200},  {&Text2, "Text2", "Address:", 80, 4200},
                      {&Text3, "Text3", "Amount:", 13, 1200},         {&Text4, "Text4", "For:", 80, 4200},
                      {&Text5, "Text5", "Number of Copies:", 1, 400}, {&Text6, "Text6", "Date:", 11, 1400}};
  // The amount box takes the largest amount whole ("$9,999,999.99"): a box of seven
  // characters cut "123456.78" to "123456." and the receipt lost the cents.
  int top = 180;
  for (const Row& r : rows) {
    label(this, (QByteArray("Label_") + r.name).constData(), QString::fromLatin1(r.caption), 120, top + 30, 1700, 255)
        ->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    *r.box = new QLineEdit(this);
    (*r.box)->setObjectName(QString::fromLatin1(r.name));
    (*r.box)->setMaxLength(r.maxLength);
    place(*r.box, 1920, top, r.width, 315);
    top += 420;
  }
  // Has no caption or place because it stays hidden; its text becomes receiptValues[1].
  Text7 = new QLineEdit(this);
  Text7->setObjectName(QStringLiteral("Text7"));
  Text7->setVisible(false);
  Check1 = new QCheckBox(QStringLiteral("Allow me to view and edit receipt"), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  place(Check1, 1920, top, 3600, 285);
  iPrint = new TulnXPButton(QStringLiteral("iPrint"), QStringLiteral("Print"), this);
  iPrint->setToolTip(QStringLiteral(" Print"));
  ICancel = new TulnXPButton(QStringLiteral("ICancel"), QStringLiteral("Cancel"), this);
  ICancel->setToolTip(QStringLiteral(" Cancel"));
  place(iPrint, 1920, top + 420, 1200, 420);
  place(ICancel, 3240, top + 420, 1200, 420);
  fixClientSize(this, 6360, top + 1020);
  connect(iPrint, &TulnXPButton::Click, this, &receipt::iPrintClick);
  connect(ICancel, &TulnXPButton::Click, this, &QWidget::close);

  Text6->setText(Today().toString(QStringLiteral("MM-dd-yyyy")));
  Text5->setText(QStringLiteral("1"));
}

void receipt::iPrintClick() {
  // Set first, because printreceipt() chooses between printing and the notepad by this shared
  // flag.
  editBeforePrint = Check1->isChecked();
  // The boxes as they are now, so the clerk's corrections print.
  SplitAddress(Text1->text(), Text2->text());
  // The four values are shared with other fills, so they are kept and put back if no receipt comes
  // out.
  const QString kept[] = {receiptValues[1], receiptValues[2], receiptValues[3], receiptValues[4]};
  receiptValues[1] = Text7->text();
  receiptValues[2] = Text6->text();
  // A number prints as money; anything else ("waived") prints as typed.
  const std::optional<qint64> cents = ParseAmount(Text3->text());
  // The amount is held in whole cents and divided by 100 for the pattern: 125050 goes in as
  // 1250.5.
  receiptValues[3] = cents ? FormatNumberPattern(double(*cents) / 100.0, QStringLiteral("#######.#0")) : Text3->text();
  receiptValues[4] = Text4->text();
  if (!printreceipt()) {
    for (int i = 0; i < 4; ++i) receiptValues[i + 1] = kept[i];
    return;
  }
  close();
}

bool receipt::printreceipt() {
  const QString path = formsFolder + QStringLiteral("/receipt.rtf");
  Editor* editor = Editor::fresh();
  editor->clearBoxes();
  RichTextBox* body = editor->RichTextBox1;
  const RichTextBox::LoadResult loaded = body->loadFile(path);
  if (!loaded.loaded()) {
    MsgBox(QStringLiteral("The receipt form ") + path + QStringLiteral(" could not be read:\n") + loaded.message,
           vb::vbExclamation, QStringLiteral(" General Receipt"));
    // The wait window is not up yet at this point, so only the Editor has to be unloaded.
    Editor::unload();
    return false;
  }
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Printing to default printer..."));
  wait->show();
  // Lets the wait window paint before the pause and the printing.
  QApplication::processEvents();
  marginTop = 0.5f;
  marginLeft = marginRight = marginBottom = 0.8f;
  PauseSeconds(1);
  const QString copiesText = Text5->text().trimmed();
  // A single digit is the number of copies: "3" gives 3, while an empty box or a letter gives 0,
  // which sends no copy to the printer.
  const int copies = copiesText.size() == 1 && copiesText[0].isDigit() ? copiesText[0].digitValue() : 0;
  bool ok = true;
  if (!editBeforePrint) {
    cPrint::JobGroup group;  // with no printer, one PDF file is asked for
    // The loop stops at the first copy that fails, and that failure becomes the result.
    for (int i = 1; i <= copies && ok; ++i) ok = cPrint::PrintRichText(body, 0);
  } else {
    // The codes are filled before saving, so the notepad opens a page that already holds the
    // values iPrintClick() has just set.
    FillLetterPlaceholders(body);
    const QString tmp = TempFolderPath() + QStringLiteral("tmp.rtf");
    QString error;
    if (!body->saveFile(tmp, RichTextBox::FileType::Rtf, &error)) {
      MsgBox(QStringLiteral("The receipt could not be saved for editing as ") + tmp + QStringLiteral(":\n") + error,
             vb::vbExclamation, QStringLiteral(" Error Saving"));
      ok = false;
    } else {
      // Set before the notepad is asked for, since it reads workPath when it loads.
      currentDocName = workPath = tmp;
      NotepadFrm* pad = NotepadFrm::instance();
      pad->show();
      pad->raise();
      pad->activateWindow();
    }
  }
  // Reached after success and failure alike. The notepad works from the saved file, so the Editor
  // can go.
  TaskFrm::unload();
  Editor::unload();
  return ok;
}
