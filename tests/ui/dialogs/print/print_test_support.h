// tests/ui/dialogs/print/print_test_support.h
// Shared by the report tests: the user's formats fixed for one test (dates
// "dd/MM/yyyy", times "HH:mm", "." or a chosen decimal separator), items made
// in a list without a data file, and a report written to a fake target.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "data/shared/user_formats.h"
#include "tests/data/items/item_fixtures.h"
#include "tests/ui/dialogs/print/fake_canvas.h"
#include "ui/dialogs/print/report_frame.h"

namespace zelvane::test {

class TScopedFormats {
 public:
  explicit TScopedFormats(QChar decimalSeparator = u'.') : m_saved(UserFormats()) {
    TUserFormats formats = m_saved;
    formats.DecimalSeparator = decimalSeparator;
    formats.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    formats.ShortTimeFormat = QStringLiteral("HH:mm");
    formats.LongDayNames = {QStringLiteral("Monday"),   QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
                            QStringLiteral("Thursday"), QStringLiteral("Friday"),  QStringLiteral("Saturday"),
                            QStringLiteral("Sunday")};
    SetUserFormats(formats);
  }
  ~TScopedFormats() { SetUserFormats(m_saved); }
  TScopedFormats(const TScopedFormats&) = delete;
  TScopedFormats& operator=(const TScopedFormats&) = delete;

 private:
  TUserFormats m_saved;
};

inline TAppointment* AddTask(TAppointmentList& list, std::int32_t id, const QString& description,
                             std::int32_t parentID = 0) {
  TAppointment* task = itemtest::AddItem(list, id, true, parentID);
  task->Description = description;
  return task;
}

// A scheduled item at `start` (a date-time number) lasting `minutes`.
inline TAppointment* AddScheduled(TAppointmentList& list, std::int32_t id, const QString& description, double start,
                                  std::int64_t minutes, std::int32_t linkedTask = 0) {
  TAppointment* item = itemtest::AddItem(list, id, false);
  item->Description = description;
  item->BeginDate = std::trunc(start);
  item->Time = start - std::trunc(start);
  item->Duration = minutes;
  if (linkedTask != 0) item->SetID_Linked(linkedTask);
  return item;
}

inline QString ShortDate(double date) {
  return QDate(1899, 12, 30).addDays(static_cast<qint64>(date)).toString(QStringLiteral("dd/MM/yyyy"));
}

// Texts a host was asked to show.
class TRecordingHost : public TReportHost {
 public:
  void ShowError(const QString& message) override { Messages << message; }
  QStringList Messages;
};

// The report written to a fake target; fails the test unless it was written.
inline void WriteToFake(TReportWriter& writer, TFakeTarget& target) {
  TRecordingHost host;
  EXPECT_EQ(WriteReport(writer, target, host), TReportResult::Written) << host.Messages.join(u'\n').toStdString();
}

// The trimmed texts drawn at x from `fromX` on, in order: the description
// column and the like.
inline QStringList TextsFrom(const TFakeTarget& target, int fromX, int toX = 1 << 30) {
  QStringList texts;
  for (const TDrawn& d : target.Texts()) {
    if (d.X >= fromX && d.X < toX && !d.Text.trimmed().isEmpty()) texts << d.Text.trimmed();
  }
  return texts;
}

}  // namespace zelvane::test
