// What a view that draws tiles or sprites hears through a content follower:
// every change of a followed set or bank that alters a drawn pixel, a move
// once however far it goes, nothing of changes that alter no pixel, and
// nothing at all once it follows something else.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "model/animation.h"
#include "model/animationframe.h"
#include "model/contentfollower.h"
#include "model/palette.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tileset.h"

namespace {

// The default colours rotated by the given number of places, wrapping at the end: with 1, entry 0
// gets default colour 1 and the last entry gets default colour 0. Different shifts give the tests
// palettes that differ without listing colours by hand.
Palette::Entries shiftedEntries(int by)
{
    Palette::Entries entries;
    for (int i = 0; i < Palette::EntryCount; ++i)
        entries[size_t(i)] = Palette::defaultEntry((i + by) % Palette::EntryCount);
    return entries;
}

// In an indexed image fill() writes the colour index itself, so each pixel holds value, not an RGB
// colour. Two different values therefore always make two tiles with different pixels.
QImage tileOf(int value)
{
    QImage image(8, 8, QImage::Format_Indexed8);
    image.setColorTable(Tile::blankColourTable());
    image.fill(uint(value));
    return image;
}

// A cell showing picture 1 instead of the default picture 0.
AnimationFrame::Cell secondPicture(const Animation* animation)
{
    AnimationFrame::Cell cell;
    cell.key = animation->keyAt(1);
    return cell;
}

// The table maps index i to grey level i, so every value from 0 to 255 is a valid index with a
// colour of its own.
QImage spriteOf(int value)
{
    QImage image(16, 16, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, i, i);
    image.setColorTable(table);
    image.fill(uint(value));
    return image;
}

// One of everything a view may show: a tile set and a sprite bank, each on
// its own palette, a block of the set's tiles and an animation of the bank.
struct Shown
{
    // The palettes come before the set and the bank that are given their addresses. Members are
    // destroyed in reverse order, so the palettes outlive both; the set likewise outlives the
    // block that uses it.
    Palette tilePalette;
    Palette spritePalette;
    Palette other;
    TileSet tiles { 16, nullptr };
    SpriteBank sprites { Quorvane::EightBit, nullptr };
    TileAnimation block { nullptr };
    // Guarded, because the bank can delete the animation it created while this struct lives on.
    QPointer<SpriteAnim> animation;
    QTemporaryDir folder;

    Shown()
    {
        // Shifts 0, 1 and 2 keep the three palettes apart, so swapping either the set's or the
        // bank's palette for other brings in different colours.
        tilePalette.setEntries(shiftedEntries(0));
        spritePalette.setEntries(shiftedEntries(1));
        other.setEntries(shiftedEntries(2));
        tiles.setPalette(&tilePalette);
        // Tile i is filled with i, so no two tiles look alike and a move or a copy between places
        // really alters pixels.
        for (int i = 0; i < tiles.tileCount(); ++i)
            tiles.writeTileImage(i, tileOf(i));
        sprites.setPalette(&spritePalette);
        sprites.addSprite();
        // Pictures 0 and 1 get different fills, so a cell switched by secondPicture() shows
        // something else than before.
        sprites.setImage(0, spriteOf(1));
        sprites.setImage(1, spriteOf(2));
        block.setTileSet(&tiles);
        block.appendFrame();
        animation = sprites.createAnimation();
    }

    // Makes the named change; false when it names none.
    bool change(const QString& name)
    {
        // The values are chosen to differ from what the constructor set up: tile 3 holds 3 and is
        // drawn with 9, the palettes go from shift 0 or 1 to 7. A name that matches no branch
        // returns false, so a misspelt row fails in the test instead of passing as a change nobody
        // heard.
        if (name == "tile drawn")
            tiles.writeTileImage(3, tileOf(9));
        else if (name == "tile palette entry edited")
            tilePalette.setColour(4, QColor(10, 20, 30), false);
        else if (name == "tile palette written at once")
            tilePalette.setEntries(shiftedEntries(7));
        else if (name == "tile palette read from a file")
            return readPalette(tilePalette);
        else if (name == "tile palette swapped")
            tiles.setPalette(&other);
        else if (name == "tile moved")
            tiles.moveTile(1, 12);
        else if (name == "tile move undone")
            tiles.restoreMove(12, 1);
        else if (name == "tiles put back")
            tiles.rebuildTiles([this] {
                QList<Tile*> made;
                // Sixteen again, the count the set was built with, so the tiles are exchanged
                // without changing how many there are.
                for (int i = 0; i < 16; ++i)
                    made << new Tile(1, &tiles);
                return made;
            });
        else if (name == "tile copied")
            tiles.copyTile(2, 5);
        else if (name == "tile deleted")
            tiles.deleteTile(6);
        else if (name == "tile inserted")
            tiles.insertTile(6);
        else if (name == "tile set renamed")
            tiles.setName("renamed");
        else if (name == "sprite drawn")
            sprites.setImage(1, spriteOf(5));
        else if (name == "sprite added")
            sprites.addSprite();
        else if (name == "sprite deleted")
            sprites.deleteSprite(0);
        else if (name == "sprites put back")
            sprites.restore(sprites.state());
        else if (name == "sprite palette entry edited")
            spritePalette.setColour(4, QColor(10, 20, 30), false);
        else if (name == "sprite palette written at once")
            spritePalette.setEntries(shiftedEntries(7));
        else if (name == "sprite palette swapped")
            sprites.setPalette(&other);
        else if (name == "sprite animation cell edited")
            return animation->frame(0)->writeCell(0, 0, secondPicture(animation));
        else if (name == "sprite animation resized")
            animation->setSize(QSize(2, 1));
        else if (name == "sprite animation slowed")
            animation->setDelay(9);
        else if (name == "sprite animation added")
            sprites.createAnimation();
        else if (name == "sprite animation renamed")
            animation->setName("renamed");
        else
            return false;
        // Reached by the changes that report no result of their own; the palette file and the cell
        // edit return theirs directly.
        return true;
    }

    // Writes a palette shifted by 11 to the temporary folder and reads it back into the given one,
    // so the import brings new colours. False when either step fails; after a failed export the
    // import is not tried.
    bool readPalette(Palette& palette)
    {
        Palette colours;
        colours.setEntries(shiftedEntries(11));
        const QString file = folder.filePath("colours.pal");
        return colours.exportData(file) && palette.importData(file);
    }

    // The names must match those in changesHeard_data(): one that is not listed here leaves the
    // follower following nothing, without a report.
    void follow(ContentFollower& follower, const QString& how)
    {
        if (how == "tile set")
            follower.follow(&tiles);
        else if (how == "sprite bank")
            follower.follow(&sprites);
        else if (how == "sprite bank with animations")
            follower.followWithAnimations(&sprites);
        else if (how == "block's cells")
            follower.followCellsOf(&block);
        else if (how == "sprite animation's cells")
            follower.followCellsOf(animation);
    }
};

} // namespace

class TestContentFollower : public QObject
{
    Q_OBJECT

private slots:
    void changesHeard_data();
    void changesHeard();
    void followedOnce();
    void laterAnimationFollowed();
    void clearedFollowsNothing();
    void goneSourceIsDropped();
};

void TestContentFollower::changesHeard_data()
{
    QTest::addColumn<QString>("followed");
    QTest::addColumn<QString>("change");
    // The number of changed() signals; -1 for at least one.
    QTest::addColumn<int>("heard");

    // Moving a tile and renaming the set are left out, because they have rows of their own with an
    // exact count.
    const QStringList tileChanges { "tile drawn",
                                    "tile palette entry edited",
                                    "tile palette written at once",
                                    "tile palette read from a file",
                                    "tile palette swapped",
                                    "tile move undone",
                                    "tiles put back",
                                    "tile copied",
                                    "tile deleted",
                                    "tile inserted" };
    const QStringList spriteChanges { "sprite drawn",
                                      "sprite added",
                                      "sprite deleted",
                                      "sprites put back",
                                      "sprite palette entry edited",
                                      "sprite palette written at once",
                                      "sprite palette swapped" };
    // Changes to the animations rather than to the bank's pictures. They are expected only by a
    // follower that took the bank with its animations.
    const QStringList animationChanges { "sprite animation cell edited", "sprite animation resized",
                                         "sprite animation slowed", "sprite animation added" };
    // Following a block's cells means following the set they draw from, so both ways expect the
    // same signals.
    for (const char* followed : { "tile set", "block's cells" }) {
        for (const QString& change : tileChanges)
            QTest::addRow("%s: %s", followed, qPrintable(change)) << QString(followed) << change << -1;
        // However many neighbours it passes.
        QTest::addRow("%s: tile moved", followed) << QString(followed) << "tile moved" << 1;
        // The set and the bank have separate palettes, so nothing done to the bank may reach a
        // follower of the tiles.
        for (const QString& change : spriteChanges)
            QTest::addRow("%s: %s", followed, qPrintable(change)) << QString(followed) << change << 0;
        QTest::addRow("%s: tile set renamed", followed) << QString(followed) << "tile set renamed" << 0;
    }
    for (const char* followed :
         { "sprite bank", "sprite animation's cells", "sprite bank with animations" }) {
        // Wrapped in a QByteArray to compare the text; two plain char pointers would be compared
        // by address.
        const bool animations = QByteArray(followed) == "sprite bank with animations";
        for (const QString& change : spriteChanges)
            QTest::addRow("%s: %s", followed, qPrintable(change)) << QString(followed) << change << -1;
        // "sprite animation slowed", for instance, expects 0 for "sprite bank" but -1 for "sprite
        // bank with animations". An animation's cells also expect 0, even for an edit of that
        // animation, because it is the bank behind them that is followed.
        for (const QString& change : animationChanges)
            QTest::addRow("%s: %s", followed, qPrintable(change))
                << QString(followed) << change << (animations ? -1 : 0);
        for (const QString& change : tileChanges)
            QTest::addRow("%s: %s", followed, qPrintable(change)) << QString(followed) << change << 0;
        // A name is not drawn, so this stays at 0 even where the animations are followed.
        QTest::addRow("%s: sprite animation renamed", followed)
            << QString(followed) << "sprite animation renamed" << 0;
    }
}

void TestContentFollower::changesHeard()
{
    QFETCH(QString, followed);
    QFETCH(QString, change);
    QFETCH(int, heard);
    // Built before the follower and so destroyed after it: the sources are still there when the
    // follower goes.
    Shown shown;
    ContentFollower follower;
    shown.follow(follower, followed);
    // The spy starts after follow(), so that only signals from the change itself are counted.
    QSignalSpy spy(&follower, &ContentFollower::changed);
    QVERIFY(shown.change(change));
    if (heard < 0)
        QVERIFY2(!spy.isEmpty(), "the change went unheard");
    else
        QCOMPARE(spy.count(), heard);
}

// Following the same set or bank again, directly or through an animation,
// adds no second connection: a change is heard as often as before.
void TestContentFollower::followedOnce()
{
    Shown shown;
    ContentFollower follower;
    // The bank is first followed alone, then twice with its animations, then through an
    // animation's cells. The later calls must add the animations without repeating the bank's
    // connection, and the last must not drop them again.
    follower.follow(&shown.tiles);
    follower.followCellsOf(&shown.block);
    follower.follow(&shown.sprites);
    follower.followWithAnimations(&shown.sprites);
    follower.followWithAnimations(&shown.sprites);
    follower.followCellsOf(shown.animation);
    QVERIFY(follower.follows(&shown.tiles));
    QVERIFY(follower.follows(&shown.sprites));
    // The block only leads to its tile set; it is not a followed source itself.
    QVERIFY(!follower.follows(&shown.block));
    QSignalSpy spy(&follower, &ContentFollower::changed);
    shown.tiles.moveTile(0, 9);
    // The spy is not cleared between the steps, so the counts run on as 1, 2, 3. A doubled
    // connection would show as a jump of two.
    QCOMPARE(spy.count(), 1);
    shown.sprites.setImage(0, spriteOf(3));
    QCOMPARE(spy.count(), 2);
    QVERIFY(shown.animation->frame(0)->writeCell(0, 0, secondPicture(shown.animation)));
    QCOMPARE(spy.count(), 3);
}

// An animation the bank takes after it was followed is followed too: its
// placements on a map show its frames as well.
void TestContentFollower::laterAnimationFollowed()
{
    Shown shown;
    ContentFollower follower;
    follower.followWithAnimations(&shown.sprites);
    // Created before the spy, so the bank's own word of the new animation is not in the count.
    const QPointer<SpriteAnim> later = shown.sprites.createAnimation();
    QVERIFY(later);
    QSignalSpy spy(&follower, &ContentFollower::changed);
    QVERIFY(later->frame(0)->writeCell(0, 0, secondPicture(later)));
    QCOMPARE(spy.count(), 1);
    // Taken out again, it is heard as the change of what the bank holds.
    QVERIFY(shown.sprites.removeAnimation(later->id()));
    QCOMPARE(spy.count(), 2);
}

// A view that shows something else hears nothing more of what it showed.
void TestContentFollower::clearedFollowsNothing()
{
    Shown shown;
    ContentFollower follower;
    follower.follow(&shown.tiles);
    follower.followWithAnimations(&shown.sprites);
    follower.clear();
    QVERIFY(!follower.follows(&shown.tiles));
    QSignalSpy spy(&follower, &ContentFollower::changed);
    // Touches the set, the bank, both palettes and the animation, so a connection left over from
    // any of them would show in the count. The bank is checked this way alone, as follows() is
    // asked only about the tiles.
    for (const char* change :
         { "tile drawn", "tile moved", "tile palette swapped", "sprite drawn",
           "sprite palette written at once", "sprite animation cell edited", "sprite animation added" })
        QVERIFY(shown.change(change));
    QCOMPARE(spy.count(), 0);
    // Followed again after clearing, as a view shown a new set follows it.
    follower.follow(&shown.tiles);
    // Tile 3 was already drawn with 9 in the loop, but the move after it put another tile in that
    // place, so drawing 9 again alters pixels once more.
    shown.change("tile drawn");
    QCOMPARE(spy.count(), 1);
}

// A set deleted under the follower leaves nothing behind: a new set made
// at the same address is not taken for it.
void TestContentFollower::goneSourceIsDropped()
{
    ContentFollower follower;
    auto tiles = std::make_unique<TileSet>(4, nullptr);
    follower.follow(tiles.get());
    // Deletes the set while it is still followed; the follower has to notice this by itself, as
    // clear() is not called.
    tiles.reset();
    // The allocator may or may not hand out the old address, and the test must hold either way.
    // Had the follower kept the stale pointer, an equal address would pass for a set already
    // followed, no connection would be made and the count below would be 0.
    auto other = std::make_unique<TileSet>(4, nullptr);
    follower.follow(other.get());
    QVERIFY(follower.follows(other.get()));
    QSignalSpy spy(&follower, &ContentFollower::changed);
    other->writeTileImage(0, tileOf(2));
    QCOMPARE(spy.count(), 1);
    // The follower was declared first and is destroyed last, after this set, so it lets go while
    // the set still exists.
    follower.clear();
}

// Images are only filled in memory as QImage, which needs no window system, so a core application
// is enough.
QTEST_GUILESS_MAIN(TestContentFollower)
#include "tst_contentfollower.moc"
