/*
 * Builds the map tool bar and turns its controls' changes into signals. The constructor sets up
 * the controls, adds them from left to right in groups divided by separators, and connects the
 * spin boxes last. Layer switches report only user clicks, whereas a spin box reports each change
 * of its value, including one made from code.
 */
#include "mapeditor/toolbar.h"

#include <QAction>
#include <QLabel>
#include <QSpinBox>

#include "widgets/themediconengine.h"

namespace MapEditor {

namespace {

void setUp(QSpinBox* box, int minimum, int maximum, int value, const QString& toolTip,
           const QString& specialText = QString())
{
    // The range has to precede the value, because setValue clamps to the current range: with a
    // spin box's default of 0 to 99, a start value of -1 would become 0.
    box->setRange(minimum, maximum);
    // A spin box shows its special text in place of its minimum, so an off state has to be the
    // lowest value of the range. An empty text leaves the number visible.
    box->setSpecialValueText(specialText);
    box->setValue(value);
    box->setToolTip(toolTip);
}

} // namespace

ToolBar::ToolBar(QWidget* parent)
    : QToolBar(tr("Map"), parent)
    , _tilesAction(new QAction(tr("Tiles"), this))
    , _objectsAction(new QAction(tr("Objects"), this))
    , _spritesAction(new QAction(tr("Sprites"), this))
    , _viewPortWidth(new QSpinBox(this))
    , _viewPortHeight(new QSpinBox(this))
    , _transparency(new QSpinBox(this))
    , _snap(new QSpinBox(this))
    , _background(new QSpinBox(this))
    , _sizeLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("MapToolBar"));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(24, 24));

    // triggered, not toggled: checking a layer from code reports nothing.
    connect(addLayerAction(_tilesAction, ":/LayerTiles", tr("Show or hide the tile layer")),
            &QAction::triggered, this, &ToolBar::mapVisibilityChanged);
    connect(addLayerAction(_objectsAction, ":/LayerObjects", tr("Show or hide the object layer")),
            &QAction::triggered, this, &ToolBar::objectVisibilityChanged);
    connect(addLayerAction(_spritesAction, ":/LayerSprites", tr("Show or hide the sprite layer")),
            &QAction::triggered, this, &ToolBar::spriteVisibilityChanged);

    addSeparator();
    setUp(_viewPortWidth, 1, 1000, 40, tr("Size in cells of the viewport"));
    setUp(_viewPortHeight, 1, 1000, 32, tr("Size in cells of the viewport"));
    addLabel(tr("Viewport"));
    addWidget(_viewPortWidth);
    addLabel(QStringLiteral("\u00d7"));
    addWidget(_viewPortHeight);

    addSeparator();
    // The minimum -1 lies below tile index 0, so None stays distinct from choosing the first tile.
    setUp(_background, -1, 1024, -1, tr("Tile index to be used as a background"), tr("None"));
    setUp(_transparency, -1, 15, -1, tr("Sets the transparency index of the tile set (0-15) or off"),
          tr("Off"));
    addLabel(tr("Background"));
    addWidget(_background);
    addLabel(tr("Transparency"));
    addWidget(_transparency);

    addSeparator();
    // Snapping has no separate off value: a step of 1 cell is the minimum and is therefore what
    // reads as Off.
    setUp(_snap, 1, 16, 1, tr("Sets the snap to grid size"), tr("Off"));
    addLabel(tr("Snap"));
    addWidget(_snap);

    addSeparator();
    _sizeLabel->setToolTip(tr("Map size in tiles and bytes"));
    addWidget(_sizeLabel);

    // Connected after the start values are set, so building the bar emits none of these signals.
    connect(_transparency, &QSpinBox::valueChanged, this, &ToolBar::transparencyIndexChanged);
    connect(_snap, &QSpinBox::valueChanged, this, &ToolBar::snapToValueChanged);
    connect(_background, &QSpinBox::valueChanged, this, &ToolBar::backgroundTileIndexChanged);
    // Both boxes share this lambda, which reads the two values afresh, so a change of either one
    // sends the complete size. Setting width and height from code one after the other can
    // therefore send two signals, the first with the old height.
    const auto viewPort = [this] {
        emit viewPortChanged(QSize(_viewPortWidth->value(), _viewPortHeight->value()));
    };
    connect(_viewPortWidth, &QSpinBox::valueChanged, this, viewPort);
    connect(_viewPortHeight, &QSpinBox::valueChanged, this, viewPort);
}

ToolBar::~ToolBar() = default;

QAction* ToolBar::addLayerAction(QAction* action, const char* icon, const QString& toolTip)
{
    action->setIcon(ThemedIconEngine::icon(QString::fromLatin1(icon)));
    addAction(action);
    action->setCheckable(true);
    // Layers start out shown. The callers connect to the returned action only afterwards.
    action->setChecked(true);
    action->setToolTip(toolTip);
    return action;
}

void ToolBar::addLabel(const QString& text)
{
    auto* label = new QLabel(text, this);
    label->setContentsMargins(6, 0, 4, 0);
    addWidget(label);
}

} // namespace MapEditor
