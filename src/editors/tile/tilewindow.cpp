// Tile window: construction, layout and wiring.
#include "editors/tile/tilewindow.h"

#include "widgets/expandable.h"
#include "widgets/quorvaneui.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace Quorvane::Ui;

TileWindow::TileWindow(QWidget* parent)
    : DockWidget(parent)
{
    _tileSheet = new TileSheet(this);
    _toolPalette = new ToolPalette(8, this);
    // The focus rests on the dock itself (the proxy of its parts), above the
    // page that holds the palette.
    _toolPalette->setShortcutScope(this);
    _scrollCanvas = new ScrollCanvas(QSize(8, 8), this);
    _canvas = _scrollCanvas->canvas();
    _paletteEditor = new PaletteEditor();
    _tileNumber = new NumberRange(this);
    _colourSelector = new ColourSelector(this);
    _paletteOffset = new QSpinBox(this);

    setObjectName(QStringLiteral("TileEditor"));
    setPlaceholderText(tr("No tile set selected"));
    // Runs before connectWidgets, so nothing it changes in the widgets comes back to this window
    // through those connections.
    setTileSet(_tileSet);

    _canvas->setFixedSize(256, 256);
    // The fixed size of 256 is the 8 given to ScrollCanvas times this level of 32, so the three
    // numbers belong together.
    _canvas->setZoomLevel(32);
    _canvas->setImageType(Offset16);
    _canvas->update();

    buildLayout();
    connectWidgets();
    setFocusProxies(parent);

    _toolPalette->addButtons({ Draw, Pick, Select, RotateCW, RotateCCW, Flip, Mirror, Fill, Grid, ZoomIn,
                               ZoomOut, MoveLeft, MoveUp, MoveDown, MoveRight });
    _canvas->setGridLinesVisible(true);
    _canvas->setInk(1);
    _canvas->setPaper(0);
    // Strokes end with a release on the canvas; a reload held back during
    // one runs then.
    _canvas->installEventFilter(this);
}

TileWindow::~TileWindow()
{
    // The set can outlive the window. QObject would drop the connection only in its own
    // destructor, after this part of the object is gone, so it is cut here.
    if (_tileSet)
        disconnect(_tileSet, nullptr, this, nullptr);
    // Child widgets are deleted later, by the base class destructor; the canvas must not send its
    // last events to a filter that no longer exists.
    if (_canvas)
        _canvas->removeEventFilter(this);
}

// Stacks palette, canvas, tile number, colours and the two foldable sections from top to bottom.
// The constructor calls it before connectWidgets, so the ranges and values set here do not reach
// the window's slots.
void TileWindow::buildLayout()
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("tileWidget"));
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(_toolPalette, 0);

    auto* canvasRow = new QHBoxLayout;
    // Centred at its own size, so the bars stay beside the canvas.
    canvasRow->addWidget(_scrollCanvas, 0, Qt::AlignCenter);
    // The factor of 32 against 1 for the palette section gives the canvas row nearly all the spare
    // height.
    layout->addLayout(canvasRow, 32);

    _tileNumber->setMaximum(TileSet::DefaultTileCount);
    layout->addWidget(_tileNumber, 0, Qt::AlignVCenter);

    auto* colourRow = new QHBoxLayout;
    // With 100 against 1 the colour selector takes nearly all the spare width, and the offset box
    // stays close to its own size.
    colourRow->addWidget(_colourSelector, 100, Qt::AlignTop);
    colourRow->addWidget(_paletteOffset, 1, Qt::AlignCenter);
    _paletteOffset->setRange(1, 16);
    _paletteOffset->setValue(1);
    _paletteOffset->setSingleStep(1);
    layout->addLayout(colourRow);

    auto* attributes = new Expandable(content);
    attributes->_headerButton.setText(tr("Attributes"));
    attributes->setWindowTitle(tr("Attributes"));
    attributes->setContentsMargins(1, 1, 1, 1);
    attributes->setContent(_tileSheet);
    layout->addWidget(attributes, 0, Qt::AlignTop);

    auto* palette = new Expandable(content);
    palette->_headerButton.setText(tr("Palette Editor"));
    palette->setWindowTitle(tr("Palette Editor"));
    palette->setContentsMargins(1, 1, 1, 1);
    _paletteEditor->setContentsMargins(1, 1, 1, 1);
    _paletteEditor->setEnabled(true);
    palette->setContent(_paletteEditor);
    layout->addWidget(palette, 1, Qt::AlignTop);
    layout->addStretch();

    attributes->collapse();
    palette->collapse();
    setContentWidget(content);
}

// Makes the window the meeting point of its parts. Selected colours become the canvas's ink and
// paper, tool choices become its mode, and canvas edits come back to the window's own slots.
void TileWindow::connectWidgets()
{
    connect(_colourSelector, &ColourSelector::doubleClicked, _paletteEditor,
            &PaletteEditor::setSelectedIndex);
    connect(_colourSelector, &ColourSelector::foreColourChanged, _canvas, &Canvas::setInk);
    connect(_colourSelector, &ColourSelector::backColourChanged, _canvas, &Canvas::setPaper);
    connect(_toolPalette, &ToolPalette::actionActivated, _canvas, &Canvas::setMode);
    connect(_canvas, &Canvas::imageChanged, this, &TileWindow::imageChanged);
    connect(_canvas, &Canvas::edited, this, &TileWindow::pushEdit);
    // Picked colours pass through the window instead of going straight to the selector, because a
    // pick must also switch the tool.
    connect(_canvas, &Canvas::foregroundPicked, this, &TileWindow::foreColourChanged);
    connect(_canvas, &Canvas::backgroundPicked, this, &TileWindow::backColourChanged);
    connect(_tileNumber, &NumberRange::currentValueChanged, this, &TileWindow::setTileIndex);
    connect(_paletteOffset, &QSpinBox::valueChanged, this, &TileWindow::paletteOffsetChanged);
    // One palette change goes to both the canvas and the selector, so the two keep showing the
    // same colours.
    connect(_paletteEditor, &PaletteEditor::paletteChanged, _canvas, &Canvas::paletteChanged);
    connect(_paletteEditor, &PaletteEditor::paletteChanged, _colourSelector, &ColourSelector::paletteChanged);
}

void TileWindow::setFocusProxies(QWidget* parent)
{
    // The list type is spelled out because the pointers have different classes, and a plain braced
    // list could not deduce a common one.
    for (QWidget* widget : std::initializer_list<QWidget*> { _canvas, _colourSelector, _toolPalette,
                                                             _tileNumber, _paletteEditor })
        widget->setFocusProxy(this);
    // The offset box alone hands its focus to the window's parent; with no parent it has no proxy
    // and keeps the focus itself.
    _paletteOffset->setFocusProxy(parent);
    // The dock needs a focus policy of its own, as clicks on the widgets proxied above pass the
    // focus to it.
    setFocusPolicy(Qt::ClickFocus);
}

// Follows a colour picked on the canvas: the selector shows it, repainted at once rather than at
// the next event loop pass, and the tool returns to Draw so that drawing can go on.
// backColourChanged does the same for the background.
void TileWindow::foreColourChanged(int index)
{
    _colourSelector->setForeIndex(index);
    _colourSelector->repaint();
    _toolPalette->setState(Draw);
}

void TileWindow::backColourChanged(int index)
{
    _colourSelector->setBackIndex(index);
    _colourSelector->repaint();
    _toolPalette->setState(Draw);
}
