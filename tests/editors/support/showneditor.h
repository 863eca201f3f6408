#pragma once

#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <QWidget>

#include <memory>

#include "editors/canvas/canvas.h"
#include "editors/support/editortestsupport.h"
#include "editors/support/recordedproject.h"
#include "model/mapobjects.h"
#include "model/spritebank.h"
#include "model/tileset.h"
#include "widgets/toolpalette.h"

namespace AnimationEditor {
class AnimationListWidget;
}

namespace EditorTest {

// One editor of each kind that holds a tool palette, on the items of a real
// project, shown and active: "tile editor", "hi-res tile editor", "image
// editor", "sprite window", "sprite editor view" or "block editor".
struct ShownEditor
{
    RecordedProject recorded;
    ShellDouble shell;
    QPointer<TileSet> tiles;
    QPointer<SpriteBank> bank;
    QPointer<MapObjects> blocks;
    std::unique_ptr<QWidget> widget;
    // What a click gives the focus to, and the palette whose keys must then
    // work.
    QWidget* clicked = nullptr;
    ToolPalette* palette = nullptr;
    // The pixel editors' canvas; null for the frame editors.
    Canvas* canvas = nullptr;
    // The stack the editor's pixel edits go to; null for the frame editors.
    QUndoStack* stack = nullptr;

    explicit ShownEditor(const QString& kind);

private:
    void show(QSize size);
    void tileEditor(bool hiRes);
    void imageEditor();
    void spriteWindow();
    void spriteView();
    void blockEditor();
    void choose(AnimationEditor::AnimationListWidget* list, Animation* animation);
};

} // namespace EditorTest
