/*
 * Builds the scheduled events report in the editor's page: heading first, then the lines of each
 * meeting the query returns. Build sets the title in workPath before the heading is loaded, since
 * PlugVars reads it when filling the template. The caller's row set is pointed at the report query
 * and walked once, moving the progress bar if a wait window exists.
 */
#include "shell/eventsreport.h"

#include "documents/Editor.h"
#include "documents/ReplaceToken.h"
#include "documents/RichTextBox.h"
#include "documents/placeholders.h"
#include "dialogs/TaskFrm.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "common/mainfrm.h"
#include "common/meetinglines.h"

#include <QApplication>
#include <QFileInfo>

namespace eventsreport {

namespace {
// Loads the heading template; without one the report still runs under a plain heading
// and says which file is missing.
void loadHeading(RichTextBox* body, const std::function<void(RichTextBox*)>& plugVars) {
  const QString path = formsFolder + QStringLiteral("/mtghead.rtf");
  // A file that exists but fails to load also gets the plain heading, which has no placeholders
  // and so skips plugVars.
  if (QFileInfo::exists(path) && body->loadFile(path).loaded()) {
    if (plugVars) plugVars(body);
    return;
  }
  body->setText(QStringLiteral("SCHEDULED EVENTS\n(The heading template ") + path +
                QStringLiteral(" is missing.)\n\n"));
}
}  // namespace

// Both date limits are exclusive: 4 March and 12 March select 5 to 11 March. The conditions are
// joined by OR, so a row meeting several of them still comes back once. The values must keep the
// order of the question marks.
db::Query ReportQuery(const QDate& after, const QDate& before, const QString& monthKey) {
  return {QStringLiteral("SELECT * FROM MEETING WHERE (MDATE > ? AND MDATE < ?) OR (MYEAR = ? OR MFREQ = ?) "
                         "ORDER BY MDATE"),
          {after, before, monthKey, QStringLiteral("R")}};
}

QString MeetingLines(const db::Recordset& rs, int month, int year, const meetingcal::Grid& grid) {
  QDate date = meetingcal::MeetingDate(rs, year, month, grid);
  // A recurring row whose code names no day of the month keeps its stored date.
  if (!date.isValid()) date = rs.value(QStringLiteral("MDATE")).toDate();
  QString time = rs.text(QStringLiteral("MTIME"));
  // Changes the text in place, so it has to run before the lines are put together.
  FormatTime12(time);
  // Without a valid date an empty text is passed, which keeps the other fields in their positions.
  return meetinglines::Lines({date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString(), time,
                              rs.text(QStringLiteral("MNAME")), rs.text(QStringLiteral("MLOC")),
                              rs.text(QStringLiteral("MBY")), rs.text(QStringLiteral("MNOTES"))});
}

void PlugVars(RichTextBox* box, int shownMonth, int shownYear) {
  // The shipped heading is shared with the meetings list and names no month: the month
  // shown goes under the title then.
  const QString month = meetingcal::MonthName(shownMonth) + QLatin1Char(' ') + QString::number(shownYear);
  // This test must come before %mm is replaced below, or the token would always seem absent. The
  // month then stands on its own line under the title, such as "March 2024".
  if (!box->text().contains(QStringLiteral("%mm"), Qt::CaseInsensitive))
    ReplaceToken(QStringLiteral("%sh"), workPath + QStringLiteral("\r\n") + month, 1, box);
  FillCommonCodes(box);
  ReplaceToken(QStringLiteral("%mm"), meetingcal::MonthName(shownMonth), 1, box);
  ReplaceToken(QStringLiteral("%yy"), QString::number(shownYear), 1, box);
}

bool Build(db::Recordset& rs, const std::shared_ptr<db::Connection>& connection, const Request& request) {
  Editor* editor = Editor::fresh();
  editor->clearBoxes();
  QFont courier(QStringLiteral("Courier New"));
  courier.setPointSizeF(9);
  // The fixed-column lines align only in a fixed-pitch font, so it is set both as the document's
  // default and for text inserted next.
  for (RichTextBox* box : {editor->RichTextBox1, editor->RichTextBox2}) {
    box->document()->setDefaultFont(courier);
    box->setCurrentFont(courier);
  }
  workPath = QStringLiteral("SCHEDULED EVENTS");
  loadHeading(editor->RichTextBox1, request.plugVars);
  PauseSeconds(1);
  // Puts the caret behind the heading before the meeting lines are added.
  editor->RichTextBox1->setSelStart(editor->RichTextBox1->textLength());

  TaskFrm* wait = TaskFrm::existing();
  double bar = 0;
  if (wait) wait->setProgress(0);

  // The null test comes first, so a missing connection never reaches open() and gets its own
  // reason below.
  if (!connection || !rs.open(connection, ReportQuery(request.after, request.before, request.monthKey))) {
    const QString reason = connection ? rs.lastError().text : QStringLiteral("The meeting database is not open.");
    // The wait window goes before the message appears.
    TaskFrm::unload();
    MsgBox(QStringLiteral("The scheduled events cannot be read:\n") + reason, vb::vbExclamation);
    return false;
  }
  currentDatabase = connection->path();
  PauseSeconds(1);

  const int n = rs.recordCount();
  // Handling zero rows apart also keeps the step below from dividing by zero. An empty report
  // still counts as success.
  if (n == 0) {
    CopyTextToClipboard(QStringLiteral("NO MEETINGS SCHEDULED \n"));
  } else {
    // The step keeps its fraction so that the bar ends full: a width of 100 and 3 rows would show
    // 33, 67 and 100.
    const double step = double(TaskFrm::kFullWidth) / n;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
      CopyTextToClipboard(MeetingLines(rs, request.month, request.year, meetingGrid));
      bar += step;
      if (wait) wait->setProgress(int(bar + 0.5));
    }
  }
  CopyTextToClipboard(QStringLiteral("\n"));
  return true;
}

}  // namespace eventsreport
