/*
 * Draws 200 ids and checks their form; the set drops duplicates, so a final size of 200 means they
 * all differ.
 */
#include "data/shared/uid.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace zelvane {
namespace {

TEST(UidTest, ThirtyTwoLowerHexAndDistinct) {
  QSet<QString> seen;
  for (int i = 0; i < 200; ++i) {
    const QString uid = NewUID();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(uid).hasMatch()) << uid.toStdString();
    seen.insert(uid);
  }
  EXPECT_EQ(seen.size(), 200);
}

}  // namespace
}  // namespace zelvane
