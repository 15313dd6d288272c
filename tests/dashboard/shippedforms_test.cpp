// The letters, lists and templates the program folder ships: every record window lists
// its letters out of the box, and each merges from its window with nothing left unfilled.
#include "adjacent/AdjacentWindows.h"
#include "cases/FormRegistry.h"
#include "cases/RecordForm.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "documents/merge.h"
#include "fees/RegisterFees.h"
#include "fixture.h"
#include "meetings/meetingwindows.h"
#include "platform/db/connection.h"
#include "platform/rtf/rtf.h"
#include "reviews/ReviewWindows.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {

// Checks the shipped letters in two passes over the same window codes, both fed by listEntries.
// The first reads each listed file straight from the source tree and parses it as RTF. The second
// copies the forms to scratch folders, stores one case, opens each window on a record of that case
// and merges its letters through the editor. The case window is opened before the others and stays
// open until the end, and a message box at any point fails the test.
QString shipped(const QString& relative) { return testsupport::sourceFolder() + "/programfolder/" + relative; }

// The entries of a shipped list: {title, file}.
QList<QPair<QString, QString>> listEntries(int code) {
  const QStringList lines = TempFolders::readLines(shipped(QString("forms/%1custom.txt").arg(code)));
  QList<QPair<QString, QString>> out;
  if (lines.isEmpty()) return out;
  const int n = lines[0].trimmed().toInt();
  for (int k = 0; k < n && 2 + 2 * k < lines.size(); ++k)
    out.append({lines[1 + 2 * k].trimmed(), lines[2 + 2 * k].trimmed()});
  return out;
}

// The case window is left out because the merge test treats it apart: it is already open and needs
// no row of its own. Both loops put it in front.
const int kRecordWindows[] = {kFeesWindow, kMeetingsWindow, kAgencyWindow, kBondsWindow, kActionsWindow,
                              kMapsWindow, kWetlandsWindow, kIssuesWindow, kSeqraWindow, kAdjacentWindow};

}  // namespace

TEST(ShippedForms, EveryRecordWindowHasALetterListWhoseFilesAreReadableRtf) {
  for (int code : QList<int>{kCaseWindow} + QList<int>(std::begin(kRecordWindows), std::end(kRecordWindows))) {
    SCOPED_TRACE(code);
    const auto entries = listEntries(code);
    // A missing list or a count that is not a number also ends up here, as an empty result.
    ASSERT_FALSE(entries.isEmpty());
    for (const auto& [title, file] : entries) {
      EXPECT_FALSE(title.isEmpty());
      QFile f(shipped("forms/" + file));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
      QTextDocument doc;
      EXPECT_EQ(rtf::read(f.readAll(), &doc).status, rtf::ReadStatus::Ok) << file.toStdString();
    }
  }
  // These templates are in no letter list, so they are named by hand.
  for (const char* name : {"04Template1.rtf", "08Template1.rtf", "12Template1.rtf"}) {
    QFile f(shipped(QString("wrk/mins/") + name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    QTextDocument doc;
    EXPECT_EQ(rtf::read(f.readAll(), &doc).status, rtf::ReadStatus::Ok) << name;
    EXPECT_TRUE(doc.toPlainText().contains("Minutes")) << name;
  }
}

TEST(ShippedForms, EveryShippedLetterMergesFromItsWindowWithNoPlaceholderLeft) {
  TempFolders folders;
  MsgBoxScript boxes;
  // QFile::copy does not overwrite, so this fails if the scratch forms folder already holds a file
  // of the same name.
  for (const QFileInfo& f : QDir(shipped("forms")).entryInfoList(QDir::Files))
    ASSERT_TRUE(QFile::copy(f.filePath(), folders.forms() + "/" + f.fileName()));
  currentUser = "clerk";
  isAdmin = true;
  parcelDbPath = folders.data() + "/sbl.mdb";
  // Registration comes before the loop below, which opens these windows by code.
  RegisterFeeWindows();
  RegisterMeetingWindows();
  RegisterReviewWindows();
  RegisterAdjacentWindows();

  auto cases = db::Connection::open(folders.data() + "/pbproj.mdb");
  ASSERT_TRUE(cases);
  ASSERT_TRUE(
      cases->execute("INSERT INTO PBPROJ (PBCASE, PBPROJNAME, PBLOCN1, PBSTATUS, PBFILEDATE, PBCONTACTNAME1, "
                     "PBCONTACTADDR1, PBAPPNAME1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {"07-12", "Riverside Plaza", "4 Mill Road", "P", QDate(2008, 10, 1), "Jane Roe",
                      "12 Main St, Springfield NY 10001", "Roe Builders"}));
  ZPermits* caseWindow = ZPermits::instance();
  caseWindow->show();
  caseWindow->Form_Activate();
  ASSERT_EQ(caseWindow->getdata("PBCASE"), "07-12");

  // Matches %mh, %$FEE or ##, but not a plain percentage such as "50% of", since a letter must
  // follow the sign or its type character directly.
  const QRegularExpression leftover(R"(%[$@&~]?[A-Za-z][A-Za-z0-9_]*|##)");
  for (int code : QList<int>{kCaseWindow} + QList<int>(std::begin(kRecordWindows), std::end(kRecordWindows))) {
    SCOPED_TRACE(code);
    RecordForm* form = caseWindow;
    if (code != kCaseWindow) {
      // One row of the window's table for the case, so the letter is filled from a record.
      form = nullptr;
      QWidget* w = OpenForm(code);
      ASSERT_TRUE(w);
      form = OpenRecordForm(code);
      ASSERT_TRUE(form);
      const RecordFormDescriptor& d = form->descriptor();
      auto file = db::Connection::open(folders.data() + "/" + d.databaseFile);
      ASSERT_TRUE(file);
      // Table and column names cannot be bound as parameters, so they are joined in from the
      // descriptor. Only the case number is set, so letters must also merge with the other fields
      // unfilled.
      ASSERT_TRUE(file->execute("INSERT INTO " + d.table + " (" + d.caseField + ") VALUES (?)", {"07-12"}));
      w->show();
      form->Form_Activate();
      // The row was added behind the window's back; the requery and the check after it make sure
      // the letter has a record to draw on.
      form->RequeryRecords();
      ASSERT_FALSE(form->dbisempty());
    }
    for (const auto& [title, file] : listEntries(code)) {
      SCOPED_TRACE(file.toStdString());
      ASSERT_TRUE(MergeLetter(file, code));
      RichTextBox* body = Editor::existing()->RichTextBox1;
      FillLetterPlaceholders(body);
      const QString text = body->document()->toPlainText();
      EXPECT_FALSE(leftover.match(text).hasMatch()) << leftover.match(text).captured().toStdString() << "\n"
                                                    << text.toStdString();
      // Finding no leftovers is not enough, as a blank page would pass; the case number or project
      // name proves that data arrived.
      EXPECT_TRUE(text.contains("07-12") || text.contains("Riverside Plaza")) << text.toStdString();
      // Each letter starts with a new editor. The body pointer is dead after this, but text is
      // already a copy.
      Editor::unload();
    }
    if (code != kCaseWindow) delete form->window();
  }
  EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
  ZPermits::unload();
}
