#include "platform/file_handle.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/file_system.h"
#include "platform/win_error.h"
#include "tests/platform/child_process.h"

namespace platform {
namespace {

using testing_support::TempDir;

std::vector<std::byte> Bytes(const std::string& text) {
  std::vector<std::byte> out;
  for (char c : text) out.push_back(static_cast<std::byte>(c));
  return out;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
}

TEST(FileHandleTest, ReadsWritesAndSizesAtAbsolutePositions) {
  TempDir dir;
  TFileHandle file;
  ASSERT_EQ(
      file.Open(dir.File("a"), TFileAccess::ReadWrite, TFileShare::Exclusive, TFileCreation::CreateAlways),
      kErrorSuccess);
  ASSERT_EQ(file.Write(5, Bytes("hello")), kErrorSuccess);
  std::int64_t size = 0;
  ASSERT_EQ(file.GetSize(size), kErrorSuccess);
  EXPECT_EQ(size, 10);

  // A read across the end is a success with fewer bytes; the rest of the
  // caller's buffer stays as it was.
  std::vector<std::byte> buffer(8, std::byte{'#'});
  std::size_t done = 0;
  ASSERT_EQ(file.Read(3, buffer, done), kErrorSuccess);
  EXPECT_EQ(done, 7u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), 8), std::string("\0\0hello#", 8));

  ASSERT_EQ(file.SetSize(6), kErrorSuccess);
  ASSERT_EQ(file.GetSize(size), kErrorSuccess);
  EXPECT_EQ(size, 6);
  EXPECT_EQ(file.Read(-1, buffer, done), kErrorNegativeSeek);
  EXPECT_EQ(file.Flush(), kErrorSuccess);
  EXPECT_EQ(file.Close(), kErrorSuccess);
  EXPECT_EQ(file.Read(0, buffer, done), kErrorInvalidHandle);
  EXPECT_EQ(file.Close(), kErrorInvalidHandle);
}

TEST(FileHandleTest, OpenErrorsUseWindowsCodes) {
  TempDir dir;
  TFileHandle file;
  EXPECT_EQ(
      file.Open(dir.File("missing"), TFileAccess::Read, TFileShare::ReadWrite, TFileCreation::OpenExisting),
      kErrorFileNotFound);
  EXPECT_EQ(file.Open(dir.File("no/such/dir"), TFileAccess::Read, TFileShare::ReadWrite,
                      TFileCreation::OpenExisting),
            kErrorFileNotFound);
  WriteAll(dir.File("ro"), "x");
  ::chmod(dir.File("ro").c_str(), 0444);
  if (::geteuid() != 0) {
    EXPECT_EQ(
        file.Open(dir.File("ro"), TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::OpenExisting),
        kErrorAccessDenied);
  }
  ASSERT_EQ(file.Open(dir.File("ro"), TFileAccess::Read, TFileShare::ReadWrite, TFileCreation::OpenExisting),
            kErrorSuccess);
  EXPECT_EQ(file.Write(0, Bytes("y")), kErrorAccessDenied);
  EXPECT_EQ(file.SetSize(0), kErrorAccessDenied);
  EXPECT_EQ(SysErrorMessage(kErrorLockViolation),
            "The process cannot access the file because another process has locked a portion of the file.");
}

TEST(FileHandleTest, CreateAlwaysReplacesAReadOnlyFile) {
  TempDir dir;
  const std::string name = dir.File("db");
  WriteAll(name, "old contents");
  ::chmod(name.c_str(), 0444);
  TFileHandle file;
  ASSERT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::Exclusive, TFileCreation::CreateAlways),
            kErrorSuccess);
  std::int64_t size = -1;
  ASSERT_EQ(file.GetSize(size), kErrorSuccess);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(file.Write(0, Bytes("new")), kErrorSuccess);
  file.Close();
  EXPECT_EQ(ReadAll(name), "new");
}

TEST(FileHandleTest, CreateAlwaysLeavesAFileThatIsOpenElsewhereAlone) {
  TempDir dir;
  const std::string name = dir.File("db");
  WriteAll(name, "keep me");
  for (TFileShare share : {TFileShare::ReadWrite, TFileShare::Read, TFileShare::Exclusive}) {
    TFileHandle other;
    ASSERT_EQ(other.Open(name, TFileAccess::Read, share, TFileCreation::OpenExisting), kErrorSuccess);
    TFileHandle file;
    EXPECT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::Exclusive, TFileCreation::CreateAlways),
              kErrorSharingViolation);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadAll(name), "keep me");
  }
}

// Emptying in place is what a stream's create does: a handle already open on
// the file sees it empty. A handle that denies the open keeps its bytes: the
// share check comes before anything is cut.
TEST(FileHandleTest, TruncateAlwaysEmptiesInPlaceOnlyWhenTheOpenIsAllowed) {
  TempDir dir;
  const std::string name = dir.File("f");
  WriteAll(name, "old contents");
  TFileHandle reader;
  ASSERT_EQ(reader.Open(name, TFileAccess::Read, TFileShare::ReadWrite, TFileCreation::OpenExisting),
            kErrorSuccess);
  TFileHandle file;
  ASSERT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::TruncateAlways),
            kErrorSuccess);
  std::int64_t size = -1;
  ASSERT_EQ(reader.GetSize(size), kErrorSuccess);
  EXPECT_EQ(size, 0);
  ASSERT_EQ(file.Write(0, Bytes("new")), kErrorSuccess);
  file.Close();
  reader.Close();
  EXPECT_EQ(ReadAll(name), "new");

  for (TFileShare held : {TFileShare::Exclusive, TFileShare::Read}) {
    TFileHandle holder;
    ASSERT_EQ(holder.Open(name, TFileAccess::Read, held, TFileCreation::OpenExisting), kErrorSuccess);
    EXPECT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::TruncateAlways),
              kErrorSharingViolation);
    EXPECT_EQ(ReadAll(name), "new");
  }
  EXPECT_EQ(file.Open(name, TFileAccess::Read, TFileShare::ReadWrite, TFileCreation::TruncateAlways),
            kErrorAccessDenied);
  EXPECT_EQ(ReadAll(name), "new");
  ASSERT_EQ(file.Open(dir.File("fresh"), TFileAccess::ReadWrite, TFileShare::ReadWrite,
                      TFileCreation::TruncateAlways),
            kErrorSuccess);
  EXPECT_TRUE(FileExists(dir.File("fresh")));
}

TEST(FileHandleTest, DeleteOnCloseLeavesNoNameAndAPrivateFile) {
  TempDir dir;
  const std::string name = dir.File("t");
  TFileHandle file;
  ASSERT_EQ(
      file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::TruncateDeleteOnClose),
      kErrorSuccess);
  EXPECT_FALSE(FileExists(name));
  EXPECT_EQ(file.Name(), name);
  struct stat info {};
  ASSERT_EQ(::fstat(file.Descriptor(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(file.Write(0, Bytes("abc")), kErrorSuccess);
  std::int64_t size = -1;
  ASSERT_EQ(file.GetSize(size), kErrorSuccess);
  EXPECT_EQ(size, 3);
}

TEST(FileHandleTest, AdoptedTemporaryFileIsReadWriteAndClosedOnExec) {
  TFileHandle file;
  ASSERT_EQ(file.AdoptTemporary(TempFile::Create()), kErrorSuccess);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_NE(file.Name().find("/VSX"), std::string::npos);
  EXPECT_FALSE(FileExists(file.Name()));
  EXPECT_EQ(file.Access(), TFileAccess::ReadWrite);
  EXPECT_NE(::fcntl(file.Descriptor(), F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_EQ(file.Write(2, Bytes("xy")), kErrorSuccess);
  std::vector<std::byte> buffer(4);
  std::size_t done = 0;
  ASSERT_EQ(file.Read(0, buffer, done), kErrorSuccess);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(file.AdoptTemporary(TempFile::Create()), kErrorInvalidParameter) << "already open";
  EXPECT_EQ(file.Close(), kErrorSuccess);
  EXPECT_EQ(file.Descriptor(), -1);
}

class FileFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { FileFaults::Reset(); }
  void TearDown() override { FileFaults::Reset(); }
  TempDir m_dir;
};

TEST_F(FileFaultsTest, InjectedFailuresHitTheNamedOperationOnly) {
  const std::string name = m_dir.File("f");
  TFileHandle file;
  ASSERT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::Exclusive, TFileCreation::CreateAlways),
            kErrorSuccess);
  ASSERT_EQ(file.Write(0, Bytes("abc")), kErrorSuccess);
  FileFaults::FailNext(name, TFileOp::Read, kErrorNetnameDeleted, 2);
  FileFaults::FailNext(name, TFileOp::Lock, kErrorLockViolation);
  std::vector<std::byte> buffer(3);
  std::size_t done = 0;
  EXPECT_EQ(file.Read(0, buffer, done), kErrorNetnameDeleted);
  EXPECT_EQ(file.Read(0, buffer, done), kErrorNetnameDeleted);
  EXPECT_EQ(file.Read(0, buffer, done), kErrorSuccess);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(file.Lock(10, 1), kErrorLockViolation);
  EXPECT_EQ(file.HeldLockCount(), 0u);
  EXPECT_EQ(file.Lock(10, 1), kErrorSuccess);
  EXPECT_EQ(FileFaults::Calls(name, TFileOp::Read), 3);
  EXPECT_EQ(FileFaults::Calls(name, TFileOp::Lock), 2);
  EXPECT_EQ(FileFaults::Calls(m_dir.File("other"), TFileOp::Read), 0);
}

// A call picked by its place among all calls on the file fails, whatever the
// operation; persistent, that operation keeps failing until Reset.
TEST_F(FileFaultsTest, ACallPickedByItsIndexFailsOnceOrFromThenOn) {
  const std::string name = m_dir.File("f");
  TFileHandle file;
  ASSERT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::Exclusive, TFileCreation::CreateAlways),
            kErrorSuccess);
  std::vector<std::byte> buffer(3);
  std::size_t done = 0;
  const int before = FileFaults::Calls(name);
  FileFaults::FailCallAt(name, 2, kErrorDiskFull);
  EXPECT_EQ(file.Write(0, Bytes("abc")), kErrorSuccess);  // call 0
  EXPECT_EQ(file.Read(0, buffer, done), kErrorSuccess);    // call 1
  EXPECT_EQ(file.Write(0, Bytes("xyz")), kErrorDiskFull);  // call 2
  EXPECT_EQ(file.Write(0, Bytes("xyz")), kErrorSuccess);
  EXPECT_EQ(FileFaults::Calls(name), before + 4);

  FileFaults::FailCallAt(name, 1, kErrorLockViolation, /*persistent=*/true);
  EXPECT_EQ(file.Read(0, buffer, done), kErrorSuccess);
  EXPECT_EQ(file.Lock(5, 1), kErrorLockViolation);
  EXPECT_EQ(file.Read(0, buffer, done), kErrorSuccess);  // other operations work
  EXPECT_EQ(file.Lock(5, 1), kErrorLockViolation);
  EXPECT_FALSE(file.Holds(5, 1));
  FileFaults::Reset();
  EXPECT_EQ(file.Lock(5, 1), kErrorSuccess);
  EXPECT_TRUE(file.Holds(5, 1));
  EXPECT_FALSE(file.Holds(5, 2));
  EXPECT_FALSE(file.Holds(4, 1));
}

TEST_F(FileFaultsTest, BrokenHandlesFailUntilReopenedByName) {
  const std::string name = m_dir.File("f");
  TFileHandle file;
  ASSERT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways),
            kErrorSuccess);
  ASSERT_EQ(file.Lock(7, 1), kErrorSuccess);
  FileFaults::BreakHandles(name);
  std::int64_t size = 0;
  EXPECT_EQ(file.GetSize(size), kErrorInvalidHandle);
  EXPECT_EQ(file.Write(0, Bytes("x")), kErrorInvalidHandle);

  // Reopening by name gives a working handle; the broken one's locks go with it.
  file.Close();
  ASSERT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::OpenExisting),
            kErrorSuccess);
  EXPECT_EQ(file.GetSize(size), kErrorSuccess);
  EXPECT_EQ(file.HeldLockCount(), 0u);
  EXPECT_EQ(file.Lock(7, 1), kErrorSuccess);
}

}  // namespace
}  // namespace platform
