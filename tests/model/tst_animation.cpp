/*
 * Checks animations and their frames: cells, sizes, signals, snapshots, undo and thumbnails. Cells
 * name what they show by key, and the tests turn numbers into keys through cell(), which asks the
 * frame's parent animation; the parent and its tile set should therefore be in place before cells
 * are written. Recorder turns signals into text so that their order can be compared. Snapshots
 * from tileState() are either restored whole by restoreTileState() or merged by applyTileState(),
 * which takes the states before and after an edit and respects what changed since.
 */
#include "model/animation.h"
#include "model/animationframe.h"
#include "model/palette.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/mapobjects.h"
#include "model/numbering.h"
#include "model/tileanimation.h"
#include "model/tileset.h"
#include "support/tilekeys.h"

#include <QMetaMethod>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Every signal of an animation, in the order it came, as readable text.
struct Recorder
{
    // Arguments are part of the text, so one list comparison checks the order, number and values
    // of the signals.
    QStringList log;

    // The lambdas capture this recorder without a context object, so nothing disconnects them when
    // it dies: it must outlive the last signal the animation sends.
    void watch(Animation* a)
    {
        QObject::connect(a, &Animation::nameChanged,
                         [this](const QString& n) { log << "nameChanged(" + n + ")"; });
        QObject::connect(a, &Animation::sizeChanged, [this](QSize s) {
            log << QString("sizeChanged(%1x%2)").arg(s.width()).arg(s.height());
        });
        QObject::connect(a, &Animation::frameChanged,
                         [this](int i) { log << QString("frameChanged(%1)").arg(i); });
        QObject::connect(a, &Animation::contentChanged, [this] { log << "contentChanged()"; });
        QObject::connect(a, &Animation::delayChanged,
                         [this](int d) { log << QString("delayChanged(%1)").arg(d); });
    }
};

// The cell of `frame` showing `number`, named as an editor names it: by the
// key its animation gives the number (Animation::keyAt), or for a frame of
// no animation by the key kept for the number.
AnimationFrame::Cell cell(const AnimationFrame* frame, int number, int offset = 0, bool flip = false,
                          bool mirror = false, bool rotate = false)
{
    AnimationFrame::Cell c;
    const auto* owner = qobject_cast<const Animation*>(frame->parent());
    c.key = owner ? owner->keyAt(number) : Numbering::numberKey(number);
    c.offset = offset;
    c.flip = flip;
    c.mirror = mirror;
    c.rotate = rotate;
    return c;
}

// Numbers every cell of a frame from start so that frames can be told apart.
void number(AnimationFrame* frame, int start)
{
    // Cells count up row by row, and the remainders give them differing flags: number 10 gets
    // offset 10 and rotate alone, 15 gets offset 15 with flip, mirror and rotate together.
    int n = start;
    for (auto& row : frame->cellsToWrite())
        for (auto& c : row) {
            c = cell(frame, n, n % 16, n % 2, n % 3 == 0, n % 5 == 0);
            ++n;
        }
}

// qRgb() has alpha 255, so a pixel must be opaque as well as grey. An image without pixels passes,
// so the size has to be checked separately.
bool isGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(32, 32, 32))
                return false;
    return true;
}

} // namespace

// Qt Test runs the private slots one after another, and a slot with a _data partner once per row
// of it. Tests build their own objects, so they share no state.
class TestAnimation : public QObject
{
    Q_OBJECT

private slots:
    void frameStartsWithOneDefaultCell()
    {
        AnimationFrame frame;
        QVERIFY(!frame.id().isNull());
        QCOMPARE(frame.size(), QSize(1, 1));
        QCOMPARE(frame.cells().size(), 1);
        QCOMPARE(frame.cells().at(0).size(), 1);
        QCOMPARE(frame.cells().at(0).at(0), AnimationFrame::Cell {});
        QVERIFY(AnimationFrame().id() != frame.id());
    }

    void frameResizeKeepsCells_data()
    {
        QTest::addColumn<QSize>("to");
        QTest::newRow("shrink") << QSize(2, 2);
        QTest::newRow("grow") << QSize(5, 4);
        QTest::newRow("wider, shorter") << QSize(4, 1);
        QTest::newRow("empty") << QSize(0, 0);
        // Negative lengths are expected to act as zero, which leaves no rows at all.
        QTest::newRow("negative") << QSize(-3, -1);
    }
    void frameResizeKeepsCells()
    {
        QFETCH(QSize, to);
        AnimationFrame frame;
        frame.setSize(QSize(3, 3));
        number(&frame, 1);
        const AnimationFrame::Cells before = frame.cells();
        QSignalSpy spy(&frame, &AnimationFrame::frameChanged);
        frame.setSize(to);
        // Resizing a frame directly is silent; the size is announced by the animation that owns
        // it.
        QCOMPARE(spy.count(), 0);

        const int rows = std::max(0, to.height());
        const int columns = std::max(0, to.width());
        QCOMPARE(frame.cells().size(), rows);
        for (int r = 0; r < rows; ++r) {
            QCOMPARE(frame.cells().at(r).size(), columns);
            for (int c = 0; c < columns; ++c) {
                // Cells inside both grids keep their value and the rest are default cells. Going
                // from 3x3 to 4x1 keeps columns 0 to 2 of row 0 and leaves column 3 default.
                const AnimationFrame::Cell expected = r < 3 && c < 3 ? before[r][c] : AnimationFrame::Cell {};
                QCOMPARE(frame.cell(r, c), expected);
            }
        }
    }

    void frameCellAccessStaysInside()
    {
        AnimationFrame frame;
        frame.setSize(QSize(2, 2));
        QVERIFY(frame.setCell(1, 1, cell(&frame, 7)));
        QCOMPARE(frame.numberAt(1, 1), 7);
        // The points are (x, y) while the calls take the row first, hence p.y() before p.x(). They
        // step one past each edge of the 2x2 grid and once far outside.
        for (const QPoint& p : { QPoint(-1, 0), QPoint(0, -1), QPoint(2, 0), QPoint(0, 2), QPoint(99, 99) }) {
            // A refused write returns false and a read out there gives a default cell, and neither
            // may enlarge the grid.
            QVERIFY(!frame.setCell(p.y(), p.x(), cell(&frame, 5)));
            QCOMPARE(frame.cell(p.y(), p.x()), AnimationFrame::Cell {});
        }
        QCOMPARE(frame.size(), QSize(2, 2));
    }

    void newAnimations()
    {
        SpriteBank bank(Quorvane::EightBit, nullptr);
        // The sprite is on the stack with the bank as parent. Declared after the bank, it is
        // destroyed first and leaves the bank's children; the other way round the bank would
        // delete a stack object.
        SpriteAnim sprite(&bank);
        QCOMPARE(sprite.name(), QString("New Sprite"));
        QCOMPARE(sprite.cellKind(), Animation::SpriteCells);
        QCOMPARE(sprite.kind(), 1);
        QCOMPARE(sprite.size(), QSize(1, 1));
        QCOMPARE(sprite.delay(), 0);
        // A new sprite animation already holds a frame, whereas the new tile animation below
        // starts with none.
        QCOMPARE(sprite.frameCount(), 1);
        QCOMPARE(sprite.frame(0)->parent(), &sprite);
        QVERIFY(!sprite.id().isNull());

        TileAnimation block(nullptr);
        QCOMPARE(block.name(), QString("Blocks!"));
        QCOMPARE(block.cellKind(), Animation::TileCells);
        QCOMPARE(block.kind(), 0);
        QCOMPARE(block.size(), QSize(1, 1));
        QCOMPARE(block.delay(), 0);
        QCOMPARE(block.frameCount(), 0);
        QCOMPARE(block.mapObjectType(), Quorvane::Normal);
        QVERIFY(block.tileSet().isNull());
        QVERIFY(block.id() != sprite.id());
        // Looking up a frame that is not there gives null, at index 0 of an empty animation as
        // well as below it.
        QCOMPARE(block.frame(0), nullptr);
        QCOMPARE(block.frame(-1), nullptr);
    }

    // The exact signals every operation emits, in order.
    void operationSignals_data()
    {
        using Op = std::function<void(TileAnimation*)>;
        // Rows act on the block that operationSignals() prepares: name Door, size 2x2, delay 3,
        // three frames. A value equal to one of these is the unchanged case.
        QTest::addColumn<Op>("op");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("setName same") << Op([](TileAnimation* a) { a->setName("Door"); }) << QStringList {};
        QTest::newRow("setName other")
            << Op([](TileAnimation* a) { a->setName("Gate"); }) << QStringList { "nameChanged(Gate)" };
        QTest::newRow("setSize same")
            << Op([](TileAnimation* a) { a->setSize(QSize(2, 2)); }) << QStringList {};
        QTest::newRow("setSize") << Op([](TileAnimation* a) { a->setSize(QSize(3, 1)); })
                                 << QStringList { "sizeChanged(3x1)" };
        QTest::newRow("setWidth") << Op([](TileAnimation* a) { a->setWidth(5); })
                                  << QStringList { "sizeChanged(5x2)" };
        QTest::newRow("setWidth same") << Op([](TileAnimation* a) { a->setWidth(2); }) << QStringList {};
        QTest::newRow("setHeight") << Op([](TileAnimation* a) { a->setHeight(4); })
                                   << QStringList { "sizeChanged(2x4)" };
        // Name and size stay quiet when the value is unchanged, but the delay is reported even
        // then.
        QTest::newRow("setDelay same")
            << Op([](TileAnimation* a) { a->setDelay(3); }) << QStringList { "delayChanged(3)" };
        QTest::newRow("setDelay") << Op([](TileAnimation* a) { a->setDelay(9); })
                                  << QStringList { "delayChanged(9)" };
        QTest::newRow("addFrame") << Op([](TileAnimation* a) { a->addFrame(); }) << QStringList {};
        QTest::newRow("deleteFrame -1") << Op([](TileAnimation* a) { a->deleteFrame(-1); }) << QStringList {};
        // Three frames have indexes 0 to 2, so 3 is the first one out of range and must stay as
        // silent as -1.
        QTest::newRow("deleteFrame count")
            << Op([](TileAnimation* a) { a->deleteFrame(3); }) << QStringList {};
        // Whichever frame goes, the report is index 0 followed by contentChanged(), not the index
        // removed.
        QTest::newRow("deleteFrame last") << Op([](TileAnimation* a) { a->deleteFrame(2); })
                                          << QStringList { "frameChanged(0)", "contentChanged()" };
        QTest::newRow("deleteFrame first") << Op([](TileAnimation* a) { a->deleteFrame(0); })
                                           << QStringList { "frameChanged(0)", "contentChanged()" };
        QTest::newRow("clearFrames") << Op([](TileAnimation* a) { a->clearFrames(); }) << QStringList {};
        // An edit is signalled by the frame itself with its id; the animation passes it on as the
        // frame's index.
        QTest::newRow("frame edited")
            << Op([](TileAnimation* a) { emit a->frame(1)->frameChanged(a->frame(1)->id()); })
            << QStringList { "frameChanged(1)" };
        QTest::newRow("restore same state")
            << Op([](TileAnimation* a) { a->restore(a->state()); })
            << QStringList { "sizeChanged(2x2)", "frameChanged(0)", "contentChanged()" };
        // Type and delay both change here, yet neither gets a signal of its own: delayChanged() is
        // left out of a restore.
        QTest::newRow("restoreTileState") << Op([](TileAnimation* a) {
            TileAnimation::State s = a->tileState();
            s.type = Quorvane::HorizontalPlatform;
            s.delay = 12;
            a->restoreTileState(s);
        }) << QStringList { "sizeChanged(2x2)", "frameChanged(0)", "contentChanged()" };
        // The copy replaces three 2x2 frames by a 1x1 one in silence. `other` dies when the lambda
        // returns, before the frames are inspected, so the block has to own real copies.
        QTest::newRow("copyFrames") << Op([](TileAnimation* a) {
            TileAnimation other(nullptr);
            other.addFrame();
            a->copyFrames(&other, true);
        }) << QStringList {};
        QTest::newRow("setMapObjectType same")
            << Op([](TileAnimation* a) { a->setMapObjectType(Quorvane::Normal); })
            << QStringList { "contentChanged()" };
        QTest::newRow("setMapObjectType")
            << Op([](TileAnimation* a) { a->setMapObjectType(Quorvane::HorizontalPlatform); })
            << QStringList { "contentChanged()" };
        // The storing variant changes the type without the contentChanged() that
        // setMapObjectType() sends.
        QTest::newRow("storeMapObjectType")
            << Op([](TileAnimation* a) { a->storeMapObjectType(Quorvane::HorizontalPlatform); })
            << QStringList {};
    }
    void operationSignals()
    {
        QFETCH(std::function<void(TileAnimation*)>, op);
        QFETCH(QStringList, expected);

        TileAnimation block(nullptr);
        block.setName("Door");
        block.setSize(QSize(2, 2));
        block.setDelay(3);
        for (int i = 0; i < 3; ++i)
            number(block.addFrame(), 10 * i);

        // Watching starts after the setup, so the log holds the signals of the operation alone.
        Recorder recorder;
        recorder.watch(&block);
        op(&block);
        QCOMPARE(recorder.log, expected);
        // Whatever happened, every frame is alive and has the animation's size.
        for (const auto& frame : block.frames()) {
            QVERIFY(frame);
            QCOMPARE(frame->size(), block.size());
        }
    }

    void frameFromOutsideReportsMinusOne()
    {
        TileAnimation block(nullptr);
        block.addFrame();
        AnimationFrame stranger;
        // frameEdited() gets no argument, so the index has to come from the object that sent the
        // signal. A string-based connect is matched at run time, so its result is verified.
        QVERIFY(connect(&stranger, SIGNAL(frameChanged(QUuid)), &block, SLOT(frameEdited())));
        Recorder recorder;
        recorder.watch(&block);
        emit stranger.frameChanged(stranger.id());
        // The block has a frame 0, but the sender is not among its frames, so the index is -1.
        QCOMPARE(recorder.log, QStringList { "frameChanged(-1)" });
    }

    void deleteFrameEffects_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("remaining"); // first cell index of each remaining frame
        QTest::newRow("middle") << 3 << 1 << QList<int> { 0, 200 };
        QTest::newRow("first") << 3 << 0 << QList<int> { 100, 200 };
        QTest::newRow("last") << 3 << 2 << QList<int> { 0, 100 };
        // Deleting the only frame puts a new one in its place, whose first cell also shows 0; the
        // number cannot tell them apart, so the id is compared further down.
        QTest::newRow("only") << 1 << 0 << QList<int> { 0 };
        QTest::newRow("below") << 2 << -1 << QList<int> { 0, 100 };
        QTest::newRow("past") << 2 << 2 << QList<int> { 0, 100 };
    }
    void deleteFrameEffects()
    {
        QFETCH(int, frames);
        QFETCH(int, index);
        QFETCH(QList<int>, remaining);

        TileAnimation block(nullptr);
        block.setSize(QSize(3, 2));
        // A QPointer turns null when its object is destroyed, which shows whether a frame was
        // deleted at once or merely taken off the list.
        QList<QPointer<AnimationFrame>> made;
        for (int i = 0; i < frames; ++i) {
            made << block.addFrame();
            number(made.last(), 100 * i);
        }
        // Read before the delete, as made.first() is null once that frame is gone.
        const QUuid onlyId = made.first()->id();
        block.deleteFrame(index);

        QCOMPARE(block.frameCount(), remaining.size());
        for (int i = 0; i < remaining.size(); ++i)
            QCOMPARE(block.frame(i)->numberAt(0, 0), remaining.at(i));
        if (index >= 0 && index < frames) {
            QVERIFY(made.at(index).isNull()); // deleted, not just unlisted
        }
        if (frames == 1 && index == 0) {
            // The replacement is a fresh frame of the animation's size.
            AnimationFrame* fresh = block.frame(0);
            QVERIFY(fresh->id() != onlyId);
            QCOMPARE(fresh->size(), QSize(3, 2));
            // The deleted frame held numbers 0 to 5, so zeros throughout show that nothing was
            // carried over.
            for (const auto& row : fresh->cells())
                for (const auto& c : row)
                    QCOMPARE(c, cell(fresh, 0));
        }
    }

    void resizeAppliesToEveryFrame()
    {
        TileAnimation block(nullptr);
        block.setSize(QSize(3, 3));
        number(block.addFrame(), 0);
        number(block.addFrame(), 50);
        block.setSize(QSize(2, 2));
        QCOMPARE(block.frame(0)->size(), QSize(2, 2));
        // Start 50 plus one row of 3 plus one column is 54; a number stays with its row and column
        // rather than with its position in the sequence.
        QCOMPARE(block.frame(1)->numberAt(1, 1), 54); // row 1, column 1 of a 3-wide grid
        block.setSize(QSize(4, 3));
        QCOMPARE(block.frame(1)->size(), QSize(4, 3));
        // Growing again keeps what survived the shrink, so (0, 1) is still 51, while cells added
        // at the edge show number 0.
        QCOMPARE(block.frame(1)->numberAt(0, 1), 51);
        QCOMPARE(block.frame(1)->cell(2, 3), cell(block.frame(1), 0));
        QCOMPARE(block.frame(1)->numberAt(2, 3), 0);
        // A frame added later takes the animation's size.
        QCOMPARE(block.addFrame()->size(), QSize(4, 3));
    }

    void stateRoundTrip()
    {
        TileAnimation block(nullptr);
        block.setSize(QSize(2, 3));
        block.setDelay(4);
        block.setMapObjectType(Quorvane::HorizontalPlatform);
        number(block.addFrame(), 0);
        number(block.addFrame(), 40);
        const TileAnimation::State before = block.tileState();
        QCOMPARE(before.size, QSize(2, 3));
        QCOMPARE(before.delay, 4);
        QCOMPARE(before.frames.size(), 2);
        QCOMPARE(before.frames.at(1).id, block.frame(1)->id());
        QCOMPARE(before.type, Quorvane::HorizontalPlatform);

        // Change everything the state holds.
        block.setSize(QSize(1, 1));
        block.setDelay(9);
        block.setMapObjectType(Quorvane::Normal);
        block.deleteFrame(0);
        block.frame(0)->setCell(0, 0, cell(block.frame(0), 77));
        block.addFrame();
        block.addFrame();
        // Confirms that the changes above show up in a comparison, as the equality after the
        // restore would prove little otherwise.
        QVERIFY(block.tileState() != before);

        // The delay goes from 9 back to 4 without delayChanged(), so a listener to that signal
        // does not hear of a restore.
        QSignalSpy delay(&block, &Animation::delayChanged);
        block.restoreTileState(before);
        QCOMPARE(delay.count(), 0);
        QCOMPARE(block.tileState(), before);
        QCOMPARE(block.size(), QSize(2, 3));
        QCOMPARE(block.delay(), 4);
        QCOMPARE(block.mapObjectType(), Quorvane::HorizontalPlatform);
        QCOMPARE(block.frameCount(), 2);
        QCOMPARE(block.frame(0)->id(), before.frames.at(0).id);
        QCOMPARE(block.frame(1)->cells(), before.frames.at(1).cells);
        QCOMPARE(block.frame(1)->parent(), &block);

        // The restored frames report their edits like any other.
        QSignalSpy frames(&block, &Animation::frameChanged);
        // Emitted by hand, since what counts is the connection from a restored frame to its
        // animation.
        emit block.frame(1)->frameChanged(block.frame(1)->id());
        QCOMPARE(frames.count(), 1);
        QCOMPARE(frames.at(0).at(0).toInt(), 1);

        // The plain snapshot leaves the type alone.
        block.storeMapObjectType(Quorvane::Normal);
        block.restore(before);
        QCOMPARE(block.mapObjectType(), Quorvane::Normal);
    }

    void stateEquality_data()
    {
        using Change = std::function<void(TileAnimation::State&)>;
        QTest::addColumn<Change>("change");
        // Rows change a single field of a copied state with two 2x2 frames, so the frame, row and
        // column indexes used stay within 0..1.
        QTest::newRow("mirror flag") << Change([](auto& s) { s.frames[1].cells[1][0].mirror ^= true; });
        QTest::newRow("flip flag") << Change([](auto& s) { s.frames[0].cells[0][1].flip ^= true; });
        QTest::newRow("rotate flag") << Change([](auto& s) { s.frames[0].cells[0][0].rotate ^= true; });
        QTest::newRow("offset") << Change([](auto& s) { s.frames[0].cells[1][1].offset += 1; });
        QTest::newRow("key") << Change([](auto& s) { s.frames[1].cells[0][0].key += 1; });
        QTest::newRow("frame id") << Change([](auto& s) { s.frames[1].id = QUuid::createUuid(); });
        QTest::newRow("size") << Change([](auto& s) { s.size = QSize(2, 3); });
        QTest::newRow("delay") << Change([](auto& s) { s.delay = 1; });
        QTest::newRow("frame count") << Change([](auto& s) { s.frames.removeLast(); });
        // Grids of unequal shape must compare as different, not be read past the end of the
        // shorter one.
        QTest::newRow("row count") << Change([](auto& s) { s.frames[0].cells.removeLast(); });
        QTest::newRow("row length") << Change([](auto& s) { s.frames[0].cells[1].removeLast(); });
        QTest::newRow("type") << Change([](auto& s) { s.type = Quorvane::HorizontalPlatform; });
    }
    void stateEquality()
    {
        QFETCH(std::function<void(TileAnimation::State&)>, change);
        TileAnimation block(nullptr);
        block.setSize(QSize(2, 2));
        number(block.addFrame(), 0);
        number(block.addFrame(), 8);
        const TileAnimation::State a = block.tileState();
        // Qt containers share data until written to; changing b through its non-const access
        // detaches it and leaves a as it was.
        TileAnimation::State b = a;
        QVERIFY(a == b);
        change(b);
        QVERIFY(a != b);
        QVERIFY(!(a == b));
    }

    void copyFrames_data()
    {
        QTest::addColumn<bool>("copyIds");
        QTest::newRow("new ids") << false;
        QTest::newRow("same ids") << true;
    }
    void copyFrames()
    {
        QFETCH(bool, copyIds);
        SpriteBank bank(Quorvane::EightBit, nullptr);
        SpriteAnim source(&bank);
        source.setSize(QSize(2, 1));
        source.setDelay(6);
        source.setName("Walk");
        number(source.frame(0), 0);
        number(source.addFrame(), 10);
        number(source.addFrame(), 20);

        SpriteAnim target(&bank);
        target.setDelay(2);
        // Size, delay and name all differ from the source, so the checks can tell what was copied:
        // size and frames are, the delay of 2 and the name are not.
        target.setSize(QSize(4, 4));
        QPointer<AnimationFrame> old = target.frame(0);
        target.copyFrames(&source, copyIds);

        QVERIFY(old.isNull());
        QCOMPARE(target.size(), QSize(2, 1));
        QCOMPARE(target.delay(), 2);
        QCOMPARE(target.name(), QString("New Sprite"));
        QCOMPARE(target.frameCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(target.frame(i)->cells(), source.frame(i)->cells());
            // Comparing the equality with copyIds serves both rows: ids must match when asked for
            // and differ otherwise.
            QCOMPARE(target.frame(i)->id() == source.frame(i)->id(), copyIds);
            QCOMPARE(target.frame(i)->parent(), &target);
        }
        // The copies are independent of the source.
        target.frame(0)->setCell(0, 0, cell(target.frame(0), 99));
        QCOMPARE(source.frame(0)->numberAt(0, 0), 0);
    }

    void copyFramesOntoItself()
    {
        TileAnimation block(nullptr);
        block.setSize(QSize(2, 2));
        number(block.addFrame(), 0);
        number(block.addFrame(), 30);
        const Animation::State before = block.state();
        // Source and target are the same object here, so its frames have to be read before they
        // are replaced. Ids are kept, which lets the whole state be compared; a null source
        // changes nothing.
        block.copyFrames(&block, true);
        QCOMPARE(block.state(), before);
        block.copyFrames(nullptr, true);
        QCOMPARE(block.state(), before);
    }

    // The signals and slots other classes connect to by name.
    void metaObjectInterface_data()
    {
        QTest::addColumn<QByteArray>("className");
        QTest::addColumn<QByteArrayList>("methods");
        QTest::addColumn<QList<QByteArrayList>>("parameterNames");

        // moc lists signals before slots, so the position in these lists matters as well as the
        // name: five signals, then six slots.
        QTest::newRow("Animation") << QByteArray("Animation")
                                   << QByteArrayList { "nameChanged(QString)", "sizeChanged(QSize)",
                                                       "frameChanged(int)",    "contentChanged()",
                                                       "delayChanged(int)",    "setName(QString)",
                                                       "setWidth(int)",        "setHeight(int)",
                                                       "setSize(QSize)",       "setDelay(int)",
                                                       "frameEdited()" }
                                   << QList<QByteArrayList> { { "name" },  { "size" },  { "index" }, {},
                                                              { "delay" }, { "name" },  { "w" },     { "h" },
                                                              { "size" },  { "delay" }, {} };
        QTest::newRow("AnimationFrame")
            << QByteArray("AnimationFrame") << QByteArrayList { "frameChanged(QUuid)" }
            << QList<QByteArrayList> { { "id" } };
    }
    void metaObjectInterface()
    {
        QFETCH(QByteArray, className);
        QFETCH(QByteArrayList, methods);
        QFETCH(QList<QByteArrayList>, parameterNames);
        const QMetaObject* meta
            = className == "Animation" ? &Animation::staticMetaObject : &AnimationFrame::staticMetaObject;
        // methodOffset() skips inherited methods, so the difference counts what the class itself
        // declares. An added signal, slot or invokable makes this fail.
        QCOMPARE(meta->methodCount() - meta->methodOffset(), methods.size());
        for (int i = 0; i < methods.size(); ++i) {
            const QMetaMethod m = meta->method(meta->methodOffset() + i);
            QCOMPARE(m.methodSignature(), methods.at(i));
            QCOMPARE(m.parameterNames(), parameterNames.at(i));
        }
        // Signals would come ahead of other methods, so finding this one first shows that
        // TileAnimation declares no signals of its own.
        QCOMPARE(TileAnimation::staticMetaObject.method(TileAnimation::staticMetaObject.methodOffset())
                     .methodSignature(),
                 QByteArray("setMapObjectType(MapObjectType)"));
        // fromName() finds types registered under exactly this spelling; an invalid result means
        // the name is unknown to the meta-type system.
        QVERIFY(QMetaType::fromName("AnimationFrame").isValid());
        QVERIFY(QMetaType::fromName("QPointer<TileAnimation>").isValid());
        QVERIFY(QMetaType::fromName("QPointer<SpriteAnim>").isValid());
        QVERIFY(QMetaType::fromName("TileAnimation*").isValid());
        QVERIFY(QMetaType::fromName("Animation*").isValid());
    }

    // A block edit undone after other documents' steps changed the block:
    // only the cell the edit changed comes back, read by the tile it shows,
    // and only while it still shows what the edit left. The edit turned
    // cell 0 from tile 1 into tile 9.
    void applyKeepsWhatChangedSince_data()
    {
        // `later` names the change made between the edit and its undo; the numbers are what the
        // cells show after the undo.
        QTest::addColumn<QString>("later");
        QTest::addColumn<QList<int>>("first"); // the first frame's cells then
        QTest::addColumn<QList<int>>("added"); // a frame added since
        QTest::addColumn<int>("type");
        QTest::newRow("nothing") << "nothing" << QList<int> { 1, 2, 3, 4 } << QList<int>()
                                 << int(Quorvane::Normal);
        QTest::newRow("another cell") << "cell" << QList<int> { 1, 6, 3, 4 } << QList<int>()
                                      << int(Quorvane::Normal);
        // The cell shows 7 and not the 9 the edit left, so the undo leaves it.
        QTest::newRow("the same cell") << "same" << QList<int> { 7, 2, 3, 4 } << QList<int>()
                                       << int(Quorvane::Normal);
        // Tiles 2 on are one further since: the cells show the same tiles.
        QTest::newRow("tile inserted") << "insert" << QList<int> { 1, 3, 4, 5 } << QList<int>()
                                       << int(Quorvane::Normal);
        // Tile 1 is gone: the cell takes the tile the delete gave its cells,
        // tile 0; the others show the same tiles.
        QTest::newRow("tile deleted") << "delete" << QList<int> { 0, 1, 2, 3 } << QList<int>()
                                      << int(Quorvane::Normal);
        // The added frame belongs to neither snapshot, so the undo must not remove it or touch its
        // cells.
        QTest::newRow("frame added") << "frame" << QList<int> { 1, 2, 3, 4 } << QList<int> { 8, 2, 1, 11 }
                                     << int(Quorvane::Normal);
        // Resized since, every frame keeps its cells.
        QTest::newRow("resized") << "resize" << QList<int> { 9, 2, 3, 4, 0 } << QList<int>()
                                 << int(Quorvane::Normal);
        QTest::newRow("type") << "type" << QList<int> { 1, 2, 3, 4 } << QList<int>()
                              << int(Quorvane::HorizontalPlatform);
    }

    // A cell an undo gives a tile deleted since names it and shows the first
    // tile, and the tile itself again once the delete is undone, unless
    // edited since.
    void cellPutBackAsADeletedTileShowsItWhenItReturns_data()
    {
        QTest::addColumn<bool>("editedSince");
        QTest::newRow("untouched") << false;
        QTest::newRow("edited before the tile returns") << true;
    }

    void cellPutBackAsADeletedTileShowsItWhenItReturns()
    {
        QFETCH(bool, editedSince);
        TileSet tiles(12, nullptr);
        auto* list = new MapObjects(&tiles);
        list->setTileSet(&tiles);
        TileAnimation* block = list->createTileAnimation("Block");
        block->setTileSet(&tiles);
        block->setSize(QSize(2, 1));
        AnimationFrame* frame = block->addFrame();
        frame->setCell(0, 0, cell(frame, 5));
        frame->setCell(0, 1, cell(frame, 7));
        // Keys identify tiles across a delete while numbers shift, so they are saved while the set
        // is still whole and index 5 still means tile 5.
        const QList<quint32> keys = TileKeys::of(&tiles);
        const TileAnimation::State before = block->tileState();
        frame->setCell(0, 0, cell(frame, 9));
        const TileAnimation::State after = block->tileState();

        // Tile 5 is what `before` shows in cell 0, so the undo that follows has to put back a tile
        // that no longer exists.
        tiles.deleteTile(5);
        block->applyTileState(before, after);
        // One lambda reads the key stored in the cell, the other the key of the tile its number
        // resolves to. For a deleted tile the two differ.
        const auto cellAt = [&](int column) { return std::as_const(*block->frame(0)).cells().at(0).at(column); };
        const auto shownAt = [&](int column) { return tiles.tile(block->frame(0)->numberAt(0, column))->key(); };
        QCOMPARE(cellAt(0).key, keys.at(5));
        QCOMPARE(shownAt(0), keys.at(0));
        // Writing the cell replaces the remembered key, so the returning tile has no claim on it.
        if (editedSince)
            block->frame(0)->setCell(0, 0, cell(block->frame(0), 3));

        // The delete undone, as the structure step does it.
        QList<Tile*> now = tiles.tiles();
        // A new object stands in for the deleted one: the key makes it the same tile. Inserted at
        // 5, it moves later tiles back to their old numbers.
        auto* back = new Tile(0, &tiles);
        back->setKey(keys.at(5));
        now.insert(5, back);
        tiles.restoreTiles(now);

        QCOMPARE(shownAt(0), keys.at(editedSince ? 3 : 5));
        // Cell 1 kept its tile throughout, though its number went from 7 to 6 and back.
        QCOMPARE(shownAt(1), keys.at(7));
    }

    void applyKeepsWhatChangedSince()
    {
        QFETCH(QString, later);
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, added);
        QFETCH(int, type);
        TileSet tiles(12, nullptr);
        auto* list = new MapObjects(&tiles);
        list->setTileSet(&tiles);
        TileAnimation* block = list->createTileAnimation("Block");
        block->setTileSet(&tiles);
        block->setSize(QSize(4, 1));
        AnimationFrame* frame = block->addFrame();
        for (int column = 0; column < 4; ++column)
            frame->setCell(0, column, cell(frame, column + 1));
        const TileAnimation::State before = block->tileState();
        // This is the edit to be undone: cell 0 goes from 1 to 9, with snapshots taken on both
        // sides.
        frame->setCell(0, 0, cell(frame, 9));
        const TileAnimation::State after = block->tileState();

        if (later == "cell") {
            frame->setCell(0, 1, cell(frame, 6));
        } else if (later == "same") {
            frame->setCell(0, 0, cell(frame, 7));
        } else if (later == "insert") {
            tiles.insertTile(2);
        } else if (later == "delete") {
            tiles.deleteTile(1);
        } else if (later == "frame") {
            AnimationFrame* more = block->addFrame();
            for (int column = 0; column < 4; ++column)
                more->setCell(0, column, cell(more, QList<int> { 8, 2, 1, 11 }.at(column)));
        } else if (later == "resize") {
            block->setSize(QSize(5, 1));
        } else if (later == "type") {
            block->storeMapObjectType(Quorvane::HorizontalPlatform);
        }
        // The undo gets both snapshots: `after` tells whether a cell still shows what the edit
        // left, `before` what to put back.
        block->applyTileState(before, after);

        // The width is read from the frame as it is now, so the resized row yields five numbers.
        const auto numbers = [&](int index) {
            QList<int> result;
            for (int column = 0; column < block->frame(index)->size().width(); ++column)
                result << block->frame(index)->numberAt(0, column);
            return result;
        };
        QCOMPARE(block->frameCount(), added.isEmpty() ? 1 : 2);
        QCOMPARE(numbers(0), first);
        if (!added.isEmpty())
            QCOMPARE(numbers(1), added);
        QCOMPARE(int(block->mapObjectType()), type);
        if (later == "nothing") {
            QVERIFY(block->tileState() == before);
            // An undo with nothing in between hands the snapshot's row back without copying it.
            // std::as_const matters: non-const access could detach the row, and the sharing under
            // test would be gone.
            QVERIFY(std::as_const(*block->frame(0))
                        .cells()
                        .constFirst()
                        .isSharedWith(before.frames.constFirst().cells.constFirst()));
        }
    }

    void blockThumbnailWithoutFramesOrTileSet_data()
    {
        QTest::addColumn<bool>("frames");
        QTest::addColumn<bool>("tiles");
        QTest::addColumn<QSize>("size");
        QTest::newRow("no frames") << false << true << QSize(24, 24);
        QTest::newRow("no tile set") << true << false << QSize(24, 24);
        // With nothing to draw the image has exactly the requested size, even 40x10, instead of
        // being fitted to a square.
        QTest::newRow("neither, oblong") << false << false << QSize(40, 10);
    }
    void blockThumbnailWithoutFramesOrTileSet()
    {
        QFETCH(bool, frames);
        QFETCH(bool, tiles);
        QFETCH(QSize, size);
        TileSet tileSet(4, nullptr);
        TileAnimation block(nullptr);
        if (frames)
            block.addFrame();
        if (tiles)
            block.setTileSet(&tileSet);
        const QImage image = block.thumbnail(size);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QVERIFY(isGrey(image));
    }

    // A 2x1 block is a 16x16 canvas with its tiles at y = 4; a 1x2 one has
    // them at x = 4; the canvas is scaled to the requested size.
    void blockThumbnailCentresTheFrame_data()
    {
        QTest::addColumn<QSize>("cells");
        QTest::addColumn<QSize>("request");
        QTest::addColumn<QPoint>("origin"); // top-left of the tiles in canvas pixels
        QTest::addColumn<int>("scale");
        QTest::newRow("2x1") << QSize(2, 1) << QSize(16, 16) << QPoint(0, 4) << 1;
        QTest::newRow("1x2") << QSize(1, 2) << QSize(16, 16) << QPoint(4, 0) << 1;
        QTest::newRow("2x2") << QSize(2, 2) << QSize(16, 16) << QPoint(0, 0) << 1;
        QTest::newRow("2x1 doubled") << QSize(2, 1) << QSize(32, 32) << QPoint(0, 4) << 2;
        // The 16x16 canvas keeps its shape inside 64x32, so the height limits it: scale 2, and a
        // 32x32 result.
        QTest::newRow("2x1 into oblong") << QSize(2, 1) << QSize(64, 32) << QPoint(0, 4) << 2;
    }
    void blockThumbnailCentresTheFrame()
    {
        QFETCH(QSize, cells);
        QFETCH(QSize, request);
        QFETCH(QPoint, origin);
        QFETCH(int, scale);

        Palette palette;
        for (int i = 0; i < 256; ++i)
            palette.setEntry(i, Palette::defaultEntry(i));
        TileSet tiles(4, nullptr);
        tiles.setPalette(&palette);
        // Tile t: every pixel t + 1, except the top-left pixel 9.
        for (int t = 0; t < 4; ++t) {
            tiles.clearImage(t);
            tiles.tile(t)->image()->fill(uint(t + 1));
            tiles.tile(t)->image()->setPixel(0, 0, 9);
        }
        TileAnimation block(nullptr);
        block.setTileSet(&tiles);
        block.setSize(cells);
        AnimationFrame* frame = block.addFrame();
        // Offset 2 moves every pixel into palette bank 2.
        for (int r = 0; r < cells.height(); ++r)
            for (int c = 0; c < cells.width(); ++c)
                frame->setCell(r, c, cell(frame, r * cells.width() + c, 2));

        const QImage image = block.thumbnail(request);
        const int side = 8 * std::max(cells.width(), cells.height());
        QCOMPARE(image.size(), QSize(side * scale, side * scale));
        const QRect tileArea(origin, QSize(cells.width() * 8, cells.height() * 8));
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                QRgb expected = qRgb(32, 32, 32);
                if (tileArea.contains(x, y)) {
                    const int column = (x - origin.x()) / 8;
                    const int row = (y - origin.y()) / 8;
                    // Tiles were set row by row, so the cell's position gives the tile number. In
                    // the 2x2 case, pixel (9, 10) is column 1, row 1, tile 3, and expects palette
                    // colour 32 + 4 = 36; a tile's corner expects 32 + 9 = 41.
                    const int t = row * cells.width() + column;
                    const bool corner = (x - origin.x()) % 8 == 0 && (y - origin.y()) % 8 == 0;
                    expected = palette.colour(32 + (corner ? 9 : t + 1)).rgb();
                }
                // Two opposite corners of the scaled block are sampled, so blending between
                // neighbouring pixels would show. At scale 2, canvas pixel (5, 4) covers (10, 8)
                // to (11, 9).
                QCOMPARE(image.pixel(x * scale, y * scale), expected);
                QCOMPARE(image.pixel(x * scale + scale - 1, y * scale + scale - 1), expected);
            }
        }
    }

    void blockThumbnailTransformsAndSkipsMissingTiles()
    {
        Palette palette;
        for (int i = 0; i < 256; ++i)
            palette.setEntry(i, Palette::defaultEntry(i));
        // Two tiles give numbers 0 and 1, which makes 2 the first number without a tile.
        TileSet tiles(2, nullptr);
        tiles.setPalette(&palette);
        tiles.clearImage(1);
        tiles.tile(1)->image()->fill(1);
        tiles.tile(1)->image()->setPixel(0, 0, 5); // marker top-left
        TileAnimation block(nullptr);
        block.setTileSet(&tiles);
        block.setSize(QSize(3, 1));
        AnimationFrame* frame = block.addFrame();
        frame->setCell(0, 0, cell(frame, 1, 0, false, false, true)); // rotated: marker at top-right
        frame->setCell(0, 1, cell(frame, 2)); // no such tile
        frame->setCell(0, 2, cell(frame, -7)); // no such tile

        const QImage image = block.thumbnail(QSize(24, 24));
        QCOMPARE(image.size(), QSize(24, 24));
        const int y0 = 8; // (24 - 8) / 2
        // A quarter turn clockwise takes the marker from x = 0 to x = 7 of the same row, and the
        // place it left has the fill colour.
        QCOMPARE(image.pixel(7, y0), palette.colour(5).rgb());
        QCOMPARE(image.pixel(0, y0), palette.colour(1).rgb());
        // Both cells without a tile keep the background instead of showing tile 0.
        for (int x = 8; x < 24; ++x)
            QCOMPARE(image.pixel(x, y0 + 3), qRgb(32, 32, 32));
    }

    void spriteThumbnail()
    {
        Palette palette;
        for (int i = 0; i < 256; ++i)
            palette.setEntry(i, Palette::defaultEntry(i));
        SpriteBank bank(Quorvane::EightBit, nullptr);
        bank.setPalette(&palette);
        bank.addSprite();
        QImage picture(16, 16, QImage::Format_Indexed8);
        picture.setColorTable(palette.colourTable());
        picture.fill(200);
        picture.setPixel(0, 0, 7); // marker top-left
        bank.setImage(1, picture);

        SpriteAnim* anim = bank.createAnimation();
        anim->setSize(QSize(3, 1));
        // Mirrored sprite 1, plain sprite 1 (offset ignored), and a sprite the
        // bank does not have, which reads as index 0.
        anim->frame(0)->setCell(0, 0, cell(anim->frame(0), 1, 0, false, true, false));
        anim->frame(0)->setCell(0, 1, cell(anim->frame(0), 1, 5));
        anim->frame(0)->setCell(0, 2, cell(anim->frame(0), 40));

        const QImage image = anim->thumbnail(QSize(48, 48));
        // Three sprites of 16 pixels in a row give 48x16; unlike a block thumbnail, the frame is
        // not centred on a square.
        QCOMPARE(image.size(), QSize(48, 16));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        // Mirroring moves the marker from x = 0 to x = 15.
        QCOMPARE(image.pixel(15, 0), palette.colour(7).rgb());
        QCOMPARE(image.pixel(0, 0), palette.colour(200).rgb());
        // The second cell begins at x = 16 and is not mirrored. Offset 5 has no effect: a shift by
        // banks would give colour 7 + 80 = 87.
        QCOMPARE(image.pixel(16, 0), palette.colour(7).rgb());
        QCOMPARE(image.pixel(20, 9), palette.colour(200).rgb());
        // Pixel 40 lies in the third cell, whose number 40 has no sprite; it shows palette entry 0
        // and is not left transparent.
        QCOMPARE(image.pixel(40, 8), palette.colour(0).rgb());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 255);

        // Scaled down keeping the aspect ratio.
        QCOMPARE(anim->thumbnail(QSize(24, 24)).size(), QSize(24, 8));
    }

    // A damaged project can bring a sprite animation without frames, or one
    // with no bank around it: the thumbnail is a plain image, never a crash.
    void spriteThumbnailWithoutFrames_data()
    {
        // The number picks the damage applied in spriteThumbnailWithoutFrames(): 0 to 2 leave
        // nothing to draw and give the requested size, 3 leaves a square sprite fitted into 32x20
        // at 20x20.
        QTest::addColumn<int>("damage");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("no frames") << 0 << QSize(32, 20);
        QTest::newRow("no bank") << 1 << QSize(32, 20);
        QTest::newRow("no size") << 2 << QSize(32, 20);
        // A one-sprite animation keeps its square shape.
        QTest::newRow("bank without palette") << 3 << QSize(20, 20);
    }
    void spriteThumbnailWithoutFrames()
    {
        QFETCH(int, damage);
        QFETCH(QSize, expected);
        SpriteBank bank(Quorvane::FourBit, nullptr);
        QObject stranger;
        // The cast gives both branches of the conditional one type. Declared last, the animation
        // is destroyed before either possible parent, neither of which may delete an object on the
        // stack.
        SpriteAnim anim(damage == 1 ? &stranger : static_cast<QObject*>(&bank));
        if (damage == 0)
            anim.clearFrames();
        if (damage == 2)
            anim.setSize(QSize(0, 0));
        if (damage == 3)
            bank.addSprite(); // a sheet with no colour table
        const QImage image = anim.thumbnail(QSize(32, 20));
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QVERIFY(isGrey(image));
    }
};

QTEST_MAIN(TestAnimation)
#include "tst_animation.moc"
