// data/task_tree/task_cell_commit.h
// Editing in the cells of the task tree: which cells may be edited, which
// tasks an edit applies to, and how the edited text is written back.
//
// MayEditCell, judged over all selected nodes: never columns 0, 2, 4, 10,
// 11 and 17; column 6 only when every selected task is finished, or
// recurring with a completion date; columns 1 and 5 always; the others when
// no selected node has children or the column shows no rolled-up value.
// CommitTargets: column 1 changes only the edited node; other columns every
// selected node, after the question whether to apply the change to all
// (Yes keeps all, No only the edited node, Cancel none) when there is more
// than one.
// CommitCellText, by column: 1 description; 3 duration (ParseDuration);
// 5 created, 6 completion date, 7 due date (a date that does not read keeps
// the old one); 8 categories and 9 assignees by name (unknown names after
// the item model's question); 13 colour number (a text that does not read
// keeps the colour); 14 status by name (a name that is none of the five
// keeps the status): Completed sets 100 %, any other status takes a
// finished task back to 0 %. Each task is saved at once.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "data/task_tree/task_tree_model.h"

namespace zelvane {

bool MayEditCell(const TTaskTreeModel& model, const std::vector<TNodeId>& selected, int column);

enum class TApplyAnswer { Yes, No, Cancel };
std::vector<TNodeId> CommitTargets(TNodeId edited, const std::vector<TNodeId>& selected, int column,
                                   const std::function<TApplyAnswer()>& askApplyToAll);

void CommitCellText(TTaskTreeModel& model, const std::vector<TNodeId>& targets, int column, const QString& text);

}  // namespace zelvane
