// Times the document machinery: a letter merge with every PBPROJ field in its four
// forms, a 200-page report filled and printed to PDF (and, when soffice is
// installed, the same report converted by it), and 1 000 labels through the label
// run. Usage: bench_print

#include "benchutil.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "documents/merge.h"
#include "documents/placeholders.h"
#include "documents/query.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "common/mainfrm.h"
#include "platform/db/schema.h"
#include "platform/print/layout.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {
// The kernel's high-water mark for the whole process, in kilobytes on Linux. It never falls, so a
// figure read after the report also includes whatever the letter merge needed before it.
long peakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Runs pdfinfo and reads the number that follows "Pages:" on its line, so "Pages:   200" gives
// 200. Gives -1 when the label is absent from the output, as when pdfinfo is not installed or
// cannot read the file.
int pages(const QString& pdf) {
  QProcess p;
  p.start("pdfinfo", {pdf});
  p.waitForFinished();
  const QString out = QString::fromUtf8(p.readAllStandardOutput());
  const qsizetype at = out.indexOf("Pages:");
  return at < 0 ? -1 : out.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Answers OK to each message box, so an unattended run does not wait for a click.
  setMsgBoxHook([](const MsgBoxCall&) { return int(vb::vbOK); });
  QTemporaryDir dir;
  resetProgramValues();
  programFolder = dir.path();
  dataFolderSetting = dir.path();
  // Counts the targets handed out and names their files. The lambda below holds it by reference,
  // so after a print run job is the number of the newest PDF, which is how the page counts further
  // down find their file.
  int job = 0;
  print::setTargetSource([&] {
    print::Target t;
    t.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    t.printer->setOutputFormat(QPrinter::PdfFormat);
    t.printer->setPageSize(QPageSize(QPageSize::Letter));
    t.printer->setOutputFileName(dir.path() + QString("/job-%1.pdf").arg(++job));
    return t;
  });

  // 1. The letter merge.
  const db::Table* table = db::findTable("PBPROJ");
  QList<FieldPlaceholder> fields;
  QString letter = "%mh\n%dl %ds %tm ## %sh\n";
  for (const db::Column& c : table->columns) {
    fields.append({c.name, false});
    // arg() puts the column name in for every %1 and leaves the sign before it, so PBCASE gives
    // "%PBCASE %$PBCASE %@PBCASE %&PBCASE".
    letter += QString("%%1 %$%1 %@%1 %&%1\n").arg(c.name);
  }
  const auto value = [](const QString& f) -> QVariant {
    return f.endsWith("DATE") ? QVariant(QDate(2024, 3, 5)) : QVariant(f + " value");
  };
  RichTextBox box;
  // The letter is set again for each run, because after a merge the box holds the filled text and
  // there would be nothing left to replace.
  const double merge = bench::medianMs([&] { box.setText(letter); },
                                       [&] {
                                         FillCommonCodes(&box);
                                         FillFieldPlaceholders(&box, fields, value, false);
                                       });
  // Four tokens a column, plus the six in the two heading lines: %mh, %dl, %ds, %tm, ## and %sh.
  // Ten columns would make 46.
  std::printf("letter merge: %d tokens, %.1f ms (median of 7)\n", int(fields.size() * 4 + 6), merge);

  // 2. A 200-page report.
  Editor* editor = Editor::fresh();
  editor->clearBoxes();
  QFont courier("Courier New");
  courier.setPointSizeF(9);
  for (RichTextBox* b : {editor->RichTextBox1, editor->RichTextBox2}) {
    b->document()->setDefaultFont(courier);
    b->setCurrentFont(courier);
  }
  QElapsedTimer clock;
  clock.start();
  // 200 pages from 12 000 lines means 60 lines a page, which depends on the 9 point font above and
  // the margins below. Changing either changes the page count that is printed.
  for (int i = 0; i < 12000; ++i)
    CopyTextToClipboard(
        QString("%1  03/05/2024  10:30 AM  Planning board meeting number %2  Town Hall room B\n").arg(i, 6).arg(i));
  const double built = clock.nsecsElapsed() / 1e6;
  marginLeft = marginTop = marginRight = marginBottom = 0.8f;
  reserveFooter = true;
  pageNumber = 1;
  // Taken before the print run, so soffice converts the report as it was built, whatever filling
  // and printing do to the box.
  const QByteArray asRtf = rtf::write(*editor->RichTextBox1->document());
  {
    RichTextBox copy;
    // Works on a clone, so the placeholders in the real report are still there for the timed print
    // below. The clone is a child of copy and is deleted with it.
    copy.setDocument(editor->RichTextBox1->document()->clone(&copy));
    clock.restart();
    FillLetterPlaceholders(&copy);
    std::printf("  of which the placeholders alone: %.0f ms\n", clock.nsecsElapsed() / 1e6);
  }
  clock.restart();
  cPrint::PrintRichText(editor->RichTextBox1, 0);
  const double printed = clock.nsecsElapsed() / 1e6;
  const QString pdf = dir.path() + QString("/job-%1.pdf").arg(job);
  std::printf("200-page report: built in %.0f ms (not counted); fill and print %d pages: %.0f ms; peak memory %ld MB\n",
              built, pages(pdf), printed, peakKb() / 1024);
  const QString soffice = QStandardPaths::findExecutable("soffice");
  // Stays negative when soffice is not run; the comparison at the end is only made for a positive
  // time.
  double so = -1;
  if (soffice.isEmpty()) {
    std::printf("soffice is not installed: no comparison\n");
  } else {
    QFile f(dir.path() + "/report.rtf");
    f.open(QIODevice::WriteOnly);
    f.write(asRtf);
    f.close();
    clock.restart();
    // Waits for the process to end, so the time includes the start of soffice as well as the
    // conversion.
    QProcess::execute(soffice, {"--headless", "--convert-to", "pdf", "--outdir", dir.path() + "/so", f.fileName()});
    so = clock.nsecsElapsed() / 1e6;
    std::printf("soffice: %.0f ms, ratio %.1f\n", so, so / printed);
  }
  Editor::unload();

  // 3. 1 000 labels.
  labelsAcross = 3;
  labelsDown = 10;
  labelHeight = 1;
  labelWidth = 2.63f;
  labelTopOffset = 0.6f;
  labelLeftOffset = 0.2f;
  labelColumnGap = 0.125f;
  labelStartRow = labelStartColumn = 1;
  labelTemplate = "lab.rtf";
  clock.restart();
  query::PrintLabels(1000, [](int i, RichTextBox*) {
    SplitAddress(QString("Owner %1").arg(i), QString("%1 Main St, Springfield NY 10001").arg(i));
  });
  const double labels = clock.nsecsElapsed() / 1e6;
  std::printf("1000 labels: %d sheets, %.0f ms\n", pages(dir.path() + QString("/job-%1.pdf").arg(job)), labels);
  std::vector<bench::Target> targets;
  if (so > 0) {
    // Only where LibreOffice is installed: the same report converted by it.
    bench::Target peer{QStringLiteral("200-page report to PDF / LibreOffice"), printed / so, 1, QStringLiteral("x")};
    peer.project = printed;
    peer.peer = so;
    targets.push_back(peer);
  }
  // Without soffice there is no target to miss, so the run ends with 0.
  return targets.empty() ? 0 : bench::reportTargets(targets);
}
