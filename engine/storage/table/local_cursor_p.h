// engine/storage/table/local_cursor_p.h
// The local cursor's hold on its database lock (private to local_cursor*.cpp).
// Entered once when made and left once when destroyed; SleepUnlocked gives
// the lock up for one pause and always takes it back before returning, so
// every path out of an operation leaves the lock exactly as often as it
// entered it.
#pragma once

#include "engine/storage/file/try_repeatedly.h"
#include "engine/storage/table/database_data.h"
#include "engine/storage/table/local_cursor.h"

namespace vsx {

class TVSXLocalCursor::TDatabaseHold {
 public:
  explicit TDatabaseHold(TVSXDatabaseData& database) : m_database(database) { m_database.Lock(); }
  ~TDatabaseHold() {
    if (m_held) m_database.Unlock();
  }
  TDatabaseHold(const TDatabaseHold&) = delete;
  TDatabaseHold& operator=(const TDatabaseHold&) = delete;

  // Lets the other threads of the process at the database while sleeping.
  void SleepUnlocked(TVSXSleepProc sleep, int milliseconds) {
    m_database.Unlock();
    m_held = false;
    struct TRetake {
      TDatabaseHold& Hold;
      ~TRetake() {
        Hold.m_database.Lock();
        Hold.m_held = true;
      }
    } retake{*this};
    sleep(milliseconds);
  }

 private:
  TVSXDatabaseData& m_database;
  bool m_held = true;
};

}  // namespace vsx
