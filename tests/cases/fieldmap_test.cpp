// The case table's field map, status words and how each kind of field is shown.
#include "casefixture.h"

using namespace casetest;

// The eight capital letters have words. The last four inputs must come back unchanged, among them
// the lower-case "i", so the lookup is case-sensitive and has no error result for an unknown
// status.
TEST(StatusWords, LettersBecomeWordsAndAnythingElseStays) {
  const std::pair<const char*, const char*> cases[] = {{"I", "Initial Application"},
                                                       {"O", "On Appeal"},
                                                       {"D", "Denied"},
                                                       {"P", "Pending"},
                                                       {"A", "Approved"},
                                                       {"T", "Tabled"},
                                                       {"V", "Voided"},
                                                       {"C", "Canceled"},
                                                       {"i", "i"},
                                                       {"", ""},
                                                       {"X", "X"},
                                                       {"<", "<"}};
  for (const auto& [letter, word] : cases) EXPECT_EQ(statusVerbose(letter), word) << letter;
}

TEST(FieldMapPBPROJ, HundredAndFiveEntriesInOrderAndPublished) {
  resetProgramValues();
  // Starting at 3 shows that the load replaces the count; adding to it would give 108.
  fieldMapCount = 3;  // another window's map in force
  const FieldMap map = LoadFieldMapPBPROJ();
  // This has to stop the test, because the checks below read entries up to 105.
  ASSERT_EQ(map.count(), 105);
  EXPECT_EQ(fieldMapCount, 105);
  // Entries are numbered from 1. SUD has box 0 because box 2 shows it together with SEC. Width -1
  // goes with the memo boxes 24 and 56. PBMISCNOTES stands at both 66 and 71, so a field name does
  // not identify one entry.
  const struct {
    int i;
    const char* field;
    int box;
    int width;
  } spot[] = {{1, "PBCASE", 1, 20},        {4, "PBSTATUS", 0, 1},          {8, "SEC", 2, 6},
              {13, "SUD", 0, 4},           {28, "PBCONTACTEMAIL", 57, 40}, {36, "PBPROJDESC", 24, -1},
              {66, "PBMISCNOTES", 56, -1}, {71, "PBMISCNOTES", 56, -1},    {88, "PBMAPNO", 59, 30},
              {100, "PBALARM", 71, 30},    {105, "TSTAMP", 0, 8}};
  for (const auto& s : spot) {
    EXPECT_EQ(map.entry(s.i).field, s.field) << s.i;
    EXPECT_EQ(map.entry(s.i).box, s.box) << s.i;
    EXPECT_EQ(map.entry(s.i).width, s.width) << s.i;
    // The global arrays must agree with the returned map under the same 1-based index.
    EXPECT_EQ(fieldMapNames[s.i], s.field);
    EXPECT_EQ(fieldMapControls[s.i], s.box);
    EXPECT_EQ(fieldMapWidths[s.i], s.width);
  }
  for (int page = 0; page <= 2; ++page) EXPECT_EQ(fieldBoxCount[page], 72);
}

class CaseDisplay : public CaseFixture {};

TEST_F(CaseDisplay, BoxLimitsHoldForTypingButStoredValuesShowWhole) {
  addCase("24-1", {{"SEC", "123456"}, {"SUD", "1234"}, {"PBLOCN1", QString(80, 'L')}});
  ZPermits* w = open();
  EXPECT_EQ(static_cast<QLineEdit*>(w->box(1))->maxLength(), 20);
  EXPECT_EQ(text(w, 2), "123456.1234");
  // A line edit cuts text set beyond its maxLength, so a typing limit below 80 must not be in
  // force on such a box while a stored row is shown.
  EXPECT_EQ(text(w, 7), QString(80, 'L'));
  EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(w->box(24)));
  for (int memo : {24, 48, 56, 58}) EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(w->box(memo))) << memo;
  w->INew_Click();
  // For a new case the limit covers both fields of the box: 6 for SEC, 1 for the point and 4 for
  // SUD make 11.
  EXPECT_EQ(static_cast<QLineEdit*>(w->box(2))->maxLength(), 11);
  EXPECT_EQ(static_cast<QLineEdit*>(w->box(1))->maxLength(), 20);
}

// A sub-section of "0", empty or Null adds no point, so only the first row shows "12.3". Likewise
// only water "1" selects Option2, and a check value of "abc" counts as not ticked.
TEST_F(CaseDisplay, SectionUtilitiesChecksStatusAndDateShowByTheirRules) {
  const struct {
    QVariant sud;
    const char* section;
    QVariant water;
    bool privateWater;
    QVariant check;
    bool ticked;
  } rows[] = {
      {"3", "12.3", "1", true, 1, true},
      {"0", "12", "0", false, 0, false},
      {"", "12", "", false, "", false},
      {QVariant(), "12", QVariant(), false, "abc", false},
  };
  // The keys run from 24-1 to 24-4 so that the window's order matches the table and both can be
  // walked in step. Cases are ordered as text, so a tenth row, 24-10, would come before 24-2 and
  // break the pairing.
  int n = 0;
  for (const auto& r : rows)
    addCase(QString("24-%1").arg(++n), {{"SEC", "12"},
                                        {"SUD", r.sud},
                                        {"PBFW", r.water},
                                        {"PBSIGNLIGHTED", r.check},
                                        {"PBSTATUS", "T"},
                                        {"PBFILEDATE", "2024-03-05"}});
  ZPermits* w = open();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.section);
    EXPECT_EQ(text(w, 2), r.section);
    EXPECT_EQ(w->findChild<QRadioButton*>("Option2")->isChecked(), r.privateWater);
    EXPECT_EQ(w->findChild<QRadioButton*>("Option1")->isChecked(), !r.privateWater);
    EXPECT_EQ(w->findChild<QCheckBox*>("Check11")->isChecked(), r.ticked);
    EXPECT_EQ(w->Combo10->currentText(), "Tabled");
    EXPECT_EQ(caseStatusText, "Tabled");
    EXPECT_EQ(text(w, 62), "03/05/2024");
    w->IMoveNext_Click();
  }
}

TEST_F(CaseDisplay, RowsWithNullsOddValuesAndHugeTextShowWithoutFailure) {
  // The case number holds a quote of each kind and a per cent sign, and the description has
  // 1,048,576 characters; both must come back exactly as stored.
  addCase("24-'1%\"",
          {{"FILEYEAR", 2024}, {"PBSTATUS", "<"}, {"PBPROJDESC", QString(1 << 20, 'x')}, {"PBGISCOORD", "41.5"}});
  addCase("24-2");
  ZPermits* w = open();
  EXPECT_EQ(text(w, 1), "24-'1%\"");
  EXPECT_EQ(w->Combo10->currentText(), "<");
  EXPECT_EQ(text(w, 24).size(), 1 << 20);
  w->IMoveNext_Click();
  EXPECT_EQ(text(w, 1), "24-2");
  EXPECT_EQ(w->Combo1->currentText(), "");  // a Null field shows empty, not "<select>"
  EXPECT_EQ(w->Label40->text(), "Record 2 of 2");
}
