// Every view of the main window shows its data after a palette is swapped
// in the menus or read from a file (see EveryViewFixture).
#include "shell/support/everyviewfixture.h"
#include "shell/support/shelltestsupport.h"

class TestEveryViewFollowsPalettes : public QObject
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

void TestEveryViewFollowsPalettes::everyViewShowsItsData_data()
{
    EveryViewFixture::addColumns();
    // The docks are compared in every row.
    EveryViewFixture::addRowsInBothTabs({
        { "tile palette swapped" },
        { "sprite palette swapped" },
        { "tile palette read from a file" },
        { "sprite palette read from a file" },
    });
}

void TestEveryViewFollowsPalettes::everyViewShowsItsData()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, changes);
    _fixture.run(tab, changes);
}

QUORVANE_SHELL_TEST_MAIN(TestEveryViewFollowsPalettes)
#include "tst_everyviewfollows_palettes.moc"
