/*
 * Puts a block list and a sprite bank through the same removals by way of one interface, so that
 * both keep to one set of rules. A data row picks the owner and the id; the test makes two
 * animations, removes by that id and compares the result, the signal count, the table and both
 * animations with what the row expects. The second animation is not the target and must come
 * through untouched. The ids and the spy have to be in place before the removal, as it is measured
 * against them.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "model/mapobjects.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"

namespace {

enum class Kind { BlockList, SpriteBank };

// The two owners of animations, a block list and a sprite bank, seen through
// what the editors' deletion uses.
class Owner
{
public:
    virtual ~Owner() = default;
    virtual QObject* object() = 0;
    // The guarded pointer turns null when the animation is destroyed, which is how the test sees a
    // deletion made by the owner.
    virtual QPointer<Animation> create() = 0;
    virtual bool remove(const QUuid& id) = 0;
    // The ids in the owner's table, sorted.
    virtual QList<QUuid> listed() const = 0;
    virtual Animation* listedAnimation(const QUuid& id) const = 0;

    static std::unique_ptr<Owner> make(Kind kind);

protected:
    // Sorts its own copy, so two snapshots compare equal whatever order keys() hands the ids out
    // in.
    static QList<QUuid> sorted(QList<QUuid> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

class BlockListOwner : public Owner
{
public:
    QObject* object() override { return &_list; }
    QPointer<Animation> create() override { return _list.createTileAnimation(QStringLiteral("b")).data(); }
    bool remove(const QUuid& id) override { return _list.removeAnimation(id); }
    QList<QUuid> listed() const override { return sorted(_list.animations().keys()); }
    Animation* listedAnimation(const QUuid& id) const override { return _list.animations().value(id); }

private:
    MapObjects _list;
};

class SpriteBankOwner : public Owner
{
public:
    QObject* object() override { return &_bank; }
    QPointer<Animation> create() override { return _bank.createAnimation().data(); }
    bool remove(const QUuid& id) override { return _bank.removeAnimation(id); }
    QList<QUuid> listed() const override { return sorted(_bank.animations().keys()); }
    Animation* listedAnimation(const QUuid& id) const override { return _bank.animations().value(id); }

private:
    SpriteBank _bank { Quorvane::EightBit, nullptr };
};

std::unique_ptr<Owner> Owner::make(Kind kind)
{
    if (kind == Kind::BlockList)
        return std::make_unique<BlockListOwner>();
    return std::make_unique<SpriteBankOwner>();
}

} // namespace

// Lets Kind travel through addColumn() and QFETCH; it stands outside the namespace because the
// macro specialises a template of Qt's.
Q_DECLARE_METATYPE(Kind)

// Taking an animation out of its owner: the animation leaves the table and
// is deleted, and the owner says so once; an id it does not hold changes
// nothing and says nothing.
class TestAnimationRemoval : public QObject
{
    Q_OBJECT

private slots:
    void removeAnimation_data();
    void removeAnimation();
};

void TestAnimationRemoval::removeAnimation_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("removed");
    const QList<std::pair<const char*, Kind>> kinds { { "block list", Kind::BlockList },
                                                      { "sprite bank", Kind::SpriteBank } };
    for (const auto& [name, kind] : kinds) {
        QTest::addRow("%s, listed", name) << kind << "listed" << true;
        QTest::addRow("%s, entry of one deleted elsewhere", name) << kind << "gone" << true;
        QTest::addRow("%s, unknown id", name) << kind << "unknown" << false;
        QTest::addRow("%s, null id", name) << kind << "null" << false;
    }
}

void TestAnimationRemoval::removeAnimation()
{
    QFETCH(Kind, kind);
    QFETCH(QString, target);
    QFETCH(bool, removed);
    const std::unique_ptr<Owner> owner = Owner::make(kind);
    QPointer<Animation> first = owner->create();
    QPointer<Animation> second = owner->create();
    QVERIFY(first && second);
    QUuid id;
    // Read while the animation still exists, since the "gone" row deletes it next. The "null" row
    // leaves id as it was built, a null QUuid.
    if (target == "listed" || target == "gone")
        id = first->id();
    if (target == "gone")
        delete first.data();
    if (target == "unknown")
        id = QUuid::createUuid();
    const QList<QUuid> before = owner->listed();
    QSignalSpy announced(owner->object(), SIGNAL(animationsChanged()));

    QCOMPARE(owner->remove(id), removed);

    QCOMPARE(announced.count(), removed ? 1 : 0);
    QList<QUuid> expected = before;
    // With ids A and B listed, removing A must leave B; an unknown or null id takes nothing out
    // here, so both must remain.
    expected.removeAll(id);
    QCOMPARE(owner->listed(), expected);
    // No event loop runs after the removal, so a deletion put off with deleteLater() would leave
    // this pointer set.
    QCOMPARE(first.isNull(), removed);
    QVERIFY(second);
    QCOMPARE(owner->listedAnimation(second->id()), second.data());
}

QTEST_GUILESS_MAIN(TestAnimationRemoval)
#include "tst_animationremoval.moc"
