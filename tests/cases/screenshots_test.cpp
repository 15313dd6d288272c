// Pictures of the case window's pages, its list and its empty state (VEXA_SCREENSHOTS).
#include "casefixture.h"
#include "dialogs/dupe.h"
#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/PrintFrm.h"
#include "documents/PicView.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "support/labelsheets.h"
#include "support/pdfprinter.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <QTabWidget>

using namespace casetest;

// The window is pictured first with no cases, then closed, filled and opened again, so the later
// pictures come from a window that loaded both cases. The steps after that build on each other:
// the pages, the pane with its links, the find state, and the cases found.
TEST_F(CaseFixture, PicturesOfTheCaseWindow) {
  ZPermits* w = open();
  testsupport::screenshot(w, "case-empty");
  ZPermits::unload();
  addCase("24-1", {{"PBPROJNAME", "Garage on Elm Street"},
                   {"PBAPPNAME1", "Ann Miller"},
                   {"PBSTATUS", "P"},
                   {"PBFILEDATE", "2024-03-05"},
                   {"SEC", "12"},
                   {"SUD", "3"},
                   {"BLK", "1"},
                   {"LOT", "4"},
                   {"PBPROJDESC", "A detached two-car garage."},
                   {"PBFW", "1"},
                   {"PBSIGNLIGHTED", 1}});
  addCase("24-2", {{"PBPROJNAME", "Deck"}, {"PBSTATUS", "A"}});
  rpsImported = true;  // with the tax roll's button and menu entry
  w = open();
  for (int page = 0; page < 3; ++page) {
    w->SSTab1->setCurrentIndex(page);
    testsupport::screenshot(w, QString("case-page%1").arg(page));
  }
  EXPECT_EQ(w->SSTab1->tabText(0), "Case");
  EXPECT_EQ(w->SSTab1->tabText(1), "Project");
  EXPECT_EQ(w->SSTab1->tabText(2), "Structure");
  EXPECT_EQ(w->windowTitle(), " Projects");
  // The left pane's record buttons at their places.
  const std::pair<const char*, int> pane[] = {{"iMeetings", 1350},  {"ifees", 2325},    {"iReview", 2895},
                                              {"iBonds", 3465},     {"iActions", 4035}, {"iMaps", 4605},
                                              {"iWetlands", 5175},  {"iIssues", 5745},  {"iSEQRA", 6315},
                                              {"iAdjacents", 6885}, {"iParcel", 8670}};
  // The file must be there before LoadGISLinks is called. Its first line begins with 2, and two
  // pairs of name and address follow.
  testsupport::TempFolders::writeLines(folders.program() + "/GIS.txt",
                                       {"2,<select GIS provider>", "County GIS", "https://gis.example.org/", "State",
                                        "https://state.example.org/"});
  // The loop over the pages ended on the last one, so the first is brought back before the pane is
  // pictured.
  w->SSTab1->setCurrentIndex(0);
  w->LoadGISLinks();
  testsupport::screenshot(w, "case-pane-gis");
  for (const auto& [name, top] : pane) {
    // The buttons are looked up by object name, so the names in the table must match those the
    // window gives them. A button may lie up to 15 units off: the first passes with a top from
    // 1335 to 1365.
    auto* b = w->findChild<TulnXPButton*>(name);
    EXPECT_NEAR(b->Top(), top, 15) << name;
    EXPECT_NEAR(b->Left(), 75, 15) << name;
  }

  // The find state with a value typed, and the found cases with Reset.
  w->ILocate_Click();
  // The first ILocate_Click has put the window into its find state, where typed text is a search
  // value; the second click runs the search. "Garage" is only part of the project name "Garage on
  // Elm Street", yet it finds that case and leaves out "Deck", hence one record.
  RecordForm::setControlText(w->box(69), "Garage");
  testsupport::screenshot(w, "case-find");
  testsupport::expectLaidOut(w, "case-find");
  w->ILocate_Click();
  EXPECT_EQ(w->recordCount, 1);
  testsupport::screenshot(w, "case-found");
  // A global, so it is turned off again for the tests that follow.
  rpsImported = false;
}

namespace casetest {
TEST_F(CaseFixture, PictureOfTheDuplicateNumberDialog) {
  // The handler has to be in place before ask() is called, because a modal dialog does not return
  // until it is closed. Closing it without a choice makes ask() answer true.
  testsupport::onNextModalOf("dupe", [](QWidget* d) {
    testsupport::screenshot(d, "dupe");
    d->close();
  });
  EXPECT_TRUE(dupe::ask());
}
}  // namespace casetest

// The reports in the preview, the application detail and a mailing label printed, and a
// case's pictures in the viewer: pictures and PDFs to look at (VEXA_SCREENSHOTS).
TEST_F(CaseFixture, PicturesOfTheCaseReportsPrintoutsAndLibrary) {
  const QString shots = qEnvironmentVariable("VEXA_SCREENSHOTS");
  // The three templates are put in place before any report is printed from them.
  testsupport::installShippedForms({"apphead.rtf", "exphead.rtf", "pbappd.rtf"});
  // Twelve cases filed on 1 to 12 March 2024. i % 4 is 0 for 4, 8 and 12, so those three have
  // status A and the other nine P. The filing day is stored twice, as a date and as separate
  // month, day and year numbers, and the two must agree.
  for (int i = 1; i <= 12; ++i)
    addCase(QString("24-%1").arg(i), {{"PBPROJNAME", QString("Project %1").arg(i)},
                                      {"PBAPPNAME1", "Ann Miller"},
                                      {"PBSTATUS", i % 4 ? "P" : "A"},
                                      {"PBFILEDATE", QDate(2024, 3, i).toString(Qt::ISODate)},
                                      {"FILEMONTH", 3},
                                      {"FILEDATE", i},
                                      {"FILEYEAR", 24},
                                      {"SEC", "12"},
                                      {"BLK", "1"},
                                      {"LOT", QString::number(i)},
                                      {"PBLOCN1", QString("%1 Elm Street").arg(i)},
                                      {"PBOWNRNAME1", "Olga Owner"},
                                      {"PBOWNRADDR1", "9 Oak Rd, Hilltown NY 12000"},
                                      {"PBCONTACTNAME1", "Cy Contact"},
                                      {"PBCONTACTADDR1", "2 Elm St, Town NY 12001"},
                                      {"PBCOST", 25000},
                                      {"PBPROJDESC", "A detached two-car garage with a workshop."}});
  ZPermits* w = open();
  ASSERT_TRUE(w->PrintMonthlyCases(3, 2024, 1));
  Editor::existing()->resize(900, 700);
  testsupport::screenshot(Editor::existing(), "report-monthly");
  Editor::unload();
  // PrintCasesByDate is given no dates, so the range is typed into the window first. It takes in
  // all twelve filing dates.
  w->Pass1->setText("3/1/2024");
  w->Pass2->setText("5/1/2024");
  ASSERT_TRUE(w->PrintCasesByDate(2));
  Editor::existing()->resize(900, 700);
  testsupport::screenshot(Editor::existing(), "report-active");
  Editor::unload();

  // Without a folder for pictures, the PDFs go to the test's own temporary folder, so the checks
  // on their text run either way.
  testsupport::PdfPrinter printer(shots.isEmpty() ? folders.path("out") : shots);
  ASSERT_TRUE(w->PrintApplicationDetail(1));
  testsupport::screenshot(Editor::existing(), "application-detail");
  EXPECT_TRUE(cPrint::PrintRichText(Editor::existing()->RichTextBox1, 0));
  EXPECT_TRUE(testsupport::pdfText(printer.last()).contains("Cy Contact"));
  Editor::unload();

  // A mailing label in the second row, third column of a sheet.
  testsupport::installShippedLabels();
  // Both handlers are set before doprint_Click, which opens the print dialog and, from it, the
  // label dialog. The click is queued so that the handler returns before it takes effect; a direct
  // click could open the next dialog while this handler was still running.
  testsupport::onNextModalOf("PrintFrm", [](QWidget* d) {
    auto* p = static_cast<PrintFrm*>(d);
    p->Combo2->setEditText("Label for Mailing");
    QMetaObject::invokeMethod(p->iPrint, "click", Qt::QueuedConnection);
  });
  testsupport::onNextModalOf("LabelFrm", [](QWidget* d) {
    auto* f = static_cast<LabelFrm*>(d);
    // Takes the first label layout in the list. Text2 holds the row and Text1 the column.
    f->List1->setCurrentRow(0);
    f->Text2->setText("2");
    f->Text1->setText("3");
    testsupport::screenshot(f, "label-dialog");
    QMetaObject::invokeMethod(f->Command3, "click", Qt::QueuedConnection);
  });
  w->doprint_Click();
  EXPECT_TRUE(testsupport::pdfText(printer.last()).contains("Olga Owner"));

  const QString pics = folders.data() + "/pics";
  QDir().mkpath(pics);
  QImage photo(640, 480, QImage::Format_RGB32);
  photo.fill(QColor(70, 120, 70));
  // The painter is a temporary that ends with this statement, so it has let go of the image before
  // the image is saved.
  QPainter(&photo).drawText(photo.rect(), Qt::AlignCenter, "Site photo");
  photo.save(pics + "/0124-1~1.jpg");
  // The picture is already in the pics folder when the first case is selected and its pictures are
  // opened; the viewer exists only after IPic_Click.
  w->IMoveFirst_Click();
  w->IPic_Click();
  PicView::existing()->resize(900, 700);
  testsupport::screenshot(PicView::existing(), "viewer-case-picture");
  PicView::unload();
}
