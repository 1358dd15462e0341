// data/schedule/schedule_texts.h
// The schedule's text table "siLangSchedule": the commands of the schedule,
// its questions, the view captions and the balloon texts. Made on first use
// and kept for the run. Threads: as data/texts/localized_texts.h.
#pragma once

#include "data/texts/localized_texts.h"

namespace zelvane {

TLocalizedTexts& ScheduleTexts();

}  // namespace zelvane
