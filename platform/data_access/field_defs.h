// platform/data_access/field_defs.h
// TFieldDef and TFieldDefs: the columns a dataset offers (name, type, size,
// required, number), from which it makes its default fields, and which the
// engine's definition conversions read and write.
//
// Contract
//  * Names compare ignoring case. Add refuses a second definition of a name
//    ("Duplicate field name '%s'"); Find raises "Field '%s' not found";
//    IndexOf answers -1.
//  * A new definition gets FieldNo = its 1-based position; callers may set
//    their own (the engine gives the table column's number).
//  * Updated says whether the list reflects the dataset; Update() asks the
//    dataset (InitFieldDefs) when it does not. Every change tells the
//    dataset (DefChanged).
//  * CreateField makes the field class of the type (field_classes.h) with
//    name, size, Required and ReadOnly (faReadonly) and adds it to the dataset.
// Ownership: the list owns its definitions; the dataset owns the list.
// Threads: as the dataset.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/data_access/data_set_types.h"
#include "platform/field_type.h"

namespace platform {

class TDataSet;
class TField;
class TFieldDefs;

class TFieldDef : public TPersistent {
 public:
  explicit TFieldDef(TFieldDefs* owner) : m_owner(owner) {}
  std::string ClassName() const override { return "TFieldDef"; }

  std::string Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  int Precision = 0;
  int FieldNo = 0;
  TFieldAttributes Attributes = 0;
  bool InternalCalcField = false;

  bool Required() const noexcept { return (Attributes & faRequired) != 0; }
  void SetRequired(bool value);
  TFieldDefs* Collection() const noexcept { return m_owner; }
  int Index() const;
  // The field for this definition, added to the list's dataset.
  TField* CreateField(TComponent* owner);
  // What CreateField gives a new field of the definition's class: size,
  // name, Required, ReadOnly and kind.
  void SetUpField(TField& field) const;
  void Assign(const TPersistent& source) override;

 private:
  TFieldDefs* m_owner;
};

class TFieldDefs : public TPersistent {
 public:
  explicit TFieldDefs(TDataSet* dataSet) : m_dataSet(dataSet) {}
  std::string ClassName() const override { return "TFieldDefs"; }

  TDataSet* DataSet() const noexcept { return m_dataSet; }
  int Count() const noexcept { return static_cast<int>(m_items.size()); }
  // Read per field at every open: the check stays in line.
  TFieldDef* Items(int index) const {
    if (index < 0 || index >= Count()) RaiseIndexError();
    return m_items[static_cast<std::size_t>(index)].get();
  }
  TFieldDef* operator[](int index) const { return Items(index); }
  TFieldDef* AddFieldDef();
  TFieldDef* Add(const std::string& name, TFieldType dataType, int size = 0, bool required = false);
  int IndexOf(std::string_view name) const;
  TFieldDef* Find(std::string_view name) const;
  void Delete(int index);
  void Clear();
  void Assign(const TPersistent& source) override;

  bool Updated = false;
  void Update();
  // Tells the dataset the definitions changed.
  void Changed();

 private:
  [[noreturn]] void RaiseIndexError() const;

  TDataSet* m_dataSet;
  std::vector<std::unique_ptr<TFieldDef>> m_items;
};

}  // namespace platform
