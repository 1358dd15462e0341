// data/reminders/global_shortcuts.h
// The five global shortcuts of the settings (section "\Tarnwick"): each row an
// enabling setting and a shortcut code (virtual key + 0x2000 Shift + 0x4000
// Ctrl + 0x8000 Alt), tested in a fixed order; the first enabled row whose
// code equals the reported one acts, the others are not tested.
// Threads: user-interface thread only (reads the settings).
#pragma once

#include <QList>
#include <cstdint>

namespace zelvane {

class TKeyValues;

enum class TGlobalShortcut { None, Show, NewTask, NewScheduled, NewContact, NewNote };

TGlobalShortcut MatchGlobalShortcut(const TKeyValues& settings, std::uint32_t code);
// The codes of the enabled rows, in row order, each once (what the hook grabs).
QList<std::uint32_t> EnabledShortcutCodes(const TKeyValues& settings);

}  // namespace zelvane
