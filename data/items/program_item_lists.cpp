/*
 * Keeps one shared, non-owning pointer to the registered lists; it starts as null, and registering
 * null again frees nothing.
 */
#include "data/items/program_item_lists.h"

#include "data/items/main_item_lists.h"

namespace zelvane {

namespace {

TMainItemLists*& Registered() {
  static TMainItemLists* lists = nullptr;
  return lists;
}

}  // namespace

TMainItemLists* ProgramItemLists() { return Registered(); }

void SetProgramItemLists(TMainItemLists* lists) { Registered() = lists; }

TAppointmentList* ProgramAppointments() {
  TMainItemLists* lists = Registered();
  return lists == nullptr ? nullptr : &lists->Appointments;
}

}  // namespace zelvane
