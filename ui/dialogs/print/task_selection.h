// ui/dialogs/print/task_selection.h
// The tests and texts the to-do reports share:
//  * which tasks: "&All" passes every task, "&Filtered" those the filter
//    verdict passes, "&Selected" those whose tree node is selected, "&Date
//    range" those whose date (each report names which), cut to the day, lies
//    between From and To, both ends included;
//  * the completion choice: "Print pending only" passes completion <= 99,
//    "Print completed only" completion 100;
//  * a completed task is struck out unless only completed tasks print;
//  * a title for a date range: the prefix and one day's caption, or two
//    joined by " - " when the days differ;
//  * dates in the user's short date format.
// Threads: user-interface thread only.
#pragma once

#include <QDate>
#include <QString>
#include <unordered_set>

#include "data/task_tree/task_cells.h"  // ShortDateText of a day number
#include "ui/dialogs/print/report_choices.h"

namespace zelvane {

class TAppointment;
struct TPrintSources;

// The day of a date-time number (its time cut off).
QDate DayOf(double dateTime);
bool DayInRange(double dateTime, const QDate& from, const QDate& to);

bool PassesCompletionChoice(const TAppointment& task, TCompletionChoice choice);
// rangeDate: the date "&Date range" tests.
bool PassesWhichTasks(TAppointment& task, bool selected, double rangeDate, const TTodoChoices& choices,
                      const TPrintSources& sources);
bool StruckOut(const TAppointment& task, TCompletionChoice choice);

QString DateRangeTitle(const QString& prefix, const QDate& from, const QDate& to);
QString ShortDateText(const QDate& date);

// The items whose tree node is selected.
std::unordered_set<const TAppointment*> SelectedTasks(const TPrintSources& sources);

}  // namespace zelvane
