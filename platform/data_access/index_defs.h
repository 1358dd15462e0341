// platform/data_access/index_defs.h
// TIndexDef and TIndexDefs: a dataset's indexes in the class library's form
// (name, fields, descending and case-insensitive fields, options), as the
// engine's table component and its definition conversions keep them.
//
// Contract
//  * Field lists are ";"-separated names. Names of indexes and fields
//    compare ignoring case.
//  * Add refuses a second index of a name ("Duplicate index name '%s'");
//    Find raises "Index '%s' not found"; IndexOf answers -1.
//  * FindIndexForFields: the first index whose leading fields are the given
//    ones (and, for an index without ixExpression, exactly those when its
//    field count equals theirs): the class library's choice for
//    IndexFieldNames; "No index for fields '%s'" when none. GetIndexForFields
//    answers nullptr instead and may ask for a case-insensitive one.
//  * Updated says whether the list reflects the dataset; Update() asks the
//    dataset (UpdateIndexDefs) when it does not.
// Ownership: the list owns its definitions; the dataset owns the list.
// Threads: as the dataset.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/data_access/data_set_types.h"

namespace platform {

class TDataSet;
class TIndexDefs;

class TIndexDef : public TPersistent {
 public:
  explicit TIndexDef(TIndexDefs* owner) : m_owner(owner) {}
  std::string ClassName() const override { return "TIndexDef"; }

  std::string Name;
  std::string Fields;
  std::string DescFields;
  std::string CaseInsFields;
  std::string Expression;
  std::string Source;
  TIndexOptions Options = 0;
  int GroupingLevel = 0;

  TIndexDefs* Collection() const noexcept { return m_owner; }
  void Assign(const TPersistent& source) override;

 private:
  TIndexDefs* m_owner;
};

class TIndexDefs : public TPersistent {
 public:
  explicit TIndexDefs(TDataSet* dataSet) : m_dataSet(dataSet) {}
  std::string ClassName() const override { return "TIndexDefs"; }

  TDataSet* DataSet() const noexcept { return m_dataSet; }
  int Count() const noexcept { return static_cast<int>(m_items.size()); }
  TIndexDef* Items(int index) const;
  TIndexDef* operator[](int index) const { return Items(index); }
  TIndexDef* AddIndexDef();
  TIndexDef* Add(const std::string& name, const std::string& fields, TIndexOptions options);
  int IndexOf(std::string_view name) const;
  TIndexDef* Find(std::string_view name) const;
  TIndexDef* FindIndexForFields(std::string_view fields) const;
  TIndexDef* GetIndexForFields(std::string_view fields, bool caseInsensitive) const;
  void Delete(int index);
  void Clear();
  void Assign(const TPersistent& source) override;

  bool Updated = false;
  void Update();

 private:
  TDataSet* m_dataSet;
  std::vector<std::unique_ptr<TIndexDef>> m_items;
};

}  // namespace platform
