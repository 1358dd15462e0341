// ui/controls/file_filter.h
// QtFilter: a file dialog's filter in the program's form
// ("Zelvane files (*.zlv)|*.zlv|All files (*.*)|*.*": description and
// patterns in turn) as Qt's file dialogs take it ("Zelvane files (*.zlv);;
// All files (*)").
// Threads: pure function.
#pragma once

#include <QString>

namespace zelvane {

QString QtFilter(const QString& programFilter);

}  // namespace zelvane
