/*
 * Lists, adds, converts, renames and deletes an item's attachments through the query handed to the
 * store, whose current row is the one most methods act on. Names are checked and source files
 * opened first, then the hook is called, then Append or Edit starts the change and PostOrCancel
 * fills and posts the row. ReadContent, StoreFileInRow and AddFileAsNew work on a query of their
 * own from RowQuery, so they do not depend on the current row.
 */
#include "data/attachments/attachment_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <vector>

#include "data/attachments/attachment_names.h"
#include "data/items/item_row.h"
#include "engine/sql/components/blob_stream.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/blob_fields.h"
#include "platform/data_access/field.h"
#include "platform/data_access/params.h"
#include "platform/platform_variant.h"

namespace zelvane {

namespace {

const char* FaultText(TAttachmentFault fault) {
  switch (fault) {
    case TAttachmentFault::PathTooLong:
      return "The name is longer than an attachment's 255 characters";
    case TAttachmentFault::Missing:
      return "The file does not exist";
    case TAttachmentFault::NotAFile:
      return "Only regular files can be embedded";
    case TAttachmentFault::TooLarge:
      return "The file is too large to be embedded";
    case TAttachmentFault::ReadFailed:
      return "The file cannot be read";
    case TAttachmentFault::WriteFailed:
      return "The file cannot be written";
  }
  return "";
}

void CheckNameLength(const QString& name) {
  if (name.size() > kMaxFilenameLength) throw EAttachmentError(TAttachmentFault::PathTooLong, name);
}

// A regular file that the data file can hold, opened for reading.
std::unique_ptr<QFile> OpenFileToEmbed(const QString& path) {
  // QFileInfo follows symbolic links: a link to a regular file passes, and a link whose target is
  // gone counts as Missing.
  const QFileInfo info(path);
  if (!info.exists()) throw EAttachmentError(TAttachmentFault::Missing, path);
  // Checked before opening: opening a FIFO for reading would wait for a writer.
  if (!info.isFile()) throw EAttachmentError(TAttachmentFault::NotAFile, path);
  if (info.size() > kMaxEmbeddedFileSize) throw EAttachmentError(TAttachmentFault::TooLarge, path);
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadOnly)) throw EAttachmentError(TAttachmentFault::ReadFailed, path);
  // The name may have been replaced by something else since it was checked.
  if (file->isSequential() || file->size() > kMaxEmbeddedFileSize) {
    throw EAttachmentError(file->isSequential() ? TAttachmentFault::NotAFile : TAttachmentFault::TooLarge, path);
  }
  return file;
}

// The file's bytes into the FileContent column of the row being changed,
// one BLOB block at a time.
void StreamFileIntoRow(vsx::TVSXQuery& query, QFile& file) {
  // The row must already be in Append or Edit. Callers run this inside PostOrCancel, so a throw
  // halfway through the copy discards the whole change.
  platform::TField* content = query.FieldByName("FileContent");
  std::unique_ptr<platform::TStream> blob = query.CreateBlobStream(content, platform::bmWrite);
  if (!blob) throw EAttachmentError(TAttachmentFault::WriteFailed, file.fileName());
  std::vector<char> buffer(kCopyBlockSize);
  std::int64_t total = 0;
  for (;;) {
    const qint64 read = file.read(buffer.data(), kCopyBlockSize);
    if (read < 0) throw EAttachmentError(TAttachmentFault::ReadFailed, file.fileName());
    if (read == 0) break;
    total += read;
    // Checked again while copying, because the file can grow after OpenFileToEmbed has looked at
    // its size.
    if (total > kMaxEmbeddedFileSize) throw EAttachmentError(TAttachmentFault::TooLarge, file.fileName());
    if (blob->Write(buffer.data(), static_cast<std::int32_t>(read)) != read) {
      throw EAttachmentError(TAttachmentFault::WriteFailed, file.fileName());
    }
  }
  // Closing hands the value to the record; closed here, its failure is
  // reported rather than left to the destructor.
  if (auto* stream = dynamic_cast<vsx::TVSXBLOBStream*>(blob.get())) stream->Close();
  blob.reset();
}

// The FileContent of the current row into out, a block at a time.
void StreamRowInto(vsx::TVSXQuery& query, QIODevice& out) {
  platform::TField* content = query.FieldByName("FileContent");
  std::unique_ptr<platform::TStream> blob = query.CreateBlobStream(content, platform::bmRead);
  if (!blob) return;
  std::vector<char> buffer(kCopyBlockSize);
  for (;;) {
    const std::int32_t read = blob->Read(buffer.data(), kCopyBlockSize);
    if (read <= 0) break;
    // The device's name is not known here, so the path stays empty; SaveRowToFile rethrows with
    // its target, while ReadContent lets the error through as it is.
    if (out.write(buffer.data(), read) != read) throw EAttachmentError(TAttachmentFault::WriteFailed, QString());
  }
}

// The current row into a file that appears only when whole.
void SaveRowToFile(vsx::TVSXQuery& query, const QString& target) {
  // QSaveFile writes to a temporary file and puts it in the target's place at commit, so a failed
  // save leaves a file already there unchanged.
  QSaveFile file(target);
  if (!file.open(QIODevice::WriteOnly)) throw EAttachmentError(TAttachmentFault::WriteFailed, target);
  try {
    StreamRowInto(query, file);
  } catch (const EAttachmentError&) {
    file.cancelWriting();
    throw EAttachmentError(TAttachmentFault::WriteFailed, target);
  }
  if (!file.commit()) throw EAttachmentError(TAttachmentFault::WriteFailed, target);
}

// Runs a change of the row being edited or appended; cancels it when the
// change fails.
template <class Change>
void PostOrCancel(vsx::TVSXQuery& query, Change change) {
  // Append or Edit must already have been called. Post is inside the try as well, so a row that
  // the engine refuses is cancelled too and the query does not stay in its editing state.
  try {
    change();
    query.Post();
  } catch (...) {
    query.Cancel();
    throw;
  }
}

// A live query of its own on the one row of TAttachment with id.
std::unique_ptr<vsx::TVSXQuery> RowQuery(const vsx::TVSXQuery& like, std::int32_t id) {
  auto query = std::make_unique<vsx::TVSXQuery>(nullptr);
  // Database and session names are taken over so that the new query reaches the same table as the
  // given one. AddFileAsNew passes id 0 to get a live query that it only appends to.
  query->SetDatabaseName(like.DatabaseName());
  query->SetSessionName(like.SessionName());
  query->SetSQLText("SELECT * FROM TAttachment WHERE ID = " + std::to_string(id));
  query->SetRequestLive(true);
  query->Open();
  return query;
}

}  // namespace

EAttachmentError::EAttachmentError(TAttachmentFault fault, const QString& path)
    : platform::Exception(std::string(FaultText(fault)) + (path.isEmpty() ? "" : ": " + path.toStdString())),
      m_fault(fault),
      m_path(path) {}

TAttachmentStore::TAttachmentStore(vsx::TVSXQuery& query) : m_query(query) {}

bool TAttachmentStore::IsOpen() const { return m_query.Active(); }

// Read from the query's own parameters, so a row added by AddLinkedFile or AddEmbeddedFile belongs
// to the item the query is set to.
int TAttachmentStore::ItemType() const { return m_query.ParamByName("AItemType")->GetAsInteger(); }

std::int32_t TAttachmentStore::ItemID() const { return m_query.ParamByName("AItemID")->GetAsInteger(); }

std::vector<TAttachmentRow> TAttachmentStore::Rows() const {
  std::vector<TAttachmentRow> rows;
  if (!m_query.Active() || m_query.IsEmpty()) return rows;
  // The walk moves the cursor that other methods act on, although this method is const; the
  // current ID is noted here and located again afterwards.
  const std::int32_t current = m_query.FieldByName("ID")->GetAsInteger();
  ForEachRow(m_query, [&] { rows.push_back(CurrentRow()); });
  m_query.Locate("ID", platform::VarFromInteger(current), 0);
  return rows;
}

bool TAttachmentStore::HasCurrentRow() const { return m_query.Active() && !m_query.IsEmpty(); }

TAttachmentRow TAttachmentStore::CurrentRow() const {
  TAttachmentRow row;
  // Methods that change the current row take an ID of 0 as the sign that there is none, and do
  // nothing.
  if (!HasCurrentRow()) return row;
  row.ID = m_query.FieldByName("ID")->GetAsInteger();
  row.Filename = FieldWideText(*m_query.FieldByName("Filename"));
  row.Embedded = m_query.FieldByName("Embedded")->GetAsBoolean();
  row.Size = m_query.FieldByName("Size")->GetAsInteger();
  return row;
}

bool TAttachmentStore::LocateID(std::int32_t id) {
  return m_query.Active() && m_query.Locate("ID", platform::VarFromInteger(id), 0);
}

// Closing loses the cursor's position; a caller that wants to stay on a row must note its ID first
// and call LocateID afterwards.
void TAttachmentStore::Reopen() {
  m_query.Close();
  m_query.Open();
}

// The whole path is stored as the name and the file is not looked at, so it need not exist when
// the link is added.
void TAttachmentStore::AddLinkedFile(const QString& path) {
  CheckNameLength(path);
  if (m_hooks.BeforeRowAdd) m_hooks.BeforeRowAdd();
  m_query.Append();
  PostOrCancel(m_query, [&] {
    m_query.FieldByName("ItemType")->SetAsInteger(ItemType());
    m_query.FieldByName("ID_Item")->SetAsInteger(ItemID());
    SetFieldWideText(*m_query.FieldByName("Filename"), path);
    m_query.FieldByName("Embedded")->SetAsBoolean(false);
  });
  // The ID is not set by this code; it is read after Post and before Reopen leaves the new row.
  const std::int32_t id = m_query.FieldByName("ID")->GetAsInteger();
  Reopen();
  if (id != 0) LocateID(id);
}

void TAttachmentStore::AddEmbeddedFile(const QString& path, bool stripTemporaryPrefix) {
  QString name = QFileInfo(path).fileName();
  if (stripTemporaryPrefix) name = StripTemporaryPrefix(name);
  CheckNameLength(name);
  // Opened before the hook and Append, so a missing or oversized file is reported without a row
  // having been started.
  const std::unique_ptr<QFile> file = OpenFileToEmbed(path);
  if (m_hooks.BeforeRowAdd) m_hooks.BeforeRowAdd();
  m_query.Append();
  PostOrCancel(m_query, [&] {
    m_query.FieldByName("ItemType")->SetAsInteger(ItemType());
    m_query.FieldByName("ID_Item")->SetAsInteger(ItemID());
    SetFieldWideText(*m_query.FieldByName("Filename"), name);
    m_query.FieldByName("Embedded")->SetAsBoolean(true);
    StreamFileIntoRow(m_query, *file);
  });
  const std::int32_t id = m_query.FieldByName("ID")->GetAsInteger();
  Reopen();
  if (id != 0) LocateID(id);
}

void TAttachmentStore::ConvertToEmbedded() {
  const TAttachmentRow row = CurrentRow();
  if (row.ID == 0 || row.Embedded) return;
  // The stored path shrinks to its last part: "/docs/plan.txt" becomes "plan.txt". The file on
  // disk is left in place.
  const QString name = QFileInfo(row.Filename).fileName();
  const std::unique_ptr<QFile> file = OpenFileToEmbed(row.Filename);
  if (m_hooks.BeforeRowChange) m_hooks.BeforeRowChange(row.ID);
  m_query.Edit();
  PostOrCancel(m_query, [&] {
    StreamFileIntoRow(m_query, *file);
    SetFieldWideText(*m_query.FieldByName("Filename"), name);
    m_query.FieldByName("Embedded")->SetAsBoolean(true);
  });
}

void TAttachmentStore::ConvertToLinked(const QString& target) {
  const TAttachmentRow row = CurrentRow();
  if (row.ID == 0 || !row.Embedded) return;
  CheckNameLength(target);
  // The file must be complete on disk before FileContent is cleared below, since the row then
  // gives up its copy. If changing the row fails, the row keeps its content and the saved file
  // stays.
  SaveRowToFile(m_query, target);
  if (m_hooks.BeforeRowChange) m_hooks.BeforeRowChange(row.ID);
  m_query.Edit();
  PostOrCancel(m_query, [&] {
    SetFieldWideText(*m_query.FieldByName("Filename"), target);
    m_query.FieldByName("Embedded")->SetAsBoolean(false);
    m_query.FieldByName("FileContent")->Clear();
  });
}

void TAttachmentStore::SaveContentToFile(const QString& target) {
  if (!HasCurrentRow()) return;
  SaveRowToFile(m_query, target);
}

void TAttachmentStore::Rename(const QString& name) {
  const TAttachmentRow row = CurrentRow();
  // A linked row's Filename is the path to its file, so only embedded rows are renamed. An
  // unchanged name returns before the hook is called.
  if (row.ID == 0 || !row.Embedded || name == row.Filename) return;
  CheckNameLength(name);
  if (m_hooks.BeforeRowChange) m_hooks.BeforeRowChange(row.ID);
  m_query.Edit();
  PostOrCancel(m_query, [&] { SetFieldWideText(*m_query.FieldByName("Filename"), name); });
}

// Only the row is deleted; the file behind a linked attachment stays on disk. The hook gets the ID
// while the row still exists.
void TAttachmentStore::DeleteCurrent() {
  const TAttachmentRow row = CurrentRow();
  if (row.ID == 0) return;
  if (m_hooks.BeforeRowChange) m_hooks.BeforeRowChange(row.ID);
  m_query.Delete();
}

bool TAttachmentStore::ReadContent(std::int32_t id, QIODevice& out) const {
  const auto query = RowQuery(m_query, id);
  if (query->IsEmpty()) return false;
  StreamRowInto(*query, out);
  return true;
}

// Replaces only the content: Filename and Embedded keep their values, whatever the file at path is
// called. False means that no row has this id.
bool TAttachmentStore::StoreFileInRow(std::int32_t id, const QString& path) {
  const auto query = RowQuery(m_query, id);
  if (query->IsEmpty()) return false;
  const std::unique_ptr<QFile> file = OpenFileToEmbed(path);
  if (m_hooks.BeforeRowChange) m_hooks.BeforeRowChange(id);
  query->Edit();
  PostOrCancel(*query, [&] { StreamFileIntoRow(*query, *file); });
  // The change went through another query, so the store's own query has to read its data again.
  if (m_query.Active()) m_query.Refresh();
  return true;
}

// The item comes from the caller and not from the query's parameters, so a file can be added to
// another item than the one the store's query is set to.
void TAttachmentStore::AddFileAsNew(int itemType, std::int32_t itemID, const QString& path,
                                    bool stripTemporaryPrefix) {
  QString name = QFileInfo(path).fileName();
  if (stripTemporaryPrefix) name = StripTemporaryPrefix(name);
  CheckNameLength(name);
  const std::unique_ptr<QFile> file = OpenFileToEmbed(path);
  const auto query = RowQuery(m_query, 0);
  if (m_hooks.BeforeRowAdd) m_hooks.BeforeRowAdd();
  query->Append();
  PostOrCancel(*query, [&] {
    query->FieldByName("ItemType")->SetAsInteger(itemType);
    query->FieldByName("ID_Item")->SetAsInteger(itemID);
    SetFieldWideText(*query->FieldByName("Filename"), name);
    query->FieldByName("Embedded")->SetAsBoolean(true);
    StreamFileIntoRow(*query, *file);
  });
  // Unlike AddEmbeddedFile, this does not move the cursor to the new row.
  if (m_query.Active()) Reopen();
}

}  // namespace zelvane
