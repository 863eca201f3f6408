#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// Small picture files made byte by byte, each with what an import must make
// of it under the image reader's default limit of 128 MB: exactly the
// pixels it holds, or a refusal for being cut short, too large, read by
// the image reader into other pixels than it holds, or holding none. Every
// picture that imports is 16 x 16 in Next colours of at most 16, so it is
// two tiles across and down and one sprite.
struct PictureFixture
{
    enum Outcome { Imports, CutShort, TooLarge, Misread, NoPicture, Damaged, HeaderRefused };

    QByteArray name;
    QByteArray bytes;
    Outcome outcome = Imports;
    // The suffix the file must be named with to be read as it is; empty
    // when any will do.
    QString suffix;
    // Imports: the picture the file holds.
    QImage pixels;
    // TooLarge: the size it decodes to and the megabytes that takes.
    QSize size;
    qint64 megabytes = 0;

    // The message an import gives for the file fileName; empty for a
    // picture that imports.
    QString refusal(const QString& fileName) const;
    // The file's name in dir: named `base` with the fixture's suffix, or
    // with `otherwise` when it needs none.
    QString fileIn(const QString& dir, const QString& base, const QString& otherwise) const;
};

QList<PictureFixture> pictureFixtures();

// A PNG whose header announces 1024 x 32767 pixels, just under the limit at
// 32 bits a pixel, and refused: its bit depth and colour type out of range,
// or else its check failing; its image data a few bytes, or as many as the
// tightest compression needs for that size (junk all the same).
QByteArray pngDamagedHeader(bool outOfRange, bool dataEnough);
// 112 bytes that open as no GIF does, to be named .gif; otherwise a GIF of
// a 1024 x 32767 screen.
QByteArray notAGif();

// Little-endian numbers appended to a file's bytes, as BMP and icon headers
// hold them.
namespace PictureBytes {
void le16(QByteArray& bytes, int value);
void le32(QByteArray& bytes, quint32 value);
} // namespace PictureBytes

// Two pictures compared pixel by pixel; empty when they agree, else the
// first difference.
QString pixelDifference(const QImage& expected, const QImage& actual);
