/*
 * Runs a small form that turns degrees, minutes and seconds into decimal degrees and hands a
 * position back through shared variables. showEvent loads lookupLatitude and lookupLongitude into
 * the two decimal boxes, and convert rewrites just those boxes. tag and map copy the boxes back to
 * the shared variables, set coordLookupMode and close, while cancel changes the mode and leaves
 * the texts alone. The number helpers at the end decide what map accepts and how values are
 * written.
 */
#include "parcels/ccalc.h"

#include "controls/TulnXPButton.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// There are 1440 twips to an inch, so 15 to a pixel at 96 dots per inch. The integer division
// drops any remainder: 315 becomes 21.
constexpr int px(int twips) { return twips / 15; }

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(px(left), px(top), px(width), px(height));
  // One-line labels here are 255 high, so just the taller blocks of 450 and 900 wrap.
  l->setWordWrap(height > 300);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

QLineEdit* box(QWidget* parent, const QString& name, int maxLength, int left, int top, int width) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setMaxLength(maxLength);
  e->setGeometry(px(left), px(top), px(width), px(315));
  return e;
}


// What a conversion box lets through when typed (control keys always pass).
enum class Filter { DigitsAndMinus, Digits, DigitsAndPoint };

bool accepts(Filter f, QChar c) {
  // QChar::isDigit also accepts digits of other scripts, and the limit of 128 keeps those out.
  if (c.isDigit() && c.unicode() < 128) return true;
  switch (f) {
    case Filter::DigitsAndMinus: return c == u'-';
    case Filter::Digits: return false;
    case Filter::DigitsAndPoint: return c == u'.';
  }
  return false;
}

// The constructor stores a box's filter under this name and eventFilter reads it back. A box
// without the property is not filtered.
const char* kFilterProperty = "ccalcFilter";

// The boxes' length limits are for typing: a value the program puts in (a converted
// longitude such as -170.500139, a stored position) is shown whole, never cut.
void setWholeText(QLineEdit* e, const QString& text) {
  // The limit has to rise before setText, which would cut the text to it: "-170.500139" has 11
  // characters and the box allows 10. The raised limit then stays for the life of the box.
  if (text.size() > e->maxLength()) e->setMaxLength(int(text.size()));
  e->setText(text);
}

// A box read as a number by Convert and Map.
double boxNumber(const QLineEdit* e) { return Val(e->text().trimmed()); }

}  // namespace

ccalc::ccalc() {
  setObjectName(QStringLiteral("ccalc"));
  setWindowTitle(QStringLiteral("   Coordinate Lookup"));
  // CustomizeWindowHint switches off the default title bar parts, so the title and the close
  // button must be asked for by name.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setFixedSize(px(5520), px(5160));

  label(this,
        QStringLiteral("To look up a parcel, please enter the latitude and longitude in decimal format. If you "
                       "only have sexagecimal info (i.e. Degrees, Minutes, and Seconds, use the tool below to "
                       "convert it."),
        120, 120, 5280, 900);
  label(this, QStringLiteral("Decimal Latitude:"), 120, 1110, 1800, 255);
  Text7 = box(this, QStringLiteral("Text7"), 10, 1920, 1065, 1500);
  label(this, QStringLiteral("Decimal Longitude:"), 120, 1500, 1800, 255);
  Text8 = box(this, QStringLiteral("Text8"), 10, 1920, 1455, 1500);
  label(this,
        QStringLiteral("Note: United States longitudes are in negative numbers since it is west of the meridian."), 120,
        1860, 5280, 450);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(px(120), px(2400), px(5280), px(30));
  QLabel* heading = label(this, QStringLiteral("                        Conversion Calculator"), 120, 2460, 5280, 255);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);

  label(this, QStringLiteral("Latitude:    Enter Degrees Minutes Seconds"), 120, 2790, 5280, 255);
  Text1 = box(this, QStringLiteral("Text1"), 4, 120, 3060, 705);
  Text2 = box(this, QStringLiteral("Text2"), 6, 885, 3060, 885);
  Text3 = box(this, QStringLiteral("Text3"), 8, 1830, 3060, 1065);
  label(this, QStringLiteral("(negative if South)"), 3000, 3105, 2400, 255);
  label(this, QStringLiteral("Longitude: Enter Degrees Minutes Seconds"), 120, 3480, 5280, 255);
  Text4 = box(this, QStringLiteral("Text4"), 4, 120, 3750, 705);
  Text5 = box(this, QStringLiteral("Text5"), 6, 885, 3750, 885);
  Text6 = box(this, QStringLiteral("Text6"), 8, 1830, 3750, 1065);
  label(this, QStringLiteral("(negative if West)"), 3000, 3795, 2400, 255);

  // A minus can be typed in the degrees boxes alone, because the sign of the whole angle is taken
  // from there. Text7 and Text8 are left out and take any character.
  const std::pair<QLineEdit*, Filter> filters[] = {{Text1, Filter::DigitsAndMinus}, {Text4, Filter::DigitsAndMinus},
                                                   {Text2, Filter::Digits},         {Text5, Filter::Digits},
                                                   {Text3, Filter::DigitsAndPoint}, {Text6, Filter::DigitsAndPoint}};
  for (auto [e, f] : filters) {
    e->setProperty(kFilterProperty, int(f));
    e->installEventFilter(this);
  }

  Command1 = new TulnXPButton(QStringLiteral("Command1"), QStringLiteral("Convert"), this);
  Command2 = new TulnXPButton(QStringLiteral("Command2"), QStringLiteral("Tag"), this);
  Command3 = new TulnXPButton(QStringLiteral("Command3"), QStringLiteral("Map"), this);
  ICancel = new TulnXPButton(QStringLiteral("ICancel"), QStringLiteral("Cancel"), this);
  int left = 120;
  // The buttons are 1230 wide at steps of 1350, leaving gaps of 120. The last one ends at 120 + 3
  // * 1350 + 1230 = 5400, which is 120 short of the window's width.
  for (TulnXPButton* b : {Command1, Command2, Command3, ICancel}) {
    b->setGeometry(px(left), px(4350), px(1230), px(420));
    left += 1350;
  }
  connect(Command1, &TulnXPButton::Click, this, &ccalc::convert);
  connect(Command2, &TulnXPButton::Click, this, &ccalc::tag);
  connect(Command3, &TulnXPButton::Click, this, &ccalc::map);
  connect(ICancel, &TulnXPButton::Click, this, &ccalc::cancel);
}

void ccalc::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Showing the window replaces whatever the decimal boxes held, so the opener must set both texts
  // beforehand.
  setWholeText(Text7, lookupLatitude);
  setWholeText(Text8, lookupLongitude);
  Text7->setFocus(Qt::OtherFocusReason);
}

bool ccalc::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    QVariant f = watched->property(kFilterProperty);
    // The cast is valid because the event type was tested first. Pasted text does not arrive as
    // printable key presses, so convert has to check the ranges itself.
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    // Backspace, Tab and other control keys pass; a refused character is dropped.
    if (f.isValid() && typed.size() == 1 && typed[0].isPrint() && !accepts(Filter(f.toInt()), typed[0])) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ccalc::convert() {
  const double latDeg = boxNumber(Text1), latMin = boxNumber(Text2), latSec = boxNumber(Text3);
  const double lonDeg = boxNumber(Text4), lonMin = boxNumber(Text5), lonSec = boxNumber(Text6);

  // Seconds may carry a fraction, so the bound is "below 60", not "at most 59", and the
  // message says so.
  const struct {
    bool ok;
    const char* message;
  } checks[] = {
      {latDeg >= -90 && latDeg <= 90, "Latitude Degrees cannot be less than -90 or greater than 90."},
      {lonDeg >= -180 && lonDeg <= 180, "Longitude Degrees cannot be less than -180 or greater than 180."},
      {latMin >= 0 && latMin <= 59, "Latitude Minutes cannot be less than 0 or greater than 59."},
      {lonMin >= 0 && lonMin <= 59, "Longitude Minutes cannot be less than 0 or greater than 59."},
      {latSec >= 0 && latSec < 60, "Latitude Seconds cannot be less than 0 or 60 or greater."},
      {lonSec >= 0 && lonSec < 60, "Longitude Seconds cannot be less than 0 or 60 or greater."},
  };
  QString message;
  // The failures are collected so that one message names them all, in the order of the table.
  // Nothing is changed unless every check passes.
  for (const auto& c : checks)
    if (!c.ok) message += QLatin1String(c.message) + QStringLiteral("\r\n");
  if (!message.isEmpty()) {
    MsgBox(message, vb::vbOKOnly);
    return;
  }

  m_latitude = toDecimalDegrees(latDeg, latMin, latSec);
  m_longitude = toDecimalDegrees(lonDeg, lonMin, lonSec);
  setWholeText(Text7, degreesText(m_latitude));
  setWholeText(Text8, degreesText(m_longitude));
}

void ccalc::tag() {
  // The texts go back as typed, apart from outer blanks. There is no number or range test here as
  // there is in map, so the caller may receive text that is not a number.
  const QString lat = Text7->text().trimmed(), lon = Text8->text().trimmed();
  QString message;
  if (lat.isEmpty()) message += QStringLiteral("Latitude field must have an entry.\r\n");
  if (lon.isEmpty()) message += QStringLiteral("Longitude field must have an entry.\r\n");
  if (!message.isEmpty()) {
    MsgBox(message, vb::vbOKOnly);
    return;
  }
  lookupLatitude = lat;
  lookupLongitude = lon;
  coordLookupMode = 1;
  done(Accepted);
}

void ccalc::map() {
  const QString latText = Text7->text().trimmed(), lonText = Text8->text().trimmed();
  const double lat = Val(latText), lon = Val(lonText);
  QString message;
  // Written as "not inside the range" so that a value that is not a number, for which both
  // comparisons are false, is refused too.
  if (!(lat >= -90 && lat <= 90)) message += QStringLiteral("Latitude cannot be mapped.\r\n");
  if (!(lon >= -180 && lon <= 180)) message += QStringLiteral("Longitude cannot be mapped.\r\n");
  if (!isNumber(latText)) message += QStringLiteral("Latitude may not be a coordinate number.\r\n");
  if (!isNumber(lonText)) message += QStringLiteral("Longitude may not be a coordinate number.\r\n");
  if (!message.isEmpty()) {
    MsgBox(message, vb::vbOKOnly);
    return;
  }
  // The caller gets the canonical text and not what was typed: "0.5" goes out as ".5" and "40.0"
  // as "40".
  lookupLatitude = canonicalNumber(lat);
  lookupLongitude = canonicalNumber(lon);
  coordLookupMode = 2;
  done(Accepted);
}

void ccalc::cancel() {
  coordLookupMode = 0;
  // This must call done and not reject, because reject is overridden to call cancel and the two
  // would call each other without end.
  done(Rejected);
}

void ccalc::reject() { cancel(); }

double ccalc::toDecimalDegrees(double degrees, double minutes, double seconds) {
  // The parts are added as magnitudes and the sign is applied last. With -73, 59 and 8.4 the sum
  // is 73 + 0.983333 + 0.002333 = 73.985667, returned as -73.985667.
  double value = std::fabs(degrees) + minutes / 60.0 + seconds / 3600.0;
  // signbit also sees the sign of -0, which a test for "less than 0" would miss, so -0 degrees 30
  // minutes gives -0.5.
  return std::signbit(degrees) ? -value : value;
}

QString ccalc::canonicalNumber(double value) {
  if (!std::isfinite(value)) return QString();
  if (value == 0) return QStringLiteral("0");  // also -0
  // The 'g' format drops trailing zeros and changes to an exponent below 1e-4 or once the exponent
  // reaches the precision of 15.
  QString s = QString::number(value, 'g', 15);
  QString mantissa = s, exponent;
  const qsizetype e = s.indexOf(u'e');
  if (e >= 0) {
    mantissa = s.left(e);
    const QString ex = s.mid(e + 1);  // "+15", "-05", "+100"
    const QChar sign = ex.startsWith(u'-') ? u'-' : u'+';
    // The exponent keeps its sign and at least two digits, so "1.5e-05" becomes "1.5E-05" and
    // "1e+100" becomes "1E+100".
    QString digits = ex.mid(ex.startsWith(u'-') || ex.startsWith(u'+') ? 1 : 0);
    while (digits.size() > 2 && digits.startsWith(u'0')) digits.remove(0, 1);
    while (digits.size() < 2) digits.prepend(u'0');
    exponent = QStringLiteral("E") + sign + digits;
  }
  // For a negative number the zero stands after the sign, so "-0.5" loses the character at
  // position 1 and becomes "-.5".
  if (mantissa.startsWith(QLatin1String("0."))) mantissa.remove(0, 1);
  else if (mantissa.startsWith(QLatin1String("-0."))) mantissa.remove(1, 1);
  return mantissa + exponent;
}

// Six decimals are about 10 cm on the ground.
QString ccalc::degreesText(double value) {
  if (!std::isfinite(value)) return QString();
  // The value always gets six decimals here, so there is a point for the trimming to stop at:
  // "40.000000" ends as "40.0".
  QString s = QString::number(std::round(value * 1e6) / 1e6, 'f', 6);
  while (s.endsWith(u'0') && s.at(s.size() - 2) != u'.') s.chop(1);
  // A tiny negative value such as -0.0000001 rounds to minus zero, and its sign is removed so that
  // "0.0" is shown.
  if (s == QLatin1String("-0.0")) s.remove(0, 1);
  return s;
}

bool ccalc::isNumber(const QString& text) {
  const double value = Val(text);
  const QString canonical = canonicalNumber(value);
  // The canonical form is compared by length. "40.50" has 5 characters against 4 for "40.5" and
  // fails here, and it also differs from degreesText, so it is refused. "0.5" fails here against
  // ".5" but passes the second test.
  if (!canonical.isEmpty() && canonical.size() == text.size()) return true;
  // Convert's own form: the same number with its leading zero or a ".0".
  return !text.isEmpty() && text == degreesText(value);
}
