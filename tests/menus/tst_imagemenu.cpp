/*
 * Checks how the image menu turns a name, a mode and a palette id into an image in the project.
 * One test calls createImage by name with each kind of id, and the last one goes the whole way
 * through the dialog. What was made is read from the project's imageCreated and paletteCreated
 * signals, whose first argument is a guarded pointer to the new object. Palette colours are
 * compared as 256 words with a table worked out here, so a palette is checked without help from
 * the code that fills it.
 */
#include "menus/imagemenu.h"
#include "menus/support/menutestsupport.h"
#include "model/project.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The default Next palette from its definition: entry i is i << 8, with
// bit 0 set when either of the two blue bits of i is set.
QList<ushort> defaultWords()
{
    QList<ushort> words;
    // For i = 2 this gives 0x0201, for i = 4 it gives 0x0400 and for i = 255 it gives 0xFF01.
    for (int i = 0; i < 256; ++i)
        words << ushort((i << 8) | ((i & 0x03) ? 1 : 0));
    return words;
}

// All entries in index order as one list, so that QCOMPARE can check a palette in a single step.
QList<ushort> wordsOf(const Palette& palette)
{
    QList<ushort> words;
    for (int i = 0; i < 256; ++i)
        words << palette.entry(i);
    return words;
}

} // namespace

class TestImageMenu : public QObject
{
    Q_OBJECT

private slots:
    void paletteChoice_data();
    void paletteChoice();
    void projectEnablesTheMenu();
    void newImageThroughTheDialog_data();
    void newImageThroughTheDialog();
};

void TestImageMenu::paletteChoice_data()
{
    QTest::addColumn<int>("existing"); // palettes in the project before
    QTest::addColumn<QString>("choice"); // "blank", "default" or "existing"
    // Varied over the rows to show that it reaches the image unchanged; kept as int and cast back
    // for the call.
    QTest::addColumn<int>("mode");

    QTest::newRow("blank, project with palettes") << 2 << "blank" << int(Quorvane::Layer2_256x192);
    QTest::newRow("default, project with palettes") << 2 << "default" << int(Quorvane::Layer2_320x256);
    QTest::newRow("existing palette") << 2 << "existing" << int(Quorvane::Layer2_640x256);
    QTest::newRow("blank, project without palettes") << 0 << "blank" << int(Quorvane::LoRes_128x96);
    QTest::newRow("default, project without palettes") << 0 << "default" << int(Quorvane::Layer2_256x192);
}

// The two fixed ids make a palette named like the image, blank or with the
// default Next colours; any other id is the palette the image uses.
void TestImageMenu::paletteChoice()
{
    QFETCH(int, existing);
    QFETCH(QString, choice);
    QFETCH(int, mode);

    Project project;
    QList<QPointer<Palette>> before;
    for (int i = 0; i < existing; ++i)
        before << project.createPalette(CreateAction::DefaultPalette, QStringLiteral("Palette %1").arg(i));
    QMainWindow window;
    ImageMenu menu(&window);
    menu.setProject(&project);
    // Attached after the setup palettes are made, so that only what createImage adds is counted.
    QSignalSpy palettesMade(&project, &Project::paletteCreated);
    QSignalSpy imagesMade(&project, &Project::imageCreated);

    // The existing row has two palettes, Palette 0 and Palette 1, and takes the id of the second;
    // before.last() needs at least one.
    QUuid id;
    if (choice == "blank")
        id = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    else if (choice == "default")
        id = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    else
        id = before.last()->id();
    // Q_ARG matches by type name, so the names here must be spelled as the slot declares them;
    // otherwise nothing is called and the result is false.
    QVERIFY(QMetaObject::invokeMethod(&menu, "createImage", Q_ARG(QString, "Title"),
                                      Q_ARG(Quorvane::ImageMode, Quorvane::ImageMode(mode)),
                                      Q_ARG(QUuid, id)));

    QCOMPARE(imagesMade.size(), 1);
    // The variant has to hold this pointer type; anything it cannot convert comes out null and
    // fails the next check.
    const QPointer<Image> image = imagesMade.first().first().value<QPointer<Image>>();
    QVERIFY(image);
    QCOMPARE(image->name(), QStringLiteral("Title"));
    QCOMPARE(int(image->mode()), mode);
    QVERIFY(image->palette());

    if (choice == "existing") {
        // An existing palette is shared and not copied: no new palette, the same object, and still
        // two in the project.
        QCOMPARE(palettesMade.size(), 0);
        QCOMPARE(image->palette(), before.last());
        QCOMPARE(project.palettes().size(), existing);
        return;
    }
    QCOMPARE(palettesMade.size(), 1);
    const QPointer<Palette> made = palettesMade.first().first().value<QPointer<Palette>>();
    QCOMPARE(image->palette(), made);
    QCOMPARE(made->name(), QStringLiteral("Title"));
    // Two palettes become three, or none becomes one.
    QCOMPARE(project.palettes().size(), existing + 1);
    QVERIFY(!before.contains(made));
    QCOMPARE(wordsOf(*made), choice == "default" ? defaultWords() : QList<ushort>(256, 0));
}

void TestImageMenu::projectEnablesTheMenu()
{
    QMainWindow window;
    ImageMenu menu(&window);
    QCOMPARE(menu.title(), QStringLiteral("Image"));
    QCOMPARE(MenuTest::entryTexts(menu), QStringList { "New Image" });
    QCOMPARE(menu.newImageAction()->parent(), &menu);
    QVERIFY(!menu.isEnabled());

    auto project = std::make_unique<Project>();
    menu.setProject(project.get());
    QVERIFY(menu.isEnabled());

    // Without a project nothing is made.
    project.reset();
    // The menu has not been told of the deletion, so the slot meets a project that is gone. True
    // here only means that the slot was found and called.
    QVERIFY(QMetaObject::invokeMethod(&menu, "createImage", Q_ARG(QString, "Title"),
                                      Q_ARG(Quorvane::ImageMode, Quorvane::Layer2_256x192),
                                      Q_ARG(QUuid, QUuid())));
    menu.setProject(menu.project());
    QVERIFY(!menu.isEnabled());
}

void TestImageMenu::newImageThroughTheDialog_data()
{
    // Row of the palette box: 0 and 1 are the fixed choices, 2 and 3 the project's own palettes.
    QTest::addColumn<int>("entry");
    QTest::addColumn<QString>("typed");
    QTest::newRow("new empty palette") << 0 << "Title";
    QTest::newRow("default colours") << 1 << "Title";
    QTest::newRow("first palette of the project") << 2 << "Title";
    QTest::newRow("last palette of the project") << 3 << "Title";
    QTest::newRow("no name") << 0 << "";
}

// "New Image" refills the dialog from the project: the two fixed choices
// without data, then every palette with its id; the name is cleared and has
// the focus, the resolution keeps its last choice.
void TestImageMenu::newImageThroughTheDialog()
{
    QFETCH(int, entry);
    QFETCH(QString, typed);

    Project project;
    project.createPalette(CreateAction::BlankPalette, "Sky");
    project.createPalette(CreateAction::DefaultPalette, "Sea");
    QMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ImageMenu menu(&window);
    menu.setProject(&project);
    ImageDialog& dialog = menu.imageDialog();
    // Leftovers set on purpose: opening must drop the name, the extra palette row and the error,
    // but keep resolution 2.
    dialog._name->setText("left over");
    dialog._palette->addItem("stale");
    dialog._resolution->setCurrentIndex(2);
    dialog.setError("old error");
    QSignalSpy images(&project, &Project::imageCreated);
    QSignalSpy palettes(&project, &Project::paletteCreated);

    menu.newImageAction()->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    QVERIFY(dialog._name->text().isEmpty());
    QTRY_VERIFY(dialog._name->hasFocus());
    QVERIFY(MenuTest::shownError(dialog).isEmpty());
    QCOMPARE(dialog._resolution->currentIndex(), 2);
    QStringList texts { "* Create a new empty palette", "* Default Next colours" };
    // Runs in step with texts. An invalid QVariant marks a row without an id, which leads to a new
    // palette.
    QList<QVariant> data { QVariant(), QVariant() };
    // Read in the project's own order, so the order of creation is not assumed.
    for (const QPointer<Palette>& palette : project.palettes()) {
        texts << palette->name();
        data << QVariant::fromValue(palette->id());
    }
    QCOMPARE(dialog._palette->count(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(dialog._palette->itemText(i), texts.at(i));
        QCOMPARE(dialog._palette->itemData(i), data.at(i));
    }

    dialog._palette->setCurrentIndex(entry);
    QTest::keyClicks(dialog._name, typed);
    MenuTest::clickButton(dialog, "Ok");

    if (typed.isEmpty()) {
        QCOMPARE(MenuTest::shownError(dialog), QStringLiteral("Please enter a name"));
        QCOMPARE(images.size() + palettes.size(), 0);
        dialog.reject();
        return;
    }
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(images.size(), 1);
    const QPointer<Image> image = images.first().first().value<QPointer<Image>>();
    QCOMPARE(image->name(), typed);
    // The resolution at index 2, chosen before the dialog opened, must also reach the image.
    QCOMPARE(image->mode(), Quorvane::Layer2_640x256);
    if (entry >= 2) {
        QCOMPARE(palettes.size(), 0);
        QCOMPARE(image->palette()->id(), data.at(entry).toUuid());
        return;
    }
    QCOMPARE(palettes.size(), 1);
    QCOMPARE(image->palette(), palettes.first().first().value<QPointer<Palette>>());
    QCOMPARE(image->palette()->name(), typed);
    QCOMPARE(wordsOf(*image->palette()), entry == 1 ? defaultWords() : QList<ushort>(256, 0));
}

QTEST_MAIN(TestImageMenu)
#include "tst_imagemenu.moc"
