/*
 * Keeps a month calendar as a grid of 56 cells, paints it into images in memory and turns mouse
 * input into date changes and signals. A change of date, size or look goes through ComputeLayout,
 * which sets cell and button sizes, and Repaint, which rebuilds m_cells and paints the backdrop
 * and both bars into m_background. DrawCells copies that into m_surface and adds cells, marker,
 * caption, grid and frame; paintEvent only shows m_surface. The mouse handlers draw straight into
 * m_surface and leave most button actions to the release. While m_locked is set, layout and both
 * drawing steps return at once, so setters only store their values.
 */
#include "controls/Calendar.h"

#include "common/mainfrm.h"

#include <QApplication>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QToolTip>
#include <cmath>

namespace {
// A colour with the top bit set is an index into the system colours, which ResolveColor looks up
// in the palette by its low byte; here 0x0F gives the Button role and 0x12 ButtonText.
constexpr int kButtonFace = int(0x8000000F);
constexpr int kButtonText = int(0x80000012);
constexpr int kContainerBack = kButtonFace;  // the dashboard's own background colour
constexpr double kPi = 3.14159265358979;

// What setValue does after storing a property. kRepaint rebuilds backdrop and cells, kRedraw only
// paints the cells again over the kept backdrop, and the two gradient cases repaint only while the
// matching gradient style is not 0, since the colour shows nowhere otherwise.
enum Effect { kNothing, kRepaint, kRedraw, kRepaintIfButtonGradient, kRepaintIfGradient };

// One row per simple property. newValue is what InitProperties gives a fresh control; bagDefault
// is what a missing key means in ReadProperties and what WriteProperties leaves out. The two may
// differ: CellSelectHeaderForeColor starts as 0, but a bag without it means 0xFF0000.
struct PropDefinition {
  const char* name;
  int newValue;
  int bagDefault;
  Effect effect;
  bool isBool;
};

// In the order of the Prop enumeration.
const PropDefinition kProps[] = {
    {"Appearance", 0, 0, kRepaint, false},
    {"ArrowColor", kButtonText, kButtonText, kRepaint, false},
    {"BackColor", kContainerBack, kContainerBack, kRepaint, false},
    {"BorderStyle", 0, 0, kNothing, false},
    {"ButtonColor", kButtonFace, kButtonFace, kRepaint, false},
    {"ButtonGradientColor", kButtonFace, kButtonFace, kRepaintIfButtonGradient, false},
    {"ButtonGradientStyle", 0, 0, kRepaint, false},
    {"CellDayOfYearBackColor", kButtonFace, kButtonFace, kRedraw, false},
    {"CellDayOfYearForeColor", kButtonText, kButtonText, kRedraw, false},
    {"CellDayOfYearStyle", 1, 1, kRedraw, false},
    {"CellDaysBackColor", kButtonFace, kButtonFace, kRedraw, false},
    {"CellDaysStyle", 0, 0, kRedraw, false},
    {"CellForeColorFriday", kButtonText, kButtonText, kRedraw, false},
    {"CellForeColorMonday", kButtonText, kButtonText, kRedraw, false},
    {"CellForeColorSaturday", kButtonText, kButtonText, kRedraw, false},
    {"CellForeColorSunday", kButtonText, kButtonText, kRedraw, false},
    {"CellForeColorThursday", kButtonText, kButtonText, kRedraw, false},
    {"CellForeColorTuesday", kButtonText, kButtonText, kRedraw, false},
    {"CellForeColorWednesday", kButtonText, kButtonText, kRedraw, false},
    {"CellHeaderBackColor", kButtonFace, kButtonFace, kRedraw, false},
    {"CellHeaderStyle", 2, 2, kRedraw, false},
    {"CellOtherMonthBackColor", kButtonFace, kButtonFace, kRedraw, false},
    {"CellOtherMonthForeColor", kButtonText, kButtonText, kRedraw, false},
    {"CellOtherMonthStyle", 0, 0, kRedraw, false},
    {"CellOtherMonthView", 0, 0, kRepaint, true},
    {"CellSelectBackColor", kButtonFace, kButtonFace, kRedraw, false},
    {"CellSelectForeColor", kButtonText, kButtonText, kRedraw, false},
    {"CellSelectHeaderForeColor", 0, 0xFF0000, kRedraw, false},
    {"CellSelectStyle", 0, 0, kRedraw, false},
    {"DateFormat", 0, 0, kRepaint, false},  // the caption and the today button's tip too
    {"FrameStyle", 0, 0, kRepaint, false},
    {"FrameColor", 0xFF0000, 0xFF0000, kRedraw, false},
    {"GradientColor", kContainerBack, kContainerBack, kRepaintIfGradient, false},
    {"GradientStyle", 0, 0, kRepaint, false},
    {"GridColor", 0xFF0000, 0xFF0000, kRedraw, false},
    {"GridStyle", 0, 0, kRedraw, false},
    {"Hemisphere", 0, 0, kRepaint, false},
    {"LabelBackColor", kButtonFace, kButtonFace, kRepaint, false},
    {"LabelBackStyle", 1, 1, kRepaint, false},
    {"LabelBorderStyle", 1, 1, kRepaint, false},
    {"LabelFontBold", 0, 0, kRepaint, true},
    {"LabelForeColor", kButtonText, kButtonText, kRepaint, false},
    {"LockInfoBar", 0, 0, kNothing, true},
    {"SelectedDayMark", 1, 1, kRedraw, true},
    {"ShowDayOfYear", 1, 1, kRedraw, true},
    {"ShowToolTipText", 1, 1, kNothing, true},
    {"WeekNumberForeColor", kButtonText, kButtonText, kRedraw, false},
};
// The table is indexed by int(Prop), so a new property needs a row here. This catches a wrong
// number of rows but not a wrong order.
static_assert(sizeof(kProps) / sizeof(kProps[0]) == Calendar::PropCount);

// Gives stored values and defaults the same variant type, so that the comparison in
// WriteProperties compares like with like.
QVariant propValue(const PropDefinition& s, int v) { return s.isBool ? QVariant(v != 0) : QVariant(v); }

// The built-in texts, kept exactly as the control has always shown them.
const QStringList kLanguages[6] = {
    {},
    {"Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday",
     "Day # in: ,Week: ,Begin of calendar!,End of calendar!,Today:",
     "January,February,March,April,May,June,July,August,September,October,November,December",
     "First quarter,Second quarter,Thirth quarter,Fourth quarter", "Spring,Summer,Autumn,Winter",
     "New moon,First quarter,Full moon,Last quarter", "# day before,# day after,# days before,# days after,the",
     "Ram,Bull,Twins,Crab,Lion,Virgin,Scales,Scorpion,Archer,Goat,Water Carrier,Fishes"},
    {QString::fromUtf8("Domingo,Lunes,Martes,Miércoles,Jueves,Viernes,Sábado"),
     QString::fromUtf8("Día # de: ,Semana: ,¡Inicio del calendario!,¡Fin del calendario!,Hoy:"),
     "Enero,Febrero,Marzo,Abril,Mayo,Junio,Julio,Agosto,Septiembre,Octubre,Noviembre,Diciembre",
     "Primero trimestre,Segundo trimestre,Tercero trimestre,Cuarto trimestre",
     QString::fromUtf8("Primavera,Verano,Otoño,Invierno"),
     QString::fromUtf8("Luna nueva,Primero cuarto,Luna lena,Último cuarto"),
     QString::fromUtf8("# dia antes,# dia después,# dias antes,# dias después,de"),
     QString::fromUtf8("Aries,Tauro,Géminis,Cáncer,Leo,Virgo,Libra,Escorpio,Sagitario,Capricornio,Acuario,Piscis")},
    {"Zondag,Maandag,Dinsdag,Woensdag,Donderdag,Vrijdag,Zaterdag",
     "Dag # in: ,Week: ,Begin van kalender!,Einde van kalender!,Vandaag:",
     "Januari,Februari,Maart,April,Mei,Juni,Juli,Augustus,September,Oktober,November,December",
     "Eerste kwartaal,Tweede kwartaal,Derde kwartaal,Vierde kwartaal", "Lente,Zomer,Herfst,Winter",
     "Nieuwe maan,Eerste kwartier,Volle maan,Laatste kwartier", "# dag voor,# dag na,# dagen voor,# dagen na,het",
     "Ram,Stier,Tweelingen,Kreeft,Leeuw,Maagd,Weegschaal,Schorpioen,Boogschutter,Steenbok,Waterman,Vissen"},
    {QString::fromUtf8("Dimanche,Lundì,Mardì,Mercredì,Jeudì,Vendredì,Samedi"),
     QString::fromUtf8("Jour # dans: ,Semaine: ,4Initialiser le calendrier!,Arrêter le calendrier!,Aujourd'hui:"),
     QString::fromUtf8("Janvier,Février,Mars,Avril,Mai,Juin,Juillet,Août,Septembre,Octobre,Novembre,Décembre"),
     QString::fromUtf8("Premier trimestre,Deuxième trimestre,Troisième trimestre,Quatrième trimestre"),
     QString::fromUtf8("Printemps,Eté,Autonne,Hiver"), "Lune nouveau,Premier trimestre,Pleine lune,Dernier trimestre",
     QString::fromUtf8("# jour à,# jour après,# journée à,# journée après,la"),
     QString::fromUtf8(
         "Bélier,Taureau,Gemeaux,Cancer,Lion,Vierge,Balance,Scorpion,Sagittaire,Capricorne,Verseau,Poissons")},
    {QString::fromUtf8("Domenica,Lunedì,Martedì,Mercoledì,Giovedì,Venerdì,Sabato"),
     "Giorno # in: ,Settimana: ,Inizio del calendario!,Fine del calendario!,Oggi:",
     "Gennaio,Febbraio,Marzo,Aprile,Maggio,Giugno,Luglio,Agosto,Settembre,Ottobre,Novembre,Dicembre",
     "Primo quarto,Secondo quarto,Terzo quarto,Quarto quarto", "Primavera,Estate,Autunno,Inverno",
     "Luna nuevo,Primo quarto,Plenilunio,Ultimo quarto", "# dia a,# dia dietro,# dias a,# dias dietro,el",
     "Ariete,Toro,Gemelli,Cancro,Leone,Vergine,Bilancia,Scorpione,Sagitario,Capricorno,Acquario,Pesci"},
};
// Positions of the comma lists within one language's texts; kLineNames and kSeparators run in the
// same order.
enum Line {
  DayNames,
  Miscellaneous,
  MonthNames,
  QuarterNames,
  SeasonNames,
  MoonPhaseNames,
  MoonPhaseText,
  ZodiacNames
};
const char* const kLineNames[] = {"DayNames",    "Miscellaneous",  "MonthNames",    "QuarterNames",
                                  "SeasonNames", "MoonPhaseNames", "MoonPhaseText", "ZodiacNames"};
// Commas each line must hold, one fewer than its items: 6 for seven weekdays, 11 for twelve
// months.
const int kSeparators[] = {6, 4, 11, 3, 3, 3, 4, 11};

// Ranges as day-month pairs, read by position in TagRangeText, so both numbers need two digits.
// Entry 0 is a filler, as quarters, seasons and signs count from 1.
const char* const kQuarterTags[] = {"", "01-01 31-03", "01-04 30-06", "01-07 30-09", "01-10 31-12"};
// Dates of the northern hemisphere, with spring as 1; GetSeasonInfo moves the index by two for the
// southern one.
const char* const kSeasonTags[] = {"", "21-03 20-06", "21-06 21-09", "22-09 20-12", "21-12 20-03"};
const char* const kZodiacTags[] = {"",
                                   "21-03 20-04",
                                   "21-04 20-05",
                                   "21-05 20-06",
                                   "21-06 22-07",
                                   "23-07 22-08",
                                   "23-08 22-09",
                                   "23-09 22-10",
                                   "23-10 22-11",
                                   "23-11 21-12",
                                   "22-12 20-01",
                                   "21-01 20-02",
                                   "21-02 20-03"};
const char* const kZodiacLatin[] = {"",      "Aries",   "Taurus",      "Gemini",    "Cancer",   "Leo",   "Virgo",
                                    "Libra", "Scorpio", "Sagittarius", "Capricorn", "Aguarius", "Pisces"};

// Rounding of every computed position: to the nearest integer, halves to even.
int roundEven(double v) { return int(std::nearbyint(v)); }
// 1 Sunday .. 7 Saturday
int vbWeekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }
// Brings an angle into 0 to 360. Rounding down instead of towards zero makes negative angles come
// out right: -30 gives 330.
double fixAngle(double x) { return x - 360.0 * std::floor(x / 360.0); }
double degToRad(double x) { return x * kPi / 180.0; }
double radToDeg(double x) { return x * 180.0 / kPi; }

// Lowers the whole text, then raises a letter only at the start or right after a space: "LUNES"
// becomes "Lunes", while a letter after a hyphen stays small.
QString titleCase(const QString& text) {
  QString out = text.toLower();
  bool start = true;
  for (QChar& c : out) {
    if (start && c.isLetter()) c = c.toUpper();
    start = c.isSpace();
  }
  return out;
}

// Red sits in the lowest byte and blue in the third, so 0xFF0000 is blue and 0xFF is red.
QColor oleRgb(int ole) { return QColor(ole & 0xFF, (ole >> 8) & 0xFF, (ole >> 16) & 0xFF); }
}  // namespace

const char* Calendar::propName(Prop p) { return kProps[int(p)].name; }

// =====================================================================================
// Creation and the property bag
// =====================================================================================
Calendar::Calendar(QWidget* parent) : QWidget(parent) {
  // The texts are copied because FillExternalLanguage overwrites the slot of the current language,
  // which the constant table does not allow.
  for (int l = 1; l <= 5; ++l) m_languageTexts[l] = kLanguages[l];
  m_storedToday = Today();
  m_askedDay = m_storedToday.day();
  // The text that joins the parts of the info texts: between name and Latin name, before the
  // dates, and after them. DrawInfoBar swaps in another set while it builds its tips and then
  // restores exactly these values.
  m_infoSeparators = {QStringLiteral(", "), QStringLiteral(", "), QString()};
  // Marks count from 1 to 5, so entry 0 is a filler. With red in the low byte the five are red,
  // green, magenta, yellow and cyan.
  m_markColors = {0, 0xFF, 0xFF00, 0xFF00FF, 0xFFFF, 0xFFFF00};
  // Without tracking, move events arrive only while a button is held, and the hover effect and the
  // tips need them at other times too.
  setMouseTracking(true);
  // paintEvent covers the widget from m_surface, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  m_tmrIsOtherDay.setInterval(1000);
  connect(&m_tmrIsOtherDay, &QTimer::timeout, this, &Calendar::tmrIsOtherDay_Timer);
  // Comes last because it ends in a first Repaint, which already uses the texts, separators and
  // mark colours set above.
  InitProperties();
}

Calendar::~Calendar() { m_tmrIsOtherDay.stop(); }

// Gives a new control its starting values. The lock is put back to its earlier state before
// resizeHandling, since layout and painting do nothing while it is set.
void Calendar::InitProperties() {
  const bool wasLocked = m_locked;
  m_locked = true;
  for (int i = 0; i < PropCount; ++i) m_values[i] = propValue(kProps[i], kProps[i].newValue);
  const QDate today = Today();
  m_calYear = today.year();
  m_calMonth = today.month();
  m_calDay = m_askedDay = today.day();
  // Weekdays are numbered as vbWeekday gives them, 1 for Sunday to 7 for Saturday, so 2 starts the
  // week on Monday.
  m_firstWeekDay = 2;
  m_weekDayViewChar = 2;
  m_showNavigationBar = m_showInfoBar = 2;
  m_selectionType = 0;
  m_language = 0;
  m_languageIndex = LanguageFromLocale(QLocale::system());
  // A font set in pixels reports a point size of -1, hence the fixed fallback. Cells and caption
  // derive their sizes from this base.
  m_baseFontSize = font().pointSizeF() > 0 ? font().pointSizeF() : 8.25;
  m_locked = wasLocked;
  resizeHandling();
}

// Loads the control from a bag of stored properties. Keys match in any letter case, a missing key
// takes the bag default, and the picture is built once at the end, after the stored lock state is
// back in force.
void Calendar::ReadProperties(const QVariantMap& bag) {
  QVariantMap given;
  // If two keys differ only in letter case, the later one in key order wins.
  for (auto it = bag.constBegin(); it != bag.constEnd(); ++it) given.insert(it.key().toLower(), it.value());
  auto read = [&given](const char* key, const QVariant& fallback) {
    return given.value(QString::fromLatin1(key).toLower(), fallback);
  };
  // Read before anything else and kept aside, because m_locked is forced on during the rest of the
  // reading.
  m_locked = read("Locked", false).toBool();
  const bool locked = m_locked;
  m_locked = true;  // the reading itself repaints once at the end
  for (int i = 0; i < PropCount; ++i)
    m_values[i] = propValue(kProps[i], kProps[i].isBool ? read(kProps[i].name, kProps[i].bagDefault != 0).toBool()
                                                        : read(kProps[i].name, kProps[i].bagDefault).toInt());
  if (given.contains(QStringLiteral("font"))) setFont(given.value(QStringLiteral("font")).value<QFont>());
  m_baseFontSize = font().pointSizeF() > 0 ? font().pointSizeF() : 8.25;
  const QDate today = Today();
  // Shown dates stay within January 1583 to December 9999, the range StepMonth and the year setter
  // keep as well. The day has only a lower bound here; Repaint brings a day the month lacks down
  // to its last day.
  m_calYear = qBound(1583, read("CalYear", today.year()).toInt(), 9999);
  m_calMonth = qBound(1, read("CalMonth", today.month()).toInt(), 12);
  m_calDay = m_askedDay = qMax(1, read("CalDay", today.day()).toInt());
  setEnabled(read("Enabled", true).toBool());
  // The bag holds the internal number 1 to 7, as WriteProperties stores it, not the number from 0
  // that setFirstWeekDay takes.
  m_firstWeekDay = qBound(1, read("FirstWeekDay", 2).toInt(), 7);
  m_weekDayViewChar = qBound(1, read("WeekDayViewChar", 1).toInt(), 3);
  m_language = read("Language", 0).toInt();
  // The setting and the language in use are kept apart: 0, or a number that names no language,
  // uses the one that fits the system locale.
  m_languageIndex = (m_language >= 1 && m_language <= 5) ? m_language : LanguageFromLocale(QLocale::system());
  m_picture = read("Picture", QPixmap()).value<QPixmap>();
  m_selectionType = read("SelectionType", 0).toInt();
  m_showInfoBar = read("ShowInfoBar", 2).toInt();
  m_showNavigationBar = read("ShowNavigationBar", 2).toInt();
  // Only a control inside a running program follows the date.
  if (parentWidget()) m_tmrIsOtherDay.start();
  // A control stored as locked therefore stays unpainted until setLocked(false) makes up for it.
  m_locked = locked;
  resizeHandling();
}

// Stores only what differs from the defaults. The fallbacks must equal those in ReadProperties, or
// a value left out here would come back as another one.
QVariantMap Calendar::WriteProperties() const {
  QVariantMap bag;
  for (int i = 0; i < PropCount; ++i) {
    const QVariant fallback = propValue(kProps[i], kProps[i].bagDefault);
    if (m_values[i] != fallback) bag.insert(QString::fromLatin1(kProps[i].name), m_values[i]);
  }
  const QDate today = Today();
  auto put = [&bag](const char* key, const QVariant& v, const QVariant& fallback) {
    if (v != fallback) bag.insert(QString::fromLatin1(key), v);
  };
  // The parts of the date are compared with today, so a control saved while it shows the current
  // day stores no date. Saved on 5 May and read on 9 June, it opens on 9 June.
  put("CalDay", m_calDay, today.day());
  put("CalMonth", m_calMonth, today.month());
  put("CalYear", m_calYear, today.year());
  put("Enabled", isEnabled(), true);
  put("FirstWeekDay", m_firstWeekDay, 2);
  put("Language", m_language, 0);
  put("Locked", m_locked, false);
  put("SelectionType", m_selectionType, 0);
  put("ShowInfoBar", m_showInfoBar, 2);
  put("ShowNavigationBar", m_showNavigationBar, 2);
  put("WeekDayViewChar", m_weekDayViewChar, 1);
  if (!m_picture.isNull()) bag.insert(QStringLiteral("Picture"), m_picture);
  // A font equal to the container's is left out, so that after loading the control goes on
  // following its parent.
  const QFont container = parentWidget() ? parentWidget()->font() : QApplication::font();
  if (font() != container) bag.insert(QStringLiteral("Font"), font());
  return bag;
}

// =====================================================================================
// Properties
// =====================================================================================
void Calendar::changed(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }

// Shared setter for the properties of kProps. The signal goes out before the painting, so a
// directly connected slot already reads the new value while the old picture still stands.
void Calendar::setValue(Prop p, const QVariant& v) {
  const PropDefinition& s = kProps[int(p)];
  m_values[int(p)] = s.isBool ? QVariant(v.toBool()) : QVariant(v.toInt());
  changed(s.name);
  switch (s.effect) {
    case kNothing:
      // Switching tips off also has to clear the one already set on the widget.
      if (p == Prop::ShowToolTipText && !v.toBool()) setToolTip(QString());
      break;
    case kRepaint: Repaint(); break;
    case kRedraw: DrawCells(); break;
    case kRepaintIfButtonGradient:
      if (ButtonGradientStyle() != 0) Repaint();
      break;
    case kRepaintIfGradient:
      if (GradientStyle() != 0) Repaint();
      break;
  }
}

// Selects a day of the shown month, clamped to its length. The cell states are changed first for
// the old and new day, then Repaint rebuilds everything that depends on the day.
void Calendar::setCalDay(int day) {
  // While locked the month may have changed since the last repaint.
  day = qBound(1, day, m_locked ? GetMonthDays() : m_monthDays);
  if (m_selectionType == 0) {
    DaySelect(m_calDay, false);
    DaySelect(day, true);
  } else if (m_selectionType == 1) {
    DaySelect(day, !IsDaySel(day));
  }
  // m_askedDay remembers the day that was wanted even when a shorter month cannot show it: after
  // setCalDay(30) in January, February shows 28 or 29 and March shows 30 again.
  m_calDay = m_askedDay = day;
  // These flags describe a day picked by mouse; left set, the next release would report a picked
  // day and Repaint would hold to the end of the month.
  m_dayPicked = false;
  m_lastDayPicked = false;
  changed("CalDay");
  Repaint();
}

// The day is not touched here: Repaint moves it to the month's last day when the new month is
// shorter.
void Calendar::setCalMonth(int month) {
  m_calMonth = qBound(1, month, 12);
  changed("CalMonth");
  Repaint();
}

void Calendar::setCalYear(int year) {
  m_calYear = qBound(1583, year, 9999);
  changed("CalYear");
  Repaint();
}

// When locking, the two calls at the end return at once. When unlocking, they catch up with
// everything that was changed under the lock.
void Calendar::setLocked(bool locked) {
  m_locked = locked;
  changed("Locked");
  ComputeLayout();
  Repaint();
}

// Showing or hiding a bar changes the minimum size and the number of rows that share the height,
// so the full resize path runs instead of a plain repaint.
void Calendar::setShowNavigationBar(int value) {
  m_showNavigationBar = value;
  changed("ShowNavigationBar");
  resizeHandling();
}

void Calendar::setShowInfoBar(int value) {
  m_showInfoBar = value;
  changed("ShowInfoBar");
  resizeHandling();
}

void Calendar::setFirstWeekDay(int day) {
  // The argument counts from 0 while the stored value counts from 1: 0 gives Sunday (1) and 1
  // gives Monday (2).
  m_firstWeekDay = qBound(0, day, 6) + 1;
  changed("FirstWeekDay");
  Repaint();
}

void Calendar::setWeekDayViewChar(int value) {
  // The argument 0 to 2 is stored as the number of letters shown, 1 to 3.
  m_weekDayViewChar = qBound(0, value, 2) + 1;
  changed("WeekDayViewChar");
  if (m_locked) return;
  WeekdayHeaders();
  DrawCells();
}

void Calendar::setLanguage(int language) {
  // A number that names no language would leave every text empty: English instead.
  m_language = (language >= 0 && language <= 5) ? language : 1;
  m_languageIndex = m_language == 0 ? LanguageFromLocale(QLocale::system()) : m_language;
  changed("Language");
  if (m_locked) return;
  WeekdayHeaders();
  DrawCells();
}

void Calendar::setSelectionType(int type) {
  m_selectionType = type;
  changed("SelectionType");
  // Going back to single selection drops the other picked days and leaves only m_calDay selected.
  if (!m_locked && type == 0) ResetSelection();
}

// The picture is stretched over the whole control as its backdrop, and Repaint then leaves out the
// background gradient.
void Calendar::setPicture(const QPixmap& picture) {
  m_picture = picture;
  changed("Picture");
  Repaint();
}

void Calendar::setCalendarFont(const QFont& f) {
  setFont(f);
  changed("Font");
  Repaint();
}

// =====================================================================================
// Dates
// =====================================================================================
int Calendar::DaysBetween(const QDate& isDate) const {
  // An invalid date, or one before 1583, also gives 0, the same answer as for the shown day
  // itself. Otherwise later dates count positive and earlier ones negative.
  if (!isDate.isValid() || isDate.year() < 1583) return 0;
  // While locked, m_calDay can be larger than the month allows, so it is cut to the month's length
  // to keep the QDate valid.
  return int(QDate(m_calYear, m_calMonth, qMin(m_calDay, GetMonthDays())).daysTo(isDate));
}

int Calendar::DayOfYear() const { return QDate(m_calYear, m_calMonth, qMin(m_calDay, GetMonthDays())).dayOfYear(); }

// Length of a month in the shown year. A number outside 1 to 12 means the shown month; Repaint
// relies on this when it asks for the month before January.
int Calendar::GetMonthDays(int isMonth) const {
  const int m = (isMonth >= 1 && isMonth <= 12) ? isMonth : m_calMonth;
  if (m == 12 && m_calYear == 9999) return 31;
  return QDate(m_calYear, m, 1).daysInMonth();
}

// Julian day number of a date, counted at noon: 1 January 2000 gives 2451545. That date is taken
// as month 13 of 1999, so the year part is 730134 - 694025, the month part 428 and the calendar
// correction -13.
double Calendar::GetJulianDay(int isYear, int isMonth, int isDay) {
  double y = isYear < 0 ? isYear + 1 : isYear;
  double m = isMonth;
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (isMonth < 3) {
    m = isMonth + 12;
    y -= 1;
  }
  double b = 0;
  // The Gregorian correction applies from 15 October 1582; earlier dates are taken in the Julian
  // calendar with no correction.
  if (isYear > 1582 || (isYear == 1582 && (isMonth > 10 || (isMonth == 10 && isDay >= 15)))) {
    const double a = std::floor(y / 100);
    b = 2 - a + std::floor(a / 4);
  }
  const double c = y >= 0 ? std::floor(365.25 * y) : std::trunc(365.25 * y - 0.75);
  const double d = std::floor(30.6001 * (m + 1));
  return (c - 694025) + b + d + isDay + 2415020;
}

// Solves e - ecc * sin(e) = m by Newton's method. The angle goes in as degrees and comes out as
// radians. The start value m is close for the small eccentricity passed here, so a few rounds
// reach the tolerance.
double Calendar::Kepler(double m, double ecc) {
  m = degToRad(m);
  double e = m, delta;
  do {
    delta = e - ecc * std::sin(e) - m;
    e -= delta / (1 - ecc * std::cos(e));
  } while (std::fabs(delta) > 0.000001);
  return e;
}

// Age of the moon as a fraction of its cycle: 0 at new moon, 0.25 at first quarter, 0.5 at full
// moon. It is the angle from the sun's longitude to the moon's, divided by 360. The arguments come
// in the order month, day, year.
double Calendar::MoonFraction(int month, int day, int year) {
  const double d = GetJulianDay(year, month, day) - 2444238.5;
  const double n = fixAngle(360 / 365.2422 * d);
  const double m = fixAngle(n - 3.76286299999998);
  // The sun comes first: Kepler gives the eccentric anomaly, the next line turns it into the true
  // anomaly, and from that follows the sun's longitude, which the moon's corrections need.
  const double e = Kepler(m, 0.016718);
  const double v = 2 * radToDeg(std::atan(std::sqrt(1.016718 / 0.983282) * std::tan(e / 2)));
  const double sunL = fixAngle(v + 282.596403);
  const double l = fixAngle(13.1763966 * d + 64.975464);
  const double mm = fixAngle(l - 0.1114041 * d - 349.383063);
  // From here on come the periodic corrections to the moon's longitude. Each may use the results
  // before it, and the last one needs the corrected longitude l2, so the order matters.
  const double ev = 1.2739 * std::sin(degToRad(2 * (l - sunL) - mm));
  const double ae = 0.1858 * std::sin(degToRad(m));
  const double a3 = 0.37 * std::sin(degToRad(m));
  const double mm2 = mm + ev - ae - a3;
  const double ec = 6.2886 * std::sin(degToRad(mm2));
  const double a4 = 0.214 * std::sin(degToRad(2 * mm2));
  const double l2 = l + ev + ec - ae + a4;
  const double var = 0.6583 * std::sin(degToRad(2 * (l2 - sunL)));
  return fixAngle(l2 + var - sunL) / 360;
}

// Tells whether the middle one of three days in a row is the day of a principal phase, from the
// moon fractions of those days. Gives 1 new, 2 first quarter, 3 full, 4 last quarter, or 0 for
// none.
int Calendar::PrincipalPhase(double f0, double f1, double f2) {
  // The fraction falls back to 0 at new moon; adding 1 keeps the three values rising, so 0.97,
  // 0.005, 0.04 becomes 0.97, 1.005, 1.04 and the new moon is found at 1.
  if (f1 < f0) f1 += 1;
  if (f2 < f0) f2 += 1;
  for (int k = 1; k <= 4; ++k) {
    const double t = k / 4.0;
    // The quarter point must lie between the outer days and nearer to the middle day than to
    // either of them. For 0.47, 0.51, 0.54 the point 0.5 is 0.01 away against 0.03 and 0.04, so k
    // is 2 and the answer 3, full moon.
    if (f0 < t && f2 > t && t - f0 > std::fabs(f1 - t) && f2 - t > std::fabs(f1 - t)) return k % 4 + 1;
  }
  return 0;
}

double Calendar::GetMoonPhaseDetail(const QDate& d) const { return MoonFraction(d.month(), d.day(), d.year()); }

int Calendar::GetMoonPhaseExact(const QDate& d) const {
  // 0 stands both for an invalid date and for an ordinary day between two phases.
  if (!d.isValid()) return 0;
  auto f = [](const QDate& x) { return MoonFraction(x.month(), x.day(), x.year()); };
  return PrincipalPhase(f(d.addDays(-1)), f(d), f(d.addDays(1)));
}

// Walks day by day, forward or back as step is 1 or -1, to the next day with a principal phase;
// the starting day itself is not tested. The date must be valid, because an invalid one stays
// invalid and the loop would not end.
QDate Calendar::NextPhaseDate(QDate date, int step) const {
  do date = date.addDays(step);
  while (GetMoonPhaseExact(date) == 0);
  return date;
}

// Text and picture for the moon on a day. On the day of a phase it is just the phase's name; on
// other days it is the distance to the nearest phase with its date, such as "3 days before the
// first quarter" and then the date.
QString Calendar::GetMoonPhaseInfo(const QDate& isDate, QPixmap* isIcon) const {
  int p = GetMoonPhaseExact(isDate);
  int days = 0;
  if (p == 0) {
    const double f = GetMoonPhaseDetail(isDate);
    // The bounds are single precision, as the phase table has always been.
    static const float bounds[] = {0.125f, 0.25f, 0.375f, 0.5f, 0.626f, 0.75f, 0.875f};
    static const int phases[] = {1, 2, 2, 3, 3, 4, 4, 1};
    static const int steps[] = {-1, 1, -1, 1, -1, 1, -1, 1};
    // The cycle is cut into eighths; each one picks the phase it borders on and the direction to
    // search. A fraction of 0.3 passes two bounds, so k is 2: first quarter, searched backwards.
    int k = 0;
    while (k < 7 && f >= double(bounds[k])) ++k;
    p = phases[k];
    days = int(isDate.daysTo(NextPhaseDate(isDate, steps[k])));
  }
  if (isIcon) *isIcon = icon(QStringLiteral("moon"), p);
  const QString name = ListItem(LanguageLine(MoonPhaseNames), p);
  if (days == 0) return name;
  const QString a = name + m_infoSeparators[1] + FormatDate(isDate.addDays(days), false) + m_infoSeparators[2];
  // days runs from the shown day to the phase, so a positive number means the shown day lies
  // before it: 1 takes "# day before", -2 takes "# days after".
  const int k = days == 1 ? 1 : days == -1 ? 2 : days > 1 ? 3 : 4;
  const QString r = ListItem(LanguageLine(MoonPhaseText), k);
  const int hash = r.indexOf(QLatin1Char('#'));
  const QString relative =
      (hash < 0 ? r : r.left(hash) + QString::number(std::abs(days)) + r.mid(hash + 1)) + QLatin1Char(' ');
  // Only the two quarter phases take the article in front of their name.
  const QString article = (p == 2 || p == 4) ? ListItem(LanguageLine(MoonPhaseText), 5) + QLatin1Char(' ') : QString();
  return relative + article + a.toLower();
}

QString Calendar::DayMonthText(const QString& a, const QString& b) const {
  // With the year-first date format the larger unit leads: "May 2024" becomes "2024 May" and "21
  // march" becomes "march 21".
  return DateFormat() == 2 ? b + QLatin1Char(' ') + a : a + QLatin1Char(' ') + b;
}

// Turns a tag such as "21-03 20-06" into "21 march - 20 june", with month names in the control's
// language. A tag without a blank gives an empty text.
QString Calendar::TagRangeText(const QString& tag) const {
  const int blank = tag.indexOf(QLatin1Char(' '));
  if (blank < 0) return QString();
  auto part = [this](const QString& dm) {
    const int d = dm.left(2).toInt(), mo = dm.mid(3, 2).toInt();
    return DayMonthText(QString::number(d), ListItem(LanguageLine(MonthNames), mo).toLower());
  };
  return part(tag.left(blank)) + QStringLiteral(" - ") + part(tag.mid(blank + 1));
}

QString Calendar::GetQuarterInfo(int isQuarter, QPixmap* isIcon) const {
  const int q = qBound(1, isQuarter, 4);
  if (isIcon) *isIcon = icon(QStringLiteral("quarter"), q);
  // With the usual separators this reads "First quarter, 1 january - 31 march"; with those
  // DrawInfoBar sets for its tips, the dates stand in brackets.
  return ListItem(LanguageLine(QuarterNames), q) + m_infoSeparators[1] +
         TagRangeText(QString::fromLatin1(kQuarterTags[q])) + m_infoSeparators[2];
}

QString Calendar::GetSeasonInfo(int isSeason, QPixmap* isIcon) const {
  const int s = qBound(1, isSeason, 4);
  if (isIcon) *isIcon = icon(QStringLiteral("season"), s);
  // The name belongs to the season asked for, while the dates move by half a year in the south:
  // spring (1) takes the range of entry 3, 22 September to 20 December.
  const int t = Hemisphere() == 1 ? (s <= 2 ? s + 2 : s - 2) : s;
  return ListItem(LanguageLine(SeasonNames), s) + m_infoSeparators[1] +
         TagRangeText(QString::fromLatin1(kSeasonTags[t])) + m_infoSeparators[2];
}

QString Calendar::GetZodiacInfo(int isZodiacSign, QPixmap* isIcon) const {
  const int z = qBound(1, isZodiacSign, 12);
  if (isIcon) *isIcon = icon(QStringLiteral("zodiac"), z);
  return ListItem(LanguageLine(ZodiacNames), z) + m_infoSeparators[0] +
         TagRangeText(QString::fromLatin1(kZodiacTags[z])) + m_infoSeparators[1] +
         QString::fromLatin1(kZodiacLatin[z]) + m_infoSeparators[2];
}

int Calendar::SeasonOfShownDate() const {
  // The season at the start of each month, and below it the day on which the next one begins; 99
  // marks a month without a change. The days must agree with kSeasonTags.
  static const int before[] = {0, 4, 4, 4, 1, 1, 1, 2, 2, 2, 3, 3, 3};
  static const int change[] = {0, 99, 99, 21, 99, 99, 21, 99, 99, 22, 99, 99, 21};
  int s = before[m_calMonth];
  // On 21 March, 4 becomes 4 % 4 + 1 = 1, spring.
  if (m_calDay >= change[m_calMonth]) s = s % 4 + 1;
  if (Hemisphere() != 0) s = s <= 2 ? s + 2 : s - 2;
  return s;
}

int Calendar::ZodiacOfShownDate() const {
  // Day of each month on which the next sign begins, matching kZodiacTags. On 25 March the sign at
  // the month's start is 12, and 12 % 12 + 1 gives 1, the first sign.
  static const int change[] = {0, 21, 21, 21, 21, 21, 21, 23, 23, 23, 23, 23, 22};
  static const int before[] = {0, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  if (m_calMonth < 1 || m_calMonth > 12) return 0;
  const int b = before[m_calMonth];
  return m_calDay >= change[m_calMonth] ? b % 12 + 1 : b;
}

// Patterns with "mm" for the month, which FormatDate translates for Qt. An unknown date format
// gives an empty short pattern, and only the weekday part of the long one.
QString Calendar::DatePattern(bool longPattern) const {
  static const char* const shortPatterns[] = {"dd-mm-yyyy", "mm-dd-yyyy", "yyyy-mm-dd"};
  static const char* const longPatterns[] = {"d mmmm yyyy", "mmmm d yyyy", "yyyy mmmm d"};
  const int f = DateFormat();
  if (!longPattern) return (f >= 0 && f <= 2) ? QString::fromLatin1(shortPatterns[f]) : QString();
  return QStringLiteral("dddd, ") + ((f >= 0 && f <= 2) ? QString::fromLatin1(longPatterns[f]) : QString());
}

// The pattern's "mm" is the month (there is no time in it).
QString Calendar::FormatDate(const QDate& date, bool longPattern) const {
  // Qt reads a small "m" as minutes, so the month letters are turned into capitals. The day and
  // month names in the result come from the system locale and not from the control's language
  // texts.
  QString pattern = DatePattern(longPattern);
  pattern.replace(QStringLiteral("mmmm"), QStringLiteral("MMMM")).replace(QStringLiteral("mm"), QStringLiteral("MM"));
  return QLocale::system().toString(date, pattern);
}

// =====================================================================================
// Languages
// =====================================================================================
const QStringList& Calendar::BuiltInLanguage(int language) { return kLanguages[qBound(0, language, 5)]; }

// Gives 1, English, for any language that has no built-in texts; it never gives 0, as that slot of
// the built-in table is empty.
int Calendar::LanguageFromLocale(const QLocale& locale) {
  const QString name = QLocale::languageToString(locale.language());
  if (name == QLatin1String("Spanish")) return 2;
  if (name == QLatin1String("Dutch")) return 3;
  if (name == QLatin1String("French")) return 4;
  if (name == QLatin1String("Italian")) return 5;
  return 1;
}

// Items count from 1. A number outside the list, or an empty list, gives an empty text, so callers
// need no check of their own.
QString Calendar::ListItem(const QString& list, int n) {
  if (n < 1 || list.isEmpty()) return QString();
  const QStringList items = list.split(QLatin1Char(','));
  return n <= items.size() ? items.at(n - 1) : QString();
}

// An empty list counts as 1, because splitting an empty text still gives one empty item.
int Calendar::ListItemCount(const QString& list) { return list.split(QLatin1Char(',')).size(); }

// The rest of a message whose start, "NewLanguageText(", the caller puts in front: k = 0 gives "0
// = DayNames) needs: 7 items!". k must be 0 to 7, as it indexes the tables unchecked.
QString Calendar::LineRule(int k, bool countOnly, int* count) {
  if (count) *count = kSeparators[k];
  if (countOnly) return QString::number(kSeparators[k]);
  return QString::number(k) + QStringLiteral(" = ") + QString::fromLatin1(kLineNames[k]) + QStringLiteral(") needs: ") +
         QString::number(kSeparators[k] + 1) + QStringLiteral(" items!");
}

// A line the language does not have comes back empty, which ListItem turns into an empty item.
QString Calendar::LanguageLine(int line) const {
  const QStringList& texts = m_languageTexts[qBound(0, m_languageIndex, 5)];
  return line >= 0 && line < texts.size() ? texts.at(line) : QString();
}

// Replaces the texts of the language in use with the caller's eight lines, all or none of them.
// Nothing is redrawn here. The caller's list is changed as well: empty day and month lines are
// filled in, even when another line then fails.
bool Calendar::FillExternalLanguage(QStringList& lines, QString* ErrorReturn) {
  static const QString crlf = QStringLiteral("\r\n");
  QString error;
  if (lines.size() < 8) {
    error = QStringLiteral("NewLanguageText() array must have 8 lines! (0 to 7)") + crlf + crlf;
    for (int k = 0; k <= 7; ++k) error += QStringLiteral("NewLanguageText(") + LineRule(k, false) + crlf;
    if (ErrorReturn) *ErrorReturn = error;
    return false;
  }
  const QLocale system = QLocale::system();
  for (int k = 0; k <= 7; ++k) {
    // Only day and month names can be supplied by the system locale. Another line left empty fails
    // the comma count below, since each needs at least three.
    if (lines[k].isEmpty() && (k == 0 || k == 2)) {
      QStringList names;
      // Qt numbers Monday 1 to Sunday 7, while the list begins on Sunday, hence the order starting
      // at 7.
      if (k == 0)
        for (int d : {7, 1, 2, 3, 4, 5, 6}) names << titleCase(system.dayName(d, QLocale::LongFormat));
      else
        for (int m = 1; m <= 12; ++m) names << titleCase(system.monthName(m, QLocale::LongFormat));
      lines[k] = names.join(QLatin1Char(','));
    }
    if (lines[k].count(QLatin1Char(',')) != kSeparators[k])
      error += QStringLiteral("NewLanguageText(") + LineRule(k, false) + crlf;
  }
  // Written on success too, so an empty message tells the caller that the texts were accepted.
  if (ErrorReturn) *ErrorReturn = error;
  if (!error.isEmpty()) return false;
  // Lines beyond the eighth are dropped, and the texts go into the slot of the current language,
  // whichever that is.
  m_languageTexts[qBound(0, m_languageIndex, 5)] = lines.mid(0, 8);
  return true;
}

QString Calendar::GetMonthName(int isMonth) const {
  return ListItem(LanguageLine(MonthNames), (isMonth >= 1 && isMonth <= 12) ? isMonth : m_calMonth);
}

// Takes a date, a text with a date in the order day, month, year, or a number from 1 for Sunday to
// 7. The text "25-12-2024" gives Wednesday; whatever cannot be read gives an empty text.
QString Calendar::GetWeekdayName(const QVariant& isDayDate) const {
  int w = 0;
  if (isDayDate.typeId() == QMetaType::QDate || isDayDate.typeId() == QMetaType::QDateTime) {
    const QDate d = isDayDate.toDate();
    if (!d.isValid()) return QString();
    w = vbWeekday(d);
  } else {
    const QString text = isDayDate.toString();
    if (text.contains(QRegularExpression(QStringLiteral("[-/\\\\]")))) {
      const QStringList parts = text.trimmed().split(QRegularExpression(QStringLiteral("[-/\\\\]")));
      const QDate d = parts.size() == 3 ? QDate(parts[2].toInt(), parts[1].toInt(), parts[0].toInt()) : QDate();
      if (!d.isValid()) return QString();
      w = vbWeekday(d);
    } else {
      // Uses the number at the start of the text and ignores what follows, rounding halves to
      // even: "2.5" means 2 and "3.5" means 4. Without a number the 0 leads to an empty name.
      static const QRegularExpression number(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
      const auto m = number.match(text);
      w = m.hasMatch() ? roundEven(m.captured(0).trimmed().toDouble()) : 0;
    }
  }
  return (w >= 1 && w <= 7) ? ListItem(LanguageLine(DayNames), w) : QString();
}

// =====================================================================================
// Cells: selection and marks
// =====================================================================================
int Calendar::CellOfDay(int day) const {
  // Cells run eight to a row with the week number in column 0, so each full week passed adds one
  // more cell. With m_firstDayCell 10, day 10 gives p = 20 and base = 9; 11 / 7 adds 1, which
  // makes cell 21.
  const int p = m_firstDayCell + day;
  const int base = 8 * (m_firstDayCell / 8) + 1;
  return p + (p - base) / 7;
}

// Two uses in one: with index -1 it gives the first button under the point, up to lastIndex; with
// an index it tests that button alone and answers 0 for a hit and -1 for a miss. An empty
// rectangle is never hit, which is how hidden bars drop out.
int Calendar::HitButton(const std::array<ButtonRecord, 10>& table, const QPoint& point, int lastIndex, int index) {
  auto inside = [&point](const QRect& r) {
    return point.x() >= r.left() && point.x() < r.left() + r.width() && point.y() >= r.top() &&
           point.y() < r.top() + r.height();
  };
  if (index >= 0) return inside(table[index].rect) ? 0 : -1;
  for (int i = 0; i <= lastIndex; ++i)
    if (inside(table[i].rect)) return i;
  return -1;
}

bool Calendar::IsDaySel(int isDay) const {
  if (isDay < 1 || isDay > m_monthDays) return false;
  return m_cells[CellOfDay(isDay)].CellState == 3;
}

// Changes only the state of the cell; Refresh makes it visible. Days outside the month are
// ignored.
void Calendar::DaySelect(int isDay, bool onOff) {
  if (isDay < 1 || isDay > m_monthDays) return;
  m_cells[CellOfDay(isDay)].CellState = onOff ? 3 : 2;
}

// Sets or clears one of five marks of a day, kept as bits: mark 3 is the bit of value 4. The tip
// text is replaced either way, and the mark appears with the next drawing.
void Calendar::DayMarking(int isDay, int markIndex, bool onOff, const QString& tipText) {
  if (isDay < 1 || isDay > m_monthDays) return;
  markIndex = qBound(1, markIndex, 5);
  DayCell& c = m_cells[CellOfDay(isDay)];
  if (onOff) c.MarkBits |= 1 << (markIndex - 1);
  else c.MarkBits &= ~(1 << (markIndex - 1));
  c.MarkTips[markIndex] = tipText;
}

bool Calendar::IsDayMarked(int isDay, int markIndex) const {
  if (isDay < 1 || isDay > m_monthDays) return false;
  // Reads the copy taken at the last finished drawing, so a mark set by DayMarking is reported
  // only once it has been drawn.
  return m_shown[CellOfDay(isDay)].MarkBits & (1 << (qBound(1, markIndex, 5) - 1));
}

void Calendar::Refresh() { DrawCells(); }

void Calendar::SetMarkColors(int c1, int c2, int c3, int c4, int c5) { m_markColors = {0, c1, c2, c3, c4, c5}; }

void Calendar::ResetSelection() {
  for (int day = 1; day <= m_monthDays; ++day) {
    const int c = CellOfDay(day);
    m_cells[c].CellState = day == m_calDay ? 3 : 2;
    if (day == m_calDay) m_selectedCell = c;
  }
  DrawCells();
}

// Selects one whole column of days when c is a weekday header, otherwise the row of the week
// number c. Every other day of the month loses its selection.
void Calendar::SelectRowOrColumn(int c) {
  const bool header = m_cells[c].CellState == 0;
  for (int i = m_firstDayCell + 1; i <= CellOfDay(m_monthDays); ++i) {
    // Cells divisible by 8 hold the week numbers and must keep their state.
    if (i % 8 == 0) continue;
    const bool in = header ? (i % 8 == c % 8) : (i / 8 == c / 8);
    m_cells[i].CellState = in ? 3 : 2;
  }
  DrawCells();
}

// Moves one month on or back across the turn of the year. At January 1583 and December 9999 the
// arguments stay as they are; release compares them to learn whether the month really moved.
void Calendar::StepMonth(int& month, int& year, bool forward) {
  if (forward) {
    if (year == 9999 && month == 12) return;
    if (++month > 12) month = 1, ++year;
  } else {
    if (year == 1583 && month == 1) return;
    if (--month < 1) month = 12, --year;
  }
}

// =====================================================================================
// Layout and repaint
// =====================================================================================
void Calendar::ComputeLayout() {
  if (m_locked) return;
  const double w = width(), h = height();
  // At least 1, because hitIndex divides by the cell size. For a width of 351 the result is 349 /
  // 8 = 43.6, so 44.
  m_cellWidth = qMax(1, roundEven((w - 2) / 8));
  // Seven rows of cells, and each visible bar takes the height of two more. A height of 266 with
  // both bars gives (266 - 1 - 5) / 11 = 23.6, so 24.
  const int rows = 7 + (m_showNavigationBar ? 2 : 0) + (m_showInfoBar ? 2 : 0);
  m_cellHeight = qMax(1, roundEven((h - 1 - (m_showInfoBar ? 5 : 0)) / rows));
  // Centres a button of 42 pixels in the two rows of its bar: with cells 24 high, (48 - 42) / 2 =
  // 3. It turns negative when the cells are lower than 21.
  const int t = (2 * m_cellHeight - 42) / 2;
  auto box = [](int l, int top, int size) { return QRect(l, top, size, size); };
  if (m_showNavigationBar) {
    // Buttons 0 to 4 are today, month back, month forward, year forward and year back; release
    // acts on these numbers and DrawArrow uses 1 to 4 as directions.
    m_buttons[0].rect = box(0, t, 42);
    m_buttons[1].rect = box(42, t, 42);
    m_buttons[2].rect = box(84, t, 42);
    m_buttons[3].rect = box(roundEven(w - 85), t, 42);
    m_buttons[4].rect = box(roundEven(w - 43), t, 42);
    // The smaller form of the bar: the 26 pixel buttons move down by 8, half of 42 - 26, to stay
    // in line with the today button.
    if (m_showNavigationBar == 1) {
      m_buttons[1].rect = box(68, t + 8, 26);
      m_buttons[2].rect = box(94, t + 8, 26);
      m_buttons[3].rect = box(roundEven(w - 65), t + 8, 26);
      m_buttons[4].rect = box(roundEven(w - 39), t + 8, 26);
      m_buttons[0].rect = box(13, t, 42);
    }
  } else {
    for (int i = 0; i <= 4; ++i) m_buttons[i].rect = QRect();
  }
  if (m_showInfoBar) {
    const int bw = roundEven(w) / (m_showInfoBar == 1 ? 5 : 4);
    const int top = roundEven(h - t - 44);
    // Centres the four boxes. At a width of 351 each is 87 wide, so 3 pixels remain and the row
    // starts at 1.
    const int x0 = roundEven(w - 4 * bw) / 2;
    for (int row = 5; row <= 8; ++row) m_buttons[row].rect = QRect(x0 + (row - 5) * bw, top, bw, 44);
  } else {
    for (int i = 5; i <= 9; ++i) m_buttons[i].rect = QRect();
  }
}

// Cells are numbered row by row from the corner cell 0: cell 19 is column 3 of row 2. A visible
// navigation bar pushes the grid down by two rows.
QRect Calendar::cellRect(int c) const {
  const int top = (m_showNavigationBar ? 2 * m_cellHeight : 0) + (c / 8) * m_cellHeight;
  return QRect(m_cellWidth * (c % 8), top, m_cellWidth, m_cellHeight);
}

void Calendar::Repaint() {
  if (m_locked) return;
  // Marks belong to the days of the shown month: a repaint of the same month keeps
  // them, so the host's marks are not lost to a resize or a picked day.
  const bool sameMonth =
      m_builtYear == m_calYear && m_builtMonth == m_calMonth && m_builtFirstWeekDay == m_firstWeekDay;
  // Marks are saved by day, and before m_cells is cleared, because CellOfDay still works from the
  // old first cell and month length here.
  std::array<std::pair<int, std::array<QString, 6>>, 32> kept{};
  if (sameMonth)
    for (int day = 1; day <= m_monthDays; ++day)
      kept[day] = {m_cells[CellOfDay(day)].MarkBits, m_cells[CellOfDay(day)].MarkTips};
  m_cells = {};

  // Never smaller than one pixel, so that the image is valid and can be painted on.
  const QSize size = this->size().expandedTo(QSize(1, 1));
  m_background = QImage(size, QImage::Format_RGB32);
  m_background.fill(colour(BackColor()));
  QPainter p(&m_background);
  if (!m_picture.isNull()) p.drawPixmap(QRect(QPoint(0, 0), size), m_picture);

  m_monthDays = GetMonthDays();
  // The states are 0 weekday header, 1 day of another month, 2 day of the shown month, 3 selected
  // day, 4 the day-of-year corner and 5 week number.
  m_cells[0].CellState = 4;
  const QDate first(m_calYear, m_calMonth, 1);
  // Place of day 1 in its week, from 1. If the month begins on a Wednesday (4) and weeks on Monday
  // (2), (4 - 2 + 7) % 7 + 1 = 3.
  m_firstColumn = (vbWeekday(first) - m_firstWeekDay + 7) % 7 + 1;
  // Day 1 in the first two columns moves down a row, so at least two cells come before it. The
  // largest value is then 9, and 31 days end at place 39 of the 42.
  if (m_firstColumn <= 2) m_firstColumn += 7;
  // The number to which CellOfDay adds the day. At place 9 one more is added to pass the week
  // number in cell 16: 9 + 7 + 1 = 17, so day 1 is cell 18.
  m_firstDayCell = m_firstColumn + 7 + (m_firstColumn == 9 ? m_firstColumn % 8 : 0);
  const bool lowerLimit = m_calYear == 1583 && m_calMonth == 1;
  const bool upperLimit = m_calYear == 9999 && m_calMonth == 12;
  // First day shown from the previous month: with 31 days and day 1 at place 3, 31 - 1 = 30, so
  // the row starts 30, 31, 1. For January the argument 0 means January itself, which has 31 days
  // just like December.
  int prev = lowerLimit ? 0 : GetMonthDays(m_calMonth - 1) - (m_firstColumn - 2);
  if (m_picture.isNull() && GradientStyle() != 0)
    DrawGradient(p, QRect(QPoint(0, 0), size), BackColor(), GradientColor(), GradientStyle());
  WeekdayHeaders();

  // A day the month lacks moves to its last day, so that CalDay, CalMonth and CalYear
  // always name a real date; a picked last day stays on the last day.
  const int asked = (m_lastDayPicked || m_askedDay > m_monthDays) ? m_monthDays : m_askedDay;
  // Set before the day of the year, the cell states and the info bar below, since these read it.
  // m_askedDay itself is left alone, so a longer month can show the wanted day again.
  m_calDay = asked;
  m_cells[0].DayText = QString::number(DayOfYear()).leftJustified(3, QLatin1Char(' '));
  const QString blank = QStringLiteral("   ");
  auto text3 = [](int n) { return QString::number(n).leftJustified(3, QLatin1Char(' ')); };
  int day = 0, next = 1;
  for (int pos = 1; pos <= 42; ++pos) {
    // Adds one cell per full week to step over the week number column: place 7 is cell 15 and
    // place 8 is cell 17.
    const int c = 8 + pos + (pos - 1) / 7;
    DayCell& cell = m_cells[c];
    cell.CellState = 1;
    if (day == 0 && pos == m_firstColumn) day = 1;
    if (day == 0) {
      // Before January 1583 and after December 9999 there is nothing to show, so those cells stay
      // blank even when days of other months are wanted.
      cell.DayText = (CellOtherMonthView() && !lowerLimit) ? text3(prev) : blank;
      ++prev;
    } else if (day <= m_monthDays) {
      cell.DayText = text3(day);
      // After a rebuild the cell of m_calDay is the only selected one.
      cell.CellState = day == m_calDay ? 3 : 2;
      if (cell.CellState == 3) m_selectedCell = c;
      cell.LongText = ListItem(LanguageLine(DayNames), vbWeekday(QDate(m_calYear, m_calMonth, day)));
      ++day;
    } else {
      cell.DayText = (CellOtherMonthView() && !upperLimit) ? text3(next) : blank;
      ++next;
    }
  }
  if (sameMonth)
    for (int d = 1; d <= m_monthDays; ++d) {
      m_cells[CellOfDay(d)].MarkBits = kept[d].first;
      m_cells[CellOfDay(d)].MarkTips = kept[d].second;
    }
  m_builtYear = m_calYear;
  m_builtMonth = m_calMonth;
  m_builtFirstWeekDay = m_firstWeekDay;
  // Has to follow the loop above, because it reads the day numbers out of the finished cells.
  FillWeekNumbers();
  // The bars go into the backdrop, which lets DrawCells paint the cells again without drawing the
  // bars each time.
  DrawNavigationBar(p);
  DrawInfoBar(p);
  p.end();
  SetStepButtonTips();
  DrawCells();
}

// Week number for the configured first weekday, where week 1 is the first week with at least four
// days in the year. A date near new year may belong to the last week of the year before or to week
// 1 of the next.
int Calendar::weekNumber(int year, int month, int day) const {
  auto weekOne = [this](int y) {
    const QDate jan1(y, 1, 1);
    // Days between the start of the week and 1 January. For 2021 with weeks from Monday it is 4,
    // so week 1 starts on 4 January, and 1 January 2021 falls in week 53 counted from 30 December
    // 2019.
    const int offset = (vbWeekday(jan1) - m_firstWeekDay + 7) % 7;
    return offset <= 3 ? jan1.addDays(-offset) : jan1.addDays(7 - offset);
  };
  const QDate d(year, month, day);
  if (!d.isValid()) return 0;
  QDate start = weekOne(year);
  if (d < start) start = weekOne(year - 1);
  else if (d >= weekOne(year + 1)) start = weekOne(year + 1);
  return int(start.daysTo(d) / 7) + 1;
}

void Calendar::FillWeekNumbers() {
  for (int r = 1; r <= 6; ++r) {
    DayCell& w = m_cells[8 * r];
    w.CellState = 5;
    w.DayText = QStringLiteral("   ");
    int d = m_cells[8 * r + 1].DayText.trimmed().toInt();
    // When the row starts with a blank, as in a first row without days of other months, its last
    // cell supplies the day. If both are blank the row gets no number.
    if (d == 0) d = m_cells[8 * r + 7].DayText.trimmed().toInt();
    if (d == 0) continue;
    int m = m_calMonth, y = m_calYear;
    // A high number in the first two rows belongs to the month before, and a low one in the last
    // row to the month after. This matters only when such days are shown.
    if (CellOtherMonthView() && r <= 2 && d > 15) {
      if (--m < 1) m = 12, --y;
    } else if (CellOtherMonthView() && r == 6 && d < 16) {
      if (++m > 12) m = 1, ++y;
    }
    int n = weekNumber(y, m, d);
    // A 53 stays only if the day on the other side of new year is in week 53 too; otherwise that
    // day's number is used.
    if (n == 53) {
      int other = 53;
      if (m == 12 && y < 9999) other = weekNumber(y + 1, 1, 1);
      else if (m != 12 && y > 1582) other = weekNumber(y - 1, 12, 31);
      if (other != 53) n = other;
    }
    w.DayText = QString::number(n).leftJustified(3, QLatin1Char(' '));
    w.LongText = ListItem(LanguageLine(Miscellaneous), 2) + QLatin1Char(' ') + w.DayText;
  }
}

// Fills the header cells but draws nothing; the callers follow it with DrawCells or are on the way
// there.
void Calendar::WeekdayHeaders() {
  int d = m_firstWeekDay;
  for (int col = 1; col <= 7; ++col) {
    DayCell& c = m_cells[col];
    c.CellState = 0;
    c.LongText = ListItem(LanguageLine(DayNames), d);
    c.DayText = c.LongText.left(m_weekDayViewChar).leftJustified(3, QLatin1Char(' '));
    // Runs from 7 back to 1, so a week may start on any day.
    d = d % 7 + 1;
  }
}

// Builds the visible picture from the backdrop and the cells as they stand. It works out no dates,
// so a change of month or year needs Repaint.
void Calendar::DrawCells() {
  if (m_locked || m_background.isNull()) return;
  // Starting from a fresh copy removes whatever the mouse handlers drew into the old surface, such
  // as a pressed button or an enlarged day.
  m_surface = m_background;
  QPainter p(&m_surface);
  for (int c = 0; c < 56; ++c) {
    const QRect r = cellRect(c);
    // DrawCell, DrawMarks, the grid and the frame take their positions from the cells, so these
    // are filled in before anything is drawn there.
    m_cells[c].CellLeft = r.left();
    m_cells[c].CellTop = r.top();
    DrawCell(p, c, false, false);
    if (m_cells[c].MarkBits) DrawMarks(p, c);
  }
  // Redraws some cells with their background, so the grid and the frame have to come after it or
  // their lines would be painted over.
  MarkSelectedDay(p);
  DrawMonthCaption(p);
  DrawGrid(p);
  DrawFrame(p);
  p.end();
  finishDrawing();
}

// Ends each drawing into m_surface: the copy is what IsDayMarked answers from, and update() asks
// Qt for the paintEvent that shows the picture.
void Calendar::finishDrawing() {
  m_shown = m_cells;
  update();
}

// Style 1 runs from a on the left to b on the right and 3 from top to bottom; 2 and 4 are the same
// with the colours swapped. Style 0 paints nothing.
void Calendar::DrawGradient(QPainter& p, const QRect& r, int a, int b, int style) {
  if (style == 0) return;
  QColor c0 = colour(a), c1 = colour(b);
  if (style == 2 || style == 4) std::swap(c0, c1);
  const bool horizontal = style == 1 || style == 2;
  // A QRect's right and bottom are its last pixels, so one is added to span the full width or
  // height.
  QLinearGradient g(r.topLeft(), horizontal ? QPointF(r.right() + 1, r.top()) : QPointF(r.left(), r.bottom() + 1));
  g.setColorAt(0, c0);
  g.setColorAt(1, c1);
  p.fillRect(r, g);
}

void Calendar::DrawArrow(QPainter& p, int direction, int x, int y) {
  // Three corner points per direction: 1 points left, 2 right, 3 up and 4 down.
  static const int pts[5][6] = {
      {}, {0, 6, 12, 0, 12, 12}, {12, 6, 0, 0, 0, 12}, {7, 0, 13, 12, 0, 12}, {7, 12, 13, 1, 0, 1}};
  const int* q = pts[qBound(1, direction, 4)];
  QPainterPath path;
  path.moveTo(x + q[0], y + q[1]);
  path.lineTo(x + q[2], y + q[3]);
  path.lineTo(x + q[4], y + q[5]);
  path.closeSubpath();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillPath(path, colour(ArrowColor()));
  p.restore();
}

// The four borders of a raised or sunken edge, outer then inner (1 raised outer,
// 2 sunken outer, 4 raised inner, 8 sunken inner; 5 raised, 10 sunken).
void Calendar::DrawEdge(QPainter& p, const QRect& r, int edge) {
  const QPalette& pal = palette();
  const QColor light = pal.color(QPalette::Midlight), dark = pal.color(QPalette::Shadow);
  const QColor hilight = pal.color(QPalette::Light), shadow = pal.color(QPalette::Dark);
  // The second colour comes last and covers the corners at the top right and bottom left, which
  // the first two lines stop short of.
  auto frame = [&p](const QRect& q, const QColor& tl, const QColor& br) {
    p.setPen(tl);
    p.drawLine(q.left(), q.top(), q.right() - 1, q.top());
    p.drawLine(q.left(), q.top(), q.left(), q.bottom() - 1);
    p.setPen(br);
    p.drawLine(q.left(), q.bottom(), q.right(), q.bottom());
    p.drawLine(q.right(), q.top(), q.right(), q.bottom());
  };
  if (edge & 1) frame(r, light, dark);
  if (edge & 2) frame(r, shadow, hilight);
  const QRect inner = r.adjusted(1, 1, -1, -1);
  if (edge & 4) frame(inner, hilight, shadow);
  if (edge & 8) frame(inner, dark, light);
  if (edge & 16) frame(r.adjusted(2, 2, -2, -2), hilight, shadow);  // the caption box's bump
}

void Calendar::DrawButtonEdge(QPainter& p, int row, bool pressed, bool keepFace) {
  const QRect r = m_buttons[row].rect;
  if (r.isEmpty()) return;
  if (!keepFace) {
    // The face is copied one pixel down and to the right, which makes the button look pushed in.
    // copy() makes a separate image, so drawing it back over its own source is no problem.
    // keepFace skips this, or the face would wander a pixel further on each call.
    const QImage face = m_surface.copy(r.left() + 2, r.top() + 2, r.width() - 6, r.height() - 6);
    p.drawImage(r.left() + 3, r.top() + 3, face);
  }
  const int edge = Appearance() == 0 ? (pressed ? 10 : 5) : (pressed ? 8 : 4);
  DrawEdge(p, r, edge);
}

void Calendar::DrawInfoBar(QPainter& p) {
  if (m_showInfoBar == 0) return;
  const QRect r5 = m_buttons[5].rect, r8 = m_buttons[8].rect;
  // Entry 9 is the frame around the four boxes and not a button of its own; hit tests stop at 8.
  m_buttons[9].rect = QRect(QPoint(r5.left(), r5.top()), QPoint(r8.right(), r5.bottom()));
  const QRect r9 = m_buttons[9].rect;
  if (ButtonGradientStyle() != 0) DrawGradient(p, r9, ButtonColor(), ButtonGradientColor(), ButtonGradientStyle());
  else p.fillRect(r9.adjusted(2, 2, -2, -2), colour(ButtonColor()));
  DrawEdge(p, r9, Appearance() == 0 ? 5 : 4);
  // The tips put the dates in brackets, so the separators are changed while the four texts are
  // built and put back right after.
  m_infoSeparators = {QStringLiteral(" "), QStringLiteral("  ("), QStringLiteral(")")};
  const QDate shown(m_calYear, m_calMonth, qBound(1, m_calDay, GetMonthDays()));
  std::array<QPixmap, 9> pictures;
  // Months 1 to 3 give 1, months 4 to 6 give 2 and so on; for May, 4 / 3 + 1 = 2.
  m_buttons[5].text = GetQuarterInfo((m_calMonth - 1) / 3 + 1, &pictures[5]);
  m_buttons[6].text = GetSeasonInfo(SeasonOfShownDate(), &pictures[6]);
  m_buttons[7].text = GetMoonPhaseInfo(shown, &pictures[7]);
  m_buttons[8].text = GetZodiacInfo(ZodiacOfShownDate(), &pictures[8]);
  m_infoSeparators = {QStringLiteral(", "), QStringLiteral(", "), QString()};
  const int s = LockInfoBar() ? 4 : 1;
  for (int row = 5; row <= 8; ++row) {
    const QRect r = m_buttons[row].rect;
    const int right = r.left() + r.width() - 1, bottom = r.top() + r.height() - 1;
    // Only the first three boxes get a dividing line at their right side. A locked bar has shorter
    // lines that stay clear of the edge.
    if (row <= 7) {
      p.setPen(palette().color(QPalette::Dark));
      p.drawLine(right - 1, r.top() + s, right - 1, bottom - s);
      p.setPen(palette().color(QPalette::Light));
      p.drawLine(right, r.top() + s, right, bottom - s);
    }
    p.drawPixmap(r.left() + (r.width() - 32) / 2, r.top() + 5, 32, 32, pictures[row]);
  }
}

// =====================================================================================
// Cells and marks
// =====================================================================================
QColor Calendar::WeekdayForeColor(int weekday) const {
  // Weekdays count from 1, so the first entry is only a filler.
  static const Prop props[] = {Prop::CellForeColorSunday,  Prop::CellForeColorSunday,    Prop::CellForeColorMonday,
                               Prop::CellForeColorTuesday, Prop::CellForeColorWednesday, Prop::CellForeColorThursday,
                               Prop::CellForeColorFriday,  Prop::CellForeColorSaturday};
  if (weekday < 1 || weekday > 7) return QColor();
  return colour(m_values[int(props[weekday])].toInt());
}

// Draws one cell from its state, first the background and then the text. enlarged is the look
// under the mouse; highlighted colours the weekday header and the week number that belong to the
// selected day.
void Calendar::DrawCell(QPainter& p, int c, bool enlarged, bool highlighted) {
  if (c == 0 && !ShowDayOfYear()) return;
  const DayCell& cell = m_cells[c];
  // A selected cell is drawn one pixel smaller on each side.
  const int s = cell.CellState == 3 ? 1 : 0;
  const int x = roundEven(cell.CellLeft) + s, y = roundEven(cell.CellTop) + s;
  const int w = m_cellWidth - 2 * s, h = m_cellHeight - 2 * s;
  int style = 0;
  int back = 0;
  QColor fore;
  auto dayColour = [this](int dayNumber) {
    return WeekdayForeColor(vbWeekday(QDate(m_calYear, m_calMonth, qBound(1, dayNumber, GetMonthDays()))));
  };
  switch (cell.CellState) {
    case 0:
      style = CellHeaderStyle();
      back = CellHeaderBackColor();
      // A header takes the colour of its weekday from the cell three rows below (c + 24). That row
      // lies within the month wherever day 1 stands, so it holds a real day whichever weekday
      // comes first.
      fore = highlighted ? colour(CellSelectHeaderForeColor()) : dayColour(m_cells[c + 24].DayText.trimmed().toInt());
      break;
    case 1:
      style = CellOtherMonthStyle();
      back = CellOtherMonthBackColor();
      fore = colour(CellOtherMonthForeColor());
      break;
    case 2:
      style = CellDaysStyle();
      back = CellDaysBackColor();
      fore = dayColour(cell.DayText.trimmed().toInt());
      break;
    case 3:
      style = CellSelectStyle();
      back = CellSelectBackColor();
      fore = colour(CellSelectForeColor());
      break;
    case 4:
      style = CellDayOfYearStyle();
      back = CellDayOfYearBackColor();
      fore = colour(CellDayOfYearForeColor());
      break;
    default:
      style = CellHeaderStyle();
      back = CellHeaderBackColor();
      fore = colour(highlighted ? CellSelectHeaderForeColor() : WeekNumberForeColor());
      break;
  }
  switch (style) {
    // No fill of its own: the patch of the backdrop is put back, which wipes out the old text. The
    // outermost pixels are left out.
    case 0: {
      const QRect inner(roundEven(cell.CellLeft) + 1, roundEven(cell.CellTop) + 1, m_cellWidth - 2, m_cellHeight - 2);
      p.drawImage(inner.topLeft(), m_background, inner);
      break;
    }
    // The edged styles, 4 sunken and 5 raised, take the button colour and not the cell's own
    // background colour.
    case 4:
    case 5:
      p.fillRect(x, y, w, h, colour(ButtonColor()));
      DrawCellEdge(p, x, y, x + w, y + h, style);
      break;
    case 6: p.fillRect(x + 1, y + 1, w - 2, h - 2, colour(back)); break;
    case 1:
    case 2:
    case 3: {
      // Styles 1 to 3 have fixed fills, so they also replace the text colour below: black on the
      // light grey of style 3, white on the other two.
      static const QColor fills[] = {QColor(0, 0, 255), QColor(128, 128, 128), QColor(192, 192, 192)};
      p.fillRect(x + 1, y + 1, w - 2, h - 2, fills[style - 1]);
      p.setPen(Qt::white);
      p.setBrush(Qt::NoBrush);
      p.drawRect(x, y, w - 2, h - 2);
      fore = style == 3 ? QColor(Qt::black) : QColor(Qt::white);
      break;
    }
    default: break;
  }
  // Texts are padded to three characters; a blank cell ends here with only its background drawn.
  const QString text = cell.DayText.trimmed();
  if (text.isEmpty()) return;
  QFont f = font();
  f.setPointSizeF(m_baseFontSize + (enlarged ? 3 : 0));
  p.setFont(f);
  const QFontMetrics fm(f);
  p.setPen(fore);
  if (cell.CellState == 0 || cell.CellState == 5) {
    const int tx = x + (w - fm.horizontalAdvance(text)) / 2;
    const int ty = y + (h - fm.height()) / 2;
    p.drawText(tx, ty + fm.ascent(), text);
  } else {
    // Day numbers start one letter's width from the left and half a line down, while headers and
    // week numbers are centred; this leaves the lower edge to the marks.
    p.drawText(x + fm.horizontalAdvance(QLatin1Char('o')), y + fm.height() / 2 + fm.ascent(), text);
  }
}

void Calendar::DrawCellEdge(QPainter& p, int l, int t, int r, int b, int kind) {
  p.fillRect(l + 2, t + 2, r - l - 4, b - t - 4, colour(ButtonColor()));
  const int edge = Appearance() == 0 ? (kind == 4 ? 10 : 5) : (kind == 4 ? 2 : 1);
  // r and b are the first pixels outside the cell, so one is taken off to get the corner QRect
  // expects.
  DrawEdge(p, QRect(QPoint(l, t), QPoint(r - 1, b - 1)), edge);
}

// Draws the marks as small bars in five equal slots along the bottom of the cell, with mark 1 at
// the far right. A cell 44 wide and 24 high has slots of 35 / 5 = 7 pixels and bars 2 high.
// Without marks it draws nothing.
void Calendar::DrawMarks(QPainter& p, int c) {
  const DayCell& cell = m_cells[c];
  const int mw = roundEven((m_cellWidth - 9) / 5.0);
  const int mh = roundEven(m_cellHeight / 10.0);
  const int x0 = roundEven(cell.CellLeft + 3);
  const int y = roundEven(cell.CellTop + m_cellHeight - mh - 4);
  for (int k = 1; k <= 5; ++k)
    if (cell.MarkBits & (1 << (k - 1))) p.fillRect(x0 + (5 - k) * mw, y, mw, mh, colour(m_markColors[k]));
}

// Style 1 draws the full grid, 3 only the horizontal lines, 4 only the vertical ones, and 2 only
// the lines around days of the shown month.
void Calendar::DrawGrid(QPainter& p) {
  const int style = GridStyle();
  if (style == 0) return;
  p.setPen(colour(GridColor()));
  // With frame style 1 the lines stop short of the frame: by 6 pixels at the right end and by 2 at
  // the others.
  const int a = FrameStyle() == 1 ? 6 : 0, b = a / 3;
  const int W = m_cellWidth, H = m_cellHeight;
  auto L = [this](int c) { return roundEven(m_cells[c].CellLeft); };
  auto T = [this](int c) { return roundEven(m_cells[c].CellTop); };
  if (style == 1 || style == 3)
    for (int r = 17; r <= 49; r += 8) p.drawLine(L(r) + 1 + b, T(r), L(r + 6) + W - a, T(r + 6));
  if (style == 1 || style == 4)
    for (int c = 9; c <= 14; ++c) p.drawLine(L(c) + W, T(c) + 1 + b, L(c + 40) + W, T(c + 40) + H - b);
  if (style == 1 && FrameStyle() == 2) p.drawLine(L(7) + W, T(7), L(55) + W, T(55) + H + 1);
  if (style == 2) {
    const int e = CellOfDay(m_monthDays);
    for (int r = 17; r <= 41; r += 8) {
      // If the row begins with a day of another month, the line starts about one cell further
      // right.
      const int k = m_cells[r].CellState == 1 ? W - 1 - b : 0;
      p.drawLine(L(r) + 1 + b + k, T(r), L(r + 6) + W - a, T(r + 6));
    }
    // The line above the last row ends under the month's last day when that day is in the fifth
    // week; otherwise it runs to cell 55, the end of the row.
    const int f = e < 48 ? e : 55, g = e > 46 ? a + 1 : 0;
    p.drawLine(L(49) + 1 + b, T(49), L(f) + W + 1 - g, T(55));
    for (int c = 9; c <= 14; ++c) {
      const int k = m_cells[c + 1].CellState == 1 ? H - b : 0;
      // Finds where a vertical line ends: at the top of the fifth week if the month is over before
      // that cell, else at the top of the sixth, and v adds one more cell when the month reaches
      // into the sixth week.
      const int u = c + 32 > e ? c + 32 : c + 40;
      const int v = c + 40 <= e ? H - b : 0;
      p.drawLine(L(c) + W, T(c) + 1 + b + k, L(c + 40) + W, T(u) + v);
    }
  }
}

// Draws three lines, not a full box: below the weekday headers, below the last row, and to the
// right of the week numbers. Style 1 sets the ends in by a few pixels.
void Calendar::DrawFrame(QPainter& p) {
  if (FrameStyle() == 0) return;
  const int f = FrameStyle() == 1 ? 8 : 0;
  const int W = m_cellWidth, H = m_cellHeight;
  p.setPen(colour(FrameColor()));
  const int t0 = roundEven(m_cells[0].CellTop), t49 = roundEven(m_cells[49].CellTop),
            l7 = roundEven(m_cells[7].CellLeft);
  p.drawLine(f, t0 + H, l7 + W - f / 2, t0 + H);
  p.drawLine(W, t0 + f, W, t49 + H);
  p.drawLine(f, t49 + H, l7 + W - f / 2, t49 + H);
}

// =====================================================================================
// Navigation bar, today button, selected-day marker
// =====================================================================================
void Calendar::DrawNavigationBar(QPainter& p) {
  // Draws the five buttons and the empty caption box. The month's name comes later, in
  // DrawMonthCaption, so that DrawCells can redraw it alone.
  if (m_showNavigationBar == 0) return;
  for (int i = 0; i <= 4; ++i) {
    const QRect r = m_buttons[i].rect;
    if (ButtonGradientStyle() != 0) DrawGradient(p, r, ButtonColor(), ButtonGradientColor(), ButtonGradientStyle());
    else p.fillRect(r.left(), r.top(), r.width() - 2, r.width() - 2, colour(ButtonColor()));
    DrawEdge(p, r, Appearance() != 0 ? 4 : 5);
    if (i == 0) {
      p.drawPixmap(r.left() + 5, r.top() + 5, 32, 32, icon(QStringLiteral("today"), 0));
    } else {
      const int d = (r.width() - 12) / 2;
      // The button's number doubles as the arrow's direction, so 3 (year forward) points up and 4
      // (year back) points down.
      DrawArrow(p, i, r.left() + d, r.top() + d);
    }
  }
  const QRect b1 = m_buttons[1].rect, b2 = m_buttons[2].rect, b3 = m_buttons[3].rect;
  // The room left between the month buttons and the year buttons; DrawMonthCaption centres its
  // text in it.
  m_captionArea = QRect(QPoint(b2.left() + b2.width(), b1.top()),
                        QPoint(b3.left() - 1, b1.top() + b1.height() - 1 + (LabelBorderStyle() == 2 ? 1 : 0)));
  // Edge bits for DrawEdge by label border style: 10 is sunken, 5 raised, and 22 (2 + 4 + 16) adds
  // the bump. The second set leaves out the outer line of the first two.
  static const int flat[] = {10, 5, 22}, raised[] = {8, 4, 22};
  const int lbs = qBound(0, LabelBorderStyle(), 2);
  const int edge = Appearance() == 0 ? flat[lbs] : raised[lbs];
  if (LabelBackStyle() == 1) p.fillRect(m_captionArea.adjusted(1, 1, -2, -2), colour(LabelBackColor()));
  DrawEdge(p, m_captionArea, edge);
  DrawTodayButton(p);
}

void Calendar::DrawMonthCaption(QPainter& p) {
  if (m_showNavigationBar == 0 || m_captionArea.isEmpty()) return;
  QFont f = font();
  f.setPointSizeF(m_baseFontSize + 2);
  f.setBold(LabelFontBold());
  const int w = m_captionArea.width();
  // The ninth month serves as the measure for the width, so the font size does not jump from month
  // to month within a year.
  const QString probe = ListItem(LanguageLine(MonthNames), 9) + QLatin1Char(' ') + QString::number(m_calYear);
  double remembered = -1;
  while (QFontMetrics(f).horizontalAdvance(probe) > w - 4) {
    // Stops at one point, or when the font did not take the smaller size, so a very narrow box
    // cannot keep the loop running.
    if (f.pointSizeF() == remembered || f.pointSizeF() <= 1) break;
    remembered = f.pointSizeF();
    f.setPointSizeF(f.pointSizeF() - 1);
  }
  const QString caption = DayMonthText(ListItem(LanguageLine(MonthNames), m_calMonth), QString::number(m_calYear));
  const QFontMetrics fm(f);
  p.setFont(f);
  p.setPen(colour(LabelForeColor()));
  const int x = m_captionArea.left() + (w - fm.horizontalAdvance(caption)) / 2;
  const int y = m_captionArea.top() + (m_captionArea.height() - fm.height()) / 2 - 1;
  p.drawText(x, y + fm.ascent(), caption);
}

// Prints the current day's number on the today icon and sets the button's tip. It asks for today's
// date itself, so a Repaint after midnight is enough to bring it up to date.
void Calendar::DrawTodayButton(QPainter& p) {
  const QRect r = m_buttons[0].rect;
  if (r.isEmpty()) return;
  p.drawPixmap(r.left() + 5, r.top() + 5, 32, 32, icon(QStringLiteral("today"), 0));
  const int day = Today().day();
  const QString two = day < 10 ? QStringLiteral(" ") + QString::number(day) : QString::number(day);
  // The number is printed on a scratch picture and copied row by row, each row a little
  // further right, so that it stands slanted on the icon's page.
  QImage scratch(18, 18, QImage::Format_ARGB32);
  scratch.fill(Qt::transparent);
  {
    QPainter q(&scratch);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setBold(true);
    f.setPixelSize(13);
    q.setFont(f);
    q.setPen(QColor(0, 0, 128));
    const QFontMetrics fm(f);
    int x = (18 - fm.horizontalAdvance(two)) / 2;
    for (const QChar ch : two) {
      q.drawText(x, fm.ascent(), QString(ch));
      // Sets the digits one pixel closer together than the font would.
      x += fm.horizontalAdvance(ch) - 1;
    }
  }
  for (int row = 2; row <= 16; ++row)
    p.drawImage(QRect(r.left() + 10 + roundEven(row * 0.53), r.top() + 14 + row - 2, 17, 1), scratch,
                QRect(0, row, 18, 1));
  QString tip = FormatDate(Today(), true);
  if (!tip.isEmpty()) tip[0] = tip[0].toUpper();
  m_buttons[0].text = ListItem(LanguageLine(Miscellaneous), 5) + QLatin1Char(' ') + tip;
}

// Tips for the four arrows. The month arrows name a year only when the step leaves the shown one:
// "December 2023" back from January 2024, but just "January" back from February. At either end of
// the range the calendar's limit text appears instead.
void Calendar::SetStepButtonTips() {
  const QString misc = LanguageLine(Miscellaneous), months = LanguageLine(MonthNames);
  auto name = [&months](int m) { return ListItem(months, m); };
  const int m = m_calMonth, y = m_calYear;
  if (y == 1583 && m == 1) m_buttons[1].text = ListItem(misc, 3);
  else m_buttons[1].text = m == 1 ? name(12) + QLatin1Char(' ') + QString::number(y - 1) : name(m - 1);
  if (y == 9999 && m == 12) m_buttons[2].text = ListItem(misc, 4);
  else m_buttons[2].text = m == 12 ? name(1) + QLatin1Char(' ') + QString::number(y + 1) : name(m + 1);
  m_buttons[3].text = y == 9999 ? ListItem(misc, 4) : name(m) + QLatin1Char(' ') + QString::number(y + 1);
  m_buttons[4].text = y == 1583 ? ListItem(misc, 3) : name(m) + QLatin1Char(' ') + QString::number(y - 1);
}

// Moves the highlight from the previously selected day to the wanted one, together with its
// weekday header and week number. It also sets m_calDay and the corner cell, so it is more than a
// drawing step.
void Calendar::MarkSelectedDay(QPainter& p) {
  if (!SelectedDayMark()) return;
  // The header and week number highlighted last time are drawn plain again; 0 means that none was
  // highlighted yet.
  if (m_headerMarkCell) DrawCell(p, m_headerMarkCell, false, false);
  if (m_weekMarkCell) DrawCell(p, m_weekMarkCell, false, false);
  const int last = CellOfDay(m_monthDays);
  // In multiple selection the days the user picked stay as they are; the marker only
  // shows the day asked for.
  const bool single = m_selectionType == 0;
  // Gives the old cell its ordinary state back. After a change of month it may lie beyond the last
  // day, and then it counts as a day of another month.
  if (single) m_cells[m_selectedCell].CellState = m_selectedCell > last ? 1 : 2;
  // Only real day cells are redrawn; row 0 and column 0 hold headers and week numbers.
  if (m_selectedCell >= 9 && m_selectedCell % 8 != 0) {
    DrawCell(p, m_selectedCell, false, false);
    DrawMarks(p, m_selectedCell);
  }
  m_selectedCell = (m_lastDayPicked || m_askedDay > m_monthDays) ? last : CellOfDay(m_askedDay);
  DayCell& sel = m_cells[m_selectedCell];
  if (single) sel.CellState = 3;
  DrawCell(p, m_selectedCell, false, false);
  DrawMarks(p, m_selectedCell);
  // The ring is at most 32 pixels, and in lower cells 2 more than the cell height: 24 gives 26. It
  // is centred and so may reach slightly beyond the cell.
  const int s = m_cellHeight < 32 ? m_cellHeight + 2 : 32;
  p.drawPixmap(roundEven(sel.CellLeft) + (m_cellWidth - s) / 2, roundEven(sel.CellTop) + (m_cellHeight - s) / 2, s, s,
               icon(QStringLiteral("marker"), 0));
  m_calDay = sel.DayText.trimmed().toInt();
  // From the cell number: cell 21 has its header in column 21 % 8 = 5 and its week number in cell
  // 21 / 8 * 8 = 16.
  m_headerMarkCell = m_selectedCell % 8;
  m_weekMarkCell = (m_selectedCell / 8) * 8;
  DrawCell(p, m_headerMarkCell, false, true);
  DrawCell(p, m_weekMarkCell, false, true);
  if (ShowDayOfYear()) {
    const int n = DayOfYear();
    m_cells[0].DayText = QString::number(n).leftJustified(3, QLatin1Char(' '));
    QString label = ListItem(LanguageLine(Miscellaneous), 1) + QLatin1Char(' ') + QString::number(m_calYear);
    const int hash = label.indexOf(QLatin1Char('#'));
    // The text may place the day's number anywhere by its "#", as word order differs between
    // languages.
    if (hash >= 0) label.replace(hash, 1, QString::number(n));
    m_cells[0].LongText = label;
    DrawCell(p, 0, false, false);
  }
}

// =====================================================================================
// Pictures
// =====================================================================================
QPixmap Calendar::icon(const QString& kind, int n) const {
  // Icons are drawn here and not loaded. n counts from 1 for moon phase, quarter, season and sign,
  // and is ignored for "today" and "marker".
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (kind == QLatin1String("today")) {
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 4.5, 25, 24));
    p.fillRect(QRectF(4, 5, 24, 6), QColor(200, 40, 40));
    p.setBrush(QColor(90, 90, 90));
    for (int x : {9, 22}) p.drawEllipse(QPointF(x, 4), 1.5, 1.5);
  } else if (kind == QLatin1String("marker")) {
    p.setPen(QPen(QColor(200, 0, 0, 200), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 4, 26, 24));
  } else if (kind == QLatin1String("moon")) {
    p.setPen(QColor(80, 80, 80));
    p.setBrush(QColor(40, 40, 60));
    p.drawEllipse(QRectF(4, 4, 24, 24));
    p.setBrush(QColor(250, 240, 170));
    if (n == 3) {
      p.drawEllipse(QRectF(4, 4, 24, 24));
    } else if (n == 2 || n == 4) {
      p.setPen(Qt::NoPen);
      // Angles are in sixteenths of a degree and run anticlockwise: from -90 the right half is lit
      // for the first quarter, from 90 the left half for the last. New moon keeps the dark disc
      // drawn before.
      p.drawPie(QRectF(4, 4, 24, 24), n == 2 ? -90 * 16 : 90 * 16, 180 * 16);
    }
  } else if (kind == QLatin1String("quarter")) {
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(4, 4, 24, 24));
    p.setBrush(QColor(70, 110, 200));
    // The negative sweep runs clockwise from the top, one quarter of the disc per quarter of the
    // year: 270 degrees for the third.
    p.drawPie(QRectF(4, 4, 24, 24), 90 * 16, -90 * 16 * n);
  } else if (kind == QLatin1String("season")) {
    static const QColor colours[] = {{}, {90, 180, 70}, {250, 200, 40}, {210, 110, 30}, {150, 200, 240}};
    p.setPen(colours[n].darker(140));
    p.setBrush(colours[n]);
    p.drawEllipse(QRectF(5, 5, 22, 22));
  } else {  // zodiac
    p.setPen(QColor(90, 60, 140));
    p.setBrush(QColor(235, 225, 250));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    QFont f;
    f.setPixelSize(16);
    p.setFont(f);
    // The zodiac signs stand in a row in Unicode from 0x2648, Aries, so n = 1 to 12 picks them in
    // order.
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QString(QChar(0x2648 + n - 1)));
  }
  return pm;
}

QColor Calendar::colour(int ole) const { return oleRgb(ResolveColor(ole)); }

// Turns a stored colour into plain red, green and blue values. Without the top bit it is its own
// low 24 bits; with it, the low byte names a system colour. Names above 0x1E give -1, which
// colour() shows as white; those without a case of their own use the window colour.
int Calendar::ResolveColor(int ole) const {
  const quint32 v = quint32(ole);
  if (!(v & 0x80000000u)) return v & 0xFFFFFF ? int(v & 0xFFFFFF) : 0;
  QColor c;
  switch (v & 0xFF) {
    case 0x05: c = palette().color(QPalette::Base); break;
    case 0x08: c = palette().color(QPalette::Text); break;
    case 0x0F: c = palette().color(QPalette::Button); break;
    case 0x10: c = palette().color(QPalette::Dark); break;
    case 0x12: c = palette().color(QPalette::ButtonText); break;
    case 0x14: c = palette().color(QPalette::Light); break;
    default:
      if ((v & 0xFF) > 0x1E) return -1;
      c = palette().color(QPalette::Window);
  }
  return c.red() | (c.green() << 8) | (c.blue() << 16);
}

// =====================================================================================
// Mouse, size, timer
// =====================================================================================
int Calendar::hitIndex(const QPointF& pos) const {
  // Converts a position to a cell number, or -1 outside the grid. With cells of 44 by 24 and a
  // navigation bar, the point (100, 80) is column 2 of row 3: 2 + 24 - 16 = 10, as the bar takes
  // up two rows, 16 numbers.
  const int col = roundEven(pos.x()) / m_cellWidth;
  if (col > 7 || pos.x() < 0 || pos.y() < 0) return -1;
  const int index = col + (roundEven(pos.y()) / m_cellHeight) * 8 - (m_showNavigationBar ? 16 : 0);
  // Points in the navigation bar come out negative and those in the info bar above 55, so both
  // count as outside.
  return (index >= 0 && index <= 55) ? index : -1;
}

void Calendar::SetToolTip(const QString& text) {
  if (ShowToolTipText() && !text.isEmpty()) setToolTip(QLatin1Char(' ') + text + QLatin1Char(' '));
  else setToolTip(QString());
}

void Calendar::mousePressEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  m_lastMouseButton = button;
  // Kept for mouseDoubleClickEvent, which replays a release with them.
  m_lastPos = event->position();
  m_dayPicked = false;
  // Number handed to the DayClick signal: 1 left, 2 right, 4 for the others. The shift value below
  // adds 1 for Shift, 2 for Ctrl and 4 for Alt, so Ctrl with Shift is 3.
  int vbButton = button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 4;
  const Qt::KeyboardModifiers mods = event->modifiers();
  int shift =
      (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0) | (mods & Qt::AltModifier ? 4 : 0);
  const int index = hitIndex(event->position());
  if (index < 0) {
    if (button != Qt::LeftButton) return;
    // With a locked info bar only the five navigation buttons can be pressed.
    m_pressedButton = HitButton(m_buttons, event->position().toPoint(), LockInfoBar() ? 4 : 8, -1);
    if (m_pressedButton >= 0) {
      // The pressed look goes only into m_surface; the backdrop keeps the raised button, so the
      // next full drawing restores it.
      QPainter p(&m_surface);
      DrawButtonEdge(p, m_pressedButton, true, false);
      p.end();
      update();
      m_barsRestored = false;
      m_pressInside = true;
      // Only marks the press as open: the action follows in release, and only if the mouse is then
      // still inside.
      m_pressPending = true;
    }
    return;
  }
  m_pressedCell = index;
  m_pressedButton = -1;
  DayCell& cell = m_cells[index];
  const int state = cell.CellState;
  int d = cell.DayText.trimmed().toInt();
  bool cancel = false;
  if (state == 4) return;
  if (state == 1) {
    if (!CellOtherMonthView() || d == 0) return;
    int month = m_calMonth, year = m_calYear;
    // Days of the next month have low numbers and those of the previous one high numbers, so 15 is
    // enough to tell the direction.
    StepMonth(month, year, d <= 15);
    emit DayClick(vbButton, shift, d, month, cancel);
    // A slot can stop the change of month by setting cancel; buttons other than the left only
    // report the click.
    if (cancel || button != Qt::LeftButton) return;
    // The day is taken at the release, and only when the month really changes.
    m_pendingDay = d;
    // Treated as a press on the month arrow of the same direction, so release steps the month and
    // then takes m_pendingDay as the day.
    m_pressedButton = d <= 15 ? 2 : 1;
    m_monthChangePending = m_pressInside = m_pressPending = true;
    m_lastDayPicked = false;
    return;
  }
  if (state == 2 || state == 3) {
    emit DayClick(vbButton, shift, d, m_calMonth, cancel);
    if (cancel) return;
  }
  QPainter p(&m_surface);
  if (m_selectionType == 0) {
    if ((state == 2 || state == 3) && index != m_selectedCell && button == Qt::LeftButton) {
      // The old day has to be drawn again without selection before the new one takes over
      // m_selectedCell, or both would look selected.
      m_cells[m_selectedCell].CellState = 2;
      DrawCell(p, m_selectedCell, false, false);
      DrawMarks(p, m_selectedCell);
      cell.CellState = 3;
      m_calDay = d;
      m_selectedCell = index;
      m_askedDay = d;
      m_dayPicked = true;
      // Picking the last day means the end of the month from then on: after 30 April the next
      // month shows 31 May.
      m_lastDayPicked = d == m_monthDays;
      DrawCell(p, index, false, false);
      DrawMarks(p, index);
      p.end();
      finishDrawing();
      emit SelChanged();
    } else if (index == m_selectedCell && (state == 2 || state == 3)) {
      p.end();
      bool again = false;
      emit DayClick(vbButton, shift, d, m_calMonth, again);
    }
    return;
  }
  if (button != Qt::LeftButton) return;
  if (state == 0 || state == 5) {
    // SelectRowOrColumn leads to DrawCells, which opens its own painter on m_surface, and Qt
    // allows only one on an image at a time.
    p.end();
    SelectRowOrColumn(index);
  } else {
    // In multiple selection a click switches the one day on or off and leaves the others alone.
    cell.CellState = state == 2 ? 3 : 2;
    m_calDay = d;
    DrawCell(p, index, false, false);
    DrawMarks(p, index);
    p.end();
    finishDrawing();
  }
  emit SelChanged();
}

void Calendar::mouseMoveEvent(QMouseEvent* event) {
  if (m_surface.isNull()) return;
  QPainter p(&m_surface);
  // Before the first hover there is no cell to restore, so the selected one stands in.
  if (m_hoverCell == 0) m_hoverCell = m_selectedCell;
  if (m_hoverCell > 0) {
    // The cell left behind is drawn again at its normal size.
    DrawCell(p, m_hoverCell, false, false);
    if (m_cells[m_hoverCell].MarkBits) DrawMarks(p, m_hoverCell);
  }
  QString tip;
  const QPointF pos = event->position();
  const int index = hitIndex(pos);
  if (index >= 0) {
    tip = m_cells[index].LongText;
    if (index > 8 && index % 8 != 0) {
      DrawCell(p, index, true, false);
      DrawMarks(p, index);
      m_hoverCell = index;
      if (m_cells[index].CellState == 1) {
        // The days before the month reach at most to cell 17 and those after it start at cell 43
        // at the earliest, so 19 separates the two.
        int m = index > 19 ? m_calMonth + 1 : m_calMonth - 1;
        const bool otherYear = m < 1 || m > 12;
        // Wraps the month number: 13 becomes 1 and 0 becomes 12.
        m = (m + 11) % 12 + 1;
        tip = CellOtherMonthView() ? GetMonthName(m) : QString();
        if (otherYear) tip += QLatin1Char(' ') + QString::number(index > 19 ? m_calYear + 1 : m_calYear - 1);
      } else if (m_cells[index].MarkBits) {
        const QPoint at = pos.toPoint();
        if (m_surface.rect().contains(at)) {
          // The mark under the mouse is recognised by the colour of the pixel, so of two marks
          // with the same colour the lower number supplies the tip. The cell and its marks were
          // drawn just above, so the surface is current.
          const QRgb px = m_surface.pixel(at) & 0xFFFFFF;
          for (int k = 1; k <= 5; ++k)
            if (colour(m_markColors[k]).rgb() == (px | 0xFF000000u)) {
              tip = m_cells[index].MarkTips[k];
              break;
            }
        }
      }
    }
  } else {
    const int n = LockInfoBar() ? 4 : 8;
    const QPoint at = pos.toPoint();
    m_pressInside =
        m_pressedButton >= 0 ? HitButton(m_buttons, at, n, m_pressedButton) == 0 : HitButton(m_buttons, at, n, -1) >= 0;
    // The held button goes up and down as the mouse leaves and re-enters it. Its face is shifted
    // again only if the bars were redrawn in the meantime.
    if (m_pressPending && m_pressedButton >= 0 && !m_monthChangePending)
      DrawButtonEdge(p, m_pressedButton, m_pressInside, !m_barsRestored);
    // Checks all nine buttons, so a locked info bar still shows its tips.
    const int under = HitButton(m_buttons, at, 8, -1);
    if (under >= 0) tip = m_buttons[under].text;
    m_barsRestored = false;
    if (!m_pressInside && m_pressPending) {
      m_barsRestored = true;
      DrawNavigationBar(p);
      DrawInfoBar(p);
    }
  }
  if (!m_monthChangePending) MarkSelectedDay(p);
  SetToolTip(tip);
  // Redrawn cells may cover parts of the lines, so the grid and the frame are drawn again on top.
  DrawGrid(p);
  DrawFrame(p);
  p.end();
  finishDrawing();
}

void Calendar::mouseReleaseEvent(QMouseEvent* event) { release(event->button(), event->position()); }

// Completes what the press began, for a real release as well as for a double click. An open press
// on a button or on a day of another month runs its action; a freshly picked day only refreshes
// the info bar and reports the date.
void Calendar::release(Qt::MouseButton button, const QPointF&) {
  if (m_pressPending) {
    // Both flags are cleared before any signal goes out or events are processed below, so that
    // nothing run from there finds the same press still open.
    m_pressPending = false;
    const bool monthChange = m_monthChangePending;
    m_monthChangePending = false;
    if (button == Qt::LeftButton && m_pressInside) {
      const QDate today = Today();
      switch (m_pressedButton) {
        case 0:
          // Day and month are set directly and the year through its setter, so the three changes
          // cause a single repaint.
          m_calDay = m_askedDay = today.day();
          m_calMonth = today.month();
          m_lastDayPicked = false;
          setCalYear(today.year());
          break;
        case 1:
        case 2: {
          int month = m_calMonth, year = m_calYear;
          StepMonth(month, year, m_pressedButton == 2);
          // At the ends of the range the month does not move, and then the clicked day is not
          // taken over.
          if (monthChange && (month != m_calMonth || year != m_calYear)) m_calDay = m_askedDay = m_pendingDay;
          m_calMonth = month;
          m_calYear = year;
          changed("CalMonth");
          changed("CalYear");
          Repaint();
          break;
        }
        case 3: setCalYear(m_calYear + 1); break;
        case 4: setCalYear(m_calYear - 1); break;
        default: break;
      }
      SetStepButtonTips();
      if (m_pressedButton > -1) {
        if (m_pressedButton > 4) {
          Repaint();
          // Lets the raised button reach the screen before ButtonClick, whose slot may take a
          // while.
          QApplication::processEvents();
        }
        emit ButtonClick(m_pressedButton);
      }
    } else if (m_pressedButton >= 0 && m_pressedButton <= 8) {
      Repaint();  // the pressed face goes back up
    }
    // Sent after every completed press, also when the mouse was let go outside the button.
    emit DateChanged(m_pressedButton);
  } else if (m_dayPicked) {
    // Season, moon and sign depend on the day, while the press redrew only the two cells involved.
    if (m_showInfoBar) Repaint();
    int id = m_pressedButton;
    emit DateChanged(id);
  }
}

void Calendar::mouseDoubleClickEvent(QMouseEvent*) {
  // Qt delivers the second press of a quick pair as a double click and not as a press. Reopening
  // the last press and releasing it makes two fast clicks on an arrow step twice.
  m_pressPending = true;
  release(m_lastMouseButton, m_lastPos);
  // Reported only for a cell that is selected, so not for headers, week numbers or days of another
  // month.
  if (m_pressedCell >= 0 && m_pressedCell < 56 && m_cells[m_pressedCell].CellState == 3) {
    int day = m_cells[m_pressedCell].DayText.trimmed().toInt();
    emit DayDblClick(day);
  }
}

// Runs every second but acts only when the date has changed since the last tick. A view that stood
// on the day just ended moves on to the new one, so 31 May becomes 1 June.
void Calendar::tmrIsOtherDay_Timer() {
  const QDate today = Today();
  if (today == m_storedToday) return;
  m_storedToday = today;
  const int selectedDay = m_cells[m_selectedCell].DayText.trimmed().toInt();
  const QDate selected(m_calYear, m_calMonth, selectedDay);
  // The day after 31 December 9999 lies outside the calendar's range, so the view does not move on
  // from there.
  const bool lastDay = m_calYear == 9999 && m_calMonth == 12 && selectedDay == 31;
  if (selected.isValid() && !lastDay && selected.addDays(1) == today) {
    m_calDay = m_askedDay = today.day();
    m_calMonth = today.month();
    m_lastDayPicked = false;
    setCalYear(today.year());
    // Reported as if the today button, number 0, had been pressed.
    int id = 0;
    emit ButtonClick(id);
    // The host reloads on DateChanged: the shown month may have changed.
    emit DateChanged(id);
    return;
  }
  // The user looks at another day: the view stays, only "today" moves.
  Repaint();
}

// Enforces the smallest usable size for the bars shown, then lays out and repaints. Both setters
// of the bars and both ways of loading properties end here.
void Calendar::resizeHandling() {
  if (m_inResize) return;
  // Setting the minimum size or resizing can bring a resize event back into this method; the flag
  // ends that inner call, and the outer one repaints once.
  m_inResize = true;
  const bool nav = m_showNavigationBar != 0, info = m_showInfoBar != 0;
  const int minW = (nav || info) ? 3804 : 3012;
  const int minH = (nav && info) ? 3252 : (nav || info) ? 2652 : 2052;
  // In whole pixels this gives 253 by 216 with both bars, 253 by 176 with one and 200 by 136 with
  // none.
  setMinimumSize(minW / 15, minH / 15);
  if (height() < minH / 15 || width() < minW / 15) resize(qMax(width(), minW / 15), qMax(height(), minH / 15));
  m_inResize = false;
  // Comes before Repaint, which draws with the cell sizes and button rectangles set here.
  ComputeLayout();
  Repaint();
}

void Calendar::resizeEvent(QResizeEvent*) { resizeHandling(); }

QSize Calendar::sizeHint() const { return QSize(351, 266); }  // 9287 x 7038 hundredths of a mm

QSize Calendar::minimumSizeHint() const { return minimumSize(); }

// Only copies the finished picture, so whatever should become visible must be drawn into m_surface
// first. Until the first drawing, for instance in a control locked from the start, the plain
// background colour stands in.
void Calendar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (m_surface.isNull()) p.fillRect(rect(), colour(BackColor()));
  else p.drawImage(0, 0, m_surface);
}
