#pragma once

#include <QByteArray>

#include "editors/canvas/payloads.h"

namespace AnimationEditor {

// What a tile or sprite drop writes into a frame cell. Another program can
// start a drag in these formats, so a payload may be shorter than its format:
// every value the payload does not hold completely reads as 0, as a stream
// read past its end does.
Payloads::TileDrag decodeTileDrop(const QByteArray& data);
qint32 decodeSpriteDrop(const QByteArray& data);

} // namespace AnimationEditor
