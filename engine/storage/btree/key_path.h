// engine/storage/btree/key_path.h
// TVSXKeyPath: where one entry of a B-tree lies, as a list of (page, entry)
// level records from the root (level 0) down to the page of the entry.
//
// A level record is PageNo, EntryNo and EntryCount (the page's entry count
// when the level was recorded). LevelCount levels are in use; CurrentLevel is
// where the next Push writes, and tree operations move it with LevelUp and
// LevelDown while they climb back from a split or a merge.
//
// Contract
//  * At most kMaxLevels levels: a Push beyond them, or a position number with
//    more digits, raises 20300 "Index error: index tree is too deep" (only a
//    damaged tree, whose child links loop, gets that deep).
//  * A path is only meaningful until its tree changes.
//  * ComparePath: 20051 "Invalid index key path" when the depths differ,
//    20052 when a level lies on another page; else -1, 0 or 1 by the first
//    differing EntryNo from the root down.
//  * GetPositionNumber(FanOut) orders paths of equal depth like key order:
//    the sum over levels k of (EntryNo_k + 1) * (FanOut + 1)^(LevelCount-1-k).
//    SetPositionNumber is its inverse (EntryNo = digit - 1 from the deepest
//    level up, PageNo -1, EntryCount 0); such a path is only walked by entry
//    numbers from the root. Numbers are 64-bit both ways; a number that does
//    not fit raises 20302 "Index error: position number out of range".
//  * GetApproxPosition: a value in [0, 1), (EntryNo weighted by the entry
//    counts below) / (product of the entry counts); exact for trees of up to
//    2^53 entries, an estimate beyond.
// Threads: a value owned by its creator (a tree operation, a scan, a cache).
#pragma once

#include <array>
#include <cstdint>

namespace vsx {

struct TVSXKeyPathLevel {
  std::int32_t PageNo = -1;
  std::int32_t EntryNo = 0;
  std::int32_t EntryCount = 0;
  friend bool operator==(const TVSXKeyPathLevel&, const TVSXKeyPathLevel&) = default;
};

class TVSXKeyPath {
 public:
  static constexpr std::int32_t kMaxLevels = 32;

  void Clear() noexcept {
    m_levelCount = 0;
    m_currentLevel = 0;
  }

  void Push(std::int32_t pageNo, std::int32_t entryNo, std::int32_t entryCount);
  void Pop() noexcept;
  void LevelDown() noexcept { ++m_currentLevel; }
  void LevelUp() noexcept { --m_currentLevel; }
  std::int32_t CurrentPageNo() const;
  bool ContainsPage(std::int32_t pageNo) const noexcept;

  int ComparePath(const TVSXKeyPath& other) const;
  double GetApproxPosition() const noexcept;
  std::int64_t GetPositionNumber(std::int32_t fanOut) const;
  void SetPositionNumber(std::int64_t number, std::int32_t fanOut);

  std::int32_t LevelCount() const noexcept { return m_levelCount; }
  std::int32_t CurrentLevel() const noexcept { return m_currentLevel; }
  // Level records; index outside 0..kMaxLevels-1 throws std::out_of_range.
  TVSXKeyPathLevel& Level(std::int32_t level);
  const TVSXKeyPathLevel& Level(std::int32_t level) const;
  // The deepest used level; the path must not be empty.
  TVSXKeyPathLevel& Deepest() { return Level(m_levelCount - 1); }
  const TVSXKeyPathLevel& Deepest() const { return Level(m_levelCount - 1); }

 private:
  std::array<TVSXKeyPathLevel, kMaxLevels> m_levels{};
  std::int32_t m_levelCount = 0;
  std::int32_t m_currentLevel = 0;
};

}  // namespace vsx
