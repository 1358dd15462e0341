// engine/sql/components/table_structure_p.h
// Private to the table component's files: the scope that holds one of a
// dataset's database-use flags (dataset.h), the flags the table uses, and
// the refusal of a structure change inside a transaction.
#pragma once

#include <string_view>

#include "engine/sql/components/dataset.h"

namespace vsx {

class TVSXDatabase;

inline constexpr int kUseTableStructure = 3;
inline constexpr int kUseFieldDefs = 4;
inline constexpr int kUseIndexDefs = 5;
inline constexpr int kUseTableRepair = 11;

// Holds one database-use flag of a dataset for a scope; a flag already set
// stays set.
class TDatabaseUse {
 public:
  TDatabaseUse(TVSXDataSet& dataSet, int flag) : m_dataSet(dataSet), m_flag(flag), m_own(!dataSet.DatabaseFlag(flag)) {
    m_dataSet.SetDatabaseFlag(m_flag, true);
  }
  ~TDatabaseUse() {
    if (!m_own) return;
    try {
      m_dataSet.SetDatabaseFlag(m_flag, false);
    } catch (...) {
      // Releasing the component reports nothing here; the flag is clear.
    }
  }
  TDatabaseUse(const TDatabaseUse&) = delete;
  TDatabaseUse& operator=(const TDatabaseUse&) = delete;

 private:
  TVSXDataSet& m_dataSet;
  int m_flag;
  bool m_own;
};

// EVSXException code "Cannot perform '<operation>' operation on a database
// in transaction" when database has a transaction open.
void RefuseInTransaction(const TVSXDatabase* database, int code, std::string_view operation);

}  // namespace vsx
