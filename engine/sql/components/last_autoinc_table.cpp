/*
 * Answers last-autoincrement lookups by way of a table component. The source opens a read-only
 * TVSXTable and moves it into a wrapper, which takes field questions and closes the table when it
 * is destroyed. If opening throws, the unique_ptr frees the table and no wrapper exists. The
 * source holds no data, so one static instance is shared.
 */
#include "engine/sql/components/last_autoinc_table.h"

#include <memory>
#include <string>

#include "engine/sql/components/adv_field_def.h"
#include "engine/sql/components/table.h"

namespace vsx {
namespace {

class TVSXTableLastAutoinc final : public TVSXLastAutoincTable {
 public:
  explicit TVSXTableLastAutoinc(std::unique_ptr<TVSXTable> table) : m_table(std::move(table)) {}
  ~TVSXTableLastAutoinc() override {
    try {
      m_table->Close();
    } catch (...) {
      // Nothing is reported while the expression goes.
    }
  }

  std::uint8_t FieldAdvancedType(std::string_view fieldName) override {
    // An unknown field name gives type 0 here instead of an exception.
    const TVSXAdvFieldDef* field = m_table->AdvFieldDefs().FindFieldDef(fieldName);
    return field ? field->DataType : 0;
  }
  std::int64_t GetLastAutoinc(std::string_view fieldName) override {
    return m_table->GetLastAutoincByFieldName(std::string(fieldName));
  }

 private:
  std::unique_ptr<TVSXTable> m_table;
};

class TVSXTableLastAutoincSource final : public TVSXLastAutoincSource {
 public:
  std::unique_ptr<TVSXLastAutoincTable> Open(std::string_view sessionName, std::string_view databaseName,
                                             std::string_view tableName, bool inMemory) override {
    auto table = std::make_unique<TVSXTable>(nullptr);
    table->SetSessionName(std::string(sessionName));
    // The in-memory case ignores the databaseName argument. All these settings are made before
    // Open, which acts on them.
    table->SetDatabaseName(inMemory ? std::string("MEMORY") : std::string(databaseName));
    table->SetInMemory(inMemory);
    table->SetTableName(std::string(tableName));
    table->ReadOnly = true;
    table->Open();
    return std::make_unique<TVSXTableLastAutoinc>(std::move(table));
  }
};

}  // namespace

TVSXLastAutoincSource& TableLastAutoincSource() noexcept {
  static TVSXTableLastAutoincSource source;
  return source;
}

}  // namespace vsx
