/*
 * Passes a BLOB field's bytes between a program and the cursor's engine stream, which the
 * constructor opens. While the engine stream pointer is set, each transfer goes straight through.
 * Close ends the engine stream through the dataset and then announces a changed value;
 * ReleaseOwner only lets go, because there the cursor is ending the stream itself. Both save the
 * modified flag before they drop the pointer.
 */
#include "engine/sql/components/blob_stream.h"

#include <exception>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/table/local_blob_stream.h"
#include "platform/application_exception.h"
#include "platform/data_access/blob_fields.h"
#include "platform/data_access/data_set.h"

namespace vsx {
namespace {

TVSXBLOBStreamDataSet& DataSetOf(const platform::TField& field) {
  auto* dataSet = dynamic_cast<TVSXBLOBStreamDataSet*>(field.DataSet());
  // A field without a dataset ends here too, as dynamic_cast turns a null pointer into null.
  if (dataSet == nullptr)
    throw std::invalid_argument("TVSXBLOBStream: the field is not in an engine dataset");
  return *dataSet;
}

}  // namespace

TVSXBLOBStream::TVSXBLOBStream(platform::TField& field, platform::TBlobStreamMode mode)
    : m_field(&field), m_dataSet(&DataSetOf(field)) {
  if (mode != platform::bmRead && m_dataSet->IsReadOnly())
    throw EVSXException(10106, "Dataset is in read only mode");
  m_field = field.DataSet()->FieldByName(field.FieldName());
  m_engineStream = m_dataSet->OpenCursorBLOB(*m_field, mode);
  if (m_engineStream == nullptr) return;
  SetBlockSize(m_engineStream->BlockSize());
  SetBackReference(this);
  if (mode != platform::bmWrite) return;
  try {
    SetPosition(0);
    Truncate();
  } catch (...) {
    // No destructor runs for a stream whose construction failed.
    SetBackReference(nullptr);
    // Dropped before CloseBlob, which ends the engine stream, so that nothing here can reach it
    // afterwards.
    m_engineStream = nullptr;
    try {
      m_dataSet->CloseBlob(m_field);
    } catch (...) {
      // A second failure is only reported, so the caller still receives the one that stopped the
      // construction.
      platform::ApplicationHandleException(std::current_exception());
    }
    throw;
  }
}

TVSXBLOBStream::~TVSXBLOBStream() {
  try {
    Close();
  } catch (...) {
    platform::ApplicationHandleException(std::current_exception());
  }
}

void TVSXBLOBStream::SetBackReference(TVSXBlobStreamOwner* owner) const noexcept {
  if (auto* local = dynamic_cast<TVSXLocalBLOBStream*>(m_engineStream)) local->SetOwner(owner);
}

void TVSXBLOBStream::ReleaseOwner() {
  // The cursor is already closing the engine stream: calling back into it
  // would close (and free) the stream a second time.
  if (m_engineStream == nullptr) return;
  SetModified(m_engineStream->Modified());
  m_engineStream = nullptr;
}

// The flag must be read before CloseBlob, after which the engine stream is no longer valid. With
// the pointer cleared first, a nested or repeated Close returns at once, even when CloseBlob
// raises.
void TVSXBLOBStream::Close() {
  if (m_engineStream == nullptr) return;
  SetModified(m_engineStream->Modified());
  SetBackReference(nullptr);
  m_engineStream = nullptr;
  m_dataSet->CloseBlob(m_field);
  if (!Modified()) return;
  try {
    if (auto* blobField = dynamic_cast<platform::TBlobField*>(m_field)) blobField->Modified = true;
    // Sent after CloseBlob, when the written value is in the record buffer for whoever reacts to
    // the event. If CloseBlob raises, no event is sent.
    m_field->DataSet()->DataEvent(platform::deFieldChange, reinterpret_cast<std::intptr_t>(m_field));
  } catch (...) {
    platform::ApplicationHandleException(std::current_exception());
  }
}

std::int32_t TVSXBLOBStream::Read(void* buffer, std::int32_t count) {
  return m_engineStream ? m_engineStream->Read(buffer, count) : 0;
}

std::int32_t TVSXBLOBStream::Write(const void* buffer, std::int32_t count) {
  if (m_engineStream == nullptr) return 0;
  const std::int32_t written = m_engineStream->Write(buffer, count);
  if (written > 0) m_engineStream->SetModified(true);
  return written;
}

std::int64_t TVSXBLOBStream::Seek(std::int64_t offset, int origin) {
  return m_engineStream ? m_engineStream->Seek(offset, origin) : 0;
}

void TVSXBLOBStream::SetSize(std::int64_t newSize) {
  if (m_engineStream == nullptr) return;
  m_engineStream->SetSize(newSize);
  if (m_engineStream->GetSize() == newSize) m_engineStream->SetModified(true);
}

std::int64_t TVSXBLOBStream::GetSize() {
  return m_engineStream ? m_engineStream->GetSize() : 0;
}

}  // namespace vsx
