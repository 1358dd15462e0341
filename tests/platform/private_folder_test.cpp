#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/child_process.h"

namespace platform {
namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

TEST(PrivateFolder, MakesAMissingFolderOnlyItsOwnerCanEnter) {
  TempDir dir;
  const std::string path = dir.File("zelvane");
  EXPECT_EQ(CheckPrivateFolder(path), TPrivateFolderState::Missing);
  ASSERT_EQ(MakePrivateFolder(path), TPrivateFolderState::Private);
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // A second call finds it and keeps it.
  EXPECT_EQ(MakePrivateFolder(path), TPrivateFolderState::Private);
  // Its parent must exist: nothing is made on the way.
  EXPECT_EQ(MakePrivateFolder(dir.File("no/such")), TPrivateFolderState::Missing);
}

TEST(PrivateFolder, RefusesWhatSomeoneElseCouldHavePlanted) {
  TempDir dir;
  const std::string open = dir.File("open");
  ASSERT_TRUE(fs::create_directory(open));
  fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_EQ(MakePrivateFolder(open), TPrivateFolderState::OpenToOthers);
  // Never adopted: the mode stays as it was.
  EXPECT_EQ(fs::status(open).permissions() & fs::perms::group_read, fs::perms::group_read);

  const std::string privateOne = dir.File("private");
  ASSERT_EQ(MakePrivateFolder(privateOne), TPrivateFolderState::Private);
  const std::string link = dir.File("link");
  fs::create_directory_symlink(privateOne, link);
  EXPECT_EQ(CheckPrivateFolder(link), TPrivateFolderState::NotADirectory);
  EXPECT_EQ(MakePrivateFolder(link), TPrivateFolderState::NotADirectory);

  const std::string file = dir.File("file");
  std::ofstream(file) << "x";
  EXPECT_EQ(MakePrivateFolder(file), TPrivateFolderState::NotADirectory);

  // A folder of another user: made here and given away when we may (root),
  // else the root folder, which is not ours.
  if (::geteuid() == 0) {
    const std::string foreign = dir.File("foreign");
    ASSERT_EQ(MakePrivateFolder(foreign), TPrivateFolderState::Private);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_EQ(MakePrivateFolder(foreign), TPrivateFolderState::OtherOwner);
  } else {
    EXPECT_EQ(CheckPrivateFolder("/"), TPrivateFolderState::OtherOwner);
  }
}

}  // namespace
}  // namespace platform
