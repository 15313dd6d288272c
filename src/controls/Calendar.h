#pragma once
// Self-drawn month calendar: a 7 x 8 grid (day-of-year corner, weekday headers, week
// numbers, 42 day cells), an optional navigation bar above it and an information bar
// (quarter, season, moon phase, zodiac) below, up to five coloured marks per day, and
// the shown date in CalDay / CalMonth / CalYear.
//
// Repaint protocol: a property that changes the month rebuilds the cells (every mark
// goes; a rebuild of the same month keeps them); DayMarking and DaySelect only change
// the cells and Refresh shows them. A host that sets several properties brackets them
// with Locked True ... Locked False.
//
// Colours are OLE colours (&H00BBGGRR, or a system colour index with the high bit
// set). The host's stored property bag is read with ReadProperties and written with
// WriteProperties (only values that differ from their defaults).
//
// Events pass their arguments by reference: a host may change them and the control
// reads them back (DayClick's cancel, ButtonClick's ButtonID for DateChanged).

#include <QDate>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <array>
#include <functional>

class Calendar : public QWidget {
  Q_OBJECT

 public:
  // The look properties that only store a value and repaint or redraw; each has a
  // getter and setter of its own name below.
  enum class Prop {
    Appearance,
    ArrowColor,
    BackColor,
    BorderStyle,
    ButtonColor,
    ButtonGradientColor,
    ButtonGradientStyle,
    CellDayOfYearBackColor,
    CellDayOfYearForeColor,
    CellDayOfYearStyle,
    CellDaysBackColor,
    CellDaysStyle,
    CellForeColorFriday,
    CellForeColorMonday,
    CellForeColorSaturday,
    CellForeColorSunday,
    CellForeColorThursday,
    CellForeColorTuesday,
    CellForeColorWednesday,
    CellHeaderBackColor,
    CellHeaderStyle,
    CellOtherMonthBackColor,
    CellOtherMonthForeColor,
    CellOtherMonthStyle,
    CellOtherMonthView,
    CellSelectBackColor,
    CellSelectForeColor,
    CellSelectHeaderForeColor,
    CellSelectStyle,
    DateFormat,
    FrameStyle,
    FrameColor,
    GradientColor,
    GradientStyle,
    GridColor,
    GridStyle,
    Hemisphere,
    LabelBackColor,
    LabelBackStyle,
    LabelBorderStyle,
    LabelFontBold,
    LabelForeColor,
    LockInfoBar,
    SelectedDayMark,
    ShowDayOfYear,
    ShowToolTipText,
    WeekNumberForeColor,
    Count
  };
  static constexpr int PropCount = int(Prop::Count);
  static const char* propName(Prop p);

  struct DayCell {
    int CellState = 1;  // 0 header, 1 other month/blank, 2 day, 3 selected, 4 corner, 5 week number
    int MarkBits = 0;
    std::array<QString, 6> MarkTips;  // slots 1..5
    QString DayText = QStringLiteral("   ");
    QString LongText;
    double CellLeft = 0, CellTop = 0;
  };
  struct ButtonRecord {
    QString text;
    QRect rect;  // left, top, right + 1, bottom + 1 (right and bottom edges are outside)
    int left() const { return rect.left(); }
  };

  explicit Calendar(QWidget* parent = nullptr);
  ~Calendar() override;

  // ---- property bag ----
  // A new control placed on a form: the New values.
  void InitProperties();
  // Keys matched without regard to case; a missing key takes its bag default. Numbers
  // and colours as int, flags as bool, "Font" as QFont, "Picture" as QPixmap.
  void ReadProperties(const QVariantMap& bag);
  // Every key whose value differs from its bag default, under its own name.
  QVariantMap WriteProperties() const;

  // ---- properties ----
  QVariant value(Prop p) const { return m_values[int(p)]; }
  void setValue(Prop p, const QVariant& v);
#define VEXA_CAL_INT(name)                                       \
  int name() const { return m_values[int(Prop::name)].toInt(); } \
  void set##name(int v) { setValue(Prop::name, v); }
#define VEXA_CAL_BOOL(name)                                        \
  bool name() const { return m_values[int(Prop::name)].toBool(); } \
  void set##name(bool v) { setValue(Prop::name, v); }
  VEXA_CAL_INT(Appearance)
  VEXA_CAL_INT(ArrowColor)
  VEXA_CAL_INT(BackColor)
  VEXA_CAL_INT(BorderStyle)
  VEXA_CAL_INT(ButtonColor)
  VEXA_CAL_INT(ButtonGradientColor)
  VEXA_CAL_INT(ButtonGradientStyle)
  VEXA_CAL_INT(CellDayOfYearBackColor)
  VEXA_CAL_INT(CellDayOfYearForeColor)
  VEXA_CAL_INT(CellDayOfYearStyle)
  VEXA_CAL_INT(CellDaysBackColor)
  VEXA_CAL_INT(CellDaysStyle)
  VEXA_CAL_INT(CellForeColorFriday)
  VEXA_CAL_INT(CellForeColorMonday)
  VEXA_CAL_INT(CellForeColorSaturday)
  VEXA_CAL_INT(CellForeColorSunday)
  VEXA_CAL_INT(CellForeColorThursday)
  VEXA_CAL_INT(CellForeColorTuesday)
  VEXA_CAL_INT(CellForeColorWednesday)
  VEXA_CAL_INT(CellHeaderBackColor)
  VEXA_CAL_INT(CellHeaderStyle)
  VEXA_CAL_INT(CellOtherMonthBackColor)
  VEXA_CAL_INT(CellOtherMonthForeColor)
  VEXA_CAL_INT(CellOtherMonthStyle)
  VEXA_CAL_BOOL(CellOtherMonthView)
  VEXA_CAL_INT(CellSelectBackColor)
  VEXA_CAL_INT(CellSelectForeColor)
  VEXA_CAL_INT(CellSelectHeaderForeColor)
  VEXA_CAL_INT(CellSelectStyle)
  VEXA_CAL_INT(DateFormat)
  VEXA_CAL_INT(FrameStyle)
  VEXA_CAL_INT(FrameColor)
  VEXA_CAL_INT(GradientColor)
  VEXA_CAL_INT(GradientStyle)
  VEXA_CAL_INT(GridColor)
  VEXA_CAL_INT(GridStyle)
  VEXA_CAL_INT(Hemisphere)
  VEXA_CAL_INT(LabelBackColor)
  VEXA_CAL_INT(LabelBackStyle)
  VEXA_CAL_INT(LabelBorderStyle)
  VEXA_CAL_BOOL(LabelFontBold)
  VEXA_CAL_INT(LabelForeColor)
  VEXA_CAL_BOOL(LockInfoBar)
  VEXA_CAL_BOOL(SelectedDayMark)
  VEXA_CAL_BOOL(ShowDayOfYear)
  VEXA_CAL_BOOL(ShowToolTipText)
  VEXA_CAL_INT(WeekNumberForeColor)
#undef VEXA_CAL_INT
#undef VEXA_CAL_BOOL

  int CalDay() const { return m_calDay; }
  int CalMonth() const { return m_calMonth; }
  int CalYear() const { return m_calYear; }
  void setCalDay(int day);      // clamped to the shown month; selects that day
  void setCalMonth(int month);  // clamped to 1..12
  void setCalYear(int year);    // clamped to 1583..9999
  bool Locked() const { return m_locked; }
  void setLocked(bool locked);
  int ShowNavigationBar() const { return m_showNavigationBar; }
  void setShowNavigationBar(int value);
  int ShowInfoBar() const { return m_showInfoBar; }
  void setShowInfoBar(int value);
  int FirstWeekDay() const { return m_firstWeekDay - 1; }  // 0 Sunday .. 6 Saturday
  void setFirstWeekDay(int day);
  int WeekDayViewChar() const { return m_weekDayViewChar - 1; }  // 0..2: 1..3 characters
  void setWeekDayViewChar(int value);
  int Language() const { return m_language; }
  void setLanguage(int language);  // 0 by the user's locale, 1..5; others taken as English
  int LanguageIndex() const { return m_languageIndex; }
  int SelectionType() const { return m_selectionType; }
  void setSelectionType(int type);
  QPixmap Picture() const { return m_picture; }
  void setPicture(const QPixmap& picture);
  void setCalendarFont(const QFont& font);  // the Font property (BaseFontSize stays)
  bool isEnabledProperty() const { return isEnabled(); }

  // ---- methods ----
  int DaysBetween(const QDate& isDate) const;
  int DayOfYear() const;
  bool FillExternalLanguage(QStringList& NewLanguageText, QString* ErrorReturn = nullptr);
  int GetMonthDays(int isMonth = 0) const;
  QString GetMonthName(int isMonth) const;
  double GetMoonPhaseDetail(const QDate& isDate) const;
  int GetMoonPhaseExact(const QDate& isDate) const;
  QString GetMoonPhaseInfo(const QDate& isDate, QPixmap* isIcon = nullptr) const;
  QString GetQuarterInfo(int isQuarter, QPixmap* isIcon = nullptr) const;
  QString GetSeasonInfo(int isSeason, QPixmap* isIcon = nullptr) const;
  QString GetWeekdayName(const QVariant& isDayDate) const;
  QString GetZodiacInfo(int isZodiacSign, QPixmap* isIcon = nullptr) const;
  bool IsDaySel(int isDay) const;
  void DayMarking(int isDay, int markIndex, bool onOff, const QString& tipText = QString());
  void DaySelect(int isDay, bool onOff);
  void Refresh();
  void SetMarkColors(int color1 = 0, int color2 = 0, int color3 = 0, int color4 = 0, int color5 = 0);
  static double GetJulianDay(int isYear, int isMonth, int isDay);

  // Whether mark slot markIndex of a day shows as the control was last drawn.
  bool IsDayMarked(int isDay, int markIndex) const;

  // ---- what the painting and the tests read ----
  static int ListItemCount(const QString& list);
  static QString ListItem(const QString& list, int n);
  static QString LineRule(int k, bool countOnly, int* count = nullptr);
  QString LanguageLine(int line) const;                     // line 0..7 of the language in use
  static const QStringList& BuiltInLanguage(int language);  // 1..5: the eight lines
  static int LanguageFromLocale(const QLocale& locale);
  static void StepMonth(int& month, int& year, bool forward);
  static double MoonFraction(int month, int day, int year);
  static int PrincipalPhase(double f0, double f1, double f2);
  static double Kepler(double m, double ecc);
  int SeasonOfShownDate() const;
  int ZodiacOfShownDate() const;
  QString TagRangeText(const QString& tag) const;
  QString DayMonthText(const QString& a, const QString& b) const;
  QString DatePattern(bool longPattern) const;
  QString FormatDate(const QDate& date, bool longPattern) const;
  QDate NextPhaseDate(QDate date, int step) const;
  int CellOfDay(int day) const;
  static int HitButton(const std::array<ButtonRecord, 10>& table, const QPoint& point, int lastIndex, int index);
  int ResolveColor(int oleColor) const;
  static int Component16(int v) { return v * 257; }
  const DayCell& cell(int index) const { return m_cells[index]; }
  const ButtonRecord& button(int index) const { return m_buttons[index]; }
  int CellWidth() const { return m_cellWidth; }
  int CellHeight() const { return m_cellHeight; }
  int SelectedCell() const { return m_selectedCell; }
  int FirstDayCell() const { return m_firstDayCell; }
  int MonthDays() const { return m_monthDays; }
  QDate StoredToday() const { return m_storedToday; }
  const QImage& surface() const { return m_surface; }  // what the control shows
  // The midnight check the timer runs every second.
  void tmrIsOtherDay_Timer();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void ButtonClick(int& ButtonID);
  void DateChanged(int& ButtonID);
  void DayClick(int& Button, int& Shift, int& IsDay, int& IsMonth, bool& cancel);
  void DayDblClick(int& IsDay);
  void SelChanged();
  void PropertyChanged(const QString& name);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void changed(const char* name);
  void ComputeLayout();
  void Repaint();
  void DrawCells();
  void FillWeekNumbers();
  void WeekdayHeaders();
  void DrawCell(QPainter& p, int c, bool enlarged, bool highlighted);
  void DrawCellEdge(QPainter& p, int l, int t, int r, int b, int kind);
  void DrawMarks(QPainter& p, int c);
  void DrawGrid(QPainter& p);
  void DrawFrame(QPainter& p);
  void SelectRowOrColumn(int c);
  void DrawNavigationBar(QPainter& p);
  void DrawMonthCaption(QPainter& p);
  void DrawTodayButton(QPainter& p);
  void SetStepButtonTips();
  void MarkSelectedDay(QPainter& p);
  void DrawInfoBar(QPainter& p);
  void DrawGradient(QPainter& p, const QRect& r, int colourA, int colourB, int style);
  void DrawArrow(QPainter& p, int direction, int x, int y);
  void DrawButtonEdge(QPainter& p, int row, bool pressed, bool keepFace);
  void DrawEdge(QPainter& p, const QRect& r, int edge);
  void ResetSelection();
  void SetToolTip(const QString& text);
  void resizeHandling();
  void release(Qt::MouseButton button, const QPointF& pos);
  int hitIndex(const QPointF& pos) const;
  QColor colour(int ole) const;
  QColor WeekdayForeColor(int weekday) const;
  int weekNumber(int year, int month, int day) const;
  QPixmap icon(const QString& kind, int n) const;
  QRect cellRect(int c) const;
  void finishDrawing();

  std::array<QVariant, PropCount> m_values;
  int m_calDay = 1, m_calMonth = 1, m_calYear = 2000;
  int m_askedDay = 1;
  bool m_locked = false;
  int m_showNavigationBar = 2, m_showInfoBar = 2;
  int m_firstWeekDay = 2;     // internal: 1 Sunday .. 7 Saturday
  int m_weekDayViewChar = 2;  // characters of the weekday headers
  int m_language = 0, m_languageIndex = 0;
  int m_selectionType = 0;
  QPixmap m_picture;
  double m_baseFontSize = 8.25;
  std::array<QStringList, 6> m_languageTexts;
  std::array<QString, 3> m_infoSeparators;
  std::array<int, 6> m_markColors{};
  QDate m_storedToday;

  std::array<DayCell, 56> m_cells;
  std::array<DayCell, 56> m_shown;  // as last drawn
  std::array<ButtonRecord, 10> m_buttons;
  int m_builtYear = 0, m_builtMonth = 0, m_builtFirstWeekDay = 0;  // the month the cells hold
  int m_firstDayCell = 10, m_firstColumn = 3, m_monthDays = 31, m_selectedCell = 0;
  int m_cellWidth = 1, m_cellHeight = 1;
  QRect m_captionArea;
  int m_headerMarkCell = 0, m_weekMarkCell = 0;
  QImage m_surface;     // what is shown
  QImage m_background;  // the surface at the end of the last repaint (background, gradient, bars)

  // mouse
  int m_pressedButton = -1;
  bool m_pressPending = false, m_pressInside = false, m_barsRestored = false, m_monthChangePending = false;
  bool m_dayPicked = false, m_lastDayPicked = false;
  int m_pressedCell = 0;
  Qt::MouseButton m_lastMouseButton = Qt::NoButton;
  QPointF m_lastPos;
  int m_hoverCell = 0;
  bool m_inResize = false;
  int m_pendingDay = 0;  // the neighbouring month's day taken when the month really changes
  QTimer m_tmrIsOtherDay;
};
