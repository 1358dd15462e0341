// The data module's side of the date window: when Q_App's text is rebuilt.
#include "data/dm/data_module.h"
#include "data/dm/date_window.h"
#include "data/dm/query_lines.h"
#include "engine/sql/components/query.h"

namespace zelvane {

void TDM::SetAppDateWindow(double fromDate, double toDate) {
  // Exact comparison: the same numbers, the same window.
  if (fromDate == m_appWindowFrom && toDate == m_appWindowTo) return;
  const bool wasActive = Q_App->Active();
  if (wasActive) Q_App->Close();
  SetSQLLines(*Q_App, AppDateWindowSQL(fromDate, toDate));
  if (wasActive) Q_App->Open();
  m_appWindowFrom = fromDate;
  m_appWindowTo = toDate;
}

void TDM::RemoveAppDateWindow() {
  Q_App->Close();
  SetSQLLines(*Q_App, AppAllItemsSQL());
  // The cached bounds no longer describe Q_App: the next window is built
  // whatever its dates.
  InvalidateAppDateWindow();
  Q_App->Open();
}

void TDM::InvalidateAppDateWindow() {
  m_appWindowFrom = 0;
  m_appWindowTo = 0;
}

}  // namespace zelvane
