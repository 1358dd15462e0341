// data/datafile/task_order.h
// RenumberTaskOrder: the manual order of tasks written afresh, as compact
// and repair leaves it: the task at position i of the item list (counting
// every item from 0, tasks and scheduled items alike) gets TaskOrder
// (i + 1) x 100, so scheduled items leave gaps. Only rows whose value
// changes are written, all in one transaction (joining one already open)
// through one pass of a table over TTask (dm's T_Temp), and the items in
// memory take the new values. step runs once per item of the list.
// Returns the number of rows written.
// Errors: the engine's pass to the caller; the transaction is rolled back.
// Threads: user-interface thread only.
#pragma once

#include <functional>

namespace zelvane {

class TAppointmentList;
class TDM;

int RenumberTaskOrder(TDM& dm, TAppointmentList& items, const std::function<void()>& step);

}  // namespace zelvane
