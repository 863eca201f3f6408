/*
 * Turns a picture's pixels into the bytes of an XPM or BMP file, and patches one field of an
 * icon's directory, all in memory. The XPM writer builds its text with the two helpers below,
 * while the BMP writer takes its little-endian numbers from PictureBytes. Colour counts, header
 * sizes and field positions are used as given, so callers must keep them in range.
 */
#include "common/pictureforms.h"

#include <QHash>
#include <QList>

#include "common/picturefixture.h"

namespace {

constexpr char Alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int AlphabetSize = sizeof Alphabet - 1;

// Two base-62 digits, the high one first: 0 gives "aa" and 63 gives "bb". The index must stay
// below 3844 (62 x 62), where the first digit runs out of characters.
QByteArray code(int index)
{
    return QByteArray(1, Alphabet[index / AlphabetSize]) + Alphabet[index % AlphabetSize];
}

QByteArray quoted(const QByteArray& text, bool last = false)
{
    return '"' + text + (last ? "\"\n" : "\",\n");
}

} // namespace

// Pixel codes are positions in the colour table, so `colours` must cover the picture's distinct
// colours, plus one more with `withNone`, as "None" takes the last entry's place.
QByteArray PictureForms::manyColourXpm(const QImage& picture, int colours, bool withNone)
{
    QList<QRgb> table;
    QHash<QRgb, int> indexes;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb colour = picture.pixel(x, y);
            if (!indexes.contains(colour)) {
                indexes.insert(colour, int(table.size()));
                table.append(colour);
            }
        }
    }
    QByteArray bytes("/* XPM */\nstatic char *noname[] = {\n/* width height ncolors chars_per_pixel */\n");
    bytes += quoted(QByteArray::number(picture.width()) + ' ' + QByteArray::number(picture.height()) + ' '
                    + QByteArray::number(colours) + " 2");
    bytes += "/* colors */\n";
    for (int i = 0; i < colours; ++i) {
        // Colours the picture does not use, all different.
        const QRgb colour = i < table.size() ? table.at(i) : qRgb(i % 256, (i * 7) % 256, 128 + i / 256);
        // The mask drops the alpha byte, which would make eight digits, and the padding keeps six
        // for dark colours.
        const QByteArray name = withNone && i == colours - 1
            ? QByteArray("None")
            : '#' + QByteArray::number(colour & 0xFFFFFF, 16).rightJustified(6, '0');
        bytes += quoted(code(i) + " c " + name);
    }
    bytes += "/* pixels */\n";
    for (int y = 0; y < picture.height(); ++y) {
        QByteArray line;
        for (int x = 0; x < picture.width(); ++x)
            line += code(indexes.value(picture.pixel(x, y)));
        bytes += quoted(line, y + 1 == picture.height());
    }
    return bytes + "};\n";
}

QByteArray PictureForms::bmp32WithAlphaMask(const QImage& picture, int infoSize)
{
    using PictureBytes::le16;
    using PictureBytes::le32;
    QByteArray pixels;
    // A positive height in the header means rows run from the bottom up. At four bytes a pixel
    // they need no padding.
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb colour = picture.pixel(x, y);
            pixels.append(char(qBlue(colour)));
            pixels.append(char(qGreen(colour)));
            pixels.append(char(qRed(colour)));
            pixels.append(char(qAlpha(colour)));
        }
    }
    // For 108 bytes the pixels start at 122, so a 16 x 16 picture makes a file of 122 + 1024 =
    // 1146 bytes.
    const int offset = 14 + infoSize;
    QByteArray bytes("BM");
    le32(bytes, quint32(offset + pixels.size()));
    le32(bytes, 0);
    le32(bytes, quint32(offset));
    le32(bytes, quint32(infoSize));
    le32(bytes, quint32(picture.width()));
    le32(bytes, quint32(picture.height()));
    le16(bytes, 1);
    le16(bytes, 32);
    le32(bytes, 0); // no compression
    le32(bytes, quint32(pixels.size()));
    le32(bytes, 2835);
    le32(bytes, 2835);
    le32(bytes, 0);
    le32(bytes, 0);
    // Red, green, blue, alpha: read as a little-endian number, the bytes appended above fit these
    // masks. They bring the header to 56 bytes, the least `infoSize` can be.
    for (const quint32 mask : { 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u })
        le32(bytes, mask);
    // Colour space, end points and gamma; for 124 bytes, intent and profile.
    bytes.append(QByteArray(infoSize - 56, '\0'));
    return bytes + pixels;
}

// The directory's own header takes six bytes, so `at` 8 with `size` 4 and value 0x0102 puts 02 01
// 00 00 at bytes 14 to 17. The icon is taken by value, so the caller's array keeps its bytes.
QByteArray PictureForms::withIconEntryField(QByteArray icon, int at, int size, quint32 value)
{
    constexpr int Entry = 6;
    for (int i = 0; i < size; ++i)
        icon[Entry + at + i] = char((value >> (8 * i)) & 0xFF);
    return icon;
}
