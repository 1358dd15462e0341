// ui/controls/themed_progress_bar.h
// TzqTBXProgressBar: a progress bar painted by the current theme: a hot
// frame around the toolbar background, the filled part as a hot button face
// (or, Chunked, as 10-pixel blocks 11 pixels apart) and the text centred over
// it. The value rules are TProgressValue's (progress_value.h): the position
// stays within Min..Max when set; the text shows the percentage or the
// position with a prefix and suffix, or nothing without ShowPosText.
// Every setter stores a changed value and repaints. 169 × 25 when made; never
// smaller than its text needs.
// Threads: user-interface thread only.
#pragma once

#include <QImage>
#include <QWidget>

#include "ui/controls/progress_value.h"

namespace zelvane {

class TzqTBXProgressBar : public QWidget {
  Q_OBJECT

 public:
  explicit TzqTBXProgressBar(QWidget* parent = nullptr);

  static constexpr QSize kCreatedSize{169, 25};

  int Max() const { return m_value.max; }
  void SetMax(int max);
  int Min() const { return m_value.min; }
  void SetMin(int min);
  int Position() const { return m_value.position; }
  void SetPosition(int position);
  bool Percentage() const { return m_value.percentage; }
  void SetPercentage(bool on);
  bool ShowPosText() const { return m_value.showPosText; }
  void SetShowPosText(bool on);
  QString PosTextPrefix() const { return m_value.prefix; }
  void SetPosTextPrefix(const QString& prefix);
  QString PosTextSuffix() const { return m_value.suffix; }
  void SetPosTextSuffix(const QString& suffix);
  bool Chunked() const { return m_chunked; }
  void SetChunked(bool on);

  const TProgressValue& Value() const { return m_value; }
  // The text shown now (empty without ShowPosText).
  QString Text() const { return m_value.Text(); }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  template <typename T>
  void Store(T& field, const T& value);
  void RebuildChunkImage();

  TProgressValue m_value;
  bool m_chunked = false;
  QImage m_chunkImage;
};

}  // namespace zelvane
