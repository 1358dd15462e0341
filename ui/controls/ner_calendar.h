// ui/controls/ner_calendar.h
// TNerCalendar: the program's month calendar. It paints one month or as many
// as fit side by side (geometry in ner_calendar_layout.h, in
// device-independent pixels), with ISO 8601 week numbers and a footer with
// today's date as options; the user selects a day, or with MultiSelect a
// range by dragging, scrolls months with two arrows, picks a month from a
// list (month_select.h) by clicking a month title, and clicks a week number
// (OnClickWeek with the Monday of that ISO week). Month and day names come
// from the control's locale (QWidget::locale()); the footer's date is in the
// user's short date format (data/shared/user_formats.h).
//
// Selection: Date (its start) and EndDate; EndDate may lie before Date while
// dragging; the button's release orders them and fires OnChange once. The
// setters of Date, StartDate, EndDate and SetDateRange scroll the months so
// that the changed date shows, fire OnChange and repaint. After an arrow or
// the month list moves the months, a selection out of view moves into the
// last (or first) shown month, firing OnChange.
// Painting: each day cell is offered to the OnCalDateDraw call-back with the
// painter, which it may change (a bold font for a day with items) before the
// default drawing of the number, or draw the cell itself and clear
// DefaultDraw. The painter is restored after each cell.
// Small sizes: whatever fits is painted; a control too small for day cells
// has none and DateAtPos answers false.
// Texts: "Today: " and "WK" from the text table "NerCalendar"; the control
// repaints when the language changes.
// Threads: user-interface thread only.
#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>
#include <functional>

#include "data/texts/language_manager.h"
#include "ui/controls/ner_calendar_layout.h"

class QPainter;

namespace zelvane {

class TLocalizedTexts;
class TNerCalendar;

// (calendar, painter, cell, column, row, date, selected (date = Date),
// defaultDraw): clear defaultDraw to draw the cell's number yourself.
using TOnCalDateDraw = std::function<void(TNerCalendar& sender, QPainter& painter, const QRect& cell, int column,
                                          int row, const QDate& date, bool selected, bool& defaultDraw)>;

class TNerCalendar : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kDefaultSize{230, 170};
  static const QColor kDefaultBackColor;       // 16777215, white
  static const QColor kDefaultAlternateColor;  // 15780518, light blue

  explicit TNerCalendar(QWidget* parent = nullptr);
  ~TNerCalendar() override;

  static TLocalizedTexts& Texts();

  QDate Date() const { return m_date; }
  // Dates are taken by value: a caller may pass the calendar's own.
  void SetDate(QDate date);
  QDate StartDate() const { return m_date; }
  void SetStartDate(QDate date);
  QDate EndDate() const { return m_endDate; }
  void SetEndDate(QDate date);
  void SetDateRange(QDate start, QDate end);

  int StartingDay() const { return m_options.StartingDay; }
  void SetStartingDay(int day);
  QColor BackColor() const { return m_backColor; }
  void SetBackColor(const QColor& color);
  QColor AlternateColor() const { return m_alternateColor; }
  void SetAlternateColor(const QColor& color);
  QColor FontColor() const { return m_fontColor; }
  void SetFontColor(const QColor& color);
  bool MultipleMonths() const { return m_options.MultipleMonths; }
  void SetMultipleMonths(bool on);
  bool MultiSelect() const { return m_multiSelect; }
  void SetMultiSelect(bool on) { m_multiSelect = on; }
  bool ShowWeekNumbers() const { return m_options.ShowWeekNumbers; }
  void SetShowWeekNumbers(bool on);
  bool ShowFooter() const { return m_options.ShowFooter; }
  void SetShowFooter(bool on);
  // The first day of the first month shown.
  QDate GetStartMonth() const { return TNerCalendarLayout::MonthStart(m_firstMonth); }
  void SetStartMonth(const QDate& month);
  void SetOnCalDateDraw(TOnCalDateDraw handler) { m_onCalDateDraw = std::move(handler); }

  bool DateAtPos(const QPoint& point, QDate& date) const;
  // The long month name of the locale, a blank and the year.
  QString TitleText(int panel) const;
  // "Today: ", the long day name, ", " and today in the short date format.
  QString FooterText() const;
  // The layout of the current size, font and options.
  const TNerCalendarLayout& Layout() const;
  int FirstMonth() const { return m_firstMonth; }

  // Paints the whole control (the layout must be current: see Layout()).
  void Paint(QPainter& painter);
  QSize sizeHint() const override { return kDefaultSize; }
  QSize minimumSizeHint() const override { return QSize(0, 0); }
  // What one month needs in the current font and options, for hosts that
  // keep the calendar readable (the control itself paints whatever fits).
  QSize OneMonthSize() const;

 signals:
  void OnChange();
  // The Monday of the ISO week whose number was clicked.
  void OnClickWeek(const QDate& weekMonday);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  enum class THover { None, Title, Previous, Next, Footer };

  // Lays out for the current font and options; EnsureLayout only when the
  // size changed (a hidden widget is resized without a resize event).
  void Relayout() const;
  void EnsureLayout() const;
  // Sets both ends, scrolls `shown` into view, reports and repaints.
  void ChangeSelection(QDate start, QDate end, QDate shown);
  void ScrollToShow(const QDate& date);
  void MoveMonths(int months);
  void BringSelectionIntoView();
  void Click(const QPoint& point);
  void OpenMonthList(int panel, const QPoint& point);
  void UpdateHover(const QPoint& point);
  QColor TextOnAlternate() const;
  void PaintPanel(QPainter& painter, int panel);
  void PaintDays(QPainter& painter, int panel);
  void PaintSelection(QPainter& painter, const QRect& cell, const QDate& day);
  void PaintArrows(QPainter& painter);
  void PaintFooter(QPainter& painter);

  mutable TNerCalendarLayout m_layout;
  TNerCalendarLayout::TOptions m_options;
  QDate m_date;
  QDate m_endDate;
  int m_firstMonth = 0;
  bool m_multiSelect = false;
  QColor m_backColor = kDefaultBackColor;
  QColor m_alternateColor = kDefaultAlternateColor;
  QColor m_fontColor = Qt::black;
  TOnCalDateDraw m_onCalDateDraw;
  THover m_hover = THover::None;
  int m_hoverPanel = -1;
  bool m_pressedOnDay = false;
  TLanguageObserverLink m_languageLink;
};

// The main window's calendar ("NerCalendar1"), or null before there is one.
TNerCalendar* MainWindowCalendar();

}  // namespace zelvane
