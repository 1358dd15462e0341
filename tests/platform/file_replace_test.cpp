#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/win_error.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FileReplaceTest : public ::testing::Test {
 protected:
  FileReplaceTest() {
    m_dir = fs::temp_directory_path() / ("zelvane_file_replace_" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  ~FileReplaceTest() override { fs::remove_all(m_dir); }

  std::string Path(const char* name) const { return (m_dir / name).string(); }
  void Write(const char* name, const std::string& text) const { std::ofstream(Path(name)) << text; }
  std::string Read(const char* name) const {
    std::ifstream in(Path(name));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path m_dir;
};

TEST_F(FileReplaceTest, RenameRefusesToOverwrite) {
  Write("a.zlv.tmp", "new");
  Write("a.zlv", "old");
  EXPECT_EQ(RenameFileSynced(Path("a.zlv.tmp"), Path("a.zlv")), kErrorFileExists);
  EXPECT_EQ(Read("a.zlv"), "old");
  EXPECT_EQ(DeleteFileSynced(Path("a.zlv")), kErrorSuccess);
  EXPECT_EQ(RenameFileSynced(Path("a.zlv.tmp"), Path("a.zlv")), kErrorSuccess);
  EXPECT_EQ(Read("a.zlv"), "new");
  EXPECT_FALSE(fs::exists(Path("a.zlv.tmp")));
}

TEST_F(FileReplaceTest, ReplacePutsTheNewFileInPlaceAtOnce) {
  Write("b.zlv.tmp", "new");
  Write("b.zlv", "old");
  EXPECT_EQ(ReplaceFileSynced(Path("b.zlv.tmp"), Path("b.zlv")), kErrorSuccess);
  EXPECT_EQ(Read("b.zlv"), "new");
  EXPECT_FALSE(fs::exists(Path("b.zlv.tmp")));
}

TEST_F(FileReplaceTest, MissingFilesAreReportedNotThrown) {
  EXPECT_EQ(DeleteFileSynced(Path("none")), kErrorFileNotFound);
  EXPECT_EQ(RenameFileSynced(Path("none"), Path("other")), kErrorFileNotFound);
  EXPECT_EQ(ReplaceFileSynced(Path("none"), Path("other")), kErrorFileNotFound);
  EXPECT_EQ(DeleteFileSynced(Path("no_dir/none")), kErrorFileNotFound);
}

}  // namespace
}  // namespace platform
