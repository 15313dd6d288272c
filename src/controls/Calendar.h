#pragma once
// Self-drawn month calendar: a 7 x 8 grid (day-of-year corner, weekday headers, week
// numbers, 42 day cells), up to five coloured marks per day, and the shown date in
// CalDay / CalMonth / CalYear.
//
// Repaint protocol: setting a property that changes the month rebuilds the cells
// (every mark goes); DayMarking only changes the cells and Refresh shows them. A host
// that sets several properties brackets them with Locked True ... Locked False.
//
// Colours are OLE colours (&H00BBGGRR, or a system colour index with the high bit
// set). The look is taken from the host's stored property bag (ReadProperties).

#include <QDate>
#include <QFont>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <array>

class Calendar : public QWidget {
  Q_OBJECT

 public:
  explicit Calendar(QWidget* parent = nullptr);

  // Applies the stored properties of the host (keys matched without regard to case;
  // a missing key keeps its default). Numbers and colours as int, flags as bool,
  // "Font" as QFont.
  void ReadProperties(const QVariantMap& bag);

  int CalDay() const { return m_calDay; }
  int CalMonth() const { return m_calMonth; }
  int CalYear() const { return m_calYear; }
  void setCalDay(int day);      // clamped to the shown month; selects that day
  void setCalMonth(int month);  // clamped to 1..12; shows that month
  void setCalYear(int year);    // clamped to 1583..9999; shows that year

  bool Locked() const { return m_locked; }
  void setLocked(bool locked);

  int ShowNavigationBar() const { return m_showNavigationBar; }
  void setShowNavigationBar(int value);
  int ShowInfoBar() const { return m_showInfoBar; }
  void setShowInfoBar(int value);
  bool CellOtherMonthView() const { return m_cellOtherMonthView; }
  void setCellOtherMonthView(bool on);
  bool ShowToolTipText() const { return m_showToolTipText; }
  void setShowToolTipText(bool on);
  int FirstWeekDay() const { return m_firstWeekDay - 1; }  // 0 Sunday .. 6 Saturday
  void setFirstWeekDay(int day);

  // Days of the shown month, or of month `isMonth` (1..12) of the shown year.
  int GetMonthDays(int isMonth = 0) const;
  QString GetMonthName(int isMonth) const;
  int DayOfYear() const;
  double GetJulianDay(int isYear, int isMonth, int isDay) const;

  // Sets (onOff true) or clears mark slot markIndex (clamped to 1..5) of day isDay of
  // the shown month. Does not repaint.
  void DayMarking(int isDay, int markIndex, bool onOff, const QString& tipText = QString());
  bool IsDayMarked(int isDay, int markIndex) const;
  void Refresh();

  QSize sizeHint() const override;

 signals:
  // Raised at the end of every click: -1 after a day of the shown month was picked,
  // 1 or 2 after a day of the month before or after was picked (CalMonth and CalYear
  // already name that month).
  void DateChanged(int& ButtonID);
  void ButtonClick(int& ButtonID);
  void SelChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct DayCell {
    int state = 1;  // 0 header, 1 other month/blank, 2 day, 3 selected, 4 corner, 5 week number
    int markBits = 0;
    std::array<QString, 6> markTips;
    QString dayText;
    QString longText;
  };

  void computeLayout();
  void rebuild();     // new month: fills the cells and shows them
  void drawCells();   // shows the cells as they are now
  int cellOfDay(int day) const;
  int cellAt(const QPointF& pos) const;
  QRect cellRect(int cell) const;
  int gridTop() const;
  int weekNumber(int year, int month, int day) const;
  QColor colour(const QString& key) const;
  int number(const QString& key) const;
  QColor weekdayColour(int weekday) const;  // 1 Sunday .. 7 Saturday
  void drawCell(QPainter& p, int c, const DayCell& cell) const;

  int m_calDay, m_calMonth, m_calYear;
  int m_askedDay;
  bool m_locked = false;
  int m_showNavigationBar = 2;
  int m_showInfoBar = 2;
  bool m_cellOtherMonthView = false;
  bool m_showToolTipText = true;
  int m_firstWeekDay = 2;    // internal: 1 Sunday .. 7 Saturday
  int m_weekDayViewChar = 2; // characters of the weekday headers
  QHash<QString, QVariant> m_look;  // colours and styles, keys in lower case
  std::array<int, 6> m_markColors{};

  std::array<DayCell, 56> m_cells;  // as changed since the last paint
  int m_builtYear = 0, m_builtMonth = 0, m_builtFirstWeekDay = 0;  // the month the cells hold
  std::array<DayCell, 56> m_shown;  // as painted
  int m_firstDayCell = 0;
  int m_monthDays = 31;
  int m_selectedCell = 0;
  int m_cellWidth = 1, m_cellHeight = 1;

  int m_pressedCell = -1;
  int m_pendingStep = 0;  // 1 back, 2 forward: a neighbouring month's day was pressed
  int m_pendingDay = 0;
  bool m_dayPicked = false;
};
