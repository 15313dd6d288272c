/*
 * Gives the fees and bonds tests a case window, direct connections to both data files, and short
 * ways to fill the tables and work the windows. SetUp builds on CaseFixture, registers the windows
 * and opens the two files in its data folder. A test adds its cases and rows, then openFees() or
 * openBonds() brings up the case window if there is none and the wanted window beside it. The
 * static helpers act on the numbered Text3 boxes, and feeValue() and bondValue() read back what
 * was stored.
 */
#pragma once
// The fees and bonds windows beside the case window, over a temporary data folder.

#include "cases/casefixture.h"
#include "dialogs/recinfo.h"
#include "fees/RegisterFees.h"
#include "fees/bondsfrm.h"
#include "fees/feesfrm.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QFocusEvent>

namespace feestest {

class FeesFixture : public casetest::CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    RegisterFeeWindows();
    readOnlyUser = false;
    fees = db::Connection::open(folders.data() + "/pbfees.mdb");
    bonds = db::Connection::open(folders.data() + "/bonds.mdb");
    // A fatal failure in SetUp keeps the test body from running, so the tests may use both
    // pointers unchecked.
    ASSERT_TRUE(fees && bonds);
  }
  void TearDown() override {
    // These windows go first, while the case window beside them is still there.
    if (feesfrm::exists()) feesfrm::unload();
    if (bondsfrm::exists()) bondsfrm::unload();
    CaseFixture::TearDown();
  }
  // Inserts a row into PBFEES (or BONDS); fields not given stay Null.
  void addRow(db::Connection& c, const QString& table, QVariantMap fields) {
    // Each field gets one "?". keys() and values() of a map come in the same order, so names and
    // values line up: PBFCASE and PBFPAID give (PBFCASE,PBFPAID) VALUES (?,?).
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i) marks << "?";
    ASSERT_TRUE(
        c.execute(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, fields.keys().join(","), marks.join(",")),
                  fields.values()))
        << c.lastError().text.toStdString();
  }
  void addFee(const QString& caseNumber, QVariantMap fields = {}) {
    fields["PBFCASE"] = caseNumber;
    addRow(*fees, "PBFEES", fields);
  }
  void addBond(const QString& caseNumber, QVariantMap fields = {}) {
    fields["BCASE"] = caseNumber;
    addRow(*bonds, "BONDS", fields);
  }
  QVariant feeValue(const QString& field, const QString& where = "1 = 1") {
    // The highest SEQ comes first, so the newest matching row answers. The "<no row>" text keeps a
    // missing row apart from a Null field.
    const auto rows = fees->rows(QString("SELECT %1 FROM PBFEES WHERE %2 ORDER BY SEQ DESC").arg(field, where));
    return rows.empty() ? QVariant("<no row>") : rows.front().front();
  }
  QVariant bondValue(const QString& field) {
    const auto rows = bonds->rows(QString("SELECT %1 FROM BONDS ORDER BY SEQ DESC").arg(field));
    return rows.empty() ? QVariant("<no row>") : rows.front().front();
  }
  // The case window on its first case, and the window beside it, active.
  template <class W>
  W* openBeside() {
    if (!ZPermits::exists()) open();
    W* w = W::instance();
    w->show();
    // Called directly, so the test does not depend on the desktop activating the window.
    w->Form_Activate();
    return w;
  }
  feesfrm* openFees() { return openBeside<feesfrm>(); }
  bondsfrm* openBonds() { return openBeside<bondsfrm>(); }
  static void type(FeeBondForm* w, int box, const QString& text) { w->Text3(box)->setText(text); }
  static void leave(FeeBondForm* w, int box) {
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(w->Text3(box), &out);
  }
  static QString text(FeeBondForm* w, int box) { return w->Text3(box)->text(); }
  static QStringList line(FeeBondForm* w, int row) { return w->listModel->line(row).texts; }
  // New, a description and an amount, Add.
  static void addFeeThroughWindow(FeeBondForm* w, const QString& description, const QString& amount,
                                  const QString& paid = QString()) {
    w->INew_Click();
    type(w, 1, description);
    type(w, 2, amount);
    type(w, 3, paid);
    w->IAdd_Click();
  }

  std::shared_ptr<db::Connection> fees, bonds;
};

}  // namespace feestest
