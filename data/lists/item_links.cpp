/*
 * Removes a category's or contact's links from the link table with one statement and from the
 * items in memory, choosing table, column and item field by the link kind.
 */
#include "data/lists/item_links.h"

#include <QString>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/shared/int_array.h"
#include "engine/sql/components/query.h"

namespace zelvane {

namespace {

void DropFrom(TAppointment& item, TLinkKind kind, std::int32_t id) {
  TArrayOfInteger ids = kind == TLinkKind::Category ? item.CategoryIDs() : item.AssigneeIDs();
  // An item without the ID is left alone, so its setter runs only for a real change.
  if (!IntArrayContains(id, ids)) return;
  std::erase(ids, id);
  if (kind == TLinkKind::Category) {
    item.SetCategoryIDs(ids);
  } else {
    item.SetAssigneeIDs(ids);
  }
}

}  // namespace

TLinkKind LinkKindOf(vsx::TVSXQuery& list) {
  const QString sql = QString::fromStdString(list.SQL().Text()).toUpper();
  return sql.contains(QStringLiteral("FROM TCATEGORY")) ? TLinkKind::Category : TLinkKind::Contact;
}

int RemoveFromAllTasks(const std::string& databaseName, TLinkKind kind, std::int32_t id, TAppointmentList* items) {
  // The word completes both the table and the column name: Category with ID 7 deletes from
  // TTaskCategory where ID_Category = 7.
  const std::string word = kind == TLinkKind::Category ? "Category" : "Contact";
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName(databaseName);
  query.SetSQLText("DELETE FROM TTask" + word + "\nWHERE ID_" + word + " = " + std::to_string(id));
  query.ExecSQL();
  const int removed = query.RowsAffected();
  DropLinkFromItems(kind, id, items);
  return removed;
}

void DropLinkFromItems(TLinkKind kind, std::int32_t id, TAppointmentList* items, std::int32_t taskID) {
  if (items == nullptr) return;
  // A taskID of 0 means every item in the list; an ID the list does not hold changes nothing.
  if (taskID != 0) {
    if (TAppointment* item = items->FindByID(taskID)) DropFrom(*item, kind, id);
    return;
  }
  for (TAppointment* item : *items) DropFrom(*item, kind, id);
}

}  // namespace zelvane
