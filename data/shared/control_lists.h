// data/shared/control_lists.h
// Lists that fill controls: reminder lead times and item statuses.
//
// StatusNames: the five localised status names in status order (0 Active,
// 1 Inactive, 2 Delegated, 3 Deferred, 4 Completed); English until the data
// module fills them on a language switch.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace zelvane {

extern std::array<QString, 5> StatusNames;

// The lead times "5 minutes" .. "3 days", after "0 minutes" when withZero.
void FillReminderList(QStringList& strings, bool withZero);
void FillStatusList(QStringList& strings);
// Index of the first status name equal to text; 0 when none is.
int StatusIndexFromName(const QString& text);

}  // namespace zelvane
