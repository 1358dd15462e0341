#include "engine/storage/btree/btree_bulk_build.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/btree/btree_page_controller.h"

namespace vsx {

namespace {

std::int32_t CapacityOf(const TVSXBTreePage& root, std::int32_t refSize) noexcept {
  const std::int32_t entrySize = root.KeySize() + refSize;
  return (root.PageDataSize() - btree_page::kFixedHeaderSize) / std::max(entrySize, 1);
}

}  // namespace

std::int32_t TVSXBTreeBulkBuild::FillOf(std::int32_t capacity) noexcept {
  // A split of the last page of a level, at capacity + 1 entries, keeps this
  // many; a page of two entries stays full so the levels above shrink.
  const std::int32_t kept = TVSXBTreePageController::SplitPoint(capacity + 1, /*appended=*/true);
  return std::max(std::min(kept, capacity), std::min(capacity, 2));
}

bool TVSXBTreeBulkBuild::Serves(const TVSXBTreePage& root) noexcept {
  return CapacityOf(root, root.KeyRef().RefSize()) >= 3 && CapacityOf(root, btree_page::kNodeRefSize) >= 3;
}

TVSXBTreeBulkBuild::TVSXBTreeBulkBuild(TVSXBTreePage& root, std::int32_t sessionID, std::int64_t count)
    : m_root(root), m_sessionID(sessionID), m_count(count) {
  if (!root.IsRoot() || !root.IsLeaf() || root.EntryCount() != 0)
    throw std::logic_error("TVSXBTreeBulkBuild: the tree is not empty");
  if (!Serves(root)) throw std::logic_error("TVSXBTreeBulkBuild: pages of fewer than three entries");
  const std::int32_t leafCapacity = CapacityOf(root, root.KeyRef().RefSize());
  const std::int32_t nodeCapacity = CapacityOf(root, btree_page::kNodeRefSize);
  // Entries per level from the leaves up, until one page (the root) holds them.
  std::int64_t entries = count;
  for (;;) {
    TLevel& level = m_levels.emplace_back();
    const std::int32_t capacity = m_levels.size() == 1 ? leafCapacity : nodeCapacity;
    if (entries <= capacity) {
      level.IsRoot = true;
      level.Fill = capacity;
      break;
    }
    // Appends leave every page of a level at the fill but the last, which
    // holds what its split gave it and what came after, up to capacity.
    level.Fill = FillOf(capacity);
    level.FilledPages = (entries - capacity + level.Fill - 1) / level.Fill;
    entries = level.FilledPages + 1;
  }
  if (m_levels.size() > 1) m_root.SetIsLeaf(false);
}

TVSXBTreeBulkBuild::~TVSXBTreeBulkBuild() = default;

void TVSXBTreeBulkBuild::Add(const std::byte* key, const std::byte* ref) {
  if (m_added >= m_count) throw std::logic_error("TVSXBTreeBulkBuild: more entries than announced");
  AddToLevel(0, key, ref);
  ++m_added;
}

void TVSXBTreeBulkBuild::AddToLevel(std::size_t levelNo, const std::byte* key, const std::byte* ref) {
  TLevel& level = m_levels[levelNo];
  const bool leaf = levelNo == 0;
  TVSXBTreePage* page = &m_root;
  if (!level.IsRoot) {
    if (!level.Page || (level.Page->EntryCount() >= level.Fill && level.Pages <= level.FilledPages)) {
      TVSXBTreePagePtr next = m_root.NewPage(m_sessionID);
      next->SetKeySize(m_root.KeySize());
      next->SetIsLeaf(leaf);
      if (level.Page) {
        level.Page->SetNextPageNo(next->GetPageNo());
        next->SetPrevPageNo(level.Page->GetPageNo());
      }
      // The parent points at the new page with its first key; the first
      // page of a level is reached through an all-zero first entry.
      std::byte childRef[btree_page::kNodeRefSize];
      codec::StoreI32LE(childRef, next->GetPageNo());
      AddToLevel(levelNo + 1, level.Added == 0 ? nullptr : key, childRef);
      level.Page = std::move(next);
      ++level.Pages;
    }
    page = level.Page.get();
  }
  const std::int32_t position = page->EntryCount();
  std::byte* at = page->ChangeEntryKey(position);
  if (key != nullptr) {
    std::memcpy(at, key, static_cast<std::size_t>(page->KeySize()));
  } else {
    std::memset(at, 0, static_cast<std::size_t>(page->KeySize()));
  }
  std::memcpy(at + page->KeySize(), ref, static_cast<std::size_t>(page->RefSize()));
  page->SetEntryCount(position + 1);
  ++level.Added;
}

void TVSXBTreeBulkBuild::Finish() {
  if (m_added != m_count) throw std::logic_error("TVSXBTreeBulkBuild: fewer entries than announced");
  for (TLevel& level : m_levels) level.Page.reset();
}

}  // namespace vsx
