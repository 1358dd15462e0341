// ui/dialogs/get_date_range.h
// TfrmGetDateRange and InputDateRange: the modal question for a from and a
// to date ("Input date range"), with a menu of 14 predefined ranges
// (data/shared/date_ranges.h), used by the calendar export and the mail-suite
// sync options.
//
// The form: Label1 "From" and DateTimePicker1 (hint "From date"), Label2
// "To" and DateTimePicker2 (hint "To date"), both dates in the user's short
// date format with a calendar to drop down; SpTBXSpeedButton1 (hint "Choose
// predefined range") opens SpTBXPopupMenu1 at its bottom-left corner, whose
// items (tag = range, separators after 4, 7 and 10) set both pickers; Button1
// "&Ok" (default) and Button2 "&Cancel". OK with the From date later than the
// To date shows a message and keeps the dialog open.
// "This week" starts on Monday when the main window's calendar starts its
// weeks on Monday, else on the setting "StartingDayOfWeek".
// Texts come from the table "siLangLinked_frmGetDateRange" (the message is
// "IDS_0") and follow a language switch.
// Threads: user-interface thread only.
#pragma once

#include <QDate>
#include <QDialog>
#include <array>

#include "data/shared/date_ranges.h"
#include "data/texts/language_manager.h"

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace zelvane {

class TLocalizedTexts;

class TfrmGetDateRange : public QDialog {
 public:
  static constexpr QSize kDesignedClientSize{240, 100};

  explicit TfrmGetDateRange(QWidget* parent = nullptr);

  static TLocalizedTexts& Texts();
  void UpdateStrings();

  // Sets both pickers to the predefined range of the tag, from today.
  void ChooseRange(int tag);
  // The first day of a week for "This week": 0 Sunday .. 6 Saturday.
  static int WeekStartingDay();

  QLabel& Label1() { return *m_label1; }
  QLabel& Label2() { return *m_label2; }
  QDateEdit& DateTimePicker1() { return *m_dateTimePicker1; }
  QDateEdit& DateTimePicker2() { return *m_dateTimePicker2; }
  QToolButton& SpTBXSpeedButton1() { return *m_speedButton1; }
  QMenu& SpTBXPopupMenu1() { return *m_popupMenu1; }
  QAction& RangeItem(int tag) { return *m_rangeItems.at(static_cast<std::size_t>(tag)); }
  QPushButton& Button1() { return *m_button1; }
  QPushButton& Button2() { return *m_button2; }

  // OK: refused with a message while the From date is later than the To date.
  void accept() override;

 private:
  QLabel* m_label1;
  QLabel* m_label2;
  QDateEdit* m_dateTimePicker1;
  QDateEdit* m_dateTimePicker2;
  QToolButton* m_speedButton1;
  QMenu* m_popupMenu1;
  std::array<QAction*, kPredefinedRangeCount> m_rangeItems{};
  QPushButton* m_button1;
  QPushButton* m_button2;
  TLanguageObserverLink m_languageLink;
};

// Each picker shows its date, or today for a date that is invalid or the
// class library's day 0 (1899-12-30). On OK both take the picked days and the
// result is true; otherwise they are unchanged and the result false.
bool InputDateRange(QDate& fromDate, QDate& toDate);

}  // namespace zelvane
