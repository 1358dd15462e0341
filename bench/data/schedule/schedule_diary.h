// bench/data/schedule/schedule_diary.h
// The diary the schedule benchmarks show: 20,000 scheduled items over 2024
// to 2026 (fixed seed), one in fifty whole-day, of 15 to 180 minutes, in
// colours of their own; the first 2,000 recur without end (every six hours,
// daily, weekly; item 1 is daily) and start in the first weeks of 2025, so
// 2025 is crowded with their occurrences. Made once per program and kept.
#pragma once

#include <random>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "platform/date_time.h"

namespace zelvane::bench {

inline constexpr int kDiaryItems = 20'000;
inline constexpr int kDiaryRecurring = 2'000;

inline TAppointmentList& ScheduleDiary() {
  static TAppointmentList* list = [] {
    auto* made = new TAppointmentList;
    std::mt19937 random(46);
    std::uniform_int_distribution<int> day(0, 3 * 365);
    std::uniform_int_distribution<int> hour(7, 19);
    std::uniform_int_distribution<int> minutes(15, 180);
    const double base = platform::EncodeDate(2024, 1, 1);
    const char* rules[] = {"RRULE:FREQ=HOURLY;INTERVAL=6", "RRULE:FREQ=DAILY", "RRULE:FREQ=WEEKLY"};
    for (int i = 0; i < kDiaryItems; ++i) {
      auto* item = new TAppointment(made);
      item->IsATask = false;
      item->SetID(i + 1);
      item->Description = QStringLiteral("Item %1 with a caption of some length").arg(i);
      item->Color = static_cast<std::int32_t>(random() & 0xFFFFFF);
      item->Time = hour(random) / 24.0;
      item->Duration = minutes(random);
      item->WholeDay = i % 50 == 49;
      if (i < kDiaryRecurring) {
        item->BeginDate = platform::EncodeDate(2025, 1, 1) + i % 28;
        item->SetRecurringString(QString::fromLatin1(rules[i % 3]));
      } else {
        item->BeginDate = base + day(random);
      }
      made->Add(item);
    }
    return made;
  }();
  return *list;
}

}  // namespace zelvane::bench
