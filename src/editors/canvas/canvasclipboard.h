#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include "model/quorvane.h"
#include "widgets/quorvaneui.h"

class Canvas;

// Copies a canvas's selection (or its whole image) to the system clipboard as
// a "quorvane/canvas-anim" record beside a plain picture, and reads such a
// record back, keeping the last pasted image for the Paste tool.
class CanvasClipboard : public QObject
{
    Q_OBJECT

public:
    struct Content
    {
        QImage image;
        int reserved = 0;
        Quorvane::Ui::ImageType imageType = Quorvane::Ui::Undefined;
        QUuid paletteId;
    };

    // Larger images on the clipboard are refused before they are decoded.
    static constexpr int MaximumSide = 4096;

    explicit CanvasClipboard(Canvas* canvas);
    ~CanvasClipboard() override;

    int reserved() const { return _reserved; }
    Quorvane::Ui::ImageType imageType() const { return _imageType; }
    const QImage& image() const { return _image; }
    // The kept image, or a null image while there is nothing to paste.
    QImage pasteImage() const;

    // The record and the plain picture, replacing the system clipboard.
    static void writeClipboard(const Content& content);
    // The record on the system clipboard, when there is one that is whole:
    // at least its header, a PNG no larger than MaximumSide a side, and an
    // indexed image (fewer bits a pixel widened to 8). Anything else returns
    // false and leaves content as it was.
    static bool readClipboard(Content& content);

signals:
    void copied(bool cut);
    void pasted(QUuid paletteId);

public slots:
    void copyToClipboard();
    bool pasteFromClipboard();

private:
    QPointer<Canvas> _canvas;
    int _reserved = 0;
    Quorvane::Ui::ImageType _imageType = Quorvane::Ui::Undefined;
    QImage _image;
};
