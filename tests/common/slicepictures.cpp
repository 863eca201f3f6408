/*
 * Builds RGB32 pictures in which 8x8 blocks recur in other orientations, one from fixed shapes and
 * one from seeded random pixels. Both take their colours from colourOf and turn their blocks with
 * oriented. The random picture depends only on its arguments, so the same seed repeats it.
 */
#include "common/slicepictures.h"

#include "model/nximage.h"

#include <QList>
#include <QRandomGenerator>

#include <functional>

QRgb SlicePictures::colourOf(int n)
{
    // The multipliers are odd, so each channel alone tells 256 consecutive numbers apart, while
    // numbers 256 apart share a colour. For example, 1 gives (42, 107, 85).
    return qRgb((n * 37 + 5) & 0xFF, (n * 91 + 16) & 0xFF, (n * 53 + 32) & 0xFF);
}

QImage SlicePictures::oriented(const QImage& block, int transform)
{
    // The flags are not passed in bit order: bit 2 is followed by bit 0, then bit 1, so code 5
    // passes true, true, false.
    return NxImage::transformed(block, (transform & 4) != 0, (transform & 1) != 0, (transform & 2) != 0);
}

QByteArray SlicePictures::bytesOf(const QImage& image)
{
    QByteArray bytes;
    // Scan lines are padded to a multiple of four bytes: a row 5 pixels wide occupies 8 bytes, of
    // which 5 are copied.
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width());
    return bytes;
}

// A picture of blocks drawn from a few shapes, symmetric ones among them,
// each shown in every orientation, plus random blocks.
QImage SlicePictures::symmetricPicture()
{
    QList<QRgb> colours;
    for (int i = 0; i < 5; ++i)
        colours << colourOf(i);
    QList<QImage> shapes;
    const auto shape = [&](const std::function<int(int, int)>& value) {
        QImage block(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                block.setPixel(x, y, colours[value(x, y) % colours.size()]);
        shapes << block;
    };
    shape([](int, int) { return 0; }); // uniform
    shape([](int x, int y) { return qMin(x, 7 - x) + y; }); // left-right symmetric
    shape([](int x, int y) { return x + qMin(y, 7 - y); }); // top-bottom symmetric
    shape([](int x, int y) { return qMin(x, 7 - x) + qMin(y, 7 - y); }); // all four mirror ways
    shape([](int x, int y) { return x == y ? 1 : (x < y ? 2 : 3); }); // diagonal symmetric
    shape([](int x, int y) { return (x * 3 + y * 5) % 4; }); // no symmetry
    shape([](int x, int y) { // the same after a quarter turn, but not mirrored
        // The least index among the four places a pixel visits under quarter turns stands for all
        // of them. (1, 0) goes to (7, 1), (6, 7) and (0, 6), with indices 1, 15, 62 and 48, so all
        // four get 1.
        int least = x + 8 * y;
        for (int k = 0, px = x, py = y; k < 3; ++k) {
            const int turnedX = 7 - py;
            py = px;
            px = turnedX;
            least = qMin(least, px + 8 * py);
        }
        return least;
    });
    QImage picture(8 * 8, 8 * shapes.size(), QImage::Format_RGB32);
    for (int s = 0; s < shapes.size(); ++s)
        for (int t = 0; t < 8; ++t) {
            // Steps of 3 modulo 8 reach all eight codes, and s shifts the start: row 1 begins 1,
            // 4, 7, 2.
            const QImage block = oriented(shapes[s], (t * 3 + s) % 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    picture.setPixel(t * 8 + x, s * 8 + y, block.pixel(x, y));
        }
    return picture;
}

QImage SlicePictures::randomPicture(int width, int height, int colours, int repeatPercent, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, colourOf(int(random.bounded(colours))));
    // Overwrite some blocks with orientations of earlier ones.
    for (int by = 0; by + 8 <= height; by += 8) {
        for (int bx = 0; bx + 8 <= width; bx += 8) {
            if (int(random.bounded(100)) >= repeatPercent || (bx == 0 && by == 0))
                continue;
            // Counts whole blocks in reading order: with width 32, the block at (16, 8) has index
            // 6 and draws from 0 to 5; 5 lies at (8, 8).
            const int earlier = int(random.bounded((by / 8) * (width / 8) + bx / 8));
            const int ex = (earlier % (width / 8)) * 8, ey = (earlier / (width / 8)) * 8;
            const QImage block = oriented(picture.copy(ex, ey, 8, 8), int(random.bounded(8)));
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    picture.setPixel(bx + x, by + y, block.pixel(x, y));
        }
    }
    return picture;
}
