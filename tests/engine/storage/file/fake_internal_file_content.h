// tests/engine/storage/file/fake_internal_file_content.h
// An in-memory stand-in for transacted internal files: every file is a byte
// vector in a store shared by several objects, as if their changes were
// applied at once. Two objects over one store play two processes.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/internal_file_content.h"

namespace vsx::testing_files {

struct TContentStore {
  std::map<std::int32_t, std::vector<std::byte>> files;
  std::int32_t nextPage = 2;
  int writes = 0;
};

class TFakeContent : public TVSXInternalFileContent {
 public:
  explicit TFakeContent(TContentStore& store) : m_store(store) {}

  std::int32_t Create(std::int32_t) override {
    m_startPage = m_store.nextPage++;
    m_store.files[m_startPage] = {};
    return m_startPage;
  }
  void Open(std::int32_t startPage) override { m_startPage = startPage; }
  void Close() override { m_startPage = -1; }
  std::int32_t GetStartPage() const override { return m_startPage; }
  std::int32_t GetUncompressedSize(std::int32_t) override {
    return static_cast<std::int32_t>(Bytes().size());
  }
  void ReadFile(std::int32_t, std::span<std::byte> buffer, bool) override {
    const auto& bytes = Bytes();
    if (buffer.size() > bytes.size()) throw EVSXException(30387, "Cannot Read internal file");
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(buffer.size()), buffer.begin());
  }
  void WriteFile(std::int32_t, std::span<const std::byte> buffer, int, std::uint8_t) override {
    Bytes().assign(buffer.begin(), buffer.end());
    ++m_store.writes;
  }

 private:
  std::vector<std::byte>& Bytes() {
    if (m_startPage < 0) throw EVSXException(30389, "Cannot perform this operation on closed internal file");
    return m_store.files.at(m_startPage);
  }

  TContentStore& m_store;
  std::int32_t m_startPage = -1;
};

}  // namespace vsx::testing_files
