#pragma once
#include "widgets/quorvaneui.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUuid>

// The three byte formats the pixel editors exchange through the clipboard and
// drag and drop, each written and read here only. All are big-endian
// QDataStream records; a decoder refuses data shorter than its format.
namespace Payloads {

inline const QString CanvasMimeType = QStringLiteral("quorvane/canvas-anim");
inline const QString TileDragMimeType = QStringLiteral("quorvane/tile-drag-anim");
inline const QString SpriteDragMimeType = QStringLiteral("quorvane/sprite-drag-anim");

// The 24-byte head of a canvas clipboard record; a complete PNG follows it.
struct CanvasRecordHeader
{
    qint32 reserved = 0; // kept, never interpreted
    qint32 imageType = 0; // a Quorvane::Ui::ImageType value
    QUuid paletteId;
};
constexpr int CanvasRecordHeaderSize = 24;

// The header followed by the image saved as PNG. Empty when the image cannot
// be written.
QByteArray encodeCanvasRecord(const CanvasRecordHeader& header, const QImage& image);
// Reads the header; png receives the bytes after it. False when the data is
// shorter than the header.
bool decodeCanvasRecord(const QByteArray& data, CanvasRecordHeader& header, QByteArray& png);

struct TileDrag
{
    qint32 index = 0; // 0-based tile index
    qint32 paletteOffset = 0; // 0..15
};
constexpr int TileDragSize = 8;
QByteArray encodeTileDrag(const TileDrag& drag);
bool decodeTileDrag(const QByteArray& data, TileDrag& drag);

constexpr int SpriteDragSize = 4;
QByteArray encodeSpriteDrag(qint32 index);
bool decodeSpriteDrag(const QByteArray& data, qint32& index);

} // namespace Payloads
