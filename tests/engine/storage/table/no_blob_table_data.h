// tests/engine/storage/table/no_blob_table_data.h
// NoBlobTableData: the base of the test table kinds that hold no BLOBs
// (indexed_table_fixture.h, memory_table_fixture.h): every BLOB operation
// is a misuse of the kind and throws std::logic_error.
#pragma once

#include <memory>
#include <stdexcept>

#include "engine/storage/table/table_data.h"

namespace vsx {

class NoBlobTableData : public TVSXTableData {
 public:
  using TVSXTableData::TVSXTableData;

  void StoreBLOBStream(TVSXCursor&, std::int32_t, TVSXStream&) override { NoBlobs(); }
  std::unique_ptr<TVSXStream> OpenBLOB(TVSXCursor&, bool, std::int32_t, std::uint8_t) override { NoBlobs(); }
  void ReadBLOB(TVSXCursor&, std::int32_t, EngineBuffer&, TVSXBlobHeader&, const std::byte*) override { NoBlobs(); }
  void WriteBLOB(TVSXCursor&, std::int32_t, const std::byte*, const TVSXBlobHeader&, std::byte*) override {
    NoBlobs();
  }
  void FreeBLOB(TVSXCursor&, std::int32_t, EngineBuffer&, std::byte*) override { NoBlobs(); }

 private:
  [[noreturn]] static void NoBlobs() { throw std::logic_error("this test table kind holds no BLOBs"); }
};

}  // namespace vsx
