#include "cases/RecordReport.h"

#include "cases/RecordForm.h"
#include "cases/RecordList.h"
#include "common/mainfrm.h"
#include "common/reportcolumns.h"
#include "common/msgbox.h"
#include "dialogs/TaskFrm.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "documents/merge.h"
#include "documents/placeholders.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>

#include <algorithm>

namespace {

QString dateColumn(const QVariant& stored) {
  if (stored.isNull() || !stored.isValid()) return {};
  const QString date = listDate(stored);
  return date.isEmpty() ? stored.toString() : date;  // a text that is no date stays
}

QString timeColumn(const QVariant& stored) {
  if (stored.isNull() || !stored.isValid()) return {};
  QString text;
  if (stored.typeId() == QMetaType::QTime) text = stored.toTime().toString(QStringLiteral("HH:mm:ss"));
  else if (stored.typeId() == QMetaType::QDateTime)
    text = stored.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
  else text = stored.toString().trimmed();
  if (text.isEmpty()) return {};
  return FormatTime12(text);
}

// "24-17(Lot split)": the case the window shows and its project.
QString caseAndProject(RecordForm* form) {
  QString project;
  if (QWidget* label = form->control(form->descriptor().projectLabel))
    project = RecordForm::controlText(label).trimmed();
  return form->windowCase() + QLatin1Char('(') + project + QLatin1Char(')');
}

// The wait window while a report is built; it is looked up each time, since an
// activated window closes it.
struct WaitWindow {
  WaitWindow() {
    TaskFrm* wait = TaskFrm::instance();
    wait->Label1->setText(QStringLiteral("Printing to default printer..."));
    wait->setProgress(0);
    wait->show();
    wait->raise();
    wait->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  ~WaitWindow() { TaskFrm::unload(); }
  static void progress(double twips) {
    if (TaskFrm* t = TaskFrm::existing()) t->setProgress(int(twips + 0.5));
  }
};

// Loads a template of the forms folder into `box`. False, after naming the file, when
// it cannot be used; a damaged one is used for what could be read, after saying so.
bool loadTemplate(RichTextBox* box, const QString& name, const QString& what) {
  const QString path = formsFolder + QLatin1Char('/') + name;
  const RichTextBox::LoadResult result = box->loadFile(path);
  if (!result.loaded()) {
    MsgBox(QStringLiteral("The ") + what + QStringLiteral(" cannot be printed: the form file ") + path +
               QStringLiteral(" is missing or cannot be read.") +
               (result.message.isEmpty() ? QString() : QStringLiteral("\r\n") + result.message),
           vb::vbCritical, QStringLiteral(" Error Loading"));
    return false;
  }
  if (result.status == RichTextBox::LoadStatus::Damaged)
    MsgBox(QStringLiteral("The form file ") + path +
               QStringLiteral(" is damaged; it is used without what could not be read:") + QStringLiteral("\r\n") +
               result.message,
           vb::vbExclamation, QStringLiteral(" Error Loading"));
  return true;
}

// The list: the head template's plain text with the window's placeholders, then a
// line per row of a row set of the report's own.
bool buildList(RecordForm* form, const RecordReport& report, Editor* preview) {
  RichTextBox* body = preview->RichTextBox1;
  const QString caseText = caseAndProject(form);
  workPath = report.title + caseText + (report.titleLineBreak ? QStringLiteral("\r\n") : QString());
  AppendReportHead(form, preview, report.headTemplate, report.title + caseText, report.headMissingMessage);
  db::Recordset rows;
  if (!form->datPrimaryRS.connection() || !rows.open(form->datPrimaryRS.connection(), form->datPrimaryRS.query())) {
    MsgBox(QStringLiteral("The records cannot be read:") + QStringLiteral("\r\n") + rows.lastError().text,
           vb::vbExclamation, QStringLiteral(" Report"));
    return false;
  }
  const ReportValue value = [&rows](const QString& field) { return rows.value(field); };
  const int count = rows.recordCount();
  const double step = count < 2 ? TaskFrm::kFullWidth : double(TaskFrm::kFullWidth) / double(count);
  // The lines go into the page body at once: every insert lays the text out again.
  QString lines;
  int done = 0;
  for (bool more = rows.moveFirst(); more && !rows.eof(); more = rows.moveNext()) {
    if (!report.includeRow || report.includeRow(value)) {
      lines += (report.line ? report.line(value) : ReportLine(report.columns, value)) + QStringLiteral("\r\n");
      if (report.eachRow) report.eachRow(value);
    }
    if (++done % 2000 == 0) {
      WaitWindow::progress(step * done);
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  if (count < 1 && !report.emptyText.isEmpty()) lines += report.emptyText + caseText + QStringLiteral("\r\n");
  if (report.totals) lines += report.totals();
  lines += QStringLiteral("\r\n");
  AppendReportText(body, lines);
  WaitWindow::progress(TaskFrm::kFullWidth);
  return true;
}

// The detail: the template filled with the case's placeholders (where configured), then
// the window's.
bool buildDetail(RecordForm* form, const RecordReport& report, Editor* preview) {
  RichTextBox* body = preview->RichTextBox1;
  if (report.detailTemplate.isEmpty()) return false;
  QByteArray bytes;
  if (report.detailMustBeRtf && !ReadRtfForm(formsFolder + QLatin1Char('/') + report.detailTemplate, bytes))
    return false;
  if (!loadTemplate(body, report.detailTemplate, QStringLiteral("detail report"))) return false;
  // "%sh" names nothing in a detail report.
  workPath.clear();
  if (report.detailWithCasePlaceholders)
    if (const PlugVarsFn casePlugVars = RegisteredPlugVars(kCaseWindow)) casePlugVars(body);
  form->PlugVars(body);
  PauseSeconds(1);
  return true;
}

// The letter size, made smaller when a list line would not fit between the margins of
// a Letter page (a Courier character is 0.6 of the size wide): lines never wrap.
double fixedPitchSize(const RecordReport& report) {
  const double wanted = letterFontSize > 0 ? letterFontSize : 10;
  int characters = 80;
  if (!report.line) {
    int line = 0;
    for (const ReportColumn& c : report.columns)
      line += c.kind == ReportColumn::Kind::Literal ? int(c.field.size()) : c.width;
    characters = std::max(characters, line);
  }
  const double inches = 8.5 - std::max(0.0, double(marginLeft)) - std::max(0.0, double(marginRight));
  const double fits = inches * 72.0 / (0.6 * characters) - 0.05;
  return fits > 4 ? std::min(wanted, fits) : wanted;
}

}  // namespace

bool ReadRtfForm(const QString& path, QByteArray& bytes) {
  bytes.clear();
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  if (bytes.isEmpty() || !rtf::isRtf(bytes)) {
    MsgBox(QStringLiteral("The form file ") + path + QStringLiteral(" cannot be located or is not an RTF file."),
           vb::vbCritical, QStringLiteral(" Error Loading"));
    return false;
  }
  return true;
}

void AppendReportHead(RecordForm* form, Editor* preview, const QString& headTemplate, const QString& title,
                      bool tellMissing) {
  RichTextBox* body = preview->RichTextBox1;
  RichTextBox* work = preview->RichTextBox2;
  const QString headPath = formsFolder + QLatin1Char('/') + headTemplate;
  if (!headTemplate.isEmpty() && work->loadFile(headPath).loaded()) {
    QString head = work->document()->toPlainText();
    while (head.endsWith(QLatin1Char('\n'))) head.chop(1);
    AppendReportText(body, head + QLatin1Char('\n'));
    form->PlugVars(body);
  } else if (headTemplate.isEmpty() || !tellMissing) {
    // Still worth printing: the rows under a plain title, and which template is missing.
    AppendReportText(body, title + QLatin1Char('\n') +
                               (headTemplate.isEmpty() ? QString()
                                                       : QStringLiteral("(The heading template ") + headPath +
                                                             QStringLiteral(" is missing or cannot be read.)\n")) +
                               QLatin1Char('\n'));
  } else {
    AppendReportText(body, title + QStringLiteral("\n\n"));
    MsgBox(QStringLiteral("The heading template ") + headPath +
               QStringLiteral(" is missing or cannot be read. The report is printed under a plain heading."),
           vb::vbExclamation, QStringLiteral(" Error Loading"));
  }
  work->clear();
}

void AppendReportText(RichTextBox* body, const QString& text) {
  QTextDocument* doc = body->document();
  // The box would lay out every inserted line before returning. With an empty (0 x 0)
  // page the document is not laid out; giving the page back starts a fresh layout,
  // which the box does a screenful at a time while the preview is already shown.
  // The box's own cursor is put at the top first (every report is shown from there):
  // a cursor left at the end would move along with the text, and moving it back would
  // make the box lay out the whole report to repaint where it was.
  if (body->textCursor().position() != 0) body->setTextCursor(QTextCursor(doc));
  const QSizeF page = doc->pageSize();
  doc->setPageSize(QSizeF(0, 0));
  QTextCursor cursor(doc);
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setFont(doc->defaultFont());
  cursor.insertText(text, format);
  doc->setPageSize(page);
}

QString ReportLine(const QList<ReportColumn>& columns, const ReportValue& value) {
  QString line;
  for (qsizetype i = 0; i < columns.size(); ++i) {
    const ReportColumn& c = columns.at(i);
    // A cut value keeps a blank before the column after it, unless blanks stand between.
    const bool spaced = i + 1 == columns.size() || (columns.at(i + 1).kind == ReportColumn::Kind::Literal &&
                                                    columns.at(i + 1).field.startsWith(QLatin1Char(' ')));
    if (c.kind == ReportColumn::Kind::Literal) {
      line += c.field;
      continue;
    }
    const QVariant stored = value(c.field);
    QString text;
    switch (c.kind) {
      case ReportColumn::Kind::Date: text = dateColumn(stored); break;
      case ReportColumn::Kind::Time: text = timeColumn(stored); break;
      case ReportColumn::Kind::Money: {
        text = stored.isNull() ? QString() : stored.toString().trimmed();
        if (text.isEmpty()) {
          line += QStringLiteral("--");
          continue;
        }
        line += FormatMoney(text, c.width);
        continue;
      }
      case ReportColumn::Kind::Word: line += c.word ? c.word(FieldText(stored)) : FieldText(stored); continue;
      default: text = FieldText(stored); break;
    }
    if (c.width > 0) line += spaced ? text.leftJustified(c.width, QLatin1Char(' '), true) : FitColumn(text, c.width);
    else line += text;
  }
  return line;
}

bool PrintRecordReport(RecordForm* form, const RecordReport& report, int mode) {
  if (!form || (mode != 1 && mode != 2)) return false;
  QElapsedTimer started;
  started.start();
  bool built = false;
  Editor* preview = nullptr;
  {
    WaitWindow wait;
    if (report.fixedPitch) {
      preview = FreshFixedPitchPreview(fixedPitchSize(report));
    } else {
      preview = Editor::fresh();
      preview->clearBoxes();
    }
    built = mode == 1 ? buildList(form, report, preview) : buildDetail(form, report, preview);
    if (built && report.printAtOnce) {
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      // The job takes the print dialog's margins; with no printer the user may save a PDF.
      built = cPrint::PrintRichText(preview->RichTextBox1, 0);
      const double left = report.printWaitSeconds - started.elapsed() / 1000.0;
      if (left > 0) PauseSeconds(left);
    }
  }
  if (mode == 1 && !report.printAtOnce) workPath.clear();
  if (!built || report.printAtOnce) {
    Editor::unload();
    return built;
  }
  if (editBeforePrint) {
    const bool shown = EditBeforePrint(preview->RichTextBox1);
    Editor::unload();
    return shown;
  }
  preview->RichTextBox1->setSelStart(0);
  preview->RichTextBox1->setReadOnly(true);
  preview->show();
  preview->raise();
  return true;
}

QList<RecordFormDescriptor::PrintChoice> RecordReportChoices(const QString& listTitle, const QString& detailTitle,
                                                             const RecordReport& report) {
  QList<RecordFormDescriptor::PrintChoice> choices{
      {listTitle, [report](RecordForm* f) { PrintRecordReport(f, report, 1); }}};
  if (!detailTitle.isEmpty())
    choices.append({detailTitle, [report](RecordForm* f) { PrintRecordReport(f, report, 2); }});
  return choices;
}

Editor* FreshFixedPitchPreview(double pointSize) {
  Editor* preview = Editor::fresh();
  preview->clearBoxes();
  QFont courier(QStringLiteral("Courier New"));
  courier.setPointSizeF(pointSize);
  for (RichTextBox* box : {preview->RichTextBox1, preview->RichTextBox2}) {
    box->document()->setDefaultFont(courier);
    box->setCurrentFont(courier);
  }
  return preview;
}
