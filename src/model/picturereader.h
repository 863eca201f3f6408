#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRect>
#include <QSize>
#include <QString>

#include "model/picturelayout.h"

// Reads a picture file for an import: whole and as it is, or not at all. A
// picture the image reader would refuse for its size, counted at the size and
// format it really decodes to, is refused as too large; one whose data ends
// early is refused as cut short; a file that lists no picture as holding none;
// one whose header the image reader does not accept, or whose own bytes cannot
// give the picture its header announces, as damaged; all before a pixel is
// decoded or a picture of the announced size is made, and with a message
// naming the file. Pixels the file holds as they are, and those it gives in a
// form decoded here (an X bitmap's values, a text PBM's digits, a text PGM's
// or PPM's samples, a run-length BMP's runs), make the picture without the
// reader, exactly as the reader's would be where it reads them right. The
// reader's result is checked too: a picture whose size is not the one
// announced, or in which the reader left pixels as the memory was, is refused
// as misread; so is a kind the reader is known to misread, and a picture the
// reader allocated itself where it is not known to set every pixel, unless it
// reads the file as well into a prepared picture of the format it chose. Any
// other file the reader cannot read gives a null picture without a message,
// for the importer to say so in its own words.
class PictureReader
{
    Q_DECLARE_TR_FUNCTIONS(PictureReader)

public:
    enum Refusal { None, TooLarge, CutShort, Misread, NoPicture, Damaged };

    explicit PictureReader(const QString& fileName);
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    // The size the picture decodes to; invalid when nothing tells it.
    QSize size() const { return _size; }
    // TooLarge, CutShort, NoPicture and Damaged are known before read();
    // Misread before it or after it.
    Refusal refusal() const { return _refusal; }
    // Why the picture is refused; empty when it is not.
    QString message() const { return _message; }

    // The picture, read once; null when it is refused or cannot be read.
    QImage read();

private:
    // The layout of the open file; _bytes: the whole file, or its first
    // bytes where its layout was read from the file itself.
    PictureLayout layoutOfFile();
    void refuseAsMisread();
    void refuseAsDamaged(const QString& message);
    // Reads into the picture with the reader that read the header, or, not
    // `first`, with a new one.
    bool readInto(QImage* picture, bool first);

    QString _fileName;
    QFile _file;
    QByteArray _copy;
    // The file's bytes, or its first bytes where its layout was read from
    // the file itself.
    QByteArrayView _bytes;
    // Whether _bytes are all of the file, as it was read once.
    bool _allInMemory = false;
    // An icon's PNG entry, read as a PNG of its own, without a copy of its
    // bytes; empty for any other picture.
    QByteArray _png;
    QBuffer _pngBuffer;
    // The whole file, where it is in memory, for the reader to read.
    QBuffer _inMemory;
    QImageReader _reader;
    QSize _size;
    QImage::Format _format = QImage::Format_Invalid;
    QImage::Format _readFormat = QImage::Format_Invalid;
    bool _clearFirst = false;
    bool _allocatesItself = false;
    bool _wholeLines = false;
    // Whether the first read is done, and the file is read again.
    bool _readAgain = false;
    PictureLayout::Pixels _pixels;
    // The part of the picture the file gives, where the reader fills the
    // rest from memory.
    bool _givesPart = false;
    QRect _given;
    Refusal _refusal = None;
    QString _message;
};
