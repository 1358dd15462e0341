#include "engine/storage/base/file_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/storage/base/engine_error.h"
#include "platform/exception.h"
#include "platform/file_faults.h"
#include "platform/file_handle.h"
#include "platform/win_error.h"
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

// Streams go through the platform file layer, so faults injected for a file
// reach them as they reach database pages.
TEST_F(FileStreamTest, InjectedFileFaultsReachTheStream) {
  const std::string path = m_dir + "/data";
  platform::FileFaults::Reset();
  TVSXFileStream stream(path, false, TVSXFileStream::kCreateMode);
  ASSERT_EQ(stream.Write("hello", 5), 5);
  platform::FileFaults::FailNext(path, platform::TFileOp::Write, platform::kErrorDiskFull);
  EXPECT_EQ(stream.Write("world", 5), 0);
  EXPECT_EQ(stream.Position(), 5) << "a failed write does not move the position";
  EXPECT_EQ(stream.Write("world", 5), 5);
  platform::FileFaults::FailNext(path, platform::TFileOp::Read, platform::kErrorReadFault);
  char buffer[10] = {};
  stream.SetPosition(0);
  EXPECT_EQ(stream.Read(buffer, 10), 0);
  EXPECT_EQ(stream.Read(buffer, 10), 10);
  EXPECT_EQ(std::string(buffer, 10), "helloworld");
  platform::FileFaults::FailNext(path, platform::TFileOp::SetSize, platform::kErrorDiskFull);
  try {
    stream.SetSize(100);
    FAIL() << "expected EOSError";
  } catch (const platform::EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), platform::kErrorDiskFull);
  }
  EXPECT_EQ(stream.GetSize(), 10);
  platform::FileFaults::FailNext(path, platform::TFileOp::Open, platform::kErrorAccessDenied);
  EXPECT_EQ(NativeErrorOf([&] { TVSXFileStream(path, false, TVSXFileStream::kOpenRead); }), 10105);
  EXPECT_EQ(platform::FileFaults::Calls(path, platform::TFileOp::Write), 3);
  platform::FileFaults::Reset();
}

std::int64_t SizeOnDisk(int descriptor) {
  struct stat st {};
  return ::fstat(descriptor, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// A temporary stream keeps its size itself: after any mix of appends, writes
// past the end or inside, truncations, extensions and failed calls it must
// still answer what the system says.
TEST_F(FileStreamTest, TemporaryStreamKeepsItsSizeInStepWithTheFile) {
  const std::string path = m_dir + "/data";
  platform::FileFaults::Reset();
  TVSXFileStream stream(path, true, TVSXFileStream::kCreateMode);
  std::mt19937 rng(20261216);
  const char bytes[64] = {};
  for (int step = 0; step < 400; ++step) {
    const int op = static_cast<int>(rng() % 7);
    const auto amount = static_cast<std::int32_t>(rng() % 64);
    switch (op) {
      case 0: stream.Seek(0, TVSXFileStream::kFromEnd); [[fallthrough]];
      case 1: stream.Write(bytes, amount); break;
      case 2: stream.SetPosition(static_cast<std::int64_t>(rng() % 600)); stream.Write(bytes, amount); break;
      case 3: stream.SetSize(static_cast<std::int64_t>(rng() % 600)); break;
      case 4:
        platform::FileFaults::FailNext(path, platform::TFileOp::Write, platform::kErrorDiskFull);
        EXPECT_EQ(stream.Write(bytes, 1 + amount), 0);
        break;
      case 5:
        platform::FileFaults::FailNext(path, platform::TFileOp::SetSize, platform::kErrorDiskFull);
        EXPECT_THROW(stream.SetSize(700), platform::EOSError);
        break;
      default: stream.Seek(-static_cast<std::int64_t>(amount), TVSXFileStream::kFromCurrent); break;
    }
    ASSERT_EQ(stream.GetSize(), SizeOnDisk(stream.Handle())) << "step " << step << ", operation " << op;
    ASSERT_EQ(stream.Seek(0, TVSXFileStream::kFromEnd), SizeOnDisk(stream.Handle()));
  }
  platform::FileFaults::Reset();
  stream.Close();
  EXPECT_EQ(stream.GetSize(), -1) << "a closed stream has no size";
}

TEST_F(FileStreamTest, PositionsAndAccessModes) {
  const std::string path = m_dir + "/data";
  { TVSXFileStream(path, false, TVSXFileStream::kCreateMode).Write("abcdef", 6); }
  TVSXFileStream writer(path, false, TVSXFileStream::kOpenWrite);
  char buffer[4] = {};
  EXPECT_EQ(writer.Read(buffer, 4), 0) << "a write-only stream reads nothing";
  EXPECT_EQ(writer.Seek(-2, 2), 4);
  EXPECT_EQ(writer.Write("XY", 2), 2);
  EXPECT_EQ(writer.Seek(-1, 1), 5);
  EXPECT_EQ(writer.Seek(-6, 1), -1) << "before the start";
  EXPECT_EQ(writer.Position(), 5);
  EXPECT_EQ(writer.Seek(10, 0), 10) << "beyond the end is kept";
  EXPECT_EQ(writer.Write("!", 1), 1);
  EXPECT_EQ(writer.GetSize(), 11);

  TVSXFileStream reader(path, false, TVSXFileStream::kOpenRead);
  char all[11] = {};
  EXPECT_EQ(reader.Read(all, 11), 11);
  EXPECT_EQ(std::string(all, 11), std::string("abcdXY\0\0\0\0!", 11));
  reader.Close();
  EXPECT_EQ(reader.Seek(0, 0), -1) << "a closed stream has no position";
  EXPECT_EQ(reader.Read(all, 1), 0);
}

// A stream denies nobody, but is refused by a handle that denies it; a
// refused create leaves the file as it was.
TEST_F(FileStreamTest, ShareModesOfOtherHandlesAreRespected) {
  const std::string path = m_dir + "/data";
  { TVSXFileStream(path, false, TVSXFileStream::kCreateMode).Write("keep", 4); }
  platform::TFileHandle holder;
  ASSERT_EQ(holder.Open(path, platform::TFileAccess::Read, platform::TFileShare::Exclusive,
                        platform::TFileCreation::OpenExisting),
            platform::kErrorSuccess);
  EXPECT_EQ(NativeErrorOf([&] { TVSXFileStream(path, false, TVSXFileStream::kOpenRead); }), 10105);
  EXPECT_EQ(NativeErrorOf([&] { TVSXFileStream(path, false, TVSXFileStream::kCreateMode); }), 10104);
  holder.Close();
  TVSXFileStream reader(path, false, TVSXFileStream::kOpenRead);
  EXPECT_EQ(reader.GetSize(), 4);
}

}  // namespace
}  // namespace vsx
