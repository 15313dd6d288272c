#pragma once
// The built-in reports of the record windows that list a case's rows (meetings, board
// actions and issues, reviews and referrals, maps, wetland permits, fees, bonds,
// adjacent owners): a list report of every row of the window's case under a head
// template, and a detail report of the shown row over a detail template.
//
// A window describes its report (title, templates, line layout, output); this file
// builds it in the report preview and shows it, hands it to the notepad, or prints it
// at once. The list reads its rows through a row set of its own over the window's
// record source, so the window's current row, list and selection never move.

#include "cases/RecordFormDescriptor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class Editor;
class RecordForm;
class RichTextBox;

// One piece of a list line: a field's value in a column of fixed width, or a literal.
struct ReportColumn {
  enum class Kind {
    Text,     // the field's text, cut or padded on the right to `width` (as it comes at 0);
              // cut one shorter when another column follows, so a blank stands before it
    Date,     // "mm/dd/yyyy" from the date value; empty gives blanks; no date stays as typed
    Time,     // "hh:mm AM"
    Money,    // FormatMoney padded on the left to `width`, never cut; empty gives "--"
    Word,     // `word` of the field's text (a status letter in words), as it comes
    Literal,  // `field` itself, as it stands ("  " between columns)
  };
  QString field;
  int width = 0;
  Kind kind = Kind::Text;
  std::function<QString(const QString&)> word = {};
};

// A row of the report's own row set, read by field name.
using ReportValue = std::function<QVariant(const QString& field)>;

// The text of one list line (without its line break) from the row's values.
QString ReportLine(const QList<ReportColumn>& columns, const ReportValue& value);

struct RecordReport {
  // --- list report (mode 1) ---
  // The list's title ("MEETINGS FOR PROJECT "), followed by the case, "(", the project
  // the window shows and ")"; the head's "%sh" gets it. With titleLineBreak a line
  // break follows the closing parenthesis.
  QString title;
  bool titleLineBreak = true;
  QString headTemplate;  // in the forms folder: "mtghead.rtf"
  QList<ReportColumn> columns;
  // A line of its own in place of `columns` (layouts the columns cannot say).
  std::function<QString(const ReportValue&)> line = {};
  // Rows left out of the list (false); all rows without it.
  std::function<bool(const ReportValue&)> includeRow = {};
  // Told of every listed row (sums for the totals).
  std::function<void(const ReportValue&)> eachRow = {};
  // Lines after the list (totals), each ending in its own line break; called after the
  // last row.
  std::function<QString()> totals = {};
  // Written (with case and project as in the title, and a line break) when the case
  // has no rows; "" writes nothing.
  QString emptyText;
  // A missing or unreadable head template is told in a message box naming the file;
  // the list still comes under a plain line with the title. Without it the list names
  // the file in a line of its own.
  bool headMissingMessage = false;

  // --- detail report (mode 2) ---
  QString detailTemplate;  // in the forms folder: "meetingsd.rtf"; "" for none
  // The detail template must be an RTF file (ReadRtfForm); a plain-text file is refused.
  bool detailMustBeRtf = false;
  // The case window's placeholders are filled before the window's own (not in the fee
  // and bond letters, whose case is the window's bound case).
  bool detailWithCasePlaceholders = true;

  // --- both ---
  // The page body in "Courier New" at letterFontSize, so columns line up.
  bool fixedPitch = true;
  // Printed at once to the default printer with the print dialog's margins (no preview
  // and no notepad, whatever "Allow view /edit before printing" says), the wait window
  // kept `printWaitSeconds` from the start (PauseSeconds: none in tests).
  bool printAtOnce = false;
  double printWaitSeconds = 2;
};

// Builds report `mode` of `form` (1 list, 2 detail) and shows it: in the notepad from
// tmp.rtf with editBeforePrint, else read-only in the report preview, or printed at
// once (`printAtOnce`). Detail reports fill the case's placeholders first, then the
// window's. False, after telling the user why, when nothing was produced.
bool PrintRecordReport(RecordForm* form, const RecordReport& report, int mode);

// The print command's built-ins over `report`: the list report under `listTitle` and,
// with a `detailTitle`, the detail report of the shown row.
QList<RecordFormDescriptor::PrintChoice> RecordReportChoices(const QString& listTitle, const QString& detailTitle,
                                                             const RecordReport& report);

// Reads the letter template `path` into `bytes`. False, after the message box
// " Error Loading" naming the file, when it is missing, empty or not an RTF file.
bool ReadRtfForm(const QString& path, QByteArray& bytes);

// The head of a fixed-pitch list in `preview`'s page body: the plain text of
// `headTemplate` (forms folder) with `form`'s placeholders, or, when it cannot be read,
// `title` on a line of its own and the file named (in a message box with
// `tellMissing`, else in a line of the list).
void AppendReportHead(RecordForm* form, Editor* preview, const QString& headTemplate, const QString& title,
                      bool tellMissing);

// Appends plain text at the end of a report's page body, in the body's font.
void AppendReportText(RichTextBox* body, const QString& text);

// A fresh, empty report preview whose page body and work box write "Courier New" at
// `pointSize`, so fixed-pitch columns line up.
Editor* FreshFixedPitchPreview(double pointSize);
