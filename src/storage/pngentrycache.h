#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

// The PNG bytes of the image entries a save wrote, each kept beside the image
// it was encoded from, so that the next save encodes only the images that
// changed: encoding is most of what a save does beside compressing the
// archive. An image that stores as its kept one did (the same format, size,
// colour table, metadata and pixel bytes) takes the kept bytes, which the
// encoder would write again byte for byte.
//
// A kept image shares its pixels with the project (as the saved content the
// shell keeps does), so an edit after the save copies them once.
class PngEntryCache
{
public:
    // The entry's bytes as ProjectFile::encodePng gives them for the image.
    QByteArray encode(const QString& entry, const QImage& image, bool* ok = nullptr);
    // Forgets every entry that was not asked for since the last call, so that
    // the images of removed items are not held on to.
    void dropUnused();
    void clear() { _kept.clear(); }
    qsizetype size() const { return _kept.size(); }

private:
    struct Kept
    {
        QImage image;
        QByteArray bytes;
        bool used = false;
    };
    QHash<QString, Kept> _kept;
};
