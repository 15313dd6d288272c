#pragma once
// Printing of rich text: whole documents page by page with margins and a footer band,
// and single labels into the cells of a label sheet. Jobs go to the system's default
// printer (the first listed when none is the default), on that printer's own default
// paper; with no printer installed the user saves the printout as a PDF file (Letter)
// instead, which replaces a file already there only when it was written whole (else
// the clerk is told which file and why, and the old one stays). The report preview lays its text out for the same paper (print::targetPaper).
//
// One job runs at a time: PrinterSetup opens it, PrintRichText or EndRichTextPrint
// ends it.

#include "platform/print/layout.h"

#include <QImage>
#include <QString>

class RichTextBox;

namespace cPrint {

// Module values (twips).
extern int printOffsetLeft, printOffsetTop;  // the printer's unprintable strip
extern print::Edges printArea;               // from the printable area's corner
extern print::Edges pageArea;                // the whole printable page
extern int pageTextTop;
extern print::Edges drawArea;
extern int printTextLength;
extern int nextPrintChar;

// The error number of a printer that cannot be opened, in "Error  482 has occured.".
constexpr int kPrinterOpenError = 482;

// Opens a job with margins in twips from the paper's edges. False when no job was
// opened: the user aborted (dialogAnswer True) or ignored the error, or cancelled the
// PDF file.
bool PrinterSetup(double left, double top, double right, double bottom);
// Fills the print-layer placeholders of the box and prints it whole with the
// program's margins, the footer on every page, then ends the job. startTop of 1 or
// more puts every page's text at that height. False when nothing or not all was
// printed (the user was told).
bool PrintRichText(RichTextBox* box, int startTop);
// With intoOpenJob, the box is printed as the next pages of the job PrinterSetup opened
// (from a new page when the job has pages already) and the job stays open, so that
// several letters make one printout; EndRichTextPrint ends it.
bool PrintRichTextInJob(RichTextBox* box, int startTop, bool intoOpenJob);
// The footer of the current page; adds 1 to pageNumber.
void PrintPageFooter();
// Draws the box into the footer band of the current page when reserveFooter is set.
void RenderFooterBand(RichTextBox* box);
// Ends the job (a second end does nothing).
void EndRichTextPrint(RichTextBox* box = nullptr);
// Fills the print-layer placeholders of the box and prints it into the label cell at
// column, row (1-based) of the current sheet, laid out at the cell's width and
// clipped to the cell.
void PrintLabelText(int column, int row, RichTextBox* box);
// A new sheet or page.
void NewPrintPage();
// True while a job is open.
bool JobOpen();

// Why the last job that failed could not be printed, as the user was told ("" when
// the last PrinterSetup succeeded); callers that run many jobs report it once.
QString LastPrintError();

// Prints the picture as one page, as large as the printable area takes it, keeping its
// proportions. False when nothing was printed.
bool PrintPicture(const QImage& picture);

// Commands that print several jobs group them: with no printer the user picks one PDF
// file, and every job of the group goes into it, each from a new page, in order; the
// clerk is told the file when the group ends (or why it could not be saved). A printer gets the jobs one by one.
class JobGroup {
 public:
  JobGroup();
  ~JobGroup();
  JobGroup(const JobGroup&) = delete;
  JobGroup& operator=(const JobGroup&) = delete;
};

}  // namespace cPrint
