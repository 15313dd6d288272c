/*
 * Gives the case window's tests a common start: the user and path globals, direct connections to
 * the case and parcel files, and helpers that write rows, read them back and answer the print
 * dialog. A test adds its rows first and then calls open, which shows and activates the single
 * window over them. Dialog answers are set up before the command that opens the dialog, because a
 * modal dialog holds the test until it is answered. TearDown removes the windows while the
 * connections and the folder still exist.
 */
#pragma once
// The case window over a temporary data folder: cases and parcels put straight into
// the blank files, message boxes recorded.

#include "cases/RecordList.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "controls/TulnXPButton.h"
#include "documents/PrintFrm.h"
#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "support/support.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeView>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <ostream>

// Lets GoogleTest print a QString as text in failure messages. It stands outside the namespace
// because the lookup goes by the argument's type, and QString is global.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace casetest {

class CaseFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    parcelDbPath = folders.data() + "/sbl.mdb";
    currentUser = "clerk";
    isAdmin = true;
    cases = db::Connection::open(folders.data() + "/pbproj.mdb");
    parcels = db::Connection::open(parcelDbPath);
    ASSERT_TRUE(cases && parcels);
  }
  void TearDown() override {
    // Removes windows made from mapsDescriptor, which are named test3 to test14 after their window
    // code.
    for (int code = 3; code <= 14; ++code)
      if (QWidget* w = FindWindow(QString("test%1").arg(code))) delete w;
    if (ZPermits::exists()) ZPermits::unload();
    mdb::unload();
  }

  // Inserts a case; fields not given stay Null.
  void addCase(const QString& number, QVariantMap fields = {}) {
    // The map keeps its keys sorted, and keys() and values() come in the same order, so each
    // question mark meets its own column.
    fields["PBCASE"] = number;
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) marks << "?";
    ASSERT_TRUE(cases->execute(
        QString("INSERT INTO PBPROJ (%1) VALUES (%2)").arg(fields.keys().join(","), marks.join(",")), fields.values()))
        << cases->lastError().text.toStdString();
  }
  void addParcel(const QString& key, const QString& notes, int failed = 0, int viol = 0) {
    // A null QString is stored as Null, an empty one as empty text.
    ASSERT_TRUE(parcels->execute("INSERT INTO SBL (SBLF, ASSOC, NOTES, FAILED, VIOL) VALUES (?, 'OWNER', ?, ?, ?)",
                                 {key, notes.isNull() ? QVariant() : QVariant(notes), failed, viol}))
        << parcels->lastError().text.toStdString();
  }
  QVariant stored(const QString& number, const QString& field) {
    const auto rows = cases->rows(QString("SELECT %1 FROM PBPROJ WHERE PBCASE = ?").arg(field), {number});
    // A marker text tells a missing row from a field that is Null.
    return rows.empty() ? QVariant(QStringLiteral("<no row>")) : rows.front().front();
  }
  ZPermits* open() {
    ZPermits* w = ZPermits::instance();
    w->show();
    w->Form_Activate();
    return w;
  }
  static QString text(ZPermits* w, int box) { return RecordForm::controlText(w->box(box)); }

  testsupport::TempFolders folders;
  testsupport::MsgBoxScript boxes;
  std::shared_ptr<db::Connection> cases, parcels;
};

// Picks `choice` in the print dialog (or cancels it with an empty choice) and records
// what the dialog offered.
inline void answerPrintDialog(const QString& choice, QStringList* offered) {
  testsupport::onNextModalOf("PrintFrm", [choice, offered](QWidget* w) {
    auto* dialog = static_cast<PrintFrm*>(w);
    // Entries are appended, so a caller that reuses its list finds the earlier offers still in it.
    for (int i = 0; i < dialog->Combo2->count(); ++i) *offered << dialog->Combo2->itemText(i);
    if (choice.isEmpty()) {
      // The click is queued so that it runs after this handler has returned.
      QMetaObject::invokeMethod(dialog->ICancel, "click", Qt::QueuedConnection);
      return;
    }
    dialog->Combo2->setEditText(choice);
    QMetaObject::invokeMethod(dialog->iPrint, "click", Qt::QueuedConnection);
  });
}

// A per-case window over PBMAPS made of its descriptor alone (exists only in the tests).
inline RecordFormDescriptor mapsDescriptor(int code, const QString& ownButton) {
  RecordFormDescriptor s;
  s.objectName = QString("test%1").arg(code);
  s.caption = " Maps";
  s.windowCode = code;
  s.libraryCode = "09";
  s.ownButton = ownButton;
  s.projectLabel = "Label5";
  s.caseLabel = "Label6";
  s.databaseFile = "pbmaps.mdb";
  s.table = "PBMAPS";
  s.keyField = "SEQ";
  s.caseField = "MPCASE";
  s.orderBy = "MPDATE, SEQ";
  s.statusField = "STATUS";
  s.loadFieldMap = [] {
    return FieldMap(
        {{"MPORIGINATOR", 1, 40}, {"MPTO", 2, 30}, {"MPADDR", 3, 80}, {"MPDATE", 4, 10}, {"MPNOTES", 5, -1}});
  };
  s.boxCount = 5;
  s.listColumns = {{"SEQ", 10, "SEQ", listText},
                   {" Date ", 1200, "MPDATE", listDate, true},
                   {" From ", 2000, "MPORIGINATOR", listText}};
  s.itemTextField = "SEQ";
  s.deleteAfterCtrlU = QPoint(4000, 45);
  s.placeholdersWithTime = code == 9;
  return s;
}

}  // namespace casetest
