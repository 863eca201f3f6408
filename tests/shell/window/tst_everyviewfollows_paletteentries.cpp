// Every view of the main window shows its data after an entry of a palette
// is edited in the palette dock, undone and redone (see EveryViewFixture).
#include "shell/support/everyviewfixture.h"
#include "shell/support/shelltestsupport.h"

class TestEveryViewFollowsPaletteEntries : public QObject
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

void TestEveryViewFollowsPaletteEntries::everyViewShowsItsData_data()
{
    EveryViewFixture::addColumns();
    // The docks are compared in every row.
    EveryViewFixture::addRowsInBothTabs({
        { "tile palette entry edited", "undone", "redone" },
        { "sprite palette entry edited", "undone", "redone" },
    });
}

void TestEveryViewFollowsPaletteEntries::everyViewShowsItsData()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, changes);
    _fixture.run(tab, changes);
}

QUORVANE_SHELL_TEST_MAIN(TestEveryViewFollowsPaletteEntries)
#include "tst_everyviewfollows_paletteentries.moc"
