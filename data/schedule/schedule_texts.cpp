/*
 * Holds the schedule's texts in one table, each under the key by which it is looked up.
 */
#include "data/schedule/schedule_texts.h"

namespace zelvane {

// Returns the same table at each call, as a reference that can be changed, so a change made
// through it is seen by later callers.
TLocalizedTexts& ScheduleTexts() {
  // Entries 636 to 641 must keep their order, because FrequencyName in schedule_balloon.cpp adds
  // the frequency to 636. The blanks at the ends of 642, 643 and 645 to 649 matter too: the
  // balloon joins them directly to values, as in "Attachments: " and 2. In the command texts, &
  // stands before the access key letter.
  static TLocalizedTexts texts(QStringLiteral("siLangSchedule"),
                               {
                                   {"IDS_119", "Are you sure you want to delete selected appointment?"},
                                   {"IDS_120", "Delete this occurrence only?"},
                                   {"IDS_636", "Hourly"},
                                   {"IDS_637", "Daily"},
                                   {"IDS_638", "Weekly"},
                                   {"IDS_639", "Monthly"},
                                   {"IDS_640", "Yearly"},
                                   {"IDS_641", "None"},
                                   {"IDS_642", "Reminder: "},
                                   {"IDS_643", " before"},
                                   {"IDS_644", "Reminder: At exact time"},
                                   {"IDS_645", "Recurring: "},
                                   {"IDS_646", "Status: "},
                                   {"IDS_647", "Categories: "},
                                   {"IDS_648", "Assignees: "},
                                   {"IDS_649", "Attachments: "},
                                   {"ScheduleMenu", "S&chedule"},
                                   {"ANewApp", "&New Scheduled Task"},
                                   {"AEditApp", "&Edit Scheduled Task"},
                                   {"ADeleteApp", "&Delete Scheduled Task"},
                                   {"AMakeCopySch", "D&uplicate Appointment"},
                                   {"AOneDay", "&One Day"},
                                   {"ACustomDays", "&Custom Days"},
                                   {"AWeek", "&Week"},
                                   {"AMonth", "&Month"},
                                   {"AGoToToday", "&Today"},
                                   {"APrevPeriod", "&Previous"},
                                   {"ANextPeriod", "Ne&xt"},
                                   {"AShowCalendar", "Show &Calendar"},
                                   {"DaysLabelItem", "Days:"},
                                   {"NerCalendar1.Hint", "Select date"},
                                   {"MonthWeekCaption", "Wk"},
                               });
  // The static is built when control first passes its declaration, and the language makes that
  // initialisation run once even with concurrent first calls.
  return texts;
}

}  // namespace zelvane
