/*
 * Lets the user choose two dates and a permit type and hands them to another window as text. The
 * constructor builds the form with both dates set to today and connects the buttons. okClick does
 * the rest: it checks the order of the dates, widens the range in the pickers themselves, looks up
 * the receiving window through rangeTarget and fills its Pass boxes before it answers. The global
 * activeFormCode has to name the opener by then.
 */
#include "dialogs/dtrange.h"

#include "controls/TulnXPButton.h"
#include "dialogs/DateBox.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

using namespace dialogkit;

namespace {
QDateEdit* datePicker(QWidget* parent, const char* name, int left, int top) {
  auto* d = new DateBox(parent);
  d->setObjectName(QString::fromLatin1(name));
  d->setDate(Today());
  place(d, left, top, 1815, 315);
  return d;
}

// The window whose Pass boxes receive the range, by the code of the window that opened
// the picker.
QWidget* rangeTarget(int code) {
  // A nullptr result makes okClick skip the writing, yet it still answers False.
  switch (code) {
    case kCaseWindow: return FindWindow(QStringLiteral("ZPermits"));
    case kDashboard: return FindWindow(QStringLiteral("scheduler"));
    case kFeesWindow: return FindWindow(QStringLiteral("feesfrm"));
    default: return nullptr;
  }
}
}  // namespace

dtrange::dtrange() {
  setObjectName(QStringLiteral("dtrange"));
  setFont(formFont());
  setWindowTitle(QString(32, QLatin1Char(' ')) + QStringLiteral("Date Range Selector"));
  fixClientSize(this, 5580, 2700);

  Label1 = label(this, "Label1", QStringLiteral("Start Date:"), 240, 330, 1215, 255);
  DTPicker1 = datePicker(this, "DTPicker1", 1560, 300);
  Label2 = label(this, "Label2", QStringLiteral("End Date:"), 240, 780, 1215, 255);
  DTPicker2 = datePicker(this, "DTPicker2", 1560, 750);
  Label3 = label(this, "Label3", QStringLiteral("Permit type:"), 240, 1230, 1215, 255);
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setMaxLength(18);
  place(Text1, 1560, 1200, 1815, 315);
  Label4 = label(this, "Label4", QStringLiteral("(leave blank for all)"), 3480, 1230, 1935, 255);
  for (QLabel* l : {Label1, Label2, Label3}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  ok = button(this, "ok", QStringLiteral("OK"), 1560, 1950, 1335, 405);
  cancel = button(this, "cancel", QStringLiteral("Cancel"), 3060, 1950, 1335, 405);
  ok->setDefault(true);
  connect(ok, &TulnXPButton::Click, this, &dtrange::okClick);
  connect(cancel, &TulnXPButton::Click, this, [this]() { answer(true); });

  setTabOrder(DTPicker1, DTPicker2);
  setTabOrder(DTPicker2, Text1);
  setTabOrder(Text1, ok);
  setTabOrder(ok, cancel);
}

// The pattern is fixed and adds no leading zeros: 5 March 2024 becomes "3/5/2024".
QString dtrange::ShortDate(const QDate& date) { return date.toString(QStringLiteral("M/d/yyyy")); }

void dtrange::okClick() {
  const QDate start = DTPicker1->date();
  const QDate end = DTPicker2->date();
  // Equal dates pass and mean a single day.
  if (start > end) {
    MsgBox(QStringLiteral("Date before cannot be prior to date after."), vb::vbCritical,
           QStringLiteral("Invalid Dates"));
    return;
  }
  hide();
  // The Pass texts are read back from the pickers, so both must be moved first. A range of 1 March
  // to 1 March 2024 is written as 2/29/2024 and 3/2/2024.
  DTPicker1->setDate(start.addDays(-1));
  DTPicker2->setDate(end.addDays(1));
  if (QWidget* target = rangeTarget(activeFormCode)) {
    if (QLineEdit* box = passBox(target, "Pass1")) box->setText(ShortDate(DTPicker1->date()));
    if (QLineEdit* box = passBox(target, "Pass2")) box->setText(ShortDate(DTPicker2->date()));
    if (QLineEdit* box = passBox(target, "Pass3")) box->setText(Text1->text().trimmed());
  }
  answer(false);
}
