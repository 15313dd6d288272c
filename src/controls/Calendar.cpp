#include "controls/Calendar.h"

#include "common/mainfrm.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>
#include <qdrawutil.h>

namespace {
constexpr int kSystemButtonFace = int(0x8000000F);
constexpr int kSystemButtonText = int(0x80000012);

const char* const kDayNames[] = {"", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                                   "July", "August",  "September", "October", "November", "December"};
const char* const kWeekdayKeys[] = {"",
                                    "cellforecolorsunday",
                                    "cellforecolormonday",
                                    "cellforecolortuesday",
                                    "cellforecolorwednesday",
                                    "cellforecolorthursday",
                                    "cellforecolorfriday",
                                    "cellforecolorsaturday"};

// Rounding of the layout: to the nearest integer, halves to even.
int roundEven(double v) { return int(std::nearbyint(v)); }

// 1 Sunday .. 7 Saturday
int vbWeekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

// The look of a freshly read bag: every key with its stored default.
QHash<QString, QVariant> defaultLook() {
  QHash<QString, QVariant> look;
  for (const char* k : {"buttoncolor", "celldayofyearbackcolor", "celldaysbackcolor", "cellheaderbackcolor",
                        "cellothermonthbackcolor", "cellselectbackcolor"})
    look.insert(QString::fromLatin1(k), kSystemButtonFace);
  for (const char* k : {"arrowcolor", "celldayofyearforecolor", "cellothermonthforecolor", "cellselectforecolor",
                        "weeknumberforecolor"})
    look.insert(QString::fromLatin1(k), kSystemButtonText);
  for (int w = 1; w <= 7; ++w) look.insert(QString::fromLatin1(kWeekdayKeys[w]), kSystemButtonText);
  look.insert(QStringLiteral("cellselectheaderforecolor"), 0xFF0000);
  look.insert(QStringLiteral("framecolor"), 0xFF0000);
  look.insert(QStringLiteral("gridcolor"), 0xFF0000);
  look.insert(QStringLiteral("celldayofyearstyle"), 1);
  look.insert(QStringLiteral("cellheaderstyle"), 2);
  for (const char* k : {"celldaysstyle", "cellothermonthstyle", "cellselectstyle", "gridstyle", "framestyle"})
    look.insert(QString::fromLatin1(k), 0);
  look.insert(QStringLiteral("showdayofyear"), true);
  return look;
}
}  // namespace

Calendar::Calendar(QWidget* parent) : QWidget(parent), m_look(defaultLook()) {
  const QDate today = Today();
  m_calDay = m_askedDay = today.day();
  m_calMonth = today.month();
  m_calYear = today.year();
  // A newly placed calendar shows black selected headers until a bag says otherwise.
  m_look.insert(QStringLiteral("cellselectheaderforecolor"), 0);
  m_markColors = {0, 0xFF, 0xFF00, 0xFF00FF, 0xFFFF, 0xFFFF00};
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  setMinimumSize(3804 / 15, 3252 / 15);
  computeLayout();
  rebuild();
}

void Calendar::ReadProperties(const QVariantMap& bag) {
  QHash<QString, QVariant> given;
  for (auto it = bag.constBegin(); it != bag.constEnd(); ++it) given.insert(it.key().toLower(), it.value());
  const bool wasLocked = m_locked;
  m_locked = true;
  m_look = defaultLook();
  for (auto it = given.constBegin(); it != given.constEnd(); ++it)
    if (m_look.contains(it.key()) || it.key() == QLatin1String("backcolor")) m_look.insert(it.key(), it.value());
  if (given.contains(QStringLiteral("font"))) setFont(given.value(QStringLiteral("font")).value<QFont>());
  const QDate today = Today();
  m_calYear = qBound(1583, given.value(QStringLiteral("calyear"), today.year()).toInt(), 9999);
  m_calMonth = qBound(1, given.value(QStringLiteral("calmonth"), today.month()).toInt(), 12);
  m_calDay = m_askedDay = qMax(1, given.value(QStringLiteral("calday"), today.day()).toInt());
  m_firstWeekDay = qBound(1, given.value(QStringLiteral("firstweekday"), 2).toInt(), 7);
  m_weekDayViewChar = qBound(1, given.value(QStringLiteral("weekdayviewchar"), 1).toInt(), 3);
  m_cellOtherMonthView = given.value(QStringLiteral("cellothermonthview"), false).toBool();
  m_showToolTipText = given.value(QStringLiteral("showtooltiptext"), true).toBool();
  m_showNavigationBar = given.value(QStringLiteral("shownavigationbar"), 2).toInt();
  m_showInfoBar = given.value(QStringLiteral("showinfobar"), 2).toInt();
  setLocked(given.value(QStringLiteral("locked"), wasLocked).toBool());
}

// ---------------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------------
void Calendar::setCalDay(int day) {
  day = qBound(1, day, m_monthDays);
  m_calDay = m_askedDay = day;
  rebuild();
}

void Calendar::setCalMonth(int month) {
  m_calMonth = qBound(1, month, 12);
  rebuild();
}

void Calendar::setCalYear(int year) {
  m_calYear = qBound(1583, year, 9999);
  rebuild();
}

void Calendar::setLocked(bool locked) {
  m_locked = locked;
  computeLayout();
  rebuild();
}

void Calendar::setShowNavigationBar(int value) {
  m_showNavigationBar = value;
  resizeEvent(nullptr);
}

void Calendar::setShowInfoBar(int value) {
  m_showInfoBar = value;
  resizeEvent(nullptr);
}

void Calendar::setCellOtherMonthView(bool on) {
  m_cellOtherMonthView = on;
  rebuild();
}

void Calendar::setShowToolTipText(bool on) {
  m_showToolTipText = on;
  if (!on) setToolTip(QString());
}

void Calendar::setFirstWeekDay(int day) {
  m_firstWeekDay = qBound(0, day, 6) + 1;
  rebuild();
}

// ---------------------------------------------------------------------------------
// Date questions
// ---------------------------------------------------------------------------------
int Calendar::GetMonthDays(int isMonth) const {
  const int month = (isMonth >= 1 && isMonth <= 12) ? isMonth : m_calMonth;
  return QDate(m_calYear, month, 1).daysInMonth();
}

QString Calendar::GetMonthName(int isMonth) const {
  if (isMonth < 1 || isMonth > 12) return QString();
  return QString::fromLatin1(kMonthNames[isMonth]);
}

int Calendar::DayOfYear() const {
  const QDate d(m_calYear, m_calMonth, qMin(m_calDay, GetMonthDays()));
  return d.dayOfYear();
}

double Calendar::GetJulianDay(int isYear, int isMonth, int isDay) const {
  const QDate d(isYear, isMonth, isDay);
  return d.isValid() ? double(d.toJulianDay()) : 0.0;
}

// Week number with weeks starting on the first weekday; week 1 is the first week with
// at least four days of the year.
int Calendar::weekNumber(int year, int month, int day) const {
  auto weekOne = [this](int y) {
    const QDate jan1(y, 1, 1);
    const int offset = (vbWeekday(jan1) - m_firstWeekDay + 7) % 7;  // days of the week before 1 January
    return offset <= 3 ? jan1.addDays(-offset) : jan1.addDays(7 - offset);
  };
  const QDate d(year, month, day);
  if (!d.isValid()) return 0;
  QDate start = weekOne(year);
  if (d < start) start = weekOne(year - 1);
  else if (d >= weekOne(year + 1)) start = weekOne(year + 1);
  return int(start.daysTo(d) / 7) + 1;
}

// ---------------------------------------------------------------------------------
// Marks
// ---------------------------------------------------------------------------------
int Calendar::cellOfDay(int day) const {
  const int p = m_firstDayCell + day;
  const int base = 8 * (m_firstDayCell / 8) + 1;
  return p + (p - base) / 7;
}

void Calendar::DayMarking(int isDay, int markIndex, bool onOff, const QString& tipText) {
  if (isDay < 1 || isDay > m_monthDays) return;
  markIndex = qBound(1, markIndex, 5);
  DayCell& cell = m_cells[cellOfDay(isDay)];
  if (onOff) cell.markBits |= 1 << (markIndex - 1);
  else cell.markBits &= ~(1 << (markIndex - 1));
  cell.markTips[markIndex] = tipText;
}

bool Calendar::IsDayMarked(int isDay, int markIndex) const {
  if (isDay < 1 || isDay > m_monthDays) return false;
  return m_shown[cellOfDay(isDay)].markBits & (1 << (qBound(1, markIndex, 5) - 1));
}

void Calendar::Refresh() { drawCells(); }

// ---------------------------------------------------------------------------------
// Building and showing the month
// ---------------------------------------------------------------------------------
void Calendar::computeLayout() {
  if (m_locked) return;
  const int rows = 7 + (m_showNavigationBar ? 2 : 0) + (m_showInfoBar ? 2 : 0);
  m_cellWidth = qMax(1, roundEven((width() - 2) / 8.0));
  m_cellHeight = qMax(1, roundEven((height() - 1 - (m_showInfoBar ? 5 : 0)) / double(rows)));
}

void Calendar::rebuild() {
  if (m_locked) return;
  // Marks belong to the days of the shown month: a resize, a new day or a repaint of the
  // same month keeps them; only another month starts without marks.
  std::array<std::pair<int, std::array<QString, 6>>, 32> kept{};
  const bool sameMonth = m_builtYear == m_calYear && m_builtMonth == m_calMonth && m_builtFirstWeekDay == m_firstWeekDay;
  if (sameMonth)
    for (int day = 1; day <= m_monthDays && day <= 31; ++day)
      kept[day] = {m_cells[cellOfDay(day)].markBits, m_cells[cellOfDay(day)].markTips};
  m_cells = {};
  m_monthDays = (m_calYear == 9999 && m_calMonth == 12) ? 31 : GetMonthDays();
  // A picked day that the new month lacks moves to its last day, so that CalDay,
  // CalMonth and CalYear always name a real date.
  m_calDay = qMin(m_askedDay, m_monthDays);

  m_cells[0].state = 4;
  m_cells[0].dayText = QString::number(DayOfYear());
  m_cells[0].longText = QStringLiteral("Day %1 in:  %2").arg(DayOfYear()).arg(m_calYear);

  int d = m_firstWeekDay;
  for (int col = 1; col <= 7; ++col) {
    m_cells[col].state = 0;
    m_cells[col].longText = QString::fromLatin1(kDayNames[d]);
    m_cells[col].dayText = m_cells[col].longText.left(m_weekDayViewChar);
    d = d % 7 + 1;
  }

  const QDate first(m_calYear, m_calMonth, 1);
  int firstColumn = (vbWeekday(first) - m_firstWeekDay + 7) % 7 + 1;
  if (firstColumn <= 2) firstColumn += 7;  // always show some days of the month before
  m_firstDayCell = firstColumn + 7 + (firstColumn == 9 ? firstColumn % 8 : 0);
  const bool lowerLimit = m_calYear == 1583 && m_calMonth == 1;
  const int previousDays = m_calMonth == 1 ? 31 : GetMonthDays(m_calMonth - 1);
  int prev = previousDays - (firstColumn - 2);
  int next = 1;
  int day = 0;
  for (int p = 1; p <= 42; ++p) {
    DayCell& cell = m_cells[8 + p + (p - 1) / 7];
    if (day == 0 && p == firstColumn) day = 1;
    if (day == 0) {
      cell.state = 1;
      cell.dayText = (m_cellOtherMonthView && !lowerLimit) ? QString::number(prev) : QString();
      ++prev;
    } else if (day <= m_monthDays) {
      cell.dayText = QString::number(day);
      cell.state = day == m_calDay ? 3 : 2;
      if (cell.state == 3) m_selectedCell = 8 + p + (p - 1) / 7;
      cell.longText = QString::fromLatin1(kDayNames[vbWeekday(QDate(m_calYear, m_calMonth, day))]);
      ++day;
    } else {
      cell.state = 1;
      const bool pastEnd = m_calYear == 9999 && m_calMonth == 12;
      cell.dayText = (m_cellOtherMonthView && !pastEnd) ? QString::number(next) : QString();
      ++next;
    }
  }

  for (int row = 1; row <= 6; ++row) {
    DayCell& w = m_cells[8 * row];
    w.state = 5;
    int dayNumber = m_cells[8 * row + 1].dayText.toInt();
    if (dayNumber == 0) dayNumber = m_cells[8 * row + 7].dayText.toInt();
    if (dayNumber == 0) continue;
    int y = m_calYear, m = m_calMonth;
    if (m_cellOtherMonthView && row <= 2 && dayNumber > 15) {
      if (--m < 1) m = 12, --y;
    } else if (m_cellOtherMonthView && row == 6 && dayNumber < 16) {
      if (++m > 12) m = 1, ++y;
    }
    if (y < 1583 || y > 9999) continue;
    w.dayText = QString::number(weekNumber(y, m, dayNumber));
    w.longText = QStringLiteral("Week: ") + w.dayText;
  }
  if (sameMonth)
    for (int day = 1; day <= m_monthDays; ++day) {
      m_cells[cellOfDay(day)].markBits = kept[day].first;
      m_cells[cellOfDay(day)].markTips = kept[day].second;
    }
  m_builtYear = m_calYear;
  m_builtMonth = m_calMonth;
  m_builtFirstWeekDay = m_firstWeekDay;
  drawCells();
}

void Calendar::drawCells() {
  if (m_locked) return;
  m_shown = m_cells;
  update();
}

int Calendar::gridTop() const { return m_showNavigationBar ? 2 * m_cellHeight : 0; }

QRect Calendar::cellRect(int c) const {
  return QRect(m_cellWidth * (c % 8), gridTop() + (c / 8) * m_cellHeight, m_cellWidth, m_cellHeight);
}

int Calendar::cellAt(const QPointF& pos) const {
  const int col = roundEven(pos.x()) / m_cellWidth;
  const int row = (roundEven(pos.y()) - gridTop()) / m_cellHeight;
  if (pos.y() < gridTop() || col > 7 || row > 6) return -1;
  return row * 8 + col;
}

void Calendar::resizeEvent(QResizeEvent*) {
  const bool nav = m_showNavigationBar != 0, info = m_showInfoBar != 0;
  const int minW = (nav || info) ? 3804 : 3012;
  const int minH = (nav && info) ? 3252 : (nav || info) ? 2652 : 2052;
  setMinimumSize(minW / 15, minH / 15);
  computeLayout();
  rebuild();
}

QSize Calendar::sizeHint() const { return QSize(351, 266); }  // 9287 x 7038 hundredths of a mm

// ---------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------
QColor Calendar::colour(const QString& key) const {
  const QVariant v = m_look.value(key);
  if (!v.isValid()) return palette().color(QPalette::Window);
  const quint32 ole = quint32(v.toLongLong());
  if (ole & 0x80000000u) {
    switch (ole & 0xFF) {
      case 0x0F: return palette().color(QPalette::Button);
      case 0x12: return palette().color(QPalette::ButtonText);
      case 0x05: return palette().color(QPalette::Base);
      case 0x08: return palette().color(QPalette::Text);
      case 0x10: return palette().color(QPalette::Dark);
      case 0x14: return palette().color(QPalette::Light);
      default: return palette().color(QPalette::Window);
    }
  }
  return QColor(ole & 0xFF, (ole >> 8) & 0xFF, (ole >> 16) & 0xFF);
}

int Calendar::number(const QString& key) const { return m_look.value(key).toInt(); }

QColor Calendar::weekdayColour(int weekday) const { return colour(QString::fromLatin1(kWeekdayKeys[weekday])); }

void Calendar::drawCell(QPainter& p, int c, const DayCell& cell) const {
  if (c == 0 && !m_look.value(QStringLiteral("showdayofyear")).toBool()) return;
  QString styleKey, backKey;
  QColor fore;
  switch (cell.state) {
    case 0:
      styleKey = QStringLiteral("cellheaderstyle");
      backKey = QStringLiteral("cellheaderbackcolor");
      // A header takes the weekday colour of its column, three rows down.
      fore = weekdayColour(vbWeekday(QDate(m_calYear, m_calMonth, qMax(1, m_shown[c + 24].dayText.toInt()))));
      break;
    case 1:
      styleKey = QStringLiteral("cellothermonthstyle");
      backKey = QStringLiteral("cellothermonthbackcolor");
      fore = colour(QStringLiteral("cellothermonthforecolor"));
      break;
    case 2:
      styleKey = QStringLiteral("celldaysstyle");
      backKey = QStringLiteral("celldaysbackcolor");
      fore = weekdayColour(vbWeekday(QDate(m_calYear, m_calMonth, qMax(1, cell.dayText.toInt()))));
      break;
    case 3:
      styleKey = QStringLiteral("cellselectstyle");
      backKey = QStringLiteral("cellselectbackcolor");
      fore = colour(QStringLiteral("cellselectforecolor"));
      break;
    case 4:
      styleKey = QStringLiteral("celldayofyearstyle");
      backKey = QStringLiteral("celldayofyearbackcolor");
      fore = colour(QStringLiteral("celldayofyearforecolor"));
      break;
    default:
      styleKey = QStringLiteral("cellheaderstyle");
      backKey = QStringLiteral("cellheaderbackcolor");
      fore = colour(QStringLiteral("weeknumberforecolor"));
      break;
  }
  const int s = cell.state == 3 ? 1 : 0;
  const QRect place = cellRect(c);
  const QRect r(place.x() + s, place.y() + s, m_cellWidth - 2 * s, m_cellHeight - 2 * s);
  const int style = number(styleKey);
  switch (style) {
    case 0: break;
    case 1:
    case 2:
    case 3: {
      static const QColor fills[] = {QColor(0, 0, 255), QColor(128, 128, 128), QColor(192, 192, 192)};
      p.fillRect(r.adjusted(1, 1, -1, -1), fills[style - 1]);
      p.setPen(Qt::white);
      p.drawRect(r.x(), r.y(), r.width() - 1, r.height() - 1);
      fore = style == 3 ? Qt::black : Qt::white;
      break;
    }
    case 4:
    case 5:
      qDrawShadePanel(&p, r, palette(), style == 4, 1, nullptr);
      p.fillRect(r.adjusted(2, 2, -2, -2), colour(QStringLiteral("buttoncolor")));
      break;
    default: p.fillRect(r.adjusted(1, 1, -1, -1), colour(backKey)); break;
  }
  const QString text = cell.dayText.trimmed();
  if (text.isEmpty()) return;
  p.setPen(fore);
  const QFontMetrics fm(font());
  if (cell.state == 0 || cell.state == 5) {
    p.drawText(r, Qt::AlignCenter, text);
  } else {
    p.drawText(QPoint(r.x() + fm.horizontalAdvance(QLatin1Char('o')), r.y() + fm.height() / 2 + fm.ascent()), text);
  }
}

void Calendar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), colour(QStringLiteral("backcolor")));
  if (m_showNavigationBar) {
    const QRect band(0, 0, width(), 2 * m_cellHeight);
    qDrawShadePanel(&p, band, palette(), false, 1, nullptr);
    p.setPen(colour(QStringLiteral("arrowcolor")));
    p.drawText(band, Qt::AlignCenter, GetMonthName(m_calMonth) + QLatin1Char(' ') + QString::number(m_calYear));
  }
  if (m_showInfoBar) {
    const QRect band(0, height() - 2 * m_cellHeight - 5, width(), 2 * m_cellHeight + 5);
    qDrawShadePanel(&p, band, palette(), false, 1, nullptr);
  }
  for (int c = 0; c < 56; ++c) {
    const DayCell& cell = m_shown[c];
    drawCell(p, c, cell);
    if (!cell.markBits) continue;
    const QRect place = cellRect(c);
    const int mw = roundEven((m_cellWidth - 9) / 5.0);
    const int mh = roundEven(m_cellHeight / 10.0);
    const int x0 = place.x() + 3;
    const int y = place.y() + m_cellHeight - mh - 4;
    for (int k = 1; k <= 5; ++k) {
      if (!(cell.markBits & (1 << (k - 1)))) continue;
      const int ole = m_markColors[k];
      p.fillRect(x0 + (5 - k) * mw, y, mw, mh, QColor(ole & 0xFF, (ole >> 8) & 0xFF, (ole >> 16) & 0xFF));
    }
  }
  const int gridStyle = number(QStringLiteral("gridstyle"));
  if (gridStyle != 0) {
    p.setPen(colour(QStringLiteral("gridcolor")));
    if (gridStyle != 4)
      for (int r = 17; r <= 49; r += 8) {
        const QRect a = cellRect(r), b = cellRect(r + 6);
        p.drawLine(a.left() + 1, a.top(), b.right(), b.top());
      }
    if (gridStyle != 3)
      for (int c = 9; c <= 14; ++c) {
        const QRect a = cellRect(c), b = cellRect(c + 40);
        p.drawLine(a.left() + m_cellWidth, a.top() + 1, b.left() + m_cellWidth, b.bottom());
      }
  }
}

// ---------------------------------------------------------------------------------
// Mouse
// ---------------------------------------------------------------------------------
void Calendar::mousePressEvent(QMouseEvent* event) {
  m_dayPicked = false;
  m_pendingStep = 0;
  const int c = cellAt(event->position());
  if (c < 0 || event->button() != Qt::LeftButton) return;
  m_pressedCell = c;
  DayCell& cell = m_cells[c];
  const int d = cell.dayText.toInt();
  if (cell.state == 1) {
    if (!m_cellOtherMonthView || d == 0) return;
    m_pendingStep = d <= 15 ? 2 : 1;
    m_pendingDay = d;
    return;
  }
  if ((cell.state == 2 || cell.state == 3) && c != m_selectedCell) {
    m_cells[m_selectedCell].state = m_cells[m_selectedCell].state == 3 ? 2 : m_cells[m_selectedCell].state;
    cell.state = 3;
    m_selectedCell = c;
    m_calDay = m_askedDay = d;
    m_dayPicked = true;
    drawCells();
    emit SelChanged();
  }
}

void Calendar::mouseReleaseEvent(QMouseEvent* event) {
  if (m_pendingStep) {
    int id = m_pendingStep;
    m_pendingStep = 0;
    if (rect().contains(event->position().toPoint()) && event->button() == Qt::LeftButton) {
      int month = m_calMonth, year = m_calYear;
      if (id == 2 && !(year == 9999 && month == 12)) {
        if (++month > 12) month = 1, ++year;
      } else if (id == 1 && !(year == 1583 && month == 1)) {
        if (--month < 1) month = 12, --year;
      }
      m_askedDay = m_pendingDay;
      m_calMonth = month;
      m_calYear = year;
      rebuild();
      emit ButtonClick(id);
    }
    emit DateChanged(id);
  } else if (m_dayPicked) {
    m_dayPicked = false;
    int id = -1;
    emit DateChanged(id);
  }
}

void Calendar::mouseMoveEvent(QMouseEvent* event) {
  if (!m_showToolTipText) return;
  const int c = cellAt(event->position());
  const QString tip = c >= 0 ? m_shown[c].longText : QString();
  setToolTip(tip.isEmpty() ? QString() : QLatin1Char(' ') + tip + QLatin1Char(' '));
}
