// data/lists/list_transaction.h
// TListTransaction: the transaction of a list editor: its own when the
// database is in none (committed with a flush by Commit, rolled back
// otherwise), or the caller's when one is open already (the item
// properties dialog's), which it leaves alone: the edits made in the list
// then belong to the caller's transaction, its OK or Cancel.
// Errors: the engine's exceptions pass on from the constructor and Commit;
// the destructor's rollback reports nothing.
// Threads: user-interface thread only.
#pragma once

namespace vsx {
class TVSXDatabase;
}

namespace zelvane {

class TListTransaction {
 public:
  explicit TListTransaction(vsx::TVSXDatabase& database);
  ~TListTransaction();
  TListTransaction(const TListTransaction&) = delete;
  TListTransaction& operator=(const TListTransaction&) = delete;

  bool Own() const { return m_own; }
  // Commits with a flush when the transaction is this editor's own.
  void Commit();
  // Rolls back when the transaction is this editor's own and still open.
  void Rollback() noexcept;

 private:
  vsx::TVSXDatabase& m_database;
  bool m_own = false;
};

}  // namespace zelvane
