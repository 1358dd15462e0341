// data/settings/options_tags.h
// The options dialog's tag table: each editing control of the dialog carries
// a tag from 1 to 111, which names the setting it loads and saves.
// Tags without a setting give an empty name. Three names are no settings of
// the store and are handled by their controls: "StartWithWindows" (the
// autostart entry), "NotesFont" (the four "NotesFont..." settings) and
// "MinimizeOnClose" (the close behaviour, "CloseAction").
// Threads: pure functions.
#pragma once

#include <QString>

namespace zelvane {

inline constexpr int kOptionsTagCount = 111;
inline constexpr int kStartWithWindowsTag = 2;
inline constexpr int kNotesFontTag = 31;
inline constexpr int kMinimizeOnCloseTag = 85;

// The name of tag 1..111; empty for a tag without a name or out of range.
QString OptionsSettingName(int tag);

// "CloseAction" edited by the "Hide on close" box: checked means 1 (hide);
// unchecking a 1 gives 0 (ask); any other value stays as it was.
inline bool HideOnCloseChecked(int closeAction) { return closeAction == 1; }
inline int CloseActionForHideOnClose(bool checked, int closeAction) {
  if (checked) return 1;
  return closeAction == 1 ? 0 : closeAction;
}

}  // namespace zelvane
