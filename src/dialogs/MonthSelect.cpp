/*
 * Lets the user pick a month or whole year, a permit type and a permit use, and hands them to the
 * window that asked. domonth() records that window in monthSelectCaller and runs the dialog; OK
 * calls apply(), which copies the choice into the caller's boxes, and answer() then reports
 * through dialogAnswer whether anything was chosen. The year and both lists are filled once in the
 * constructor, the month at each showing.
 */
#include "dialogs/MonthSelect.h"

#include "controls/TulnXPButton.h"
#include "common/mainfrm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace dialogkit;

namespace {
const QString kNone = QStringLiteral("<select>");

QComboBox* choice(QWidget* parent, const char* name, bool editable, int left, int top, int width) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(editable);
  // Text typed into an editable list is used as it stands but not added to the entries when Enter
  // is pressed.
  if (editable) c->setInsertPolicy(QComboBox::NoInsert);
  place(c, left, top, width, 315);
  return c;
}
}  // namespace

MonthSelect::MonthSelect() {
  setObjectName(QStringLiteral("MonthSelect"));
  setFont(formFont());
  setWindowTitle(QString(25, QLatin1Char(' ')) + QStringLiteral("Select Period") + QString(6, QLatin1Char(' ')));
  fixClientSize(this, 4860, 3120);

  Label1 = label(this, "Label1", QStringLiteral("Please select desired month:"), 240, 300, 2520, 255);
  Combo1 = choice(this, "Combo1", false, 2880, 270, 1095);
  Combo1->addItems({QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                    QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                    QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec"),
                    QStringLiteral("YEAR")});
  // Adding entries to an empty list selects the first one. Undoing that makes apply() refuse until
  // a month is really chosen.
  Combo1->setCurrentIndex(-1);
  Combo1->setToolTip(QStringLiteral(" Select month or 'year' for all"));

  Label2 = label(this, "Label2", QStringLiteral("Year:"), 240, 720, 2520, 255);
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setMaxLength(4);
  Text1->setToolTip(QStringLiteral(" Select year"));
  place(Text1, 2880, 690, 735, 315);
  Label3 = label(this, "Label3", QStringLiteral("(\"YEAR\" for the entire year)"), 240, 1050, 3735, 255);
  Label3->setAlignment(Qt::AlignRight | Qt::AlignTop);  // ends under the month list
  for (QLabel* l : {Label1, Label2}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  Label30 = label(this, "Label30", QStringLiteral("PermitType:"), 240, 1530, 1095, 255);
  Combo3 = choice(this, "Combo3", true, 1440, 1500, 3180);
  Label29 = label(this, "Label29", QStringLiteral("Permit Use:"), 240, 1950, 1095, 255);
  Combo2 = choice(this, "Combo2", true, 1440, 1920, 3180);
  for (QLabel* l : {Label30, Label29}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  Command1 = button(this, "Command1", QStringLiteral("OK"), 1440, 2520, 1335, 405);
  Command2 = button(this, "Command2", QStringLiteral("Cancel"), 3000, 2520, 1335, 405);
  Command1->setDefault(true);
  // Enter in the month list or the year box lands on the default button: apply and close.
  connect(Command1, &TulnXPButton::Click, this, [this]() { answer(!apply()); });
  connect(Command2, &TulnXPButton::Click, this, [this]() { answer(true); });

  setTabOrder(Combo1, Text1);
  setTabOrder(Text1, Combo3);
  setTabOrder(Combo3, Combo2);
  setTabOrder(Combo2, Command1);
  setTabOrder(Command1, Command2);

  Text1->setText(todayYear);
  for (QComboBox* list : {Combo3, Combo2}) {
    list->clear();
    list->addItems(ReadListFile(dataFolder + (list == Combo3 ? QStringLiteral("/pt.txt") : QStringLiteral("/pu.txt"))));
    // The selection is dropped before the edit text is set, since changing the index rewrites that
    // text. An untouched list thus yields "<select>" from currentText(), not its first entry.
    list->setCurrentIndex(-1);
    list->setEditText(kNone);
  }
}

QStringList MonthSelect::ReadListFile(const QString& path) {
  QStringList lines;
  if (!ReadTextLines(path, &lines)) return {};
  return lines;
}

void MonthSelect::showEvent(QShowEvent* event) {
  AnswerDialog::showEvent(event);
  const int month = todayMonth.toInt();
  // A today's month outside 1 to 12, or one that is no number (toInt() gives 0), leaves the
  // selection as it was.
  if (month >= 1 && month <= 12) Combo1->setCurrentIndex(month - 1);
  Combo1->setFocus(Qt::ActiveWindowFocusReason);
}

void MonthSelect::domonth(QWidget* caller) {
  // Must be set before exec(), because apply() reads it while the dialog is still running.
  monthSelectCaller = caller;
  exec();
}

// Writes the choice into the caller's boxes; false when there is nothing to write.
bool MonthSelect::apply() {
  // List positions count from 0, so "Jan" gives 1, "YEAR" at position 12 gives 13, and no
  // selection (-1) gives 0, which is refused below.
  const int m = Combo1->currentIndex() + 1;
  QString year = Text1->text();
  // remove() changes only the local copy: a year of blanks counts as empty, but the caller gets
  // the text of the box as typed.
  if (m < 1 || year.remove(QLatin1Char(' ')).isEmpty()) return false;
  QWidget* caller = monthSelectCaller.data();
  const QString values[] = {QString::number(m), Text1->text(), Combo3->currentText(), Combo2->currentText()};
  const char* const names[] = {"Pass1", "Pass2", "Pass3", "Pass4"};
  // A box the caller does not have is skipped, and the others are still written.
  for (int i = 0; i < 4; ++i)
    if (QLineEdit* box = passBox(caller, names[i])) box->setText(values[i]);
  return true;
}
