/*
 * Computes palettes and indexed pictures from plain arithmetic on a number, so the same number
 * gives the same result in every run.
 */
#include "shell/support/fixturepictures.h"

namespace FixturePictures {

Palette::Entries coloursFrom(int first)
{
    Palette::Entries entries;
    // The index stays within 1 to 255, so default entry 0 is not used. With first 0, entry 0 takes
    // 255 and entry 1 takes 248.
    for (int i = 0; i < Palette::EntryCount; ++i)
        entries[size_t(i)] = Palette::defaultEntry(255 - ((i * 7 + first) % 255));
    return entries;
}

QImage tilePicture(int tile)
{
    QImage image(8, 8, QImage::Format_Indexed8);
    // An indexed image needs its colour table sized before setPixel() accepts an index.
    image.setColorCount(256);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, uint((x * (tile + 1) + y + tile) % 16));
    return image;
}

QImage spritePicture(int sprite)
{
    QImage image(16, 16, QImage::Format_Indexed8);
    image.setColorCount(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, uint((x / 2 + y * (sprite + 2)) % 16));
    return image;
}

} // namespace FixturePictures
