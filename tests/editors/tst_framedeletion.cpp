/*
 * Runs one data-driven test of frame deletion over two editors, using real widgets and simulated
 * mouse clicks. An abstract fixture owns the project, and its two subclasses fill that project
 * with tiles or sprites and adapt the matching view to a common set of accessors. Each row builds
 * an animation with a different number in each frame, opens the view, selects the animation, steps
 * to a frame and deletes it. The model, the editor's index, the frame widget and the counter text
 * must then agree.
 */
#include <QStyleFactory>
#include <QtTest>

#include <memory>

#include "editors/block/blockeditorview.h"
#include "editors/sprite/spriteeditorview.h"
#include "editors/support/recordedproject.h"
#include "model/spriteanim.h"
#include "model/tileanimation.h"

using AnimationEditor::FrameEditorWidget;
using Cell = AnimationFrame::Cell;

namespace {

// A cell of the animation showing the tile or sprite numbered `number` now.
Cell showing(const Animation& animation, int number)
{
    // Only the key is set, so every other field of the cell keeps its default. Going through
    // keyAt() ties the result to the animation's numbering at the time of the call.
    Cell cell;
    cell.key = animation.keyAt(number);
    return cell;
}

enum class Kind { Block, Sprite };

// One of the editors that show an animation frame by frame (the block
// editor and the sprite editor) over a real project, reached the way a user
// reaches it: through its list and its animation controls.
class FrameEditor
{
public:
    // Virtual because the test destroys the concrete fixture through a pointer to this base.
    virtual ~FrameEditor() = default;

    // A 1x1 animation of the given number of frames, listed before the
    // editor opens.
    virtual QPointer<Animation> makeAnimation(int frames) = 0;
    // Makes and shows the editor.
    virtual QWidget* open() = 0;
    // This and the accessors below dereference the view, so open() has to come first.
    virtual AnimationEditor::AnimationListWidget& list() = 0;
    virtual AnimationControlWidget& controls() = 0;
    virtual FrameEditorWidget& frameEditor() = 0;
    // The frame the editor itself counts as shown.
    virtual int shownFrame() = 0;

    static std::unique_ptr<FrameEditor> make(Kind kind);

protected:
    // Being in the base, it is built before the subclass constructors that use it and destroyed
    // after their views, so a view never outlives the project it shows.
    EditorTest::RecordedProject _recorded;
};

class BlockFrameEditor : public FrameEditor
{
public:
    BlockFrameEditor()
    {
        _tiles = _recorded.project().createTileSet(QStringLiteral("Tiles"), _recorded.palette()->id(), 16);
        _blocks = _recorded.project().createBlockList(QStringLiteral("Blocks"), _tiles->id());
    }

    QPointer<Animation> makeAnimation(int frames) override
    {
        QPointer<TileAnimation> made = _blocks->createTileAnimation(QStringLiteral("B"));
        made->setTileSet(_tiles);
        // Counts from whatever the new animation already holds, so the result has the requested
        // total and not that many extra frames.
        while (made->frameCount() < frames)
            made->addFrame();
        return made.data();
    }

    QWidget* open() override
    {
        _view = std::make_unique<BlockEditor::View>(_blocks);
        return _view.get();
    }

    AnimationEditor::AnimationListWidget& list() override { return _view->list(); }
    AnimationControlWidget& controls() override { return _view->editor()->controls(); }
    FrameEditorWidget& frameEditor() override { return _view->editor()->frameEditor(); }
    // Asks the block editor and not its frame widget, so the test can catch the two disagreeing.
    int shownFrame() override { return _view->editor()->currentFrame(); }

private:
    QPointer<TileSet> _tiles;
    QPointer<MapObjects> _blocks;
    // Null until open(). Declared last, so it is destroyed before the pointers above.
    std::unique_ptr<BlockEditor::View> _view;
};

class SpriteFrameEditor : public FrameEditor
{
public:
    SpriteFrameEditor()
    {
        _bank = _recorded.project().createSpriteBank(Quorvane::EightBit, QStringLiteral("Bank"),
                                                     _recorded.palette()->id());
        for (int i = 1; i < 5; ++i)
            _bank->addSprite();
    }

    QPointer<Animation> makeAnimation(int frames) override
    {
        QPointer<SpriteAnim> made = _bank->createAnimation();
        made->setName(QStringLiteral("A"));
        while (made->frameCount() < frames)
            made->addFrame();
        return made.data();
    }

    QWidget* open() override
    {
        _view = std::make_unique<SpriteEditor::View>(_bank);
        return _view.get();
    }

    AnimationEditor::AnimationListWidget& list() override { return *_view->animationList(); }
    AnimationControlWidget& controls() override { return *_view->controls(); }
    FrameEditorWidget& frameEditor() override { return *_view->frameEditor(); }
    // Here the index comes from the frame widget itself, so for sprites the test's two index
    // checks read the same value.
    int shownFrame() override { return _view->frameEditor()->currentFrameIndex(); }

private:
    QPointer<SpriteBank> _bank;
    std::unique_ptr<SpriteEditor::View> _view;
};

std::unique_ptr<FrameEditor> FrameEditor::make(Kind kind)
{
    if (kind == Kind::Block)
        return std::make_unique<BlockFrameEditor>();
    return std::make_unique<SpriteFrameEditor>();
}

QList<QUuid> frameIds(const Animation& animation)
{
    QList<QUuid> ids;
    // A null frame yields a null id instead of being skipped, so positions in the list match frame
    // indices.
    for (const QPointer<AnimationFrame>& frame : animation.frames())
        ids.append(frame ? frame->id() : QUuid());
    return ids;
}

} // namespace

// Lets Kind travel through the test table as a QVariant. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

// The frame behaviour the block and sprite editors share, run over both.
class TestFrameDeletion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deleteFrame_data();
    void deleteFrame();
};

void TestFrameDeletion::initTestCase()
{
    // Fixes one style whatever the platform, so the layout being clicked does not depend on the
    // native one. The application takes ownership of the style object.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestFrameDeletion::deleteFrame_data()
{
    // Column names must match the variables fetched in deleteFrame(), and each row streams its
    // values in this order.
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("counter");
    const QList<std::pair<const char*, Kind>> kinds { { "block", Kind::Block }, { "sprite", Kind::Sprite } };
    for (const auto& [name, kind] : kinds) {
        QTest::addRow("%s, first of 3", name) << kind << 3 << 0 << 0 << "Frame 1 of 2";
        QTest::addRow("%s, first of 5", name) << kind << 5 << 0 << 0 << "Frame 1 of 4";
        // Deleting index 3 of 5 leaves four frames and shows index 2, which the counter, starting
        // at one, calls frame 3.
        QTest::addRow("%s, fourth of 5", name) << kind << 5 << 3 << 2 << "Frame 3 of 4";
        QTest::addRow("%s, last of 5", name) << kind << 5 << 4 << 3 << "Frame 4 of 4";
        QTest::addRow("%s, only frame", name) << kind << 1 << 0 << 0 << "Frame 1 of 1";
    }
}

// The current frame goes; the one before it is shown (the new first one when
// the first went), and the only frame is replaced by a fresh one.
void TestFrameDeletion::deleteFrame()
{
    QFETCH(Kind, kind);
    QFETCH(int, frames);
    QFETCH(int, current);
    QFETCH(int, shown);
    QFETCH(QString, counter);
    const std::unique_ptr<FrameEditor> editor = FrameEditor::make(kind);
    const QPointer<Animation> animation = editor->makeAnimation(frames);
    // Frame i shows number i + 1, so a surviving frame can be recognised by its content as well as
    // its id.
    for (int i = 0; i < frames; ++i)
        animation->frame(i)->setCell(0, 0, showing(*animation, i + 1));
    // Taken before the click, as the reference for which frames survive and in what order.
    const QList<QUuid> before = frameIds(*animation);

    QWidget* view = editor->open();
    view->resize(900, 600);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    EditorTest::RecordedProject::settle();
    QListWidget* list = editor->list().list();
    QListWidgetItem* item = editor->list().itemFor(animation->id());
    QVERIFY(item);
    // The click goes to the viewport because visualItemRect() is in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    // Selecting the animation must land on its first frame, since the presses of Next below count
    // from there.
    QCOMPARE(editor->frameEditor().currentFrame().data(), animation->frame(0));
    const auto press = [&editor](AnimationControlWidget::Action action) {
        QTest::mouseClick(EditorTest::buttonFor(&editor->controls(), editor->controls().action(action)),
                          Qt::LeftButton);
    };
    for (int i = 0; i < current; ++i)
        press(AnimationControlWidget::Next);
    QCOMPARE(editor->shownFrame(), current);

    press(AnimationControlWidget::DeleteFrame);

    // The QPointer would be null had the deletion destroyed the animation, so this guards the
    // dereferences that follow.
    QVERIFY(animation);
    // Five frames become four, while one stays one because max(1, 0) is 1.
    QCOMPARE(animation->frameCount(), qMax(1, frames - 1));
    QVERIFY(!animation->frames().contains(nullptr));
    QList<QUuid> kept = before;
    kept.removeAt(current);
    // With several frames, the others must keep their ids and order. With one, the count alone
    // would not reveal a frame left in place, so its id must be new.
    if (frames > 1)
        QCOMPARE(frameIds(*animation), kept);
    else
        QVERIFY(!before.contains(animation->frame(0)->id()));
    QCOMPARE(editor->shownFrame(), shown);
    QCOMPARE(editor->frameEditor().currentFrameIndex(), shown);
    QCOMPARE(editor->frameEditor().currentFrame().data(), animation->frame(shown));
    QCOMPARE(editor->controls().counterText(), counter);
    // The frame shown: the one before the deleted one, or a fresh one.
    const int number = frames > 1 ? (current == 0 ? 1 : shown) + 1 : 0;
    QCOMPARE(animation->frame(shown)->numberAt(0, 0), number);
    // Comparing the whole cell also covers the fields besides the key. For a lone frame the key is
    // copied from the actual cell, so only those other fields are really tested.
    Cell expected = showing(*animation, number);
    if (frames == 1)
        expected.key = animation->frame(shown)->cell(0, 0).key; // fresh: whichever key shows number 0
    QCOMPARE(animation->frame(shown)->cell(0, 0), expected);
}

QTEST_MAIN(TestFrameDeletion)
#include "tst_framedeletion.moc"
