// data/shared/display_switches.h
// The display switches: program-wide copies of the settings
// "AggregateParentProp", "AggregatePriority", "BoldParentTasks", "TaskColor"
// and "BoldRootTasks". They tell the item model whether parent tasks roll up
// their subtasks' values and the task tree which columns show rolled-up
// values, whether parent and top-level rows are bold and how a task's colour
// shows. Copies rather than settings lookups, because the tree reads them for
// every cell it paints.
//
// Owner: the main window's settings application is the only writer; it sets
// all of them from the settings store (settings/program_settings.h) whenever
// settings are applied. Everything else only reads them. Until then they hold
// the settings' defaults. A test that sets them puts the old values back.
// Threads: user-interface thread only, writes and reads alike. They are plain
// Booleans, not guarded: the writer and every reader run on that thread.
#pragma once

namespace zelvane {

extern bool AggregateParentPropOn;  // "AggregateParentProp", default true
extern bool AggregatePriorityOn;    // "AggregatePriority", default false
extern bool BoldParentTasksOn;      // "BoldParentTasks", default true
extern bool BoldRootTasksOn;        // "BoldRootTasks", default false
// "TaskColor": how the task tree shows a task's colour.
enum class TTaskColorMode { Plain = 0, Text = 1, Background = 2 };
extern TTaskColorMode TaskColorMode;  // default Plain
// A stored "TaskColor" as a mode; values out of range are Plain.
TTaskColorMode TaskColorModeFromSetting(int value);

// Copies every switch from the program's settings store
// (settings/program_settings.h); the settings application calls it.
void ReadDisplaySwitches();

// Whether a task-tree column (fixed index 0..17) shows a rolled-up value: with
// AggregateParentPropOn the columns 2, 3, 4, 6, 7 and 11, and 12 as well when
// AggregatePriorityOn; otherwise none.
bool IsAggregatedColumn(int column);

}  // namespace zelvane
