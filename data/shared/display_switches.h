// data/globals.h
// The organiser's shared routines, one header per concern, gathered here for
// callers that want them all; plus the program-wide settings store and the
// switches that tell the item model whether parent tasks roll up their
// subtasks' values.
//
// Settings(): the main window's store once it has registered it with
// SetSettings; before that (and in tests) a store of defaults owned here.
// The store passed to SetSettings is not owned and must outlive its use.
// Threads: user-interface thread only.
#pragma once

#include "data/autocomplete.h"
#include "data/colors.h"
#include "data/control_lists.h"
#include "data/date_captions.h"
#include "data/durations.h"
#include "data/float_compare.h"
#include "data/folders.h"
#include "data/int_array.h"
#include "data/registry_center.h"
#include "data/text_routines.h"
#include "data/uid.h"
#include "data/wide_find.h"

namespace zelvane {

TRegistryCenter& Settings();
void SetSettings(TRegistryCenter* store);

// Copies of "AggregateParentProp", "AggregatePriority" and "BoldParentTasks",
// set when settings are applied.
extern bool AggregateParentPropOn;
extern bool AggregatePriorityOn;
extern bool BoldParentTasksOn;

// Whether a task-tree column (fixed index 0..17) shows a rolled-up value.
bool IsAggregatedColumn(int column);

}  // namespace zelvane
