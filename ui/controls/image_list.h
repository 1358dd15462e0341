// ui/controls/image_list.h
// TImageList: images of one size kept in a numbered list, our stand-in for
// the class library's image list, which themed buttons and toolbars share.
// A control holds the list it shows by a QPointer: a list that goes away
// leaves the control without images. Changed is emitted after every change of
// the images or their size, so the controls showing them can repaint and
// size themselves again.
// Threads: user-interface thread only.
#pragma once

#include <QIcon>
#include <QObject>
#include <QSize>
#include <vector>

namespace zelvane {

class TImageList : public QObject {
  Q_OBJECT

 public:
  explicit TImageList(QSize imageSize = {16, 16}, QObject* parent = nullptr);

  QSize ImageSize() const { return m_imageSize; }
  void SetImageSize(QSize size);
  int Count() const { return static_cast<int>(m_images.size()); }
  // Returns the new image's index.
  int Add(const QIcon& image);
  void Replace(int index, const QIcon& image);
  void Clear();
  // The image at index, or a null icon outside the list.
  QIcon Image(int index) const;
  bool Contains(int index) const { return index >= 0 && index < Count(); }

 signals:
  void Changed();

 private:
  QSize m_imageSize;
  std::vector<QIcon> m_images;
};

}  // namespace zelvane
