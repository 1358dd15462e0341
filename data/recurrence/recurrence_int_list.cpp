/*
 * Lookups are linear scans of the stored integers, and a comma text is parsed in full before it
 * replaces them.
 */
#include "data/recurrence/recurrence_int_list.h"

#include <algorithm>

#include "data/recurrence/recurrence_date_time.h"
#include "platform/exception.h"

namespace zelvane::planrecurr {

bool TIntList::Contains(int value) const {
  return IndexOf(value) >= 0;
}

int TIntList::IndexOf(int value) const {
  const auto it = std::find(m_items.begin(), m_items.end(), value);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

void TIntList::SetCommaText(const QString& text) {
  std::vector<int> parsed;
  // Splitting an empty text still yields one empty piece, so blank text has to bypass the loop to
  // give an empty list.
  if (!text.trimmed().isEmpty()) {
    for (const QString& piece : text.split(QLatin1Char(','))) {
      const std::optional<int> value = TextToInt(piece);
      if (!value) throw platform::EConvertError("'" + piece.toStdString() + "' is not a valid integer value");
      parsed.push_back(*value);
    }
  }
  // Reached only when every piece converted; Cursor keeps its old value.
  m_items = std::move(parsed);
}

}  // namespace zelvane::planrecurr
