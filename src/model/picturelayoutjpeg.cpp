// Picture layout: JPEG files, segment after segment.
#include "model/picturelayoutparts.h"

namespace PictureLayoutParts {

// JPEG: segment after segment, the entropy-coded data of a scan running to
// the next marker, until the end-of-image marker. A file without it ends
// inside its last scan, and the decoder would make up what is missing.
Found jpeg(FileBytes& bytes)
{
    constexpr quint8 EndOfImage = 0xD9, StartOfScan = 0xDA;
    const qint64 size = bytes.size();
    qint64 at = 2;
    for (;;) {
        // Stray bytes before a marker are passed over, as the decoder does.
        at = bytes.indexOf(0xFF, at);
        if (at < 0)
            return cutShort();
        while (has(bytes, at, 1) && u8(bytes, at) == 0xFF)
            ++at;
        if (!has(bytes, at, 1))
            return cutShort();
        const quint8 marker = u8(bytes, at++);
        if (marker == EndOfImage)
            return Found();
        // Markers that stand alone: restarts, the start of image, TEM.
        if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01)
            continue;
        if (!has(bytes, at, 2))
            return cutShort();
        const quint16 length = be16(bytes, at);
        if (length < 2)
            return Found();
        at += length;
        if (at > size)
            return cutShort();
        if (marker != StartOfScan)
            continue;
        // Entropy-coded data: 0xFF is followed by 0 (a data byte), a
        // restart, more 0xFF, or the next marker.
        for (;;) {
            at = bytes.indexOf(0xFF, at);
            if (at < 0)
                return cutShort();
            if (!has(bytes, at, 2))
                return cutShort();
            const quint8 next = u8(bytes, at + 1);
            if (next == 0 || (next >= 0xD0 && next <= 0xD7))
                at += 2;
            else if (next == 0xFF)
                at += 1;
            else
                break;
        }
    }
}

} // namespace PictureLayoutParts
