// Short histories of one tile set's steps made with several tabs in front,
// each written as the steps a user makes, and checked for what undo
// promises: an Undo+Redo pair changes nothing, undoing every step newest
// first gives back the first tiles, and once every step is undone in any
// order each tile shows its first picture.
#include <QUndoStack>
#include <QtTest>

#include <utility>

#include "model/tileanimation.h"
#include "undo/pixeleditcommand.h"
#include "undo/support/editrecorderfixture.h"
#include "undo/undostep.h"

using namespace EditRecorderTest;

namespace {

// Every tile of the set, in its order, as a user sees it.
struct Shown
{
    QList<quint32> keys;
    QList<QImage> images;
    QList<int> offsets;

    // The first difference from `other`, or an empty text.
    QString differenceFrom(const Shown& other) const
    {
        if (keys != other.keys)
            return QStringLiteral("another order of tiles (%1 tiles, %2 expected)")
                .arg(keys.size())
                .arg(other.keys.size());
        for (int i = 0; i < keys.size(); ++i) {
            if (!EditRecorder::samePixels(images.at(i), other.images.at(i))
                || offsets.at(i) != other.offsets.at(i))
                return QStringLiteral("tile %1 shows another picture").arg(i);
        }
        return {};
    }
};

// An 8x8 picture that every wrap-around move changes.
QImage patternTile(int seed, const QList<QRgb>& colours)
{
    QImage image = UndoTest::tileImage(0, colours);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            image.scanLine(y)[x] = uchar((seed * 7 + x + 3 * y + seed * x * y) & 15);
    }
    return image;
}

// The picture moved one pixel, wrapping around: "up", "down", "left" or
// "right".
QImage scrolled(const QImage& image, const QString& direction)
{
    QImage out = image.copy();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int fromX = direction == QLatin1String("left") ? (x + 1) % 8
                : direction == QLatin1String("right")            ? (x + 7) % 8
                                                                 : x;
            const int fromY = direction == QLatin1String("up") ? (y + 1) % 8
                : direction == QLatin1String("down")           ? (y + 7) % 8
                                                               : y;
            out.scanLine(y)[x] = image.constScanLine(fromY)[fromX];
        }
    }
    return out;
}

// The fixture's tile set, given pictures a move changes and several
// palette offsets, and four tabs of other documents whose stacks take the
// set's structure steps while in front; the set's own tab takes its pixel
// steps, as the tile editor does.
class History
{
public:
    History()
    {
        for (int i = 0; i < f.tiles->tileCount(); ++i) {
            f.tiles->tile(i)->setImage(patternTile(i + 1, f.palette->colourTable()));
            f.tiles->tile(i)->setPaletteOffset(i % 4);
        }
        for (int i = 0; i < 4; ++i)
            _tabs.append(QUuid::createUuid());
        _front = f.tiles->id();
        f.makeRecorder([this](const QUuid&) { return f.provider.undoStackFor(_front); });
        _first = shown();
    }

    // Makes the steps of a row; false with `failure` set on the first check
    // that fails. Steps, separated by ';':
    //   <tab> insert n | delete n | move n m | copy n m   structure steps
    //                                                     with the tab in front
    //   <tab> draw n | scroll n <direction> <times>        pixel steps of tile n
    //   <tab> undo | redo                                  on the tab's stack
    //   <tab> close       the tab's document goes, its steps of the set to the
    //                     set's own stack
    //   block             a block added, its cell naming tile 0
    //   undo all          every step done undone, newest first
    //   mark              notes the tiles as they are
    //   same | first      the tiles are as marked last, or as at the start
    //   first pictures    each tile of the start shows its first picture, and
    //                     each block added its cell's picture as it was added
    // Tabs: A to D other documents, T the tile set's own.
    bool run(const QString& steps)
    {
        for (const QString& step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList words = step.simplified().split(QLatin1Char(' '));
            if (!make(words)) {
                if (failure.isEmpty())
                    failure = QStringLiteral("cannot make \"%1\"").arg(step.simplified());
                failure = QStringLiteral("at \"%1\": %2").arg(step.simplified(), failure);
                return false;
            }
        }
        return true;
    }

    QString failure;

private:
    Shown shown() const
    {
        Shown now;
        for (const Tile* tile : f.tiles->tiles()) {
            now.keys.append(tile->key());
            now.images.append(tile->image()->copy());
            now.offsets.append(tile->paletteOffset());
        }
        return now;
    }

    QUuid tab(const QString& name) const
    {
        if (name == QLatin1String("T"))
            return f.tiles->id();
        const int at = int(name.at(0).unicode()) - 'A';
        return name.size() == 1 && at >= 0 && at < _tabs.size() ? _tabs.at(at) : QUuid();
    }

    // A pixel step of the tile editor: the picture written, then its step
    // pushed on the tab's stack.
    void pixelStep(const QUuid& on, int number, const QImage& after, PixelEditCommand::Kind kind)
    {
        const QImage before = f.tiles->tile(number)->image()->copy();
        f.tiles->writeTileImage(number, after);
        const quint32 key = f.tiles->tile(number)->key();
        f.provider.undoStackFor(on)->push(PixelEditCommand::over(
            kind == PixelEditCommand::Scroll ? QStringLiteral("Move") : QStringLiteral("Draw"), before,
            *f.tiles->tile(number)->image(), PixelEditCommand::onTile(f.tiles, key), QVariant(key), kind));
    }

    // The stack whose step done last was made newest, or null.
    QUndoStack* newestDone() const
    {
        QUndoStack* found = nullptr;
        quint64 serial = 0;
        for (QUndoStack* stack : f.provider.stacks()) {
            const auto* step = stack->index() > 0
                ? dynamic_cast<const UndoStep*>(stack->command(stack->index() - 1))
                : nullptr;
            if (step && (!found || step->serial() > serial)) {
                found = stack;
                serial = step->serial();
            }
        }
        return found;
    }

    bool check(const Shown& expected)
    {
        failure = shown().differenceFrom(expected);
        return failure.isEmpty();
    }

    bool firstPictures()
    {
        const Shown now = shown();
        for (int i = 0; i < _first.keys.size(); ++i) {
            const int at = int(now.keys.indexOf(_first.keys.at(i)));
            if (at >= 0
                && (!EditRecorder::samePixels(now.images.at(at), _first.images.at(i))
                    || now.offsets.at(at) != _first.offsets.at(i))) {
                failure = QStringLiteral("first tile %1 shows another picture").arg(i);
                return false;
            }
        }
        for (const auto& [block, picture] : std::as_const(_blocks)) {
            const int number = f.tiles->placeOf(block->frame(0)->cell(0, 0).key);
            if (number < 0 || !EditRecorder::samePixels(*f.tiles->tile(number)->image(), picture)) {
                failure = QStringLiteral("a block's cell shows another picture than when it was added");
                return false;
            }
        }
        return true;
    }

    bool make(const QStringList& words)
    {
        const QString verb = words.value(1);
        if (words.join(QLatin1Char(' ')) == QLatin1String("undo all")) {
            while (QUndoStack* stack = newestDone())
                stack->undo();
            return true;
        }
        if (words.size() == 1) {
            if (words.at(0) == QLatin1String("mark"))
                _mark = shown();
            else if (words.at(0) == QLatin1String("same"))
                return check(_mark);
            else if (words.at(0) == QLatin1String("first"))
                return check(_first);
            else if (words.at(0) == QLatin1String("block"))
                return addBlock();
            else
                return false;
            return true;
        }
        if (words.join(QLatin1Char(' ')) == QLatin1String("first pictures"))
            return firstPictures();
        const QUuid on = tab(words.at(0));
        if (on.isNull())
            return false;
        const int n = words.value(2).toInt();
        const int m = words.value(3).toInt();
        _front = on;
        if (verb == QLatin1String("insert"))
            f.tiles->insertTile(n);
        else if (verb == QLatin1String("delete"))
            f.tiles->deleteTile(n);
        else if (verb == QLatin1String("move"))
            f.tiles->moveTile(n, m);
        else if (verb == QLatin1String("copy"))
            f.tiles->copyTile(n, m);
        else if (verb == QLatin1String("draw")) {
            QImage image = f.tiles->tile(n)->image()->copy();
            image.scanLine(0)[0] = uchar((image.scanLine(0)[0] + 1) & 15);
            pixelStep(on, n, image, PixelEditCommand::NoMerge);
        } else if (verb == QLatin1String("scroll")) {
            for (int times = words.value(4).toInt(); times > 0; --times)
                pixelStep(on, n, scrolled(*f.tiles->tile(n)->image(), words.value(3)),
                          PixelEditCommand::Scroll);
        } else if (verb == QLatin1String("undo"))
            f.provider.undoStackFor(on)->undo();
        else if (verb == QLatin1String("redo"))
            f.provider.undoStackFor(on)->redo();
        else if (verb == QLatin1String("close"))
            f.provider.remove(on);
        else
            return false;
        _front = f.tiles->id();
        return true;
    }

    bool addBlock()
    {
        auto* block = new TileAnimation(f.blocks);
        block->setTileSet(f.tiles);
        f.blocks->addAnimation(block);
        block->appendFrame();
        const int number = f.tiles->placeOf(block->frame(0)->cell(0, 0).key);
        if (number != 0)
            return false;
        _blocks.append({ block, f.tiles->tile(number)->image()->copy() });
        return true;
    }

    Fixture f;
    QList<QUuid> _tabs;
    QUuid _front;
    Shown _first;
    Shown _mark;
    QList<std::pair<QPointer<TileAnimation>, QImage>> _blocks;
};

} // namespace

class TestTileStepsAcrossDocuments : public QObject
{
    Q_OBJECT

private slots:
    void history_data();
    void history();
};

void TestTileStepsAcrossDocuments::history_data()
{
    QTest::addColumn<QString>("steps");

    // A Scroll step takes in a later one only when that one starts from
    // the pixels it left: not over another tab's Copy onto the tile.
    QTest::newRow("scroll, another tab's copy onto the tile, scroll")
        << QStringLiteral("T scroll 2 right 1; T undo; T redo; A copy 1 2; T scroll 2 down 3;"
                          "undo all; first");
    QTest::newRow("structure steps of three tabs, scroll, copy onto the tile, scroll")
        << QStringLiteral("A insert 8; B delete 10; T delete 8; mark; A undo; A redo; same;"
                          "T scroll 7 left 1; C copy 5 7; T scroll 7 left 3; undo all; first");
    // A Scroll step whose Undo+Redo pair found the tile as it leaves it
    // (moved back where it started) takes back a later move merged into it.
    QTest::newRow("scroll there and back, its pair, scroll again")
        << QStringLiteral("T scroll 2 down 3; T scroll 2 up 3; mark; T undo; T redo; same;"
                          "T scroll 2 left 1; T undo; first");
    // An insert undone while another tab's delete has taken its tile: that
    // delete's undo brings the tile back, with the picture a block added
    // since showed on it.
    QTest::newRow("tabs' deletes, an insert, a block on it, a tab closed, all undone in any order")
        << QStringLiteral("A delete 0; B insert 0; C move 13 4; block; B delete 7; T delete 3; B close;"
                          "D delete 0; T undo; T undo; T undo; A undo; D undo; C undo; first pictures");
    // A Copy's redo that finds the tile already as it leaves it notes so:
    // its undo then takes nothing back.
    QTest::newRow("copy, drawing over it, both undone, the copy's Redo+Undo pair")
        << QStringLiteral("A copy 13 1; T draw 1; A undo; T undo; mark; A redo; A undo; same");
    // The second of a pair puts back the order the first found.
    QTest::newRow("insert, the new tile moved by another tab, the insert's pair")
        << QStringLiteral("A insert 2; B move 2 10; mark; A undo; A redo; same");
    QTest::newRow("insert, the new tile deleted by another tab, the insert's pair")
        << QStringLiteral("A insert 2; B delete 2; mark; A undo; A redo; same");
    QTest::newRow("delete undone, the tile deleted by another tab, the first redone, all undone and redone")
        << QStringLiteral("A delete 3; A undo; B delete 3; A redo; mark; undo all; first; A redo; first;"
                          "B redo; same");
    // A move's pair puts the tile back where its undo took it from, where
    // the tiles it followed no longer say so.
    QTest::newRow("move, the tile it followed deleted, the one it follows moved, its pair")
        << QStringLiteral("A move 3 5; B delete 2; C move 3 5; mark; A undo; A redo; same");
    QTest::newRow("inserts, a move, two moves of another tab, the first move's pair")
        << QStringLiteral("A insert 12; B insert 8; B move 16 6; C move 0 6; C move 5 16; mark; B undo;"
                          "B redo; same");
}

void TestTileStepsAcrossDocuments::history()
{
    QFETCH(QString, steps);
    History history;
    QVERIFY2(history.run(steps), qPrintable(history.failure));
}

QTEST_GUILESS_MAIN(TestTileStepsAcrossDocuments)

#include "tst_tilestepsacrossdocuments.moc"
