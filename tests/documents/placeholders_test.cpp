// The common codes, the field placeholders of a row and the registry of the windows'
// fillers.

#include "documents/placeholders.h"
#include "documents/ReplaceToken.h"
#include "documents/RichTextBox.h"
#include "common/mainfrm.h"
#include "fixture.h"

#include <QDate>
#include <QHash>
#include <gtest/gtest.h>

using testsupport::TempFolders;

using doctest::filled;

TEST(Placeholders, CommonCodes) {
  TempFolders folders(false);
  setFixedClock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5)));
  pageNumber = 0;
  // The value ends in "%nm", and the letterhead below holds "%ds". Both must come out as typed,
  // because inserted text is not searched for codes.
  workPath = QStringLiteral("SUB %nm");
  letterhead = QStringLiteral("{\\rtf1\\ansi {\\b Town Board} %ds\\par}");
  // Codes match in either case, as "%DS" shows. The last line break is the end of the letterhead's
  // paragraph.
  EXPECT_EQ(filled(QStringLiteral("## %dl|%DS|%tm|%sh|%mh"), FillCommonCodes),
            QStringLiteral("1 March 05, 2024|03-05-2024|14:30:05|SUB %nm|Town Board %ds\n"));
  EXPECT_EQ(pageNumber, 1);
}

TEST(Placeholders, FieldsInTheirForms) {
  TempFolders folders(false);
  setFixedClock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5)));
  const QHash<QString, QVariant> row{
      {"FEE", 1234.5},
      {"NOTE", QStringLiteral("n/a %si %FEE")},
      {"FILED", QDate(2024, 3, 22)},
      {"SEEN", QDateTime(QDate(2024, 3, 3), QTime(9, 0))},
      {"EMPTY", QVariant(QMetaType(QMetaType::QDate))},
      {"AT", QStringLiteral("14:30")},
      {"MINUTES", QStringLiteral("{\\rtf1\\ansi {\\i quoted} %FEE\\par}")},
  };
  // The flag on MINUTES marks its value as RTF: the plain token inserts it formatted, while
  // "%$MINUTES" shows the raw source.
  const QList<FieldPlaceholder> fields{{"FEE"}, {"NOTE"}, {"FILED"}, {"SEEN"}, {"EMPTY"}, {"AT"}, {"MINUTES", true}};
  const auto value = [&](const QString& f) { return row.value(f); };
  // "$" formats numbers as money and leaves other text alone. "@" writes a date out and uses
  // today's for an empty one, hence the 5th from the fixed clock. "~" gives a time only with
  // `withTime`, otherwise the token stays. A name followed by more letters, digits or an
  // underscore is a different token.
  const struct {
    const char* text;
    bool withTime;
    const char* expected;
  } cases[] = {
      {"%FEE|%$FEE|%$NOTE", false, "1234.5|$1,234.50|n/a %si %FEE"},
      {"%@FILED|%@SEEN|%@EMPTY", false, "22nd day of March, 2024|3rd day of March, 2024|5th day of March, 2024"},
      {"%&FILED|%filed|%EMPTY.", false, "03/22/2024|03/22/2024|."},
      {"%~AT|%~FEE", true, "02:30 PM|1234.5"},
      {"%~AT", false, "%~AT"},
      {"%FEEX %FEE_2 %feex", false, "%FEEX %FEE_2 %feex"},
      {"%MINUTES|%$MINUTES", false, "quoted %FEE\n|{\\rtf1\\ansi {\\i quoted} %FEE\\par}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(filled(QString::fromLatin1(c.text),
                     [&](RichTextBox* b) { FillFieldPlaceholders(b, fields, value, c.withTime); }),
              QString::fromLatin1(c.expected));
  }
}

TEST(Placeholders, ValueHoldingItsOwnTokenEnds) {
  TempFolders folders(false);
  // Each token in the original text is replaced once. Searching the inserted text again would find
  // "%nm" without end.
  EXPECT_EQ(filled(QStringLiteral("%nm and %nm"), [](RichTextBox* b) { ReplaceToken("%nm", "Mr %nm", 1, b); }),
            QStringLiteral("Mr %nm and Mr %nm"));
  // A plain value that looks like RTF prints as typed.
  EXPECT_EQ(filled(QStringLiteral("%x"), [](RichTextBox* b) { ReplaceToken("%x", "{\\rtf1 a}", 1, b); }),
            QStringLiteral("{\\rtf1 a}"));
}

TEST(Placeholders, RegistryKeepsOneFillerPerWindow) {
  int calls = 0;
  RegisterPlugVars(5, [&](RichTextBox*) { ++calls; });
  ASSERT_TRUE(RegisteredPlugVars(5));
  // Null will do here, as these fillers never touch the box.
  RegisteredPlugVars(5)(nullptr);
  // The second filler takes the first one's place: 1 + 10 = 11, where keeping both would give 12.
  RegisterPlugVars(5, [&](RichTextBox*) { calls += 10; });
  RegisteredPlugVars(5)(nullptr);
  EXPECT_EQ(calls, 11);
  UnregisterPlugVars(5);
  EXPECT_FALSE(RegisteredPlugVars(5));
  EXPECT_FALSE(RegisteredPlugVars(6));
}
