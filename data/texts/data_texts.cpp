/*
 * Looks up texts by number, from an installed provider if there is one and otherwise from the
 * siLang_DM table.
 */
#include "data/texts/data_texts.h"

#include "data/texts/data_module_texts.h"

namespace zelvane {

namespace {

// Local to the function, so it is constructed even when another static's initialiser asks first.
TDataTextProvider& Provider() {
  static TDataTextProvider provider;
  return provider;
}

}  // namespace

QString BuiltInDataModuleText(int ids) { return siLang_DM().English(TLocalizedTexts::IdsKey(ids)); }

QString DataModuleText(int ids) {
  if (Provider()) {
    const QString text = Provider()(ids);
    if (!text.isEmpty()) return text;
    // With a provider set, an empty answer to 2 gives "minute" whatever language is loaded,
    // because the current texts are bypassed.
    return BuiltInDataModuleText(ids);
  }
  // The data module's table already falls back to English per text.
  return siLang_DM().Text(ids);
}

void SetDataModuleTextProvider(TDataTextProvider provider) {
  Provider() = std::move(provider);
}

TDurationUnitNames DurationUnitNames() {
  return {DataModuleText(2), DataModuleText(3), DataModuleText(4),
          DataModuleText(5), DataModuleText(6), DataModuleText(51)};
}

}  // namespace zelvane
