/*
 * Fills reminder and status lists and maps a status name back to its index.
 */
#include "data/shared/control_lists.h"

#include "data/texts/data_texts.h"

namespace zelvane {

std::array<QString, 5> StatusNames = {QStringLiteral("Active"), QStringLiteral("Inactive"),
                                      QStringLiteral("Delegated"), QStringLiteral("Deferred"),
                                      QStringLiteral("Completed")};

// Text 25 is the zero entry; 26 to 39 are the 14 lead times.
void FillReminderList(QStringList& strings, bool withZero) {
  strings.clear();
  for (int ids = withZero ? 25 : 26; ids <= 39; ++ids) strings << DataModuleText(ids);
}

void FillStatusList(QStringList& strings) {
  strings.clear();
  for (const QString& name : StatusNames) strings << name;
}

// The match is exact, case included, so unknown text reads as the first status.
int StatusIndexFromName(const QString& text) {
  for (std::size_t i = 0; i < StatusNames.size(); ++i) {
    if (StatusNames[i] == text) return static_cast<int>(i);
  }
  return 0;
}

}  // namespace zelvane
