/*
 * Keeps icons in a vector whose positions are their indexes, and emits Changed once the data is
 * updated, so a slot reads the new state. An unchanged size, an index outside the list or clearing
 * an empty list emits nothing.
 */
#include "ui/controls/image_list.h"

namespace zelvane {

TImageList::TImageList(QSize imageSize, QObject* parent) : QObject(parent), m_imageSize(imageSize) {}

void TImageList::SetImageSize(QSize size) {
  if (size == m_imageSize) return;
  m_imageSize = size;
  emit Changed();
}

int TImageList::Add(const QIcon& image) {
  m_images.push_back(image);
  emit Changed();
  return Count() - 1;
}

void TImageList::Replace(int index, const QIcon& image) {
  if (!Contains(index)) return;
  m_images[static_cast<std::size_t>(index)] = image;
  emit Changed();
}

void TImageList::Clear() {
  if (m_images.empty()) return;
  m_images.clear();
  emit Changed();
}

QIcon TImageList::Image(int index) const {
  return Contains(index) ? m_images[static_cast<std::size_t>(index)] : QIcon();
}

}  // namespace zelvane
