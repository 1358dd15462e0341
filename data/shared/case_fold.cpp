/*
 * Builds comparison keys by upper-casing a text, then folding it.
 */
#include "data/shared/case_fold.h"

namespace zelvane {

QString FoldCase(const QString& text) {
  return text.toUpper().toCaseFolded();
}

}  // namespace zelvane
