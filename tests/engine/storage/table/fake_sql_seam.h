// tests/engine/storage/table/fake_sql_seam.h
// Small fakes of the interfaces storage declares for the SQL layer
// (engine/storage/table/sql_seam.h): an expression that records what storage
// asks of it, and a factory that makes them.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/table/index_defs.h"
#include "engine/storage/table/scan_search_condition.h"
#include "engine/storage/table/sql_seam.h"

namespace vsx::fakes {

// Stand-ins for expression nodes: storage only passes their addresses.
inline TVSXExprNode* Node(int& slot) {
  return reinterpret_cast<TVSXExprNode*>(&slot);
}

class FakeExpression : public TVSXAbstractExpression {
 public:
  explicit FakeExpression(std::string text = {}) : Text(std::move(text)) {}

  void BindRecordBuffer(std::byte* recordBuffer, bool) override { BoundBuffer = recordBuffer; }
  void BindFieldSources(TVSXCursor*, TVSXAO*, TVSXCursor*) override {}
  TVSXVariant* GetResultValue(bool) override { return &Result; }
  bool EvaluateAsBoolean() override { return Accepts; }
  bool IsEmpty() const override { return false; }

  // Offers one condition per (index id, kind) in Offers, taking over a node.
  void CollectScanConditions(const TVSXIndexDefs&, TVSXScanSearchConditionArray& conditions,
                             std::int32_t) override {
    ++CollectCalls;
    for (auto [indexID, kind] : Offers) {
      TVSXScanSearchCondition& added = conditions.AddExpression(nullptr);
      added.IndexID = indexID;
      added.Kind = kind;
      added.KeyFieldCount = 1;
      added.FromExpression = true;
      added.Owners.push_back(this);
      added.Nodes.push_back(Node(m_nodeSlots.emplace_back(0)));
    }
  }
  // Extends a key that covers exactly one of ExtendsAfter columns.
  bool ApplyIndexToScanCondition(TVSXScanSearchCondition& condition, const TVSXIndexDef& indexDef) override {
    ++ApplyCalls;
    if (condition.KeyFieldCount >= indexDef.GetColumnCount()) return false;
    for (std::int32_t after : ExtendsAfter) {
      if (after == condition.KeyFieldCount) {
        ++condition.KeyFieldCount;
        return true;
      }
    }
    return false;
  }
  void RemoveConditionNodes(TVSXScanSearchConditionArray&, std::int32_t index1, std::int32_t index2) override {
    Removed.emplace_back(index1, index2);
  }
  void AppendConditionNode(TVSXExprNode* node) override { Appended.push_back(node); }

  std::string Text;
  bool Accepts = true;
  TVSXVariant Result;
  std::byte* BoundBuffer = nullptr;
  std::vector<std::pair<std::int32_t, std::uint8_t>> Offers;
  std::vector<std::int32_t> ExtendsAfter;
  int CollectCalls = 0;
  int ApplyCalls = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> Removed;
  std::vector<TVSXExprNode*> Appended;

 private:
  std::deque<int> m_nodeSlots;  // stable addresses
};

// Makes a FakeExpression for a default whose text is "NOW" (and for every
// filter or condition), counting the calls.
class FakeExpressionFactory : public TVSXExpressionFactory {
 public:
  std::unique_ptr<TVSXAbstractExpression> ParseFilter(TVSXCursor&, std::string_view text, bool, bool) override {
    return std::make_unique<FakeExpression>(std::string(text));
  }
  std::unique_ptr<TVSXAbstractExpression> BuildLocateCondition(TVSXCursor&, std::string_view fieldNames,
                                                               const TPlatformVariant&, bool, bool) override {
    return std::make_unique<FakeExpression>(std::string(fieldNames));
  }
  std::unique_ptr<TVSXAbstractExpression> BuildFieldValueCondition(TVSXCursor&, std::string_view fieldName, int,
                                                                   const TVSXVariant&) override {
    return std::make_unique<FakeExpression>(std::string(fieldName));
  }
  std::unique_ptr<TVSXAbstractExpression> CreateDefaultExpression(const TVSXVariant& defaultValue) override {
    ++DefaultCalls;
    if (defaultValue.GetAsString() != "NOW") return nullptr;
    return std::make_unique<FakeExpression>("NOW");
  }

  int DefaultCalls = 0;
};

// Installs a factory for the life of the object.
class InstalledFactory {
 public:
  explicit InstalledFactory(TVSXExpressionFactory& factory) { InstallExpressionFactory(&factory); }
  ~InstalledFactory() { InstallExpressionFactory(nullptr); }
  InstalledFactory(const InstalledFactory&) = delete;
  InstalledFactory& operator=(const InstalledFactory&) = delete;
};

}  // namespace vsx::fakes
