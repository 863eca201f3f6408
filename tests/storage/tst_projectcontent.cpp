#include "common/projectfactory.h"
#include "model/image.h"
#include "model/map.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "storage/projectcontent.h"
#include "storage/projectstore.h"

#include <QtTest>

#include <functional>

namespace {

using Change = std::function<void(Project*, const ProjectFactory::Sample&)>;

// Flips the lowest bit of one byte of an image in place, through the
// project's own image, so that only the writer's detaching tells.
void flip(QImage& image, int x, int y)
{
    image.scanLine(y)[x] ^= 1;
}

QImage& tileImage(Project* project, const ProjectFactory::Sample& sample)
{
    return *project->tileSet(sample.tileSet)->tile(5)->image();
}

// The image of an image item, changed in a copy and put back.
void flipImagePixel(Project* project, const ProjectFactory::Sample& sample)
{
    Image* image = project->image(sample.image);
    QImage pixels = image->image();
    flip(pixels, 255, 191);
    image->setImage(pixels);
}

// A scratch image of one bit a pixel, five pixels wide: the last three bits
// of every row are no pixel.
QImage monoScratch(uchar padding)
{
    QImage image(5, 3, QImage::Format_Mono);
    image.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    for (int y = 0; y < image.height(); ++y)
        image.scanLine(y)[0] = uchar(0xA8 | (padding & 0x07));
    return image;
}

struct Case
{
    Change change;
    // Puts the old values back, as new images where an image changed.
    Change restore;
    // Makes the project ready for the change, before anything is taken.
    Change setup = {};
};

} // namespace

Q_DECLARE_METATYPE(Case)

// Content taken before a change against the content after it, and after the
// change is taken back: equal exactly when the entries a save packs (less
// the open-document list) are, whatever the change did to the images the
// first one shares.
class TestProjectContent : public QObject
{
    Q_OBJECT

private slots:
    void againstPackedEntries_data();
    void againstPackedEntries();
    void noContent();
};

void TestProjectContent::againstPackedEntries_data()
{
    QTest::addColumn<Case>("edit");
    QTest::addColumn<bool>("changes");
    const Change nothing = [](Project*, const ProjectFactory::Sample&) {};
    QTest::newRow("nothing") << Case { nothing, nothing } << false;
    QTest::newRow("open documents") << Case { [](Project* p, const ProjectFactory::Sample& s) {
        p->setOpenDocuments({ s.map.toString(QUuid::WithBraces) });
    },
                                              [](Project* p, const ProjectFactory::Sample&) {
                                                  p->setOpenDocuments({});
                                              } } << false;
    QTest::newRow("project name") << Case { [](Project* p, const ProjectFactory::Sample&) { p->setName("Other"); },
                                            [](Project* p, const ProjectFactory::Sample&) { p->setName("Content"); } }
                                  << true;
    QTest::newRow("palette entry") << Case { [](Project* p, const ProjectFactory::Sample& s) {
        p->palette(s.palette)->setEntry(17, p->palette(s.palette)->entry(17) ^ 0x0100);
    },
                                             [](Project* p, const ProjectFactory::Sample& s) {
                                                 p->palette(s.palette)->setEntry(
                                                     17, p->palette(s.palette)->entry(17) ^ 0x0100);
                                             } } << true;
    QTest::newRow("map cell") << Case { [](Project* p, const ProjectFactory::Sample& s) {
        TileMap* layer = p->map(s.map)->tileMap();
        layer->setCell(QPoint(7, 4), layer->withTile(layer->tiles().at(4).at(7), layer->numberAt(7, 4) ^ 1));
    },
                                        [](Project* p, const ProjectFactory::Sample& s) {
                                            TileMap* layer = p->map(s.map)->tileMap();
                                            layer->setCell(QPoint(7, 4),
                                                           layer->withTile(layer->tiles().at(4).at(7),
                                                                           layer->numberAt(7, 4) ^ 1));
                                        } } << true;
    // Through the layer's own rows, which the content taken before shares.
    const Change cellInPlace = [](Project* p, const ProjectFactory::Sample& s) {
        p->map(s.map)->tileMap()->cells()[4][7].mirror ^= true;
    };
    QTest::newRow("map cell in place") << Case { cellInPlace, cellInPlace } << true;
    // A cell past the layer's width is no part of the entry: other rows,
    // the same bytes.
    const Change pastWidth = [](Project* p, const ProjectFactory::Sample& s) {
        TileMap* layer = p->map(s.map)->tileMap();
        layer->cells()[2][layer->width()].key ^= 3;
    };
    QTest::newRow("cell past the width") << Case { pastWidth, pastWidth,
                                                   [](Project* p, const ProjectFactory::Sample& s) {
                                                       TileMap* layer = p->map(s.map)->tileMap();
                                                       layer->cells()[2].append(TileMap::TileData());
                                                   } }
                                         << false;
    const Change tilePixel = [](Project* p, const ProjectFactory::Sample& s) { flip(tileImage(p, s), 2, 6); };
    QTest::newRow("tile pixel in place") << Case { tilePixel, tilePixel } << true;
    const Change spritePixel = [](Project* p, const ProjectFactory::Sample& s) {
        flip(p->spriteBank(s.bank)->sheet(), 1, 20);
    };
    QTest::newRow("sprite pixel in place") << Case { spritePixel, spritePixel } << true;
    const Change scratchPixel = [](Project* p, const ProjectFactory::Sample&) { flip(p->scratchImage(), 0, 0); };
    QTest::newRow("scratch pixel in place") << Case { scratchPixel, scratchPixel } << true;
    QTest::newRow("image pixel") << Case { flipImagePixel, flipImagePixel } << true;
    const Change greys = [](Project* p, const ProjectFactory::Sample&) {
        QList<QRgb> table;
        for (int i = 0; i < 256; ++i)
            table.append(qRgb(i, i, i));
        p->scratchImage().setColorTable(table);
    };
    QTest::newRow("scratch colour table") << Case { [](Project* p, const ProjectFactory::Sample&) {
        p->scratchImage().setColor(0, qRgb(1, 2, 3));
    },
                                                    [](Project* p, const ProjectFactory::Sample&) {
                                                        p->scratchImage().setColor(0, qRgb(0, 0, 0));
                                                    },
                                                    greys } << true;
    // Bits past a row's last pixel: the PNG keeps them, so they count, and
    // only encoding tells.
    const Change plainMono = [](Project* p, const ProjectFactory::Sample&) { p->setScratchImage(monoScratch(0)); };
    QTest::newRow("bits past the last pixel") << Case { [](Project* p, const ProjectFactory::Sample&) {
        p->setScratchImage(monoScratch(5));
    },
                                                 plainMono, plainMono } << true;
}

void TestProjectContent::againstPackedEntries()
{
    QFETCH(Case, edit);
    QFETCH(bool, changes);
    ProjectStore store;
    Project* project = store.createProject("Content");
    const ProjectFactory::Sample sample = ProjectFactory::fillSample(project);
    if (edit.setup)
        edit.setup(project, sample);

    const ProjectFile::Entries packedBefore = ProjectFile::pack(project, false);
    const ProjectContent before = store.content();
    QVERIFY(!before.isNull());
    QVERIFY(before == store.content());

    edit.change(project, sample);
    QCOMPARE(ProjectFile::pack(project, false) != packedBefore, changes);
    QCOMPARE(store.content() != before, changes);

    edit.restore(project, sample);
    QVERIFY(ProjectFile::pack(project, false) == packedBefore);
    QVERIFY(store.content() == before);
}

void TestProjectContent::noContent()
{
    ProjectStore store;
    QVERIFY(store.content().isNull());
    QVERIFY(store.content() == ProjectContent());
    store.createProject("New");
    QVERIFY(!store.content().isNull());
    QVERIFY(store.content() != ProjectContent());
    QVERIFY(ProjectContent() != store.content());
}

QTEST_GUILESS_MAIN(TestProjectContent)
#include "tst_projectcontent.moc"
