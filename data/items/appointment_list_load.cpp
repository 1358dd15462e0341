// Reloading the whole item list from the task query, in time that grows with
// the number of rows: each column is found once, the category and assignee
// rows are read in one pass each, the ID index is built in one merge, and
// the relinking after the load uses the index by ID_Linked.
#include <algorithm>
#include <memory>
#include <vector>

#include "data/dm/data_module.h"
#include "data/items/appointment_list.h"
#include "data/items/item_row.h"
#include "data/items/item_store.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/field.h"

namespace zelvane {

void TAppointmentList::LoadFromDataset(platform::TDataSet& query) {
  if (m_view) return;
  Clear();
  if (!query.Active()) query.Open();
  TItemLinkRows assignees;
  TItemLinkRows categories;
  if (DM != nullptr) {
    assignees = ReadItemLinkRows(*DM->Q_TaskContact, "ID_Contact");
    categories = ReadItemLinkRows(*DM->Q_TaskCategory, "ID_Category");
  }
  std::vector<TIntList::TEntryValue> ids;
  if (!query.IsEmpty()) {
    const TItemColumns columns(query);
    try {
      ForEachRow(query, [&] {
        auto item = std::make_unique<TAppointment>(this);
        item->m_id = columns.ID->GetAsInteger();
        item->ReadRowValues(columns);
        item->m_idLinked = columns.ID_Linked->GetAsInteger();
        item->m_idParent = columns.ID_Parent->GetAsInteger();
        if (const auto found = assignees.find(item->m_id); found != assignees.end()) {
          item->m_assigneeIDs = std::move(found->second);
        }
        if (const auto found = categories.find(item->m_id); found != categories.end()) {
          item->m_categoryIDs = std::move(found->second);
        }
        if (item->m_id != 0) ids.push_back({item->m_id, item.get()});
        item->m_position = static_cast<int>(m_items.size());
        m_items.push_back(item.release());
      });
    } catch (...) {
      Clear();
      throw;
    }
  }
  // Rows are unique by ID (the primary key); the index takes them in one go.
  m_idIndex.AddObjects(std::move(ids));
  for (TAppointment* item : m_items) {
    item->m_inList = true;
    m_children.Add(item, item->m_idParent);
    m_linkers.Add(item, item->m_idLinked);
  }
  m_positionsValid = true;
  BreakParentLoops();
  // A task that names no scheduled item takes the first one that names it.
  for (TAppointment* item : m_items) {
    if (item->IsATask && item->m_idLinked == 0) item->RelinkExcept(item);
  }
}

// A chain of parents that comes back to itself (a damaged file, an import)
// would make the tree endless: the first task of each loop, in list order,
// goes to the top level and is saved so. One pass over the list.
void TAppointmentList::BreakParentLoops() {
  if (!m_positionsValid) RenumberPositions();
  enum : char { kUnseen, kOnPath, kDone };
  std::vector<char> state(m_items.size(), kUnseen);
  std::vector<TAppointment*> broken;
  std::vector<TAppointment*> path;
  for (TAppointment* start : m_items) {
    path.clear();
    TAppointment* a = start;
    while (a != nullptr && a->m_inList && a->m_list == this && state[static_cast<std::size_t>(a->m_position)] == kUnseen) {
      state[static_cast<std::size_t>(a->m_position)] = kOnPath;
      path.push_back(a);
      a = a->ParentObject();
    }
    if (a != nullptr && a->m_inList && a->m_list == this && state[static_cast<std::size_t>(a->m_position)] == kOnPath) {
      // The loop is the part of the path from `a` on.
      const auto from = std::find(path.begin(), path.end(), a);
      TAppointment* first = *std::min_element(from, path.end(), [](const TAppointment* x, const TAppointment* y) {
        return x->m_position < y->m_position;
      });
      first->StoreParent(0, nullptr);
      broken.push_back(first);
    }
    for (TAppointment* p : path) state[static_cast<std::size_t>(p->m_position)] = kDone;
  }
  for (TAppointment* item : broken) {
    try {
      if (item->IsATask) {
        Store().SaveTask(*item);
      } else {
        Store().SaveScheduled(*item);
      }
    } catch (const std::exception&) {
      // The list is mended in memory; a file that cannot take the change now
      // is mended again at the next load.
    }
  }
}

}  // namespace zelvane
