/*
 * Loads a memo form or label template into the report preview's page body and prints runs of
 * labels from it. PrintLabels checks the sheet and sets up the printer, then for each label has
 * DoMemoForm reload the template, lets the caller fill it and prints it into the next cell. Both
 * work on the body of Editor::instance() and take the template's name from the shared
 * labelTemplate, which must be set beforehand.
 */
#include "documents/query.h"

#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "dialogs/TaskFrm.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QGuiApplication>

#include <cmath>

namespace query {

// RTF counts font sizes in half points, so fs20 is 10 point. A font change stands between "%" and
// "nm", yet the loaded text reads "%nm".
const char* const kBuiltInLabel =
    "{\\rtf1\\ansi\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2 Arial;}{\\f1\\fswiss\\fprq2\\fcharset0 "
    "Arial;}}{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\f0\\fs20 %\\f1 nm\\f0\\par "
    "%\\f1 ad\\f0\\par %\\f1 zp\\f0\\fs22\\par \\par}";

namespace {
// Ties the wait pointer to a scope, so each early return restores it.
struct BusyPointer {
  BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
};

void unableToPrint(const QString& path) {
  MsgBox(QStringLiteral("Unable to locate ") + path + QStringLiteral(". Unable to print."));
  TaskFrm::unload();
}
}  // namespace

bool DoMemoForm() {
  const BusyPointer busy;
  RichTextBox* body = Editor::instance()->RichTextBox1;
  if (labelTemplate == QLatin1String("roster")) {
    TaskFrm* wait = TaskFrm::instance();
    wait->Label1->setText(QStringLiteral(" Printing to default printer..."));
    wait->repaint();
    const bool printed = cPrint::PrintRichText(body, 0);
    TaskFrm::unload();
    return printed;
  }
  const bool isLabel = labelTemplate.left(3).toUpper() == QLatin1String("LAB");
  const QString path =
      programFolder + (isLabel ? QStringLiteral("/labels/") : QStringLiteral("/forms/")) + labelTemplate;
  if (labelTemplate.isEmpty()) return true;
  // Cleared after the test for an empty name, so an empty name leaves the body as it was.
  body->clear();
  QFile file(path);
  // The name comes from our own callers, but a path in it would leave the folder.
  const bool plainName = !labelTemplate.contains(QLatin1Char('/')) && !labelTemplate.contains(QLatin1Char('\\')) &&
                         !labelTemplate.contains(QStringLiteral(".."));
  bool loaded = false;
  if (plainName && file.open(QIODevice::ReadOnly)) {
    loaded = body->loadRtf(file.readAll()).loaded();
  }
  if (!loaded) {
    // The comparison is exact, lower case included; any other name that does not load is reported
    // as a failure.
    if (labelTemplate != QLatin1String("lab.rtf")) {
      body->clear();
      unableToPrint(path);
      return false;
    }
    rtf::read(QByteArray(kBuiltInLabel), body->document());
  }
  body->setSelStart(0);
  return true;
}

bool PrintLabels(int count, const std::function<void(int, RichTextBox*)>& fill, int* printed) {
  if (printed) *printed = 0;
  // Nothing to print is a success, and neither the sheet nor the printer is looked at.
  if (count <= 0) return true;
  // The sheet's grid alone (the offsets are the dialog's, held to its bounds) must lie
  // on the paper: labels beyond it would only print blank sheets.
  LabelFrm::Sheet sheet;
  sheet.across = labelsAcross;
  sheet.down = labelsDown;
  sheet.height = labelHeight;
  sheet.width = labelWidth;
  sheet.columnGap = labelColumnGap;
  sheet.rowGap = labelRowGap;
  sheet.top = sheet.left = 0;
  if (const QString why = LabelFrm::sheetRefusal(sheet);
      !why.isEmpty() || !std::isfinite(labelTopOffset) || !std::isfinite(labelLeftOffset)) {
    MsgBox(QStringLiteral("The labels cannot be printed: ") +
               (why.isEmpty() ? QStringLiteral("an offset is no number of inches.") : why),
           vb::vbExclamation, QStringLiteral(" Labels"));
    return false;
  }
  marginTop = labelTopOffset;
  marginLeft = labelLeftOffset;
  if (!cPrint::PrinterSetup(1, 1, 1, 1)) return false;
  const int across = std::max(1, labelsAcross), down = std::max(1, labelsDown);
  // A start cell outside the sheet moves to the nearest one: with 3 across, column 5 becomes 3 and
  // row 0 becomes 1.
  int column = std::clamp(labelStartColumn, 1, across);
  int row = std::clamp(labelStartRow, 1, down);
  RichTextBox* body = Editor::instance()->RichTextBox1;
  for (int i = 0; i < count; ++i) {
    if (!DoMemoForm()) {
      // The print run is ended on failure too; printed keeps the count of labels already sent.
      cPrint::EndRichTextPrint(body);
      return false;
    }
    if (fill) fill(i, body);
    cPrint::PrintLabelText(column, row, body);
    if (printed) *printed = i + 1;
    // Labels run along a row first. With 3 across and 10 down, column 3 of row 1 is followed by
    // column 1 of row 2, and column 3 of row 10 by the first cell of a new page.
    if (++column > across) {
      column = 1;
      if (++row > down) {
        row = 1;
        if (i + 1 < count) cPrint::NewPrintPage();
      }
    }
  }
  cPrint::EndRichTextPrint(body);
  return true;
}

}  // namespace query
