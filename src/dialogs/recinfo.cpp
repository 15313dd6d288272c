/*
 * Builds a small read-only box that shows two values and waits for OK; the texts stay empty here,
 * and whoever opens the box sets them from outside.
 */
#include "dialogs/recinfo.h"

#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace dialogkit;

recinfo::recinfo() {
  setObjectName(QStringLiteral("recinfo"));
  setFont(formFont());
  setWindowTitle(QString(15, QLatin1Char(' ')) + QStringLiteral("Record Information"));
  fixClientSize(this, 4740, 2160);

  Label1 = label(this, "Label1", QStringLiteral("User ID:"), 240, 300, 1335, 255);
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setToolTip(QStringLiteral(" User ID of record"));
  Text1->setReadOnly(true);
  place(Text1, 1680, 255, 2820, 330);
  Label2 = label(this, "Label2", QStringLiteral("Last Modified:"), 240, 720, 1335, 255);
  // Two lines: the day, then "Recorded time: " and the time.
  Text2 = new QPlainTextEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setToolTip(QStringLiteral(" Last modified date and time"));
  Text2->setReadOnly(true);
  // With wrapping and both scroll bars off, each line of text keeps to one row and a longer one is
  // cut at the edge.
  Text2->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Text2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  place(Text2, 1680, 675, 2820, 630);
  for (QLabel* l : {Label1, Label2}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  Command1 = button(this, "Command1", QStringLiteral("OK"), 1800, 1545, 1215, 405);
  Command1->setDefault(true);
  connect(Command1, &TulnXPButton::Click, this, &QDialog::accept);
  setTabOrder(Command1, Text1);
  setTabOrder(Text1, Text2);
}

void recinfo::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Set again at each show, so the focus starts on OK even when the same window is opened a second
  // time, and not in a read-only text.
  Command1->setFocus(Qt::ActiveWindowFocusReason);
}
