/*
 * Prepares the databases and global settings that the adjacent-owners window works on, and drives
 * that window through its controls. SetUp opens three connections to files in the temporary folder
 * and registers the windows. A test then inserts its rows, calls open() for a case, and reads or
 * fills the window with the static helpers. TearDown unloads whatever windows the test left
 * behind, since they and the globals outlive the fixture object.
 */
#pragma once
// The adjacent-owners window over a temporary data folder: rows of ADJ, parcels of SBL
// and cases of PBPROJ put straight into the blank files, message boxes recorded.

#include "adjacent/AdjacentWindows.h"
#include "adjacent/Surrounding.h"
#include "adjacent/adjfrm.h"
#include "adjacent/noauto.h"
#include "adjacent/remconfirm.h"
#include "cases/FormRegistry.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "controls/TulnXPButton.h"
#include "dialogs/TaskFrm.h"
#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "support/support.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QVariantMap>
#include <gtest/gtest.h>
#include <ostream>

// Stands outside the namespace, beside QString itself, because GoogleTest finds a PrintTo through
// the namespace of the printed type.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace adjtest {

class AdjFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    parcelDbPath = folders.data() + "/sbl.mdb";
    currentUser = "clerk";
    isAdmin = false;
    adj = db::Connection::open(folders.data() + "/pbadj.mdb");
    parcels = db::Connection::open(parcelDbPath);
    cases = db::Connection::open(folders.data() + "/pbproj.mdb");
    // A failure here skips the test body, but TearDown still runs; that is one reason it asks
    // exists() before each window's unload.
    ASSERT_TRUE(adj && parcels && cases);
    RegisterAdjacentWindows();
  }
  void TearDown() override {
    if (Surrounding::exists()) Surrounding::unload();
    if (noauto::exists()) noauto::unload();
    if (remconfirm::exists()) remconfirm::unload();
    if (adjfrm::exists()) adjfrm::unload();
    if (ZPermits::exists()) ZPermits::unload();
    if (TaskFrm::exists()) TaskFrm::unload();
    mdb::unload();
    // Leaves an empty opener under the window's name, as the registration would otherwise last
    // into the next test.
    RegisterFormOpener(kAdjacentWindow, FormOpener());
  }

  // An ADJ row; fields not given stay Null. Gives its SEQ.
  qint64 addRow(const QString& caseNumber, QVariantMap fields = {}) {
    // Replaces an ACASE given in `fields`. The map is sorted by key, so keys() and values() below
    // come in the same order and each value meets its own column.
    fields["ACASE"] = caseNumber;
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) marks << "?";
    EXPECT_TRUE(adj->execute(QString("INSERT INTO ADJ (%1) VALUES (%2)").arg(fields.keys().join(","), marks.join(",")),
                             fields.values()))
        << adj->lastError().text.toStdString();
    // The highest SEQ is the new row as long as SEQ grows with each insert.
    return adj->scalar("SELECT max(SEQ) FROM ADJ").toLongLong();
  }
  // A row of a listed parcel, as the window lists it.
  qint64 addParcelRow(const QString& caseNumber, const QString& key, const QString& owner) {
    return addRow(caseNumber, {{"ASBLF", key},
                               {"ASBLS", mdb::mysbl2SBL(key)},
                               {"AASSOC", owner},
                               {"ALOCN1", "1 " + owner + " RD"},
                               {"AMAILING", "PO BOX 1"},
                               {"STATUS", "A"}});
  }
  // The coordinates are QVariants so that a test can also store Null or text. The owner's name is
  // built into the other fields: "OWNER" gives the mailing address "MAIL OWNER".
  void addParcel(const QString& key, const QVariant& north, const QVariant& east, const QString& owner = "OWNER") {
    ASSERT_TRUE(
        parcels->execute("INSERT INTO SBL (SBLF, ASSOC, CONTACT, MAILING, LOCN1, GISLINK, NORTHCOORD, EASTCOORD) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {key, owner, owner, "MAIL " + owner, "LOC " + owner, "42.1,-73.1", north, east}))
        << parcels->lastError().text.toStdString();
  }
  QVariant stored(qint64 seq, const QString& field) {
    const auto rows = adj->rows(QString("SELECT %1 FROM ADJ WHERE SEQ = ?").arg(field), {seq});
    // The marker text tells a missing row from a field that is Null.
    return rows.empty() ? QVariant(QStringLiteral("<no row>")) : rows.front().front();
  }
  int countRows(const QString& caseNumber) {
    return adj->scalar("SELECT count(*) FROM ADJ WHERE ACASE = ?", {caseNumber}).toInt();
  }

  // currentCase is set before the window is made or activated. Form_Activate is called directly,
  // so the result does not hang on the window system giving focus.
  adjfrm* open(const QString& caseNumber) {
    currentCase = caseNumber;
    adjfrm* w = adjfrm::instance();
    w->show();
    w->Form_Activate();
    return w;
  }
  static QString text(adjfrm* w, int box) { return RecordForm::controlText(w->box(box)); }
  static void setBox(adjfrm* w, int box, const QString& t) { RecordForm::setControlText(w->box(box), t); }
  // Section, block, lot, sublots into the window's key boxes.
  static void setKey(QWidget* w, const QStringList& parts) {
    // Fills Text1(2) to Text1(6). value(i) gives "" past the end of the list, so a short key
    // clears the remaining boxes.
    for (int i = 0; i < 5; ++i)
      RecordForm::setControlText(w->findChild<QWidget*>(QString("Text1(%1)").arg(i + 2)), parts.value(i));
  }
  static void fillEntry(adjfrm* w, const QStringList& key, const QString& owner) {
    setKey(w, key);
    setBox(w, 7, "1 " + owner + " RD");
    w->Text5->setText(owner);
    w->Text8->setText("PO BOX 9");
  }
  static QStringList listColumn(adjfrm* w, int column) {
    QStringList out;
    for (int r = 0; r < w->ListView3->model()->rowCount(); ++r)
      out << w->ListView3->model()->index(r, column).data().toString();
    return out;
  }
  // The cast is unchecked: `b` must really be a TulnXPButton.
  static void click(QWidget* b) { static_cast<TulnXPButton*>(b)->Click(); }

  // Declared before the connections so that it is destroyed after them.
  testsupport::TempFolders folders;
  testsupport::MsgBoxScript boxes;
  std::shared_ptr<db::Connection> adj, parcels, cases;
};

}  // namespace adjtest
