#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

// How much a picture file may decode into. The image reader refuses to
// allocate a picture above its allocation limit and then reports only that
// it read nothing; the size is known beforehand, so a picture refused for
// its size is named as too large, with its size and the limit.
class PictureLimit
{
    Q_DECLARE_TR_FUNCTIONS(PictureLimit)

public:
    // The bytes the reader counts against its limit for a picture of that
    // size decoded into that format: never less than 32 bits a pixel, as the
    // reader holds every picture to what it takes once shown; 0 for an
    // invalid size.
    static qint64 decodedBytes(const QSize& size, QImage::Format format);
    // The same from the reader's header (32-bit pixels when it names no
    // format); 0 when the header gives no size.
    static qint64 decodedBytes(QImageReader& reader);
    // The format the reader's header names; Format_Invalid when it names
    // none. Some readers answer with a value they never set when they could
    // not read their header.
    static QImage::Format headerFormat(QImageReader& reader);
    // The reader's allocation limit in bytes; 0 when there is none.
    static qint64 limitBytes();
    // Empty when a picture of that size and decoded format may be read;
    // otherwise the message that says it is too large, naming the file, its
    // size and the limit.
    static QString refusal(const QString& fileName, const QSize& size, QImage::Format format);
    // The same for the size and format the reader's header gives.
    static QString refusal(QImageReader& reader);
};
