// The fee and bond lists, the fees totals line, voiding and the record information.
#include "feesfixture.h"

#include "platform/db/money.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTreeView>

using namespace feestest;

// Checks how stored fees and bonds turn into list texts and the totals line, and what voiding and
// saving write back. Rows go straight into the tables before the window opens; the tests then read
// the screen through line() and Label1 and the table through feeValue(), so both sides of a change
// are seen. The delr action works as a switch on the current record: it voids a fee, and run again
// it takes the void back. Amounts are compared with their leading blanks, which line up the
// figures.
TEST_F(FeesFixture, FeeListColumnsAndTheTotalsLineInExactCents) {
  addCase("24-17");
  addFee("24-17", {{"PBFPAYDESC", "Application fee"},
                   {"PBFAMOUNT", 250.0},
                   {"PBFPAID", 250.0},
                   {"PBFBALDUE", 0.0},
                   {"PBFPAIDDATE", "2030-04-05"}});
  addFee("24-17", {{"PBFPAYDESC", "Review fee"}, {"PBFAMOUNT", 1234.5}, {"PBFPAID", 1000.0}, {"PBFBALDUE", 234.5}});
  addFee("24-17",
         {{"PBFPAYDESC", "Voided"}, {"PBFAMOUNT", 99.0}, {"PBFPAID", 0.0}, {"PBFBALDUE", 99.0}, {"PBFSTATUS", "V"}});
  addFee("24-17", {{"PBFPAYDESC", "Nothing"}});
  addFee("24-99", {{"PBFPAYDESC", "Other case"}, {"PBFAMOUNT", 5000.0}});
  feesfrm* w = openFees();
  // The fifth fee belongs to 24-99 and must not show up here.
  ASSERT_EQ(w->listModel->rowCount(), 4);
  EXPECT_EQ(line(w, 0).mid(1),
            QStringList({"24-17", "Application fee", "   $250.00", "   $250.00", "04/05/2030", "      $.00"}));
  EXPECT_EQ(line(w, 1).mid(3, 2), QStringList({" $1,234.50", " $1,000.00"}));
  EXPECT_EQ(line(w, 2).mid(2, 3), QStringList({"** VOIDED ** Voided", "    $99.00", "      $.00"}));
  // Null amounts show as "--", while a stored 0 shows as "$.00" in the rows above.
  EXPECT_EQ(line(w, 3).mid(2), QStringList({"Nothing", "--", "--", "", "--"}));
  EXPECT_TRUE(w->Label1->isVisibleTo(w));
  // Only fees that are not voided count: 250.00 + 1,234.50 = 1,484.50 charged, 250.00 + 1,000.00 =
  // 1,250.00 paid and 234.50 due. The voided 99.00 is in neither the first sum nor the last.
  EXPECT_EQ(w->Label1->text(), "  Grand Total  $1,484.50    $1,250.00        Bal Due    $234.50");

  w->IMoveNext_Click();
  w->delr->trigger();  // no question asked
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(feeValue("PBFSTATUS", "PBFPAYDESC = 'Review fee'"), "V");
  EXPECT_EQ(w->Label1->text(), "  Grand Total    $250.00      $250.00        Bal Due       $.00");
  EXPECT_EQ(line(w, 1)[2], "** VOIDED ** Review fee");
  EXPECT_TRUE(w->Label14->isVisibleTo(w));
  EXPECT_TRUE(w->isVoided());

  w->delr->trigger();
  // Taking a void back stores an empty text, whereas saving an edited voided row, as below, stores
  // "A".
  EXPECT_EQ(feeValue("PBFSTATUS", "PBFPAYDESC = 'Review fee'"), "");
  EXPECT_FALSE(w->Label14->isVisibleTo(w));
  EXPECT_EQ(w->Label1->text(), "  Grand Total  $1,484.50    $1,250.00        Bal Due    $234.50");

  // Saving an edited voided row makes it an ordinary row again.
  w->IMoveFirst_Click();
  w->delr->trigger();
  w->IEdit_Click();
  w->ISave_Click();
  EXPECT_EQ(feeValue("PBFSTATUS", "PBFPAYDESC = 'Application fee'"), "A");
}

TEST_F(FeesFixture, TotalsBeyondAHundredThousandKeepTheirCentsAndVanishWithTheLastFee) {
  addCase("24-17");
  addFee("24-17", {{"PBFPAYDESC", "a"}, {"PBFAMOUNT", 60000.55}, {"PBFBALDUE", 60000.55}});
  addFee("24-17", {{"PBFPAYDESC", "b"}, {"PBFAMOUNT", 50000.26}, {"PBFBALDUE", 50000.26}});
  feesfrm* w = openFees();
  // 60,000.55 + 50,000.26 = 110,000.81, to the cent. PBFPAID is Null in both rows and adds
  // nothing.
  EXPECT_EQ(w->Label1->text(), "  Grand Total $110,000.81         $.00        Bal Due $110,000.81");
  w->delr->trigger();
  w->IMoveLast_Click();
  w->delr->trigger();
  // With both fees voided there is nothing to total, so the line is hidden instead of showing
  // zeros. The next click takes one void back and the line returns.
  EXPECT_FALSE(w->Label1->isVisibleTo(w));
  w->delr->trigger();
  EXPECT_TRUE(w->Label1->isVisibleTo(w));
}

TEST_F(FeesFixture, IsVoidedTakesOnlyACapitalV) {
  addCase("24-17");
  for (const QVariant& status : {QVariant("V"), QVariant("v"), QVariant(""), QVariant()})
    addFee("24-17", {{"PBFPAYDESC", "x"}, {"PBFSTATUS", status}});
  feesfrm* w = openFees();
  // One value per row, in the order the fees were added: "V" is voided; "v", an empty text and
  // Null are not.
  const bool expected[] = {true, false, false, false};
  for (bool voided : expected) {
    EXPECT_EQ(w->isVoided(), voided);
    w->IMoveNext_Click();
  }
}

TEST_F(FeesFixture, BondListColumns) {
  addCase("24-17");
  addBond("24-17", {{"BPAYDESC", "received"}, {"BAMOUNT", 500.0}, {"BPAID", 0.0}, {"BDUEDATE", "2031-01-02"}});
  addBond("24-17", {{"BPAYDESC", "paid out"}, {"BAMOUNT", 0.0}, {"BPAID", 300.0}});
  addBond("24-17", {{"BPAYDESC", "void"}, {"BSTATUS", "V"}});
  addBond("24-17", {{"BPAYDESC", "no amount"}});
  bondsfrm* b = openBonds();
  ASSERT_EQ(b->listModel->rowCount(), 4);
  // A zero counts as no entry: BPAID 0 leaves the Paid column empty, and BAMOUNT 0 in the next row
  // leaves a single blank under Amount.
  EXPECT_EQ(line(b, 0).mid(1), QStringList({"received", "       $500.00", "", "", "01/02/2031"}));
  EXPECT_EQ(line(b, 1).mid(1, 3), QStringList({"paid out", " ", "       $300.00"}));
  EXPECT_EQ(line(b, 2).mid(1, 3), QStringList({"** VOIDED ** void", "--", "--"}));
  // A Null amount becomes 14 blanks, as wide as the padded "$500.00" above, but "--" in a voided
  // row.
  EXPECT_EQ(line(b, 3)[2], QString(14, ' '));
  EXPECT_FALSE(b->Label1->isVisibleTo(b));
  EXPECT_EQ(b->options, nullptr);
  const QStringList captions = {"SEQ", " Description ", "    Amount  ", "    Paid ", "   Date ", " Exp Date"};
  for (int c = 0; c < captions.size(); ++c)
    EXPECT_EQ(b->listModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), captions[c]);
}

TEST_F(FeesFixture, RecordInformation) {
  addCase("24-17");
  feesfrm* w = openFees();
  addFeeThroughWindow(w, "fee", "5");
  // Arranged before the click, because the modal dialog keeps recinfod_Click() from returning
  // until it is closed.
  testsupport::onNextModal([](QWidget* d) {
    auto* info = static_cast<recinfo*>(d);
    EXPECT_EQ(info->Text1->text(), "clerk");
    EXPECT_EQ(info->Text2->toPlainText().replace("\n", "\r\n"),
              "Wednesday, November 12, 2008\r\nRecorded time: 10:30 AM");
    d->close();
  });
  w->recinfod_Click();
}

TEST_F(FeesFixture, TheLargestAmountsFitTheListAndTheTotalsLine) {
  addCase("24-17");
  const double largest = db::centsToDouble(db::kMaxTypedCents);
  // The negative balance makes the longest text, since the minus sign comes on top of the full
  // amount.
  addFee("24-17", {{"PBFPAYDESC", "largest"}, {"PBFAMOUNT", largest}, {"PBFPAID", largest}, {"PBFBALDUE", -largest}});
  feesfrm* w = openFees();
  testsupport::processEvents();
  const QFontMetrics list(w->ListView3->font());
  const QHeaderView* header = w->ListView3->header();
  // The room the style keeps beside the text of a cell: the focus frame margin and one more pixel
  // on either side.
  const int margin = 2 * w->ListView3->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w->ListView3) + 2;
  for (int column : {3, 4, 6}) {
    const QString shown = line(w, 0)[column];
    // "$9,999,999.99" has 13 characters; the balance in column 6 has 14 with its minus sign.
    EXPECT_EQ(shown.trimmed().size(), column == 6 ? 14 : 13) << column;
    EXPECT_LE(list.horizontalAdvance(shown.trimmed()) + margin, header->sectionSize(column)) << column;
  }
  int sections = 0;
  for (int c = 0; c < header->count(); ++c) sections += header->sectionSize(c);
  // The scroll bar's width is taken off although one row needs none, so the columns still fit once
  // the list is long enough to scroll.
  const int room = w->ListView3->width() - 2 * w->ListView3->frameWidth() -
                   w->ListView3->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w->ListView3);
  EXPECT_LE(sections, room);

  // Totals of ten such fees still fit the line, inside the window.
  const qint64 ten = 10 * db::kMaxTypedCents;
  // The line is built from cents directly, without ten rows: 10 times 9,999,999.99 is
  // 99,999,999.90.
  const QString totals = feesTotalsLine(ten, ten, -ten);
  EXPECT_EQ(totals, "  Grand Total $99,999,999.90   $99,999,999.90        Bal Due -$99,999,999.90");
  EXPECT_LE(QFontMetrics(w->Label1->font()).horizontalAdvance(totals), w->Label1->width());
  EXPECT_LE(w->Label1->geometry().right(), w->central->width());
  testsupport::screenshot(w, "fees_largest_amounts");
}
