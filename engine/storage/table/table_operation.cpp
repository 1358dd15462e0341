/*
 * Guards a row operation by taking a savepoint on the table's page managers and a copy of the
 * record counters at construction. Complete releases the savepoints and keeps the changes; Undo,
 * which the destructor also runs on an open operation, takes them back. m_open lets the first of
 * the two act and turns later calls into no-ops.
 */
#include "engine/storage/table/table_operation.h"

#include <algorithm>
#include <exception>

#include "engine/storage/file/page_manager.h"

namespace vsx {

TVSXTableOperation::TVSXTableOperation(TVSXTableData& table, std::int32_t sessionID)
    : m_table(table), m_lock(table), m_records(table.RecordManager()) {
  if (m_records) {
    m_recordCount = m_records->RecordCount();
    m_changeCount = m_records->ChangeCount();
  }
  for (TVSXPageManager* pages : m_table.OperationPageManagers()) {
    if (!pages) continue;
    // With three page managers, the first two fill the array and the third goes to the vector,
    // while m_savepointCount reaches 3.
    if (m_savepointCount < m_savepoints.size())
      m_savepoints[m_savepointCount].emplace(*pages, sessionID);
    else
      m_moreSavepoints.push_back(std::make_unique<TVSXPageSavepoint>(*pages, sessionID));
    ++m_savepointCount;
  }
}

template <typename Visit>
void TVSXTableOperation::ForEachSavepointNewestFirst(Visit&& visit) {
  for (auto it = m_moreSavepoints.rbegin(); it != m_moreSavepoints.rend(); ++it) visit(**it);
  // The count may exceed the array, so it is capped: a count of 3 visits slot 1, then slot 0.
  for (std::size_t i = std::min(m_savepointCount, m_savepoints.size()); i-- > 0;)
    if (m_savepoints[i]) visit(*m_savepoints[i]);
}

TVSXTableOperation::~TVSXTableOperation() {
  if (!m_open) return;
  try {
    Undo();
  } catch (...) {
    // The failed step's error is the one reported; the page managers keep
    // the session from applying what could not be undone.
  }
}

void TVSXTableOperation::OnUndo(std::function<void()> undo) {
  if (m_open && undo) m_undo.push_back(std::move(undo));
}

void TVSXTableOperation::Complete() {
  if (!m_open) return;
  m_open = false;
  ForEachSavepointNewestFirst([](TVSXPageSavepoint& savepoint) { savepoint.Release(); });
  m_undo.clear();
}

void TVSXTableOperation::Undo() {
  if (!m_open) return;
  // Cleared first, so an undo step that calls back into this operation finds it closed.
  m_open = false;
  std::exception_ptr failure;
  while (!m_undo.empty()) {
    std::function<void()> undo = std::move(m_undo.back());
    // Taken off the list before it runs, so a step that throws is not repeated and the older ones
    // still get their turn.
    m_undo.pop_back();
    try {
      undo();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  ForEachSavepointNewestFirst([&](TVSXPageSavepoint& savepoint) {
    try {
      savepoint.Rollback();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  });
  // A savepoint still open rolls back quietly, marking its session; newest
  // first, as they nest.
  while (!m_moreSavepoints.empty()) m_moreSavepoints.pop_back();
  for (std::size_t i = m_savepoints.size(); i-- > 0;) m_savepoints[i].reset();
  if (m_records && m_records == m_table.RecordManager()) m_records->RestoreCounters(m_recordCount, m_changeCount);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vsx
