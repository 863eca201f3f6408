#pragma once

#include <QCoreApplication>
#include <QString>

class QImageReader;

// How much a picture file may decode into. The image reader refuses to
// allocate a picture above its allocation limit and then reports only that
// it read nothing; the header tells beforehand, so a picture refused for its
// size is named as too large, with its size and the limit.
class PictureLimit
{
    Q_DECLARE_TR_FUNCTIONS(PictureLimit)

public:
    // The bytes the reader would allocate for the picture, from its header
    // (32-bit pixels when the header names no format); 0 when the header
    // gives no size.
    static qint64 decodedBytes(QImageReader& reader);
    // The reader's allocation limit in bytes; 0 when there is none.
    static qint64 limitBytes();
    // Empty when the picture may be read; otherwise the message that says
    // it is too large, naming the reader's file, its size and the limit.
    static QString refusal(QImageReader& reader);
};
