#include "storage/pngentrycache.h"

#include "storage/projectfile.h"

namespace {

// One cache key is one unchanged image: the kept copy shares the image's
// data, so any change made since copied it under a new key.
bool storesAlike(const QImage& kept, const QImage& image)
{
    return kept.cacheKey() == image.cacheKey() || ProjectFile::storesAlike(kept, image);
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
