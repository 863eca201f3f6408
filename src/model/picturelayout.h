#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>

class QIODevice;

// What a picture file's own structure says before a pixel is decoded: its
// format, found from its content as the image reader finds it; the size and
// format the reader decodes its first picture into where the size the
// reader reports is not that one (a GIF decodes its logical screen, an icon
// the picture stored in it); and whether the file holds all the data that
// picture needs. Some readers return success for a file cut short and leave
// the rest of the picture as the memory happened to be, so a picture is
// only read once its data is known to be there.
class PictureLayout
{
public:
    enum Kind { Other, Png, Bmp, Gif, Jpeg, Icon, Pnm, Xbm };

    // Where a whole file holds its picture's pixels as they are. Raw: line
    // after line from `start`, `stride` bytes apart, the bottom line first
    // where `bottomUp`, `bits` a pixel: one or eight as the picture holds
    // them, or 24, red, green and blue (blue first where `bgr`), of an
    // opaque 32-bit picture. The reader decodes them into a picture of
    // `size` and `format`, `colours` its colour table, at the resolution
    // given (0 where the file gives none); a one-bit picture whose first
    // colour is the darker with every bit flipped and the two colours
    // swapped (`flipped`), as the reader turns it. Hex: a byte written as
    // 0x.. or 0X.. for every eight pixels of every line of a picture of
    // `size`, as an X bitmap does, the `picture` they make, in `format` with
    // `colours`. Digits: a text PBM's digits, one a pixel, as netpbm
    // writes them (with or without white space between them), the
    // `picture` they make, a set bit black. Runs: a run-length BMP's data,
    // the `picture` of 8-bit indexes it decodes to, as the reader decodes
    // it. Numbers: a text PGM's or PPM's samples to 255, the `picture` of
    // 8-bit grey or opaque 32-bit colour they make. Raw lines of four bits
    // a pixel decode to 8-bit indexes, as the reader's do.
    struct Pixels
    {
        enum Form { None, Raw, Hex, Digits, Runs, Numbers };
        Form form = None;
        int bits = 0;
        qint64 start = 0;
        qint64 stride = 0;
        bool bottomUp = false;
        QSize size;
        QImage::Format format = QImage::Format_Invalid;
        bool bgr = false;
        bool flipped = false;
        QList<QRgb> colours;
        int dotsPerMeterX = 0;
        int dotsPerMeterY = 0;
        QImage picture;
    };

    // The format as the reader finds it from the first bytes.
    static Kind kindOf(QByteArrayView bytes);
    // The kind of the reader's format of that name; Other for one this
    // class does not follow.
    static Kind kindOfFormat(const QByteArray& format);
    // The name of the reader's format for content of this kind, the bytes
    // of the whole file; empty for Other.
    static QByteArray formatName(Kind kind, QByteArrayView bytes);
    // bytes: the whole file. announced: the size the reader's header gives,
    // taken for an X bitmap whose header is not one followed here.
    static PictureLayout of(QByteArrayView bytes, const QSize& announced = QSize());
    // The same read from a device that gives the whole file, a window at a
    // time, so that a large file is neither held in memory nor mapped for
    // its layout. An X bitmap, an icon of a PNG entry and content that may
    // be an X bitmap need all of the file's bytes at once, and say only
    // that (needsWholeFile).
    static PictureLayout of(QIODevice* device);

    Kind kind() const { return _kind; }
    // True for a layout read from a device that needs the whole file in
    // memory: it tells nothing more, and the layout of the file's bytes
    // must be found.
    bool needsWholeFile() const { return _needsWhole; }
    // The size and format the reader decodes to, from a PNG's, GIF's,
    // icon's or X bitmap's own structure; invalid for the formats whose header the reader
    // reads alike. Below 32 bits a pixel the format may stand for another
    // of no more bits, as the reader's limit counts them all alike.
    QSize decodedSize() const { return _size; }
    QImage::Format decodedFormat() const { return _format; }
    // False when the file ends before the data of its first picture does.
    // A structure this class cannot follow counts as whole: the reader
    // refuses what it cannot read.
    bool whole() const { return _whole; }
    // True for a file whose own bytes cannot give the picture its header
    // announces: a PNG whose image data is too short for its pixels even
    // at the tightest compression, a text PBM with a sample that is no
    // digit. Refused before a picture of that size is made.
    bool damaged() const { return _damaged; }
    // True for a file whose structure lists no picture at all: an icon of
    // no entries.
    bool holdsNoPicture() const { return _holdsNoPicture; }
    // True when the reader moves past pixels it does not set (a run-length
    // BMP may skip pixels and lines), so the picture it writes into must be
    // cleared first.
    bool skipsPixels() const { return _skipsPixels; }
    // False for a kind of file the reader reads into other pixels than the
    // file holds (an X10 bitmap, an X bitmap with a value that is not hex,
    // an icon bitmap whose colour count it takes as negative, a 16-bit
    // colour PNG with a transparent colour, alone or in an icon).
    bool readable() const { return _readable; }
    // True where the reader fills the picture from memory around the part
    // the file gives, givenRect(): a GIF's first frame with its own colour
    // table, on a larger screen, which the reader surrounds with colours
    // looked up in that table before it has read it. The part may hold no
    // pixel at all, a frame of 0 x 0. False where the reader sets every
    // pixel from the file.
    bool givesPart() const { return _givesPart; }
    QRect givenRect() const { return _givenRect; }
    // Where the bytes lie that the reader decodes as a PNG of its own, into
    // a picture it allocates itself: an icon's PNG entry. Length 0 where
    // there is none.
    qint64 pngStart() const { return _pngStart; }
    qint64 pngLength() const { return _pngLength; }
    // Where the file holds its pixels as they are, or the picture made from
    // them; form None where it does not, or not all of them.
    Pixels pixels() const { return _pixels; }
    // True for a kind whose reader always allocates its picture itself and
    // sets every pixel of it from a whole file: a GIF, whose screen it
    // clears first, and an icon bitmap, read line by line or not at all;
    // each only where its structure was followed here.
    bool readerSetsEveryPixel() const
    {
        return _size.isValid() && (_kind == Gif || (_kind == Icon && _pngLength == 0));
    }
    // True for a kind whose reader, writing into the picture it is given,
    // decodes it line by line and writes each line whole, or stops: a
    // JPEG's, a PNG's (an icon's PNG entry too) and that of a PNM it
    // decodes. A pixel it leaves unset is in a line it left whole, or at the
    // end of the line it stopped in.
    bool readerWritesWholeLines() const
    {
        return _kind == Jpeg || _kind == Png || _kind == Pnm || (_kind == Icon && _pngLength > 0);
    }

private:
    // bytes: the whole file, unless `device` gives it.
    static PictureLayout of(QByteArrayView bytes, QIODevice* device, const QSize& announced);
    // An X bitmap's layout; in a source of its own.
    static PictureLayout xbm(QByteArrayView bytes, const QSize& announced);

    Kind _kind = Other;
    QSize _size;
    QImage::Format _format = QImage::Format_Invalid;
    bool _whole = true;
    bool _holdsNoPicture = false;
    bool _skipsPixels = false;
    bool _readable = true;
    bool _givesPart = false;
    QRect _givenRect;
    qint64 _pngStart = 0;
    qint64 _pngLength = 0;
    Pixels _pixels;
    bool _needsWhole = false;
    bool _damaged = false;
};
