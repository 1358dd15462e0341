/*
 * Keeps the themes in a vector and the current one as an index into it, so themes appended later
 * leave the choice intact. Choosing and replacing both go through the case-blind name lookup, and
 * two free functions carry the current name to and from the program settings.
 */
#include "ui/controls/theme_registry.h"

#include <algorithm>

#include "data/settings/program_settings.h"
#include "ui/controls/palette_theme.h"

namespace zelvane {
namespace {

const QString kStyleSetting = QStringLiteral("Style");

}  // namespace

TThemeRegistry& TThemeRegistry::Instance() {
  static TThemeRegistry registry;
  return registry;
}

TThemeRegistry::TThemeRegistry() {
  m_themes = BuiltInThemes();
  // The built-in list must contain the default name, as a -1 cast to size_t would be far out of
  // range.
  m_current = static_cast<std::size_t>(IndexOf(kDefaultThemeName));
}

int TThemeRegistry::IndexOf(const QString& name) const {
  for (std::size_t i = 0; i < m_themes.size(); ++i) {
    if (m_themes[i]->Name().compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  }
  return -1;
}

QStringList TThemeRegistry::Names() const {
  QStringList names;
  for (const auto& theme : m_themes) names.push_back(theme->Name());
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return names;
}

QString TThemeRegistry::SetCurrent(const QString& name) {
  int index = IndexOf(name);
  if (index < 0) index = IndexOf(kDefaultThemeName);
  const auto chosen = static_cast<std::size_t>(index);
  if (chosen != m_current) {
    // Set before the signal, so slots that ask for the current theme get the new one.
    m_current = chosen;
    emit ThemeChanged();
  }
  return CurrentName();
}

void TThemeRegistry::Register(std::unique_ptr<TTheme> theme) {
  const int index = IndexOf(theme->Name());
  if (index < 0) {
    m_themes.push_back(std::move(theme));
    return;
  }
  // The old theme is destroyed here, so a reference to it taken earlier from Current() must not be
  // used afterwards.
  m_themes[static_cast<std::size_t>(index)] = std::move(theme);
  if (static_cast<std::size_t>(index) == m_current) emit ThemeChanged();
}

QString ApplyThemeSetting() {
  return TThemeRegistry::Instance().SetCurrent(Settings().Values().GetString(kStyleSetting));
}

void StoreThemeSetting() { Settings().Values().SetValue(kStyleSetting, CurrentTheme().Name()); }

}  // namespace zelvane
