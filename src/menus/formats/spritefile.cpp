/*
 * Moves sprites between a bank and a headerless file of index bytes. Exporting encodes the whole
 * sheet in memory and then hands it to DataFile in one call, while reading takes in the whole file
 * before the caller sees any of it.
 */
#include "menus/formats/spritefile.h"

#include "model/datafile.h"
#include "model/spritebank.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtDebug>

bool SpriteFile::isSpriteFile(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower() == QLatin1String("spr");
}

QByteArray SpriteFile::encode(const SpriteBank& bank)
{
    // The loop below copies one byte a pixel, so a sheet of another depth is first converted to
    // 8-bit indexes.
    const QImage sheet = bank.sheet().format() == QImage::Format_Indexed8
        ? bank.sheet()
        : bank.sheet().convertToFormat(QImage::Format_Indexed8);
    QByteArray bytes;
    bytes.reserve(qsizetype(sheet.width()) * sheet.height());
    for (int y = 0; y < sheet.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(sheet.constScanLine(y)), sheet.width());
    return bytes;
}

FileResult SpriteFile::exportBank(const SpriteBank* bank, const QString& fileName)
{
    if (!bank)
        return FileResult::nothingToDo();
    if (!DataFile::write(fileName, encode(*bank))) {
        qInfo("Failed to save data");
        return FileResult::exportFailed(fileName);
    }
    return FileResult::done();
}

bool SpriteFile::read(const QString& fileName, QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return false;
    // Read at most one byte past the limit, so that a file which grew after
    // its size was taken is refused as well.
    QByteArray data = file.read(MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError || data.size() > MaxFileSize)
        return false;
    // The caller's array is set only here, so it keeps its old content whenever false is returned.
    bytes = data;
    return true;
}
