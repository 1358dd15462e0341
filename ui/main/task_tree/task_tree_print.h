// ui/main/task_tree/task_tree_print.h
// What the print dialog takes from the to-do pane (ui/dialogs/print/
// print_sources.h):
//  * TaskNodesOf: every node in tree order (collapsed and hidden ones
//    too) with its level and whether it is selected; in the flat view the
//    tree holds only tasks without subtasks, all at the top.
//  * TreeAsShownOf: the tree as the user sees it: the visible columns in
//    their screen order and widths, the rows the view shows (expanded
//    nodes, nothing the filter or "hide completed" hides) in the current
//    sort, each with the cell texts the screen shows. Cells the screen
//    draws get a text that says the same: the row number, a tick for a
//    finished task and for notes, the percentage of the completion bar,
//    the priority's name, the count of scheduled items and attachments;
//    the colour swatch prints nothing.
// Threads: user-interface thread only.
#pragma once

#include <vector>

#include "ui/dialogs/print/print_sources.h"

namespace zelvane {

class TTaskTreePane;

std::vector<TTaskNode> TaskNodesOf(TTaskTreePane& pane);
TTreeAsShown TreeAsShownOf(TTaskTreePane& pane);

}  // namespace zelvane
