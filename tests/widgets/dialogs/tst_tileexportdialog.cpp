/*
 * Tests the dialog that exports a range of tiles to a file. init() builds a tile set and an open
 * dialog for each test, and a lambda records what the dialog emits in _exports, which the tests
 * read after confirming. They cover the required file, the coupling of the start and end boxes,
 * choosing a file or typing its path, and the rotate box that depends on the chosen file.
 * cleanup() deletes both objects again.
 */
#include "widgets/dialogs/exportdialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QtTest>

#include "model/tileset.h"
#include "widgets/dialogs/dialogtesting.h"

using namespace DialogTesting;
using TileEditor::ExportDialog;

namespace {

// Differs from the 512 that a fresh dialog allows, so a limit of 128 seen in a test must come from
// the tile set.
constexpr int TileCount = 128;

// What the Tiles menu does before it opens the dialog.
void prepare(ExportDialog& dialog, TileSet* tiles)
{
    dialog._tiles = tiles;
    // Tiles are numbered from 1, so the whole set runs from 1 to 128. Each range is set before its
    // value, because setValue() clamps to the range in force.
    dialog._startBlock->setRange(1, tiles->tileCount());
    dialog._startBlock->setValue(1);
    dialog._endBlock->setRange(1, tiles->tileCount());
    dialog._endBlock->setValue(tiles->tileCount());
    dialog._rotate->setChecked(false);
    // A native file dialog could not be driven from here; with Qt's own, chooseFile() can select a
    // path and accept it.
    dialog._fileDialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog.open();
}

// Picks a file through the browse button and the file dialog it opens.
void chooseFile(ExportDialog& dialog, const QString& path)
{
    // The click has to return with the file dialog still open, since the lines below carry on with
    // it.
    click(dialog._browse);
    QVERIFY(dialog._fileDialog->isVisible());
    dialog._fileDialog->selectFile(path);
    // QFileDialog::accept() is reached through the public QDialog slot.
    static_cast<QDialog*>(dialog._fileDialog.data())->accept();
    QVERIFY(!dialog._fileDialog->isVisible());
}

// Page Up and Page Down move a spin box by ten steps, so twenty presses ask for 200, more than the
// whole range of 1 to 128.
void press(QSpinBox* box, Qt::Key key, int times)
{
    box->setFocus();
    for (int i = 0; i < times; ++i)
        QTest::keyClick(box, key);
}

// One emission of the dialog's accepted signal, kept as a copy so that it can be read after the
// dialog has closed.
struct Export
{
    QString name;
    int first;
    int last;
    bool rotate;
};

} // namespace

class TestTileExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void construction();
    void fileIsRequired();
    void rangeCoupling();
    void startAfterEndIsRefused();
    void blocksFileEnablesRotate_data();
    void blocksFileEnablesRotate();
    void typedPathIsHandedOn();

private:
    // Supplies the folder for the paths the tests build, and is removed together with the test
    // object.
    QTemporaryDir _folder;
    TileSet* _tiles = nullptr;
    ExportDialog* _dialog = nullptr;
    QList<Export> _exports;
};

// Qt Test calls this before each test and each data row, so the rows do not share a dialog or its
// recorded exports.
void TestTileExportDialog::init()
{
    _tiles = new TileSet(TileCount, nullptr);
    _dialog = new ExportDialog(nullptr);
    _exports.clear();
    // The connection ends when cleanup() deletes the dialog, so receivers do not add up from test
    // to test.
    connect(_dialog, &ExportDialog::accepted, this,
            [this](const QString& name, int first, int last, bool rotate) {
                _exports.append({ name, first, last, rotate });
            });
    prepare(*_dialog, _tiles);
    QVERIFY(waitShown(*_dialog));
}

// The dialog goes first, because prepare() gave it a pointer to the tile set.
void TestTileExportDialog::cleanup()
{
    delete _dialog;
    delete _tiles;
}

void TestTileExportDialog::construction()
{
    // The dialog from init() will not do here, as prepare() has already changed its ranges and
    // values.
    ExportDialog fresh(nullptr);
    QCOMPARE(fresh.windowTitle(), QStringLiteral("Export Tiles"));
    QCOMPARE(fresh._fileDialog->windowTitle(), QStringLiteral("Export Tile Data"));
    QCOMPARE(fresh._fileDialog->nameFilters(),
             QStringList({ QStringLiteral("Tile data (*.nxt)"), QStringLiteral("Blocks (*.bin)") }));
    QCOMPARE(fresh._fileDialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(fresh._fileDialog->defaultSuffix(), QStringLiteral("nxt"));
    QCOMPARE(fresh._fileName->placeholderText(), QStringLiteral("Select a file to export..."));
    QCOMPARE(fresh._startBlock->minimum(), 1);
    QCOMPARE(fresh._startBlock->maximum(), 512);
    QCOMPARE(fresh._endBlock->value(), 512);
    QCOMPARE(fresh._rotate->text(), QStringLiteral("Rotate 90° counter clockwise"));
    QVERIFY(!fresh._rotate->isEnabled());
}

// init() chooses no file, so pressing Ok right away has to be refused.
void TestTileExportDialog::fileIsRequired()
{
    clickOk(*_dialog);
    QCOMPARE(shownError(*_dialog), QStringLiteral("Please choose a file!"));
    QVERIFY(_dialog->isVisible());
    QVERIFY(_exports.isEmpty());
}

void TestTileExportDialog::rangeCoupling()
{
    // The end cannot be lowered below the start.
    typeNumber(_dialog->_startBlock, 10);
    // From 128, twenty presses would run down to 1. The start value of 10 has to stop them without
    // moving itself.
    press(_dialog->_endBlock, Qt::Key_PageDown, 20);
    QCOMPARE(_dialog->_endBlock->value(), 10);
    QCOMPARE(_dialog->_startBlock->value(), 10);

    // Nor the start raised above the end.
    typeNumber(_dialog->_endBlock, 100);
    QCOMPARE(_dialog->_endBlock->value(), 100);
    // Going up from 10, the start has to stop at the end value of 100 and not at the tile set's
    // 128.
    press(_dialog->_startBlock, Qt::Key_PageUp, 20);
    QCOMPARE(_dialog->_startBlock->value(), 100);

    // The end reaches up to the tile set's count, no further.
    press(_dialog->_endBlock, Qt::Key_PageUp, 20);
    QCOMPARE(_dialog->_endBlock->value(), TileCount);

    _dialog->_fileName->setText(_folder.filePath(QStringLiteral("range.nxt")));
    clickOk(*_dialog);
    QCOMPARE(_exports.size(), 1);
    // The export has to carry the values the coupling left in the boxes, 100 and 128.
    QCOMPARE(_exports.first().first, 100);
    QCOMPARE(_exports.first().last, TileCount);
}

void TestTileExportDialog::startAfterEndIsRefused()
{
    // Values written by an owner with the coupling silenced.
    const QSignalBlocker start(_dialog->_startBlock);
    // While the blockers live the boxes emit no signals, so 20 and 10 stay as written and the
    // check behind Ok has to catch the pair.
    const QSignalBlocker end(_dialog->_endBlock);
    _dialog->_startBlock->setValue(20);
    _dialog->_endBlock->setValue(10);
    _dialog->_fileName->setText(_folder.filePath(QStringLiteral("tiles.nxt")));
    clickOk(*_dialog);
    QCOMPARE(shownError(*_dialog), QStringLiteral("The starting block is greater than then end block!"));
    QVERIFY(_exports.isEmpty());
}

// Upper and lower case make no difference, and only the ending counts, so bin.nxt leaves the
// rotate box disabled.
void TestTileExportDialog::blocksFileEnablesRotate_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("bin") << QStringLiteral("blocks.bin") << true;
    QTest::newRow("BIN") << QStringLiteral("blocks.BIN") << true;
    QTest::newRow("Bin") << QStringLiteral("blocks.Bin") << true;
    QTest::newRow("nxt") << QStringLiteral("tiles.nxt") << false;
    QTest::newRow("bin inside the name") << QStringLiteral("bin.nxt") << false;
}

void TestTileExportDialog::blocksFileEnablesRotate()
{
    QFETCH(QString, file);
    QFETCH(bool, enabled);
    const QString path = _folder.filePath(file);
    chooseFile(*_dialog, path);
    QCOMPARE(_dialog->_fileName->text(), path);
    QCOMPARE(_dialog->_rotate->isEnabled(), enabled);
    // The rows with a tile data file end here, as the rest needs an enabled box to click.
    if (!enabled)
        return;

    // Checked for a blocks file, then a tile data file is chosen: the box is
    // disabled but keeps its mark, and the export still reports it.
    click(_dialog->_rotate);
    QVERIFY(_dialog->_rotate->isChecked());
    chooseFile(*_dialog, _folder.filePath(QStringLiteral("other.nxt")));
    QVERIFY(!_dialog->_rotate->isEnabled());
    QVERIFY(_dialog->_rotate->isChecked());
    clickOk(*_dialog);
    QCOMPARE(_exports.size(), 1);
    QCOMPARE(_exports.first().name, _folder.filePath(QStringLiteral("other.nxt")));
    QCOMPARE(_exports.first().rotate, true);
}

// Typing a path does not update the rotate box the way choosing a file does: it stays enabled from
// chosen.bin although the typed name ends in nxt.
void TestTileExportDialog::typedPathIsHandedOn()
{
    chooseFile(*_dialog, _folder.filePath(QStringLiteral("chosen.bin")));
    const QString typed = _folder.filePath(QStringLiteral("typed.nxt"));
    type(_dialog->_fileName, typed);
    QVERIFY(_dialog->_rotate->isEnabled());
    // Return in the field confirms the dialog just as Ok would.
    QTest::keyClick(_dialog->_fileName, Qt::Key_Return);
    QVERIFY(!_dialog->isVisible());
    QCOMPARE(_exports.size(), 1);
    QCOMPARE(_exports.first().name, typed);
    // The range was not touched, so it is still the full one set by prepare().
    QCOMPARE(_exports.first().first, 1);
    QCOMPARE(_exports.first().last, TileCount);
    QCOMPARE(_exports.first().rotate, false);
}

QTEST_MAIN(TestTileExportDialog)
#include "tst_tileexportdialog.moc"
