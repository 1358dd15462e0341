#include "data/lists/list_transaction.h"

#include "engine/sql/components/database.h"

namespace zelvane {

TListTransaction::TListTransaction(vsx::TVSXDatabase& database) : m_database(database) {
  if (!m_database.InTransaction()) {
    m_database.StartTransaction();
    m_own = true;
  }
}

TListTransaction::~TListTransaction() { Rollback(); }

void TListTransaction::Commit() {
  if (m_own && m_database.InTransaction()) m_database.Commit(true);
}

void TListTransaction::Rollback() noexcept {
  if (!m_own) return;
  try {
    if (m_database.InTransaction()) m_database.Rollback();
  } catch (...) {
    // A dialog that is ending has no one to tell; the engine keeps its state.
  }
}

}  // namespace zelvane
