/*
 * Checks the helpers that interpret an update page: comparing dotted version numbers, collecting
 * the values of its meta tags, and reducing a download address to a bare file name. Version pairs
 * run as a table through one parameterized test, and the other helpers get a test each. All of
 * them work on texts in memory, so no test here needs a network.
 */
#include "exchange/update/update_page.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

struct VersionCase {
  const char* page;
  const char* program;
  int expected;
};

class UpdateVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(UpdateVersions, ComparesFromTheLeftTheFirstDifferenceDeciding) {
  const VersionCase& c = GetParam();
  const int result = CompareVersions(QString::fromLatin1(c.page), QString::fromLatin1(c.program));
  // Only the sign of the result is compared, so any magnitude passes: 7 gives 1 - 0 = 1, and -7
  // gives 0 - 1 = -1.
  EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.page << " against " << c.program;
}

// Missing parts count as 0, and so does a part that is no number, which makes "3.x.1" equal to
// "3.0.1". Parts compare as numbers, not as text, or 3.10 would sort below 3.9.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateVersions,
                         ::testing::Values(VersionCase{"3.1", "3.0.5.120", 1}, VersionCase{"3.0", "3.0.0.0", 0},
                                           VersionCase{"3.0.5.119", "3.0.5.120", -1},
                                           VersionCase{"3.10", "3.9", 1}, VersionCase{"3.x.1", "3.0.1", 0},
                                           VersionCase{"4", "3.99.99.99", 1}, VersionCase{"", "0.0", 0}));

TEST(UpdatePage, ReadsMetaValuesInAnyCaseAndQuoting) {
  const QByteArray page = R"(<html><head>
    <META NAME="mxVersion" CONTENT="3.1.0.4">
    <meta name='mxDownload' content='https://example.org/files/zelvane-3.1.deb'>
    <meta content="Zelvane &amp; more" name=mxProduct>
    <meta name="mxVersion" content="9.9">
  </head><body>What's new</body></html>)";
  const QMap<QString, QString> values = ReadMetaValues(page);
  EXPECT_EQ(MetaValue(values, kMetaVersion), QStringLiteral("3.1.0.4"));  // the first one counts
  EXPECT_EQ(MetaValue(values, kMetaDownload), QStringLiteral("https://example.org/files/zelvane-3.1.deb"));
  EXPECT_EQ(MetaValue(values, kMetaProduct), QStringLiteral("Zelvane & more"));
  EXPECT_TRUE(MetaValue(values, kMetaClientSideName).isEmpty());
}

TEST(UpdatePage, TheFileNameIsOnlyTheLastComponentCleaned) {
  EXPECT_EQ(CleanDownloadFileName(QStringLiteral("https://example.org/a/b/zelvane-3.1.deb?x=1")),
            QStringLiteral("zelvane-3.1.deb"));
  EXPECT_EQ(CleanDownloadFileName(QStringLiteral("../../.config/autostart/evil.desktop")),
            QStringLiteral("evil.desktop"));
  EXPECT_EQ(CleanDownloadFileName(QStringLiteral("..\\..\\setup.exe")), QStringLiteral("setup.exe"));
  // Without its leading dot the name cannot make a hidden file on Unix.
  EXPECT_EQ(CleanDownloadFileName(QStringLiteral(".bashrc")), QStringLiteral("bashrc"));
  EXPECT_EQ(CleanDownloadFileName(QStringLiteral("a b;$(rm).deb")), QStringLiteral("abrm.deb"));
  // An empty result stands for no usable name: here the last component is only dots, in the next
  // line there is none.
  EXPECT_TRUE(CleanDownloadFileName(QStringLiteral("../..")).isEmpty());
  EXPECT_TRUE(CleanDownloadFileName(QStringLiteral("https://example.org/")).isEmpty());
}

}  // namespace
}  // namespace zelvane
