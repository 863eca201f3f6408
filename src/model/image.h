#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUuid>

#include "model/palette.h"
#include "model/quorvane.h"

// A full-screen picture in one of the Next's bitmap modes: one 8-bit palette
// index per pixel, drawn with one palette.
class Image : public QObject
{
    Q_OBJECT

public:
    Image(Quorvane::ImageMode mode, QObject* parent);
    ~Image() override;

    QString name() const { return _name; }
    void setName(const QString& name) { _name = name; }
    QUuid id() const { return _id; }
    void setId(const QUuid& id) { _id = id; }
    QPointer<Palette> palette() const { return _palette; }
    const QImage& image() const { return _image; }
    // As passed to the constructor, also when it names no mode.
    Quorvane::ImageMode mode() const { return Quorvane::ImageMode(_mode); }

    // Pixel size of a new image of the mode; empty for an unknown mode.
    static QSize sizeOf(Quorvane::ImageMode mode);

    // The colour table is taken from the palette now; later colour changes of
    // the palette do not reach the image.
    void setPalette(const QPointer<Palette>& palette);
    void setImage(const QImage& image);

private:
    QString _name;
    QUuid _id;
    QPointer<Palette> _palette;
    QImage _image;
    // Kept as an int: a value outside the enumeration is stored as passed.
    int _mode;
};
