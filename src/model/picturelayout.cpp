// Picture layout: a file's kind, from its first bytes, and the reader of
// that kind's structure called for it.
#include "model/picturelayout.h"
#include "model/filebytes.h"
#include "model/picturelayoutparts.h"

#include <QIODevice>
#include <QList>

#include <algorithm>
#include <cctype>
#include <utility>

using namespace PictureLayoutParts;

PictureLayout::Kind PictureLayout::kindOf(QByteArrayView bytes)
{
    if (startsWith(bytes, 0, PngSignature))
        return PictureLayout::Png;
    if (startsWith(bytes, 0, "BM"))
        return PictureLayout::Bmp;
    if (startsWith(bytes, 0, "GIF8"))
        return PictureLayout::Gif;
    if (startsWith(bytes, 0, "\xFF\xD8"))
        return PictureLayout::Jpeg;
    if (startsWith(bytes, 0, QByteArrayView("\0\0\1\0", 4))
        || startsWith(bytes, 0, QByteArrayView("\0\0\2\0", 4)))
        return PictureLayout::Icon;
    // The reader knows a PNM from its first two bytes; one that ends there
    // is a PNM cut short.
    if (has(bytes, 0, 2) && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6'
        && (bytes.size() == 2 || std::isspace(uchar(bytes[2]))))
        return PictureLayout::Pnm;
    // An X bitmap may open with comments, as some writers put their name
    // there, in either form.
    qint64 at = 0;
    for (;;) {
        while (has(bytes, at, 1) && std::isspace(uchar(bytes[at])))
            ++at;
        if (startsWith(bytes, at, "//")) {
            const qint64 end = bytes.indexOf('\n', at);
            if (end < 0)
                break;
            at = end + 1;
            continue;
        }
        if (!startsWith(bytes, at, "/*"))
            break;
        const qint64 close = bytes.sliced(at + 2).indexOf("*/");
        if (close < 0)
            break;
        at += 2 + close + 2;
    }
    if (startsWith(bytes, at, "#define"))
        return PictureLayout::Xbm;
    return PictureLayout::Other;
}

PictureLayout::Kind PictureLayout::kindOfFormat(const QByteArray& format)
{
    static const QList<std::pair<QByteArray, Kind>> kinds = {
        { "png", Png },  { "bmp", Bmp },  { "gif", Gif },  { "jpg", Jpeg }, { "jpeg", Jpeg },
        { "ico", Icon }, { "cur", Icon }, { "pbm", Pnm },  { "pgm", Pnm },  { "ppm", Pnm },
        { "xbm", Xbm },
    };
    const QByteArray name = format.toLower();
    for (const auto& [known, kind] : kinds)
        if (name == known)
            return kind;
    return Other;
}

QByteArray PictureLayout::formatName(Kind kind, QByteArrayView bytes)
{
    switch (kind) {
    case Png:
        return "png";
    case Bmp:
        return "bmp";
    case Gif:
        return "gif";
    case Jpeg:
        return "jpeg";
    case Icon:
        return "ico";
    case Pnm: {
        // The subtype follows the digit, as the reader names it.
        const char digit = has(bytes, 1, 1) ? char(u8(bytes, 1)) : '6';
        return digit == '1' || digit == '4' ? "pbm" : digit == '2' || digit == '5' ? "pgm" : "ppm";
    }
    case Xbm:
        return "xbm";
    case Other:
        break;
    }
    return QByteArray();
}

PictureLayout PictureLayout::of(QByteArrayView bytes, const QSize& announced)
{
    return of(bytes, nullptr, announced);
}

PictureLayout PictureLayout::of(QIODevice* device)
{
    return of(QByteArrayView(), device, QSize());
}

PictureLayout PictureLayout::of(QByteArrayView bytes, QIODevice* device, const QSize& announced)
{
    // Read from a device, the kind is found from the first 4 kB: an X
    // bitmap's leading comments may run past them, so content of no kind
    // followed there may be one.
    constexpr qint64 KindBytes = 4096;
    FileBytes file = device ? FileBytes(device, device->size()) : FileBytes(bytes);
    const qint64 first = device ? std::min(file.size(), KindBytes) : file.size();
    const QByteArrayView head(reinterpret_cast<const char*>(file.at(0, first)), first);
    PictureLayout layout;
    layout._kind = kindOf(head);
    // An X bitmap's values are taken in one pass over all of its bytes.
    if (device && (layout._kind == Xbm || (layout._kind == Other && first < file.size()))) {
        layout._needsWhole = true;
        return layout;
    }
    Found found;
    switch (layout._kind) {
    case Png:
        found = png(file, 0, file.size());
        break;
    case Bmp:
        found = bmp(file);
        break;
    case Gif:
        found = gif(file);
        break;
    case Jpeg:
        found = jpeg(file);
        break;
    case Icon:
        found = icon(file);
        break;
    case Pnm:
        found = pnm(file);
        break;
    case Xbm: {
        PictureLayout xbmLayout = xbm(bytes, announced);
        xbmLayout._kind = Xbm;
        return xbmLayout;
    }
    case Other:
        break;
    }
    layout._size = found.size;
    layout._format = found.format;
    layout._whole = found.whole;
    layout._holdsNoPicture = found.holdsNoPicture;
    layout._skipsPixels = found.skipsPixels;
    layout._readable = found.readable;
    layout._givesPart = found.givesPart;
    layout._givenRect = found.givenRect;
    layout._pngStart = found.pngStart;
    layout._pngLength = found.pngLength;
    layout._pixels = found.pixels;
    layout._needsWhole = found.needsWhole;
    layout._damaged = found.damaged;
    return layout;
}
