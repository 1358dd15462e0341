// The calendar export as a person runs it from the main window (File ›
// Export › iCalendar / vCalendar: the date range, the save dialog, the
// message) over the print tests' data file, the file read back by the
// independent reader (tests/exchange/calendar/vcal_file_model.h) and
// compared with what the window's items say: which items occur in the range
// (the To day whole), their starts, ends and lengths, the rule of the daily
// item and the whole day.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFile>

#include "tests/exchange/calendar/vcal_file_model.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/main/dialog_answers.h"
#include "tests/ui/main/main_window_print_world.h"
#include "ui/dialogs/get_date_range.h"

namespace zelvane {
namespace {

namespace vm = vcalmodel;

class CalendarExportWindow : public test::MainWindowPrintTest {};

TEST_F(CalendarExportWindow, TheExportCommandWritesTheItemsOfTheRange) {
  ShowWindow();
  const QString file = QString::fromStdString(dir.File("range.ics"));
  {
    test::TModalScript script{[](QDialog& dialog) {
                                auto* form = dynamic_cast<TfrmGetDateRange*>(&dialog);
                                ASSERT_NE(form, nullptr) << dialog.objectName().toStdString();
                                form->DateTimePicker1().setDate(QDate(2024, 3, 5));
                                form->DateTimePicker2().setDate(QDate(2024, 3, 6));
                                QTest::mouseClick(&form->Button1(), Qt::LeftButton);
                              },
                              test::FileDialog("SDExport", file), test::Box(QStringLiteral("6 tasks exported"))};
    test::Child<QAction>(*window, "AExportICal").trigger();
    EXPECT_EQ(script.Answered(), 3);
  }
  QFile in(file);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const vm::Calendar calendar = vm::Read(in.readAll());
  EXPECT_TRUE(calendar.Problems.isEmpty()) << calendar.Problems.join(u'\n').toStdString();

  // The window's scheduled items from 5 to 6 March (the print fixture), in
  // list order: the call on the 4th is outside; the daily standup began on
  // the 4th and occurs in the range.
  struct Expected {
    const char* Summary;
    const char* Start;
    const char* End;
    const char* Duration;
    const char* Rule;
  };
  const Expected expected[] = {
      {"Flight search", "20240305T100000", "20240305T104500", "PT45M", nullptr},
      {"Packing", "20240306T200000", "20240306T210000", "PT1H", nullptr},
      {"Report draft", "20240305T140000", "20240305T153000", "PT1H30M", nullptr},
      {"Late show", "20240305T230000", "20240306T010000", "PT2H", nullptr},
      {"Conference", "20240306T000000", "20240307T000000", "P1D", nullptr},
      {"Standup", "20240304T083000", "20240304T084500", "PT15M", "FREQ=DAILY"},
  };
  ASSERT_EQ(calendar.Events.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const vm::Event& event = calendar.Events[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.Summary);
    EXPECT_EQ(event.Value("SUMMARY"), QString::fromLatin1(e.Summary));
    EXPECT_EQ(event.Value("DTSTART"), QString::fromLatin1(e.Start));
    EXPECT_EQ(event.Value("DTEND"), QString::fromLatin1(e.End));
    QStringList problems;
    const auto minutes = vm::DurationMinutes(event.Value("DURATION"), problems);
    const auto wanted = vm::DurationMinutes(QString::fromLatin1(e.Duration), problems);
    EXPECT_EQ(minutes, wanted) << event.Value("DURATION").toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(event.Value("RRULE"), e.Rule == nullptr ? QString() : QString::fromLatin1(e.Rule));
    EXPECT_FALSE(event.Value("UID").isEmpty());
  }
}

}  // namespace
}  // namespace zelvane
