/*
 * Converts between theme states, their names and the item descriptions painters take; the name
 * lookup searches with the same function that writes the names, so the two directions cannot drift
 * apart.
 */
#include "ui/controls/theme_item.h"

namespace zelvane {

QString ThemeStateName(TThemeState state) {
  switch (state) {
    case TThemeState::Normal: return QStringLiteral("normal");
    case TThemeState::Over: return QStringLiteral("over");
    case TThemeState::Down: return QStringLiteral("down");
    case TThemeState::Checked: return QStringLiteral("checked");
    case TThemeState::CheckedHot: return QStringLiteral("checkedhot");
  }
  return QStringLiteral("normal");
}

std::optional<TThemeState> ThemeStateFromName(QStringView name) {
  for (TThemeState state : kThemeStates) {
    // The comparison is case-sensitive: "Over" matches nothing and gives nullopt.
    if (name == ThemeStateName(state)) return state;
  }
  return std::nullopt;
}

TThemeItem ItemForState(TThemeState state, bool enabled) {
  TThemeItem item;
  item.enabled = enabled;
  item.pushed = state == TThemeState::Down;
  // Down is hot as well as pushed, so Hot() alone does not tell it from Over.
  item.hoverKind = state == TThemeState::Over || state == TThemeState::Down || state == TThemeState::CheckedHot
                       ? THoverKind::Mouse
                       : THoverKind::None;
  item.selected = state == TThemeState::Checked || state == TThemeState::CheckedHot;
  return item;
}

}  // namespace zelvane
