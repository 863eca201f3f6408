#pragma once

#include <QByteArray>
#include <QImage>

// Picture files of forms the fixture's own helpers do not write, made byte
// by byte from a picture.
namespace PictureForms {

// An X pixmap of the picture as netpbm's ppmtoxpm writes one: two
// characters a pixel and a comment before each part, its table listing
// `colours` colours in all, those the picture has first; one of the rest
// "None" where `withNone`.
QByteArray manyColourXpm(const QImage& picture, int colours, bool withNone);

// An uncompressed 32-bit BMP of the opaque picture whose header of
// `infoSize` bytes (108 or 124) gives colour masks and an alpha mask.
QByteArray bmp32WithAlphaMask(const QImage& picture, int infoSize);

// The icon with the first directory entry's field at `at` (from the
// entry's start) of `size` bytes set to `value`.
QByteArray withIconEntryField(QByteArray icon, int at, int size, quint32 value);

} // namespace PictureForms
