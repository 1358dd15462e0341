/*
 * Makes a new random identifier: 32 lowercase hexadecimal digits without braces or dashes.
 */
#include "data/shared/uid.h"

#include <QUuid>

namespace zelvane {

QString NewUID() {
  return QUuid::createUuid().toString(QUuid::Id128).toLower();
}

}  // namespace zelvane
