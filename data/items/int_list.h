// data/items/int_list.h
// TIntList: a list of signed 64-bit keys, each with an attached object that the
// list does not own; optionally kept sorted, with binary search. The item and
// note lists use one as their ID index (sorted, duplicates an error).
//
// Contract
//  * Sorted: Add puts a key at the place Find gives; an equal key is ignored
//    (its index returned), refused with EListError "Cannot add integer because
//    it already exists", or accepted before the equal keys, by Duplicates. The
//    list stays sorted because nothing else inserts while Sorted is on.
//    Unsorted: Add appends.
//  * Find runs the binary search below on a sorted list; with dupAccept it
//    ends at the first of equal keys. IndexOf: Find when sorted, else a linear
//    search from the start; -1 when absent.
//  * An index outside 0..Count()-1 raises EListError "List index Error".
//  * OnChanging fires before and OnChange after every change of the entries
//    (add, delete, clear, exchange, sort, a new object) while no BeginUpdate
//    is open.
//  * Stream form (little-endian): the count as 32 bits, then each key as 64
//    bits, in list order; objects are not written. LoadFromStream checks the
//    count against the bytes the stream still holds before it clears the list
//    or reads a key: a negative count or one the stream cannot hold raises
//    EListError and leaves the list as it was. Keys are loaded through Add, so
//    the sorting and duplicates rules apply.
//  * LoadFromFile opens the file for reading and denies others write access
//    while it reads; SaveToFile creates (or replaces) the file.
// Threads: one owner; not thread-safe.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/exception.h"
#include "platform/strings.h"

class QIODevice;

namespace zelvane {

class EListError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class TIntList;

// 1, 0 or -1 as the entry at index1 sorts after, with or before index2.
using TIntListSortCompare = std::function<int(const TIntList& list, int index1, int index2)>;
int IntListCompare(const TIntList& list, int index1, int index2);

class TIntList {
 public:
  using TDuplicates = platform::TDuplicates;

  TIntList() = default;
  TIntList(const TIntList&) = delete;
  TIntList& operator=(const TIntList&) = delete;
  virtual ~TIntList() = default;

  int Add(std::int64_t key);
  int AddObject(std::int64_t key, void* object);
  // Adds many entries at once, as AddObject one after the other would, but a
  // sorted list sorts them and merges them in one pass instead of shifting
  // its entries once per key (a reload of a whole list). With dupError a key
  // already present (or given twice) raises before anything is added.
  struct TEntryValue {
    std::int64_t key;
    void* object;
  };
  void AddObjects(std::vector<TEntryValue> entries);
  void Delete(int index);
  // The entry of `key` takes `object`, or a new entry is added (an index
  // whose entry follows its item).
  void PutObjectOf(std::int64_t key, void* object);
  // Deletes the entry of `key` when it holds `object`.
  void DeleteObjectOf(std::int64_t key, const void* object);
  void Clear();
  void ExchangeItems(int index1, int index2);

  virtual bool Find(std::int64_t key, int& index) const;
  int IndexOf(std::int64_t key) const;

  std::int64_t Get(int index) const;
  void* GetObject(int index) const;
  void PutObject(int index, void* object);
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  int Count() const { return GetCount(); }

  bool Sorted() const { return m_sorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates = platform::dupIgnore;

  void Sort();
  virtual void CustomSort(const TIntListSortCompare& compare);

  void BeginUpdate() { ++m_updateCount; }
  void EndUpdate();

  void SaveToStream(QIODevice& stream) const;
  void SaveToFile(const QString& fileName) const;
  virtual void LoadFromStream(QIODevice& stream);
  virtual void LoadFromFile(const QString& fileName);

  std::function<void()> OnChanging;
  std::function<void()> OnChange;

 protected:
  virtual void Changing();
  virtual void Changed();

 private:
  struct TEntry {
    std::int64_t key;
    void* object;
  };

  void CheckIndex(int index) const;
  void InsertEntry(int index, std::int64_t key);
  void QuickSort(int low, int high, const TIntListSortCompare& compare);

  std::vector<TEntry> m_entries;
  bool m_sorted = false;
  int m_updateCount = 0;
};

}  // namespace zelvane
