// platform/data_access/fields.h
// TFields: a dataset's list of field objects, in column order, with lookup by
// name (ignoring case) and by FieldNo.
//
// Contract: the list does not own its fields (their owner component does)
// but the dataset frees every field in it when it is destroyed, as the class
// library does. A field joins and leaves through TField::SetDataSet.
// Errors: Items outside the list raises "Field index out of range";
// FieldByName raises "Field '%s' not found".
// Threads: as the dataset.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform {

class TDataSet;
class TField;

class TFields {
 public:
  explicit TFields(TDataSet* dataSet) : m_dataSet(dataSet) {}
  TFields(const TFields&) = delete;
  TFields& operator=(const TFields&) = delete;

  int Count() const noexcept { return static_cast<int>(m_list.size()); }
  TField* Items(int index) const;
  TField* operator[](int index) const { return Items(index); }
  TField* FindField(std::string_view name) const;
  TField* FieldByName(std::string_view name) const;
  TField* FieldByNumber(int fieldNo) const;
  int IndexOf(const TField* field) const;
  // Raises "Field '%s' not found" for the first name of the list that has no field.
  void CheckFieldNames(std::string_view fieldNames) const;
  // Frees every field of the list.
  void Clear();
  auto begin() const { return m_list.begin(); }
  auto end() const { return m_list.end(); }

 private:
  friend class TDataSet;
  friend class TField;
  void Add(TField* field);
  void Remove(TField* field);
  // Empties the list without freeing its fields (they leave the dataset),
  // telling the dataset's links as Clear does.
  std::vector<TField*> Release();

  TDataSet* m_dataSet;
  std::vector<TField*> m_list;
  // Where FindField starts: after the field it found last. Callers read a
  // row's fields by name mostly in column order, so each look-up meets its
  // field first; names are unique in a list (TField refuses a duplicate),
  // so the answer is the one a search from the front would give.
  mutable std::size_t m_findFrom = 0;
};

// Splits a ";"-separated list of field names, trimming blanks and skipping empty entries.
std::vector<std::string_view> SplitFieldNames(std::string_view fieldNames);

}  // namespace platform
