/*
 * Drives the review windows from tests and reads and writes the tables behind them. The rows of
 * kTables tie a ReviewKind to its database file, case column, button and window code, and the
 * fixture's helpers look all of these up through tableOf. A test usually adds rows with addRow,
 * opens the window with openReview, then checks the controls or reads the table back. Web
 * addresses the program asks to open are collected in opens.
 */
#pragma once
// A case shown in the case window and the four review windows over the blank tables of
// a temporary data folder, opened through the case window's buttons.

#include "cases/casefixture.h"

#include "cases/FormRegistry.h"
#include "common/services.h"
#include "dialogs/DateBox.h"
#include "dialogs/dialogkit.h"
#include "reviews/Agencyfrm.h"
#include "reviews/ReviewWindows.h"
#include "reviews/SEQRAfrm.h"
#include "reviews/mapsfrm.h"
#include "reviews/wetlfrm.h"

#include <QCalendarWidget>
#include <QToolButton>
#include <QUrl>

namespace reviewtest {

struct Table {
  ReviewKind kind;
  const char* table;
  const char* file;
  const char* caseField;
  const char* button;
  int code;
};
// The rows must stand in the numeric order of ReviewKind, because tableOf indexes by int(k), as do
// the four slots of conns.
inline const Table kTables[] = {
    {ReviewKind::Seqra, "PBSEQRA", "pbseqra.mdb", "SCASE", "iSEQRA", kSeqraWindow},
    {ReviewKind::Agency, "PBAGENCY", "pbagency.mdb", "ACASE", "iReview", kAgencyWindow},
    {ReviewKind::Maps, "PBMAPS", "pbmaps.mdb", "MPCASE", "iMaps", kMapsWindow},
    {ReviewKind::Wetlands, "PBWETL", "pbwetl.mdb", "WCASE", "iWetlands", kWetlandsWindow},
};
inline const Table& tableOf(ReviewKind k) { return kTables[int(k)]; }

class ReviewFixture : public casetest::CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    RegisterReviewWindows();
    // The hook captures this fixture, so TearDown has to clear it before the fixture goes.
    setDesktopOpenHook([this](const QUrl& url) {
      opens << url.toString();
      return true;
    });
  }
  void TearDown() override {
    setDesktopOpenHook({});
    setHelpTopicHandler({});
    for (auto unload : {&SEQRAfrm::unload, &Agencyfrm::unload, &mapsfrm::unload, &wetlfrm::unload}) unload();
    CaseFixture::TearDown();
  }
  std::shared_ptr<db::Connection> db(ReviewKind k) {
    auto& c = conns[int(k)];
    // Opened on first use and kept for the later calls of the same test.
    if (!c) c = db::Connection::open(folders.data() + "/" + tableOf(k).file);
    return c;
  }
  // Inserts a row of the case "24-1" (or `caseNumber`); gives its SEQ.
  qint64 addRow(ReviewKind k, QVariantMap fields, const QString& caseNumber = "24-1") {
    // Set before the marks are counted, so the case column gets one too. QVariantMap gives keys
    // and values in the same key order, which keeps columns and values in step.
    fields[tableOf(k).caseField] = caseNumber;
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) marks << "?";
    const bool ok = db(k)->execute(
        QString("INSERT INTO %1 (%2) VALUES (%3)").arg(tableOf(k).table, fields.keys().join(","), marks.join(",")),
        fields.values());
    EXPECT_TRUE(ok) << db(k)->lastError().text.toStdString();
    return db(k)->scalar(QString("SELECT MAX(SEQ) FROM %1").arg(tableOf(k).table)).toLongLong();
  }
  QVariant value(ReviewKind k, qint64 seq, const QString& field) {
    const auto rows = db(k)->rows(QString("SELECT %1 FROM %2 WHERE SEQ = ?").arg(field, tableOf(k).table), {seq});
    // The marker text tells a missing row from a null or empty field.
    return rows.empty() ? QVariant("<no row>") : rows.front().front();
  }
  qint64 lastSeq(ReviewKind k) {
    // MAX over an empty table is NULL, which reads as 0.
    return db(k)->scalar(QString("SELECT MAX(SEQ) FROM %1").arg(tableOf(k).table)).toLongLong();
  }
  // The case window on case 24-1 (made when missing), and the review window opened from
  // its button.
  ReviewForm* openReview(ReviewKind k, bool withCase = true) {
    if (withCase && !caseAdded) {
      addCase("24-1", {{"PBPROJNAME", "  Mill Pond Estates "}});
      caseAdded = true;
    }
    ZPermits* cw = ZPermits::exists() ? ZPermits::existing() : open();
    static_cast<TulnXPButton*>(cw->findChild<QWidget*>(tableOf(k).button))->Click();
    // The click opens the window; asking for it by its code gives the pointer.
    auto* w = static_cast<ReviewForm*>(OpenRecordForm(tableOf(k).code));
    if (w) w->Form_Activate();
    return w;
  }
  static void click(TulnXPButton* b) { b->Click(); }
  static QStringList listLine(ReviewForm* w, int line) {
    QStringList texts;
    for (int c = 0; c < w->listModel->columnCount(); ++c)
      texts << static_cast<QAbstractItemModel*>(w->listModel)->data(w->listModel->index(line, c)).toString();
    return texts;
  }

  bool caseAdded = false;
  std::shared_ptr<db::Connection> conns[4];
  QStringList opens;
};

}  // namespace reviewtest
