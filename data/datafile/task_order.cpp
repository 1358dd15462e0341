#include "data/datafile/task_order.h"

#include <unordered_map>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_row.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/table.h"
#include "platform/data_access/field.h"

namespace zelvane {

int RenumberTaskOrder(TDM& dm, TAppointmentList& items, const std::function<void()>& step) {
  std::unordered_map<std::int32_t, double> changed;
  for (int i = 0; i < items.Count(); ++i) {
    TAppointment& item = *items[i];
    const double wanted = (i + 1) * 100.0;
    if (item.IsATask && item.ID() != 0 && item.TaskOrder != wanted) changed.emplace(item.ID(), wanted);
    if (step) step();
  }
  if (changed.empty()) return 0;

  vsx::TVSXDatabase& db = *dm.DB;
  const bool ownTransaction = !db.InTransaction();
  if (ownTransaction) db.StartTransaction();
  int written = 0;
  vsx::TVSXTable& table = *dm.T_Temp;
  try {
    table.Close();
    table.SetTableName("TTask");
    table.Open();
    ForEachRow(table, [&] {
      const auto found = changed.find(table.FieldByName("ID")->GetAsInteger());
      if (found == changed.end()) return;
      table.Edit();
      table.FieldByName("TaskOrder")->SetAsFloat(found->second);
      table.Post();
      ++written;
    });
    table.Close();
    if (ownTransaction) db.Commit(true);
  } catch (...) {
    if (table.State() == platform::dsEdit) table.Cancel();
    table.Close();
    if (ownTransaction) db.Rollback();
    throw;
  }
  for (TAppointment* item : items) {
    if (const auto found = changed.find(item->ID()); found != changed.end()) item->TaskOrder = found->second;
  }
  return written;
}

}  // namespace zelvane
