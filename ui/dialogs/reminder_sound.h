// ui/dialogs/reminder_sound.h
// The reminder's sound: the file of the setting "SoundFile" (trimmed; at most
// 255 characters, a longer name counts as none) when it exists, else the
// program's own "notify" sound. Played asynchronously through Qt Multimedia;
// with no audio device nothing is heard and nothing waits.
// SetReminderSoundPlayer replaces the player (tests record what would play:
// a file path, or "notify").
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <functional>

namespace zelvane {

inline constexpr int kMaxSoundNameLength = 255;

// "notify", or the file to play for the setting's value.
QString ReminderSoundName(const QString& soundFileSetting);
void PlayReminderSound(const QString& soundName);

using TSoundPlayer = std::function<void(const QString& soundName)>;
// An empty player puts Qt Multimedia back.
void SetReminderSoundPlayer(TSoundPlayer player);

}  // namespace zelvane
