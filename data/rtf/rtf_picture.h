// data/rtf/rtf_picture.h
// TRtfPicture: what a "{\pict ...}" group of rich text holds, as the reader
// collects it: the picture kind, its sizes and its bytes (hex text, or raw
// after "\binN"). Only PNG and JPEG pictures become images; the bytes are
// kept as they are and never decoded here (the document decodes them when it
// is shown), so reading untrusted rich text runs no image decoder.
//
// Sizes: \picw and \pich in pixels, \picwgoal and \pichgoal in twips, \picscalex
// and \picscaley in percent; the size shown is the goal (else the pixels at
// 96 per inch) times the scale, in points, at most kMaxPicturePoints.
// Plain values; nothing here throws.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace zelvane {

enum class TRtfPictureKind { Other, Png, Jpeg };

inline constexpr double kMaxPicturePoints = 20000;

class TRtfPicture {
 public:
  void OnWord(QByteArrayView word, bool hasParameter, std::int32_t parameter);
  void OnHexText(QByteArrayView text);
  void OnBinary(QByteArrayView bytes) { m_data.append(bytes); }

  bool IsImage() const { return m_kind != TRtfPictureKind::Other && !m_data.isEmpty(); }
  TRtfPictureKind Kind() const { return m_kind; }
  const QByteArray& Data() const { return m_data; }
  double WidthPoints() const { return Points(m_goalWidth, m_width, m_scaleX); }
  double HeightPoints() const { return Points(m_goalHeight, m_height, m_scaleY); }

 private:
  static double Points(int goalTwips, int pixels, int scalePercent);

  TRtfPictureKind m_kind = TRtfPictureKind::Other;
  int m_width = 0, m_height = 0, m_goalWidth = 0, m_goalHeight = 0;
  int m_scaleX = 100, m_scaleY = 100;
  QByteArray m_data;
  int m_highNibble = -1;  // a hex digit waiting for its partner
};

}  // namespace zelvane
