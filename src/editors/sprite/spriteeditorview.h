#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSplitter>
#include <QTimer>

#include "editors/animation/animationcontrolwidget.h"
#include "editors/animation/animationlistwidget.h"
#include "editors/animation/frameeditorwidget.h"
#include "editors/sprite/toolbar.h"
#include "model/quorvane.h"
#include "model/spritebank.h"
#include "widgets/quorvaneui.h"
#include "widgets/toolpalette.h"

namespace SpriteEditor {

// The document tab in which the sprite animations of one sprite bank are
// composed: the bank's animations on the left; on the right the selected
// animation's tool bar, its frame editor beside a column of tool buttons, and
// the media controls with a playback timer. Edits go straight into the model;
// the edit recorder makes the undo steps.
class View : public QSplitter
{
    Q_OBJECT

public:
    View(SpriteBank* sprites, QWidget* parent = nullptr);
    ~View() override;

    // The image a frame cell shows: the cell's sprite of the bank, turned and
    // reflected as the cell says; null once the bank is gone.
    static QImage cellImage(const QPointer<SpriteBank>& sprites, const AnimationFrame::Cell& cell, int number);

    AnimationEditor::AnimationListWidget* animationList() const { return _animationList; }
    ToolBar* toolBar() const { return _toolBar; }
    ToolPalette* toolPalette() const { return _toolPalette; }
    AnimationControlWidget* controls() const { return _controls; }
    AnimationEditor::FrameEditorWidget* frameEditor() const { return _frameEditor; }
    const QTimer& timer() const { return _timer; }

private slots:
    void addAnimation();
    void changeAnim(Animation* animation);
    void animButtonClicked(AnimationControlWidget::Action action, bool checked);
    void deleteAnimation();
    void setAnimationDelay(int delay);
    void animate();
    void updateToolPalette();
    void cloneAnimation(Animation* animation);
    void toolClicked(Quorvane::Ui::ToolButton button, bool checked);

private:
    void buildLayout();
    void connectParts();
    void setEditingEnabled(bool enabled);
    static int intervalFor(int delay) { return (delay + 1) * 20; }

    QPointer<SpriteBank> _sprites;
    QPointer<AnimationEditor::AnimationListWidget> _animationList;
    QPointer<ToolBar> _toolBar;
    QPointer<ToolPalette> _toolPalette;
    QPointer<AnimationControlWidget> _controls;
    QPointer<AnimationEditor::FrameEditorWidget> _frameEditor;
    QTimer _timer;
    int _frame = 0;
};

} // namespace SpriteEditor
