// data/task_tree/node_states.h
// The setting "NodeStates": the focused and the expanded tasks of the task
// tree by ID, so that a restart shows the tree as it was left.
// Form: the focused task's ID (-1 for none), then the ID of every expanded
// task, parents before children, each followed by ";" ("12;3;5;").
// Reading splits at ";", ignores blanks, and reads a piece that is no
// number (or no 32-bit one) as 0, which names no task; an empty text names
// nothing. Damaged text therefore never fails, it only names fewer tasks.
// Threads: pure functions.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace zelvane {

QString FormatNodeStates(const std::vector<std::int32_t>& ids);
std::vector<std::int32_t> ParseNodeStates(const QString& text);

}  // namespace zelvane
