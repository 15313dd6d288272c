#pragma once
// The dashboard's scheduled events report: the meetings of a date range, of the month
// shown on the calendar and every recurring meeting, two fixed-column lines each,
// under the heading template mtghead.rtf, built in the report preview's page body.

#include "shell/meetingcalendar.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class RichTextBox;

namespace eventsreport {

// The rows strictly between `after` and `before`, the shown month's rows and every
// recurring row, by stored meeting date.
db::Query ReportQuery(const QDate& after, const QDate& before, const QString& monthKey);

// The lines of the row set's current row in the meetings layout (meetinglines.h). A
// recurring row is dated on its day of the shown month.
QString MeetingLines(const db::Recordset& rs, int month, int year, const meetingcal::Grid& grid);

// The dashboard's placeholders of the heading: "##", "%dl", "%ds", "%tm", "%mh",
// "%sh", "%mm" and "%yy" (the shown month's name and year).
void PlugVars(RichTextBox* box, int shownMonth, int shownYear);

struct Request {
  QDate after, before;  // the widened range (start - 1 day, end + 1 day)
  QString monthKey;
  int month = 0, year = 0;
  std::function<void(RichTextBox*)> plugVars;
};

// Builds the report into the preview's page body (Editor), pointing `rs` at the report
// query on `connection`, with the wait window's progress bar running. False, after
// telling the user, when the query fails; the caller then puts its row set back.
bool Build(db::Recordset& rs, const std::shared_ptr<db::Connection>& connection, const Request& request);

}  // namespace eventsreport
