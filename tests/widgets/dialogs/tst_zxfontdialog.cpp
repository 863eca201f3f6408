/*
 * Drives the ZX font import dialog through its own widgets and checks what its accepted signal
 * carries. Before each test init() builds a palette, a tile set and a dialog, prepares and shows
 * the dialog, and has the signal recorded in _imports. The importing tests then type or click,
 * press OK and read that list: one entry for an import, none for a refusal. The temporary folder
 * and its files carry over from one test to the next.
 */
#include "widgets/dialogs/importzxfontdialog.h"

#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "model/palette.h"
#include "model/tileset.h"
#include "widgets/colour/colourselector.h"
#include "widgets/dialogs/dialogtesting.h"

using namespace DialogTesting;

namespace {

// One emission of accepted. The fields follow the order of the signal's arguments, and since four
// of them are ints, a swap here or in the lambda of init() would still compile.
struct Import
{
    int index;
    // Colour indices with the bank already in them: cell 14 of bank 2 is 46.
    int fore;
    int back;
    int offset;
    QString file;
};

// What the Tiles menu does before it opens the dialog.
void prepare(ImportZXFontDialog& dialog, TileSet& tiles)
{
    dialog._file.clear();
    dialog._fileName->clear();
    dialog._startTile->setRange(0, tiles.tileCount() - 1);
    dialog._colours->setPalette(tiles.palette());
    dialog._colours->update();
    // The tests work with Qt's own file dialog, whose widget state they can read; a platform
    // dialog would be out of their reach.
    dialog._fileDialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog.open();
}

} // namespace

class TestZXFontDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void construction();
    void offsetRebanksBothColours_data();
    void offsetRebanksBothColours();
    void coloursPickedInTheSelector();
    void startTileCountsFromZero();
    void fileHandedOn_data();
    void fileHandedOn();

private:
    QString makeFile(const QString& name);
    void chooseFile(const QString& path);

    QTemporaryDir _folder;
    Palette* _palette = nullptr;
    TileSet* _tiles = nullptr;
    ImportZXFontDialog* _dialog = nullptr;
    QList<Import> _imports;
};

void TestZXFontDialog::init()
{
    _palette = new Palette();
    _tiles = new TileSet(96, nullptr);
    _tiles->setPalette(_palette);
    _dialog = new ImportZXFontDialog(nullptr);
    _imports.clear();
    connect(_dialog, &ImportZXFontDialog::accepted, this,
            [this](int index, int fore, int back, int offset, const QString& file) {
                _imports.append({ index, fore, back, offset, file });
            });
    prepare(*_dialog, *_tiles);
    QVERIFY(waitShown(*_dialog));
}

// The tile set and the dialog's colour selector were both given the palette, so it goes last,
// after its users.
void TestZXFontDialog::cleanup()
{
    delete _dialog;
    delete _tiles;
    delete _palette;
}

// Returns the full path in the temporary folder. Making the same name again overwrites the file,
// as the folder is shared by the tests.
QString TestZXFontDialog::makeFile(const QString& name)
{
    const QString path = _folder.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(768, '\x3c'));
    return path;
}

void TestZXFontDialog::chooseFile(const QString& path)
{
    click(child<QPushButton>(*_dialog, QStringLiteral("...")));
    QVERIFY(_dialog->_fileDialog->isVisible());
    _dialog->_fileDialog->selectFile(path);
    // QFileDialog::accept() is reached through the public QDialog slot.
    static_cast<QDialog*>(_dialog->_fileDialog.data())->accept();
    QVERIFY(!_dialog->_fileDialog->isVisible());
}

// Looks at a dialog of its own, because prepare() has already narrowed the start tile range of
// _dialog from 256 to 95.
void TestZXFontDialog::construction()
{
    ImportZXFontDialog fresh(nullptr);
    QCOMPARE(fresh.windowTitle(), QStringLiteral("Import ZX Font Data"));
    QCOMPARE(fresh._fileDialog->windowTitle(), QStringLiteral("Choose a file to import"));
    QCOMPARE(fresh._fileDialog->nameFilters(),
             QStringList { QStringLiteral("Raw Data (*.bin *.raw *.ch8)") });
    QCOMPARE(fresh._fileDialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(fresh._fileDialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(fresh._fileDialog->defaultSuffix(), QStringLiteral("bin"));
    QCOMPARE(fresh._startTile->maximum(), 256);
    QCOMPARE(fresh._paletteOffset->maximum(), 15);
    QCOMPARE(fresh._colours->width(), 250);
}

// A bank holds 16 colours, and the expected pair is colours 7 and 0 within it: bank 3 gives 3 * 16
// + 7 = 55 and 3 * 16 = 48.
void TestZXFontDialog::offsetRebanksBothColours_data()
{
    QTest::addColumn<QList<int>>("offsets"); // typed one after the other
    QTest::addColumn<int>("fore");
    QTest::addColumn<int>("back");
    QTest::newRow("bank 3") << QList<int> { 3 } << 55 << 48;
    QTest::newRow("bank 3 and back to 0") << QList<int> { 3, 0 } << 7 << 0;
    QTest::newRow("last bank") << QList<int> { 15 } << 247 << 240;
    QTest::newRow("bank 9 after bank 4") << QList<int> { 4, 9 } << 151 << 144;
}

void TestZXFontDialog::offsetRebanksBothColours()
{
    QFETCH(QList<int>, offsets);
    QFETCH(int, fore);
    QFETCH(int, back);
    for (int offset : offsets)
        typeNumber(_dialog->_paletteOffset, offset);
    QCOMPARE(_dialog->_colours->foreIndex(), fore);
    QCOMPARE(_dialog->_colours->backIndex(), back);
    // The selector counts its banks from 1.
    QCOMPARE(_dialog->_colours->offset(), offsets.last() + 1);

    // OK is refused while the file name is empty, so an import needs one even where the file is
    // not the point.
    _dialog->_fileName->setText(makeFile(QStringLiteral("font.bin")));
    clickOk(*_dialog);
    QCOMPARE(_imports.size(), 1);
    QCOMPARE(_imports.first().fore, fore);
    QCOMPARE(_imports.first().back, back);
    QCOMPARE(_imports.first().offset, offsets.last());
}

void TestZXFontDialog::coloursPickedInTheSelector()
{
    // The bank is set before the clicks, so the cells they hit belong to bank 2, which starts at
    // 32.
    typeNumber(_dialog->_paletteOffset, 2);
    ColourSelector* selector = _dialog->_colours;
    // 250 pixels wide: cells 25 pixels wide from x 50, rows 24 high.
    QTest::mouseClick(selector, Qt::RightButton, Qt::NoModifier, QPoint(50 + 3 * 25 + 10, 12));
    // x 210 is in column 6 and y 36 in the second row; with 8 cells to a row that is 8 + 6 = 14,
    // or 46 in bank 2. The right button set the background, the left one sets the foreground.
    QTest::mouseClick(selector, Qt::LeftButton, Qt::NoModifier, QPoint(50 + 6 * 25 + 10, 36));
    QCOMPARE(selector->backIndex(), 32 + 3);
    QCOMPARE(selector->foreIndex(), 32 + 8 + 6);

    _dialog->_fileName->setText(makeFile(QStringLiteral("font.ch8")));
    clickOk(*_dialog);
    QCOMPARE(_imports.size(), 1);
    QCOMPARE(_imports.first().fore, 46);
    QCOMPARE(_imports.first().back, 35);
    QCOMPARE(_imports.first().offset, 2);
}

void TestZXFontDialog::startTileCountsFromZero()
{
    QCOMPARE(_dialog->_startTile->minimum(), 0);
    QCOMPARE(_dialog->_startTile->maximum(), 95);
    typeNumber(_dialog->_startTile, 95);
    QCOMPARE(_dialog->_startTile->value(), 95);
    typeNumber(_dialog->_startTile, 0);
    _dialog->_fileName->setText(makeFile(QStringLiteral("font.raw")));
    clickOk(*_dialog);
    QCOMPARE(_imports.size(), 1);
    QCOMPARE(_imports.first().index, 0);
}

void TestZXFontDialog::fileHandedOn_data()
{
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("typed"); // null: the field is left as it is
    QTest::addColumn<QString>("handedOn"); // null: refused
    QTest::newRow("nothing") << false << QString() << QString();
    QTest::newRow("chosen") << true << QString() << QStringLiteral("chosen.bin");
    QTest::newRow("typed, never chosen")
        << false << QStringLiteral("typed.bin") << QStringLiteral("typed.bin");
    QTest::newRow("chosen, then typed over")
        << true << QStringLiteral("typed.bin") << QStringLiteral("typed.bin");
    QTest::newRow("chosen, then cleared") << true << QStringLiteral("") << QString();
}

void TestZXFontDialog::fileHandedOn()
{
    QFETCH(bool, choose);
    QFETCH(QString, typed);
    QFETCH(QString, handedOn);
    // Both files exist in every row, so which one is handed on depends only on what was done in
    // the dialog.
    const QString chosen = makeFile(QStringLiteral("chosen.bin"));
    makeFile(QStringLiteral("typed.bin"));
    if (choose) {
        chooseFile(chosen);
        QCOMPARE(_dialog->_fileName->text(), chosen);
    }
    // A null name leaves the field untouched, while an empty one is typed as it is and clears it.
    // Joined to the folder, an empty name would become a path that is not empty.
    if (!typed.isNull())
        type(_dialog->_fileName, typed.isEmpty() ? typed : _folder.filePath(typed));
    clickOk(*_dialog);

    if (handedOn.isNull()) {
        QCOMPARE(shownError(*_dialog), QStringLiteral("No file selected"));
        QVERIFY(_imports.isEmpty());
        return;
    }
    QVERIFY(!_dialog->isVisible());
    QCOMPARE(_imports.size(), 1);
    QCOMPARE(_imports.first().file, _folder.filePath(handedOn));
}

QTEST_MAIN(TestZXFontDialog)
#include "tst_zxfontdialog.moc"
