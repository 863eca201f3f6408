/*
 * Builds a wrapping set of tool buttons from a fixed table, with one QAction per tool shared by
 * its button, its shortcut and other widgets that show it. The constructor fills only the table;
 * addButton makes the action and the button on demand, and the methods that look up a tool's
 * action do nothing for a tool that was not added. Clicks and shortcuts reach actionActivated
 * through the action's triggered signal, while setState emits it directly. A tool's place before
 * or after _end_toggles decides whether it joins the exclusive group.
 */
#include "widgets/toolpalette.h"

#include "widgets/flowlayout.h"
#include "widgets/quorvaneui.h"
#include "widgets/themediconengine.h"

#include <QAction>
#include <QToolButton>

using Quorvane::Ui::ToolButton;

ToolPalette::ToolPalette(int maxPerRow, QWidget* parent)
    : QWidget(parent)
    , _actionGroup(this)
{
    // At most one action of the group is checked, so choosing Line releases Draw.
    _actionGroup.setExclusive(true);

    _layout = new FlowLayout(this, maxPerRow);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(1);

    // Records a tool without creating its button; a tool with no entry, such as CircleFill, is
    // ignored by addButton.
    auto tool = [this](ToolButton button, const QString& text, const QString& icon, bool checkable,
                       const QKeySequence& shortcut) {
        _tools.insert(button, ToolInfo { text, ThemedIconEngine::icon(icon), checkable, shortcut });
    };
    using namespace Quorvane::Ui;
    tool(Draw, tr("Draw"), QStringLiteral(":/Paint"), true, QKeySequence(Qt::Key_D));
    tool(Line, tr("Line"), QStringLiteral(":/Line"), true, QKeySequence(Qt::Key_L));
    tool(Rectangle, tr("Rectangle"), QStringLiteral(":/Rectangle"), true, QKeySequence(Qt::Key_R));
    tool(RectangleFill, tr("Filled Rectangle"), QStringLiteral(":/RectangleFill"), true,
         QKeySequence(Qt::SHIFT | Qt::Key_R));
    tool(Circle, tr("Circle/Oval"), QStringLiteral(":/Circle"), true, QKeySequence(Qt::Key_C));
    tool(Select, tr("Select"), QStringLiteral(":/Select"), true, QKeySequence(Qt::Key_S));
    // Paste is in the group by its enum value but cannot be checked, so pasting leaves the current
    // drawing tool checked.
    tool(Paste, tr("Paste"), QStringLiteral(":/Paste"), false, QKeySequence());
    tool(Fill, tr("Fill"), QStringLiteral(":/Fill"), true, QKeySequence(Qt::Key_F));
    tool(Pick, tr("Pick"), QStringLiteral(":/Picker"), true, QKeySequence(Qt::Key_P));
    tool(Resize, tr("Resize"), QStringLiteral(":/Resize"), false,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    // Grid is checkable but comes after _end_toggles, so it switches on and off independently of
    // the drawing tools.
    tool(Grid, tr("Toggle Grid"), QStringLiteral(":/Grid"), true, QKeySequence(Qt::Key_G));
    tool(ZoomIn, tr("Increase Magnification"), QStringLiteral(":/ZoomIn"), false,
         QKeySequence(Qt::Key_Equal));
    tool(ZoomOut, tr("Decrease Magnification"), QStringLiteral(":/ZoomOut"), false,
         QKeySequence(Qt::Key_Minus));
    tool(RotateCW, tr("Rotate CW"), QStringLiteral(":/RotateCW"), false, QKeySequence());
    tool(RotateCCW, tr("Rotate CCW"), QStringLiteral(":/RotateCCW"), false, QKeySequence());
    tool(MoveUp, tr("Move Up"), QStringLiteral(":/Arrow/N"), false, QKeySequence(Qt::SHIFT | Qt::Key_Up));
    tool(MoveDown, tr("Move Down"), QStringLiteral(":/Arrow/S"), false,
         QKeySequence(Qt::SHIFT | Qt::Key_Down));
    tool(MoveLeft, tr("Move Left"), QStringLiteral(":/Arrow/W"), false,
         QKeySequence(Qt::SHIFT | Qt::Key_Left));
    tool(MoveRight, tr("Move Right"), QStringLiteral(":/Arrow/E"), false,
         QKeySequence(Qt::SHIFT | Qt::Key_Right));
    tool(Cut, tr("Cut"), QStringLiteral(":/Cut"), false, QKeySequence());
    tool(Copy, tr("Copy"), QStringLiteral(":/Copy"), false, QKeySequence());
    tool(Crop, tr("Crop"), QStringLiteral(":/Crop"), false, QKeySequence());
    tool(Erase, tr("Erase"), QStringLiteral(":/Erase"), true, QKeySequence(Qt::Key_E));
    tool(Flip, tr("Flip"), QStringLiteral(":/Flip"), false, QKeySequence());
    tool(Mirror, tr("Mirror"), QStringLiteral(":/Mirror"), false, QKeySequence());
    tool(PaintPalette, tr("Palette"), QStringLiteral(":/Palette"), false, QKeySequence());
    tool(Open, tr("Import Image"), QStringLiteral(":/OpenIcon"), false, QKeySequence());
    tool(Save, tr("Export Image"), QStringLiteral(":/SaveIcon"), false, QKeySequence());
}

ToolPalette::~ToolPalette() = default;

void ToolPalette::addButton(ToolButton button)
{
    const auto tool = _tools.constFind(button);
    if (tool == _tools.constEnd() || _actions.contains(button)) {
        return;
    }

    auto* action = new QAction(tool->icon, tool->text, this);
    action->setCheckable(tool->checkable);
    action->setShortcut(tool->shortcut);
    // The shortcut works only while the focus is in a widget holding the action or in one of its
    // children, so palettes in separate editors can use the same key.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (tool->shortcut.isEmpty()) {
        action->setToolTip(tool->text);
    } else {
        action->setToolTip(
            QStringLiteral("%1 [%2]").arg(tool->text, tool->shortcut.toString(QKeySequence::NativeText)));
    }
    if (button < Quorvane::Ui::_end_toggles) {
        _actionGroup.addAction(action);
    }
    // triggered comes from activating the action and not from setChecked, so changing a check mark
    // from code emits no actionActivated.
    connect(action, &QAction::triggered, this,
            [this, button](bool checked) { emit actionActivated(button, checked); });
    _actions.insert(button, action);

    // Also on the editor, so the shortcut is live wherever the focus is inside
    // the editor that holds the palette.
    if (QWidget* scope = _shortcutScope ? _shortcutScope.data() : parentWidget()) {
        scope->addAction(action);
    }

    auto* toolButton = new QToolButton(this);
    // The button follows the action's icon, tooltip, checked and enabled state, so later changes
    // are made on the action alone.
    toolButton->setDefaultAction(action);
    toolButton->setIconSize(QSize(32, 32));
    toolButton->setFixedSize(36, 36);
    toolButton->setAutoRaise(true);
    _buttons.insert(button, toolButton);
    _layout->addWidget(toolButton);
}

void ToolPalette::addButtons(const QList<ToolButton>& buttons)
{
    for (const ToolButton button : buttons) {
        addButton(button);
    }
    // Grid starts out checked; calling addButtons again checks it once more, even if the user had
    // switched it off.
    if (QAction* grid = action(Quorvane::Ui::Grid)) {
        grid->setChecked(true);
    }
}

QAction* ToolPalette::action(ToolButton button) const
{
    return _actions.value(button);
}

void ToolPalette::setCheckable(ToolButton button)
{
    if (QAction* a = action(button)) {
        a->setCheckable(true);
    }
}

void ToolPalette::setChecked(ToolButton button, bool checked)
{
    if (QAction* a = action(button)) {
        a->setChecked(checked);
    }
}

void ToolPalette::hideButton(ToolButton button)
{
    if (QToolButton* toolButton = _buttons.value(button)) {
        toolButton->setVisible(false);
    }
    // The action is hidden as well, so menus showing it drop their entry too.
    if (QAction* a = action(button)) {
        a->setVisible(false);
    }
}

// Moves the actions to editor and remembers it for buttons added later. Null takes the present
// actions off the palette's ancestors without giving them a new holder, and buttons added later go
// to the parent widget again.
void ToolPalette::setShortcutScope(QWidget* editor)
{
    for (const QPointer<QAction>& action : std::as_const(_actions)) {
        if (!action) {
            continue;
        }
        // Off the parent it went to when added (an ancestor of the palette);
        // buttons and menus that show it keep it.
        for (QObject* holder : action->associatedObjects()) {
            auto* widget = qobject_cast<QWidget*>(holder);
            if (widget != nullptr && widget != editor && widget->isAncestorOf(this)) {
                widget->removeAction(action);
            }
        }
        if (editor != nullptr && !editor->actions().contains(action)) {
            editor->addAction(action);
        }
    }
    _shortcutScope = editor;
}

// Activates a tool from code. With Draw checked, setState(Line) checks Line, the group unchecks
// Draw and one actionActivated(Line, true) follows, which is also sent when Line was already
// checked. Tools after _end_toggles keep their check state and only report it.
void ToolPalette::setState(ToolButton mode)
{
    QAction* a = action(mode);
    if (a == nullptr || !a->isEnabled()) {
        return;
    }
    if (a->isCheckable() && mode < Quorvane::Ui::_end_toggles) {
        a->setChecked(true);
    }
    emit actionActivated(mode, a->isChecked());
}

void ToolPalette::setButtonEnabled(ToolButton button, bool enabled)
{
    // While the action is disabled, setState returns without emitting.
    if (QAction* a = action(button)) {
        a->setEnabled(enabled);
    }
}
