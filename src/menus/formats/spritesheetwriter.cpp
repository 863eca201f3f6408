#include "menus/formats/spritesheetwriter.h"

#include "model/spritebank.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int S = SpriteBank::SpriteSize;
constexpr int SpriteBytes = S * S;

// The sheet the one-by-one loop would leave before its writes: every
// sprite added after the old sheet's rows makes it 16 rows taller and 16
// pixels wide, with the old rows and colour table kept.
QImage grownSheet(const QImage& old, int added)
{
    const qint64 height = qint64(old.height()) + qint64(added) * S;
    if (height > std::numeric_limits<int>::max())
        return QImage();
    QImage sheet(S, int(height), QImage::Format_Indexed8);
    if (sheet.isNull())
        return sheet;
    sheet.setColorTable(old.colorTable());
    sheet.fill(0);
    const size_t bytes = size_t(std::min(old.bytesPerLine(), sheet.bytesPerLine()));
    for (int y = 0; y < old.height(); ++y)
        std::memcpy(sheet.scanLine(y), old.constScanLine(y), bytes);
    return sheet;
}

} // namespace

bool SpriteSheetWriter::write(SpriteBank& bank, int first, const QByteArray& pixels)
{
    const int oldCount = bank.spriteCount();
    const qint64 count = pixels.size() / SpriteBytes;
    // A bank past MaxSprites could never be saved again.
    if (first < 0 || first > oldCount || first + count > std::max(oldCount, SpriteBank::MaxSprites))
        return false;
    if (count == 0)
        return true;

    QImage sheet = bank.sheet().format() == QImage::Format_Indexed8
        ? bank.sheet()
        : bank.sheet().convertToFormat(QImage::Format_Indexed8);
    const int added = int(std::max<qint64>(0, first + count - oldCount));
    if (added > 0)
        sheet = grownSheet(sheet, added);
    if (sheet.isNull())
        return false;

    const int columns = std::min(S, sheet.width());
    const char* source = pixels.constData();
    for (qint64 k = 0; k < count; ++k) {
        for (int y = 0; y < S; ++y)
            std::memcpy(sheet.scanLine(int((first + k) * S + y)), source + k * SpriteBytes + y * S,
                        size_t(columns));
    }
    bank.writeSheet(sheet);

    for (qint64 k = 0; k < count; ++k) {
        const int index = int(first + k);
        if (index >= oldCount)
            emit bank.countChanged();
        emit bank.imageChanged(index);
    }
    return true;
}
