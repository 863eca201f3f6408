#include "editors/animation/dropdecoding.h"

namespace AnimationEditor {

namespace {

// The whole 32-bit values the data holds, then zeros up to the format's size;
// a value cut short reads as 0 rather than as a shifted part of itself.
QByteArray wholeValuesPadded(const QByteArray& data, int formatSize)
{
    const int whole = qMin<qsizetype>(data.size(), formatSize) / 4 * 4;
    QByteArray padded = data.left(whole);
    padded.append(QByteArray(formatSize - whole, '\0'));
    return padded;
}

} // namespace

Payloads::TileDrag decodeTileDrop(const QByteArray& data)
{
    Payloads::TileDrag drag;
    Payloads::decodeTileDrag(wholeValuesPadded(data, Payloads::TileDragSize), drag);
    return drag;
}

qint32 decodeSpriteDrop(const QByteArray& data)
{
    qint32 index = 0;
    Payloads::decodeSpriteDrag(wholeValuesPadded(data, Payloads::SpriteDragSize), index);
    return index;
}

} // namespace AnimationEditor
