#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/file_faults.h"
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

TEST_F(FileReplaceTest, AnInjectedRenameFaultLeavesBothFilesAsTheyWere) {
  Write("c.zlv.tmp", "new");
  Write("c.zlv", "old");
  FileFaults::FailNext(Path("c.zlv.tmp"), TFileOp::Rename, kErrorAccessDenied);
  EXPECT_EQ(ReplaceFileSynced(Path("c.zlv.tmp"), Path("c.zlv")), kErrorAccessDenied);
  EXPECT_EQ(FileFaults::Calls(Path("c.zlv.tmp"), TFileOp::Rename), 1);
  EXPECT_EQ(Read("c.zlv"), "old");
  EXPECT_EQ(Read("c.zlv.tmp"), "new");
  EXPECT_EQ(ReplaceFileSynced(Path("c.zlv.tmp"), Path("c.zlv")), kErrorSuccess) << "the fault was used up";
  EXPECT_EQ(Read("c.zlv"), "new");
  FileFaults::Reset();
}

}  // namespace
}  // namespace platform
