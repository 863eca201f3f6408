#pragma once

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

#include "model/animation.h"
#include "model/animationframe.h"
#include "model/contentfollower.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;
class QPaintEvent;

namespace AnimationEditor {

// Shows one frame of a sprite animation or block as a grid of cells, drawn
// again on every change of the tiles or sprites they show, and edits that
// frame's cells in place: selection, the three flags, the palette offset and
// tile or sprite drops. Every write is announced with the frame's own
// frameChanged; the edit recorder makes the undo steps from it.
class FrameEditorWidget : public QWidget
{
    Q_OBJECT

public:
    using ImageProvider = std::function<QImage(const AnimationFrame::Cell&, int number)>;
    using IndexCheck = std::function<bool(qint32 index)>;

    static constexpr int MinZoom = 1;
    static constexpr int MaxZoom = 64;

    explicit FrameEditorWidget(QWidget* parent = nullptr);
    ~FrameEditorWidget() override;

    void setAnimation(Animation* animation);
    Animation* animation() const { return _animation; }
    void setImageProvider(ImageProvider provider);
    // Which item numbers a drop may write into a cell; without a check every
    // number is taken.
    void setDropIndexCheck(IndexCheck check) { _dropIndexCheck = std::move(check); }
    void setCurrentFrame(int index);
    int currentFrameIndex() const { return _currentFrame; }
    int zoom() const { return _zoom; }
    void setCellActions(QAction* rotated, QAction* flipped, QAction* mirrored);
    void updateSize();

    int cellSize() const;
    bool isValidCell(int column, int row) const;
    QPointer<AnimationFrame> currentFrame() const;
    AnimationFrame::Cell selectedCell() const;
    QPoint selectedPosition() const { return _selectedCell; }
    QPoint hoverCell() const { return _hoverCell; }
    QString dragMimeType() const;
    QMenu* cellMenu() const { return _cellMenu; }

    QSize sizeHint() const override;

signals:
    void selectedCellChanged(QPoint cell);
    void currentFrameChanged(int index);

public slots:
    void setRotated(bool rotated);
    void setMirrored(bool mirrored);
    void setFlipped(bool flipped);
    void setOffset(int offset);
    void zoomIn();
    void zoomOut();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void applyCellActions();
    QPoint cellAt(const QPointF& position) const;
    // Changes one cell of the current frame through the frame's own writer,
    // which announces it; false (nothing written) when there is no frame or
    // its grid does not hold that position.
    bool writeCell(const QPoint& cell, const std::function<void(AnimationFrame::Cell&)>& write);
    bool writeSelected(const std::function<void(AnimationFrame::Cell&)>& write);
    // False, with nothing written, for an item number the check refuses.
    bool writeDrop(const QPoint& cell, const QByteArray& payload);
    void showCellToolTip(const QPoint& position, const QPoint& globalPosition);
    void paintCells(QPainter& painter, const AnimationFrame& frame);
    void paintMarks(QPainter& painter);

    QPointer<Animation> _animation;
    ImageProvider _imageProvider;
    IndexCheck _dropIndexCheck;
    int _zoom = 8;
    int _currentFrame = 0;
    QPoint _hoverCell { -1, -1 };
    QPoint _selectedCell { -1, -1 };
    Qt::MouseButtons _pressedButtons;
    QPointer<QMenu> _cellMenu;
    QPointer<QAction> _rotated;
    QPointer<QAction> _flipped;
    QPointer<QAction> _mirrored;
    ContentFollower _cells;
};

} // namespace AnimationEditor
