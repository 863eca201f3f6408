/*
 * Tests the include rules at three levels. Data-driven tests put single folder names and pairs to
 * folderOf(), mayInclude() and mayUseWidgets(); one test writes a small tree into a temporary
 * folder and compares the complete report with a fixed list; the last runs the same checker over
 * the real sources and wants an empty report. The first two levels give the third its meaning,
 * since an empty report proves something only if the checker does find faults. The tests share no
 * state and can run in any order.
 */
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "layering/support/includerules.h"

// The include layering of src/: the table itself, the checker on a small tree
// with known faults, and the real tree, which must hold none.
class TestLayering : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its rows by name: folderOf_data() runs first, then folderOf() once
    // for each row. Renaming one of a pair means renaming the other.
    void folderOf_data();
    void folderOf();
    void mayInclude_data();
    void mayInclude();
    void widgetsOnlyAboveTheEngine_data();
    void widgetsOnlyAboveTheEngine();
    void checkerFindsEveryFault();
    void sourceTreeKeepsTheLayering();

private:
    // Private but not slots, so Qt Test does not take the helpers for tests.
    static QStringList widgetHeaders();
    static void writeFile(const QString& path, const QByteArray& text);
};

void TestLayering::folderOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("model") << "model/palette.h"
                           << "model";
    QTest::newRow("storage") << "storage/projectfile.cpp"
                             << "storage";
    QTest::newRow("canvas") << "editors/canvas/canvas.h"
                            << "editors/canvas";
    // Folders deeper than the second level are dropped, so the tools count as part of the canvas.
    QTest::newRow("canvas tools") << "editors/canvas/tools/pentool.cpp"
                                  << "editors/canvas";
    QTest::newRow("animation") << "editors/animation/framelist.h"
                               << "editors/animation";
    QTest::newRow("sprite editor") << "editors/sprite/spriteeditor.h"
                                   << "editors/sprite";
    QTest::newRow("block editor") << "editors/block/blockeditorview.cpp"
                                  << "editors/block";
    // folderOf() does not consult the table: an editor nobody has entered still gets its own name,
    // and hasRow() then turns it down.
    QTest::newRow("editor without a row") << "editors/music/tracker.h"
                                          << "editors/music";
    // Only two parts, so the second is the file and the folder is editors itself.
    QTest::newRow("editors top") << "editors/pixeleditor.h"
                                 << "editors";
    // Outside editors/ the first component alone decides, however deep the file lies.
    QTest::newRow("map editor docks") << "mapeditor/docks/layersdock.h"
                                      << "mapeditor";
    QTest::newRow("widget dialogs") << "widgets/dialogs/messagedialog.h"
                                    << "widgets";
    QTest::newRow("menu formats") << "menus/formats/spritefile.h"
                                  << "menus";
    // A path without a folder gives the empty name that stands for the program.
    QTest::newRow("program") << "main.cpp"
                             << "";
}

void TestLayering::folderOf()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(IncludeRules::folderOf(path), folder);
}

// Both columns hold folder names in the form folderOf() returns, not paths. Rows that expect false
// matter as much as the others: they fail when somebody widens a row of the table.
void TestLayering::mayInclude_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowed");
    // True only because the model row lists model itself.
    QTest::newRow("model itself") << "model"
                                  << "model" << true;
    QTest::newRow("model up to undo") << "model"
                                      << "undo" << false;
    QTest::newRow("model up to widgets") << "model"
                                         << "widgets" << false;
    QTest::newRow("storage model") << "storage"
                                   << "model" << true;
    QTest::newRow("storage undo") << "storage"
                                  << "undo" << false;
    QTest::newRow("undo model") << "undo"
                                << "model" << true;
    QTest::newRow("undo storage") << "undo"
                                  << "storage" << false;
    QTest::newRow("widgets model") << "widgets"
                                   << "model" << true;
    QTest::newRow("widgets undo") << "widgets"
                                  << "undo" << false;
    QTest::newRow("canvas undo") << "editors/canvas"
                                 << "undo" << true;
    // Together with the "animation canvas" row this fixes the direction between the two shared
    // folders: animation builds on canvas, never the reverse.
    QTest::newRow("canvas animation") << "editors/canvas"
                                      << "editors/animation" << false;
    // Being allowed editors/canvas does not open the folder above it.
    QTest::newRow("canvas other editor") << "editors/canvas"
                                         << "editors" << false;
    QTest::newRow("animation canvas") << "editors/animation"
                                      << "editors/canvas" << true;
    QTest::newRow("animation other editor") << "editors/animation"
                                            << "editors" << false;
    // The editors row does not name canvas; it passes because "editors/canvas" starts with
    // "editors/".
    QTest::newRow("editor canvas") << "editors"
                                   << "editors/canvas" << true;
    QTest::newRow("editor animation") << "editors"
                                      << "editors/animation" << true;
    QTest::newRow("sprite canvas") << "editors/sprite"
                                   << "editors/canvas" << true;
    QTest::newRow("sprite animation") << "editors/sprite"
                                      << "editors/animation" << true;
    QTest::newRow("sprite itself") << "editors/sprite"
                                   << "editors/sprite" << true;
    // This row and the four after it keep sibling editors apart, and apart from the files directly
    // in editors/.
    QTest::newRow("sprite block") << "editors/sprite"
                                  << "editors/block" << false;
    QTest::newRow("block sprite") << "editors/block"
                                  << "editors/sprite" << false;
    QTest::newRow("tile image") << "editors/tile"
                                << "editors/image" << false;
    QTest::newRow("image tile") << "editors/image"
                                << "editors/tile" << false;
    QTest::newRow("block top of editors") << "editors/block"
                                          << "editors" << false;
    QTest::newRow("tile undo") << "editors/tile"
                               << "undo" << true;
    QTest::newRow("image storage") << "editors/image"
                                   << "storage" << false;
    QTest::newRow("image map editor") << "editors/image"
                                      << "mapeditor" << false;
    QTest::newRow("canvas sprite") << "editors/canvas"
                                   << "editors/sprite" << false;
    QTest::newRow("animation block") << "editors/animation"
                                     << "editors/block" << false;
    // Even the canvas, which every editor in the table may include, is refused while the folder
    // has no row.
    QTest::newRow("editor without a row") << "editors/music"
                                          << "editors/canvas" << false;
    QTest::newRow("editor storage") << "editors"
                                    << "storage" << false;
    QTest::newRow("editor map editor") << "editors"
                                       << "mapeditor" << false;
    QTest::newRow("map editor canvas") << "mapeditor"
                                       << "editors/canvas" << true;
    QTest::newRow("map editor animation") << "mapeditor"
                                          << "editors/animation" << true;
    QTest::newRow("map editor other editor") << "mapeditor"
                                             << "editors" << false;
    QTest::newRow("map editor sprite editor") << "mapeditor"
                                              << "editors/sprite" << false;
    QTest::newRow("map editor storage") << "mapeditor"
                                        << "storage" << false;
    QTest::newRow("menus widgets") << "menus"
                                   << "widgets" << true;
    QTest::newRow("menus undo") << "menus"
                                << "undo" << false;
    QTest::newRow("menus editors") << "menus"
                                   << "editors" << false;
    // The shell has no row either, but it is let through before the table is read; the empty name
    // of the program takes the same way.
    QTest::newRow("shell map editor") << "shell"
                                      << "mapeditor" << true;
    QTest::newRow("shell storage") << "shell"
                                   << "storage" << true;
    QTest::newRow("program shell") << ""
                                   << "shell" << true;
    // No row lists the shell, so only the shell itself and the program may include it.
    QTest::newRow("nothing includes the shell") << "mapeditor"
                                                << "shell" << false;
    QTest::newRow("unknown folder") << "plugins"
                                    << "model" << false;
}

void TestLayering::mayInclude()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowed);
    QCOMPARE(IncludeRules::mayInclude(from, to), allowed);
}

// The three folders that must do without widgets, then a sample of those that may use them.
void TestLayering::widgetsOnlyAboveTheEngine_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("model") << "model" << false;
    QTest::newRow("storage") << "storage" << false;
    QTest::newRow("undo") << "undo" << false;
    QTest::newRow("widgets") << "widgets" << true;
    QTest::newRow("canvas") << "editors/canvas" << true;
    QTest::newRow("shell") << "shell" << true;
}

void TestLayering::widgetsOnlyAboveTheEngine()
{
    QFETCH(QString, folder);
    QFETCH(bool, allowed);
    QCOMPARE(IncludeRules::mayUseWidgets(folder), allowed);
}

// Each file holds a fault, a permitted include that must stay out of the report, or both. The
// comparison covers the whole list, so a false alarm fails the test just as a missed fault does.
void TestLayering::checkerFindsEveryFault()
{
    // The folder and all that is written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();
    // No fault: QImage is not among the widget headers passed in, and "model/b.h" is found from
    // the root, as there is no model/model/b.h.
    writeFile(root + "/model/a.h", "#pragma once\n#include <QImage>\n#include \"model/b.h\"\n");
    // The odd blanks test the pattern. The report writes the directive in its plain form, whatever
    // the spacing in the source.
    writeFile(root + "/model/b.h", "#pragma once\n  #  include \"undo/c.h\"\n#include <QWidget>\n");
    // No fault: "b.h" is found beside the file, and the other two names are skipped as generated
    // although neither file exists.
    writeFile(root + "/model/b.cpp", "#include \"b.h\"\n#include \"b.moc\"\n#include \"moc_b.cpp\"\n");
    // QLabel is caught by its QtWidgets/ prefix. QUndoCommand is not in the list passed in, so it
    // passes.
    writeFile(root + "/undo/c.h", "#pragma once\n#include <QtWidgets/QLabel>\n#include <QUndoCommand>\n");
    // The widgets folder may use QWidget, so only the missing header is reported.
    writeFile(root + "/widgets/w.h", "#pragma once\n#include <QWidget>\n#include \"model/gone.h\"\n");
    // Canvas and sprite include each other here, but just one direction is a fault; each include
    // is judged by itself and not followed.
    writeFile(root + "/editors/canvas/canvas.h", "#include \"editors/sprite/s.h\"\n#include \"undo/c.h\"\n");
    writeFile(root + "/editors/sprite/s.h", "#include \"editors/canvas/canvas.h\"\n");
    writeFile(root + "/editors/block/b.h",
              "#include \"editors/sprite/s.h\"\n#include \"editors/canvas/canvas.h\"\n");
    // Has no includes at all, so the report can only come from the missing row.
    writeFile(root + "/editors/music/m.h", "#pragma once\n");
    // The report names the folder mapeditor, not mapeditor/tools, because the rule belongs to the
    // first component.
    writeFile(root + "/mapeditor/tools/t.h",
              "#include \"editors/sprite/s.h\"\n#include \"editors/canvas/canvas.h\"\n");
    // Neither this file nor main.cpp may appear in the report: the shell and the program are free
    // to include anything.
    writeFile(root + "/shell/main.h", "#include \"mapeditor/tools/t.h\"\n#include <QWidget>\n");
    writeFile(root + "/plugins/p.h", "#pragma once\n");
    writeFile(root + "/main.cpp", "#include \"shell/main.h\"\n");

    // In the order violations() returns: files sorted by path, and within model/b.h the undo
    // include of its second line before the widget of its third.
    const QStringList expected {
        "editors/block/b.h: #include \"editors/sprite/s.h\" (editors/block may not include editors/sprite)",
        "editors/canvas/canvas.h: #include \"editors/sprite/s.h\" (editors/canvas may not include "
        "editors/sprite)",
        "editors/music/m.h: folder editors/music has no row in the layering table",
        "mapeditor/tools/t.h: #include \"editors/sprite/s.h\" (mapeditor may not include editors/sprite)",
        "model/b.h: #include \"undo/c.h\" (model may not include undo)",
        "model/b.h: #include <QWidget> (a QtWidgets header)",
        "plugins/p.h: folder plugins has no row in the layering table",
        "undo/c.h: #include <QtWidgets/QLabel> (a QtWidgets header)",
        "widgets/w.h: #include \"model/gone.h\" (no such file below src)",
    };
    QCOMPARE(IncludeRules::violations(root, { "QWidget", "QLabel", "qwidget.h" }), expected);
}

void TestLayering::sourceTreeKeepsTheLayering()
{
    const QStringList headers = widgetHeaders();
    // Must hold before the check: with an empty list a bare <QWidget> would go unnoticed and the
    // tree could pass wrongly.
    QVERIFY2(headers.contains("QWidget"), "the QtWidgets headers were not found");
    // QStringLiteral needs a literal, so the macro has to expand to a quoted string.
    const QStringList found = IncludeRules::violations(QStringLiteral(QUORVANE_SOURCE_DIR), headers);
    // Joined by line breaks, so one failing run shows every fault and not just the first.
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

// The file names in Qt's own QtWidgets folder serve as the list, so it follows the Qt in use.
// Names such as QWidget and qwidget.h both occur there. A folder that does not exist gives an
// empty list.
QStringList TestLayering::widgetHeaders()
{
    const QDir module(QLibraryInfo::path(QLibraryInfo::HeadersPath) + QStringLiteral("/QtWidgets"));
    return module.entryList(QDir::Files);
}

void TestLayering::writeFile(const QString& path, const QByteArray& text)
{
    // Creates the missing parent folders as well, so a test can name a deep path straight away; an
    // existing folder is no error.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Catches a short write. The file is closed, and its buffer flushed, when it goes out of
    // scope, so the checker reads the complete text afterwards.
    QCOMPARE(file.write(text), text.size());
}

// Only strings and files are tested, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
