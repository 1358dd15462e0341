#include "engine/storage/table/built_in_databases.h"

#include <array>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/memory/memory_database_data.h"
#include "engine/storage/table/database_data.h"
#include "engine/storage/table/open_database_list.h"
#include "engine/storage/temp/temp_database_data.h"

namespace vsx {
namespace {

constexpr int kErrNotAvailable = 20331;
constexpr int kErrInUse = 20332;

struct TBuiltIn {
  std::string_view Name;
  TVSXBuiltInDatabaseMaker Maker = nullptr;
  TVSXDatabaseData* Database = nullptr;  // owned while started
};

struct TBuiltIns {
  // The registration point of the built-in kinds: each storage puts the maker
  // of its database data beside its name when it joins the engine (MEMORY:
  // the in-memory database data; TEMP: the temporary database data).
  // RegisterBuiltInDatabaseMaker replaces a maker (tests use stand-ins).
  std::array<TBuiltIn, 2> Kinds{TBuiltIn{kMemoryDatabaseName, &MakeMemoryDatabaseData},
                                TBuiltIn{kTempDatabaseName, &TVSXTemporaryDatabaseData::Make}};
  bool Started = false;
};

// Never destroyed, as the list itself: nothing of the engine is freed during
// static destruction, when the storage below may already be gone.
TBuiltIns& State() {
  static auto* const state = new TBuiltIns;
  return *state;
}

// Holds the list's lock, which guards the state too.
class ListLock {
 public:
  ListLock() { OpenDatabaseDataList().Lock(); }
  ~ListLock() { OpenDatabaseDataList().Unlock(); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;
};

[[noreturn]] void RaiseNotAvailable(std::string_view name) {
  throw EVSXException::CreateFmt(kErrNotAvailable, "Built-in database '%s' is not available",
                                 {std::string(name)});
}

TBuiltIn* Find(std::string_view name) {
  for (TBuiltIn& kind : State().Kinds)
    if (kind.Name == name) return &kind;
  return nullptr;
}

}  // namespace

void RegisterBuiltInDatabaseMaker(std::string_view name, TVSXBuiltInDatabaseMaker maker) {
  ListLock lock;
  TBuiltIn* kind = Find(name);
  if (!kind) RaiseNotAvailable(name);
  kind->Maker = maker;
}

void StartUpEngineStorage() {
  ListLock lock;
  TBuiltIns& state = State();
  if (state.Started) return;
  for (const TBuiltIn& kind : state.Kinds)
    if (!kind.Maker) RaiseNotAvailable(kind.Name);
  std::array<std::unique_ptr<TVSXDatabaseData>, 2> made;
  for (std::size_t i = 0; i < made.size(); ++i) {
    made[i] = state.Kinds[i].Maker();
    if (!made[i]) RaiseNotAvailable(state.Kinds[i].Name);
    made[i]->SetFileName(state.Kinds[i].Name);
  }
  for (std::size_t i = 0; i < made.size(); ++i) {
    OpenDatabaseDataList().Add(made[i].get());
    state.Kinds[i].Database = made[i].release();
  }
  state.Started = true;
}

void ShutDownEngineStorage() {
  ListLock lock;
  TBuiltIns& state = State();
  if (!state.Started) return;
  for (const TBuiltIn& kind : state.Kinds) {
    TVSXDatabaseLock busy(*kind.Database);
    if (!kind.Database->Sessions().empty()) {
      throw EVSXException::CreateFmt(kErrInUse,
                                     "Cannot shut down database '%s'. Sessions are still connected",
                                     {std::string(kind.Name)});
    }
  }
  for (TBuiltIn& kind : state.Kinds) {
    delete kind.Database;  // leaves the list as it goes
    kind.Database = nullptr;
  }
  state.Started = false;
}

bool EngineStorageStarted() {
  ListLock lock;
  return State().Started;
}

TVSXDatabaseData* BuiltInDatabase(std::string_view name) {
  ListLock lock;
  const TBuiltIn* kind = Find(name);
  return kind ? kind->Database : nullptr;
}

}  // namespace vsx
