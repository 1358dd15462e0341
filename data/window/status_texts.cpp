#include "data/window/status_texts.h"

#include <QLocale>

namespace zelvane {

QString FileSizeText(std::int64_t bytes) {
  static const char* const kUnits[] = {"B", "KB", "MB", "GB"};
  if (bytes < 0) bytes = 0;
  double size = static_cast<double>(bytes);
  int divisions = 0;
  while (size > 1024 && divisions < 3) {
    size /= 1024;
    ++divisions;
  }
  const QString number = divisions == 0 ? QString::number(bytes) : QString::number(size, 'f', 1);
  return number + QLatin1Char(' ') + QString::fromLatin1(kUnits[divisions]);
}

}  // namespace zelvane
