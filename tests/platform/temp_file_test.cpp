#include "platform/temp_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/exception.h"

namespace platform {
namespace {

// Sets TMPDIR for one test and puts the old value back.
class ScopedTmpDir {
 public:
  explicit ScopedTmpDir(const char* value) {
    if (const char* old = std::getenv("TMPDIR")) m_old = old;
    if (value) {
      ::setenv("TMPDIR", value, 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  ~ScopedTmpDir() {
    if (m_old) {
      ::setenv("TMPDIR", m_old->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> m_old;
};

std::string BaseName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

TEST(TempFileTest, PrivateUnlinkedFileWithPrefix) {
  char dirTemplate[] = "/tmp/vsxtmpdirXXXXXX";
  ASSERT_NE(::mkdtemp(dirTemplate), nullptr);
  {
    ScopedTmpDir tmp(dirTemplate);
    TempFile file = TempFile::Create();
    ASSERT_GE(file.Handle(), 0);
    EXPECT_EQ(file.FileName().rfind(std::string(dirTemplate) + "/VSX", 0), 0u) << file.FileName();
    EXPECT_EQ(BaseName(file.FileName()).size(), 9u);
    struct stat byName {};
    EXPECT_NE(::stat(file.FileName().c_str(), &byName), 0) << "the name must be gone at once";
    struct stat byHandle {};
    ASSERT_EQ(::fstat(file.Handle(), &byHandle), 0);
    EXPECT_EQ(byHandle.st_mode & 0777, 0600u);
    EXPECT_EQ(byHandle.st_size, 0);
    EXPECT_EQ(byHandle.st_nlink, 0u);
    ASSERT_EQ(::write(file.Handle(), "abc", 3), 3);
    char back[3] = {};
    ASSERT_EQ(::pread(file.Handle(), back, 3, 0), 3);
    EXPECT_EQ(std::string(back, 3), "abc");
  }
  EXPECT_EQ(::rmdir(dirTemplate), 0) << "nothing may be left in the directory";
}

TEST(TempFileTest, DirectoryDefaultsToTmp) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {{nullptr, "/tmp"}, {"", "/tmp"}, {"/var/tmp/", "/var/tmp"}, {"/", "/"}};
  for (const auto& c : cases) {
    ScopedTmpDir tmp(c.value);
    EXPECT_EQ(TempFile::Directory(), c.expected) << (c.value ? c.value : "(unset)");
  }
}

TEST(TempFileTest, MissingDirectoryRaisesOSError) {
  ScopedTmpDir tmp("/nonexistent-vsx-dir/sub");
  try {
    TempFile::Create();
    FAIL() << "expected EOSError";
  } catch (const EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), 3u);
  }
}

TEST(TempFileTest, ReleaseHandleTransfersOwnership) {
  TempFile file = TempFile::Create();
  const int handle = file.ReleaseHandle();
  EXPECT_EQ(file.Handle(), -1);
  EXPECT_EQ(::close(handle), 0);
}

}  // namespace
}  // namespace platform
