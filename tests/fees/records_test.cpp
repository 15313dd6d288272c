// Fee and bond rows: typed amounts, the columns a store derives, the required boxes,
// the bonds' paid rule and the balance.
#include "feesfixture.h"

using namespace feestest;

// Each accepted amount goes through the window's Add path and is checked twice, in the stored row
// and in box 2. The refused ones must leave the window in Add with the typed text still there.
TEST_F(FeesFixture, TypedAmountsAreStoredInCentsOrRefusedWithTheInputKept) {
  addCase("24-17");
  feesfrm* w = openFees();
  const struct {
    const char* typed;
    double stored;
    // The redisplay drops the dollar sign, commas and trailing zeros: "1,250.00" is stored as 1250
    // and shown as "1250", and "12.50" comes back as "12.5".
    const char* shown;
  } accepted[] = {{"1250", 1250, "1250"}, {"1,250.00", 1250, "1250"}, {"$12", 12, "12"},
                  {" -5 ", -5, "-5"},     {"12.50", 12.5, "12.5"},    {"$9,999,999.99", 9999999.99, "9999999.99"}};
  for (const auto& c : accepted) {
    addFeeThroughWindow(w, "fee", c.typed);
    // Stops at the first message box, because after a refusal the checks below would not be
    // looking at the row of this pass.
    ASSERT_TRUE(boxes.calls().empty()) << c.typed << ": " << boxes.texts().join("|").toStdString();
    EXPECT_EQ(feeValue("PBFAMOUNT").toDouble(), c.stored) << c.typed;
    EXPECT_EQ(text(w, 2), c.shown) << c.typed;
    EXPECT_EQ(w->state(), FormState::BrowseRows);
  }
  // An empty paid box is 0.
  EXPECT_EQ(feeValue("PBFPAID").toDouble(), 0.0);

  // Counted after the accepted rows and compared again after the refused ones, so a refused amount
  // that still added a line would show up.
  const int rows = w->listModel->rowCount();
  // Twenty digits reach the 14-character box as 14 and are refused, never stored cut.
  for (const char* bad : {"12.345", "12.5 dollars", "1e3", "abc", "1.2.3", "--5", "$", "10000000", "$10,000,000.00",
                          "12345678901234567890"}) {
    boxes.clear();
    addFeeThroughWindow(w, "refused", bad);
    ASSERT_EQ(boxes.calls().size(), 1u) << bad;
    EXPECT_EQ(boxes.calls()[0].title, " Invalid Amount");
    // The message quotes what the box held, not what was sent to it: the twenty digits appear as
    // "12345678901234", while "$10,000,000.00" is exactly 14 characters and is quoted whole.
    EXPECT_EQ(boxes.calls()[0].text, QString("Amount Charged: \"%1\" is not an amount.\r\n"
                                             "Type a number up to 9,999,999.99, for example 1250.00 or $1,250.00.")
                                         .arg(QString(bad).left(14)));
    EXPECT_EQ(boxes.calls()[0].icon(), vb::vbCritical);
    EXPECT_EQ(w->state(), FormState::Add) << bad;
    EXPECT_EQ(text(w, 1), "refused");
    EXPECT_EQ(text(w, 2), QString(bad).left(14));
    // A refusal leaves the window in Add, so it is cancelled before the next pass starts another
    // fee.
    w->ICancel_Click();
  }
  EXPECT_EQ(w->listModel->rowCount(), rows);

  // The paid box is checked too, and in the edit state as well.
  boxes.clear();
  w->IEdit_Click();
  type(w, 3, "12.5 dollars");
  w->ISave_Click();
  // Comparing the whole list also proves that there was a single message. The text has 12
  // characters, so the box holds it uncut.
  EXPECT_EQ(boxes.texts(), QStringList({"Amount Paid: \"12.5 dollars\" is not an amount.\r\n"
                                        "Type a number up to 9,999,999.99, for example 1250.00 or $1,250.00."}));
  EXPECT_EQ(w->state(), FormState::Edit);
  EXPECT_EQ(text(w, 3), "12.5 dollars");
}

// Only the description, amount and paid boxes are filled here; the other columns must come from
// the bound case, the current user, the pickers and the arithmetic.
TEST_F(FeesFixture, AStoreWritesTheDerivedColumnsOfTheBoundCase) {
  addCase("24-17", {{"PBPROJNAME", "Mill Pond Subdivision"}});
  // Longer than what is kept: BYUSER is expected to hold the first 18 characters, a to r.
  currentUser = "abcdefghijklmnopqrstuvwxy";  // 25 characters
  feesfrm* w = openFees();
  addFeeThroughWindow(w, "Application fee", "$1,250.00", "250");
  EXPECT_EQ(feeValue("PBFCASE"), "24-17");
  EXPECT_EQ(feeValue("PBFSTATUS"), "A");
  EXPECT_EQ(feeValue("PBFPROJNAME"), "Mill Pond Subdivision");
  EXPECT_EQ(feeValue("BYUSER"), "abcdefghijklmnopqr");
  EXPECT_EQ(feeValue("PBFBALDUE").toDouble(), 1000.0);
  EXPECT_EQ(feeValue("PBFPAYMETHOD"), "<select>");  // stored as the cleared box shows it
  // No picker has been touched, so all three stored dates must be today's.
  const QDate today = Today();
  for (const char* f : {"PBFFILEDATE", "PBFPAIDDATE", "PBFDUEDATE"}) EXPECT_EQ(storedDate(feeValue(f)), today) << f;
  EXPECT_EQ(feeValue("PBFPAIDMM").toInt(), today.month());
  EXPECT_EQ(feeValue("PBFPAIDYY").toInt(), today.year() % 100);
  EXPECT_EQ(feeValue("PBFDUEYY").toInt(), today.year() % 100);

  w->IEdit_Click();
  // Picker 2 feeds the PBFPAID date columns and picker 4 the PBFDUE ones. The years lie in
  // different centuries because the YY columns keep the year modulo 100: 2031 gives 31 and 1999
  // gives 99.
  w->DTPicker2->setDate(QDate(2031, 3, 2));
  w->DTPicker4->setDate(QDate(1999, 12, 15));
  w->Combo11->setEditText("Check");
  w->ISave_Click();
  ASSERT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(feeValue("PBFPAIDMM").toInt(), 3);
  EXPECT_EQ(feeValue("PBFPAIDYY").toInt(), 31);
  EXPECT_EQ(feeValue("PBFDUEMM").toInt(), 12);
  EXPECT_EQ(feeValue("PBFDUEYY").toInt(), 99);
  EXPECT_EQ(feeValue("PBFPAYMETHOD"), "Check");
  EXPECT_EQ(storedDate(feeValue("PBFPAIDDATE")), QDate(2031, 3, 2));
  // Shown back as stored.
  w->ShowCurrentRecord();
  // The century survives because the picker is filled from the full stored date; PBFPAIDYY alone
  // holds just 31.
  EXPECT_EQ(w->DTPicker2->date(), QDate(2031, 3, 2));
  EXPECT_EQ(w->Combo11->currentText(), "Check");
}

// A fee needs a description and a payment, reported together in one message, while a bond is
// stored with a description alone.
TEST_F(FeesFixture, RequiredBoxesAndTheBondsNeedOnlyADescription) {
  addCase("24-17");
  feesfrm* w = openFees();
  w->INew_Click();
  // Blanks count as missing, so both this box and the untouched amount are named in the message.
  type(w, 1, "   ");
  w->IAdd_Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Missing Information");
  EXPECT_EQ(boxes.calls()[0].text,
            "Missing: --Description\r\n--Payment\r\n\r\nPlease ensure required\r\nfields are filled in correctly.");
  EXPECT_EQ(w->state(), FormState::Add);
  // feeValue answers "<no row>" when the table has nothing to read, which shows that the refused
  // Add wrote nothing.
  EXPECT_EQ(feeValue("SEQ"), "<no row>");
  w->ICancel_Click();
  feesfrm::unload();

  bondsfrm* b = openBonds();
  boxes.clear();
  b->INew_Click();
  type(b, 1, "Performance bond");
  b->IAdd_Click();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  // The amount box was left empty, and an empty amount is stored as 0.
  EXPECT_EQ(bondValue("BAMOUNT").toDouble(), 0.0);
  EXPECT_EQ(bondValue("BCASE"), "24-17");
}

// The bond's type decides BPAID: the two types that begin with "paid", in either letter case,
// store the whole amount as paid, and the others store 0.
TEST_F(FeesFixture, ABondPaidOutStoresItsAmountAsPaid) {
  addCase("24-17");
  bondsfrm* b = openBonds();
  const struct {
    const char* type;
    double paid;
  } cases[] = {{"Paid-Out", 500}, {"Received", 0}, {"PAID-whatever", 500}, {"<select>", 0}};
  for (const auto& c : cases) {
    b->INew_Click();
    type(b, 1, "bond");
    type(b, 2, "500");
    b->Combo11->setEditText(c.type);
    b->IAdd_Click();
    EXPECT_EQ(bondValue("BAMOUNT").toDouble(), 500.0) << c.type;
    EXPECT_EQ(bondValue("BPAID").toDouble(), c.paid) << c.type;
    // The balance follows the paid rule: 500 - 500 = 0 for a bond paid out and 500 - 0 = 500
    // otherwise.
    EXPECT_EQ(bondValue("BBALDUE").toDouble(), 500.0 - c.paid) << c.type;
  }
  bondsfrm::unload();
  // Written straight to the table, so the window's own store rule does not touch it: the amount is
  // 0 and the sum stands in BPAID.
  addBond("24-17", {{"BPAYDESC", "paid out"}, {"BPAID", 300.0}, {"BAMOUNT", 0.0}});
  b = openBonds();
  b->IMoveLast_Click();
  // With a zero BAMOUNT the amount box shows the paid sum, 300, instead of 0.
  EXPECT_EQ(text(b, 2), "300");
  EXPECT_FALSE(b->Text3(3)->isVisible());
  EXPECT_FALSE(b->Text3(4)->isVisible());
}

TEST_F(FeesFixture, TheBalanceIsAmountLessPaidInCents) {
  addCase("24-17");
  feesfrm* w = openFees();
  w->INew_Click();
  const struct {
    const char* amount;
    const char* paid;
    const char* balance;
  } cases[] = {{"100", "25.50", "74.5"}, {"100", "", "100"}, {"100.00", "", "100"},  {"25", "40", "-15"},
               {"1,200", "0", "1200"},   {"$50", "", "50"},  {"10.20", "10", "0.2"}, {"100.10", "100", "0.1"}};
  for (const auto& c : cases) {
    type(w, 2, c.amount);
    type(w, 3, c.paid);
    // A wrong balance is planted first, so the expected one can only come from the calculation
    // that leaving a box starts.
    type(w, 4, "999");
    leave(w, 1);  // any box
    // The cents matter: in binary floating point 10.20 - 10 is slightly less than 0.2 and would
    // not show as "0.2" without rounding.
    EXPECT_EQ(text(w, 4), c.balance) << c.amount << " - " << c.paid;
  }
  // Text that is not an amount shows no balance, in either box.
  for (const auto& [amount, paid] :
       {std::pair{"12,50", ""}, {"abc", ""}, {"1e9", ""}, {"10000000", ""}, {"100", "abc"}}) {
    type(w, 2, amount);
    type(w, 3, paid);
    type(w, 4, "7");
    leave(w, 2);
    // The planted 7 must be cleared, not kept. "12,50" fails on its misplaced comma, and
    // "10000000" is over the 9,999,999.99 limit.
    EXPECT_EQ(text(w, 4), "") << amount << " - " << paid;
  }

  // A store reached without leaving a box still writes amount less paid.
  type(w, 1, "fee");
  type(w, 2, "10.20");
  type(w, 3, "10");
  type(w, 4, "999");
  w->IAdd_Click();
  // An exact comparison, which holds only if the difference was rounded to cents before it was
  // stored; the typed 999 is overwritten too.
  EXPECT_EQ(feeValue("PBFBALDUE").toDouble(), 0.2);
  EXPECT_EQ(text(w, 4), "0.2");
}

TEST_F(FeesFixture, TheBoxesKeepTheirWidths) {
  addCase("24-17");
  feesfrm* w = openFees();
  // Entry 0 belongs to Text3(1), hence the i - 1 in the loop below.
  const int widths[] = {35, 14, 14, 14, 14, 40, 80, 20, 40};
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(w->Text3(i)->maxLength(), widths[i - 1]) << i;
  w->INew_Click();
  // QLineEdit's insert respects maxLength as a paste does, so 35 of the 200 characters remain and
  // are stored.
  w->Text3(1)->insert(QString(200, 'x'));  // pasted
  type(w, 2, "5");
  w->IAdd_Click();
  EXPECT_EQ(feeValue("PBFPAYDESC").toString().size(), 35);
}
