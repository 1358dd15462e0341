// ui/dialogs/app_properties_p.h
// What the files of the properties dialog share: class-library date-time
// numbers (data/shared/date_serial.h) to and from the pickers' values, with
// times of day in whole minutes (the pickers show no seconds); the guard that
// marks the program's own changes of the controls; the question for new names
// while the dialog is open; and the message boxes the dialog shows.
#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <exception>
#include <string>

#include "data/items/item_names.h"
#include "ui/dialogs/app_properties.h"
#include "ui/dialogs/name_question.h"

namespace zelvane {

class TAppointment;
class TItemEditSession;

namespace appproperties {

double SerialOf(const QDate& date, const QTime& time = QTime(0, 0));
// The day of a date-time number; today for 0 or an invalid number.
QDate DateOf(double serial);
// The time of day of a date-time number, to the nearest minute.
QTime TimeOf(double serial);
// The time of day as a fraction of a day.
double TimeFraction(const QTime& time);

int WorkBeginHalfHours();
bool Recurs(const TAppointment& item);

// Sets PropertiesLoading for its life, so that what the program puts into
// the controls is not taken for an edit.
class TLoading {
 public:
  TLoading() : m_was(PropertiesLoading) { PropertiesLoading = true; }
  ~TLoading() { PropertiesLoading = m_was; }
  TLoading(const TLoading&) = delete;
  TLoading& operator=(const TLoading&) = delete;

 private:
  bool m_was;
};

void Warn(const QString& message);
// An error the dialog cannot go on from (a failed save), with its text: the
// engine's texts are Windows-1252, everything else UTF-8.
void ShowError(const QString& lead, const std::exception& error);

}  // namespace appproperties

// The question for new category and assignee names while the dialog is
// open: the program's registered question (a message box when none is), and,
// on Yes, a word to the session, which must note the row before it is added
// when it cannot roll it back.
class TfrmAppProperties::TNameQuestionScope : public TNameQuestion {
 public:
  explicit TNameQuestionScope(TItemEditSession& session);
  ~TNameQuestionScope() override;
  TNameQuestionScope(const TNameQuestionScope&) = delete;
  TNameQuestionScope& operator=(const TNameQuestionScope&) = delete;

  // The table the names being set go into: "TCategory" or "TContact".
  void SetTable(std::string table) { m_table = std::move(table); }
  // How many names the user agreed to add so far.
  int Added() const { return m_added; }

  bool AskToAdd(const QString& question) override;

 private:
  TItemEditSession& m_session;
  TNameQuestion* m_previous;
  TAskNameQuestion m_ownQuestion;
  std::string m_table;
  int m_added = 0;
};

}  // namespace zelvane
