// ui/controls/button_geometry.h
// Where the themed button puts its image and caption, and the size it takes
// with AutoSize. Plain arithmetic on the caption's extent (TW × TH), the image
// size (IW × IH) and the spacing S between them; halves round toward zero.
//
// AutoSize:
//   no image            TW + 12            × TH + 12
//   image left or right TW + IW + S + 12   × max(TH, IH) + 12
//   image above, below  max(TW, IW) + 12   × TH + IH + S + 12
//
// Placement in a button W × H: without an image the caption fills the
// button less 3 pixels on each side; with one, image and caption are centred
// together, the image on the side the layout names.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace zelvane {

enum class TGlyphLayout { glyLeft, glyRight, glyTop, glyBottom };

// imageSize is empty when there is no image to show.
QSize ButtonAutoSize(QSize caption, QSize imageSize, int spacing, TGlyphLayout layout);

struct TGlyphPlacement {
  QRect image;    // empty without an image
  QRect caption;  // the caption is drawn in here
};

TGlyphPlacement PlaceGlyphAndCaption(QSize button, QSize caption, QSize imageSize, int spacing,
                                     TGlyphLayout layout);

}  // namespace zelvane
