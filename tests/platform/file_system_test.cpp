#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/file_handle.h"
#include "platform/win_error.h"
#include "tests/platform/child_process.h"

namespace platform {
namespace {

using testing_support::TempDir;

void WriteAll(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The read-only attribute is "no write bit for anyone": one bit left, for
// group or others only, still lets the file count as writable.
TEST(FileSystemTest, ReadOnlyAttributeIsNoWriteBitForAnyone) {
  TempDir dir;
  const std::string name = dir.File("f");
  WriteAll(name, "x");
  struct Case {
    mode_t mode;
    bool readOnly;
  };
  for (const Case c :
       {Case{0644, false}, Case{0444, true}, Case{0464, false}, Case{0446, false}, Case{0, true}}) {
    ASSERT_EQ(::chmod(name.c_str(), c.mode), 0);
    EXPECT_EQ(HasReadOnlyAttribute(name), c.readOnly) << std::oct << c.mode;
  }
  EXPECT_FALSE(HasReadOnlyAttribute(dir.File("missing")));
}

TEST(FileSystemTest, ExistenceAndWriteAccess) {
  TempDir dir;
  const std::string name = dir.File("f");
  EXPECT_FALSE(FileExists(name));
  EXPECT_FALSE(MayWriteFile(name));
  WriteAll(name, "x");
  EXPECT_TRUE(FileExists(name));
  EXPECT_TRUE(MayWriteFile(name));
  ASSERT_EQ(::chmod(name.c_str(), 0444), 0);
  if (::geteuid() != 0) {
    EXPECT_FALSE(MayWriteFile(name));
  }
  ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), dir.File("link").c_str()), 0);
  EXPECT_TRUE(FileExists(dir.File("link"))) << "a dangling link still takes the name";
}

TEST(FileSystemTest, FileSizeByName) {
  TempDir dir;
  std::int64_t size = 0;
  EXPECT_EQ(FileSize(dir.File("missing"), size), kErrorFileNotFound);
  EXPECT_EQ(size, -1);
  WriteAll(dir.File("f"), "hello");
  ASSERT_EQ(FileSize(dir.File("f"), size), kErrorSuccess);
  EXPECT_EQ(size, 5);
  ASSERT_EQ(::mkdir(dir.File("d").c_str(), 0755), 0);
  EXPECT_EQ(FileSize(dir.File("d"), size), kErrorAccessDenied);
}

// Deleting removes the name only: a handle open on the file reads on.
TEST(FileSystemTest, DeleteKeepsOpenHandlesWorking) {
  TempDir dir;
  const std::string name = dir.File("f");
  WriteAll(name, "abc");
  TFileHandle file;
  ASSERT_EQ(file.Open(name, TFileAccess::Read, TFileShare::ReadWrite, TFileCreation::OpenExisting),
            kErrorSuccess);
  ASSERT_EQ(DeleteFile(name), kErrorSuccess);
  EXPECT_FALSE(FileExists(name));
  std::vector<std::byte> buffer(3);
  std::size_t done = 0;
  EXPECT_EQ(file.Read(0, buffer, done), kErrorSuccess);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(DeleteFile(name), kErrorFileNotFound);
  EXPECT_EQ(DeleteFile(dir.File("no/such/dir")), kErrorFileNotFound);
}

TEST(FileSystemTest, RenameReplacesTheTarget) {
  TempDir dir;
  WriteAll(dir.File("new"), "new");
  WriteAll(dir.File("old"), "old");
  ASSERT_EQ(RenameFile(dir.File("new"), dir.File("old")), kErrorSuccess);
  EXPECT_FALSE(FileExists(dir.File("new")));
  EXPECT_EQ(ReadAll(dir.File("old")), "new");
  EXPECT_EQ(RenameFile(dir.File("new"), dir.File("other")), kErrorFileNotFound);
  EXPECT_TRUE(FileExists(dir.File("old")));
}

}  // namespace
}  // namespace platform
