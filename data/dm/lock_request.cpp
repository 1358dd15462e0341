/*
 * Keeps a request for the data file in the system table's row and tells from its age whether it
 * still counts. Writing and clearing go through one routine, and both first check that the two
 * columns exist. Reading yields a plain value that the classification takes together with the
 * current time, so judging a request touches no table.
 */
#include "data/dm/lock_request.h"

#include "data/dm/lock_timings.h"
#include "engine/sql/components/table.h"
#include "platform/data_access/field.h"

namespace zelvane {

namespace {

// Equals the width of LockRequest in the schema and in the upgrade's column list; change all three
// together.
constexpr int kReasonLength = 40;

bool HasLockColumns(const vsx::TVSXTable& system) {
  return system.FindField("LockRequest") != nullptr && system.FindField("LockTime") != nullptr;
}

// An empty table gets its row here and a filled one has its current row overwritten, so repeated
// writes never add a second row.
void WriteRow(vsx::TVSXTable& system, const QString& reason, double time) {
  if (system.IsEmpty()) system.Append();
  else system.Edit();
  try {
    system.FieldByName("LockRequest")->SetAsWideString(reason.left(kReasonLength).toStdU16String());
    system.FieldByName("LockTime")->SetAsDateTime(time);
    system.Post();
  } catch (...) {
    // Leaves edit mode before the error goes on, so that no half-filled row stays pending on the
    // shared table.
    system.Cancel();
    throw;
  }
}

}  // namespace

TLockRequest ReadLockRequest(const vsx::TVSXTable& system) {
  TLockRequest request;
  request.Supported = HasLockColumns(system);
  // With the columns but no row, the result is supported yet not present.
  if (!request.Supported || system.IsEmpty()) return request;
  const platform::TField* reason = system.FieldByName("LockRequest");
  const platform::TField* time = system.FieldByName("LockTime");
  if (!reason->IsNull()) request.Reason = QString::fromStdU16String(reason->GetAsWideString());
  if (!time->IsNull()) request.Time = time->GetAsDateTime();
  return request;
}

bool WriteLockRequest(vsx::TVSXTable& system, const QString& reason, double time) {
  if (!HasLockColumns(system)) return false;
  WriteRow(system, reason, time);
  return true;
}

void ClearLockRequest(vsx::TVSXTable& system) {
  if (HasLockColumns(system)) WriteRow(system, QString(), 0);
}

TLockRequestAge ClassifyLockRequest(const TLockRequest& request, double now, const TLockTimings& timings,
                                    bool requesterPresent) {
  // The reason alone decides: a row with a time but an empty reason is no request.
  if (!request.Present()) return TLockRequestAge::None;
  // The age only tells a dead requester from a living one when nothing else
  // does.
  if (requesterPresent) return TLockRequestAge::Live;
  // A time further ahead than a lifetime (a damaged row, a clock far off)
  // would keep everyone waiting: it counts as stale too.
  if (now >= request.Time + timings.RequestLifetimeDays || request.Time > now + timings.RequestLifetimeDays)
    return TLockRequestAge::Stale;
  // Must follow the stale test, since a stale request is past this limit too. With the default
  // timings a request written at 12:00:00 is live at 12:00:10, abandoned at 12:00:20 and stale at
  // 12:02:30.
  if (now >= request.Time + timings.AbandonedAfterDays()) return TLockRequestAge::Abandoned;
  return TLockRequestAge::Live;
}

}  // namespace zelvane
