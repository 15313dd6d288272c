// What the adjacent-owners window prints for the owners to be notified: a letter to the
// current row's owner or to every owner listed, the listing of the surrounding parcels,
// mailing labels for the whole list and a single label for the current row. Everything
// goes straight to the printer; a failed row is counted and reported at the end, never
// passed over in silence.
#include "adjacent/adjfrm.h"

#include "cases/FormRegistry.h"
#include "cases/RecordReport.h"
#include "common/mainfrm.h"
#include "common/reportcolumns.h"
#include "common/msgbox.h"
#include "dialogs/TaskFrm.h"
#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "documents/merge.h"
#include "documents/placeholders.h"
#include "documents/query.h"
#include "platform/print/layout.h"
#include "platform/print/linefit.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

// The listing's row: key 20, owner 27, two blanks, location 45.
constexpr int kListingWidth = 20 + 27 + 2 + 45;

adjfrm* self(RecordForm* f) { return static_cast<adjfrm*>(f); }

void showWait(const QString& text) {
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(text);
  wait->setProgress(0);
  wait->show();
  wait->repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void advance(double& width, double step) {
  width += step;
  if (TaskFrm* wait = TaskFrm::existing()) wait->setProgress(int(width + 0.5));
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The body as a print job of its own, with the print margins (or side margins of its
// own, in twips).
bool printJob(RichTextBox* body, double sideTwips = -1) {
  const double left = sideTwips >= 0 ? sideTwips : marginLeft * 1440.0;
  const double right = sideTwips >= 0 ? sideTwips : marginRight * 1440.0;
  if (!cPrint::PrinterSetup(left, marginTop * 1440.0, right, marginBottom * 1440.0)) return false;
  const bool printed = cPrint::PrintRichTextInJob(body, 0, true);
  cPrint::EndRichTextPrint(body);
  return printed;
}

// Ends a run over the list with one message when rows failed, with the first failure's
// reason.
void reportFailures(int failed, int total, const QString& what, const QString& firstReason) {
  if (failed > 0)
    MsgBox(QString::number(failed) + QStringLiteral(" of ") + QString::number(total) + QLatin1Char(' ') + what +
               QStringLiteral(" could not be printed.") +
               (firstReason.isEmpty() ? QString() : QStringLiteral("\r\n") + firstReason),
           vb::vbExclamation, QStringLiteral(" Printing"));
}

}  // namespace

void adjfrm::addOwnerPrinting(RecordFormDescriptor& s) {
  // The list run prints from the first cell of a fresh sheet: the dialog shows its
  // start cell fixed, as for every list of labels.
  const auto labelThen = [](bool (adjfrm::*run)(), bool listRun) {
    return [run, listRun](RecordForm* f) {
      labelListMode = listRun;
      LabelFrm::showModal();
      if (dialogAnswer) return;
      (self(f)->*run)();
      f->raise();
    };
  };
  s.printChoices = {{QStringLiteral("List Surrounding Parcels"),
                     [](RecordForm* f) {
                       self(f)->PrintSurroundingList();
                       printMode = 0;
                       f->raise();
                     }},
                    {QStringLiteral("Labels for Mailing"), labelThen(&adjfrm::lablisting, true)},
                    {QStringLiteral("Single Label (current record)"), labelThen(&adjfrm::PrintSingleLabel, false)},
                    {QStringLiteral("Letter to Owner (current record)"),
                     [](RecordForm* f) {
                       self(f)->PrintOwnerLetters(2);
                       printMode = 0;
                       f->raise();
                     }},
                    {QStringLiteral("Bulk Letters for Mailing"), [](RecordForm* f) {
                       self(f)->PrintOwnerLetters(1);
                       printMode = 0;
                       f->raise();
                     }}};
}

bool adjfrm::PrintOwnerLetters(int mode) {
  if (mode != 1 && mode != 2) return false;
  QByteArray bytes;
  if (!ReadRtfForm(formsFolder + QStringLiteral("/surrounding.rtf"), bytes)) return false;
  showWait(QStringLiteral("Printing to default printer..."));
  QElapsedTimer shown;
  shown.start();
  setBusy(true);
  SavePosition();
  Editor* preview = Editor::fresh();
  preview->clearBoxes();
  RichTextBox* body = preview->RichTextBox1;
  // One letter for the current row: the template, the case's placeholders, then the
  // row's own.
  QString firstReason;
  const auto failedWith = [&firstReason](const QString& reason) {
    if (firstReason.isEmpty()) firstReason = reason;
    return false;
  };
  const auto letter = [&]() {
    body->clear();
    if (const RichTextBox::LoadResult read = body->loadRtf(bytes); !read.loaded())
      return failedWith(QStringLiteral("The form file ") + formsFolder +
                        QStringLiteral("/surrounding.rtf cannot be read.") + read.tooLargeDetail());
    SplitAddress(getdata(QStringLiteral("AASSOC")), getdata(QStringLiteral("AMAILING")));
    if (const PlugVarsFn caseFill = RegisteredPlugVars(kCaseWindow)) caseFill(body);
    PlugVars(body);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    PauseSeconds(1);
    return printJob(body) || failedWith(cPrint::LastPrintError());
  };
  int failed = 0, total = 0;
  if (mode == 2) {
    total = 1;
    if (!letter()) failed = 1;
  } else {
    // With no printer the clerk picks one PDF file for the run, not one per owner.
    cPrint::JobGroup group;
    const int count = int(datPrimaryRS.recordCount());
    const double step = count < 2 ? TaskFrm::kFullWidth : double(TaskFrm::kFullWidth) / count;
    double width = 0;
    for (bool more = datPrimaryRS.moveFirst(); more && !datPrimaryRS.eof(); more = datPrimaryRS.moveNext()) {
      ++total;
      if (!letter()) ++failed;
      advance(width, step);
    }
  }
  // The wait window stays long enough to be read.
  if (const double left = 2.0 - shown.elapsed() / 1000.0; left > 0) PauseSeconds(left);
  TaskFrm::unload();
  Editor::unload();
  RestorePosition();
  setBusy(false);
  if (mode == 1) reportFailures(failed, total, QStringLiteral("letters"), firstReason);
  return failed == 0;
}

bool adjfrm::PrintSurroundingList() {
  setBusy(true);
  SavePosition();
  Editor* preview = Editor::fresh();
  preview->clearBoxes();
  RichTextBox* body = preview->RichTextBox1;
  QFont courier(QStringLiteral("Courier New"));
  courier.setPointSizeF(letterFontSize > 0 ? letterFontSize : 9);
  body->document()->setDefaultFont(courier);
  body->setCurrentFont(courier);
  const QString crlf = QStringLiteral("\r\n");
  const int count = int(datPrimaryRS.recordCount());
  QString text = QStringLiteral("PROPERTY: ") + caseProperty + crlf + QStringLiteral("   OWNER: ") + caseOwner + crlf +
                 QStringLiteral(" PROJECT: ") + caseProject + crlf + crlf +
                 QStringLiteral("SURROUNDING PARCELS FROM SBL ") + caseSbl + QStringLiteral(" (") +
                 QString::number(count) + QStringLiteral(")") + crlf + QString(76, QLatin1Char('=')) + crlf;
  const auto fitted = [this](const char* field, int width) {
    QString value = getdata(QString::fromLatin1(field));
    PadRight(value, width);
    return value;
  };
  for (bool more = datPrimaryRS.moveFirst(); more && !datPrimaryRS.eof(); more = datPrimaryRS.moveNext())
    text += FitColumn(getdata(QStringLiteral("ASBLS")), 20) + fitted("AASSOC", 27) + QStringLiteral("  ") +
            fitted("ALOCN1", 45) + crlf;
  QTextCursor cursor(body->document());
  QTextCharFormat format;
  format.setFont(courier);
  cursor.insertText(text, format);
  RestorePosition();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  PauseSeconds(1);
  marginLeft = marginTop = marginRight = marginBottom = 0.8f;
  // A row is 94 characters: at 9 pt that is wider than 0.8 in margins leave on A4 (and
  // on Letter), and a wrapped row puts its location under the next row's key. The sides
  // give way as far as half an inch so that rows stay whole; the margins other windows
  // find afterwards stay 0.8 in.
  constexpr int kNarrowest = print::kTwipsPerInch / 2;
  const double paperTwips = print::targetPaper().size(QPageSize::Point).width() * 20.0;
  const int side =
      print::sideMarginToFit(paperTwips, print::lineWidthTwips(courier, QString(kListingWidth, QLatin1Char('M'))),
                             int(std::lround(marginLeft * 1440.0)), kNarrowest);
  const bool printed = printJob(body, side);
  Editor::unload();
  setBusy(false);
  return printed;
}

bool adjfrm::lablisting() {
  dialogAnswer = false;
  labelListMode = true;
  labelMode = true;
  setBusy(true);
  SavePosition();
  showWait(QStringLiteral("Generating List.."));
  PauseSeconds(1);
  printMode = 99;
  labelTemplate = QStringLiteral("lab.rtf");
  // The list always starts in the sheet's first cell, whatever the dialog shows.
  labelStartColumn = 1;
  labelStartRow = 1;
  const int count = int(datPrimaryRS.recordCount());
  const double step = count < 2 ? TaskFrm::kFullWidth : double(TaskFrm::kFullWidth) / count;
  double width = 0;
  int done = 0;
  const bool printed =
      count > 0 && query::PrintLabels(
                       count,
                       [&](int index, RichTextBox*) {
                         if (index == 0) datPrimaryRS.moveFirst();
                         else datPrimaryRS.moveNext();
                         SplitAddress(getdata(QStringLiteral("AASSOC")), getdata(QStringLiteral("AMAILING")));
                         advance(width, step);
                       },
                       &done);
  RestorePosition();
  TaskFrm::unload();
  setBusy(false);
  if (!printed && count > 0) reportFailures(count - done, count, QStringLiteral("labels"), cPrint::LastPrintError());
  return printed;
}

bool adjfrm::PrintSingleLabel() {
  printMode = 99;
  labelTemplate = QStringLiteral("lab.rtf");
  SplitAddress(getdata(QStringLiteral("AASSOC")), getdata(QStringLiteral("AMAILING")));
  return query::PrintLabels(1, {});
}
