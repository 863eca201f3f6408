// Tiles read from a project file take the keys they had when the file was
// last written or read in this run, where they show the same pixels and no
// open project holds those keys.
#include <QTemporaryDir>
#include <QtTest>


#include "common/projectfactory.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tileset.h"
#include "storage/projectstore.h"

namespace {

QList<quint32> keysOf(const Project* project, const QUuid& tileSet)
{
    return project->tileSet(tileSet)->numbering().keys();
}

// The project of a store with the file at path read into it; null when the
// load failed.
Project* loaded(ProjectStore& store, const QString& path)
{
    store.createProject(QStringLiteral("loading"));
    return store.load(path) ? store.project() : nullptr;
}

// The store's new project filled with a sample and saved at path; false
// when the save failed.
bool savedSample(ProjectStore& store, const QString& path, ProjectFactory::Sample* sample)
{
    *sample = ProjectFactory::fillSample(store.createProject("Keys"));
    store.setFilePath(path);
    return store.save(false);
}

} // namespace

class TestTileKeys : public QObject
{
    Q_OBJECT

private slots:
    void keysComeBackAfterClose_data();
    void keysComeBackAfterClose();
    void changedPixelsTakeNewKeys();
    void keysHeldByAnOpenProjectAreNotGivenTwice();
};

void TestTileKeys::keysComeBackAfterClose_data()
{
    QTest::addColumn<bool>("readFirst");
    QTest::newRow("file written, project closed, read") << false;
    QTest::newRow("file read, project closed, read again") << true;
}

void TestTileKeys::keysComeBackAfterClose()
{
    QFETCH(bool, readFirst);
    QTemporaryDir folder;
    const QString path = folder.filePath("keys.quorvane");
    ProjectStore store;
    ProjectFactory::Sample sample;
    QVERIFY(savedSample(store, path, &sample));
    if (readFirst)
        QVERIFY(loaded(store, path));
    const QList<quint32> keys = keysOf(store.project(), sample.tileSet);
    QVERIFY(keys.size() > 1);
    store.close();

    ProjectStore again;
    const Project* project = loaded(again, path);
    QVERIFY(project);
    QCOMPARE(keysOf(project, sample.tileSet), keys);
}

void TestTileKeys::changedPixelsTakeNewKeys()
{
    QTemporaryDir folder;
    const QString first = folder.filePath("first.quorvane");
    ProjectStore store;
    ProjectFactory::Sample sample;
    QVERIFY(savedSample(store, first, &sample));
    // Saved again elsewhere with tile 1 drawn over: the first file's tile 1
    // no longer shows what the kept key's tile shows.
    TileSet* tiles = store.project()->tileSet(sample.tileSet);
    QImage drawn = *tiles->tile(1)->image();
    drawn.setPixel(0, 0, uint(drawn.pixelIndex(0, 0) + 1) % 16);
    tiles->writeTileImage(1, drawn);
    store.setFilePath(folder.filePath("second.quorvane"));
    QVERIFY(store.save(false));
    const QList<quint32> keys = keysOf(store.project(), sample.tileSet);
    store.close();

    ProjectStore again;
    const Project* project = loaded(again, first);
    QVERIFY(project);
    const QList<quint32> now = keysOf(project, sample.tileSet);
    QCOMPARE(now.size(), keys.size());
    QVERIFY(!keys.contains(now.at(1)));
    for (int number = 0; number < keys.size(); ++number) {
        if (number != 1)
            QCOMPARE(now.at(number), keys.at(number));
    }
}

void TestTileKeys::keysHeldByAnOpenProjectAreNotGivenTwice()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("keys.quorvane");
    ProjectStore store;
    ProjectFactory::Sample sample;
    QVERIFY(savedSample(store, path, &sample));
    const QList<quint32> keys = keysOf(store.project(), sample.tileSet);

    ProjectStore second;
    const Project* project = loaded(second, path);
    QVERIFY(project);
    for (const quint32 key : keysOf(project, sample.tileSet))
        QVERIFY(!keys.contains(key));
}

QTEST_GUILESS_MAIN(TestTileKeys)
#include "tst_tilekeys.moc"
