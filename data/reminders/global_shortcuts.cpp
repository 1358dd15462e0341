/*
 * Maps a pressed key code to an action, and lists the codes to listen for, from one table of
 * setting names. Both functions read the settings afresh on each call and keep no state, so a
 * changed setting counts from the next call.
 */
#include "data/reminders/global_shortcuts.h"

#include <QString>

#include "data/settings/key_value.h"

namespace zelvane {

namespace {

struct TRow {
  const char* Enabled;
  const char* Shortcut;
  TGlobalShortcut Action;
};

// Row order is priority: if two enabled rows hold the same code, the upper one's action is
// returned.
constexpr TRow kRows[] = {
    {"QuickShow", "QuickShowShortcut", TGlobalShortcut::Show},
    {"QuickNewTask", "QuickNewTaskShortcut", TGlobalShortcut::NewTask},
    {"QuickNewApp", "QuickNewAppShortcut", TGlobalShortcut::NewScheduled},
    {"QuickNewContact", "QuickNewContactShortcut", TGlobalShortcut::NewContact},
    {"QuickNewNote", "QuickNewNoteShortcut", TGlobalShortcut::NewNote},
};

bool Enabled(const TKeyValues& settings, const TRow& row) {
  return settings.GetBool(QString::fromLatin1(row.Enabled));
}
std::uint32_t CodeOf(const TKeyValues& settings, const TRow& row) {
  return static_cast<std::uint32_t>(settings.GetInt(QString::fromLatin1(row.Shortcut)));
}

}  // namespace

TGlobalShortcut MatchGlobalShortcut(const TKeyValues& settings, std::uint32_t code) {
  for (const TRow& row : kRows) {
    if (Enabled(settings, row) && CodeOf(settings, row) == code) return row.Action;
  }
  return TGlobalShortcut::None;
}

QList<std::uint32_t> EnabledShortcutCodes(const TKeyValues& settings) {
  QList<std::uint32_t> codes;
  for (const TRow& row : kRows) {
    const std::uint32_t code = CodeOf(settings, row);
    // Code 0 is left out even when its row is enabled. A code shared by two enabled rows is listed
    // once, which matches the single action it can trigger.
    if (Enabled(settings, row) && code != 0 && !codes.contains(code)) codes.append(code);
  }
  return codes;
}

}  // namespace zelvane
