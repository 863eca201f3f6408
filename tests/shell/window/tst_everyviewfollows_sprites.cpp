// Every view of the main window shows its data after a sprite is drawn in
// the sprite editor or deleted from the sprite dock, undone and redone (see
// EveryViewFixture).
#include "shell/support/everyviewfixture.h"
#include "shell/support/shelltestsupport.h"

class TestEveryViewFollowsSprites : public QObject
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

void TestEveryViewFollowsSprites::everyViewShowsItsData_data()
{
    EveryViewFixture::addColumns();
    // The docks are compared in every row.
    EveryViewFixture::addRowsInBothTabs({
        { "sprite drawn", "undone", "redone" },
        // Undone while the editor shows another one.
        { "sprite drawn", "another sprite shown", "undone", "redone" },
        // The last sprite is cleared, which only the end of the edit tells.
        { "another sprite shown", "sprites deleted but the first", "last sprite deleted", "undone",
          "redone" },
    });
}

void TestEveryViewFollowsSprites::everyViewShowsItsData()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, changes);
    _fixture.run(tab, changes);
}

QUORVANE_SHELL_TEST_MAIN(TestEveryViewFollowsSprites)
#include "tst_everyviewfollows_sprites.moc"
