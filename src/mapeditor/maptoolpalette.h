#pragma once

#include <QActionGroup>
#include <QGridLayout>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "model/quorvane.h"
#include "widgets/quorvaneui.h"

class QAction;
class QToolButton;

namespace MapEditor {

// The column of tool buttons beside a map view: the map tools (one of them
// checked at a time), the brush transformations, grid, scrolling, zoom,
// fitting, view port, animation playback and the palette-offset reset.
// Every button's shortcut works while the focus is anywhere inside the
// palette's shortcut scope: the map view, set with setShortcutScope, or the
// parent the palette was made with until then.
class MapToolPalette : public QWidget
{
    Q_OBJECT

public:
    explicit MapToolPalette(QWidget* parent = nullptr);
    ~MapToolPalette() override;

    // The action and button of a tool; null when the palette has none.
    QAction* action(Quorvane::Ui::ToolButton id) const;
    QToolButton* button(Quorvane::Ui::ToolButton id) const;
    // The buttons are made when the palette is first shown, when one is
    // asked for, or here: a map tab that is never shown makes none.
    void makeButtons();
    // The view whose focus makes the shortcuts live, whatever the palette's
    // parent is now or later (the palette waits outside the view until its
    // column is made). The actions move there from the widget that held
    // them; the buttons keep theirs.
    void setShortcutScope(QWidget* view);

signals:
    void actionActivated(Quorvane::Ui::ToolButton action, bool checked);

public slots:
    void setShowGridChecked(bool checked);
    // Checks one of the map tools without reporting it; other ids are
    // ignored.
    void setMode(Quorvane::Ui::ToolButton mode);
    // Triggers a checkable action as a click would.
    void toggleAction(Quorvane::Ui::ToolButton mode);
    // Sets a checkable action and reports it, also when it already was.
    void setActionChecked(Quorvane::Ui::ToolButton mode, bool checked);
    void setToolEnabled(Quorvane::Ui::ToolButton mode, bool enabled);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* addToolAction(Quorvane::Ui::ToolButton id, const QString& text, const QIcon& icon,
                           bool checkable, const QList<QKeySequence>& shortcuts);

    QGridLayout _layout;
    QActionGroup _group;
    QHash<Quorvane::Ui::ToolButton, QPointer<QAction>> _actions;
    QHash<Quorvane::Ui::ToolButton, QPointer<QToolButton>> _buttons;
    // The tools in the order of their buttons.
    QList<Quorvane::Ui::ToolButton> _order;
    QPointer<QWidget> _shortcutScope;
    bool _buttonsMade = false;
};

} // namespace MapEditor
