// ui/controls/theme_registry.h
// TThemeRegistry: the process-wide list of themes and the one current theme
// that every themed control paints with; our stand-in for the toolbar pack's
// theme switcher.
//
// Contract
//  * Holds the built-in themes "Default", "Vista" and "Xito" from the start;
//    "Vista" is current until SetCurrent names another.
//  * SetCurrent takes a theme by name, compared without regard to case, and
//    returns the name of the theme in use afterwards (the caller stores it as
//    "Style"). An empty or unknown name gives the default theme, so a damaged
//    settings file never leaves the program without a look.
//  * After the current theme changes, ThemeChanged is emitted once; every
//    themed control connects to it when made (Qt drops the connection when
//    the control goes) and repaints. Choosing the current theme again emits
//    nothing.
//  * Register adds a theme, or replaces the one of the same name (the current
//    one included, which then counts as a change).
// Threads: user-interface thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "ui/controls/theme.h"

namespace zelvane {

inline const QString kDefaultThemeName = QStringLiteral("Vista");

class TThemeRegistry : public QObject {
  Q_OBJECT

 public:
  static TThemeRegistry& Instance();

  // Every theme's name, sorted without regard to case.
  QStringList Names() const;
  const TTheme& Current() const { return *m_themes[m_current]; }
  QString CurrentName() const { return Current().Name(); }

  QString SetCurrent(const QString& name);
  void Register(std::unique_ptr<TTheme> theme);

 signals:
  void ThemeChanged();

 private:
  TThemeRegistry();
  // The index of the named theme, or -1.
  int IndexOf(const QString& name) const;

  std::vector<std::unique_ptr<TTheme>> m_themes;
  std::size_t m_current = 0;
};

inline const TTheme& CurrentTheme() { return TThemeRegistry::Instance().Current(); }

// The theme named by the setting "Style" becomes current; returns its name.
QString ApplyThemeSetting();
// The current theme's name is stored as "Style".
void StoreThemeSetting();

}  // namespace zelvane
