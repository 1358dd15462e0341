/*
 * Moves the settings in m_values, and the main window's placement, to and from an ini file. A save
 * first loads the file as it stands, changes entries in memory and then replaces the file, so that
 * foreign sections and comments survive. SaveToIniFile writes placement and settings together,
 * while loading them takes two separate calls. Without an owner window the placement steps do
 * nothing and count as success.
 */
#include "data/settings/registry_center.h"

#include <QFile>
#include <QFileInfo>

#include "data/settings/ini_file.h"
#include "data/shared/date_serial.h"

namespace zelvane {

namespace {

const QString kWindowPos = QStringLiteral("WindowPos");

}  // namespace

bool ReplaceIniFile(const TIniFile& ini, const QString& fileName) {
  return ini.ReplaceFile(fileName, TRegistryCenter::BackupCopyName(fileName));
}

TRegistryCenter::TRegistryCenter() {
  SetKey(QStringLiteral("\\SOFTWARE\\Morrowtide Software\\Zelvane"));
  AddProgramSettings(m_values);
}

// Keeps the folder, so the copy lies beside its target and the rename stays within one folder. A
// dot counts only after the last slash: "a.b/Zelvane" gives "a.b/Zelvane.~ini", "a.b/Zelvane.ini"
// the same.
QString TRegistryCenter::BackupCopyName(const QString& fileName) {
  const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const QString base = dot > slash ? fileName.left(dot) : fileName;
  return base + QStringLiteral(".~ini");
}

// The default's type picks the reader, whatever type the current value has. An entry that is
// missing or does not parse leaves the current value alone, so a load overlays the settings and
// does not reset them.
void TRegistryCenter::ReadValues(const TIniFile& ini) {
  for (int i = 0; i < m_values.Count(); ++i) {
    TKeyValue& item = m_values.GetItem(i);
    const QString& section = item.SubKey();
    switch (item.Kind()) {
      case TValueKind::Integer:
        if (const auto v = ini.ReadInteger(section, item.Name)) item.Value = *v;
        break;
      case TValueKind::Boolean:
        if (const auto v = ini.ReadBool(section, item.Name)) item.Value = *v;
        break;
      case TValueKind::Real:
        if (const auto v = ini.ReadFloat(section, item.Name)) {
          // The file holds a date-time as a day number; it is turned back here so that Value keeps
          // the default's type.
          if (item.DefaultValue().typeId() == QMetaType::QDateTime) {
            const QDateTime dt = SerialToDateTime(*v);
            if (dt.isValid()) item.Value = dt;
          } else {
            item.Value = *v;
          }
        }
        break;
      case TValueKind::Text:
        if (const auto v = ini.ReadValue(section, item.Name)) item.Value = *v;
        break;
    }
  }
}

void TRegistryCenter::WriteValues(TIniFile& ini) const {
  for (int i = 0; i < m_values.Count(); ++i) {
    const TKeyValue& item = m_values.GetItem(i);
    const QString& section = item.SubKey();
    switch (item.Kind()) {
      case TValueKind::Integer:
        ini.WriteInteger(section, item.Name,
                         VariantToInt(item.Value).value_or(VariantToInt(item.DefaultValue()).value_or(0)));
        break;
      case TValueKind::Boolean: {
        // Follows the same order as TKeyValues::GetBool, so the file gets what callers read: text
        // "abc" writes the default, text "2" writes true.
        bool value = item.DefaultValue().toBool();
        if (item.Value.typeId() == QMetaType::Bool) {
          value = item.Value.toBool();
        } else if (const auto asInt = VariantToInt(item.Value)) {
          value = *asInt != 0;
        }
        ini.WriteBool(section, item.Name, value);
        break;
      }
      case TValueKind::Real:
        ini.WriteFloat(section, item.Name,
                       VariantToReal(item.Value).value_or(VariantToReal(item.DefaultValue()).value_or(0)));
        break;
      case TValueKind::Text:
        ini.WriteString(section, item.Name, item.Value.toString());
        break;
    }
  }
}

bool TRegistryCenter::LoadFromIniFile(const QString& fileName) {
  TIniFile ini;
  if (!ini.LoadFromFile(fileName)) return false;
  ReadValues(ini);
  return true;
}

bool TRegistryCenter::SaveToIniFile(const QString& fileName) {
  TIniFile ini;
  // Stopping here keeps a file that could not be read from being replaced by one holding just our
  // own entries.
  if (!ini.LoadFromFile(fileName)) return false;
  WriteWindowPos(ini);
  WriteValues(ini);
  return ReplaceIniFile(ini, fileName);
}

void TRegistryCenter::WriteWindowPos(TIniFile& ini) const {
  if (!m_owner) return;
  const TWindowPlacement p = m_owner->Placement();
  ini.WriteBool(kWindowPos, QStringLiteral("Maximized"), p.Maximized);
  // The four numbers already in the file stay, so the last unmaximized bounds are not lost while
  // the window is maximized.
  if (p.Maximized) return;
  ini.WriteInteger(kWindowPos, QStringLiteral("Left"), p.Left);
  ini.WriteInteger(kWindowPos, QStringLiteral("Top"), p.Top);
  ini.WriteInteger(kWindowPos, QStringLiteral("Width"), p.Width);
  ini.WriteInteger(kWindowPos, QStringLiteral("Height"), p.Height);
}

bool TRegistryCenter::LoadWindowPosFromIniFile(const QString& fileName) {
  if (!m_owner) return true;
  TIniFile ini;
  if (!ini.LoadFromFile(fileName)) return false;
  const TWindowPlacement noted = m_owner->Placement();
  TWindowPlacement p = noted;
  const int left = ini.ReadInteger(kWindowPos, QStringLiteral("Left")).value_or(-1);
  const int top = ini.ReadInteger(kWindowPos, QStringLiteral("Top")).value_or(-1);
  const int width = ini.ReadInteger(kWindowPos, QStringLiteral("Width")).value_or(-1);
  const int height = ini.ReadInteger(kWindowPos, QStringLiteral("Height")).value_or(-1);
  // One missing number is enough to keep all four of the owner's, so stored and current bounds are
  // not mixed. The Maximized flag is applied either way.
  const bool incomplete = left == -1 || top == -1 || width == -1 || height == -1;
  if (!incomplete) {
    p.Left = left;
    p.Top = top;
    p.Width = width;
    p.Height = height;
  }
  p.Maximized = ini.ReadBool(kWindowPos, QStringLiteral("Maximized")).value_or(false);
  m_owner->SetPlacement(p);
  // Runs after SetPlacement, as the save asks the owner for its placement anew. The file then gets
  // the bounds in use, or just the flag if the window is maximized.
  if (incomplete) return SaveWindowPosToIniFile(fileName);
  return true;
}

bool TRegistryCenter::SaveWindowPosToIniFile(const QString& fileName) {
  if (!m_owner) return true;
  TIniFile ini;
  if (!ini.LoadFromFile(fileName)) return false;
  WriteWindowPos(ini);
  return ReplaceIniFile(ini, fileName);
}

}  // namespace zelvane
