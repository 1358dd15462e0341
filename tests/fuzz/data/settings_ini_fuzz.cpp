// Settings files may be edited by hand or written by other programs: any text
// must load without a crash, and what the store writes must read back to the
// same values (a second save gives the same text).
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/ini_file.h"
#include "data/registry_center.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelvane::TIniFile ini;
  ini.LoadFromText(QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const QString text = ini.ToText();
  zelvane::TIniFile again;
  again.LoadFromText(text);
  if (again.ToText() != text) std::abort();

  zelvane::TRegistryCenter store;
  store.ReadValues(ini);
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
