// tests/support/in_memory_data_set.cpp
#include "tests/support/in_memory_data_set.h"

#include <algorithm>
#include <cstring>

#include "platform/application_exception.h"
#include "platform/data_access/blob_fields.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"
#include "platform/data_access/fields.h"
#include "platform/memory_stream.h"
#include "tests/support/filter_expression.h"

namespace platform::testutil {

struct TInMemoryDataSet::Record {
  std::int32_t rowId = -1;
  TBookmarkFlag flag = bfCurrent;
  std::vector<Value> values;
  std::vector<std::byte> calc;
};

namespace {

using Record = TInMemoryDataSet::Record;

Record& RecordOf(TRecordBuffer buffer) { return *reinterpret_cast<Record*>(buffer); }

// The engine stores the empty text as NULL; so does this fake.
bool IsEmptyText(const TField& field, const void* buffer) {
  switch (field.DataType()) {
    case ftString:
    case ftFixedChar:
    case ftGuid:
      return *static_cast<const char*>(buffer) == '\0';
    case ftWideString: {
      char16_t first;
      std::memcpy(&first, buffer, sizeof first);
      return first == u'\0';
    }
    default:
      return false;
  }
}

// A BLOB stream over one field of one record; what was written reaches the
// record when the stream is destroyed.
class RecordBlobStream : public TMemoryStream {
 public:
  RecordBlobStream(TDataSet& dataSet, TField* field, Record* record, int index, TBlobStreamMode mode)
      : m_dataSet(dataSet), m_field(field), m_record(record), m_index(index), m_mode(mode) {
    const TInMemoryDataSet::Value& value = record->values[static_cast<std::size_t>(index)];
    if (mode != bmWrite && value) {
      Write(value->data(), static_cast<std::int32_t>(value->size()));
      Seek(0, kFromBeginning);
    }
    // A write stream starts empty: opening one replaces the value.
    m_modified = mode == bmWrite;
  }

  ~RecordBlobStream() override {
    if (!m_modified || m_mode == bmRead) return;
    std::vector<std::byte> contents = TakeBytes();
    auto& value = m_record->values[static_cast<std::size_t>(m_index)];
    if (contents.empty()) {
      value.reset();
    } else {
      value = std::move(contents);
    }
    try {
      if (auto* blob = dynamic_cast<TBlobField*>(m_field)) blob->Modified = true;
      m_dataSet.DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(m_field));
    } catch (...) {
      ApplicationHandleException(std::current_exception());
    }
  }

  std::int32_t Write(const void* buffer, std::int32_t count) override {
    const std::int32_t written = TMemoryStream::Write(buffer, count);
    if (written > 0) m_modified = true;
    return written;
  }

  void SetSize(std::int64_t newSize) override {
    TMemoryStream::SetSize(newSize);
    m_modified = true;
  }

 private:
  TDataSet& m_dataSet;
  TField* m_field;
  Record* m_record;
  int m_index;
  TBlobStreamMode m_mode;
  bool m_modified = false;
};

}  // namespace

TInMemoryDataSet::TInMemoryDataSet(TComponent* owner) : TDataSet(owner), m_masterLink(this) {
  m_masterLink.OnMasterChange = [this](TObject*) { MasterChanged(); };
  m_masterLink.OnMasterDisable = [this](TObject*) { MasterDisabled(); };
}

TInMemoryDataSet::~TInMemoryDataSet() {
  Destroying();
  Close();
}

// --- Settings ------------------------------------------------------------

void TInMemoryDataSet::SetMasterSource(TDataSource* source) {
  if (source != nullptr && IsLinkedTo(source)) DatabaseError(db_text::kCircularDataLink, this);
  m_masterLink.SetDataSource(source);
}

void TInMemoryDataSet::SetMasterFields(const std::string& names) { m_masterLink.SetFieldNames(names); }

void TInMemoryDataSet::FailNext(Operation operation, int count, const std::string& text) {
  m_failures[static_cast<int>(operation)] = {count, text};
}

void TInMemoryDataSet::FailIfAsked(Operation operation) {
  Failure& failure = m_failures[static_cast<int>(operation)];
  if (failure.count <= 0) return;
  --failure.count;
  DatabaseError(failure.text, this);
}

void TInMemoryDataSet::RestartIfOpen() {
  if (Active()) First();
}

void TInMemoryDataSet::SetFiltered(bool value) {
  if (Active()) CheckBrowseMode();
  TDataSet::SetFiltered(value);
  RestartIfOpen();
}

void TInMemoryDataSet::SetFilterText(const std::string& text) {
  if (Active()) CheckBrowseMode();
  // Parse first, so that a bad text changes nothing.
  auto filter = text.empty() ? nullptr : std::make_unique<FilterExpression>(text, FilterOptions());
  TDataSet::SetFilterText(text);
  m_filter = std::move(filter);
  if (Filtered()) RestartIfOpen();
}

void TInMemoryDataSet::SetFilterOptions(TFilterOptions options) {
  if (Active()) CheckBrowseMode();
  auto filter = Filter().empty() ? nullptr : std::make_unique<FilterExpression>(Filter(), options);
  TDataSet::SetFilterOptions(options);
  m_filter = std::move(filter);
  if (Filtered()) RestartIfOpen();
}

void TInMemoryDataSet::SetOnFilterRecord(TFilterRecordEvent handler) {
  if (Active()) CheckBrowseMode();
  TDataSet::SetOnFilterRecord(std::move(handler));
  if (Filtered()) RestartIfOpen();
}

// --- Master link -------------------------------------------------------------

void TInMemoryDataSet::MasterChanged() {
  CheckBrowseMode();
  m_masterValues.clear();
  for (TField* field : m_masterLink.Fields()) m_masterValues.push_back(field->GetAsVariant());
  m_masterRange = true;
  First();
}

void TInMemoryDataSet::MasterDisabled() {
  m_masterRange = false;
  m_masterValues.clear();
  if (Active()) First();
}

void TInMemoryDataSet::DoOnNewRecord() {
  if (m_masterRange) {
    std::vector<TField*> detail;
    GetFieldList(detail, DetailFields.empty() ? MasterFields() : DetailFields);
    const auto& master = m_masterLink.Fields();
    for (std::size_t i = 0; i < detail.size() && i < master.size(); ++i) detail[i]->Assign(*master[i]);
  }
  TDataSet::DoOnNewRecord();
}

// --- Records ---------------------------------------------------------------------

TRecordBuffer TInMemoryDataSet::AllocRecordBuffer() {
  auto* record = new Record;
  record->values.resize(static_cast<std::size_t>(FieldDefs().Count()));
  record->calc.resize(static_cast<std::size_t>(CalcFieldsSize()));
  return reinterpret_cast<TRecordBuffer>(record);
}

void TInMemoryDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  delete reinterpret_cast<Record*>(buffer);
  buffer = nullptr;
}

void TInMemoryDataSet::GetBookmarkData(TRecordBuffer buffer, std::byte* data) {
  std::memcpy(data, &RecordOf(buffer).rowId, sizeof(std::int32_t));
}

TBookmarkFlag TInMemoryDataSet::GetBookmarkFlag(TRecordBuffer buffer) { return RecordOf(buffer).flag; }

void TInMemoryDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) { RecordOf(buffer).flag = flag; }

void TInMemoryDataSet::SetBookmarkData(TRecordBuffer buffer, const std::byte* data) {
  if (data != nullptr) std::memcpy(&RecordOf(buffer).rowId, data, sizeof(std::int32_t));
}

int TInMemoryDataSet::IndexOfRow(std::int32_t id) const {
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].id == id) return static_cast<int>(i);
  return -1;
}

void TInMemoryDataSet::LoadRow(int index, Record& record) {
  const Row& row = m_rows[static_cast<std::size_t>(index)];
  record.rowId = row.id;
  record.flag = bfCurrent;
  record.values = row.values;
  ClearCalcFields(reinterpret_cast<TRecordBuffer>(&record));
  // Calculated fields first, so that filters can read them.
  GetCalcFields(reinterpret_cast<TRecordBuffer>(&record));
}

bool TInMemoryDataSet::Accepts(Record& record) {
  const bool filtering = Filtered() && (m_filter || OnFilterRecord());
  if (!m_masterRange && !filtering) return true;
  Record* savedRecord = m_filterRecord;
  m_filterRecord = &record;
  const TDataSetState savedState = SetTempState(dsFilter);
  bool accepted = true;
  try {
    if (m_masterRange) {
      std::vector<TField*> detail;
      GetFieldList(detail, DetailFields.empty() ? MasterFields() : DetailFields);
      for (std::size_t i = 0; accepted && i < detail.size() && i < m_masterValues.size(); ++i)
        accepted = VarSameValue(detail[i]->GetAsVariant(), m_masterValues[i]);
    }
    if (accepted && Filtered() && m_filter) accepted = m_filter->Matches(*this);
  } catch (...) {
    RestoreState(savedState);
    m_filterRecord = savedRecord;
    throw;
  }
  RestoreState(savedState);
  m_filterRecord = savedRecord;
  return accepted && DoFilterRecord(reinterpret_cast<TRecordBuffer>(&record));
}

TGetResult TInMemoryDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  Record& record = RecordOf(buffer);
  switch (mode) {
    case gmNext:
      for (int i = std::max(m_position + 1, 0); i < RowCount(); ++i) {
        LoadRow(i, record);
        if (Accepts(record)) {
          m_position = i;
          return grOK;
        }
      }
      m_position = RowCount();
      return grEOF;
    case gmPrior:
      for (int i = std::min(m_position, RowCount()) - 1; i >= 0; --i) {
        LoadRow(i, record);
        if (Accepts(record)) {
          m_position = i;
          return grOK;
        }
      }
      m_position = -1;
      return grBOF;
    case gmCurrent:
      break;
  }
  if (m_position < 0) return grBOF;
  if (m_position >= RowCount()) return grEOF;
  LoadRow(m_position, record);
  return Accepts(record) ? grOK : grError;
}

TInMemoryDataSet::Record* TInMemoryDataSet::StateRecord() const {
  switch (State()) {
    case dsBrowse:
      return IsEmpty() ? nullptr : &RecordOf(ActiveBuffer());
    case dsEdit:
    case dsInsert:
    case dsNewValue:
      return &RecordOf(ActiveBuffer());
    case dsCalcFields:
    case dsInternalCalc:
      return &RecordOf(CalcBuffer());
    case dsFilter:
      return m_filterRecord != nullptr ? m_filterRecord : &RecordOf(FilterBuffer());
    case dsOldValue: {
      if (m_oldRecord) return m_oldRecord.get();
      if (IsEmpty()) return nullptr;
      Record& active = RecordOf(ActiveBuffer());
      return active.flag == bfCurrent ? &active : nullptr;  // a new record has no old values
    }
    default:
      return nullptr;
  }
}

bool TInMemoryDataSet::GetFieldData(TField* field, void* buffer) {
  const Record* record = StateRecord();
  if (record == nullptr) return false;
  if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup)
    return ReadCalcFieldData(field, record->calc.data(), buffer);
  const int index = field->FieldNo() - 1;
  if (index < 0 || index >= static_cast<int>(record->values.size())) return false;
  const Value& value = record->values[static_cast<std::size_t>(index)];
  if (!value) return false;
  if (buffer != nullptr && !field->IsBlobField())
    std::memcpy(buffer, value->data(), std::min(value->size(), static_cast<std::size_t>(field->DataSize())));
  return true;
}

void TInMemoryDataSet::SetFieldData(TField* field, const void* buffer) {
  const TDataSetState state = State();
  const bool calculated = field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup;
  const bool writable = state == dsEdit || state == dsInsert || state == dsNewValue ||
                        (calculated && (state == dsCalcFields || state == dsInternalCalc));
  if (!writable) DatabaseError(db_text::kNotEditing, this);
  Record* record = StateRecord();
  if (calculated) {
    WriteCalcFieldData(field, record->calc.data(), buffer);
  } else {
    field->Validate(buffer);
    Value& value = record->values[static_cast<std::size_t>(field->FieldNo() - 1)];
    if (buffer == nullptr || IsEmptyText(*field, buffer)) {
      value.reset();
    } else {
      const auto* bytes = static_cast<const std::byte*>(buffer);
      value = std::vector<std::byte>(bytes, bytes + field->DataSize());
    }
  }
  if (state != dsCalcFields && state != dsInternalCalc && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

std::unique_ptr<TStream> TInMemoryDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  if (mode != bmRead && State() != dsEdit && State() != dsInsert) DatabaseError(db_text::kNotEditing, this);
  Record* record = StateRecord();
  const int index = field->FieldNo() - 1;
  if (record == nullptr || index < 0) return std::make_unique<TMemoryStream>();
  return std::make_unique<RecordBlobStream>(*this, field, record, index, mode);
}

void TInMemoryDataSet::ClearCalcFields(TRecordBuffer buffer) {
  std::vector<std::byte>& calc = RecordOf(buffer).calc;
  calc.assign(static_cast<std::size_t>(CalcFieldsSize()), std::byte{0});
}

void TInMemoryDataSet::InternalInitRecord(TRecordBuffer buffer) {
  Record& record = RecordOf(buffer);
  record.rowId = -1;
  record.values.assign(static_cast<std::size_t>(FieldDefs().Count()), Value());
}

// --- Open, close and the cursor ---------------------------------------------------

void TInMemoryDataSet::InternalOpen() {
  FieldDefs().Update();
  if (Fields().Count() == 0) {
    CreateFields();
    SetDefaultFields(true);
  }
  BindFields(true);
  SetBookmarkSize(sizeof(std::int32_t));
  m_position = -1;
  m_open = true;
  m_masterRange = false;
  m_masterValues.clear();
  if (m_masterLink.Active() && !m_masterLink.Fields().empty()) {
    for (TField* field : m_masterLink.Fields()) m_masterValues.push_back(field->GetAsVariant());
    m_masterRange = true;
  }
}

void TInMemoryDataSet::InternalClose() {
  m_oldRecord.reset();
  BindFields(false);
  if (DefaultFields()) {
    DestroyFields();
    SetDefaultFields(false);
  }
  m_open = false;
}

void TInMemoryDataSet::InternalGotoBookmark(const std::byte* bookmark) {
  std::int32_t id;
  std::memcpy(&id, bookmark, sizeof id);
  const int index = IndexOfRow(id);
  m_position = index >= 0 ? index : RowCount();
}

void TInMemoryDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  InternalGotoBookmark(reinterpret_cast<const std::byte*>(&RecordOf(buffer).rowId));
}

// --- Changes ---------------------------------------------------------------------

void TInMemoryDataSet::AssignAutoIncValues(Record& record) {
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    if (FieldDefs()[i]->DataType != ftAutoInc || record.values[static_cast<std::size_t>(i)]) continue;
    std::int32_t next = 1;
    for (const Row& row : m_rows) {
      const Value& value = row.values[static_cast<std::size_t>(i)];
      if (!value) continue;
      std::int32_t number;
      std::memcpy(&number, value->data(), sizeof number);
      next = std::max(next, number + 1);
    }
    std::vector<std::byte> bytes(sizeof next);
    std::memcpy(bytes.data(), &next, sizeof next);
    record.values[static_cast<std::size_t>(i)] = std::move(bytes);
  }
}

void TInMemoryDataSet::InternalEdit() {
  FailIfAsked(Operation::Edit);
  m_oldRecord = std::make_unique<Record>(RecordOf(ActiveBuffer()));
}

void TInMemoryDataSet::InternalCancel() { m_oldRecord.reset(); }

void TInMemoryDataSet::InternalPost() {
  TDataSet::InternalPost();
  FailIfAsked(Operation::Post);
  Record& record = RecordOf(ActiveBuffer());
  if (State() == dsEdit) {
    const int index = IndexOfRow(record.rowId);
    if (index < 0) DatabaseError(db_text::kRecordNotFound, this);
    m_rows[static_cast<std::size_t>(index)].values = record.values;
    m_position = index;
  } else {
    AssignAutoIncValues(record);
    int at = RowCount();
    if (record.flag == bfInserted) {
      const int next = IndexOfRow(record.rowId);
      if (next >= 0) at = next;
    }
    m_rows.insert(m_rows.begin() + at, Row{m_nextId++, record.values});
    record.rowId = m_rows[static_cast<std::size_t>(at)].id;
    m_position = at;
  }
  m_oldRecord.reset();
}

void TInMemoryDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) {
  Record& record = RecordOf(buffer);
  AssignAutoIncValues(record);
  const int at = append ? RowCount() : std::clamp(m_position, 0, RowCount());
  m_rows.insert(m_rows.begin() + at, Row{m_nextId++, record.values});
  m_position = at;
}

void TInMemoryDataSet::InternalDelete() {
  FailIfAsked(Operation::Delete);
  const int index = IndexOfRow(RecordOf(ActiveBuffer()).rowId);
  if (index < 0) DatabaseError(db_text::kRecordNotFound, this);
  m_rows.erase(m_rows.begin() + index);
  // The cursor now stands on the row that followed.
  m_position = index;
}

// --- Counting and positions --------------------------------------------------------

int TInMemoryDataSet::GetRecordCount() {
  if (!Active()) return 0;
  const bool filtering = Filtered() && (m_filter || OnFilterRecord());
  if (!m_masterRange && !filtering) return RowCount();
  Record record;
  int count = 0;
  for (int i = 0; i < RowCount(); ++i) {
    LoadRow(i, record);
    if (Accepts(record)) ++count;
  }
  return count;
}

int TInMemoryDataSet::GetRecNo() {
  if (State() == dsInsert) return -1;
  const Record* current = StateRecord();
  if (current == nullptr) return -1;
  const int index = IndexOfRow(current->rowId);
  if (index < 0) return -1;
  Record record;
  int number = 0;
  for (int i = 0; i <= index; ++i) {
    LoadRow(i, record);
    if (Accepts(record)) ++number;
  }
  return number;
}

void TInMemoryDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  Record record;
  int number = 0;
  for (int i = 0; i < RowCount(); ++i) {
    LoadRow(i, record);
    if (!Accepts(record) || ++number != value) continue;
    DoBeforeScroll();
    m_position = i;
    Resync(rmCenter);
    DoAfterScroll();
    return;
  }
}

bool TInMemoryDataSet::BookmarkValid(const std::byte* bookmark) {
  if (bookmark == nullptr || !Active()) return false;
  std::int32_t id;
  std::memcpy(&id, bookmark, sizeof id);
  const int index = IndexOfRow(id);
  if (index < 0) return false;
  Record record;
  LoadRow(index, record);
  CursorPosChanged();
  return Accepts(record);
}

int TInMemoryDataSet::CompareBookmarks(const std::byte* b1, const std::byte* b2) {
  if (b1 == nullptr || b2 == nullptr) return TDataSet::CompareBookmarks(b1, b2);
  std::int32_t id1;
  std::int32_t id2;
  std::memcpy(&id1, b1, sizeof id1);
  std::memcpy(&id2, b2, sizeof id2);
  const int index1 = IndexOfRow(id1);
  const int index2 = IndexOfRow(id2);
  return index1 < index2 ? -1 : (index1 > index2 ? 1 : 0);
}

}  // namespace platform::testutil
