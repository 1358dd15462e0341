// The global shortcuts of the settings: the first enabled row wins.
#include "data/reminders/global_shortcuts.h"

#include <gtest/gtest.h>

#include "data/settings/registry_center.h"

namespace zelvane {
namespace {

TEST(GlobalShortcutsTest, FirstEnabledRowWins) {
  TRegistryCenter rc;
  TKeyValues& settings = rc.Values();
  const std::uint32_t ctrlShiftT = 24660;
  EXPECT_EQ(MatchGlobalShortcut(settings, ctrlShiftT), TGlobalShortcut::None) << "all off by default";
  EXPECT_TRUE(EnabledShortcutCodes(settings).isEmpty());
  // Setting the flag alone is enough, because the row's key code comes from its default.
  settings.SetValue(QStringLiteral("QuickNewTask"), true);
  EXPECT_EQ(MatchGlobalShortcut(settings, ctrlShiftT), TGlobalShortcut::NewTask);
  // The same key on an earlier row, enabled: the earlier row acts.
  settings.SetValue(QStringLiteral("QuickShowShortcut"), static_cast<int>(ctrlShiftT));
  // Both rows now hold the same code, but a row whose flag is off is passed over even though it
  // comes earlier.
  EXPECT_EQ(MatchGlobalShortcut(settings, ctrlShiftT), TGlobalShortcut::NewTask) << "row disabled";
  settings.SetValue(QStringLiteral("QuickShow"), true);
  EXPECT_EQ(MatchGlobalShortcut(settings, ctrlShiftT), TGlobalShortcut::Show);
  // Two enabled rows share this code, so listing one code per row would give a duplicate.
  EXPECT_EQ(EnabledShortcutCodes(settings), QList<std::uint32_t>{ctrlShiftT}) << "each code once";
  settings.SetValue(QStringLiteral("QuickNewContact"), true);
  settings.SetValue(QStringLiteral("QuickNewNote"), true);
  EXPECT_EQ(MatchGlobalShortcut(settings, 24651), TGlobalShortcut::NewContact);
  EXPECT_EQ(MatchGlobalShortcut(settings, 24654), TGlobalShortcut::NewNote);
  // The whole code is compared, modifier bits included: 24654 | 0x8000 is 57422, which no row
  // holds.
  EXPECT_EQ(MatchGlobalShortcut(settings, 24654 | 0x8000), TGlobalShortcut::None) << "Alt makes another code";
  // Four rows are enabled but three codes come back, in row order and not sorted by number: 24660
  // stands before 24651.
  EXPECT_EQ(EnabledShortcutCodes(settings), (QList<std::uint32_t>{ctrlShiftT, 24651, 24654}));
}

}  // namespace
}  // namespace zelvane
