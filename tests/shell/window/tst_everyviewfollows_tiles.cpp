// Every view of the main window shows its data after a change of a tile
// (see EveryViewFixture): drawn in the tile editor or moved in the picker,
// undone and redone.
#include "shell/support/everyviewfixture.h"
#include "shell/support/shelltestsupport.h"

class TestEveryViewFollowsTiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { _fixture.initTestCase(); }
    void init() { _fixture.init(); }
    void cleanup() { _fixture.cleanup(); }
    void cleanupTestCase() { _fixture.cleanupTestCase(); }
    void everyViewShowsItsData_data();
    void everyViewShowsItsData();

private:
    EveryViewFixture _fixture;
};

void TestEveryViewFollowsTiles::everyViewShowsItsData_data()
{
    EveryViewFixture::addColumns();
    // The docks are compared in every row.
    EveryViewFixture::addRowsInBothTabs({
        { "tile drawn", "undone", "redone" },
        { "tile moved in the picker", "undone", "redone" },
        // Undone while the editor shows another one.
        { "tile drawn", "another tile shown", "undone", "redone" },
    });
}

void TestEveryViewFollowsTiles::everyViewShowsItsData()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, changes);
    _fixture.run(tab, changes);
}

QUORVANE_SHELL_TEST_MAIN(TestEveryViewFollowsTiles)
#include "tst_everyviewfollows_tiles.moc"
