/*
 * Collects the words and data of one picture group into a kind, sizes and bytes; the shown size is
 * worked out only when asked for, so the size words may come in any order.
 */
#include "data/rtf/rtf_picture.h"

#include <algorithm>

namespace zelvane {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int Size(bool hasParameter, std::int32_t parameter) {
  // A missing or negative size becomes 0, which counts as not given.
  return hasParameter ? std::clamp<std::int32_t>(parameter, 0, 1'000'000) : 0;
}

}  // namespace

void TRtfPicture::OnWord(QByteArrayView word, bool hasParameter, std::int32_t parameter) {
  if (word == "pngblip") {
    m_kind = TRtfPictureKind::Png;
  } else if (word == "jpegblip") {
    m_kind = TRtfPictureKind::Jpeg;
  } else if (word == "emfblip" || word == "wmetafile" || word == "dibitmap" || word == "wbitmap" ||
             word == "macpict" || word == "pmmetafile") {
    m_kind = TRtfPictureKind::Other;
  } else if (word == "picw") {
    m_width = Size(hasParameter, parameter);
  } else if (word == "pich") {
    m_height = Size(hasParameter, parameter);
  } else if (word == "picwgoal") {
    m_goalWidth = Size(hasParameter, parameter);
  } else if (word == "pichgoal") {
    m_goalHeight = Size(hasParameter, parameter);
  } else if (word == "picscalex") {
    m_scaleX = hasParameter ? std::clamp<std::int32_t>(parameter, 1, 1000) : 100;
  } else if (word == "picscaley") {
    m_scaleY = hasParameter ? std::clamp<std::int32_t>(parameter, 1, 1000) : 100;
  }
}

void TRtfPicture::OnHexText(QByteArrayView text) {
  for (char c : text) {
    const int value = HexValue(c);
    if (value < 0) continue;  // blanks and stray characters between the digits
    // The half byte outlives the call: "4" at the end of one run and "1" at the start of the next
    // give 0x41.
    if (m_highNibble < 0) {
      m_highNibble = value;
    } else {
      m_data.append(static_cast<char>(m_highNibble * 16 + value));
      m_highNibble = -1;
    }
  }
}

double TRtfPicture::Points(int goalTwips, int pixels, int scalePercent) {
  // A goal of 1440 twips gives 72 pt, and so do 96 pixels without a goal; a scale of 50 makes
  // either 36 pt.
  const double points = goalTwips > 0 ? goalTwips / 20.0 : pixels * 0.75;
  return std::min(points * scalePercent / 100.0, kMaxPicturePoints);
}

}  // namespace zelvane
