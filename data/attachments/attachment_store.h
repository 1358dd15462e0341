// data/attachments/attachment_store.h
// TAttachmentStore: the commands on the attachment rows of one item, over
// the data module's query Q_Attachment (opened by the host for the item with
// TDM::OpenAttachments; the store works on whatever item it is open for).
// Rows of table TAttachment: ItemType (1 task or scheduled item, 2 contact,
// 3 quick note), ID_Item (0 while the owner is new), Filename (linked: the
// full path; embedded: the bare file name; at most kMaxFilenameLength
// characters), Embedded, FileContent (the bytes of an embedded file).
//
// Contract
//  * Every write is posted at once; the store opens no transaction (inside
//    a dialog the writes belong to the dialog's).
//  * New rows take ItemType and ID_Item from the query's parameters. After
//    an add the query is closed and reopened (rows ordered by file name) and
//    stands on the new row.
//  * A path longer than kMaxFilenameLength characters is refused
//    (PathTooLong), never stored cut.
//  * Embedding takes regular files only (NotAFile for a folder, a FIFO, a
//    device; Missing for none) no larger than kMaxEmbeddedFileSize
//    (TooLarge), refused before anything is written. The file is streamed
//    into the BLOB in blocks of kCopyBlockSize bytes, never read whole.
//  * Saving content writes a new file beside the target and puts it in
//    place only when every byte is written (QSaveFile): a failed save leaves
//    the old file, never half a file.
//  * On any error the pending append or edit is cancelled and the error
//    passes on: EAttachmentError for the faults named here, the engine's
//    exceptions for the data file's.
//  * Hooks (optional) hear of each write before it is made: BeforeRowAdd
//    before a row is appended, BeforeRowChange(id) before a row is edited or
//    deleted, so an editor inside a transaction it does not own can note the
//    rows and put them back on its Cancel.
// Row-by-ID operations (StoreFileInRow, AddFileAsNew, ReadContent) use a
// private query of the same database and session, so they reach the row
// whatever item Q_Attachment shows.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/exception.h"

class QIODevice;

namespace vsx {
class TVSXQuery;
}

namespace zelvane {

enum class TAttachmentFault {
  PathTooLong,  // a path or name longer than the Filename column
  Missing,      // the file does not exist
  NotAFile,     // a folder, FIFO, device or other non-regular file
  TooLarge,     // more than the data file can hold in one value
  ReadFailed,
  WriteFailed,
};

class EAttachmentError : public platform::Exception {
 public:
  EAttachmentError(TAttachmentFault fault, const QString& path);
  TAttachmentFault Fault() const noexcept { return m_fault; }
  const QString& Path() const noexcept { return m_path; }

 private:
  TAttachmentFault m_fault;
  QString m_path;
};

inline constexpr int kMaxFilenameLength = 255;
inline constexpr std::int64_t kMaxEmbeddedFileSize = 2'000'000'000;
// One BLOB block of the FileContent column.
inline constexpr int kCopyBlockSize = 102400;

struct TAttachmentRow {
  std::int32_t ID = 0;
  QString Filename;
  bool Embedded = false;
  std::int64_t Size = 0;
};

struct TAttachmentWriteHooks {
  std::function<void()> BeforeRowAdd;
  std::function<void(std::int32_t id)> BeforeRowChange;
};

class TAttachmentStore {
 public:
  explicit TAttachmentStore(vsx::TVSXQuery& query);

  vsx::TVSXQuery& Query() const { return m_query; }
  void SetHooks(TAttachmentWriteHooks hooks) { m_hooks = std::move(hooks); }
  bool IsOpen() const;
  int ItemType() const;
  std::int32_t ItemID() const;

  // Every row in the query's order (the query returns to its current row).
  std::vector<TAttachmentRow> Rows() const;
  bool HasCurrentRow() const;
  TAttachmentRow CurrentRow() const;
  bool LocateID(std::int32_t id);

  void AddLinkedFile(const QString& path);
  void AddEmbeddedFile(const QString& path, bool stripTemporaryPrefix);
  // The current row: its file's bytes go into the data file (a linked file,
  // not a folder) / its bytes go to `target`, which it then links to.
  void ConvertToEmbedded();
  void ConvertToLinked(const QString& target);
  // The current (embedded) row's bytes into a file.
  void SaveContentToFile(const QString& target);
  // Renames the current embedded row's stored file.
  void Rename(const QString& name);
  void DeleteCurrent();

  // The bytes of row `id` into `out`; false when the row is gone.
  bool ReadContent(std::int32_t id, QIODevice& out) const;
  // The file's bytes into row `id`; false when the row is gone.
  bool StoreFileInRow(std::int32_t id, const QString& path);
  // The file as a new embedded row of the given item.
  void AddFileAsNew(int itemType, std::int32_t itemID, const QString& path, bool stripTemporaryPrefix);

 private:
  void Reopen();

  vsx::TVSXQuery& m_query;
  TAttachmentWriteHooks m_hooks;
};

}  // namespace zelvane
