/*
 * Reads and writes the properties of items and notes that a plug-in asks for by name. Names are
 * matched without regard to ASCII case: for items against a table that also says which kinds of
 * item have the property, for notes against a short chain of comparisons. A read returns a block
 * owned by the host, which lasts until the host frees the command's blocks. A write takes an
 * untyped pointer, so the property's name alone decides whether it is read as an integer, a double
 * or a text. Writing marks the object as touched first, which is how the change gets saved when
 * the command ends.
 */
#include "exchange/plugins/plugin_properties.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_row.h"
#include "data/items/item_text.h"
#include "data/items/note.h"
#include "engine/sql/components/query.h"
#include "exchange/notes/notes_text.h"
#include "exchange/plugins/plugin_host.h"
#include "platform/data_access/field.h"

namespace zelvane {

namespace {
// Bits of TItemProperty::Kinds: a property may belong to tasks, to scheduled items or to both,
// while an item has exactly one of the two bits.
constexpr unsigned kTask = 1;
constexpr unsigned kScheduled = 2;
constexpr unsigned kBoth = kTask | kScheduled;

// --- Values as the plug-in passes them.
std::int64_t ReadInteger(const void* value) {
  // Eight bytes are read whatever the property, so a plug-in has to pass a 64-bit integer even for
  // a yes/no value. Copying the bytes also works for an address that is not aligned for an
  // integer.
  std::int64_t result = 0;
  std::memcpy(&result, value, sizeof result);
  return result;
}

double ReadDouble(const void* value) {
  // Copied bytewise for the same reason as in ReadInteger.
  double result = 0;
  std::memcpy(&result, value, sizeof result);
  return result;
}

QByteArray ReadAnsi(const void* value) {
  // Reads up to the first zero byte, which the plug-in must supply, and copies the text, so its
  // buffer is not needed after the call.
  return QByteArray(static_cast<const char*>(value));
}

QString ReadWide(const void* value) {
  const auto* text = static_cast<const char16_t*>(value);
  // Without a length the text is read up to its first zero unit, so the plug-in has to end it with
  // a 16-bit zero.
  return QString::fromUtf16(text);
}

// The whole day of a date-time number (truncated, as the program's day numbers are).
std::int64_t DayOf(double value) {
  // Drops the time of day toward zero: 45000.75 gives 45000 and -1.25 gives -1. Infinity and NaN
  // give day 0, as casting them to an integer is undefined.
  return std::isfinite(value) ? static_cast<std::int64_t>(std::trunc(value)) : 0;
}

bool ValidDay(std::int64_t day) {
  // Days the date-time numbers can show (years 100 to 9999).
  return day >= -657434 && day <= 2958465;
}

bool ValidMoment(double value) {
  // The upper bound is the day after the last valid one and is excluded, so that every time on day
  // 2958465 passes: 2958465.99 is accepted, 2958466.0 is not. NaN and infinities are refused
  // first.
  return std::isfinite(value) && value >= -657434.0 && value < 2958466.0;
}

// Folds ASCII letters only, independent of the locale: "dueDate" becomes "DUEDATE". The result is
// a view into the caller's buffer and must not outlive it. Reading stops at the buffer's size, so
// a longer name is cut there.
std::string_view Upper(const char* name, std::array<char, ZELVANE_PLUGIN_TEXT_SIZE>& buffer) {
  std::size_t length = 0;
  while (length < buffer.size() && name[length] != 0) {
    const char c = name[length];
    buffer[length] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    ++length;
  }
  return {buffer.data(), length};
}

QByteArray NotesBytes(TAppointment& item) {
  return NotesToBytes(item.GetNotes());
}

// Notes lines from plain text; text that Windows-1252 lacks goes in as RTF.
QStringList LinesFromPlainText(const QString& text) {
  return NotesLinesFromText(text);
}

// A parent a plug-in may give: none (0), or a task of the list that is
// neither the item nor below it.
bool AcceptableParent(TAppointment& item, std::int32_t id) {
  if (id == 0) return true;
  if (item.List() == nullptr) return false;
  // Looked up in the item's own list, so an ID that is unknown there is refused.
  TAppointment* parent = item.List()->FindByID(id);
  if (parent == nullptr || !parent->IsATask || parent == &item) return false;
  // Walks from the proposed parent to the top; meeting the item on the way would close a loop.
  // With A above B above C, giving A the parent C visits C, B and then A, and is refused. Without
  // this, walks up the parents like this one would never end.
  for (TAppointment* above = parent; above != nullptr; above = above->GetParent()) {
    if (above == &item) return false;
  }
  return true;
}

// A text longer than its column of TTask keeps is refused (EItemError, shown
// when the command ends) rather than cut when the item is saved. Without the
// data module (no file open) no column limits it.
void CheckFitsTaskColumn(const QString& text, const char* column) {
  if (DM == nullptr || DM->Q_Task == nullptr) return;
  // Callers check before they assign, so a refused text leaves the property as it was. A column
  // that the query lacks sets no limit either.
  if (const platform::TField* field = DM->Q_Task->FindField(column)) CheckTextFits(text, field->Size());
}

// One row of the property table. Name has to be in capitals, because it is compared with the
// folded name. Get returns a block of the host or null; index matters only to properties with
// several values, such as RECURRING.DAYS with its days 1 to 7.
struct TItemProperty {
  const char* Name;
  unsigned Kinds;
  void* (*Get)(TPluginHost& host, TAppointment& item, std::int32_t index);
  // Null: read only.
  void (*Set)(TPluginHost& host, TAppointment& item, const void* value, std::int32_t index);
};

// Opens a lambda without captures, which converts to the plain function pointer a table row holds;
// the body follows where the macro is used. The parameters are marked as possibly unused because
// hardly any row needs them all.
#define ZLV_GET \
  []([[maybe_unused]] TPluginHost & host, [[maybe_unused]] TAppointment & item, \
     [[maybe_unused]] std::int32_t index) -> void*
// The counterpart for setters. A setter returns nothing, so a value it refuses is dropped without
// word to the plug-in, unless it throws.
#define ZLV_SET \
  []([[maybe_unused]] TPluginHost & host, [[maybe_unused]] TAppointment & item, \
     [[maybe_unused]] const void* value, [[maybe_unused]] std::int32_t index)

// Range tests are made on the 64-bit value before it is narrowed, so that a large number cannot
// wrap into the valid range. A value outside the range leaves the item unchanged: COMPLETED takes
// 0 to 100, TIME a fraction of a day from 0 up to but not including 1. DUEDATE and BEGINDATE are
// the same date under the name that fits the kind of item. The UID setter calls Rekey after the
// assignment, so that the item's handle follows the new UID.
const TItemProperty kItemProperties[] = {
    {"ID", kBoth, ZLV_GET { return host.IntegerBox(item.ID()); }, nullptr},
    {"UID", kBoth, ZLV_GET { return host.AnsiText(ToWindows1252(item.UID)); },
     ZLV_SET {
       const QString uid = FromWindows1252(ReadAnsi(value));
       if (uid.isEmpty()) return;
       CheckFitsTaskColumn(uid, "UID");
       item.UID = uid;
       host.Rekey(&item);
     }},
    {"DATECREATED", kBoth, ZLV_GET { return host.IntegerBox(DayOf(item.DateCreated)); },
     ZLV_SET {
       if (const auto day = ReadInteger(value); ValidDay(day)) item.DateCreated = static_cast<double>(day);
     }},
    {"DATECOMPLETED", kBoth, ZLV_GET { return host.IntegerBox(DayOf(item.GetDateCompleted())); },
     ZLV_SET {
       if (const auto day = ReadInteger(value); ValidDay(day)) item.SetDateCompleted(static_cast<double>(day));
     }},
    {"COLOR", kBoth, ZLV_GET { return host.IntegerBox(item.Color); },
     ZLV_SET { item.Color = static_cast<std::int32_t>(ReadInteger(value)); }},
    {"SUBTASKOF", kTask, ZLV_GET { return host.IntegerBox(item.ID_Parent()); },
     ZLV_SET {
       const std::int64_t id = ReadInteger(value);
       if (id < 0 || id > INT32_MAX || !AcceptableParent(item, static_cast<std::int32_t>(id))) return;
       item.SetID_Parent(static_cast<std::int32_t>(id));
     }},
    {"LINKEDTO", kBoth, ZLV_GET { return host.IntegerBox(item.ID_Linked()); },
     ZLV_SET {
       const std::int64_t id = ReadInteger(value);
       if (id < 0 || id > INT32_MAX || id == item.ID()) return;
       if (id != 0 && (item.List() == nullptr || item.List()->FindByID(static_cast<std::int32_t>(id)) == nullptr)) return;
       item.SetID_Linked(static_cast<std::int32_t>(id));
     }},
    {"PRIORITY", kBoth, ZLV_GET { return host.IntegerBox(item.GetPriority()); },
     ZLV_SET {
       const std::int64_t priority = ReadInteger(value);
       if (priority >= kPriorityHighest && priority <= kPriorityLowest) {
         // The cast is reached only for numbers between the two ends of the priority scale; others
         // leave the priority as it is.
         item.SetPriority(static_cast<TItemPriority>(priority));
       }
     }},
    {"SCHEDULED", kTask, ZLV_GET { return host.IntegerBox(item.IsScheduled() ? 1 : 0); }, nullptr},
    {"SCHEDULEDNUMBER", kTask, ZLV_GET { return host.IntegerBox(item.GetScheduledNumber()); }, nullptr},
    {"COMPLETED", kBoth, ZLV_GET { return host.IntegerBox(item.GetCompleted()); },
     ZLV_SET {
       const std::int64_t percent = ReadInteger(value);
       if (percent >= 0 && percent <= 100) item.SetCompleted(static_cast<std::int32_t>(percent));
     }},
    {"DUEDATE", kTask, ZLV_GET { return host.IntegerBox(DayOf(item.GetBeginDate())); },
     ZLV_SET {
       if (const auto day = ReadInteger(value); ValidDay(day)) item.SetBeginDate(static_cast<double>(day));
     }},
    {"BEGINDATE", kScheduled, ZLV_GET { return host.IntegerBox(DayOf(item.GetBeginDate())); },
     ZLV_SET {
       if (const auto day = ReadInteger(value); ValidDay(day)) item.SetBeginDate(static_cast<double>(day));
     }},
    {"RECURRING.YES", kBoth, ZLV_GET { return host.IntegerBox(item.RecurringInfo.Recurring ? 1 : 0); },
     ZLV_SET { item.RecurringInfo.Recurring = ReadInteger(value) != 0; }},
    {"RECURRING.TYPE", kBoth, ZLV_GET { return host.IntegerBox(item.RecurringInfo.RecurType); },
     ZLV_SET {
       const std::int64_t type = ReadInteger(value);
       if (type >= 0 && type <= 4) item.RecurringInfo.RecurType = static_cast<std::uint8_t>(type);
     }},
    {"RECURRING.EVERY", kBoth, ZLV_GET { return host.IntegerBox(item.RecurringInfo.Every); },
     ZLV_SET {
       const std::int64_t every = ReadInteger(value);
       if (every >= 1 && every <= INT32_MAX) item.RecurringInfo.Every = static_cast<std::int32_t>(every);
     }},
    {"RECURRING.DAYS", kBoth,
     ZLV_GET {
       if (index < 1 || index > 7) return nullptr;
       return host.IntegerBox(item.RecurringInfo.Days[static_cast<std::size_t>(index)] ? 1 : 0);
     },
     ZLV_SET {
       if (index < 1 || index > 7) return;
       item.RecurringInfo.Days[static_cast<std::size_t>(index)] = ReadInteger(value) != 0;
     }},
    {"RECURRING.NOENDDATE", kBoth, ZLV_GET { return host.IntegerBox(item.RecurringInfo.NoEndDate ? 1 : 0); },
     ZLV_SET { item.RecurringInfo.NoEndDate = ReadInteger(value) != 0; }},
    {"RECURRING.ENDDATE", kBoth, ZLV_GET { return host.IntegerBox(DayOf(item.RecurringInfo.EndDate)); },
     ZLV_SET {
       if (const auto day = ReadInteger(value); ValidDay(day)) item.RecurringInfo.EndDate = static_cast<double>(day);
     }},
    {"RECURRINGSTRING", kBoth, ZLV_GET { return host.AnsiText(ToWindows1252(item.RecurringString())); },
     ZLV_SET { item.SetRecurringString(FromWindows1252(ReadAnsi(value))); }},
    {"TIME", kBoth, ZLV_GET { return host.DoubleBox(item.GetTime()); },
     ZLV_SET {
       const double time = ReadDouble(value);
       if (std::isfinite(time) && time >= 0 && time < 1) item.SetTime(time);
     }},
    {"DURATION", kBoth, ZLV_GET { return host.IntegerBox(item.GetDuration()); },
     ZLV_SET {
       if (const std::int64_t minutes = ReadInteger(value); minutes >= 0) item.SetDuration(minutes);
     }},
    {"DESCRIPTION", kBoth, ZLV_GET { return host.WideText(item.Description); },
     ZLV_SET {
       const QString description = ReadWide(value);
       CheckFitsTaskColumn(description, "Description");
       item.SetDescription(description);
     }},
    {"NOTESRTF", kBoth, ZLV_GET { return host.AnsiText(NotesBytes(item)); },
     ZLV_SET { item.GetNotes() = NotesFromBytes(ReadAnsi(value)); }},
    {"NOTESCLEAN", kBoth, ZLV_GET { return host.WideText(NotesPlainTextForFile(item.GetNotes())); },
     ZLV_SET { item.GetNotes() = LinesFromPlainText(ReadWide(value)); }},
    {"REMIND.YES", kBoth, ZLV_GET { return host.IntegerBox(item.RemindInfo.Remind ? 1 : 0); },
     ZLV_SET { item.RemindInfo.Remind = ReadInteger(value) != 0; }},
    {"REMIND.MINUTESBEFORE", kBoth, ZLV_GET { return host.IntegerBox(item.RemindInfo.RemindMinBefore); },
     ZLV_SET {
       const std::int64_t minutes = ReadInteger(value);
       if (minutes >= 0 && minutes <= INT32_MAX) item.RemindInfo.RemindMinBefore = static_cast<std::int32_t>(minutes);
     }},
    {"REMIND.WHEN", kBoth, ZLV_GET { return host.DoubleBox(item.RemindInfo.RemindTime); },
     ZLV_SET {
       if (const double when = ReadDouble(value); ValidMoment(when)) item.RemindInfo.RemindTime = when;
     }},
    {"CATEGORIES", kBoth, ZLV_GET { return host.WideText(item.GetCategoriesText()); },
     ZLV_SET { item.SetCategoriesText(ReadWide(value), true, false); }},
    {"ASSIGNEES", kBoth, ZLV_GET { return host.WideText(item.GetAssigneesText()); },
     ZLV_SET { item.SetAssigneesText(ReadWide(value), true, false); }},
    {"WHOLEDAY", kScheduled, ZLV_GET { return host.IntegerBox(item.WholeDay ? 1 : 0); },
     ZLV_SET { item.WholeDay = ReadInteger(value) != 0; }},
    {"ALWAYSVISIBLE", kTask, ZLV_GET { return host.IntegerBox(item.AlwaysVisible ? 1 : 0); },
     ZLV_SET { item.AlwaysVisible = ReadInteger(value) != 0; }},
    {"TASKORDER", kTask, ZLV_GET { return host.DoubleBox(item.TaskOrder); },
     ZLV_SET {
       if (const double order = ReadDouble(value); std::isfinite(order)) item.TaskOrder = order;
     }},
    {"STATUS", kBoth, ZLV_GET { return host.WideText(item.GetStatusText()); },
     ZLV_SET { item.SetStatusText(ReadWide(value)); }},
    {"NRATTACHMENTS", kTask, ZLV_GET { return host.IntegerBox(item.NrAttachments); },
     ZLV_SET {
       const std::int64_t count = ReadInteger(value);
       if (count >= 0 && count <= INT32_MAX) item.NrAttachments = static_cast<std::int32_t>(count);
     }},
    {"LASTCHANGED", kBoth, ZLV_GET { return host.DoubleBox(item.GetLastChanged()); },
     ZLV_SET {
       if (const double when = ReadDouble(value); ValidMoment(when)) item.SetLastChanged(when);
     }},
};

#undef ZLV_GET
#undef ZLV_SET
// Null for a null name, an unknown name, or a name that the item's kind does not have: a scheduled
// item finds BEGINDATE but not DUEDATE.
const TItemProperty* FindItemProperty(const TAppointment& item, const char* name) {
  if (name == nullptr) return nullptr;
  std::array<char, ZELVANE_PLUGIN_TEXT_SIZE> buffer{};
  const std::string_view upper = Upper(name, buffer);
  const unsigned kind = item.IsATask ? kTask : kScheduled;
  for (const TItemProperty& property : kItemProperties) {
    // Comparing a string_view with the row's name compares the characters, not the addresses. The
    // pointer returned stays valid, as the table is constant and lasts as long as the program.
    if ((property.Kinds & kind) != 0 && upper == property.Name) return &property;
  }
  return nullptr;
}

}  // namespace

void* GetItemProperty(TPluginHost& host, TAppointment& item, const char* name, std::int32_t index) {
  const TItemProperty* property = FindItemProperty(item, name);
  // Null therefore means no such property for this item, or an index that the property does not
  // accept.
  return property != nullptr ? property->Get(host, item, index) : nullptr;
}

void SetItemProperty(TPluginHost& host, TAppointment& item, const char* name, const void* value, std::int32_t index) {
  const TItemProperty* property = FindItemProperty(item, name);
  // Done before the name and value are checked, so even a write that changes nothing counts as
  // touching the item. It also comes before the setter, so an item whose setter throws is already
  // listed.
  host.MarkPluginItem(&item);
  // A read-only property such as ID has no setter, and a null value is never passed on; the
  // readers above rely on that.
  if (property == nullptr || property->Set == nullptr || value == nullptr) return;
  property->Set(host, item, value, index);
  // The recurrence and reminder blocks are written back whole, so that their
  // setters' rules apply to every field at once.
  item.SetRecurringInfo(item.RecurringInfo);
  // Runs after every setter that was called, also when it had nothing to do with reminders or
  // refused its value.
  item.SetRemindInfo(item.RemindInfo);
}

// Notes have few properties and a single kind, so plain comparisons do here what the table does
// for items. The blocks returned follow the same rule of ownership.
void* GetNoteProperty(TPluginHost& host, TNote& note, const char* name) {
  if (name == nullptr) return nullptr;
  std::array<char, ZELVANE_PLUGIN_TEXT_SIZE> buffer{};
  const std::string_view upper = Upper(name, buffer);
  if (upper == "ID") return host.IntegerBox(note.ID());
  if (upper == "DATETIME") return host.DoubleBox(note.DateTime);
  if (upper == "NOTESRTF") return host.AnsiText(ToWindows1252(note.Content));
  // The content is turned into bytes and then into notes lines, the form from which the plain text
  // is taken, so both kinds of object share one conversion.
  if (upper == "NOTESCLEAN") return host.WideText(NotesPlainTextForFile(NotesFromBytes(ToWindows1252(note.Content))));
  return nullptr;
}

void SetNoteProperty(TPluginHost& host, TNote& note, const char* name, const void* value) {
  // As for items, the note counts as touched even when the name or value is then refused.
  host.MarkPluginItem(&note);
  if (name == nullptr || value == nullptr) return;
  std::array<char, ZELVANE_PLUGIN_TEXT_SIZE> buffer{};
  const std::string_view upper = Upper(name, buffer);
  if (upper == "DATETIME") {
    // Shares its range with the item moments; a value outside it leaves the note's date unchanged.
    // ID has no branch here, so writing it has no effect.
    if (const double when = ReadDouble(value); ValidMoment(when)) note.DateTime = when;
  } else if (upper == "NOTESRTF") {
    // The reverse of the NOTESRTF read: the bytes are stored as text, one character for each
    // Windows-1252 byte.
    note.Content = FromWindows1252(ReadAnsi(value));
  } else if (upper == "NOTESCLEAN") {
    // Goes through notes lines so that characters Windows-1252 lacks are already RTF when the text
    // becomes bytes.
    QByteArray bytes = NotesToBytes(LinesFromPlainText(ReadWide(value)));
    // Takes off one closing line break only: "a\r\n" becomes "a", while "a\r\n\r\n" keeps its
    // first break.
    if (bytes.endsWith("\r\n")) bytes.chop(2);
    note.Content = FromWindows1252(bytes);
  }
}

}  // namespace zelvane
