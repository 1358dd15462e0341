// Filters, Locate and FindRecord: the cursor filters by the Filter text
// and calls back for OnFilterRecord; Locate searches through the cursor.
#include "engine/sql/components/dataset.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {

// Brings the cursor in line with the Filter text, its options and the handler. Text and handler
// are independent, so each has a branch that clears it when unset; otherwise an earlier filter
// would stay on the cursor. With no cursor it does nothing.
void TVSXDataSet::ApplyFilter(bool on) {
  if (m_cursor == nullptr) return;
  if (!on) {
    m_cursor->CancelFilter();
    m_cursor->OnFilterRecord = nullptr;
    return;
  }
  if (!Filter().empty()) {
    m_cursor->SetFilter(Filter(), (FilterOptions() & platform::foCaseInsensitive) != 0,
                        (FilterOptions() & platform::foNoPartialCompare) == 0);
  } else {
    m_cursor->CancelFilter();
  }
  if (OnFilterRecord()) {
    // The callback captures this dataset, not the handler, so swapping one handler for another
    // needs no new callback.
    m_cursor->OnFilterRecord = [this](std::byte* record) { return DoFilterRecord(record); };
  } else {
    m_cursor->OnFilterRecord = nullptr;
  }
  m_cursor->ResetRecordBitmap();
}

void TVSXDataSet::SetFiltered(bool value) {
  if (!Active()) {
    platform::TDataSet::SetFiltered(value);
    return;
  }
  RequireCursor(10267);
  CheckBrowseMode();
  if (value != Filtered()) {
    // The cursor goes first: if it refuses the filter, the exception leaves Filtered at its old
    // value.
    ApplyFilter(value);
    platform::TDataSet::SetFiltered(value);
  }
  // Runs even when value equals Filtered, so on an open dataset each successful call ends on the
  // first record.
  First();
}

void TVSXDataSet::RefilterIfOpen() {
  if (!Active() || !Filtered()) return;
  ApplyFilter(true);
  First();
}

void TVSXDataSet::SetFilterText(const std::string& text) {
  if (Active()) {
    RequireCursor(10266);
    CheckBrowseMode();
  }
  const std::string previous = Filter();
  platform::TDataSet::SetFilterText(text);
  try {
    // ApplyFilter reads the text through Filter(), so the new text has to be stored before this
    // call and put back if it fails.
    RefilterIfOpen();
  } catch (...) {
    // A text the cursor cannot read leaves the filter as it was.
    platform::TDataSet::SetFilterText(previous);
    if (Active() && Filtered()) ApplyFilter(true);
    throw;
  }
}

void TVSXDataSet::SetFilterOptions(platform::TFilterOptions options) {
  if (Active()) {
    RequireCursor(10266);
    CheckBrowseMode();
  }
  platform::TDataSet::SetFilterOptions(options);
  RefilterIfOpen();
}

void TVSXDataSet::SetOnFilterRecord(platform::TFilterRecordEvent handler) {
  if (!Active()) {
    platform::TDataSet::SetOnFilterRecord(std::move(handler));
    return;
  }
  RequireCursor(10275);
  CheckBrowseMode();
  const bool had = static_cast<bool>(OnFilterRecord());
  platform::TDataSet::SetOnFilterRecord(std::move(handler));
  // Only gaining or losing a handler changes what the cursor needs installed.
  if (had != static_cast<bool>(OnFilterRecord())) ApplyFilter(Filtered());
  if (Filtered()) First();
}

bool TVSXDataSet::LocateRecord(std::string_view keyFields, const platform::TPlatformVariant& keyValues,
                               platform::TLocateOptions options, bool /*syncCursor*/) {
  if (m_cursor == nullptr) throw EVSXException(10271, "Cannot perform LOCATE on a closed dataset");
  CheckBrowseMode();
  CursorPosChanged();
  // During the search the state is dsFilter and the filter buffer is TempBuffer, the same buffer
  // the cursor gets as its current record. Both are put back on success and on failure.
  const platform::TDataSetState saved = SetTempState(platform::dsFilter);
  platform::TRecordBuffer savedFilter = SetFilterBuffer(TempBuffer());
  bool found = false;
  try {
    m_cursor->CurrentRecord = TempBuffer();
    found = m_cursor->Locate(keyFields, keyValues, (options & platform::loCaseInsensitive) != 0,
                             (options & platform::loPartialKey) != 0);
  } catch (...) {
    SetFilterBuffer(savedFilter);
    RestoreState(saved);
    throw;
  }
  SetFilterBuffer(savedFilter);
  RestoreState(saved);
  return found;
}

bool TVSXDataSet::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  bool found = false;
  TVSXCursor& cursor = RequireCursor(10268);
  UpdateCursorPos();
  CursorPosChanged();
  // With Filtered off, the filter goes on for this search alone and comes off on both exits.
  const bool switched = !Filtered();
  if (switched) ApplyFilter(true);
  try {
    if (restart) {
      if (goForward) {
        InternalFirst();
      } else {
        InternalLast();
      }
    }
    found = GetRecord(TempBuffer(), goForward ? platform::gmNext : platform::gmPrior, false) == platform::grOK;
  } catch (...) {
    if (switched) ApplyFilter(false);
    throw;
  }
  if (switched) ApplyFilter(false);
  (void)cursor;
  if (found) {
    // Only a hit reloads the buffers and fires the after-scroll event; DoBeforeScroll has run
    // either way.
    Resync(platform::rmExact | platform::rmCenter);
    DoAfterScroll();
  }
  return found;
}

}  // namespace vsx
