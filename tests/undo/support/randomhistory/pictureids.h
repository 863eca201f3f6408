#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPair>

namespace History {

// Picture numbers for pixel contents: equal pixels, equal number.
class PictureIds
{
public:
    int of(const QImage& image, int firstRow = 0, int rows = -1)
    {
        if (rows < 0)
            rows = image.height();
        // Any write access to an image changes its cache key, so a key seen
        // before names the same pixels.
        const auto known = _byCacheKey.constFind({ image.cacheKey(), firstRow });
        if (known != _byCacheKey.cend())
            return known.value();
        const int id = ofPixels(image, firstRow, rows);
        _byCacheKey.insert({ image.cacheKey(), firstRow }, id);
        return id;
    }

private:
    int ofPixels(const QImage& image, int firstRow, int rows)
    {
        QByteArray bytes;
        const int lineBytes = image.width() * image.depth() / 8;
        bytes.reserve(lineBytes * rows + 8);
        bytes.append(char(image.width())).append(char(rows));
        for (int y = firstRow; y < firstRow + rows; ++y)
            bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), lineBytes);
        const auto found = _ids.constFind(bytes);
        if (found != _ids.cend())
            return found.value();
        const int id = int(_ids.size());
        _ids.insert(bytes, id);
        return id;
    }

    QHash<QByteArray, int> _ids;
    QHash<QPair<qint64, int>, int> _byCacheKey;
};

} // namespace History
