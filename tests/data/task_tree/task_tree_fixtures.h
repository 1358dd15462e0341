// tests/data/task_tree/task_tree_fixtures.h
// A task tree without a data file: an owner list whose saves go to a
// recording store (which can be told to fail for one task), a model over it
// checked by QAbstractItemModelTester on every change, and short ways to
// make tasks and read the tree back as text.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/task_tree/task_tree_model.h"
#include "tests/data/items/item_fixtures.h"
#include "tests/data/qstring_printer.h"

namespace zelvane::treetest {

// Records saves like itemtest::RecordingStore; a task named in failFor fails
// to save (the row keeps what was saved last, and ReloadTask reads it back).
class FailingStore : public itemtest::RecordingStore {
 public:
  struct TRow {
    std::int32_t Parent = 0;
    double TaskOrder = 0;
    int Completed = 0;
  };
  void SaveTask(TAppointment& item) override {
    if (failFor.count(item.Description) != 0) throw std::runtime_error("disk full: " + item.Description.toStdString());
    RecordingStore::SaveTask(item);
    rows[item.ID()] = {item.ID_Parent(), item.TaskOrder, item.Completed};
  }
  void ReloadTask(TAppointment& item) override {
    ++reloads;
    const auto row = rows.find(item.ID());
    if (row == rows.end()) return;
    item.SetID_Parent(row->second.Parent);
    item.TaskOrder = row->second.TaskOrder;
    item.Completed = row->second.Completed;
  }
  std::set<QString> failFor;
  std::map<std::int32_t, TRow> rows;
  int reloads = 0;
};

class TaskTreeTest : public ::testing::Test {
 protected:
  TaskTreeTest() {
    list.SetStore(&store);
    model.SetList(&list);
    tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  }
  ~TaskTreeTest() override {
    tester.reset();
    model.SetList(nullptr);
  }

  // A task with an ID, appended to the list (parent by ID), saved once so
  // the store knows its row.
  TAppointment* Task(std::int32_t id, const char* description, std::int32_t parentID = 0) {
    TAppointment* item = itemtest::AddItem(list, id, true, parentID);
    item->Description = QString::fromUtf8(description);
    item->TaskOrder = id;
    store.rows[id] = {parentID, item->TaskOrder, 0};
    return item;
  }
  TNodeId NodeNamed(const char* description) const {
    for (const TNodeId n : model.PreOrder(false)) {
      if (model.NodeItem(n)->Description == QString::fromUtf8(description)) return n;
    }
    return kNoNode;
  }
  // The tree in order, one entry per node: "name" at the top, "  name" a level down.
  QStringList Shape(bool visibleOnly = false) const {
    QStringList lines;
    for (const TNodeId n : model.PreOrder(visibleOnly)) {
      int depth = 0;
      for (TNodeId up = model.ParentNode(n); model.IsNode(up); up = model.ParentNode(up)) ++depth;
      lines << QString(depth * 2, QLatin1Char(' ')) + model.NodeItem(n)->Description;
    }
    return lines;
  }
  std::vector<TNodeId> Nodes(std::initializer_list<const char*> names) const {
    std::vector<TNodeId> nodes;
    for (const char* name : names) nodes.push_back(NodeNamed(name));
    return nodes;
  }

  FailingStore store;
  TAppointmentList list;
  TTaskTreeModel model;
  std::unique_ptr<QAbstractItemModelTester> tester;
};

}  // namespace zelvane::treetest
