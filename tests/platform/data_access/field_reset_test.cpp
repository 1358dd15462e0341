// A dataset that keeps its default fields for its next open resets each one
// with ResetProperties: every property a caller may set must come back to
// what a new field of the class has, or a setting of one run would show in
// the next. Each field class is checked by setting every property it has to
// something else, resetting, and comparing with a new field of the class.
// The size check below fails when a class gains a member: reset it in the
// class's ResetProperties and add it to SetEveryProperty and Describe.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "platform/data_access/blob_fields.h"
#include "platform/data_access/boolean_field.h"
#include "platform/data_access/bytes_fields.h"
#include "platform/data_access/date_time_fields.h"
#include "platform/data_access/numeric_fields.h"
#include "platform/data_access/string_fields.h"
#include "tests/support/in_memory_data_set.h"

namespace platform {
namespace {

// Every property of the field a caller can read, by name.
using Properties = std::map<std::string, std::string>;

template <class T>
std::string Text(const T& value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

Properties Describe(const TField& field) {
  Properties p{
      {"DisplayLabel", field.DisplayLabel()},
      {"DisplayWidth", Text(field.DisplayWidth())},
      {"ReadOnly", Text(field.ReadOnly)},
      {"Required", Text(field.Required)},
      {"Visible", Text(field.Visible)},
      {"DefaultExpression", field.DefaultExpression},
      {"CustomConstraint", field.CustomConstraint},
      {"ConstraintErrorMessage", field.ConstraintErrorMessage},
      {"LookupDataSet", Text(field.LookupDataSet())},
      {"KeyFields", field.KeyFields},
      {"LookupKeyFields", field.LookupKeyFields},
      {"LookupResultField", field.LookupResultField},
      {"OnChange", Text(bool(field.OnChange))},
      {"OnValidate", Text(bool(field.OnValidate))},
      {"OnGetText", Text(bool(field.OnGetText))},
      {"OnSetText", Text(bool(field.OnSetText))},
      {"FieldKind", Text(field.FieldKind())},
      {"Tag", Text(field.Tag)},
      {"FreeNotifications", Text(field.HasFreeNotifications())},
      // Not set by a caller of a default field: the definition and binding give them.
      {"=FieldNo", Text(field.FieldNo())},
      {"=Offset", Text(field.Offset())},
      {"=DataType", Text(field.DataType())},
      {"=Size", Text(field.Size())},
      {"=FieldName", field.FieldName()},
      {"=Owner", Text(field.Owner())},
  };
  if (const auto* numeric = dynamic_cast<const TNumericField*>(&field)) {
    p["DisplayFormat"] = numeric->DisplayFormat;
    p["EditFormat"] = numeric->EditFormat;
  }
  if (const auto* integer = dynamic_cast<const TIntegerField*>(&field)) {
    p["MinValue"] = Text(integer->MinValue);
    p["MaxValue"] = Text(integer->MaxValue);
  }
  if (const auto* large = dynamic_cast<const TLargeintField*>(&field)) {
    p["MinValue"] = Text(large->MinValue);
    p["MaxValue"] = Text(large->MaxValue);
  }
  if (const auto* real = dynamic_cast<const TFloatField*>(&field)) {
    p["MinValue"] = Text(real->MinValue);
    p["MaxValue"] = Text(real->MaxValue);
    p["Precision"] = Text(real->Precision);
    p["Currency"] = Text(real->Currency);
  }
  if (const auto* boolean = dynamic_cast<const TBooleanField*>(&field)) p["DisplayValues"] = boolean->DisplayValues();
  if (const auto* dateTime = dynamic_cast<const TDateTimeField*>(&field)) p["DisplayFormat"] = dateTime->DisplayFormat;
  if (const auto* stamp = dynamic_cast<const TSQLTimeStampField*>(&field)) p["DisplayFormat"] = stamp->DisplayFormat;
  if (const auto* blob = dynamic_cast<const TBlobField*>(&field)) p["Modified"] = Text(blob->Modified);
  return p;
}

// Sets every property a caller may set (not name, type or size: the
// definition gives those) to something a new field does not have.
void SetEveryProperty(TField& field, TDataSet& lookup) {
  field.SetDisplayLabel("Label");
  field.SetDisplayWidth(33);
  field.ReadOnly = true;
  field.Required = true;
  field.Visible = false;
  field.DefaultExpression = "1";
  field.CustomConstraint = "X > 0";
  field.ConstraintErrorMessage = "no";
  field.SetLookupDataSet(&lookup);
  field.KeyFields = "A";
  field.LookupKeyFields = "B";
  field.LookupResultField = "C";
  field.OnChange = [](TField&) {};
  field.OnValidate = [](TField&) {};
  field.OnGetText = [](TField&, std::string&, bool) {};
  field.OnSetText = [](TField&, const std::string&) {};
  field.SetFieldKind(fkLookup);
  field.Tag = 7;
  if (auto* numeric = dynamic_cast<TNumericField*>(&field)) {
    numeric->DisplayFormat = "0.00";
    numeric->EditFormat = "0";
  }
  if (auto* integer = dynamic_cast<TIntegerField*>(&field)) {
    integer->MinValue = -5;
    integer->MaxValue = 5;
  }
  if (auto* large = dynamic_cast<TLargeintField*>(&field)) {
    large->MinValue = -5;
    large->MaxValue = 5;
  }
  if (auto* real = dynamic_cast<TFloatField*>(&field)) {
    real->MinValue = -5;
    real->MaxValue = 5;
    real->Precision = 4;
    real->Currency = !real->Currency;
  }
  if (auto* boolean = dynamic_cast<TBooleanField*>(&field)) boolean->SetDisplayValues("Yes;No");
  if (auto* dateTime = dynamic_cast<TDateTimeField*>(&field)) dateTime->DisplayFormat = "yyyy";
  if (auto* stamp = dynamic_cast<TSQLTimeStampField*>(&field)) stamp->DisplayFormat = "yyyy";
  if (auto* blob = dynamic_cast<TBlobField*>(&field)) blob->Modified = true;
}

struct FieldClass {
  const char* name;
  std::function<TField*(TComponent*)> make;
  std::size_t size;  // sizeof the class (64-bit g++ and libstdc++)
  std::size_t expectedSize;
};

template <class T>
FieldClass Class(const char* name, std::size_t expectedSize) {
  return {name, [](TComponent* owner) -> TField* { return new T(owner); }, sizeof(T), expectedSize};
}

TEST(FieldResetTest, EveryFieldClassResetsEveryPropertyToANewFieldsValue) {
  const FieldClass classes[] = {
      Class<TStringField>("TStringField", 568),
      Class<TWideStringField>("TWideStringField", 568),
      Class<TGuidField>("TGuidField", 568),
      Class<TSmallintField>("TSmallintField", 656),
      Class<TIntegerField>("TIntegerField", 656),
      Class<TWordField>("TWordField", 656),
      Class<TAutoIncField>("TAutoIncField", 656),
      Class<TLargeintField>("TLargeintField", 648),
      Class<TFloatField>("TFloatField", 656),
      Class<TCurrencyField>("TCurrencyField", 656),
      Class<TBooleanField>("TBooleanField", 664),
      Class<TDateField>("TDateField", 600),
      Class<TTimeField>("TTimeField", 600),
      Class<TDateTimeField>("TDateTimeField", 600),
      Class<TSQLTimeStampField>("TSQLTimeStampField", 600),
      Class<TBytesField>("TBytesField", 568),
      Class<TVarBytesField>("TVarBytesField", 568),
      Class<TBlobField>("TBlobField", 568),
      Class<TMemoField>("TMemoField", 568),
      Class<TGraphicField>("TGraphicField", 568),
  };
  testutil::TInMemoryDataSet owner(nullptr);
  testutil::TInMemoryDataSet lookup(nullptr);
  for (const FieldClass& each : classes) {
    SCOPED_TRACE(each.name);
    std::unique_ptr<TField> fresh(each.make(&owner));
    std::unique_ptr<TField> used(each.make(&owner));
    fresh->SetFieldName("F");
    used->SetFieldName("F");
    const Properties before = Describe(*used);
    SetEveryProperty(*used, lookup);
    // Each property a caller sets must really have changed, or the
    // comparison after the reset would prove nothing about it.
    for (const auto& [name, value] : Describe(*used))
      if (name[0] != '=') {
        EXPECT_NE(value, before.at(name)) << name;
      }
    used->ResetProperties();
    EXPECT_EQ(Describe(*used), Describe(*fresh));
    EXPECT_EQ(each.size, each.expectedSize)
        << each.name << " changed size: reset its new member in ResetProperties, set it in SetEveryProperty and "
        << "show it in Describe, then write the new size here";
  }
}

}  // namespace
}  // namespace platform
