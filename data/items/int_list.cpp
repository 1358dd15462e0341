/*
 * Keeps key and object pairs in one vector, where the position doubles as the public index. On a
 * sorted list, Add, IndexOf and the duplicate check rest on the binary search in Find, so the keys
 * must be in order before m_sorted is set. Sorting and loading raise m_updateCount around their
 * work so that many small steps report as one change. Files go through memory: saving builds the
 * stream form first, and loading reads the whole file before LoadFromStream parses it.
 */
#include "data/items/int_list.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <array>
#include <span>

#include "platform/file_handle.h"
#include "platform/win_error.h"

namespace zelvane {

namespace {

constexpr int kCountSize = 4;
constexpr int kKeySize = 8;

[[noreturn]] void RaiseListError(const char* message) {
  throw EListError(message);
}

std::uint64_t ReadLE(const char* bytes, int size) {
  std::uint64_t value = 0;
  // Starts at the highest byte, so the bytes 01 02 give 2, then 2 * 256 + 1 = 513. The unsigned
  // cast matters where char is signed: 0xFF would otherwise widen to -1 and set all higher bits.
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

void AppendLE(QByteArray& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void ReadExactly(QIODevice& stream, char* buffer, int size) {
  if (stream.read(buffer, size) != size) RaiseListError("Stream read error");
}

}  // namespace

int IntListCompare(const TIntList& list, int index1, int index2) {
  const std::int64_t a = list.Get(index1);
  const std::int64_t b = list.Get(index2);
  // Compares instead of subtracting, because the difference of two 64-bit keys can overflow or
  // lose its sign when cut to int.
  return a > b ? 1 : (a < b ? -1 : 0);
}

void TIntList::Changing() {
  if (m_updateCount == 0 && OnChanging) OnChanging();
}

void TIntList::Changed() {
  if (m_updateCount == 0 && OnChange) OnChange();
}

void TIntList::EndUpdate() {
  // Only the outermost EndUpdate reports, even if nothing changed in between; with no update open
  // the call does nothing.
  if (m_updateCount > 0 && --m_updateCount == 0) Changed();
}

void TIntList::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) RaiseListError("List index Error");
}

bool TIntList::Find(std::int64_t key, int& index) const {
  bool found = false;
  int low = 0;
  int high = GetCount() - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    if (m_entries[static_cast<std::size_t>(mid)].key < key) {
      low = mid + 1;
    } else {
      // An equal key also moves high down, so with dupAccept the search goes on to the left: in 5,
      // 7, 7, 7, 9 a search for 7 hits index 2 and ends at 1.
      high = mid - 1;
      if (m_entries[static_cast<std::size_t>(mid)].key == key) {
        found = true;
        if (Duplicates != platform::dupAccept) low = mid;
      }
    }
  }
  // For an absent key this is the place to insert it: 8 in 5, 7, 9 gives 2, and a key above all
  // others gives the count.
  index = low;
  return found;
}

int TIntList::IndexOf(std::int64_t key) const {
  if (m_sorted) {
    int index = 0;
    return Find(key, index) ? index : -1;
  }
  for (int i = 0; i < GetCount(); ++i) {
    if (m_entries[static_cast<std::size_t>(i)].key == key) return i;
  }
  return -1;
}

void TIntList::InsertEntry(int index, std::int64_t key) {
  Changing();
  m_entries.insert(m_entries.begin() + index, TEntry{key, nullptr});
  Changed();
}

int TIntList::Add(std::int64_t key) {
  int index = GetCount();
  // Duplicates counts only on a sorted list; an unsorted one skips Find and keeps the append
  // position. With dupAccept both tests below fall through to the insertion.
  if (m_sorted && Find(key, index)) {
    if (Duplicates == platform::dupIgnore) return index;
    if (Duplicates == platform::dupError) RaiseListError("Cannot add integer because it already exists");
  }
  InsertEntry(index, key);
  return index;
}

int TIntList::AddObject(std::int64_t key, void* object) {
  const int index = Add(key);
  // When Add returned an existing entry, this replaces its object. Outside an update a new key
  // reports two changes, the insertion and then the object.
  PutObject(index, object);
  return index;
}

void TIntList::AddObjects(std::vector<TEntryValue> entries) {
  if (entries.empty()) return;
  if (!m_sorted) {
    Changing();
    for (const TEntryValue& e : entries) m_entries.push_back({e.key, e.object});
    Changed();
    return;
  }
  // One after the other, a later equal key lands before the earlier ones
  // (accept) or only gives its object to the one entry (ignore): the stable
  // sort, then the order within each run of equal keys, give the same result.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TEntryValue& a, const TEntryValue& b) { return a.key < b.key; });
  if (Duplicates == platform::dupError) {
    // After the sort, repeats within the batch are neighbours, so a look at the previous entry
    // finds them; Find covers the keys already in the list.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      int at = 0;
      if ((i > 0 && entries[i - 1].key == entries[i].key) || Find(entries[i].key, at)) {
        RaiseListError("Cannot add integer because it already exists");
      }
    }
  }
  std::vector<TEntry> merged;
  merged.reserve(m_entries.size() + entries.size());
  std::size_t old = 0;
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t runEnd = i;
    while (runEnd < entries.size() && entries[runEnd].key == entries[i].key) ++runEnd;
    const std::int64_t key = entries[i].key;
    while (old < m_entries.size() && m_entries[old].key < key) merged.push_back(m_entries[old++]);
    // An old entry with this key is not moved in this pass: it waits at `old` until a pass with a
    // greater key, or the final loop, copies it behind the new ones.
    const bool present = old < m_entries.size() && m_entries[old].key == key;
    if (Duplicates == platform::dupIgnore) {
      // One entry per key; as with AddObject, the last object given is attached.
      if (present) {
        m_entries[old].object = entries[runEnd - 1].object;
      } else {
        merged.push_back({key, entries[runEnd - 1].object});
      }
    } else {
      // Runs backwards because single adds would each go in front of their equals: old 7a with new
      // 7b, 7c becomes 7c, 7b, 7a.
      for (std::size_t k = runEnd; k > i; --k) merged.push_back({key, entries[k - 1].object});
    }
    i = runEnd;
  }
  while (old < m_entries.size()) merged.push_back(m_entries[old++]);
  Changing();
  m_entries.swap(merged);
  Changed();
}

void TIntList::Delete(int index) {
  CheckIndex(index);
  Changing();
  m_entries.erase(m_entries.begin() + index);
  Changed();
}

void TIntList::PutObjectOf(std::int64_t key, void* object) {
  const int entry = IndexOf(key);
  if (entry >= 0) {
    PutObject(entry, object);
  } else {
    AddObject(key, object);
  }
}

void TIntList::DeleteObjectOf(std::int64_t key, const void* object) {
  const int entry = IndexOf(key);
  if (entry >= 0 && GetObject(entry) == object) Delete(entry);
}

void TIntList::Clear() {
  if (m_entries.empty()) return;
  Changing();
  // Swapping with an empty temporary gives the memory back, which clear() would keep.
  std::vector<TEntry>().swap(m_entries);
  Changed();
}

void TIntList::ExchangeItems(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(m_entries[static_cast<std::size_t>(index1)], m_entries[static_cast<std::size_t>(index2)]);
  Changed();
}

std::int64_t TIntList::Get(int index) const {
  CheckIndex(index);
  return m_entries[static_cast<std::size_t>(index)].key;
}

void* TIntList::GetObject(int index) const {
  CheckIndex(index);
  return m_entries[static_cast<std::size_t>(index)].object;
}

void TIntList::PutObject(int index, void* object) {
  CheckIndex(index);
  Changing();
  m_entries[static_cast<std::size_t>(index)].object = object;
  Changed();
}

void TIntList::SetSorted(bool value) {
  if (m_sorted == value) return;
  // Must run before the flag is set, since CustomSort returns at once on a sorted list. Equal keys
  // already present stay.
  if (value) Sort();
  m_sorted = value;
}

void TIntList::Sort() {
  CustomSort(IntListCompare);
}

void TIntList::CustomSort(const TIntListSortCompare& compare) {
  if (m_sorted || GetCount() < 2) return;
  // Comes before BeginUpdate, which would silence it; the exchanges made by QuickSort then raise
  // no events of their own.
  Changing();
  BeginUpdate();
  QuickSort(0, GetCount() - 1, compare);
  --m_updateCount;
  Changed();
}

// Hoare partition around a pivot that is followed through the exchanges; the
// larger side loops instead of recursing.
void TIntList::QuickSort(int low, int high, const TIntListSortCompare& compare) {
  int i = low;
  do {
    i = low;
    int j = high;
    int pivot = low + (high - low) / 2;
    do {
      while (compare(*this, i, pivot) < 0) ++i;
      while (compare(*this, j, pivot) > 0) --j;
      if (i <= j) {
        if (i != j) ExchangeItems(i, j);
        // The comparison takes indexes, so the pivot must be followed when its entry moves: in 3,
        // 1, 2 it is at index 1; exchanging 0 and 1 gives 1, 3, 2 and the pivot becomes 0.
        if (pivot == i) {
          pivot = j;
        } else if (pivot == j) {
          pivot = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    // The lower part, low..j, is sorted by a recursive call; the next pass of the outer loop takes
    // the upper part, i..high.
    if (low < j) QuickSort(low, j, compare);
    low = i;
  } while (i < high);
}

void TIntList::SaveToStream(QIODevice& stream) const {
  QByteArray bytes;
  bytes.reserve(kCountSize + GetCount() * kKeySize);
  AppendLE(bytes, static_cast<std::uint32_t>(GetCount()), kCountSize);
  for (const TEntry& e : m_entries) AppendLE(bytes, static_cast<std::uint64_t>(e.key), kKeySize);
  if (stream.write(bytes) != bytes.size()) RaiseListError("Stream write error");
}

void TIntList::LoadFromStream(QIODevice& stream) {
  std::array<char, kKeySize> buffer{};
  ReadExactly(stream, buffer.data(), kCountSize);
  const auto count = static_cast<std::int32_t>(ReadLE(buffer.data(), kCountSize));
  // The count comes from the file: it is checked against what the stream
  // still holds before anything is cleared, allocated or read.
  const qint64 available = stream.isSequential() ? stream.bytesAvailable() : stream.size() - stream.pos();
  // Multiplied in 64 bits, since a large 32-bit count times 8 would overflow. Of 20 bytes, 16
  // remain after the count, so 2 keys pass and 3 raise. Bytes beyond the counted keys stay unread.
  if (count < 0 || static_cast<qint64>(count) * kKeySize > available) {
    RaiseListError("The key list is damaged: its count is larger than the keys it holds");
  }
  Changing();
  BeginUpdate();
  try {
    m_entries.clear();
    for (std::int32_t i = 0; i < count; ++i) {
      ReadExactly(stream, buffer.data(), kKeySize);
      Add(static_cast<std::int64_t>(ReadLE(buffer.data(), kKeySize)));
    }
  } catch (...) {
    // A failure midway, such as a refused duplicate, leaves the keys added so far. The update must
    // still be closed, or later events would stay silent.
    --m_updateCount;
    Changed();
    throw;
  }
  --m_updateCount;
  Changed();
}

void TIntList::SaveToFile(const QString& fileName) const {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  // Done before the file is opened, because CreateAlways replaces an existing file: a failure
  // while building the bytes leaves that file as it was.
  SaveToStream(buffer);
  using namespace platform;
  TFileHandle file;
  std::uint32_t error = file.Open(QFile::encodeName(fileName).toStdString(), TFileAccess::ReadWrite,
                                  TFileShare::Exclusive, TFileCreation::CreateAlways);
  const QByteArray& bytes = buffer.data();
  if (error == kErrorSuccess) {
    error = file.Write(0, std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  }
  const std::uint32_t closed = file.Close();
  if (error == kErrorSuccess) error = closed;
  if (error != kErrorSuccess) {
    throw platform::EOSError(error, "Cannot create file \"" + fileName.toStdString() + "\". " +
                                        SysErrorMessage(error));
  }
}

void TIntList::LoadFromFile(const QString& fileName) {
  using namespace platform;
  TFileHandle file;
  std::uint32_t error = file.Open(QFile::encodeName(fileName).toStdString(), TFileAccess::Read,
                                  TFileShare::Read, TFileCreation::OpenExisting);
  std::int64_t size = 0;
  QByteArray bytes;
  if (error == kErrorSuccess) error = file.GetSize(size);
  if (error == kErrorSuccess) {
    bytes.resize(static_cast<qsizetype>(size));
    std::size_t done = 0;
    error = file.Read(0, std::as_writable_bytes(std::span(bytes.data(), static_cast<std::size_t>(size))), done);
    // Cut to the bytes really read, so that LoadFromStream checks its count against them and not
    // against the size asked for.
    bytes.resize(static_cast<qsizetype>(done));
  }
  file.Close();
  if (error != kErrorSuccess) {
    throw platform::EOSError(error, "Cannot open file \"" + fileName.toStdString() + "\". " +
                                        SysErrorMessage(error));
  }
  // The buffer works on `bytes` itself, which must outlive it. The list is first touched below, so
  // a failed open or read leaves it unchanged.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  LoadFromStream(buffer);
}

}  // namespace zelvane
