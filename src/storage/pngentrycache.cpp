#include "storage/pngentrycache.h"

#include <QColorSpace>

#include "storage/projectfile.h"

namespace {

// Whatever the PNG writer reads of an image besides its pixels.
bool sameMetadata(const QImage& a, const QImage& b)
{
    if (a.format() != b.format() || a.size() != b.size() || a.offset() != b.offset()
        || a.dotsPerMeterX() != b.dotsPerMeterX() || a.dotsPerMeterY() != b.dotsPerMeterY()
        || a.colorSpace() != b.colorSpace() || a.colorTable() != b.colorTable()
        || a.textKeys() != b.textKeys())
        return false;
    for (const QString& key : a.textKeys()) {
        if (a.text(key) != b.text(key))
            return false;
    }
    return true;
}

// One cache key is one unchanged image: the kept copy shares the image's
// data, so any change made since copied it under a new key. Pixels compared
// as bytes include the unused bits of a row's last byte, which the writer
// stores too.
bool storesAlike(const QImage& kept, const QImage& image)
{
    return kept.cacheKey() == image.cacheKey()
        || (sameMetadata(kept, image) && ProjectFile::samePixels(kept, image));
}

} // namespace

QByteArray PngEntryCache::encode(const QString& entry, const QImage& image, bool* ok)
{
    const auto it = _kept.find(entry);
    if (it != _kept.end() && storesAlike(it->image, image)) {
        it->used = true;
        if (ok)
            *ok = true;
        return it->bytes;
    }
    bool encoded = false;
    const QByteArray bytes = ProjectFile::encodePng(image, &encoded);
    if (encoded)
        _kept.insert(entry, Kept { image, bytes, true });
    else if (it != _kept.end())
        _kept.erase(it);
    if (ok)
        *ok = encoded;
    return bytes;
}

void PngEntryCache::dropUnused()
{
    for (auto it = _kept.begin(); it != _kept.end();) {
        if (!it->used) {
            it = _kept.erase(it);
        } else {
            it->used = false;
            ++it;
        }
    }
}
