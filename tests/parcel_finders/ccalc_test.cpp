// The coordinate lookup: number texts, Convert, Tag, Map and Cancel, the keystroke
// filters, and the dashboard's web map command.
#include "controls/TulnXPButton.h"
#include "parcels/ccalc.h"
#include "common/services.h"
#include "common/mainfrm.h"
#include "parcels/webmap.h"
#include "support/support.h"

#include <QLineEdit>
#include <QTest>
#include <QUrlQuery>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using testsupport::MsgBoxScript;

// Each test gets a freshly made, shown dialog and reset program values, with message boxes
// recorded in boxes. The tests fill the line edits, call convert(), map(), tag() or cancel()
// directly, and read the outcome from coordLookupMode, lookupLatitude and lookupLongitude. These
// are globals, so they are reset on both sides of a test.
struct Lookup : ::testing::Test {
  void SetUp() override {
    resetProgramValues();
    dlg = ccalc::instance();
    dlg->show();
  }
  void TearDown() override {
    // Unloading comes first, so that anything the dialog writes while it goes is wiped by the
    // reset after it.
    ccalc::unload();
    resetProgramValues();
  }
  // setText sends no key events, so the keystroke filters play no part and a test can put text
  // such as "abc" into a box.
  void set(QLineEdit* e, const QString& text) { e->setText(text); }
  ccalc* dlg = nullptr;
  MsgBoxScript boxes;
};

// A text passes when it is exactly how its own value would be written, so "40.50" fails because
// 40.5 is written "40.5". Convert's style, with a zero before the point or a closing ".0", passes
// as well: "0.5" and "40.0" do, "40.00" does not. Spaces are not forgiven here, so callers trim
// first.
TEST(IsNumber, CanonicalTextsAndConvertsOwnForm) {
  const struct {
    const char* text;
    bool result;
  } cases[] = {
      {"40.7128", true}, {"-73.5", true},  {".5", true},   {"7", true},     {"-.5", true},   {"0", true},
      {"0.5", true},     {"40.50", false}, {"040", false}, {"+5", false},   {"12a", false},  {"", false},
      {"40.0", true},    {"0.0", true},    {"-0.5", true}, {"0.50", false}, {"00.5", false}, {"40.00", false},
      {" 7", false},     {"-0", false},    {"3.", false},  {"1 2", false},  {"1E+15", true}, {"abc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ccalc::isNumber(QString::fromLatin1(c.text)), c.result) << c.text;
}

// The form keeps at most 15 significant digits and drops the zero before the point. It changes to
// an exponent of at least two digits from 1e15 upwards and below .0001, so 999999999999999 is
// still plain and 0.00001 becomes "1E-05". Negative zero loses its sign.
TEST(IsNumber, CanonicalForms) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {40.5, "40.5"},
      {3.0, "3"},
      {0.5, ".5"},
      {-0.5, "-.5"},
      {-0.0, "0"},
      {1e15, "1E+15"},
      {999999999999999.0, "999999999999999"},
      {0.0001, ".0001"},
      {0.00001, "1E-05"},
      {-1.5e-7, "-1.5E-07"},
      {1.0 / 3, ".333333333333333"},
      {1e100, "1E+100"},
  };
  for (const auto& c : cases) EXPECT_EQ(ccalc::canonicalNumber(c.value), QString::fromLatin1(c.text)) << c.text;
}

// Text1 to Text3 give the latitude in Text7, Text4 to Text6 the longitude in Text8. The sum is
// degrees + minutes/60 + seconds/3600 to six decimals: 40 + 0.5 + 0.01 = 40.51. The sign of the
// degrees covers the whole sum, so -73 59 8.4 moves away from zero to -73.985667.
TEST_F(Lookup, ConvertShowsDecimalDegreesThatMapAccepts) {
  const struct {
    const char *deg, *min, *sec, *expected;
  } cases[] = {
      {"40", "30", "36", "40.51"},
      {"-73", "59", "8.4", "-73.985667"},
      {"40", "30", "15", "40.504167"},
      {"40", "", "", "40.0"},
      {"-0", "30", "", "-0.5"},  // the sign of zero degrees is kept
      {"0", "30", "", "0.5"},
      {"90", "0", "0", "90.0"},
      {"-73", "45", "", "-73.75"},
      {"10", "59", "59.5", "10.999861"},  // a fractional second below 60 is a valid second
  };
  for (const auto& c : cases) {
    set(dlg->Text1, c.deg);
    set(dlg->Text2, c.min);
    set(dlg->Text3, c.sec);
    set(dlg->Text4, "");
    set(dlg->Text5, "");
    set(dlg->Text6, "");
    dlg->convert();
    EXPECT_EQ(dlg->Text7->text(), QString::fromLatin1(c.expected)) << c.deg << " " << c.min << " " << c.sec;
    EXPECT_EQ(dlg->Text8->text(), "0.0");  // an empty row is 0
    // Map refuses what isNumber refuses, so Convert's output has to pass it. "40.0" is not the
    // canonical "40" and depends on the extra form isNumber allows.
    EXPECT_TRUE(ccalc::isNumber(dlg->Text7->text()));
  }
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_TRUE(dlg->isVisible());  // Convert never closes the dialog

  // Eleven characters in a box that takes ten typed ones: shown whole.
  set(dlg->Text4, "-170");
  set(dlg->Text5, "30");
  set(dlg->Text6, "0.5");
  // 170 + 30/60 + 0.5/3600 rounds to 170.500139, and the minus sign makes the eleventh character.
  dlg->convert();
  EXPECT_EQ(dlg->Text8->text(), "-170.500139");
}

// The checks do not stop at the first failure: each adds its own line to a single message. After a
// failure Text7 keeps its old content and the typed degrees stay for correction.
TEST_F(Lookup, ConvertListsEveryFailedCheckInOneMessage) {
  set(dlg->Text1, "91");
  set(dlg->Text2, "60");
  set(dlg->Text3, "60");
  set(dlg->Text4, "-180");
  set(dlg->Text5, "59");
  set(dlg->Text6, "59");
  set(dlg->Text7, "keep");
  dlg->convert();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text,
            "Latitude Degrees cannot be less than -90 or greater than 90.\r\n"
            "Latitude Minutes cannot be less than 0 or greater than 59.\r\n"
            "Latitude Seconds cannot be less than 0 or 60 or greater.\r\n");
  EXPECT_EQ(boxes.calls()[0].style, vb::vbOKOnly);
  EXPECT_EQ(boxes.calls()[0].title, kProgramTitle);
  EXPECT_EQ(dlg->Text7->text(), "keep");
  EXPECT_EQ(dlg->Text1->text(), "91");
}

// Range complaints come first, then number complaints, with latitude ahead of longitude in each
// group. A text that is no number, such as "abc" or an empty box, gets only the second kind, and
// "95" only the first.
TEST_F(Lookup, MapChecksRangeAndNumberText) {
  const struct {
    const char *lat, *lon;
    const char* message;  // "" when accepted
  } cases[] = {
      {"95", "-73.5", "Latitude cannot be mapped.\r\n"},
      {"abc", "-73.5", "Latitude may not be a coordinate number.\r\n"},
      {"00.5", "-73.5", "Latitude may not be a coordinate number.\r\n"},
      {"", "", "Latitude may not be a coordinate number.\r\nLongitude may not be a coordinate number.\r\n"},
      {"95", "181", "Latitude cannot be mapped.\r\nLongitude cannot be mapped.\r\n"},
      {"40.50", "-200", "Longitude cannot be mapped.\r\nLatitude may not be a coordinate number.\r\n"},
  };
  for (const auto& c : cases) {
    // The record is emptied for each case, so the count of one below belongs to this case alone.
    boxes.clear();
    set(dlg->Text7, c.lat);
    set(dlg->Text8, c.lon);
    dlg->map();
    ASSERT_EQ(boxes.calls().size(), 1u) << c.lat;
    EXPECT_EQ(boxes.calls()[0].text, QString::fromLatin1(c.message)) << c.lat << " " << c.lon;
    // A refused Map leaves the dialog open with its texts, which also lets the loop go on using
    // the same dlg.
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->Text7->text(), c.lat);
  }
}

TEST_F(Lookup, MapReturnsTheNumbers) {
  // Starting from 0 makes the 2 below proof that map() wrote it. The spaces around ".5" must be
  // trimmed before the number check, which would refuse them.
  coordLookupMode = 0;
  set(dlg->Text7, " .5 ");
  set(dlg->Text8, "-73.985667");
  QPointer<ccalc> guard(dlg);
  dlg->map();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(coordLookupMode, 2);
  EXPECT_EQ(lookupLatitude, ".5");
  EXPECT_EQ(lookupLongitude, "-73.985667");
  // A deleteLater() is carried out by an event loop, and the test runs none, so the pending
  // deletion is delivered by hand. From here dlg dangles; TearDown goes through ccalc::unload()
  // and does not use it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());  // unloaded when it closes
}

// Tag only asks for something other than blanks and stores it trimmed. "abc" and "0.50", which Map
// would turn down, are accepted, and the mode becomes 1 instead of 2.
TEST_F(Lookup, TagTakesAnyNonBlankText) {
  set(dlg->Text7, "  ");
  set(dlg->Text8, "");
  dlg->tag();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "Latitude field must have an entry.\r\nLongitude field must have an entry.\r\n");
  EXPECT_TRUE(dlg->isVisible());

  set(dlg->Text7, " abc ");
  set(dlg->Text8, "0.50");
  dlg->tag();
  EXPECT_EQ(coordLookupMode, 1);
  EXPECT_EQ(lookupLatitude, "abc");
  EXPECT_EQ(lookupLongitude, "0.50");
}

TEST_F(Lookup, CancelAndCloseBoxKeepTheValues) {
  lookupLatitude = "40.5";
  lookupLongitude = "-73.123456789012";  // longer than a typed entry may be
  // SetUp's dialog was shown before these values existed. Unloading it makes instance() build
  // another that picks them up.
  ccalc::unload();
  for (int how = 0; how < 2; ++how) {
    coordLookupMode = 2;  // left over from an earlier Map
    dlg = ccalc::instance();
    dlg->show();
    EXPECT_EQ(dlg->Text7->text(), "40.5");  // prefilled when shown
    EXPECT_EQ(dlg->Text8->text(), "-73.123456789012");
    EXPECT_EQ(dlg->Text1->text(), "");
    set(dlg->Text7, "1");
    // The first round leaves by Cancel, the second by the close box. Both must set the mode to 0
    // and drop the "1" just typed.
    if (how == 0) dlg->cancel();
    else dlg->close();
    EXPECT_EQ(coordLookupMode, 0);
    EXPECT_EQ(lookupLatitude, "40.5");
    // Finishes the deletion, so the next round starts with a new dialog and not with the one just
    // closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Degrees take digits and a minus but no point, minutes digits only, seconds digits and a point.
// Text7 is unfiltered, since Tag accepts free text. A refused key is dropped and typing goes on:
// "-4a.0" leaves "-40".
TEST_F(Lookup, KeystrokeFiltersDropRefusedCharacters) {
  const struct {
    QLineEdit* box;
    const char *typed, *kept;
  } cases[] = {
      {dlg->Text1, "-4a.0", "-40"}, {dlg->Text4, "12x3", "123"}, {dlg->Text2, "5-9.", "59"},
      {dlg->Text5, "3 0", "30"},    {dlg->Text3, "8.4-", "8.4"}, {dlg->Text6, "1e2", "12"},
      {dlg->Text7, "4x-.", "4x-."},
  };
  for (const auto& c : cases) {
    c.box->clear();
    QTest::keyClicks(c.box, c.typed);
    EXPECT_EQ(c.box->text(), c.kept) << c.typed;
  }
  // Backspace is a key press too and has to get past the filter; it turns the "-40" left by the
  // loop into "-4".
  QTest::keyClick(dlg->Text1, Qt::Key_Backspace);
  EXPECT_EQ(dlg->Text1->text(), "-4");
}

// The page name is joined with exactly one slash, whether or not the address ends in one. A plain
// path becomes a file URL.
TEST(WebMap, UrlCarriesThePositionAndZoom) {
  const QUrl url = WebMapUrl("https://maps.example.org/town", ".5", "-73.985667");
  EXPECT_EQ(url.toString(), "https://maps.example.org/town/gps.htm?txtLat=.5&txtLong=-73.985667&txtZoom=17");
  EXPECT_EQ(WebMapUrl("https://maps.example.org/", "1", "2").path(), "/gps.htm");
  EXPECT_EQ(QUrlQuery(WebMapUrl("http://h/", "1E+15", "a&b")).queryItemValue("txtLat", QUrl::FullyDecoded), "1E+15");
  // The ampersand has to be escaped, or the value would end at "a" and "b" would start another
  // parameter.
  EXPECT_EQ(QUrlQuery(WebMapUrl("http://h/", "1", "a&b")).queryItemValue("txtLong", QUrl::FullyDecoded), "a&b");
  EXPECT_EQ(WebMapUrl("/srv/maps", "1", "2").toString(), "file:///srv/maps/gps.htm?txtLat=1&txtLong=2&txtZoom=17");
  EXPECT_FALSE(WebMapUrl("", "1", "2").isValid());
  // An unusable scheme gives an invalid URL, just as an empty address does, so isValid() covers
  // both.
  EXPECT_FALSE(WebMapUrl("javascript://alert(1)", "1", "2").isValid());
}

TEST(WebMap, DashboardCommandOpensTheMapOnlyForMap) {
  testsupport::TempFolders folders(false);
  testsupport::TempFolders::writeLines(folders.program() + "/webmap.txt", {"https://maps.example.org/town/"});
  QList<QUrl> opened;
  // The hook receives the URL in place of the desktop, so no browser starts and the test can count
  // the openings.
  setDesktopOpenHook([&opened](const QUrl& url) {
    opened << url;
    return true;
  });
  MsgBoxScript boxes;

  lookupLatitude = "40.51";
  lookupLongitude = "-73.985667";
  // showCoordinateLookup() does not return until the dialog closes, so the action on the dialog
  // must be queued before the call.
  testsupport::onNextModal([](QWidget* w) {
    auto* d = qobject_cast<ccalc*>(w);
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->Command2->isVisible());
    d->map();
  });
  showCoordinateLookup();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), "https://maps.example.org/town/gps.htm?txtLat=40.51&txtLong=-73.985667&txtZoom=17");

  // The stored coordinates fill the boxes again, so Tag passes its check without a message.
  // Neither Tag nor Cancel leaves the mode at 2, and the count stays at the one opening from Map.
  for (auto press : {&ccalc::tag, &ccalc::cancel}) {
    testsupport::onNextModal([press](QWidget* w) { (qobject_cast<ccalc*>(w)->*press)(); });
    showCoordinateLookup();
  }
  EXPECT_EQ(opened.size(), 1);
  EXPECT_TRUE(boxes.calls().empty());
  // The hook holds a reference to the local list opened and must be gone before that list is.
  setDesktopOpenHook({});
}

// No webmap.txt is written here, so there is no address to build a URL from. OpenWebMap reports
// this in one message and returns false.
TEST(WebMap, NoServerSetIsExplained) {
  testsupport::TempFolders folders(false);
  MsgBoxScript boxes;
  EXPECT_FALSE(OpenWebMap("1", "2"));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The address of the web map server is not set."));
}

}  // namespace
