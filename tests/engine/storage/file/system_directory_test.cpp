#include "engine/storage/file/system_directory.h"

#include <gtest/gtest.h>

#include "tests/engine/storage/file/fake_internal_file_content.h"
#include "tests/engine/storage/file/table_locks_test_support.h"

namespace vsx {
namespace {

using testing_files::TContentStore;
using testing_files::TFakeContent;
using testing_locks::NativeErrorOf;

TEST(SystemDirectory, CreatedAtPageTwoSavedAndLoaded) {
  TContentStore store;
  TFakeContent content(store);
  TVSXSystemDirectory directory(content);
  directory.Create();
  directory.Add(kSystemFileActiveSessions, 3);
  directory.Add(kSystemFileTableList, 5);
  directory.Save();
  const std::vector<std::byte> expected = {std::byte{2}, std::byte{3}, std::byte{0}, std::byte{0},
                                           std::byte{0}, std::byte{1}, std::byte{5}, std::byte{0},
                                           std::byte{0}, std::byte{0}};
  EXPECT_EQ(store.files.at(2), expected);

  TFakeContent again(store);
  TVSXSystemDirectory reopened(again);
  reopened.Load();
  EXPECT_EQ(reopened.Find(kSystemFileActiveSessions), 3);
  EXPECT_EQ(reopened.Find(kSystemFileTableList), 5);
  EXPECT_EQ(reopened.Find(9), -1);
}

TEST(SystemDirectory, CreateRefusesAnyOtherFirstPage) {
  TContentStore store;
  store.nextPage = 4;
  TFakeContent content(store);
  TVSXSystemDirectory directory(content);
  EXPECT_EQ(NativeErrorOf([&] { directory.Create(); }), 30392);
}

}  // namespace
}  // namespace vsx
