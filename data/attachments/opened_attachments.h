// data/attachments/opened_attachments.h
// TOpenedAttachments: the copies of embedded attachments that a window
// opened in other programs, and what becomes of the changes made to them.
//
// Opening (Open): each copy gets a private folder of its own (QTemporaryDir
// under the program's temporary folder, mode 0700) and the name
// TemporaryPrefix() + SafeFileName(stored name) there, written with mode 0600
// a block at a time; a copy that would run a program (LooksExecutable, by
// its name and first bytes) is refused (Executable) and removed before any
// opener sees it. The opener is called with the copy's path and the window
// goes on at once: nothing waits for the other program, which may keep the
// file open as long as it likes. A file watcher notes changes.
//
// Finishing (Finish, when the window or dialog closes, or the program ends):
// for each copy whose bytes differ from those written (size, time or
// watcher first, then a SHA-256 of the file), StoreChanged is asked (IDS_27)
// and on Yes the bytes go into the same row; when that row is gone, AddAsNew
// is asked (IDS_28) and on Yes the copy becomes a new embedded row of the
// same item, named without the temporary prefix. Then the copy and its
// folder are removed. A copy whose bytes could not be stored keeps its
// folder (Kept() lists the paths) and the first such error passes on after
// every copy has been handled, so that no edit is lost unseen. Discard
// removes every copy without asking (a dialog that was cancelled).
//
// Every instance is listed while it lives (All()), so that the program's
// shut-down can finish the copies of windows still open.
// Ownership: owns the copies and their folders.
// Threads: user-interface thread only.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/attachments/attachment_store.h"

class QFileSystemWatcher;
class QTemporaryDir;

namespace zelvane {

// Opens a file in the desktop's program for it; false when none took it.
using TFileOpener = std::function<bool(const QString& path)>;

class EAttachmentRefused : public platform::Exception {
 public:
  explicit EAttachmentRefused(const QString& name);
  const QString& Name() const noexcept { return m_name; }

 private:
  QString m_name;
};

struct TFinishQuestions {
  std::function<bool(const QString& name)> StoreChanged;  // IDS_27; Yes: true
  std::function<bool(const QString& name)> AddAsNew;      // IDS_28; Yes: true
};

class TOpenedAttachments : public QObject {
 public:
  TOpenedAttachments();
  ~TOpenedAttachments() override;

  struct TCopyRequest {
    std::int32_t RowID = 0;
    int ItemType = 0;
    std::int32_t ItemID = 0;
    QString StoredName;
  };
  // Writes the row's bytes into a private copy and opens it; the copy's
  // path. Raises EAttachmentRefused for a program, EAttachmentError when the
  // copy cannot be written, and when the row is gone (Missing).
  QString Open(const TAttachmentStore& store, const TCopyRequest& request, const TFileOpener& opener);

  int Count() const { return static_cast<int>(m_copies.size()); }
  QStringList Paths() const;
  // Whether the copy at path was seen changing (by the watcher).
  bool SeenChanging(const QString& path) const;
  // The copies whose bytes differ from those written.
  QStringList ChangedPaths() const;

  void Finish(TAttachmentStore& store, const TFinishQuestions& ask);
  void Discard();
  // Copies kept because their changes could not be stored.
  const QStringList& Kept() const { return m_kept; }

  static const std::vector<TOpenedAttachments*>& All();

 private:
  struct TCopy;
  bool Changed(const TCopy& copy) const;
  void Watch(const TCopy& copy);
  void OnPathChanged(const QString& path);

  std::vector<std::unique_ptr<TCopy>> m_copies;
  std::unique_ptr<QFileSystemWatcher> m_watcher;
  QStringList m_kept;
};

}  // namespace zelvane
