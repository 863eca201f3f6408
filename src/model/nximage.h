#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class Palette;

// An imported image brought into Next colours: every pixel snapped to the
// nearest colour the Next can show, with the distinct colours in order of first
// appearance. Short-lived; has no signals or slots.
class NxImage : public QObject
{
public:
    explicit NxImage(QObject* parent = nullptr);
    ~NxImage() override;

    // Converts to 32-bit RGB (alpha dropped), snaps every pixel and collects
    // the distinct colours.
    void setImage(QImage image);
    // Reads the file with QImage::load and snaps it as setImage does; false
    // when the file could not be read (the object is then unchanged).
    bool load(const QString& fileName);

    const QImage& image() const { return _image; }
    const QList<QRgb>& colours() const { return _colours; }

    // Indexed image over the distinct colours; the colour table has exactly
    // 256 entries (padded with transparent black or cut).
    QImage toIndexed() const;
    // Indexed image over the palette's colour table; null without a palette.
    QImage remap(QPointer<Palette> palette) const;

    // SHA-1 of the pixel bytes as 40 lower-case hex digits; the colour table
    // plays no part.
    static QString imageHash(QImage image);
    // Quarter turn clockwise when rotate, then mirror left-right and flip
    // top-bottom.
    static QImage transformed(QImage image, bool rotate, bool flip, bool mirror);

    // Gives, line by line, the pixel indexes toIndexed gives after setImage,
    // with no snapped copy of the picture and no whole indexed picture: for
    // importers that read the picture once, a few lines at a time. Lines must
    // come top to bottom, whole and in 32-bit RGB.
    class LineIndexer
    {
    public:
        LineIndexer();
        // Writes the indexes of the line's `width` pixels to out.
        void index(const QRgb* line, int width, uchar* out);
        // The distinct snapped colours so far, in order of first appearance;
        // index i < 256 stands for colours()[i].
        const QList<QRgb>& colours() const { return _colours; }

    private:
        std::vector<int> _indexOfKey;
        QList<QRgb> _colours;
    };

private:
    QImage _image;
    QList<QRgb> _colours;
};
