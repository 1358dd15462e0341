// data/items/program_item_lists.h
// The program's item lists (the main window's Appointments and QuickNotes),
// for the dialogs and editors that change items the window holds. The main
// window registers its lists when it is made and passes null before they
// go; with none registered (tests, start-up) ProgramItemLists() is null and
// callers leave memory alone.
// Threads: user-interface thread only.
#pragma once

namespace zelvane {

class TAppointmentList;
class TMainItemLists;

TMainItemLists* ProgramItemLists();
void SetProgramItemLists(TMainItemLists* lists);
// The registered Appointments, or null.
TAppointmentList* ProgramAppointments();

}  // namespace zelvane
