// Every dialog that asks for a name opens with the focus in its name field,
// the second time as well as the first: a name typed at once reaches the
// field, and Ok takes it.
#include <QtTest>

#include <functional>
#include <memory>

#include "model/palette.h"
#include "model/tileset.h"
#include "widgets/dialogs/dialogitems.h"
#include "widgets/dialogs/dialogtesting.h"
#include "widgets/dialogs/imagedialog.h"
#include "widgets/dialogs/mapdialog.h"
#include "widgets/dialogs/palettedialog.h"
#include "widgets/dialogs/projectdialog.h"
#include "widgets/dialogs/spritedialog.h"
#include "widgets/dialogs/tileanimationdialog.h"
#include "widgets/dialogs/tilesetdialog.h"

using namespace DialogTesting;

namespace {

// One dialog, made over its owner, and how its owner opens it.
struct Opener
{
    std::function<DialogBase*(QWidget* owner)> make;
    std::function<void(DialogBase&)> open;
};

template<class T> Opener opener(std::function<void(T&)> open)
{
    return { [](QWidget* owner) -> DialogBase* { return new T(owner); },
             [open](DialogBase& dialog) {
                 open(static_cast<T&>(dialog));
             } };
}

const DialogItems<TileSet>& tileSets()
{
    static const DialogItems<TileSet> sets({ QStringLiteral("Tiles") });
    return sets;
}

const DialogItems<Palette>& palettes()
{
    static const DialogItems<Palette> colours({ QStringLiteral("Colours") });
    return colours;
}

} // namespace

Q_DECLARE_METATYPE(Opener)

class TestNameFields : public QObject
{
    Q_OBJECT

private slots:
    void typedNameIsTakenAtEachOpening_data();
    void typedNameIsTakenAtEachOpening();
};

void TestNameFields::typedNameIsTakenAtEachOpening_data()
{
    // Each opened as its owner opens it.
    QTest::addColumn<Opener>("opener");
    QTest::newRow("new project") << opener<ProjectDialog>([](ProjectDialog& d) { d.showCreate(); });
    QTest::newRow("new palette") << opener<PaletteDialog>([](PaletteDialog& d) { d.show({}); });
    QTest::newRow("new tile set") << opener<TileSetDialog>([](TileSetDialog& d) {
        d._name->clear();
        d.open();
    });
    QTest::newRow("new map") << opener<MapDialog>([](MapDialog& d) { d.show(tileSets().list); });
    QTest::newRow("new image") << opener<ImageDialog>([](ImageDialog& d) {
        d.setError(QString());
        d._name->clear();
        d.open();
    });
    QTest::newRow("create animations")
        << opener<TileAnimationDialog>([](TileAnimationDialog& d) { d.show(tileSets().list); });
    // Its name stays from one opening to the next.
    QTest::newRow("new sprite bank") << opener<SpriteDialog>([](SpriteDialog& d) {
        d.show(palettes().list);
        d.open();
    });
}

// The name is typed to whatever holds the focus, and Ok is clicked, which
// leaves the focus on Ok when the dialog closes.
void TestNameFields::typedNameIsTakenAtEachOpening()
{
    QFETCH(Opener, opener);
    QWidget owner;
    owner.resize(600, 450);
    owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    std::unique_ptr<DialogBase> dialog(opener.make(&owner));

    for (const QString& name : { QStringLiteral("First"), QStringLiteral("Second") }) {
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        opener.open(*dialog);
        QVERIFY(waitShown(*dialog));
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClicks(focus, name);
        auto* field = qobject_cast<QLineEdit*>(focus);
        QVERIFY2(field, qPrintable(name + QLatin1String(" opening: ") + focus->metaObject()->className()));
        QVERIFY2(field->text().endsWith(name), qPrintable(field->text()));
        clickOk(*dialog);
        QCOMPARE(shownError(*dialog), QString());
        QCOMPARE(accepted.count(), 1);
        QVERIFY(!dialog->isVisible());
    }
}

QTEST_MAIN(TestNameFields)
#include "tst_namefields.moc"
