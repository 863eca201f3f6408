/*
 * Turns part of a canvas into a clipboard record and back. Copying crops the image, adds its type
 * and palette id, writes the record and emits copied; pasting checks the record step by step,
 * keeps its contents here and emits pasted. The static read and write halves work on a Content
 * alone, so a record that fails a check leaves the last pasted image in place.
 */
#include "editors/canvas/canvasclipboard.h"

#include "editors/canvas/canvas.h"
#include "editors/canvas/payloads.h"
#include "widgets/quorvaneui.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

CanvasClipboard::CanvasClipboard(Canvas* canvas)
    : QObject(canvas)
    , _canvas(canvas)
{ }

CanvasClipboard::~CanvasClipboard() = default;

QImage CanvasClipboard::pasteImage() const
{
    // Undefined is the type held before the first paste; a record that carries it yields no image
    // either.
    return _imageType == Quorvane::Ui::Undefined ? QImage() : _image;
}

void CanvasClipboard::copyToClipboard()
{
    if (!_canvas)
        return;
    const QImage& image = _canvas->image();
    const QRect rect = _canvas->hasSelection() ? _canvas->selectedRect() : image.rect();
    Content content;
    // A selection covering no pixel copies the whole image.
    content.image = rect.isEmpty() ? image.copy() : image.copy(rect);
    content.imageType = _canvas->imageType();
    content.paletteId = _canvas->imagePalette() ? _canvas->imagePalette()->id() : QUuid();
    writeClipboard(content);
    const auto* action = qobject_cast<const QAction*>(sender());
    // Called directly, the slot has no sending action and reports a plain copy.
    emit copied(action && action->text() == QLatin1String("Cut"));
}

bool CanvasClipboard::pasteFromClipboard()
{
    Content content;
    if (!readClipboard(content))
        return false;
    // Stored before pasted goes out, so its receivers find the new image and type here.
    _reserved = content.reserved;
    _imageType = content.imageType;
    _image = content.image;
    emit pasted(content.paletteId);
    return true;
}

void CanvasClipboard::writeClipboard(const Content& content)
{
    Payloads::CanvasRecordHeader header;
    header.reserved = content.reserved;
    header.imageType = content.imageType;
    header.paletteId = content.paletteId;
    // The clipboard takes ownership of this object, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setData(Payloads::CanvasMimeType, Payloads::encodeCanvasRecord(header, content.image));
    mime->setImageData(content.image);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

namespace {

// The PNG of a record as an 8-bit indexed image, or a null image when it is
// damaged, too large or not indexed.
QImage readIndexedPng(QByteArray png)
{
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Read from the PNG header, before memory for the pixels is spent: 4096 by 4096 passes, 4097
    // by 1 does not.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > CanvasClipboard::MaximumSide
        || size.height() > CanvasClipboard::MaximumSide)
        return QImage();
    QImage image = reader.read();
    switch (image.format()) {
    case QImage::Format_Indexed8:
        return image;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Indexed8);
    // A failed read gives a null image of invalid format, which ends up here as well.
    default:
        return QImage();
    }
}

} // namespace

bool CanvasClipboard::readClipboard(Content& content)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(Payloads::CanvasMimeType))
        return false;
    const QByteArray data = mime->data(Payloads::CanvasMimeType);
    Payloads::CanvasRecordHeader header;
    QByteArray png;
    if (data.isEmpty() || !Payloads::decodeCanvasRecord(data, header, png))
        return false;
    // A type the enumeration does not name cannot be held as one.
    if (header.imageType < Quorvane::Ui::Ula || header.imageType > Quorvane::Ui::Undefined)
        return false;
    const QImage image = readIndexedPng(png);
    if (image.isNull())
        return false;
    // content is written only from here on, once every check has passed.
    content.reserved = header.reserved;
    content.imageType = Quorvane::Ui::ImageType(header.imageType);
    content.paletteId = header.paletteId;
    content.image = image;
    return true;
}
