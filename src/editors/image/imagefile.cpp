#include "editors/image/imagefile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace ImageFile {

namespace {

// JPEG is chosen for its small files and loses colours by design, so the
// loss is the user's choice; every other format must give back what it got.
bool keepsColours(const QByteArray& format)
{
    return format != "jpg" && format != "jpeg";
}

// The first pixel whose colour the written file gives back otherwise (one
// the format cannot hold: a grey or two-colour format), or (-1, -1).
QPoint firstChangedPixel(const QImage& image, const QByteArray& bytes, const QByteArray& format)
{
    const QImage back = QImage::fromData(bytes, format.constData());
    if (back.size() != image.size())
        return QPoint(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != back.pixel(x, y))
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

} // namespace

bool save(const QImage& image, const QString& name, QString* error)
{
    const QByteArray format = QFileInfo(name).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        if (error)
            *error = QCoreApplication::translate("ImageEditor::View",
                                                 "No image format is known for this file name.");
        return false;
    }
    // The whole file is made in memory first, so that what it would change
    // is known before anything on disk is touched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    if (keepsColours(format)) {
        const QPoint changed = firstChangedPixel(image, buffer.data(), format);
        if (changed.x() >= 0) {
            if (error) {
                *error = QCoreApplication::translate(
                             "ImageEditor::View",
                             "The %1 format cannot keep the image's colours: the pixel at x %2, y %3 "
                                   "would change. Nothing was exported.")
                             .arg(QString::fromLatin1(format.toUpper()))
                             .arg(changed.x())
                             .arg(changed.y());
            }
            return false;
        }
    }
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(buffer.data()) != buffer.data().size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ImageFile
