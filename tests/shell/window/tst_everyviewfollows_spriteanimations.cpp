// Every view of the main window shows its data after a sprite animation is
// edited in its tab, undone and redone from the sprite dock (see
// EveryViewFixture).
#include "shell/support/everyviewfixture.h"
#include "shell/support/shelltestsupport.h"

class TestEveryViewFollowsSpriteAnimations : public QObject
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

void TestEveryViewFollowsSpriteAnimations::everyViewShowsItsData_data()
{
    EveryViewFixture::addColumns();
    // Sprite animations are edited in their own tab, where the map is not
    // on the screen; it sees them as the dock undoes and redoes them. The
    // docks are compared in every row.
    EveryViewFixture::addRows(
        "Hero",
        {
            { "sprite animation frame edited", "map shown beside the sprite dock", "undone", "redone" },
            { "sprite animation resized", "map shown beside the sprite dock", "undone", "redone" },
        });
}

void TestEveryViewFollowsSpriteAnimations::everyViewShowsItsData()
{
    QFETCH(QString, tab);
    QFETCH(QStringList, changes);
    _fixture.run(tab, changes);
}

QUORVANE_SHELL_TEST_MAIN(TestEveryViewFollowsSpriteAnimations)
#include "tst_everyviewfollows_spriteanimations.moc"
