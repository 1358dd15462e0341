#include "data/window/toolbar_layout.h"

#include <QSet>

namespace zelvane {

namespace {

const QString kSection = QStringLiteral("\\Toolbars");
const QString kShortcutsSection = QStringLiteral("\\Toolbars\\Shortcuts");
const QStringList kAreas{QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Left"),
                         QStringLiteral("Right")};

QString ToolbarSection(const QString& name) { return kSection + QLatin1Char('\\') + name; }

bool IsPlainName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    if (!c.isLetterOrNumber() && c != QLatin1Char('_')) return false;
  }
  return true;
}

}  // namespace

const TToolbarState* TToolbarLayout::Find(const QString& name) const {
  for (const TToolbarState& toolbar : Toolbars) {
    if (toolbar.Name == name) return &toolbar;
  }
  return nullptr;
}

std::optional<TToolbarLayout> ReadToolbarLayout(const TIniFile& file) {
  const std::optional<QString> order = file.ReadValue(kSection, QStringLiteral("Order"));
  if (!order) return std::nullopt;
  TToolbarLayout layout;
  if (file.ValueExists(kSection, QStringLiteral("LargeImages"))) {
    const std::optional<bool> large = file.ReadBool(kSection, QStringLiteral("LargeImages"));
    if (!large) return std::nullopt;
    layout.LargeImages = *large;
  }
  QSet<QString> seen;
  for (const QString& rawName : order->split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString name = rawName.trimmed();
    if (!IsPlainName(name) || seen.contains(name)) return std::nullopt;
    seen.insert(name);
    const QString section = ToolbarSection(name);
    if (!file.SectionExists(section)) return std::nullopt;
    TToolbarState toolbar;
    toolbar.Name = name;
    toolbar.Visible = file.ReadBool(section, QStringLiteral("Visible")).value_or(true);
    toolbar.Area = file.ReadString(section, QStringLiteral("Area"), QStringLiteral("Top"));
    if (!kAreas.contains(toolbar.Area)) return std::nullopt;
    toolbar.Break = file.ReadBool(section, QStringLiteral("Break")).value_or(false);
    toolbar.TextMode = file.ReadInteger(section, QStringLiteral("TextMode")).value_or(0);
    if (toolbar.TextMode < 0 || toolbar.TextMode > 3) return std::nullopt;
    for (const QString& item : file.ReadString(section, QStringLiteral("Items"), {}).split(QLatin1Char(','),
                                                                                          Qt::SkipEmptyParts)) {
      const QString trimmed = item.trimmed();
      if (trimmed != kToolbarSeparator && !IsPlainName(trimmed)) return std::nullopt;
      toolbar.Items.append(trimmed);
    }
    layout.Toolbars.push_back(std::move(toolbar));
  }
  if (layout.Toolbars.empty()) return std::nullopt;
  for (const auto& [key, value] : file.ReadSection(kShortcutsSection)) {
    const std::optional<int> code = TIniFile::TextToInteger(value);
    if (!IsPlainName(key) || !code || *code < 0 || *code > 0xFFFF) continue;  // one bad line costs only itself
    layout.Shortcuts[key] = *code;
  }
  return layout;
}

void WriteToolbarLayout(TIniFile& file, const TToolbarLayout& layout) {
  // Sections of toolbars no longer listed go too.
  for (const QString& section : file.Sections()) {
    if (section.startsWith(kSection, Qt::CaseInsensitive)) file.EraseSection(section);
  }
  QStringList order;
  for (const TToolbarState& toolbar : layout.Toolbars) order.append(toolbar.Name);
  file.WriteString(kSection, QStringLiteral("Order"), order.join(QLatin1Char(',')));
  file.WriteBool(kSection, QStringLiteral("LargeImages"), layout.LargeImages);
  for (const TToolbarState& toolbar : layout.Toolbars) {
    const QString section = ToolbarSection(toolbar.Name);
    file.WriteBool(section, QStringLiteral("Visible"), toolbar.Visible);
    file.WriteString(section, QStringLiteral("Area"), toolbar.Area);
    file.WriteBool(section, QStringLiteral("Break"), toolbar.Break);
    file.WriteInteger(section, QStringLiteral("TextMode"), toolbar.TextMode);
    file.WriteString(section, QStringLiteral("Items"), toolbar.Items.join(QLatin1Char(',')));
  }
  TIniFile::TEntries shortcuts;
  for (const auto& [name, code] : layout.Shortcuts) shortcuts.emplace_back(name, QString::number(code));
  if (!shortcuts.empty()) file.WriteSection(kShortcutsSection, shortcuts);
}

}  // namespace zelvane
