// ui/dialogs/get_date_time.h
// TfrmGetDateTime and InputDateTime: the small modal question for one date
// and time ("Enter date and time"), used to schedule a task to a moment.
//
// The form: DateTimePicker1 (the date, hint "Date", with a calendar to drop
// down) and DateTimePicker2 (the time, hint "Time"), both in the user's short
// formats; Button1 "&Ok" (default) and Button2 "&Cancel" (also Escape and
// the close box). F1 opens help context 1. Centred on the main window; a
// fixed size that fits its texts in every language. Texts come from the
// table "siLangLinked_frmGetDateTime" and follow a language switch.
// Threads: user-interface thread only.
#pragma once

#include <QDateTime>
#include <QDialog>

#include "data/texts/language_manager.h"

class QDateEdit;
class QPushButton;
class QTimeEdit;

namespace zelvane {

class TLocalizedTexts;

class TfrmGetDateTime : public QDialog {
 public:
  static constexpr int kHelpContext = 1;
  static constexpr QSize kDesignedClientSize{240, 80};

  explicit TfrmGetDateTime(QWidget* parent = nullptr);

  static TLocalizedTexts& Texts();
  void UpdateStrings();

  QDateEdit& DateTimePicker1() { return *m_dateTimePicker1; }
  QTimeEdit& DateTimePicker2() { return *m_dateTimePicker2; }
  QPushButton& Button1() { return *m_button1; }
  QPushButton& Button2() { return *m_button2; }

 private:
  QDateEdit* m_dateTimePicker1;
  QTimeEdit* m_dateTimePicker2;
  QPushButton* m_button1;
  QPushButton* m_button2;
  TLanguageObserverLink m_languageLink;
};

// Shows the day of value in the date picker and its time of day in the time
// picker (today at 00:00 for an invalid value). On OK, value takes the picked
// day and time (keeping its time spec) and the result is true; otherwise
// value is unchanged and the result false.
bool InputDateTime(QDateTime& value);

}  // namespace zelvane
