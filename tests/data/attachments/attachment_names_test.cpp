// Attachment names and texts: size texts, temporary names, the names a
// stored file may take on disk, and files that would run a program.
#include <gtest/gtest.h>

#include <QSet>

#include "data/attachments/attachment_names.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

struct TSizeCase {
  std::int64_t bytes;
  QChar separator;
  const char* text;
};

class AttachmentSizeTexts : public ::testing::TestWithParam<TSizeCase> {};

TEST_P(AttachmentSizeTexts, AsTheListShowsThem) {
  const TSizeCase& c = GetParam();
  EXPECT_EQ(AttachmentSizeText(c.bytes, c.separator), QString::fromUtf8(c.text));
}

INSTANTIATE_TEST_SUITE_P(AttachmentNames, AttachmentSizeTexts,
                         ::testing::Values(TSizeCase{0, u'.', ""}, TSizeCase{1, u'.', "1 B"},
                                           TSizeCase{1023, u'.', "1023 B"}, TSizeCase{1024, u'.', "1 KB"},
                                           TSizeCase{1536, u'.', "1.5 KB"}, TSizeCase{1536, u',', "1,5 KB"},
                                           TSizeCase{1100, u'.', "1.1 KB"}, TSizeCase{1048576, u'.', "1 MB"},
                                           TSizeCase{209715200, u'.', "200 MB"},
                                           TSizeCase{1073741824LL * 3 / 2, u'.', "1.5 GB"},
                                           // Three divisions at most.
                                           TSizeCase{1099511627776LL, u'.', "1024 GB"}));

TEST(AttachmentNames, TemporaryPrefixesAreTildeFiveLettersUpToYAndABlank) {
  QSet<QChar> seen;
  for (int i = 0; i < 2000; ++i) {
    const QString prefix = TemporaryPrefix();
    ASSERT_EQ(prefix.size(), 7);
    EXPECT_EQ(prefix.front(), u'~');
    EXPECT_EQ(prefix.back(), u' ');
    for (int k = 1; k <= 5; ++k) {
      ASSERT_GE(prefix[k], u'a');
      ASSERT_LE(prefix[k], u'y') << "never a z";
      seen.insert(prefix[k]);
    }
  }
  EXPECT_EQ(seen.size(), 25);
  EXPECT_EQ(StripTemporaryPrefix(QStringLiteral("~abcde report.odt")), QStringLiteral("report.odt"));
  EXPECT_EQ(StripTemporaryPrefix(QStringLiteral("report.odt")), QStringLiteral("report.odt"));
}

TEST(AttachmentNames, AStoredNameIsCutToOneSafeComponent) {
  const struct {
    QString stored;
    QString safe;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../x", "x"},
      {"../../etc/passwd", "passwd"},
      {"C:\\Users\\ann\\plan.xls", "plan.xls"},
      {"..", "attachment"},
      {".", "attachment"},
      {"", "attachment"},
      {"dir/", "attachment"},
      {QStringLiteral("a\nb\tc\x01.txt"), "abc.txt"},
      {QStringLiteral("Ünïcödé 日本.txt"), QStringLiteral("Ünïcödé 日本.txt")},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeFileName(c.stored), c.safe) << c.stored.toStdString();

  const QString longName = QString(300, QChar(u'é')) + QStringLiteral(".docx");
  const QString cut = SafeFileName(longName);
  EXPECT_LE(cut.toUtf8().size(), kMaxSafeNameBytes);
  EXPECT_TRUE(cut.endsWith(QStringLiteral(".docx")));
}

TEST(AttachmentNames, ProgramsAreKnownByTheirFirstBytesOrTheirExtension) {
  EXPECT_TRUE(LooksExecutable("tool", "\x7f" "ELF"));
  EXPECT_TRUE(LooksExecutable("notes.txt", "#!/b"));
  EXPECT_TRUE(LooksExecutable("launcher.desktop", "[Des"));
  EXPECT_TRUE(LooksExecutable("SETUP.EXE", "MZ\x90"));
  EXPECT_TRUE(LooksExecutable("install.sh", "echo"));
  EXPECT_FALSE(LooksExecutable("report.pdf", "%PDF"));
  EXPECT_FALSE(LooksExecutable("photo.jpg", "\xff\xd8\xff\xe0"));
  EXPECT_FALSE(LooksExecutable("README", "Read"));
  EXPECT_FALSE(LooksExecutable("empty.txt", ""));
}

}  // namespace
}  // namespace zelvane
