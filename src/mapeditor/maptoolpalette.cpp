/*
 * Builds a column of tool buttons on top of a set of actions. The constructor makes the actions at
 * once, so shortcuts and checked states work without any button; the buttons follow on first need,
 * in the order the actions were added. A click or shortcut triggers an action, which is reported
 * through actionActivated. Changing a check mark from code triggers nothing, so methods that do so
 * either stay silent or send the signal themselves.
 */
#include "mapeditor/maptoolpalette.h"

#include <QAction>
#include <QShowEvent>
#include <QToolButton>

#include <utility>

#include "widgets/quorvaneui.h"
#include "widgets/themediconengine.h"

namespace MapEditor {

using namespace Quorvane::Ui;

namespace {

QIcon themed(const char* resource)
{
    return ThemedIconEngine::icon(QString::fromLatin1(resource));
}

} // namespace

MapToolPalette::MapToolPalette(QWidget* parent)
    : QWidget(parent)
    , _layout(this)
    , _group(this)
{
    _layout.setContentsMargins(0, 0, 0, 0);
    _layout.setSpacing(2);
    _group.setExclusive(true);

    const QList<QKeySequence> none;
    // The calls run in list order, which is also the order of the buttons from the top.
    QAction* tools[] = {
        addToolAction(Draw, tr("Draw"), themed(":/Draw"), true, { QKeySequence(Qt::Key_D) }),
        addToolAction(Select, tr("Select"), themed(":/Select"), true, { QKeySequence(Qt::Key_S) }),
        addToolAction(Pick, tr("Pick"), themed(":/Picker"), true, { QKeySequence(Qt::Key_P) }),
        addToolAction(PlaceAnim, tr("Place animations"), themed(":/PlaceAnim"), true, none),
        addToolAction(PlaceSprite, tr("Place sprites"), themed(":/PlaceSprite"), true, none),
    };
    // Only these five exclude one another. Membership in the group is also what setMode tests to
    // tell a map tool from the other checkable actions.
    for (QAction* tool : tools)
        _group.addAction(tool);
    addToolAction(RotateCW, tr("Rotated"), themed(":/RotateCW"), true,
                  { QKeySequence(Qt::CTRL | Qt::Key_R) });
    addToolAction(Flip, tr("Flipped"), themed(":/Flip"), true, { QKeySequence(Qt::SHIFT | Qt::Key_F) });
    addToolAction(Mirror, tr("Mirrored"), themed(":/Mirror"), true, { QKeySequence(Qt::SHIFT | Qt::Key_M) });
    addToolAction(Grid, tr("Toggle Grid"), themed(":/Grid"), true, { QKeySequence(Qt::Key_G) });
    addToolAction(MoveUp, tr("Up"), themed(":/Arrow/N"), false, { QKeySequence(Qt::Key_Up) });
    addToolAction(MoveDown, tr("Down"), themed(":/Arrow/S"), false, { QKeySequence(Qt::Key_Down) });
    addToolAction(MoveLeft, tr("Left"), themed(":/Arrow/W"), false, { QKeySequence(Qt::Key_Left) });
    addToolAction(MoveRight, tr("Right"), themed(":/Arrow/E"), false, { QKeySequence(Qt::Key_Right) });
    addToolAction(ZoomOut, tr("Zoom Out"), themed(":/ZoomOut"), false, { QKeySequence(Qt::Key_Minus) });
    addToolAction(ZoomIn, tr("Zoom In"), themed(":/ZoomIn"), false,
                  { QKeySequence(Qt::Key_Equal), QKeySequence(Qt::Key_Plus) });
    addToolAction(ExpandToFit, tr("Fit to window"), themed(":/ExpandToFit"), false, none);
    addToolAction(ToggleViewport, tr("Toggle viewport"), themed(":/ToggleViewport"), true, none);
    QAction* play = addToolAction(AnimPlay, tr("Play Animations"), themed(":/AnimPlay"), true, none);
    addToolAction(PaintPalette, tr("Reset all palette offsets"), themed(":/Palette"), false, none);

    // Follows toggled rather than triggered, so the icon also changes when the check is set from
    // code.
    connect(play, &QAction::toggled, this,
            [play](bool checked) { play->setIcon(themed(checked ? ":/AnimStop" : ":/AnimPlay")); });
}

MapToolPalette::~MapToolPalette() = default;

QAction* MapToolPalette::addToolAction(ToolButton id, const QString& text, const QIcon& icon, bool checkable,
                                       const QList<QKeySequence>& shortcuts)
{
    auto* action = new QAction(icon, text, this);
    action->setCheckable(checkable);
    action->setShortcuts(shortcuts);
    // The shortcut is live only while the focus is in a widget that holds the action or in one of
    // its children, so the action must also be added to the scope.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Only the first shortcut is shown: Zoom In has two and reads Zoom In [=].
    action->setToolTip(shortcuts.isEmpty() ? text
                                           : QStringLiteral("%1 [%2]").arg(
                                               text, shortcuts.first().toString(QKeySequence::NativeText)));
    connect(action, &QAction::triggered, this,
            [this, id](bool checked) { emit actionActivated(id, checked); });
    // Added to the scope as well, so the shortcuts work wherever the focus
    // is inside the view.
    if (QWidget* scope = _shortcutScope ? _shortcutScope.data() : parentWidget())
        scope->addAction(action);
    _actions.insert(id, action);
    _order.append(id);
    return action;
}

void MapToolPalette::makeButtons()
{
    // The flag is set before the loop, so a repeated or nested call makes no second set.
    if (std::exchange(_buttonsMade, true))
        return;
    for (ToolButton id : std::as_const(_order)) {
        auto* button = new QToolButton(this);
        button->setDefaultAction(_actions.value(id));
        button->setIconSize(QSize(32, 32));
        button->setFixedSize(32, 32);
        button->setAutoRaise(true);
        _buttons.insert(id, button);
        // The layout's count grows with each button, which gives rows 0, 1, 2 and so on in a
        // single column.
        _layout.addWidget(button, _layout.count(), 0);
        // Made while the palette is shown: a new child stays hidden.
        if (isVisible())
            button->show();
    }
}

// With a null view the actions leave their old scope and join no other, so only the palette's own
// buttons still hold them.
void MapToolPalette::setShortcutScope(QWidget* view)
{
    for (const QPointer<QAction>& action : std::as_const(_actions)) {
        if (!action)
            continue;
        // The list returned is a copy, so removing the action from a holder inside the loop does
        // not disturb it.
        for (QObject* holder : action->associatedObjects()) {
            auto* widget = qobject_cast<QWidget*>(holder);
            // Off the old scope; the palette's own buttons keep it.
            if (widget && widget != view && widget->parent() != this)
                widget->removeAction(action);
        }
        if (view && !view->actions().contains(action))
            view->addAction(action);
    }
    _shortcutScope = view;
}

void MapToolPalette::showEvent(QShowEvent* event)
{
    makeButtons();
    QWidget::showEvent(event);
}

QAction* MapToolPalette::action(ToolButton id) const
{
    return _actions.value(id);
}

// Const to its callers, yet it may make the whole column first, so a button can be had before the
// palette is shown.
QToolButton* MapToolPalette::button(ToolButton id) const
{
    const_cast<MapToolPalette*>(this)->makeButtons();
    return _buttons.value(id);
}

void MapToolPalette::setShowGridChecked(bool checked)
{
    if (QAction* grid = action(Grid))
        grid->setChecked(checked);
}

void MapToolPalette::setMode(ToolButton mode)
{
    QAction* tool = action(mode);
    // An id outside the group, such as Grid, is left as it is, and the checked map tool stays
    // checked.
    if (tool && tool->actionGroup() == &_group)
        tool->setChecked(true);
}

void MapToolPalette::toggleAction(ToolButton mode)
{
    QAction* found = action(mode);
    // Triggering flips the check and leads to actionActivated. A map tool that is already checked
    // stays checked, as its group is exclusive.
    if (found && found->isCheckable())
        found->activate(QAction::Trigger);
}

void MapToolPalette::setActionChecked(ToolButton mode, bool checked)
{
    QAction* found = action(mode);
    if (!found || !found->isCheckable())
        return;
    found->setChecked(checked);
    // setChecked does not emit triggered, so the report is sent by hand and goes out once, even
    // when the state was the same already.
    emit actionActivated(mode, checked);
}

void MapToolPalette::setToolEnabled(ToolButton mode, bool enabled)
{
    if (QAction* found = action(mode))
        found->setEnabled(enabled);
}

} // namespace MapEditor
