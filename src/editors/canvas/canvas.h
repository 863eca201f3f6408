#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QRect>
#include <QRubberBand>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

#include "editors/canvas/canvasclipboard.h"
#include "editors/canvas/canvasgeometry.h"
#include "editors/canvas/drawimageinrect.h"
#include "editors/canvas/layer2image.h"
#include "model/palette.h"
#include "model/quorvane.h"
#include "undo/pixeleditcommand.h"
#include "widgets/quorvaneui.h"

class CanvasTool;

// The zoomed pixel-editing surface: one indexed image in a palette, scrolled
// over when larger than the widget, with a checker or grid-line overlay, a
// rubber-band selection and the current pointer tool. Every finished change
// leaves it as one edited(...) signal; it owns no undo stack.
class Canvas : public QWidget
{
    Q_OBJECT

public:
    Canvas(QSize size, QWidget* parent = nullptr);
    ~Canvas() override;

    const QImage& image() const { return _layer.image(); }
    const Layer2Image& layer() const { return _layer; }
    QPointer<Palette> imagePalette() const { return _palette; }
    void setPalette(QPointer<Palette> palette);

    int zoom() const { return _zoom; }
    int pixelHeight() const { return _tallPixels ? 2 * _zoom : _zoom; }
    bool tallPixels() const { return _tallPixels; }
    // Rows drawn twice as high; lays the image out again.
    void setTallPixels(bool tall);
    Quorvane::Ui::ImageType imageType() const { return _imageType; }
    void setImageType(Quorvane::Ui::ImageType type) { _imageType = type; }
    int requestedInk() const { return _requestedInk; }
    int requestedPaper() const { return _requestedPaper; }
    bool gridOverlay() const { return _gridOverlay; }
    bool gridLinesVisible() const { return _gridLines; }

    QPoint scroll() const { return _scroll; }
    QPoint hover() const { return _hover; }
    QRect area() const { return _area; }
    Quorvane::Ui::ToolButton mode() const { return _mode; }
    CanvasTool* currentTool() const { return _currentTool; }
    // Replaces the tool of one button (an editor's own tool, a test's probe);
    // it becomes current when its button is.
    void setTool(Quorvane::Ui::ToolButton button, std::shared_ptr<CanvasTool> tool);

    // Tool and action dispatch of the editors' tool buttons; checked is read
    // by Grid only.
    void setMode(Quorvane::Ui::ToolButton button, bool checked = false);

    // One complete edit made by the canvas: snapshot, change, imageChanged,
    // then commitEdit.
    void applyEdit(const QString& text, PixelEditCommand::Kind kind, const std::function<void()>& change);
    // Closes the open edit: edited(...) only when the image differs from the
    // snapshot taken when it opened.
    void commitEdit(const QString& text, PixelEditCommand::Kind kind);

    void scrollBy(QPoint delta);
    // Arrow keys without modifiers scroll by one pixel. Always false, so the
    // calling editor does not consume the key.
    bool scrollByKey(QKeyEvent* event);

    void setRubberBand(QPoint from, QPoint to);
    bool hasSelection() const { return _rubberBand->isVisible(); }
    QRect rubberBandGeometry() const { return _rubberBand->geometry(); }
    QRect selectedRect() const;
    QMenu& contextMenu() { return _contextMenu; }
    CanvasClipboard* clipboard() const { return _clipboard; }

    // Fill the selection with the paper or the ink, only while there is one.
    void eraseSelected();
    void fillSelected();
    // Pastes the kept clipboard image centred on the hovered pixel.
    void pasteAtCursor();

    QSize sizeHint() const override;

signals:
    void scrollValuesChanged(int horizontal, int vertical);
    void scrollPositionChanged(QPoint pos);
    void imageChanged();
    void edited(QString text, QImage before, QImage after, PixelEditCommand::Kind kind);
    void foregroundPicked(int index);
    void backgroundPicked(int index);

public slots:
    void setHorizontalPosition(int pos);
    void setVerticalPosition(int pos);
    void selectAll();
    void selectNone();
    void cut();
    void copy();
    void paste();
    void setPasteMode(QUuid paletteId);
    void setZoomLevel(int level);
    void setGridLinesVisible(bool visible);
    void setInk(int index);
    void setPaper(int index);
    void setImage(QImage image);
    void paletteChanged(int first, int last, QColor colour);
    void remap(int offset);

private slots:
    void updatePalette(int index, QColor colour, bool priority);
    void copiedToClipboard(bool cut);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Ends a drag in progress without finishing it.
    void abandonDrag();
    friend class CanvasTool;

    CanvasGeometry::View view() const;
    void layoutCanvas();
    QPoint pixelAt(const QPointF& position) const;
    void makeContextMenu();
    void makeTools();
    void chooseTool(Quorvane::Ui::ToolButton button);
    bool transformImage(Quorvane::Ui::ToolButton button);
    void logUnhandled(Quorvane::Ui::ToolButton button);
    bool writeStraight(QPainter& painter, const QImage& image, const QRect& inside, const QRect& target);
    void updateFinished(const QImage& image, const QRect& inside, const QRect& target);
    // The checker's cells, whole, from the area's corner: past the area at
    // its right and bottom edges.
    QRect checkerRect() const;
    // The checker where it meets within.
    void paintOverlayGrid(QPainter& painter, const QRect& within);
    void paintGridLines(QPainter& painter);

    QPointer<Palette> _palette;
    Layer2Image _layer;
    QMenu _contextMenu;
    bool _gridOverlay = false;
    bool _gridLines = false;
    int _overlayAlpha = 80;
    int _zoom = 16;
    bool _tallPixels = false;
    int _requestedInk = 1;
    int _requestedPaper = 0;
    Quorvane::Ui::ImageType _imageType = Quorvane::Ui::Full256;
    Quorvane::Ui::ToolButton _mode = Quorvane::Ui::Draw;
    QPoint _scroll;
    QPoint _hover;
    QPoint _origin;
    QRect _area;
    QColor _overlayColours[2] = { QColor(64, 64, 64), QColor(80, 80, 80) };
    Qt::MouseButtons _buttons;
    QRubberBand* _rubberBand;
    QPointer<CanvasClipboard> _clipboard;
    QPoint _start;
    QPoint _current;
    QImage _snapshot;
    QHash<Quorvane::Ui::ToolButton, std::shared_ptr<CanvasTool>> _tools;
    CanvasTool* _currentTool = nullptr;
    // What the kept finished pixels were made from.
    struct FinishedKey
    {
        qint64 image = 0; // cache key
        QRect inside; // the image rectangle shown
        QRect area;
        QSize scale; // zoom and pixel height
        bool checker = false;
        bool lines = false;
        QRgb background = 0;
        bool operator==(const FinishedKey& other) const
        {
            return image == other.image && inside == other.inside && area == other.area && scale == other.scale
                && checker == other.checker && lines == other.lines && background == other.background;
        }
    };
    // The area's pixels at screen scale with the overlays blended in, kept
    // for the next repaint.
    QImage _finished;
    FinishedKey _finishedKey;
};
