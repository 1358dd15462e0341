// Shortcut codes against Qt's keys: the settings' defaults, modifiers,
// shifted punctuation, function keys, and keys without a code.
#include <gtest/gtest.h>

#include "ui/controls/shortcut_code.h"

namespace zelvane {
namespace {

// A code is the key's number plus a bit for each modifier: 0x2000 for Shift, 0x4000 for Ctrl and
// 0x8000 for Alt. Ctrl+Shift+A is 0x6000 + 65 = 24641.
TEST(ShortcutCodeTest, CodesAndKeysConvertBothWays) {
  struct Case {
    QKeyCombination key;
    int code;
  };
  const Case cases[] = {
      {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_A), 24641},
      {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_T), 24660},
      {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S), 24659},
      {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_N), 24654},
      {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_K), 24651},
      {QKeyCombination(Qt::AltModifier, Qt::Key_F12), 0x8000 + 0x7B},
      {QKeyCombination(Qt::ControlModifier, Qt::Key_5), 0x4000 + '5'},
      {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_Comma), 0xC000 + 0xBC},
      {QKeyCombination(Qt::NoModifier, Qt::Key_Space), 0x20},
  };
  // Each row is checked in both directions, so a key belongs here only if its code leads back to
  // that same key.
  for (const Case& c : cases) {
    EXPECT_EQ(ShortcutCodeOf(c.key), c.code) << c.code;
    EXPECT_EQ(KeyOfShortcutCode(c.code), c.key) << c.code;
  }
  EXPECT_EQ(ShortcutCodeText(24660), QStringLiteral("Ctrl+Shift+T"));
}

TEST(ShortcutCodeTest, ShiftedPunctuationAndUnknownKeys) {
  // Shift+1 reports "!": the code is that of Shift with the key 1.
  EXPECT_EQ(ShortcutCodeOf(QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Exclam)), 0x6000 + '1');
  // A modifier pressed alone and a letter without a code both give 0, even with Ctrl held: the
  // modifier bits are not returned by themselves.
  EXPECT_EQ(ShortcutCodeOf(QKeyCombination(Qt::ControlModifier, Qt::Key_Control)), 0);
  EXPECT_EQ(ShortcutCodeOf(QKeyCombination(Qt::ControlModifier, Qt::Key_Eacute)), 0);
  // In the other direction 0 means no shortcut, with an unknown key and an empty text. A modifier
  // bit does not make an unmapped key number valid.
  EXPECT_EQ(KeyOfShortcutCode(0).key(), Qt::Key_unknown);
  EXPECT_EQ(KeyOfShortcutCode(0x4000 + 0xE9).key(), Qt::Key_unknown);
  EXPECT_TRUE(ShortcutCodeText(0).isEmpty());
}

}  // namespace
}  // namespace zelvane
