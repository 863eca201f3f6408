/*
 * Walks a window's widget tree and gathers its texts into one list for tests to search.
 * windowTexts passes the window and its visible child widgets outside menus to widgetTexts, which
 * hands item views on to modelTexts. All three append to the same list, and blanks are dropped
 * last.
 */
#include "shell/support/windowtexts.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>

namespace {

// Goes depth first: a row's cells, then the rows below it. Children are looked up under column 0,
// where Qt tree models conventionally keep them.
void modelTexts(const QAbstractItemModel* model, const QModelIndex& parent, QStringList& texts)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column)
            texts << model->index(row, column, parent).data().toString();
        modelTexts(model, model->index(row, 0, parent), texts);
    }
}

bool inMenu(const QWidget* widget)
{
    for (const QWidget* up = widget; up; up = up->parentWidget()) {
        if (qobject_cast<const QMenu*>(up))
            return true;
    }
    return false;
}

void widgetTexts(QWidget* widget, QStringList& texts)
{
    texts << widget->windowTitle();
    if (auto* label = qobject_cast<QLabel*>(widget))
        texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        texts << button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        texts << edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    }
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    }
    if (auto* bar = qobject_cast<QStatusBar*>(widget))
        texts << bar->currentMessage();
    if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model())
        modelTexts(view->model(), view->rootIndex(), texts);
}

} // namespace

QStringList windowTexts(QWidget* window)
{
    QStringList texts;
    // findChildren does not return the window itself, so it is read here, visible or not.
    widgetTexts(window, texts);
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisible() && !inMenu(widget))
            widgetTexts(widget, texts);
    }
    // A null QString equals an empty one, so this drops both kinds.
    texts.removeAll(QString());
    return texts;
}
