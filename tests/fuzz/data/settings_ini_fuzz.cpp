// Settings files may be edited by hand or written by other programs: any bytes
// must load without a crash and save back unchanged; what the store writes
// changes only its own keys and reads back to the same values (a second save
// gives the same text).
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/settings/ini_file.h"
#include "data/settings/registry_center.h"

namespace {

bool IsStoreKey(const zelvane::TRegistryCenter& store, const QString& section, const QString& key) {
  for (int i = 0; i < store.Values().Count(); ++i) {
    const zelvane::TKeyValue& item = store.Values().GetItem(i);
    if (item.SubKey().compare(section, Qt::CaseInsensitive) == 0 &&
        item.Name.compare(key, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  zelvane::TIniFile ini;
  ini.LoadFromBytes(bytes);
  if (ini.ToBytes() != bytes) std::abort();
  const QString text = ini.ToText();
  zelvane::TIniFile again;
  again.LoadFromText(text);
  if (again.ToText() != text) std::abort();

  zelvane::TRegistryCenter store;
  store.ReadValues(ini);
  zelvane::TIniFile saved;
  saved.LoadFromBytes(ini.ToBytes());
  store.WriteValues(saved);
  zelvane::TIniFile savedAgain;
  savedAgain.LoadFromBytes(saved.ToBytes());
  for (const QString& section : ini.Sections()) {
    for (const QString& key : ini.Keys(section)) {
      if (IsStoreKey(store, section, key)) continue;
      if (savedAgain.ReadValue(section, key) != ini.ReadValue(section, key)) std::abort();
    }
  }

  zelvane::TIniFile first;
  store.WriteValues(first);
  zelvane::TRegistryCenter reread;
  reread.ReadValues(first);
  zelvane::TIniFile second;
  reread.WriteValues(second);
  zelvane::TRegistryCenter third;
  third.ReadValues(second);
  zelvane::TIniFile last;
  third.WriteValues(last);
  if (last.ToText() != second.ToText()) std::abort();
  return 0;
}
