#include "engine/storage/base/file_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "platform/exception.h"
#include "tests/support/engine_error_util.h"

namespace vsx {
namespace {

using testutil::NativeErrorOf;

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/vsxfsXXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override {
    ::unlink((m_dir + "/data").c_str());
    ::rmdir(m_dir.c_str());
  }
  std::string m_dir;
};

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

TEST_F(FileStreamTest, CreateWriteReopenRead) {
  const std::string path = m_dir + "/data";
  {
    TVSXFileStream stream(path, false, TVSXFileStream::kCreateMode);
    EXPECT_EQ(stream.BlockSize(), 102400);
    EXPECT_EQ(stream.Write("hello world", 11), 11);
    EXPECT_EQ(stream.GetSize(), 11);
    stream.Close();
    EXPECT_NO_THROW(stream.Close()) << "a second close has nothing to do";
  }
  TVSXFileStream stream(path, false, TVSXFileStream::kOpenReadWrite);
  char buffer[16] = {};
  EXPECT_EQ(stream.Seek(6, 0), 6);
  EXPECT_EQ(stream.Read(buffer, 16), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(stream.Read(buffer, 16), 0);

  TVSXFileStream again(path, false, TVSXFileStream::kCreateMode);
  EXPECT_EQ(again.GetSize(), 0) << "creating always starts empty";
}

TEST_F(FileStreamTest, SetSizeMovesPositionOnlyWhenBeyond) {
  TVSXFileStream stream(m_dir + "/data", false, TVSXFileStream::kCreateMode);
  stream.Write("0123456789", 10);
  stream.SetSize(4);
  EXPECT_EQ(stream.GetSize(), 4);
  EXPECT_EQ(stream.Position(), 4);
  stream.SetPosition(2);
  stream.SetSize(100);
  EXPECT_EQ(stream.GetSize(), 100);
  EXPECT_EQ(stream.Position(), 2);
  EXPECT_THROW(stream.SetSize(-1), platform::EOSError);
}

TEST_F(FileStreamTest, OpenAndCreateFailures) {
  EXPECT_EQ(NativeErrorOf([&] { TVSXFileStream(m_dir + "/missing", false, TVSXFileStream::kOpenRead); }),
            10105);
  EXPECT_EQ(
      NativeErrorOf([&] { TVSXFileStream(m_dir + "/no/such/dir", false, TVSXFileStream::kCreateMode); }),
      10104);
  try {
    TVSXFileStream(m_dir + "/missing", false, 0x22);
  } catch (const EVSXException& e) {
    EXPECT_NE(std::string(e.what()).find("Mode = 34"), std::string::npos) << e.what();
  }
}

TEST_F(FileStreamTest, ReadOnlyStreamRefusesWrites) {
  { TVSXFileStream(m_dir + "/data", false, TVSXFileStream::kCreateMode).Write("abc", 3); }
  TVSXFileStream stream(m_dir + "/data", false, TVSXFileStream::kOpenRead);
  EXPECT_EQ(stream.Write("x", 1), 0);
}

// The destructor never throws; a failing close is reported by Close().
TEST_F(FileStreamTest, CloseReportsFailure) {
  auto stream = std::make_unique<TVSXFileStream>(m_dir + "/data", false, TVSXFileStream::kCreateMode);
  ASSERT_EQ(::close(stream->Handle()), 0);  // pulled from under the stream
  try {
    stream->Close();
    FAIL() << "expected EOSError";
  } catch (const platform::EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), 6u);
  }
  EXPECT_EQ(stream->Handle(), -1);
  EXPECT_NO_THROW(stream.reset());
}

TEST_F(FileStreamTest, TemporaryFilesLeaveNoName) {
  const std::string path = m_dir + "/data";
  {
    TVSXFileStream stream(path, true, TVSXFileStream::kCreateMode);
    EXPECT_TRUE(stream.IsTemporary());
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(stream.Write("abc", 3), 3);
  }
  auto temporary = TVSXFileStream::CreateTemporary();
  EXPECT_TRUE(temporary->IsTemporary());
  EXPECT_EQ(temporary->Mode(), TVSXFileStream::kCreateMode);
  EXPECT_NE(temporary->FileName().find("/VSX"), std::string::npos);
  EXPECT_FALSE(Exists(temporary->FileName()));
  EXPECT_EQ(temporary->Write("abc", 3), 3);
  EXPECT_EQ(temporary->GetSize(), 3);

  std::string name;
  MakeTempFileName(name);
  EXPECT_NE(name.find("/VSX"), std::string::npos);
  EXPECT_FALSE(Exists(name));
}

}  // namespace
}  // namespace vsx
