// The files tried after a data file fails once the program has started:
// each candidate once, in order, ending at the first free numbered default.
#include "data/datafile/fallback_chain.h"

#include <gtest/gtest.h>

#include <QSet>
#include <vector>

#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

const QString kFolder = QStringLiteral("/data/");

struct TCase {
  const char* Name;
  QString Failed;
  QString Previous;
  QSet<QString> Present;     // files that exist
  QSet<QString> Failing;     // files that exist but fail to load
  QStringList Tried;         // candidates offered, in order
  QString Opened;            // the one that loads
};

QString F(const char* name) { return kFolder + QString::fromLatin1(name); }

TEST(FallbackChainTest, EachCandidateIsTriedOnceInOrder) {
  const std::vector<TCase> cases = {
      {"previous file opens", F("b.zlv"), F("a.zlv"), {F("a.zlv"), F("b.zlv")}, {F("b.zlv")}, {F("a.zlv")}, F("a.zlv")},
      {"previous gone: default", F("b.zlv"), F("a.zlv"), {F("b.zlv"), F("Default.zlv")}, {F("b.zlv")},
       {F("Default.zlv")}, F("Default.zlv")},
      {"previous and default fail: Default1 made", F("b.zlv"), F("a.zlv"),
       {F("a.zlv"), F("b.zlv"), F("Default.zlv")}, {F("a.zlv"), F("b.zlv"), F("Default.zlv")},
       {F("a.zlv"), F("Default.zlv"), F("Default1.zlv")}, F("Default1.zlv")},
      {"the failed file is the default", F("Default.zlv"), F("Default.zlv"), {F("Default.zlv")}, {F("Default.zlv")},
       {F("Default1.zlv")}, F("Default1.zlv")},
      {"failing numbered defaults are passed", F("b.zlv"), QString(),
       {F("b.zlv"), F("Default.zlv"), F("Default1.zlv"), F("Default2.zlv")},
       {F("b.zlv"), F("Default.zlv"), F("Default1.zlv")}, {F("Default.zlv"), F("Default1.zlv"), F("Default2.zlv")},
       F("Default2.zlv")},
      {"no default yet: made", F("b.zlv"), F("b.zlv"), {F("b.zlv")}, {F("b.zlv")}, {F("Default.zlv")},
       F("Default.zlv")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFallbackChain chain(c.Failed, c.Previous, kFolder);
    QStringList offered;
    QString opened;
    for (int guard = 0; guard < 10 && opened.isEmpty(); ++guard) {
      const TFallbackCandidate next = chain.Next([&](const QString& name) { return c.Present.contains(name); });
      ASSERT_FALSE(offered.contains(next.FileName)) << "offered twice: " << next.FileName.toStdString();
      offered << next.FileName;
      EXPECT_EQ(next.Create, !c.Present.contains(next.FileName));
      // A file made afresh loads; so does an existing one that is not failing.
      if (next.Create || !c.Failing.contains(next.FileName)) opened = next.FileName;
    }
    EXPECT_EQ(offered, c.Tried);
    EXPECT_EQ(opened, c.Opened);
  }
}

TEST(FallbackChainTest, DefaultNamesAreNumberedFromOne) {
  EXPECT_EQ(DefaultDataFileName(kFolder), F("Default.zlv"));
  EXPECT_EQ(DefaultDataFileName(kFolder, 1), F("Default1.zlv"));
  EXPECT_EQ(DefaultDataFileName(kFolder, 12), F("Default12.zlv"));
}

}  // namespace
}  // namespace zelvane
