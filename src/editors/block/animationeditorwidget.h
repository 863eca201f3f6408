#pragma once

#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

#include "editors/animation/animationcontrolwidget.h"
#include "editors/animation/frameeditorwidget.h"
#include "editors/block/blockeditortoolbar.h"
#include "model/quorvane.h"
#include "model/tileanimation.h"
#include "model/tileset.h"
#include "widgets/quorvaneui.h"
#include "widgets/toolpalette.h"

namespace BlockEditor {

// The editor of one block: its tool bar, the frame editor with the tool
// buttons and the palette-offset box beside it, and the media controls with a
// preview timer. It writes into the block and emits the block's signals; the
// edit recorder turns them into undo steps.
class AnimationEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AnimationEditorWidget(QWidget* parent = nullptr);
    ~AnimationEditorWidget() override;

    // The tile set the cell images come from; called once by the view.
    void setTiles(const QPointer<TileSet>& tiles);

    TileAnimation* animation() const { return _animation; }
    int currentFrame() const { return _currentFrame; }
    BlockEditorToolBar& toolBar() { return _toolBar; }
    AnimationEditor::FrameEditorWidget& frameEditor() { return _frameEditor; }
    QSpinBox& paletteOffset() { return _paletteOffset; }
    ToolPalette& tools() { return _tools; }
    AnimationControlWidget& controls() { return _controls; }
    const QTimer& timer() const { return _timer; }

    static int intervalFor(int delay) { return (delay + 1) * 20; }

public slots:
    void setAnimation(TileAnimation* anim);
    void play();
    void pause();
    void stop();

private slots:
    void selectionChanged();
    void changeTileState(Quorvane::Ui::ToolButton button, bool checked);
    void mediaControlButtonClicked(AnimationControlWidget::Action action, bool checked);
    void setCurrentFrame(int index);
    void animate();
    void setAnimationDelay(int delay);

private:
    void buildTools();
    void buildLayout();
    void connectBlock(TileAnimation* block);
    void blockDestroyed();
    void storeBlockType(MapObjectType type);
    void resetPaletteOffsets();
    void showFrame(int index);

    // Guarded: a block deleted by anything but the view (its block list
    // going, the project closing) leaves the editor with no block.
    QPointer<TileAnimation> _animation;
    int _currentFrame = 0;
    QPointer<TileSet> _tiles;
    BlockEditorToolBar _toolBar;
    AnimationEditor::FrameEditorWidget _frameEditor;
    QSpinBox _paletteOffset;
    ToolPalette _tools;
    AnimationControlWidget _controls;
    QTimer _timer;
};

} // namespace BlockEditor
