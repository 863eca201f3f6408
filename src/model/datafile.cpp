#include "model/datafile.h"

#include <QSaveFile>

bool DataFile::write(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The bytes sit in the device's buffer until flushed, and commit() does
    // not look at the result of its own flush: a short write (a full disk, a
    // file size limit) would otherwise be renamed over the old file.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
