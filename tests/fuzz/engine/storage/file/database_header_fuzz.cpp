// Opens arbitrary bytes as a database file: header search, block checks,
// password check and the first pages must either succeed or raise an engine
// error, never crash or read out of bounds.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/database_file.h"
#include "engine/storage/file/database_header_io.h"
#include "engine/storage/file/page_codec.h"

namespace {

void NoSleep(int) {}

// One scratch file for the whole run, removed when the fuzzer exits.
struct ScratchFile {
  std::string name;
  ScratchFile() {
    std::string pattern = "/tmp/VSXfuzzXXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd >= 0) ::close(fd);
    name = pattern;
  }
  ~ScratchFile() { ::unlink(name.c_str()); }
};

const std::string& FuzzFile() {
  static const ScratchFile file;
  return file.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string& name = FuzzFile();
  {
    const int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
      ::close(fd);
      return 0;
    }
    ::close(fd);
  }
  vsx::TVSXDatabaseFile file;
  try {
    file.OpenFile(name, vsx::kAccessReadOnly, vsx::kShareReadWrite);
    vsx::TVSXDatabaseHeader header;
    const auto opened = vsx::OpenDatabaseHeader(file, header, "pw", 0, NoSleep);
    const vsx::TVSXPageCipherKey key{header.BlockA.IsEncrypted(), opened.CipherIndex, "pw"};
    std::vector<std::byte> page(static_cast<std::size_t>(header.PageSize()));
    for (std::int32_t pageNo = 0; pageNo < 3; ++pageNo) {
      vsx::ReadPage(file, header.Positions.FirstPagePos + std::int64_t{pageNo} * header.PageSize(), page,
                    pageNo, key, {});
    }
  } catch (const vsx::EVSXException&) {
  }
  return 0;
}
