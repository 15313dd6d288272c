/*
 * Shows the updater's version and lets the user choose how to update. The choice leaves through
 * localMode, updateMode and noRestart, which the buttons set before closing the dialog. The
 * sentence in Label5 holds a run of blanks, and placeLabel6 lays that text out again to find where
 * the yellow Label6 must stand.
 */
#include "updater/frmAbout.h"

#include "updater/Mainfrm.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>

namespace upd {
namespace {
// These 34 blanks reserve room for the words of Label6 and also serve as the mark that placeLabel6
// searches for, so no other text in the sentence may contain such a run.
const QString kGap = QString(34, QLatin1Char(' '));
}

QString VersionLabel(int major, int minor, int revision) {
  return (major == 0 ? QStringLiteral("b") : QString()) + QString::number(major) + QLatin1Char('.') +
         QString::number(minor) + QLatin1Char('.') + QString::number(revision);
}

frmAbout::frmAbout() : UpdaterDialog(QStringLiteral("frmAbout"), 4530, 3540) {
  setWindowTitle(QStringLiteral("Tamro Virevoda Varid Updater"));
  const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
  // A missing or non-numeric part counts as 0, so an application version of "1.71" is shown as
  // "1.71.0".
  auto part = [&](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
  Label1 = addLabel(QStringLiteral("Label1"), VersionLabel(part(0), part(1), part(2)), 120, 480, 4290, 255, true);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label3 =
      addLabel(QStringLiteral("Label3"),
               QStringLiteral("The updater assumes that you have an Internet Connection and that you are currently "
                              "connected to the Internet."),
               120, 800, 4290, 600);
  Label5 = addLabel(QStringLiteral("Label5"),
                    QStringLiteral("If not, you should now initiate Internet Connectivity and once established, click "
                                   "\"Continue\", or select") +
                        kGap + QStringLiteral("to perform update without using the Internet."),
                    120, 1440, 4290, 1200);
  Label6 = addLabel(QStringLiteral("Label6"), QStringLiteral("Local Updates"), 0, 0, 1500, 255, true, true);
  Label6->setWordWrap(false);
  Command3 = addButton(QStringLiteral("Command3"), QStringLiteral("Local Updates"), 120, 2640, 1400, 420);
  Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("Cancel"), 1620, 2640, 1260, 420);
  setEscapeButton(Command2);
  Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("Continue"), 2980, 2640, 1400, 420);
  connect(Command1, &QPushButton::clicked, this, [this] {
    localMode = false;
    updateMode = 1;
    noRestart = false;
    accept();
  });
  connect(Command2, &QPushButton::clicked, this, [this] {
    localMode = false;
    noRestart = true;
    done(QDialog::Rejected);
  });
  // updateMode stays as it was here; localMode alone tells the folder update from the one over the
  // Internet.
  connect(Command3, &QPushButton::clicked, this, [this] {
    localMode = true;
    noRestart = false;
    accept();
  });
}

// "Local Updates" stands over the run of blanks in the sentence, wherever the
// sentence wraps.
void frmAbout::placeLabel6() {
  const QString text = Label5->text();
  const int at = text.indexOf(kGap);
  QTextLayout layout(text, Label5->font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    // The width must be set before the height is read, since it decides which words the line
    // takes. Each line starts where the previous one ended, which gives line.y() its meaning
    // below.
    line.setLineWidth(Label5->width());
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  // The second blank is looked up rather than the first, which leaves one blank of space between
  // the preceding word and the label.
  const QTextLine line = layout.lineForTextPosition(at + 1);
  if (!line.isValid()) return;
  const int x = int(line.cursorToX(at + 1));
  Label6->move(Label5->x() + x, Label5->y() + int(line.y()));
  Label6->adjustSize();
}

void frmAbout::resizeEvent(QResizeEvent* event) {
  UpdaterDialog::resizeEvent(event);
  placeLabel6();
}

void frmAbout::showEvent(QShowEvent* event) {
  // The label is placed before the window is shown, so it does not appear first at its starting
  // position in the corner.
  placeLabel6();
  UpdaterDialog::showEvent(event);
}

}  // namespace upd
