#pragma once

#include <QByteArray>
#include <QList>

// A GIF frame's colour indexes coded as its image data holds them, for a
// code size of two bits (four colours), from the clear code to the end code.
namespace GifCodes {

// Each pixel after a clear code, so that codes stay three bits wide.
QByteArray pixelByPixel(const QList<int>& indexes);
// As GIF writers code them, the table growing and its codes widening.
QByteArray byStrings(const QList<int>& indexes);

} // namespace GifCodes
