// The tasks section of an old-format file: its item records, read into
// TAppointment objects, then the parents, links and notes rebuilt.
//
// Item record, in order (v: the section's version; "at least" and "at most"
// compare within 0.001):
//   parent position, link position   Integer, Integer (negative: none)
//   is a task                        Boolean
//   date created                     Date-time, v at least 1.2
//   date completed                   Date-time, v at least 1.5
//   colour                           Integer, v at least 1.2
//   priority                         Integer (low byte; v at most 1.1: 1 -> 4, 2 -> 8)
//   completed                        Integer
//   begin date                       Date-time (whole day)
//   recurring                        Boolean
//   recurrence type                  Integer (low byte; v at most 1.0: above 0 gains 1)
//   days                             7 Booleans, v at least 1.1 and type 1
//   every                            Integer, v at least 1.1 and type not 1
//   no end date, end date            Boolean, Date-time (whole day)
//   time                             Date-time
//   duration                         Int64 (minutes)
//   flag                             Boolean, not used
//   description                      String
//   project, assignee                String, String, v at least 2.0
//   notes                            Strings
//   reminder                         8 bytes (v at most 1.2) or 16 in one read:
//                                    Boolean, 3 unused, Integer minutes before,
//                                    then (16) the Date-time reminder time
//   next alarm                       Date-time
// Values the item model cannot hold are brought into its ranges: priority
// 0 to 8, completion 0 to 100, a known recurrence type (else daily), every
// at least 1, a duration within 0 and the largest Integer.
#include <QLatin1Char>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/oldformat/legacy_file.h"
#include "data/oldformat/legacy_file_stream.h"
#include "data/oldformat/legacy_readers.h"
#include "data/shared/clock.h"
#include "engine/storage/base/byte_codec.h"

namespace zelvane {

namespace {

constexpr double kVersionTolerance = 0.001;
// The shortest record (version 1.0, empty texts): what a count is held to.
constexpr std::int64_t kMinItemRecordBytes = 80;
constexpr std::int32_t kShortReminderBytes = 8;
constexpr std::int32_t kLongReminderBytes = 16;
// A reminder further ahead than this is a damaged one: switched off.
constexpr double kReminderHorizonDays = 10000;
constexpr std::int32_t kDefaultReminderMinutes = 15;
constexpr std::uint8_t kLastRecurType = 4;
const QString kNotesSeparator = QString(40, QLatin1Char('-'));

bool AtLeast(double version, double bound) { return version >= bound - kVersionTolerance; }
bool AtMost(double version, double bound) { return version <= bound + kVersionTolerance; }

void NoteName(QStringList* names, const QString& name) {
  if (names != nullptr && !name.isEmpty() && !names->contains(name)) names->append(name);
}

}  // namespace

std::pair<std::int32_t, std::int32_t> TAppointment::LoadFromStream(TMyFileStream& stream) {
  const double version = LegacyFileVersion;
  const std::int32_t parent = StreamReadInteger(stream);
  const std::int32_t link = StreamReadInteger(stream);
  SetIsATask(StreamReadBoolean(stream));
  if (AtLeast(version, 1.2)) DateCreated = StreamReadDateTime(stream);
  if (AtLeast(version, 1.5)) DateCompleted = StreamReadDateTime(stream);
  if (AtLeast(version, 1.2)) Color = StreamReadInteger(stream);

  int priority = StreamReadInteger(stream) & 0xFF;
  if (AtMost(version, 1.1)) {
    if (priority == 1) priority = 4;
    else if (priority == 2) priority = 8;
  }
  Priority = static_cast<TItemPriority>(std::min<int>(priority, kPriorityLowest));
  Completed = std::clamp(StreamReadInteger(stream), 0, 100);
  BeginDate = std::trunc(StreamReadDateTime(stream));

  RecurringInfo.Recurring = StreamReadBoolean(stream);
  int recurType = StreamReadInteger(stream) & 0xFF;
  if (AtMost(version, 1.0) && recurType > 0) ++recurType;
  if (AtLeast(version, 1.1)) {
    if (recurType == 1) {
      for (int day = 1; day <= 7; ++day) RecurringInfo.Days[static_cast<std::size_t>(day)] = StreamReadBoolean(stream);
    } else {
      RecurringInfo.Every = std::max(1, StreamReadInteger(stream));
    }
  }
  RecurringInfo.RecurType = static_cast<std::uint8_t>(recurType <= kLastRecurType ? recurType : 0);
  RecurringInfo.NoEndDate = StreamReadBoolean(stream);
  RecurringInfo.EndDate = std::trunc(StreamReadDateTime(stream));

  Time = StreamReadDateTime(stream);
  Duration = std::clamp<std::int64_t>(StreamReadInt64(stream), 0, std::numeric_limits<std::int32_t>::max());
  StreamReadBoolean(stream);  // a flag the program no longer uses
  Description = StreamReadString(stream);
  if (AtLeast(version, 2.0)) {
    LegacyProject = StreamReadString(stream);
    LegacyAssignee = StreamReadString(stream);
  }
  Notes = StreamReadStrings(stream);

  std::array<std::byte, kLongReminderBytes> reminder{};
  const std::int32_t reminderBytes = AtMost(version, 1.2) ? kShortReminderBytes : kLongReminderBytes;
  StreamReadBytes(stream, reminder.data(), reminderBytes);
  RemindInfo.Remind = reminder[0] != std::byte{0};
  RemindInfo.RemindMinBefore = vsx::codec::LoadI32LE(reminder.data() + 4);
  const double remindTime = reminderBytes == kLongReminderBytes ? vsx::codec::LoadF64LE(reminder.data() + 8) : 0.0;
  RemindInfo.RemindTime = std::isfinite(remindTime) ? remindTime : 0.0;
  NextAlarm = StreamReadDateTime(stream);
  return {parent, link};
}

void TAppointmentList::LoadFromStream(TMyFileStream& stream, TLegacyNames* names) {
  const TLegacySectionHeader header = StreamReadSectionHeader(stream);
  LegacyFileBefore2 = header.Version < kLegacyTasksVersion - kVersionTolerance;
  if (!SectionFits(header, kLegacyProductName, kLegacyTasksVersion)) RaiseLegacyFormatInvalid();
  LegacyFileVersion = header.Version;
  Clear();
  const std::int32_t count = StreamReadCount(stream, kMinItemRecordBytes);
  // (record position, position it names) for parents and links.
  std::vector<std::pair<std::int32_t, std::int32_t>> parents;
  std::vector<std::pair<std::int32_t, std::int32_t>> links;
  const double horizon = ClockToday() + kReminderHorizonDays;
  for (std::int32_t i = 0; i < count; ++i) {
    auto* item = new TAppointment(this);
    std::pair<std::int32_t, std::int32_t> positions;
    try {
      positions = item->LoadFromStream(stream);
    } catch (...) {
      delete item;
      throw;
    }
    Add(item);
    if (positions.first >= 0) parents.emplace_back(i, positions.first);
    if (positions.second >= 0) links.emplace_back(i, positions.second);
    if (names != nullptr) {
      NoteName(&names->Projects, item->LegacyProject);
      NoteName(&names->Assignees, item->LegacyAssignee);
    }
    if (item->RemindInfo.RemindTime > horizon) {
      item->RemindInfo.Remind = false;
      item->RemindInfo.RemindMinBefore = kDefaultReminderMinutes;
      item->RemindInfo.RemindTime = 0;
    }
  }

  for (const auto& [child, parent] : parents) {
    if (child >= count || parent >= count) continue;
    try {
      GetItem(child)->SetParent(GetItem(parent));
    } catch (const EItemError&) {
      // A parent that would close a loop (itself among them): the task
      // stays at the top, as when the list loads such rows.
    }
  }
  for (const auto& [item, linked] : links) {
    if (item >= count || linked >= count || item == linked) continue;
    GetItem(item)->SetLinked(GetItem(linked));
  }
  // A link the other side does not return is dropped; decided on the links
  // as read, so the order of the items does not matter.
  std::vector<TAppointment*> oneSided;
  for (TAppointment* item : m_items) {
    TAppointment* linked = item->GetLinked();
    if (linked != nullptr && linked->GetLinked() == nullptr) oneSided.push_back(item);
  }
  for (TAppointment* item : oneSided) item->SetLinked(nullptr);
  // A scheduled item's notes move to its task, unless the task has them.
  for (TAppointment* item : m_items) {
    if (item->IsATask || item->Notes.isEmpty()) continue;
    TAppointment* task = item->GetLinked();
    if (task == nullptr || !task->IsATask) continue;
    if (item->Notes != task->Notes) {
      task->Notes.append(kNotesSeparator);
      task->Notes.append(item->Notes);
    }
    item->Notes.clear();
  }
}

}  // namespace zelvane
