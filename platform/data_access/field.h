// platform/data_access/field.h
// TField: one column of a dataset's current record, as the class library's
// data-aware code and the organiser read and write it. The typed field
// classes (string_fields.h, numeric_fields.h, boolean_field.h,
// date_time_fields.h, bytes_fields.h, blob_fields.h) say how their value lies
// in the dataset's buffer (platform/field_data_form.h) and how it converts.
//
// Contract
//  * A field reads and writes the record of its dataset's current state
//    (browse: the active record; edit or insert: the record being changed;
//    calc fields, filter, old value...: the record the dataset names) through
//    TDataSet::GetFieldData / SetFieldData. It keeps no value of its own.
//  * GetData answers false for NULL (buffer untouched); SetData(nullptr)
//    makes the field NULL. Clear is SetData(nullptr).
//  * The getters of a NULL field give the type's empty value: "" , 0, false,
//    0.0, a Null variant. A conversion a field class does not offer raises
//    EDatabaseError "Cannot access field '%s' as type %s"; a text that does
//    not read as the field's type raises "'%s' is not a valid ... value for
//    field '%s'"; a number outside MinValue..MaxValue (or the type's range)
//    raises the range error. Nothing is written when a setter raises.
//  * Writes go through Validate (OnValidate sees the new value through the
//    getters) before the dataset stores them; a ReadOnly data field refuses
//    writes while its dataset is in edit or insert mode.
//  * Text is the edit text (EditFormat), DisplayText the display text
//    (DisplayFormat); OnGetText and OnSetText replace both directions.
//  * Calculated and lookup fields (FieldKind) live in the dataset's
//    calculated-fields area and are written while the dataset computes them
//    (OnCalcFields; a lookup field's value comes from LookupDataSet).
//  * TField implements TFieldValue, so engine routines that copy values
//    between fields (vsx::CopyFieldValue) take dataset fields directly.
// Ownership: a field is a component (its owner frees it) and belongs to at
// most one dataset; destroying either side unlinks them. A field does not
// hear its owner's news of other components (platform/component.h): it
// learns of its lookup dataset's going through a FreeNotification link.
// Threads: as its dataset.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/data_access/data_set_types.h"
#include "platform/date_time.h"
#include "platform/field_data_form.h"
#include "platform/field_type.h"
#include "platform/field_value.h"
#include "platform/platform_variant.h"

namespace platform {

class TDataSet;

class TField : public TComponent, public TFieldValue {
 public:
  explicit TField(TComponent* owner);
  ~TField() override;
  std::string ClassName() const override { return "TField"; }

  // --- Identity and binding
  TDataSet* DataSet() const noexcept { return m_dataSet; }
  // Adds the field to the dataset's field list (removing it from its old one);
  // refused while either dataset is open.
  virtual void SetDataSet(TDataSet* dataSet);
  const std::string& FieldName() const noexcept { return m_fieldName; }
  void SetFieldName(const std::string& name);
  std::string DisplayLabel() const { return m_displayLabel.empty() ? m_fieldName : m_displayLabel; }
  void SetDisplayLabel(const std::string& label) { m_displayLabel = label; }
  // DisplayLabel, else FieldName: the name messages show.
  std::string DisplayName() const { return DisplayLabel(); }
  TFieldKind FieldKind() const noexcept { return m_fieldKind; }
  void SetFieldKind(TFieldKind kind);
  bool Calculated() const noexcept { return m_fieldKind == fkCalculated; }
  bool Lookup() const noexcept { return m_fieldKind == fkLookup; }
  // 1-based number of the dataset column (FieldDefs' FieldNo), -1 for
  // calculated and lookup fields, 0 while unbound.
  int FieldNo() const noexcept { return m_fieldNo; }
  // Offset of a calculated or lookup field in the calculated-fields area.
  int Offset() const noexcept { return m_offset; }
  int Index() const;

  TFieldType DataType() const override { return m_dataType; }
  int Size() const noexcept { return m_size; }
  virtual void SetSize(int size);
  // Bytes of the field-data form (platform/field_data_form.h); 0 for BLOBs.
  virtual int DataSize() const;
  virtual bool IsBlobField() const { return false; }

  bool ReadOnly = false;
  bool Required = false;
  bool Visible = true;
  int DisplayWidth() const { return m_displayWidth > 0 ? m_displayWidth : DefaultWidth(); }
  void SetDisplayWidth(int width) { m_displayWidth = width; }
  std::string DefaultExpression;
  std::string CustomConstraint;
  std::string ConstraintErrorMessage;
  bool CanModify() const;
  bool IsIndexField() const;

  // --- Lookup fields
  TDataSet* LookupDataSet() const noexcept { return m_lookupDataSet; }
  void SetLookupDataSet(TDataSet* dataSet);
  std::string KeyFields;           // this dataset's fields, ";" separated
  std::string LookupKeyFields;     // LookupDataSet's fields they match
  std::string LookupResultField;   // LookupDataSet's field shown

  // --- Events
  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

  // --- Value
  bool IsNull() const override;
  void Clear() override;
  bool GetData(void* buffer, bool nativeFormat = true) const;
  void SetData(const void* buffer, bool nativeFormat = true);
  // Runs OnValidate with the value about to be written.
  virtual void Validate(const void* buffer);

  virtual std::string GetAsString() const;
  virtual void SetAsString(const std::string& value);
  std::u16string GetAsWideString() const override;
  void SetAsWideString(const std::u16string& value) override;
  std::int32_t GetAsInteger() const override;
  virtual void SetAsInteger(std::int32_t value);
  std::int64_t GetAsLargeint() const override;
  void SetAsLargeint(std::int64_t value) override;
  virtual double GetAsFloat() const;
  virtual void SetAsFloat(double value);
  virtual double GetAsCurrency() const { return GetAsFloat(); }
  virtual void SetAsCurrency(double value) { SetAsFloat(value); }
  virtual TDateTime GetAsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  virtual bool GetAsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TSQLTimeStamp GetAsSQLTimeStamp() const;
  virtual void SetAsSQLTimeStamp(const TSQLTimeStamp& value);
  virtual TPlatformVariant GetAsVariant() const;
  // A Null or Empty variant clears the field.
  void SetAsVariant(const TPlatformVariant& value);
  std::vector<std::byte> GetAsBytes() const override;
  void SetAsBytes(std::span<const std::byte> value) override;
  std::vector<std::byte> ReadBlob() const override;
  void WriteBlob(std::span<const std::byte> contents) override;

  TPlatformVariant Value() const { return GetAsVariant(); }
  void SetValue(const TPlatformVariant& value) { SetAsVariant(value); }
  // The value before the record was changed (dsOldValue), and the new one.
  TPlatformVariant OldValue() const;
  TPlatformVariant NewValue() const;

  std::string Text() const;
  void SetText(const std::string& text);
  std::string DisplayText() const;

  // Asks the data-aware control showing this field to take the focus.
  void FocusControl();

  // Field assignment: the source's value converted to this field's type, a
  // null source clearing it.
  void Assign(const TField& source);
  void Assign(const TFieldValue& source) override;
  void Assign(const TPersistent& source) override;

  // Lets the dataset tell OnChange; the dataset calls it after a field change.
  void Change();
  // Forgets what the field kept about the record being changed (a BLOB's
  // Modified flag); the dataset calls it when the record is posted,
  // cancelled or deleted and when it closes.
  virtual void FreeBuffers() {}

  // Puts every property a caller may set back to the value a new field of
  // its class has (labels, flags, formats, ranges, events, lookup settings,
  // Tag; FieldKind back to fkData), keeping its name, type and size. A
  // dataset that keeps its default fields for its next open calls it, so a
  // kept field shows nothing a caller set before the close. Each class
  // resets the properties it adds and calls its base.
  virtual void ResetProperties();

 protected:
  friend class TDataSet;
  friend class TFields;

  void SetDataType(TFieldType type) { m_dataType = type; }
  // The text shown (displayText) or edited; the default is GetAsString.
  virtual void GetText(std::string& text, bool displayText) const;
  virtual void SetVarValue(const TPlatformVariant& value);
  void Notification(TComponent* component, TOperation operation) override;
  virtual int DefaultWidth() const { return 10; }
  // Raises "Cannot access field '%s' as type %s".
  [[noreturn]] void AccessError(const char* typeName) const;
  [[noreturn]] void RangeError(double value, double minimum, double maximum) const;
  // Checks what a field class needs from its definition (type-specific sizes).
  virtual void CheckTypeSize(int size) const;
  // Resolves lookup settings when the dataset binds its fields; raises
  // "Lookup information for field '%s' is incomplete".
  virtual void Bind(bool binding);
  // The lookup value for the record being calculated.
  void CalcLookupValue();
  void CheckDataSet() const;
  bool HasValue(void* buffer) const { return GetData(buffer); }

 private:
  TDataSet* m_dataSet = nullptr;
  TDataSet* m_lookupDataSet = nullptr;
  std::string m_fieldName;
  std::string m_displayLabel;
  TFieldKind m_fieldKind = fkData;
  TFieldType m_dataType = ftUnknown;
  int m_size = 0;
  int m_fieldNo = 0;
  int m_offset = 0;
  int m_displayWidth = 0;
  // While OnValidate runs, the getters read the value being written.
  const void* m_validateBuffer = nullptr;
  bool m_validating = false;
};

}  // namespace platform
