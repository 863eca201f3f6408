#pragma once

#include <QImage>

#include "model/palette.h"

// Pictures and colours of the window tests' project fixtures: every tile and
// sprite different from the others, every palette different from the others,
// so that a view showing the wrong one shows it.
namespace FixturePictures {

// 256 colours, starting at a different place of the Next's default colours
// for each `first`, none of the first ones black.
Palette::Entries coloursFrom(int first);

// An 8x8 tile of colours 0 to 15, different for every tile number.
QImage tilePicture(int tile);

// A 16x16 sprite of colours 0 to 15, different for every sprite number.
QImage spritePicture(int sprite);

} // namespace FixturePictures
