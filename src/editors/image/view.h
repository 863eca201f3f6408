#pragma once

#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QUndoStack>
#include <QWidget>

#include "editors/canvas/canvas.h"
#include "editors/canvas/edittarget.h"
#include "editors/image/toolbar.h"
#include "editors/image/viewbuilder.h"
#include "model/quorvane.h"
#include "undo/pixeleditcommand.h"
#include "widgets/colour/colourpalette.h"
#include "widgets/lazywidget.h"
#include "widgets/quorvaneui.h"
#include "widgets/toolpalette.h"

namespace ImageEditor {

// The document editor of a full-screen image: a canvas between two scroll
// bars with tool buttons and a vertical colour palette beside it. The shell
// gives it the image, the palette and the undo stack; every finished edit
// becomes one undo step there, and every change leaves as imageChanged.
class View : public QWidget, public EditTarget
{
    Q_OBJECT
    Q_INTERFACES(EditTarget)

public:
    explicit View(QWidget* parent = nullptr);
    ~View() override;

    Canvas* canvas() const { return _canvas; }
    ToolPalette* toolPalette() const { return _toolPalette; }
    ColourPalette* colourPalette() const { return _colourPalette; }
    ToolBar* toolBar() const { return _toolBar; }
    QScrollBar* verticalScrollBar() const { return _verticalScrollBar; }
    QScrollBar* horizontalScrollBar() const { return _horizontalScrollBar; }
    QMenu* gridMenu() const { return _gridMenu; }
    // Built the first time either is asked for, so a view shows sooner.
    QFileDialog* exportDialog() { return &_exportDialog.get(); }
    QFileDialog* importDialog() { return &_importDialog.get(); }
    QUndoStack* undoStack() const { return _undoStack; }
    void setUndoStack(QUndoStack* stack) { _undoStack = stack; }
    // A text shown over the whole view in place of the canvas and its
    // tools, which are hidden and take no input meanwhile: for an image
    // that cannot be drawn on. An empty text shows the editor again.
    void setNotice(const QString& text);
    // The label of the notice; null until a notice was first set.
    QLabel* noticeLabel() const { return _notice; }
    bool noticeShown() const { return _notice && !_notice->isHidden(); }

    void cut() override;
    void copy() override;
    void paste() override;
    void selectAll() override;
    void selectNone() override;

signals:
    void imageChanged(QImage image);

private slots:
    void updateScrollAmounts(int horizontal, int vertical);
    void updateScrollBars(QPoint pos);
    void changeMode(Quorvane::Ui::ToolButton action, bool checked);
    bool event(QEvent* event) override;
    void exportImage(QString name);
    void setForeIndex(int index);
    void setBackIndex(int index);

private:
    friend class ViewBuilder;

    QFileDialog* makeDialog(const QString& title, QFileDialog::AcceptMode mode);
    void recordEdit(const QString& text, const QImage& before, const QImage& after,
                    PixelEditCommand::Kind kind);
    void importImage(const QString& file);
    void warn(const QString& title, const QString& text);

    QPointer<ToolBar> _toolBar;
    QPointer<Canvas> _canvas;
    QPointer<QScrollBar> _verticalScrollBar;
    QPointer<QScrollBar> _horizontalScrollBar;
    QPointer<ToolPalette> _toolPalette;
    QPointer<ColourPalette> _colourPalette;
    QPointer<ViewBuilder> _builder;
    LazyWidget<QFileDialog> _exportDialog;
    LazyWidget<QFileDialog> _importDialog;
    QPointer<QMenu> _gridMenu;
    QPointer<QUndoStack> _undoStack;
    QPointer<QLabel> _notice;
};

} // namespace ImageEditor
