#pragma once

#include <QImage>
#include <QPointer>

class Palette;

// A picture brought into one 16x16 sprite of a palette.
namespace SpritePicture {

// The picture's top-left 16x16 pixels over opaque black (a smaller picture
// leaves black around it), snapped to Next colours and mapped to the nearest
// entries of the palette. Null for a null picture or without a palette.
QImage fromPicture(const QImage& picture, QPointer<Palette> palette);

} // namespace SpritePicture
