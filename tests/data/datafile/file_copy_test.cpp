// Copying a data file under a new name: a fault in any step gives its error
// and leaves the target as it was (missing or whole), never a half file or
// a temporary file beside it; and the in-use test the commands refuse by.
#include "data/datafile/file_copy.h"

#include <gtest/gtest.h>

#include <QFile>
#include <vector>

#include "platform/file_faults.h"
#include "platform/file_handle.h"
#include "platform/win_error.h"
#include "tests/platform/child_process.h"

namespace zelvane {
namespace {

class FileCopyTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::FileFaults::Reset(); }
  QString Path(const char* name) const { return QString::fromStdString(dir.File(name)); }
  static void Write(const QString& name, const QByteArray& bytes) {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  static QByteArray Read(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  testing_support::TempDir dir;
};

TEST_F(FileCopyTest, CopyReplacesTheTargetWhole) {
  const QByteArray source(3 << 20, 's');  // more than one chunk
  Write(Path("a.zlv"), source);
  Write(Path("b.zlv"), "old");
  EXPECT_EQ(CopyFileReplacing(Path("a.zlv"), Path("b.zlv")), platform::kErrorSuccess);
  EXPECT_EQ(Read(Path("b.zlv")), source);
  EXPECT_FALSE(QFile::exists(CopyTempName(Path("b.zlv"))));
}

// "Save as" under the exclusive lock: the file is held by a handle that
// shares it with nobody, which refuses a copy that opens the file itself; the
// copy reads through that handle instead.
TEST_F(FileCopyTest, ACopyThroughAHandleThatKeepsEveryoneOutReadsTheWholeFile) {
  const QByteArray source((2 << 20) + 17, 'g');
  Write(Path("a.zlv"), source);
  platform::TFileHandle guard;
  ASSERT_EQ(guard.Open(dir.File("a.zlv"), platform::TFileAccess::Read, platform::TFileShare::Exclusive,
                       platform::TFileCreation::OpenExisting),
            platform::kErrorSuccess);
  EXPECT_EQ(CopyFileReplacing(Path("a.zlv"), Path("b.zlv")), platform::kErrorSharingViolation);
  EXPECT_FALSE(QFile::exists(Path("b.zlv")));
  EXPECT_EQ(CopyFileReplacing(guard, Path("b.zlv")), platform::kErrorSuccess);
  EXPECT_EQ(Read(Path("b.zlv")), source);
  EXPECT_FALSE(QFile::exists(CopyTempName(Path("b.zlv"))));
}

TEST_F(FileCopyTest, AFaultInAnyStepLeavesTheTargetAsItWas) {
  struct TCase {
    const char* Name;
    bool OnSource;
    platform::TFileOp Op;
    std::uint32_t Error;
    bool TargetExists;
  };
  const std::vector<TCase> cases = {
      {"source does not open", true, platform::TFileOp::Open, platform::kErrorAccessDenied, true},
      {"source read fails", true, platform::TFileOp::Read, platform::kErrorReadFault, true},
      {"temporary file does not open", false, platform::TFileOp::Open, platform::kErrorAccessDenied, true},
      {"disk full while writing", false, platform::TFileOp::Write, 112, true},
      {"flush fails", false, platform::TFileOp::Flush, platform::kErrorWriteFault, false},
      {"rename over the target fails", false, platform::TFileOp::Rename, platform::kErrorAccessDenied, true},
  };
  const QByteArray source(2 << 20, 'n');
  Write(Path("a.zlv"), source);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::FileFaults::Reset();
    QFile::remove(Path("b.zlv"));
    if (c.TargetExists) Write(Path("b.zlv"), "old bytes");
    const QString faulty = c.OnSource ? Path("a.zlv") : CopyTempName(Path("b.zlv"));
    platform::FileFaults::FailNext(QFile::encodeName(faulty).toStdString(), c.Op, c.Error, 1, c.Op == platform::TFileOp::Write ? 1 : 0);
    EXPECT_EQ(CopyFileReplacing(Path("a.zlv"), Path("b.zlv")), c.Error);
    EXPECT_EQ(Read(Path("b.zlv")), c.TargetExists ? QByteArray("old bytes") : QByteArray("<missing>"));
    EXPECT_FALSE(QFile::exists(CopyTempName(Path("b.zlv"))));
    EXPECT_FALSE(FileErrorText(c.Error).isEmpty());
  }
}

TEST_F(FileCopyTest, AFileSomeHandleHasOpenIsInUse) {
  Write(Path("a.zlv"), "x");
  EXPECT_FALSE(FileIsInUse(Path("a.zlv")));
  EXPECT_FALSE(FileIsInUse(Path("missing.zlv")));
  platform::TFileHandle handle;
  ASSERT_EQ(handle.Open(QFile::encodeName(Path("a.zlv")).toStdString(), platform::TFileAccess::ReadWrite,
                        platform::TFileShare::ReadWrite, platform::TFileCreation::OpenExisting),
            platform::kErrorSuccess);
  EXPECT_TRUE(FileIsInUse(Path("a.zlv")));
}

}  // namespace
}  // namespace zelvane
