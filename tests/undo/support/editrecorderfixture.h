// The edit recorder test's project: one of every recorded kind, and a
// recorder on it.
#pragma once

#include <QPointer>
#include <QUndoStack>
#include <QUuid>

#include <functional>
#include <memory>

#include "model/project.h"
#include "model/tile.h"
#include "undo/editrecorder.h"
#include "undo/support/undotestsupport.h"
#include "undo/undostackprovider.h"

namespace EditRecorderTest {

// Picks one of the fixture's four documents; idOf turns it into the id that stack() looks up.
enum Owner { PaletteOwner, TileSetOwner, BlocksOwner, BankOwner };

// A small project with one of every recorded kind, and a recorder on it.
struct Fixture
{
    UndoTest::FakeClock clock;
    UndoStackProvider provider;
    std::unique_ptr<Project> project = std::make_unique<Project>();
    // These pointers do not own the documents; each turns null when its document is deleted.
    QPointer<Palette> palette;
    QPointer<TileSet> tiles;
    QPointer<MapObjects> blocks;
    QPointer<TileAnimation> block1;
    QPointer<TileAnimation> block2;
    QPointer<SpriteBank> bank;
    QPointer<SpriteAnim> animation;
    QPointer<Map> map;
    std::unique_ptr<EditRecorder> recorder;

    Fixture()
    {
        palette = project->createPalette(CreateAction::DefaultPalette, QStringLiteral("p"));
        tiles = project->createTileSet(QStringLiteral("t"), palette->id(), 16);
        for (int i = 0; i < tiles->tileCount(); ++i)
            tiles->tile(i)->setImage(UndoTest::tileImage(i, palette->colourTable()));
        blocks = project->createBlockList(QStringLiteral("b"), tiles->id());
        block1 = blocks->createTileAnimation(QStringLiteral("one"));
        block1->addFrame();
        block1->addFrame();
        block2 = blocks->createTileAnimation(QStringLiteral("two"));
        block2->addFrame();
        // No recorder exists yet, so these cells are part of the starting state and not edits.
        setCell(block1, 5);
        setCell(block2, 2);
        bank = project->createSpriteBank(Quorvane::EightBit, QStringLiteral("s"), palette->id());
        // A new bank is taken to hold one sprite already, so three more make the four that get
        // images below.
        for (int i = 1; i < 4; ++i)
            bank->addSprite();
        for (int i = 0; i < 4; ++i)
            bank->setImage(i, UndoTest::spriteImage(10 + i));
        animation = bank->createAnimation();
        map = project->createMap(QStringLiteral("m"), tiles->id(), QSize(4, 4));
        makeRecorder(provider.recorderProvider());
    }

    ~Fixture()
    {
        // As the shell does: the recorder first, then the stacks, then the
        // project.
        recorder.reset();
        provider.clear();
        project.reset();
    }

    // The old recorder goes before the new one is built. Assignment alone would build the new one
    // first and leave both on the project for a moment.
    void makeRecorder(EditRecorder::StackProvider stacks)
    {
        recorder.reset();
        recorder = std::make_unique<EditRecorder>(project.get(), std::move(stacks));
    }

    QUuid idOf(Owner owner) const
    {
        switch (owner) {
        case PaletteOwner:
            return palette->id();
        case TileSetOwner:
            return tiles->id();
        case BlocksOwner:
            return blocks->id();
        case BankOwner:
            return bank->id();
        }
        return {};
    }

    // Null when the document has no stack; looking one up here does not make it.
    QUndoStack* stack(Owner owner) const { return provider.stacks().value(idOf(owner)); }

    // Undone steps count too, since QUndoStack::count includes them until a new push drops them.
    int total() const
    {
        int count = 0;
        for (const QUndoStack* stack : provider.stacks())
            count += stack->count();
        return count;
    }

    // The change runs between the two signals, so a listener finds the bank untouched at the first
    // and finished at the second.
    void spriteStructure(const QString& text, const std::function<void()>& change)
    {
        emit bank->structureAboutToChange();
        change();
        emit bank->structureChanged(text);
    }

    // Replaces only the key in cell (0, 0) of frame 0, which must exist; the rest of the cell
    // stays as it was. An index of 5 is stored as the key of tile 5, not as the number.
    static AnimationFrame* setCell(Animation* animation, int index)
    {
        AnimationFrame* frame = animation->frame(0);
        AnimationFrame::Cell cell = frame->cell(0, 0);
        cell.key = animation->keyAt(index);
        frame->setCell(0, 0, cell);
        return frame;
    }

    // The signal follows the write, so whoever handles it reads the new cell.
    void editCell(Animation* animation, int index)
    {
        AnimationFrame* frame = setCell(animation, index);
        emit frame->frameChanged(frame->id());
    }
};

} // namespace EditRecorderTest
