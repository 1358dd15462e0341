#include "platform/mapped_file_region.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/file_handle.h"
#include "platform/win_error.h"
#include "tests/platform/child_process.h"

namespace platform {
namespace {

using testing_support::ChildChannel;
using testing_support::ChildProcess;
using testing_support::TempDir;

std::string Seen(const TMappedFileRegion& view, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>(view.Byte(i)));
  return text;
}

// The view shows what another handle, and another process, writes once the
// write has returned, also after the descriptor it was mapped from is gone.
TEST(MappedFileRegionTest, ShowsWhatOthersWriteAsSoonAsTheWriteReturns) {
  TempDir dir;
  const std::string name = dir.File("f");
  TFileHandle writer;
  ASSERT_EQ(writer.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways),
            kErrorSuccess);
  const std::string start(5000, '.');
  ASSERT_EQ(writer.Write(0, std::as_bytes(std::span(start.data(), start.size()))), kErrorSuccess);

  TMappedFileRegion view;
  {
    const int descriptor = ::open(name.c_str(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    // Not on a page boundary, and across one.
    ASSERT_TRUE(view.Map(descriptor, 4094, 4));
    ::close(descriptor);
  }
  EXPECT_EQ(Seen(view, 4), "....");
  const std::string word = "ABCD";
  ASSERT_EQ(writer.Write(4094, std::as_bytes(std::span(word.data(), word.size()))), kErrorSuccess);
  EXPECT_EQ(Seen(view, 4), "ABCD");

  ChildProcess other([name](ChildChannel& ch) {
    TFileHandle file;
    if (file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::OpenExisting) != kErrorSuccess)
      return 1;
    const std::string text = "wxyz";
    if (file.Write(4094, std::as_bytes(std::span(text.data(), text.size()))) != kErrorSuccess) return 2;
    ch.Send('w');
    return 0;
  });
  EXPECT_EQ(other.Receive(), 'w');
  EXPECT_EQ(Seen(view, 4), "wxyz");
  EXPECT_EQ(other.Wait(), 0);
}

TEST(MappedFileRegionTest, ARangeOutsideTheFileOrABadDescriptorMapsNothing) {
  TempDir dir;
  const std::string name = dir.File("f");
  TFileHandle file;
  ASSERT_EQ(file.Open(name, TFileAccess::ReadWrite, TFileShare::Exclusive, TFileCreation::CreateAlways),
            kErrorSuccess);
  const std::string text(100, 'x');
  ASSERT_EQ(file.Write(0, std::as_bytes(std::span(text.data(), text.size()))), kErrorSuccess);
  TMappedFileRegion past;
  EXPECT_FALSE(past.Map(file.Descriptor(), 90, 20));
  EXPECT_FALSE(past.Mapped());
  TMappedFileRegion closed;
  EXPECT_FALSE(closed.Map(-1, 0, 10));
  TMappedFileRegion inside;
  EXPECT_TRUE(inside.Map(file.Descriptor(), 0, 100));
  EXPECT_FALSE(inside.Map(file.Descriptor(), 0, 100)) << "mapped once";
  TMappedFileRegion missing;
  EXPECT_FALSE(missing.MapFile(dir.File("none"), 0, 10));
  TMappedFileRegion byName;
  ASSERT_TRUE(byName.MapFile(name, 98, 2)) << "through a descriptor of its own, beside an exclusive one";
  EXPECT_EQ(Seen(byName, 2), "xx");
}

}  // namespace
}  // namespace platform
