// tests/engine/storage/file/disk_file_support.h
// Helpers of the disk page manager tests: the file's bytes as stored, opening
// with the flags handed back, and pages filled with one value (every data
// byte), so that a torn page shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/storage/file/disk_page_manager.h"

namespace vsx::disk_file_support {

inline std::vector<std::byte> FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) bytes[i] = static_cast<std::byte>(raw[i]);
  return bytes;
}

inline std::uint8_t StoredState(const std::string& name) {
  return std::to_integer<std::uint8_t>(FileBytes(name)[42]);
}

inline void Fill(TVSXPage& page, std::uint8_t value) {
  std::memset(page.ChangeData(), value, static_cast<std::size_t>(page.GetDataSize()));
  page.SetModified(true);
}

inline bool Holds(const TVSXPage& page, std::uint8_t value) {
  for (std::int32_t i = 0; i < page.GetDataSize(); ++i)
    if (page.GetData()[i] != std::byte{value}) return false;
  return true;
}

struct Opened {
  bool multiUser = false;
  bool needsRepair = false;
  bool readOnly = false;
};

inline Opened Open(TVSXDiskPageManager& pm, const std::string& name, bool multiUser = false, bool exclusive = false,
            TVSXPassword password = {}) {
  Opened o;
  o.multiUser = multiUser;
  pm.OpenFile(name, password, o.multiUser, exclusive, o.needsRepair, o.readOnly);
  return o;
}

// Adds count pages of the type filled with value to session 0, uncommitted.
inline std::vector<std::int32_t> AddUncommitted(TVSXDiskPageManager& pm, int count, std::uint8_t value,
                                                std::int16_t type = 10) {
  std::vector<std::int32_t> pages;
  for (int i = 0; i < count; ++i) {
    TVSXPage& page = pm.AddPage(0, type);
    Fill(page, value);
    pages.push_back(page.PageNo());
    pm.ReleasePage(page);
  }
  return pages;
}

// Adds count pages filled with value in one commit of session 0.
inline std::vector<std::int32_t> AddFilled(TVSXDiskPageManager& pm, int count, std::uint8_t value) {
  std::vector<std::int32_t> pages = AddUncommitted(pm, count, value);
  pm.ApplyChanges(0);
  return pages;
}

inline void Rewrite(TVSXDiskPageManager& pm, std::int32_t session, std::int32_t pageNo, std::uint8_t value) {
  TVSXPage& page = pm.GetPage(session, pageNo, true, 10);
  Fill(page, value);
  pm.ReleasePage(page);
}

inline std::uint8_t ValueAt(TVSXDiskPageManager& pm, std::int32_t session, std::int32_t pageNo) {
  TVSXPage& page = pm.GetPage(session, pageNo, true, TVSXPage::kAnyPageType);
  const auto v = std::to_integer<std::uint8_t>(page.GetData()[0]);
  pm.ReleasePage(page);
  return v;
}

}  // namespace vsx::disk_file_support
