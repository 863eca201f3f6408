#include "menus/imagemenu.h"
#include "menus/support/menutestsupport.h"
#include "model/project.h"

#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The default Next palette from its definition: entry i is i << 8, with
// bit 0 set when either of the two blue bits of i is set.
QList<ushort> defaultWords()
{
    QList<ushort> words;
    for (int i = 0; i < 256; ++i)
        words << ushort((i << 8) | ((i & 0x03) ? 1 : 0));
    return words;
}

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
};

void TestImageMenu::paletteChoice_data()
{
    QTest::addColumn<int>("existing"); // palettes in the project before
    QTest::addColumn<QString>("choice"); // "blank", "default" or "existing"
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
    QSignalSpy palettesMade(&project, &Project::paletteCreated);
    QSignalSpy imagesMade(&project, &Project::imageCreated);

    QUuid id;
    if (choice == "blank")
        id = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
    else if (choice == "default")
        id = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
    else
        id = before.last()->id();
    QVERIFY(QMetaObject::invokeMethod(&menu, "createImage", Q_ARG(QString, "Title"),
                                      Q_ARG(Quorvane::ImageMode, Quorvane::ImageMode(mode)),
                                      Q_ARG(QUuid, id)));

    QCOMPARE(imagesMade.size(), 1);
    const QPointer<Image> image = imagesMade.first().first().value<QPointer<Image>>();
    QVERIFY(image);
    QCOMPARE(image->name(), QStringLiteral("Title"));
    QCOMPARE(int(image->mode()), mode);
    QVERIFY(image->palette());

    if (choice == "existing") {
        QCOMPARE(palettesMade.size(), 0);
        QCOMPARE(image->palette(), before.last());
        QCOMPARE(project.palettes().size(), existing);
        return;
    }
    QCOMPARE(palettesMade.size(), 1);
    const QPointer<Palette> made = palettesMade.first().first().value<QPointer<Palette>>();
    QCOMPARE(image->palette(), made);
    QCOMPARE(made->name(), QStringLiteral("Title"));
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
    QVERIFY(QMetaObject::invokeMethod(&menu, "createImage", Q_ARG(QString, "Title"),
                                      Q_ARG(Quorvane::ImageMode, Quorvane::Layer2_256x192),
                                      Q_ARG(QUuid, QUuid())));
    menu.setProject(menu.project());
    QVERIFY(!menu.isEnabled());
}

QTEST_MAIN(TestImageMenu)
#include "tst_imagemenu.moc"
