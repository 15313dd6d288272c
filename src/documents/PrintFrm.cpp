/*
 * Asks for the printout type and margins before printing and leaves the answers in shared values.
 * Each showModal builds a new dialog, whose constructor fills it from printChoices and the
 * remembered dialogMargins. Continue runs iPrintClick, which stores the choices and closes with
 * answer(false); Cancel closes with answer(true). Margins are checked twice, when a box loses the
 * focus and again on Continue.
 */
#include "documents/PrintFrm.h"

#include "controls/TulnXPButton.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "common/mainfrm.h"
#include "platform/print/layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QTimer>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

#include "documents/HeaderFrm.h"

using namespace dialogkit;

// Inches, in the order left, top, right, bottom, the same order as the text boxes. Being static,
// the values outlive the dialog; the starting zeros are replaced by defaults in the constructor.
float PrintFrm::dialogMargins[4] = {0, 0, 0, 0};

// Unloading first gives the user a newly built editor instead of one left from earlier use.
void ShowHeaderEditor() {
  HeaderFrm::unload();
  HeaderFrm::instance()->exec();
  HeaderFrm::unload();
}

// Text within the limits comes back exactly as typed; otherwise the nearer limit is returned. With
// limits 0.5 and 3, "0.2" gives "0.5" and "5" gives "3".
QString CheckMargins(const QString& text, double low, double high) {
  const double v = Val(text);
  if (v < low) return QString::number(low);
  if (v > high) return QString::number(high);
  return text;
}

namespace {
// 0.8 shows as ".8".
QString shortDecimal(float v) {
  // Six digits hide the float's rounding error: 0.67f is about 0.67000002 as a double, yet becomes
  // "0.67" and then ".67".
  QString s = QString::number(double(v), 'g', 6);
  if (s.startsWith(QStringLiteral("0."))) s.remove(0, 1);
  return s;
}

// Keeps a margin between 0.5 and 3 inches whatever the box holds when Continue is pressed.
float clampMargin(const QString& text) {
  const double v = Val(text);
  return float(v < 0.5 ? 0.5 : v > 3 ? 3 : v);
}
}  // namespace

PrintFrm::PrintFrm() {
  setObjectName(QStringLiteral("PrintFrm"));
  setFont(formFont());
  setWindowTitle(QStringLiteral("  Print"));
  fixClientSize(this, 6240, 4380);

  Label2 = label(this, "Label2", QStringLiteral("Select Printout Type"), 240, 180, 3000, 255);
  Combo2 = new QComboBox(this);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  // Must come before lineEdit() is used below, which is null for a box that is not editable.
  Combo2->setEditable(true);
  Combo2->setInsertPolicy(QComboBox::NoInsert);
  Combo2->setToolTip(QStringLiteral(" Select printout type"));
  Combo2->installEventFilter(this);
  Combo2->lineEdit()->installEventFilter(this);
  place(Combo2, 240, 450, 5760, 315);
  Check1 = new QCheckBox(QStringLiteral("Allow view /edit before printing"), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  place(Check1, 240, 900, 4000, 285);

  Frame4 = new QGroupBox(QStringLiteral("  Printer  "), this);
  Frame4->setObjectName(QStringLiteral("Frame4"));
  place(Frame4, 240, 1320, 5760, 735);
  Label1 = label(Frame4, "Label1", QString(), 150, 300, 5460, 315);
  Label1->setWordWrap(true);

  Frame5 = new QGroupBox(QStringLiteral(" Margins "), this);
  Frame5->setObjectName(QStringLiteral("Frame5"));
  place(Frame5, 240, 2160, 3600, 1335);
  const char* names[] = {"Text3", "Text4", "Text5", "Text6"};
  const char* captions[] = {"Left:", "Top:", "Right:", "Bottom:"};
  const char* tips[] = {" Left margin in inches", " Top margin in inches", " Right margin in inches",
                        " Bottom margin in inches"};
  QLineEdit** boxes[] = {&Text3, &Text4, &Text5, &Text6};
  for (int i = 0; i < 4; ++i) {
    // Two columns by two rows: for Bottom, i = 3 gives left 120 + 1740 = 1860 and top 330 + 480 =
    // 810.
    const int left = 120 + (i % 2) * 1740, top = 330 + (i / 2) * 480;
    QLabel* l = label(Frame5, "", QString::fromLatin1(captions[i]), left, top + 30, 720, 255);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    *boxes[i] = textBox(Frame5, names[i], QString::fromLatin1(tips[i]), left + 780, top, 735, 315);
    (*boxes[i])->installEventFilter(this);
  }

  Label3 = label(this, "Label3", QStringLiteral("Default Font Size:"), 4020, 2280, 1980, 255);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  for (const char* s : {"8", "9", "10", "11", "12"}) Combo1->addItem(QString::fromLatin1(s));
  place(Combo1, 4020, 2580, 975, 315);

  TulnXPButton1 = button(this, "TulnXPButton1", QStringLiteral("Set Default Header"), 240, 3720, 2175, 405);
  TulnXPButton1->setToolTip(QStringLiteral(" Set report default header"));
  iPrint = button(this, "iPrint", QStringLiteral("Continue"), 3180, 3720, 1335, 405);
  iPrint->setToolTip(QStringLiteral(" Print"));
  ICancel = button(this, "ICancel", QStringLiteral("Cancel"), 4665, 3720, 1335, 405);

  connect(iPrint, &TulnXPButton::Click, this, &PrintFrm::iPrintClick);
  connect(ICancel, &TulnXPButton::Click, this, [this]() { answer(true); });
  connect(TulnXPButton1, &TulnXPButton::Click, this, &ShowHeaderEditor);
  connect(Combo2, &QComboBox::editTextChanged, this, [](const QString& text) {
    if (text.startsWith(QStringLiteral("Ros"))) labelTemplate = QStringLiteral("roster");
  });
  // activated comes from the user's own pick, not from text set by showEvent. The disabled boxes
  // keep their text, and iPrintClick still reads the margins.
  connect(Combo2, &QComboBox::activated, this, [this](int) {
    if (!Combo2->currentText().startsWith(QStringLiteral("ID "))) return;
    for (QWidget* w : {static_cast<QWidget*>(Text3), static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5),
                       static_cast<QWidget*>(Text6), static_cast<QWidget*>(Combo1)})
      w->setEnabled(false);
  });

  // Loading.
  reserveFooter = true;
  const QString printer = print::systemPrinterName();
  Label1->setText(printer.isEmpty() ? QStringLiteral("No printer is installed: printouts are saved as PDF files.")
                                    : printer);
  // On first use the zeros become .8 at the sides and .67 at top and bottom. A top margin of 0.5
  // accepted earlier also reopens as .67, while a left margin of 0.5 stays.
  for (int i : {0, 2})
    if (dialogMargins[i] < 0.2f) dialogMargins[i] = 0.8f;
  for (int i : {1, 3})
    if (dialogMargins[i] < 0.67f) dialogMargins[i] = 0.67f;
  for (int i = 0; i < 4; ++i) (*boxes[i])->setText(shortDecimal(dialogMargins[i]));
  Combo1->setCurrentText(QStringLiteral("9"));
  Combo2->clear();
  // printChoices is filled from index 1, and at most 15 entries are listed.
  for (int i = 1; i <= std::min(printChoiceCount, 15); ++i) Combo2->addItem(printChoices[i]);
  // Qt selects the first item added to an empty box; clearing that makes the user choose, since
  // iPrintClick refuses an empty type.
  Combo2->setCurrentIndex(-1);
  Combo2->setMaxVisibleItems(10);
}

void PrintFrm::showModal() {
  unload();
  instance()->exec();
  unload();
}

// Focus goes to Continue, because landing on the type box would drop its list down. A single
// choice is filled in ready to accept.
void PrintFrm::showEvent(QShowEvent* event) {
  AnswerDialog::showEvent(event);
  iPrint->setFocus();
  labelMode = false;
  if (printChoiceCount == 1) Combo2->setCurrentText(printChoices[1]);
  dialogAnswer = false;
}

bool PrintFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Combo2 || watched == Combo2->lineEdit()) {
    // The printout types drop down as the box gets the focus and close as it leaves;
    // the list's own popup taking and giving back the focus does not count.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      const auto* focus = static_cast<QFocusEvent*>(event);
      if (focus->reason() != Qt::PopupFocusReason) {
        // Waits until the focus change is finished, then checks that the box still has the focus.
        // Combo2 as context cancels the call if the box is destroyed first.
        if (event->type() == QEvent::FocusIn)
          QTimer::singleShot(0, Combo2, [combo = Combo2]() {
            if (combo->hasFocus() && combo->count() > 0) combo->showPopup();
          });
        else Combo2->hidePopup();
      }
    }
    // Returns here because the type box's editor is a QLineEdit too, and would otherwise have its
    // text run through the margin check below.
    return AnswerDialog::eventFilter(watched, event);
  }
  if (event->type() == QEvent::FocusOut)
    if (auto* box = qobject_cast<QLineEdit*>(watched)) box->setText(checkMargins(box->text()));
  return AnswerDialog::eventFilter(watched, event);
}

// An empty type sets dialogAnswer to True and leaves the dialog open for another try. The box is
// editable, so the type can be typed text; it is trimmed and stored in upper case.
void PrintFrm::iPrintClick() {
  const QString type = Combo2->currentText().trimmed();
  if (type.isEmpty()) {
    MsgBox(QStringLiteral("You must select a report type from the pop down list prior to proceeding."));
    dialogAnswer = true;
    return;
  }
  editBeforePrint = Check1->isChecked();
  reserveFooter = true;
  printChoice = type.toUpper();
  const QLineEdit* boxes[] = {Text3, Text4, Text5, Text6};
  // Stored first for the next opening of the dialog, then copied to the shared margins, so both
  // hold the clamped values.
  for (int i = 0; i < 4; ++i) dialogMargins[i] = clampMargin(boxes[i]->text());
  marginLeft = dialogMargins[0];
  marginTop = dialogMargins[1];
  marginRight = dialogMargins[2];
  marginBottom = dialogMargins[3];
  answer(false);
}
