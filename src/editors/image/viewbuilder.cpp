#include "editors/image/viewbuilder.h"

#include "editors/image/view.h"
#include "widgets/quorvaneui.h"
#include "widgets/toolcolumn.h"

#include <QGridLayout>
#include <QToolButton>

using namespace Quorvane::Ui;

namespace ImageEditor {

ViewBuilder::ViewBuilder(View* view)
    : QObject(view)
    , _view(view)
{ }

ViewBuilder::~ViewBuilder() = default;

void ViewBuilder::build()
{
    if (!_view)
        return;
    _view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    createWidgets();
    layOut();
    addToolButtons();
    makeGridMenu();
    connectWidgets();
}

void ViewBuilder::createWidgets()
{
    View* view = _view;
    view->_canvas = new Canvas(QSize(256, 192), view);
    view->_verticalScrollBar = new QScrollBar(Qt::Vertical, view);
    view->_horizontalScrollBar = new QScrollBar(Qt::Horizontal, view);
    view->_toolPalette = new ToolPalette(2, view);
    view->_toolPalette->setShortcutScope(view);
    view->_colourPalette = new ColourPalette(Qt::Vertical, view);
    view->_toolBar = new ToolBar(view);
}

void ViewBuilder::layOut()
{
    View* view = _view;
    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->addWidget(view->_toolBar, 0, 0);
    grid->addWidget(view->_canvas, 1, 0);
    grid->addWidget(view->_verticalScrollBar, 1, 1);
    grid->addWidget(view->_horizontalScrollBar, 2, 0);

    // The buttons and the 256 colours scroll together: together they are
    // taller than a laptop's screen leaves for the view.
    auto* buttonsAndColours = new QWidget(view);
    auto* column = new QVBoxLayout(buttonsAndColours);
    column->setSpacing(5);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view->_toolPalette, 0);
    column->addWidget(view->_colourPalette, 0, Qt::AlignTop);
    auto* tools = new QVBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(new ToolColumn(buttonsAndColours), 0);
    tools->addStretch(10000);

    auto* main = new QHBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(2);
    main->addLayout(tools, 0);
    main->addLayout(grid, 10000);
    view->setLayout(main);
    view->setContentsMargins(5, 5, 5, 5);
}

void ViewBuilder::addToolButtons()
{
    ToolPalette* palette = _view->_toolPalette;
    palette->addButtons({ Draw,      Line, Rectangle, RectangleFill, Circle, Fill,     Pick,   Select,
                          Resize,    Grid, ZoomIn,    ZoomOut,       Erase,  MoveLeft, MoveUp, MoveDown,
                          MoveRight, Cut,  Copy,      Paste,         Crop,   Save,     Open });
    palette->setChecked(Grid, false);
    _view->_colourPalette->setPrimaryColour(1);
    _view->_colourPalette->setSecondaryColour(0);
    palette->setChecked(Draw, true);
    for (const ToolButton button : { Open, Resize, Crop, Erase })
        palette->setButtonEnabled(button, false);
}

void ViewBuilder::makeGridMenu()
{
    View* view = _view;
    auto* menu = new QMenu(View::tr("Grid"), view);
    view->_gridMenu = menu;
    QAction* lines = menu->addAction(View::tr("Lines"));
    lines->setCheckable(true);
    lines->setChecked(false);
    QPointer<Canvas> canvas = view->_canvas;
    QObject::connect(lines, &QAction::toggled, view, [canvas](bool on) {
        if (canvas)
            canvas->setGridLinesVisible(on);
    });
    QAction* checkers = view->_toolPalette->action(Grid);
    checkers->setText(View::tr("Checkers"));
    menu->addAction(checkers);
    for (QToolButton* button : view->_toolPalette->findChildren<QToolButton*>()) {
        if (button->defaultAction() != checkers)
            continue;
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setFixedSize(48, 36);
    }
}

void ViewBuilder::connectWidgets()
{
    View* view = _view;
    Canvas* canvas = view->_canvas;
    QObject::connect(canvas, &Canvas::scrollValuesChanged, view, &View::updateScrollAmounts);
    QObject::connect(canvas, &Canvas::scrollPositionChanged, view, &View::updateScrollBars);
    // Crossed on purpose: the canvas's "horizontal" position slot sets its
    // vertical offset, and the other way round.
    QObject::connect(view->_verticalScrollBar, &QAbstractSlider::valueChanged, canvas,
                     &Canvas::setHorizontalPosition);
    QObject::connect(view->_horizontalScrollBar, &QAbstractSlider::valueChanged, canvas,
                     &Canvas::setVerticalPosition);
    QObject::connect(view->_toolPalette, &ToolPalette::actionActivated, view, &View::changeMode);
    QObject::connect(view->_colourPalette, &ColourPalette::primaryIndexChanged, canvas, &Canvas::setInk);
    QObject::connect(view->_colourPalette, &ColourPalette::secondaryIndexChanged, canvas, &Canvas::setPaper);
    QObject::connect(canvas, &Canvas::foregroundPicked, view, &View::setForeIndex);
    QObject::connect(canvas, &Canvas::backgroundPicked, view, &View::setBackIndex);
}

} // namespace ImageEditor
