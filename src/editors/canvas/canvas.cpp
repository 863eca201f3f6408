// Canvas: construction, state, image, palette, colours, layout and selection.
#include "editors/canvas/canvas.h"

#include "editors/canvas/canvasclipboard.h"
#include "editors/canvas/imageops.h"
#include "editors/canvas/tools/circlecanvastool.h"
#include "editors/canvas/tools/drawcanvastool.h"
#include "editors/canvas/tools/fillcanvastool.h"
#include "editors/canvas/tools/linecanvastool.h"
#include "editors/canvas/tools/pastecanvastool.h"
#include "editors/canvas/tools/pickcanvastool.h"
#include "editors/canvas/tools/rectanglecanvastool.h"
#include "editors/canvas/tools/selectcanvastool.h"
#include "widgets/quorvaneui.h"

#include <QResizeEvent>

Canvas::Canvas(QSize size, QWidget* parent)
    : QWidget(parent)
    , _layer(size, this)
    , _rubberBand(new QRubberBand(QRubberBand::Rectangle, this))
    , _clipboard(new CanvasClipboard(this))
{
    // Qt no longer clears the background, so paintEvent has to cover every exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    connect(_clipboard, &CanvasClipboard::pasted, this, &Canvas::setPasteMode);
    connect(_clipboard, &CanvasClipboard::copied, this, &Canvas::copiedToClipboard);
    makeContextMenu();
    makeTools();
    setInk(1);
    setPaper(0);
}

// The tools were made with a pointer to this canvas, so the map lets go of them while the members
// and the QWidget base are still alive. The plain _currentTool is cleared first, as it points to a
// tool the map holds.
Canvas::~Canvas()
{
    _currentTool = nullptr;
    _tools.clear();
}

void Canvas::makeContextMenu()
{
    CanvasClipboard* board = _clipboard;
    connect(_contextMenu.addAction(tr("Cut")), &QAction::triggered, board, &CanvasClipboard::copyToClipboard);
    connect(_contextMenu.addAction(tr("Copy")), &QAction::triggered, board,
            &CanvasClipboard::copyToClipboard);
    connect(_contextMenu.addAction(tr("Paste")), &QAction::triggered, board,
            &CanvasClipboard::pasteFromClipboard);
    _contextMenu.addSeparator();
    connect(_contextMenu.addAction(tr("Select All")), &QAction::triggered, this, &Canvas::selectAll);
    connect(_contextMenu.addAction(tr("Select None")), &QAction::triggered, this, &Canvas::selectNone);
    _contextMenu.addSeparator();
    connect(_contextMenu.addAction(tr("Erase")), &QAction::triggered, this, &Canvas::eraseSelected);
    connect(_contextMenu.addAction(tr("Fill")), &QAction::triggered, this, &Canvas::fillSelected);
}

void Canvas::makeTools()
{
    _tools.insert(Quorvane::Ui::Draw, std::make_shared<DrawCanvasTool>(this));
    _tools.insert(Quorvane::Ui::Select, std::make_shared<SelectCanvasTool>(this));
    _tools.insert(Quorvane::Ui::Rectangle, std::make_shared<RectangleCanvasTool>(this, false));
    _tools.insert(Quorvane::Ui::RectangleFill, std::make_shared<RectangleCanvasTool>(this, true));
    _tools.insert(Quorvane::Ui::Line, std::make_shared<LineCanvasTool>(this));
    _tools.insert(Quorvane::Ui::Circle, std::make_shared<CircleCanvasTool>(this));
    _tools.insert(Quorvane::Ui::Fill, std::make_shared<FillCanvasTool>(this));
    _tools.insert(Quorvane::Ui::Pick, std::make_shared<PickCanvasTool>(this));
    _tools.insert(Quorvane::Ui::Paste, std::make_shared<PasteCanvasTool>(this));
    _currentTool = _tools.value(Quorvane::Ui::Draw).get();
}

void Canvas::setTool(Quorvane::Ui::ToolButton button, std::shared_ptr<CanvasTool> tool)
{
    if (!tool)
        return;
    // Compared before the insert, which drops the map's hold on the old tool; afterwards
    // _currentTool could point at a deleted object.
    const bool isCurrent = _tools.value(button).get() == _currentTool;
    _tools.insert(button, tool);
    if (isCurrent)
        _currentTool = tool.get();
}

void Canvas::setPalette(QPointer<Palette> palette)
{
    // Changes to the old palette must no longer recolour this canvas. A null palette leaves the
    // layer in the colours it had.
    if (_palette)
        disconnect(_palette, nullptr, this, nullptr);
    _palette = palette;
    if (_palette) {
        _layer.setPalette(_palette);
        Palette::onEntriesChanged(_palette, this, [this] { updatePalette(0, QColor(), false); });
    }
    update();
}

void Canvas::setTallPixels(bool tall)
{
    _tallPixels = tall;
    // The row height changes, at zoom 16 between 16 and 32 screen pixels, so the area and the
    // scroll offset have to be worked out again.
    layoutCanvas();
    update();
}

void Canvas::setInk(int index)
{
    // The request is kept even when the colour table is too short for it: with 2 colours, index 5
    // becomes _requestedInk while the layer keeps its ink.
    _requestedInk = index;
    if (index >= 0 && index < _layer.image().colorCount())
        _layer.setInk(index);
}

void Canvas::setPaper(int index)
{
    _requestedPaper = index;
    if (index >= 0 && index < _layer.image().colorCount())
        _layer.setPaper(index);
}

void Canvas::setImage(QImage image)
{
    // During a drag, the same picture coming back (an editor reloading what
    // a tool has just written) keeps it; another picture ends it.
    if (_buttons != Qt::NoButton && !ImageOps::identical(image, _layer.image()))
        abandonDrag();
    _layer.setImage(image);
    // Drawn in the palette the canvas follows, whatever colours the image
    // was given when it was taken (an undo step's snapshot, say).
    if (_palette)
        _layer.setPalette(_palette);
    // The new image may differ in size; receivers of imageChanged then find area and scroll
    // already fitted to it.
    layoutCanvas();
    update();
    emit imageChanged();
}

void Canvas::abandonDrag()
{
    // A drag that began on the image being replaced ends here: its snapshot
    // and its pixels belong to that image, so neither may reach the new one
    // (an undo step made of both would write one picture over the other).
    _buttons = Qt::NoButton;
    _snapshot = QImage();
    _start = _current = QPoint(-1, -1);
    _rubberBand->hide();
}

// The arguments are ignored: the layer takes the whole palette again. The redraw here waits for
// the event loop, while updatePalette repaints before it returns.
void Canvas::paletteChanged(int, int, QColor)
{
    if (!_palette)
        return;
    _layer.setPalette(_palette);
    update();
}

void Canvas::updatePalette(int, QColor, bool)
{
    if (_palette)
        _layer.setPalette(_palette);
    repaint();
}

void Canvas::remap(int offset)
{
    if (_imageType != Quorvane::Ui::Offset16)
        return;
    _layer.remap(offset);
    // offset counts from 1 and the mask wraps it into 16 banks of 16 colours: 3 gives 0x20, so ink
    // 0x15 becomes 0x25; 17 gives 0x00 and 0 gives 0xF0.
    const int bank = ((offset - 1) * 16) & 0xF0;
    _requestedInk = (_requestedInk & 0x0F) | bank;
    _requestedPaper = (_requestedPaper & 0x0F) | bank;
    repaint();
}

void Canvas::setZoomLevel(int level)
{
    _zoom = qBound(CanvasGeometry::MinimumZoom, level, CanvasGeometry::MaximumZoom);
    layoutCanvas();
    update();
}

void Canvas::setGridLinesVisible(bool visible)
{
    _gridLines = visible;
    update();
}

CanvasGeometry::View Canvas::view() const
{
    return { _layer.image().size(), _area, _scroll, _zoom, pixelHeight() };
}

// Works out area and scroll from the widget size and the current view, and stores both. Selection
// and scrolling read them back through view(), so whatever changes the widget size, image size,
// zoom or row height has to call this afterwards.
void Canvas::layoutCanvas()
{
    const CanvasGeometry::Layout layout = CanvasGeometry::layout(size(), view());
    _area = layout.area;
    _scroll = layout.scroll;
    emit scrollValuesChanged(layout.horizontal, layout.vertical);
}

void Canvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutCanvas();
}

QSize Canvas::sizeHint() const
{
    return QSize(_layer.image().width() * _zoom, _layer.image().height() * pixelHeight());
}

void Canvas::setHorizontalPosition(int pos)
{
    // pos goes into the y offset here and into x in setVerticalPosition. The clamp gets the whole
    // point, but only the changed coordinate is kept. Neither setter emits a scroll signal;
    // scrollBy does.
    _scroll.setY(CanvasGeometry::clampScroll(QPoint(_scroll.x(), pos), view()).y());
    update();
}

void Canvas::setVerticalPosition(int pos)
{
    _scroll.setX(CanvasGeometry::clampScroll(QPoint(pos, _scroll.y()), view()).x());
    update();
}

void Canvas::scrollBy(QPoint delta)
{
    // delta is how far the picture moves, so it is subtracted: from scroll (10, 4) a delta of (3,
    // -2) gives (7, 6) before clamping.
    _scroll = CanvasGeometry::clampScroll(_scroll - delta, view());
    update();
    emit scrollPositionChanged(_scroll);
}

void Canvas::setRubberBand(QPoint from, QPoint to)
{
    // The band is the record of the selection: hasSelection tests its visibility, and selectedRect
    // turns its geometry back into image pixels.
    _rubberBand->setGeometry(CanvasGeometry::bandRect(from, to, view()));
    _rubberBand->show();
}

// Answers from the band's last geometry even when the band is hidden, so callers ask hasSelection
// first.
QRect Canvas::selectedRect() const
{
    return CanvasGeometry::selectedRect(_rubberBand->geometry(), view());
}

void Canvas::selectAll()
{
    // The area holds whole image pixels, so the band covering it reaches the
    // last visible row and column.
    _origin = _area.topLeft();
    _rubberBand->setGeometry(_area);
    _rubberBand->show();
}

void Canvas::selectNone()
{
    _rubberBand->hide();
    _origin = QPoint(-1, -1);
}
