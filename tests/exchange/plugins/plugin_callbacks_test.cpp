// The host routines as a table through the C interface: every property read
// and written back, the edge cases of the routines, handles that are bogus,
// freed or of the wrong kind, values out of range, and what a command leaves
// behind (saves in one go, a refresh, no blocks, the error shown once).
#include <gtest/gtest.h>

#include <stdexcept>

#include "data/shared/clock.h"
#include "data/shared/display_switches.h"
#include "tests/data/items/item_fixtures.h"
#include "tests/exchange/plugins/plugin_world.h"

namespace zelvane::plugintest {
namespace {

using itemtest::AddItem;
using itemtest::At;
using itemtest::Day;

// Adds two things to the recording store: a count of the transactions opened and a switch that
// makes task saves fail, for tests of how a command ends.
class CountingStore : public itemtest::RecordingStore {
 public:
  // Counted before the work runs, so a transaction whose save throws counts as well. The exception
  // is passed on to the caller, as nothing is caught here.
  void AsOne(const std::function<void()>& work) override {
    ++transactions;
    work();
  }
  void SaveTask(TAppointment& item) override {
    // Thrown before the base class records the item, so savedTasks holds only saves that went
    // through.
    if (failSaves) throw std::runtime_error("disk full");
    RecordingStore::SaveTask(item);
  }
  int transactions = 0;
  bool failSaves = false;
};

// Sets up a window whose appointments save into the counting store and registers it as the one the
// host routines work on. The order of the members matters: registered takes the address of window,
// so it must be declared after it, and is then destroyed before it. Each test makes its calls
// inside Command and checks the saves, refreshes and errors after it has returned.
class PluginCallbacksTest : public ::testing::Test {
 protected:
  void SetUp() override { window.appointments.SetStore(&store); }
  void TearDown() override { window.appointments.SetStore(nullptr); }

  CountingStore store;
  TWindowDouble window;
  TRegisteredWindow registered{&window};
  TRoutines r;
  TScopedClock clock{At(2024, 5, 17, 14, 30)};
};

TEST_F(PluginCallbacksTest, EveryTaskPropertyReadAndWrittenBackKeepsTheTask) {
  TAppointment* task = AddItem(window.appointments, 7, true);
  task->Description = QStringLiteral("Grüße – plan");
  task->Notes = {QStringLiteral("{\\rtf1 note}")};
  task->Time = 0.25;
  task->Duration = 90;
  task->TaskOrder = 350;
  // The sweep below passes index 3 with each call, so this is the day that RECURRING.DAYS reads
  // and writes back.
  task->RecurringInfo.Days[3] = false;
  struct TKind {
    const char* name;
    char form;  // i integer, d double, a ANSI, w UTF-16, r read only
  };
  const TKind properties[] = {
      {"ID", 'r'}, {"UID", 'a'}, {"DATECREATED", 'i'}, {"DATECOMPLETED", 'i'}, {"COLOR", 'i'},
      {"SUBTASKOF", 'i'}, {"LINKEDTO", 'i'}, {"PRIORITY", 'i'}, {"SCHEDULED", 'r'},
      {"SCHEDULEDNUMBER", 'r'}, {"COMPLETED", 'i'}, {"DUEDATE", 'i'}, {"RECURRING.YES", 'i'},
      {"RECURRING.TYPE", 'i'}, {"RECURRING.EVERY", 'i'}, {"RECURRING.DAYS", 'i'},
      {"RECURRING.NOENDDATE", 'i'}, {"RECURRING.ENDDATE", 'i'}, {"RECURRINGSTRING", 'a'}, {"TIME", 'd'},
      {"DURATION", 'i'}, {"DESCRIPTION", 'w'}, {"NOTESRTF", 'a'}, {"NOTESCLEAN", 'w'}, {"REMIND.YES", 'i'},
      {"REMIND.MINUTESBEFORE", 'i'}, {"REMIND.WHEN", 'd'}, {"CATEGORIES", 'w'}, {"ASSIGNEES", 'w'},
      {"ALWAYSVISIBLE", 'i'}, {"TASKORDER", 'd'}, {"STATUS", 'w'}, {"NRATTACHMENTS", 'i'},
      {"LASTCHANGED", 'd'}};
  Command([&] {
    ZelvaneListNode* list = nullptr;
    // An ASSERT in the lambda leaves only the lambda; the command still ends in the usual way and
    // the checks after it still run.
    ASSERT_EQ(r.allTasks(&list), 1);
    void* handle = list->Item;
    for (const TKind& property : properties) {
      SCOPED_TRACE(property.name);
      void* before = r.getTask(handle, property.name, 3);
      ASSERT_NE(before, nullptr);
      // Written back as read: the next read gives the same value.
      if (property.form == 'i' || property.form == 'r') {
        // The value is copied out before the write, so the comparison doesn't depend on what the
        // host's memory behind "before" holds afterwards. Read-only properties take this path too:
        // writing their own value back must do no harm.
        const std::int64_t value = Integer(before);
        r.setTask(handle, property.name, &value, 3);
        EXPECT_EQ(Integer(r.getTask(handle, property.name, 3)), value);
      } else if (property.form == 'd') {
        const double value = Double(before);
        r.setTask(handle, property.name, &value, 3);
        EXPECT_DOUBLE_EQ(Double(r.getTask(handle, property.name, 3)), value);
      } else if (property.form == 'a') {
        const QByteArray value(static_cast<const char*>(before));
        r.setTask(handle, property.name, value.constData(), 3);
        EXPECT_EQ(QByteArray(static_cast<const char*>(r.getTask(handle, property.name, 3))), value);
      } else {
        const std::u16string value(static_cast<const char16_t*>(before));
        r.setTask(handle, property.name, value.c_str(), 3);
        EXPECT_EQ(Wide(r.getTask(handle, property.name, 3)), QString::fromStdU16String(value));
      }
    }
    // These two names are known for scheduled items, but a task answers them with nil, just like a
    // name that doesn't exist.
    EXPECT_EQ(r.getTask(handle, "WHOLEDAY", 0), nullptr);
    EXPECT_EQ(r.getTask(handle, "BEGINDATE", 0), nullptr);
    EXPECT_EQ(r.getTask(handle, "NOSUCHNAME", 0), nullptr);
  });
  EXPECT_EQ(task->Description, QStringLiteral("Grüße – plan"));
  EXPECT_EQ(task->ID(), 7);
  EXPECT_DOUBLE_EQ(task->Time, 0.25);
  EXPECT_EQ(task->Duration, 90);
  EXPECT_FALSE(task->RecurringInfo.Days[3]);
  EXPECT_TRUE(window.errors.empty());
}

TEST_F(PluginCallbacksTest, WritesChangeTheItemAndAreSavedInOneTransaction) {
  TAppointment* task = AddItem(window.appointments, 7, true);
  Command([&] {
    // The inner lambda is called on the spot to turn the list routine's out parameter into a value
    // that Items can take.
    void* handle = Items([&] { ZelvaneListNode* l = nullptr; r.allTasks(&l); return l; }()).at(0);
    const std::int64_t priority = 1, completed = 40, duration = 125, due = 45500;
    const double time = 0.5;
    r.setTask(handle, "priority", &priority, 0);  // any case
    r.setTask(handle, "Completed", &completed, 0);
    r.setTask(handle, "DURATION", &duration, 0);
    r.setTask(handle, "DUEDATE", &due, 0);
    r.setTask(handle, "TIME", &time, 0);
    const std::u16string description = u"Ünïcödé ✓";
    r.setTask(handle, "DESCRIPTION", description.c_str(), 0);
  });
  EXPECT_EQ(task->Priority, 1);
  EXPECT_EQ(task->Completed, 40);
  EXPECT_EQ(task->Duration, 125);
  // A task keeps its due date in BeginDate, the field that holds the start day of a scheduled
  // item.
  EXPECT_DOUBLE_EQ(task->BeginDate, 45500);
  EXPECT_DOUBLE_EQ(task->Time, 0.5);
  EXPECT_EQ(task->Description, QStringLiteral("Ünïcödé ✓"));
  EXPECT_EQ(store.transactions, 1);
  // Six properties were written, yet the task is saved once: the writes only mark the item, and
  // saving waits for the end of the command.
  ASSERT_EQ(store.savedTasks.size(), 1u);
  EXPECT_EQ(window.refreshes, 1);
  // The memory blocks handed to the plug-in live no longer than the command, so none may be left
  // now.
  EXPECT_EQ(PluginHost().BlockCount(), 0u);
}

TEST_F(PluginCallbacksTest, DateCreatedIsTheDayAndWholeDayTimeIsZero) {
  Command([&] {
    void* task = r.newTask();
    // The clock stands at 14:30, but the property is an integer day, so the time of day is
    // dropped.
    EXPECT_EQ(Integer(r.getTask(task, "DATECREATED", 0)), 45429);  // 2024-05-17
    void* item = r.newScheduled();
    const std::int64_t yes = 1;
    const double time = 0.6;
    r.setScheduled(item, "TIME", &time, 0);
    // Set after TIME on purpose: turning on the whole day has to clear the 0.6 written just
    // before.
    r.setScheduled(item, "WHOLEDAY", &yes, 0);
    EXPECT_DOUBLE_EQ(Double(r.getScheduled(item, "TIME", 0)), 0.0);
  });
}

TEST_F(PluginCallbacksTest, RecurringDaysTouchesOnlyItsDayAndRefusesOtherIndexes) {
  TAppointment* task = AddItem(window.appointments, 7, true);
  const TRecurringInfo before = task->RecurringInfo;
  Command([&] {
    ZelvaneListNode* list = nullptr;
    r.allTasks(&list);
    const std::int64_t no = 0;
    r.setTask(list->Item, "RECURRING.DAYS", &no, 3);
    // Days are numbered 1 to 7, so 0 and 8 are the nearest indexes that must be refused. A refused
    // read gives nil and a refused write does nothing.
    for (const std::int32_t bad : {0, 8, -1, 100000}) {
      EXPECT_EQ(r.getTask(list->Item, "RECURRING.DAYS", bad), nullptr) << bad;
      r.setTask(list->Item, "RECURRING.DAYS", &no, bad);
    }
  });
  // The whole record is compared, not just the one day, so that a write with a bad index that
  // landed in a neighbouring field would be noticed.
  TRecurringInfo expected = before;
  expected.Days[3] = false;
  EXPECT_EQ(task->RecurringInfo, expected);
}

TEST_F(PluginCallbacksTest, NewTasksTakeOrdersAfterTheLastAndAreBothSaved) {
  Command([&] {
    void* first = r.newTask();
    void* second = r.newTask();
    // New tasks go 100 after the highest order: an empty list gives 100, and the second task,
    // coming after the first, gets 200 even though neither is saved yet.
    EXPECT_DOUBLE_EQ(Double(r.getTask(first, "TASKORDER", 0)), 100);
    EXPECT_DOUBLE_EQ(Double(r.getTask(second, "TASKORDER", 0)), 200);
    EXPECT_EQ(Integer(r.getTask(first, "DUEDATE", 0)), 0);
    EXPECT_EQ(r.getScheduled(first, "ID", 0), nullptr);  // a task is no scheduled item
  });
  ASSERT_EQ(window.appointments.Count(), 2);
  EXPECT_EQ(store.savedTasks.size(), 2u);
  EXPECT_EQ(store.transactions, 1);
  // By the end of the command the saved task has a real ID in place of zero.
  EXPECT_NE(window.appointments[0]->ID(), 0);
}

TEST_F(PluginCallbacksTest, ATaskMadeAndDeletedInOneCommandIsNotSavedYetRefreshes) {
  Command([&] {
    void* task = r.newTask();
    const std::u16string text = u"gone";
    r.setTask(task, "DESCRIPTION", text.c_str(), 0);
    r.deleteTask(task);
    // The handle dies with the task, within the same command. The pending save must go too, or the
    // end of the command would try to save an item that no longer exists.
    EXPECT_EQ(r.getTask(task, "DESCRIPTION", 0), nullptr);
  });
  EXPECT_EQ(window.appointments.Count(), 0);
  EXPECT_TRUE(store.savedTasks.empty());
  // The window is refreshed although there was nothing to save, since the list was changed in
  // between.
  EXPECT_EQ(window.refreshes, 1);
}

TEST_F(PluginCallbacksTest, DeletingATaskTakesItsSubtasksHandlesAndTouchesWithIt) {
  AddItem(window.appointments, 1, true);
  AddItem(window.appointments, 2, true, 1);
  // Items 1, 2 and 3 form a chain, each the parent of the next, and 4 stands alone. Deleting 1
  // must therefore reach 3 through 2.
  AddItem(window.appointments, 3, true, 2);
  AddItem(window.appointments, 4, true);
  Command([&] {
    ZelvaneListNode* list = nullptr;
    ASSERT_EQ(r.allTasks(&list), 4);
    const std::vector<void*> handles = Items(list);
    const std::int64_t priority = 2;
    // All four are changed before the deletion, so all four are waiting to be saved; only 4 may
    // still be saved at the end.
    for (void* handle : handles) r.setTask(handle, "PRIORITY", &priority, 0);
    r.deleteTask(handles[0]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(r.getTask(handles[i], "ID", 0), nullptr) << i;
    EXPECT_EQ(Integer(r.getTask(handles[3], "ID", 0)), 4);
    r.setTask(handles[2], "PRIORITY", &priority, 0);  // freed: no effect, no crash
  });
  ASSERT_EQ(window.appointments.Count(), 1);
  ASSERT_EQ(store.savedTasks.size(), 1u);
  EXPECT_EQ(store.savedTasks[0]->ID(), 4);
}

TEST_F(PluginCallbacksTest, BogusHandlesGetNilAndChangeNothing) {
  TAppointment* task = AddItem(window.appointments, 7, true);
  TAppointment* scheduled = AddItem(window.appointments, 8, false);
  window.notes.Add(new TNote(&window.notes, QStringLiteral("n")));
  void* kept = nullptr;
  Command([&] {
    ZelvaneListNode* list = nullptr;
    r.allTasks(&list);
    void* taskHandle = list->Item;
    kept = taskHandle;
    r.allScheduled(&list);
    void* scheduledHandle = list->Item;
    r.allNotes(&list);
    void* noteHandle = list->Item;
    const std::int64_t priority = 0;
    std::int64_t fake = 7;
    // The host has to look a handle up among those it gave out and must not follow it: address 1
    // can't be read, and the raw address of the task is a real object but no handle. The last two
    // are genuine handles of another kind, which the task routines must refuse as well.
    for (void* bogus : {static_cast<void*>(nullptr), reinterpret_cast<void*>(1), static_cast<void*>(task),
                        static_cast<void*>(&fake), noteHandle, scheduledHandle}) {
      EXPECT_EQ(r.getTask(bogus, "ID", 0), nullptr);
      r.setTask(bogus, "PRIORITY", &priority, 0);
      r.deleteTask(bogus);
    }
    EXPECT_EQ(r.getNote(taskHandle, "ID", 0), nullptr);
    r.deleteNote(taskHandle);
    r.deleteScheduled(taskHandle);
    EXPECT_EQ(r.getScheduled(noteHandle, "ID", 0), nullptr);
    EXPECT_EQ(Integer(r.getScheduled(scheduledHandle, "ID", 0)), 8);
  });
  EXPECT_EQ(window.appointments.Count(), 2);
  EXPECT_EQ(window.notes.Count(), 1);
  EXPECT_EQ(task->Priority, kPriorityMedium);
  EXPECT_EQ(scheduled->Priority, kPriorityMedium);
  // Outside a command no handle is honoured.
  EXPECT_EQ(r.getTask(kept, "ID", 0), nullptr);
  // The pointer starts with a value that isn't null, so finding null after the call proves that
  // the routine cleared it even though it was refused.
  ZelvaneListNode* list = reinterpret_cast<ZelvaneListNode*>(&list);
  EXPECT_EQ(r.allTasks(&list), 0);
  EXPECT_EQ(list, nullptr);
}

TEST_F(PluginCallbacksTest, ValuesOutOfRangeChangeNothing) {
  TAppointment* parent = AddItem(window.appointments, 1, true);
  TAppointment* task = AddItem(window.appointments, 2, true, 1);
  TAppointment* child = AddItem(window.appointments, 3, true, 2);
  AddItem(window.appointments, 4, false);
  task->Completed = 30;
  task->Duration = 60;
  struct TCase {
    const char* name;
    std::int64_t value;
  };
  // Task 2 is the one written to. As its parent, 2 would be itself and 3 its own child, both of
  // which would close a loop; 99 doesn't exist and 4 is a scheduled item. Priority 260 would turn
  // into 4 if it were cut to a byte before the range check. The IDs 1 and 3 belong to other tasks.
  const TCase cases[] = {{"PRIORITY", 9},   {"PRIORITY", -1},   {"PRIORITY", 260},  {"COMPLETED", 101},
                         {"COMPLETED", -1}, {"DURATION", -5},   {"SUBTASKOF", 2},   {"SUBTASKOF", 3},
                         {"SUBTASKOF", 99}, {"SUBTASKOF", 4},   {"SUBTASKOF", -1},  {"ID", 1},
                         {"ID", 3},         {"SCHEDULED", 1},   {"RECURRING.TYPE", 9}};
  Command([&] {
    ZelvaneListNode* list = nullptr;
    r.allTasks(&list);
    // Lists follow the order of adding, so the second node is task 2.
    void* handle = list->Next->Item;
    for (const TCase& c : cases) r.setTask(handle, c.name, &c.value, 0);
    // A parent that is fine is taken.
    const std::int64_t top = 0;
    r.setTask(handle, "SUBTASKOF", &top, 0);
  });
  EXPECT_EQ(task->ID(), 2);
  EXPECT_EQ(task->Priority, kPriorityMedium);
  EXPECT_EQ(task->Completed, 30);
  EXPECT_EQ(task->Duration, 60);
  // The task began under parent 1, so zero here shows that the valid write at the end was taken
  // after all the refused ones.
  EXPECT_EQ(task->ID_Parent(), 0);
  EXPECT_EQ(child->ID_Parent(), 2);
  EXPECT_EQ(parent->ID(), 1);
  EXPECT_EQ(task->RecurringInfo.RecurType, 0);
}

TEST_F(PluginCallbacksTest, ListsFollowTheWindow) {
  TAppointment* a = AddItem(window.appointments, 1, true);
  TAppointment* b = AddItem(window.appointments, 2, true);
  TAppointment* s = AddItem(window.appointments, 3, false);
  s->BeginDate = Day(2024, 6, 3);
  s->Time = 0.5;
  s->Duration = 60;
  // Selected in reverse on purpose: the list must keep the window's order, so ID 2 comes first
  // below, while the list of all tasks starts with ID 1.
  window.selected = {b, a};
  window.filter = [b](TAppointment& item) { return &item == b; };
  Command([&] {
    ZelvaneListNode* list = nullptr;
    EXPECT_EQ(r.allTasks(&list), 2);
    EXPECT_EQ(Integer(r.getTask(list->Item, "ID", 0)), 1);
    EXPECT_EQ(r.selectedTasks(&list), 2);
    EXPECT_EQ(Integer(r.getTask(list->Item, "ID", 0)), 2);
    EXPECT_EQ(r.filteredTasks(&list), 1);
    EXPECT_EQ(Integer(r.getTask(list->Item, "ID", 0)), 2);
    EXPECT_EQ(r.allScheduled(&list), 1);
    EXPECT_EQ(r.currentScheduled(&list), 0);
    // The variable still pointed at the list of the call before; an empty result must reset it, or
    // the plug-in would walk old nodes.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(r.scheduledInRange(Day(2024, 6, 3), Day(2024, 6, 4), &list), 1);
    EXPECT_EQ(r.scheduledInRange(Day(2024, 6, 5), Day(2024, 6, 6), &list), 0);
    EXPECT_EQ(r.allNotes(&list), 0);
    EXPECT_EQ(r.currentNote(), nullptr);
  });
  window.currentScheduled = s;
  Command([&] {
    ZelvaneListNode* list = nullptr;
    EXPECT_EQ(r.currentScheduled(&list), 1);
    EXPECT_EQ(Integer(r.getScheduled(list->Item, "ID", 0)), 3);
  });
  // Reading only: nothing saved, no refresh.
  EXPECT_TRUE(store.savedTasks.empty());
  EXPECT_EQ(window.refreshes, 0);
}

TEST_F(PluginCallbacksTest, NotePropertiesAndDateTimeAsADoubleBothWays) {
  Command([&] {
    void* note = r.newNote();
    const double when = At(2024, 5, 17, 9, 15);
    r.setNote(note, "DATETIME", &when, 0);
    // Unlike DATECREATED this keeps the time of day, and the name is found in lower case too.
    EXPECT_DOUBLE_EQ(Double(r.getNote(note, "datetime", 0)), when);
    const std::u16string text = u"Line one\r\nLine ✓";
    r.setNote(note, "NOTESCLEAN", text.c_str(), 0);
    EXPECT_EQ(Wide(r.getNote(note, "NOTESCLEAN", 0)), QStringLiteral("Line one\r\nLine ✓"));
    const std::int64_t id = 55;
    r.setNote(note, "ID", &id, 0);
    // The write of 55 is ignored, and a new note has the ID zero until it is saved.
    EXPECT_EQ(Integer(r.getNote(note, "ID", 0)), 0);
    EXPECT_EQ(r.getNote(note, "DESCRIPTION", 0), nullptr);
  });
  ASSERT_EQ(window.notes.Count(), 1);
  EXPECT_DOUBLE_EQ(window.notes[0]->DateTime, At(2024, 5, 17, 9, 15));
}

TEST_F(PluginCallbacksTest, AFailingSaveIsShownOnceAndTheViewsAreReadBack) {
  AddItem(window.appointments, 1, true);
  store.failSaves = true;
  Command([&] {
    ZelvaneListNode* list = nullptr;
    r.allTasks(&list);
    const std::int64_t priority = 2;
    r.setTask(list->Item, "PRIORITY", &priority, 0);
    r.newTask();
  });
  // Two tasks are waiting, the changed one and the new one, and the store refuses each save, but
  // the user sees a single message. The refresh and the release of the blocks must still take
  // place.
  ASSERT_EQ(window.errors.size(), 1u);
  EXPECT_TRUE(window.errors[0].contains(QStringLiteral("disk full")));
  EXPECT_EQ(window.refreshes, 1);
  EXPECT_EQ(PluginHost().BlockCount(), 0u);
}

TEST_F(PluginCallbacksTest, AnExceptionFromStartStillSavesAndIsShown) {
  AddItem(window.appointments, 1, true);
  Command([&] {
    r.newTask();
    // Stands for a plug-in whose start throws. What it did before that is kept: the new task is
    // saved, and the untouched task 1 isn't.
    throw std::runtime_error("plug-in broke");
  });
  ASSERT_EQ(window.errors.size(), 1u);
  EXPECT_EQ(window.errors[0], QStringLiteral("plug-in broke"));
  EXPECT_EQ(store.savedTasks.size(), 1u);
  EXPECT_EQ(window.refreshes, 1);
}

TEST_F(PluginCallbacksTest, HandlesFollowTheirItemsThroughAReload) {
  TAppointment* task = AddItem(window.appointments, 1, true);
  // Copied now because the object behind task isn't used again once the list has been cleared.
  const QString uid = task->UID;
  void* handle = nullptr;
  Command([&] {
    ZelvaneListNode* list = nullptr;
    r.allTasks(&list);
    handle = list->Item;
  });
  // The list is read again: new objects for the same rows.
  window.appointments.Clear();
  // Added ahead of the returning item so that it moves from first to second place; a handle that
  // went by position would now find ID 2.
  TAppointment* other = AddItem(window.appointments, 2, true);
  TAppointment* again = AddItem(window.appointments, 1, true);
  again->UID = uid;
  Command([&] {
    // The old handle works before any list has been asked for in this command, so it is tied to
    // the item and not to the list it came from.
    EXPECT_EQ(Integer(r.getTask(handle, "ID", 0)), 1);
    ZelvaneListNode* list = nullptr;
    r.allTasks(&list);
    EXPECT_EQ(Items(list).at(1), handle);  // the same handle for the same item
  });
  (void)other;
}

TEST_F(PluginCallbacksTest, UnknownNumbersGiveNil) {
  // A number without a routine, zero and negative ones included, gives a null pointer that a
  // plug-in can test before it calls.
  for (const std::int32_t id : {0, 1100, 1108, 1200, 1208, 1300, 1307, -1101}) {
    EXPECT_EQ(GetCallbackFunction(id), nullptr) << id;
  }
}

}  // namespace
}  // namespace zelvane::plugintest
