// ui/controls/theme_item.h
// The words every themed control and every theme share: the five state names
// a control asks a theme to draw, and the item description the theme's
// painters take for one drawn thing. Plain values: no painting here.
//
// State names and the descriptions they give:
//
//   state        Pushed  hover   Selected
//   "normal"     no      none    no
//   "over"       no      mouse   no
//   "down"       yes     mouse   no
//   "checked"    no      none    yes
//   "checkedhot" no      mouse   yes
//
// Every description is of a toolbar item (view type kToolbarViewType, item
// options kThemedItemOptions); Enabled is the control's own.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace zelvane {

enum class TThemeState { Normal, Over, Down, Checked, CheckedHot };

inline constexpr std::array kThemeStates{TThemeState::Normal, TThemeState::Over, TThemeState::Down,
                                         TThemeState::Checked, TThemeState::CheckedHot};

QString ThemeStateName(TThemeState state);
// The state of a name; none for a name that is not one of the five.
std::optional<TThemeState> ThemeStateFromName(QStringView name);

// The view a painter draws for: a toolbar, or the plain face behind one.
inline constexpr int kToolbarViewType = 4097;
inline constexpr int kNormalViewType = 4096;
inline constexpr int kThemedItemOptions = 33;

enum class THoverKind { None, Mouse };

struct TThemeItem {
  int viewType = kToolbarViewType;
  int itemOptions = kThemedItemOptions;
  bool enabled = true;
  bool pushed = false;
  THoverKind hoverKind = THoverKind::None;
  bool selected = false;  // the checked look

  bool Hot() const { return hoverKind == THoverKind::Mouse; }
  friend bool operator==(const TThemeItem&, const TThemeItem&) = default;
};

TThemeItem ItemForState(TThemeState state, bool enabled);

}  // namespace zelvane
