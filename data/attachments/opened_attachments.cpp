/*
 * Writes embedded attachments out as private copies, hands each to another program and later
 * brings the edits back into the store. Open streams a row through THashingWriter into a fresh
 * folder, records size, time and hash as a baseline, and adds the copy to m_copies. While the
 * window lives, the watcher merely flags copies in OnPathChanged; whether bytes really differ is
 * decided in Changed. Finish or Discard then empties m_copies, and destroying a TCopy deletes its
 * folder unless Finish has switched that off.
 */
#include "data/attachments/opened_attachments.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTemporaryDir>
#include <algorithm>
#include <exception>

#include "data/attachments/attachment_names.h"
#include "data/shared/folders.h"

namespace zelvane {

namespace {

// A function-local static is built on first use, so the list exists however early the first
// instance is created.
std::vector<TOpenedAttachments*>& Instances() {
  static std::vector<TOpenedAttachments*> instances;
  return instances;
}

// Writes to a file and hashes what it writes, so the copy's hash needs no
// second reading.
class THashingWriter : public QIODevice {
 public:
  explicit THashingWriter(QFile& file) : m_file(file), m_hash(QCryptographicHash::Sha256) {
    open(QIODevice::WriteOnly);
  }
  QByteArray Hash() const { return m_hash.result(); }
  QByteArray FirstBytes() const { return m_first; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    // The probe may be filled over several writes: each takes just what is still lacking, so small
    // first blocks do not shorten it.
    if (m_first.size() < kExecutableProbeSize) {
      m_first.append(data, std::min<qint64>(size, kExecutableProbeSize - m_first.size()));
    }
    m_hash.addData(QByteArrayView(data, size));
    // The file's own count is returned, so the code writing through this device sees a short or
    // failed write.
    return m_file.write(data, size);
  }

 private:
  QFile& m_file;
  QCryptographicHash m_hash;
  QByteArray m_first;
};

// An unreadable file gives an empty array, which never equals a 32-byte SHA-256, so Changed
// reports such a copy as changed rather than passing over it.
QByteArray HashOfFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return {};
  return hash.result();
}

}  // namespace

EAttachmentRefused::EAttachmentRefused(const QString& name)
    : platform::Exception("A program is never opened: " + name.toStdString()), m_name(name) {}

// Size, Modified and Hash describe the copy as Open wrote it and are not updated afterwards;
// Changed compares against them.
struct TOpenedAttachments::TCopy {
  TCopyRequest Request;
  std::unique_ptr<QTemporaryDir> Folder;
  QString Path;
  qint64 Size = 0;
  QDateTime Modified;
  QByteArray Hash;
  bool SeenChanging = false;
};

TOpenedAttachments::TOpenedAttachments() : m_watcher(std::make_unique<QFileSystemWatcher>()) {
  connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, this, &TOpenedAttachments::OnPathChanged);
  connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, &TOpenedAttachments::OnPathChanged);
  Instances().push_back(this);
}

TOpenedAttachments::~TOpenedAttachments() {
  std::erase(Instances(), this);
  // The watcher goes before the members are destroyed, so deleting the folders sends no signals
  // into a dying object.
  m_watcher.reset();
  // Copies nobody finished go with their folders (QTemporaryDir).
}

const std::vector<TOpenedAttachments*>& TOpenedAttachments::All() { return Instances(); }

QString TOpenedAttachments::Open(const TAttachmentStore& store, const TCopyRequest& request,
                                 const TFileOpener& opener) {
  // Until the copy is moved into m_copies this local owns it, so every throw below also deletes
  // the folder. The file object is declared later and is therefore destroyed, and closed, first.
  auto copy = std::make_unique<TCopy>();
  copy->Request = request;
  const QString base = GetTempFolder();
  QDir().mkpath(base);
  copy->Folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("zelvane-XXXXXX")));
  if (!copy->Folder->isValid()) throw EAttachmentError(TAttachmentFault::WriteFailed, base);
  const QString name = TemporaryPrefix() + SafeFileName(request.StoredName);
  copy->Path = copy->Folder->filePath(name);

  QFile file(copy->Path);
  // NewOnly refuses an existing file, and the permissions are narrowed before the first byte is
  // written.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    throw EAttachmentError(TAttachmentFault::WriteFailed, copy->Path);
  }
  THashingWriter writer(file);
  if (!store.ReadContent(request.RowID, writer)) throw EAttachmentError(TAttachmentFault::Missing, request.StoredName);
  // QFile buffers its writes, so an error such as a full disk may show up only here.
  if (!file.flush()) throw EAttachmentError(TAttachmentFault::WriteFailed, copy->Path);
  file.close();
  if (LooksExecutable(name, writer.FirstBytes())) throw EAttachmentRefused(request.StoredName);

  // Size and time are read after the close, when no write of our own can alter them any more.
  const QFileInfo info(copy->Path);
  copy->Size = info.size();
  copy->Modified = info.lastModified();
  copy->Hash = writer.Hash();
  Watch(*copy);
  const QString path = copy->Path;
  m_copies.push_back(std::move(copy));
  // The copy is already listed when the opener runs, and stays listed whatever the opener returns.
  if (opener) opener(path);
  return path;
}

// The folder is watched too, because a program that saves by replacing the file ends the watch on
// the file itself.
void TOpenedAttachments::Watch(const TCopy& copy) {
  m_watcher->addPath(copy.Folder->path());
  m_watcher->addPath(copy.Path);
}

void TOpenedAttachments::OnPathChanged(const QString& path) {
  for (const auto& copy : m_copies) {
    if (copy->Path != path && copy->Folder->path() != path) continue;
    // A folder event counts as well, so a lock file created beside the copy sets the flag although
    // the bytes are the same; the hash settles that later.
    copy->SeenChanging = true;
    // A program that saves by replacing the file drops it from the watcher.
    if (QFileInfo::exists(copy->Path) && !m_watcher->files().contains(copy->Path)) m_watcher->addPath(copy->Path);
  }
}

QStringList TOpenedAttachments::Paths() const {
  QStringList paths;
  for (const auto& copy : m_copies) paths.push_back(copy->Path);
  return paths;
}

bool TOpenedAttachments::SeenChanging(const QString& path) const {
  return std::any_of(m_copies.begin(), m_copies.end(),
                     [&](const auto& copy) { return copy->Path == path && copy->SeenChanging; });
}

// The hash is computed only when the flag, size or time gives cause. A 2048-byte copy saved again
// unaltered has a new time but the same hash, so the answer is false.
bool TOpenedAttachments::Changed(const TCopy& copy) const {
  const QFileInfo info(copy.Path);
  if (!info.exists()) return false;  // nothing left to load back
  if (!copy.SeenChanging && info.size() == copy.Size && info.lastModified() == copy.Modified) return false;
  return HashOfFile(copy.Path) != copy.Hash;
}

QStringList TOpenedAttachments::ChangedPaths() const {
  QStringList paths;
  for (const auto& copy : m_copies) {
    if (Changed(*copy)) paths.push_back(copy->Path);
  }
  return paths;
}

void TOpenedAttachments::Finish(TAttachmentStore& store, const TFinishQuestions& ask) {
  std::exception_ptr firstError;
  // The list is taken over first, so an Open made while a question is showing goes into a fresh
  // list and does not disturb this loop.
  std::vector<std::unique_ptr<TCopy>> copies = std::move(m_copies);
  m_copies.clear();
  for (auto& copy : copies) {
    m_watcher->removePath(copy->Path);
    m_watcher->removePath(copy->Folder->path());
    if (!Changed(*copy)) continue;
    const QString name = copy->Request.StoredName;
    try {
      // Without a StoreChanged callback, or on No, the edits are dropped with the folder.
      if (!ask.StoreChanged || !ask.StoreChanged(name)) continue;
      if (!store.StoreFileInRow(copy->Request.RowID, copy->Path) && ask.AddAsNew && ask.AddAsNew(name)) {
        store.AddFileAsNew(copy->Request.ItemType, copy->Request.ItemID, copy->Path, true);
      }
    } catch (...) {
      // The edits stay on disk for the user to rescue.
      copy->Folder->setAutoRemove(false);
      m_kept.push_back(copy->Path);
      if (!firstError) firstError = std::current_exception();
    }
  }
  // Of three copies where the first fails, the second is stored and the third is unchanged, only
  // the first folder survives this; its error is then rethrown.
  copies.clear();
  if (firstError) std::rethrow_exception(firstError);
}

void TOpenedAttachments::Discard() {
  // Watches are removed before the folders, so the deletion is not reported as a change.
  for (const auto& copy : m_copies) {
    m_watcher->removePath(copy->Path);
    m_watcher->removePath(copy->Folder->path());
  }
  m_copies.clear();
}

}  // namespace zelvane
