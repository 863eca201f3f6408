/*
 * Checks what DialogBase gives the dialogs built on it: title, rows, Ok and Cancel, the red error
 * line and a size that follows the content. FieldDialog is a small dialog of that kind; Ok or
 * Return leads to its tryAccept(), which either returns true and lets the dialog close as
 * accepted, or sets an error and returns false to keep it open. Its counter tells the tests
 * whether a user action ran the check at all. The last test turns to MessageDialog, which is left
 * with a single Ok button once a warning is shown.
 */
#include "widgets/dialogs/dialogbase.h"
#include "widgets/dialogs/messagedialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "widgets/dialogs/dialogtesting.h"

using namespace DialogTesting;

namespace {

// A dialog whose check wants its field filled in, and counts its runs.
class FieldDialog : public DialogBase
{
public:
    // The dialog is the field's parent and deletes it. The title and row label are the texts that
    // frame() looks for.
    explicit FieldDialog(QWidget* parent = nullptr)
        : DialogBase(parent)
        , field(new QLineEdit(this))
    {
        setTitle(QStringLiteral("Fill In"));
        addRow(QStringLiteral("Field"), field);
    }

    bool tryAccept() override
    {
        // Counted before the field is looked at, so refused runs count as well as passed ones.
        ++checks;
        if (field->text().isEmpty()) {
            setError(
                QStringLiteral("The field is empty, and this message is long enough to widen the dialog"));
            return false;
        }
        return true;
    }

    QLineEdit* field;
    int checks = 0;
};

enum class Closing { CancelButton, Escape, CloseButton };

} // namespace

// Lets QVariant hold a Closing, which addColumn and QFETCH need; the macro has to stand outside
// the namespace above.
Q_DECLARE_METATYPE(Closing)

class TestDialogBase : public QObject
{
    Q_OBJECT

private slots:
    void frame();
    void failedCheckKeepsTheDialogOpenAtItsSizeHint();
    void passedCheckClosesAccepted();
    // Not run as a test itself: Qt Test calls it to fill the rows for the function of the same
    // name without _data.
    void closingWithoutOkNeverChecks_data();
    void closingWithoutOkNeverChecks();
    void reopenedDialogShowsNoError();
    void opensCentredOverItsParent();
    void emptyErrorHidesTheLineAndFixesTheSize();
    void messageDialogShowsOneOkButton();
};

void TestDialogBase::frame()
{
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Owner"));
    FieldDialog untitled(&owner);
    QCOMPARE(untitled.windowTitle(), QStringLiteral("Fill In"));
    QVERIFY(untitled.isModal());
    QVERIFY(child<QLabel>(untitled, QStringLiteral("Fill In")));
    QVERIFY(child<QLabel>(untitled, QStringLiteral("Field")));

    // Before setTitle the owner's title stands in.
    struct Bare : DialogBase
    {
        using DialogBase::DialogBase;
        bool tryAccept() override { return true; }
    } bare(&owner);
    QCOMPARE(bare.windowTitle(), QStringLiteral("Owner"));

    auto* ok = child<QPushButton>(untitled, QStringLiteral("Ok"));
    auto* cancel = child<QPushButton>(untitled, QStringLiteral("Cancel"));
    QVERIFY(ok && cancel);
    QVERIFY(ok->isDefault());
    QVERIFY(!cancel->isDefault());
    QVERIFY(errorLine(untitled));
    // errorLine() picks the label by its active colour alone, so the loop adds the check of the
    // other two groups. 204, 51, 51 is the 0xcc, 0x33, 0x33 used there.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        QCOMPARE(errorLine(untitled)->palette().color(group, QPalette::WindowText), QColor(204, 51, 51));
}

void TestDialogBase::failedCheckKeepsTheDialogOpenAtItsSizeHint()
{
    FieldDialog dialog;
    dialog.open();
    QVERIFY(waitShown(dialog));
    const QSize before = dialog.size();
    QSignalSpy finished(&dialog, &QDialog::finished);

    clickOk(dialog);
    QCOMPARE(dialog.checks, 1);
    QVERIFY(dialog.isVisible());
    QVERIFY(shownError(dialog).startsWith(QStringLiteral("The field is empty")));
    QCOMPARE(dialog.size(), dialog.sizeHint());
    QVERIFY(dialog.size().height() > before.height());
    // Equal minimum and maximum mean a fixed size: the user cannot stretch the dialog, so it has
    // to set a new size itself when its content changes.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());

    // Return presses the default button: the check runs again and still fails.
    dialog.field->setFocus();
    QTest::keyClick(dialog.field, Qt::Key_Return);
    QCOMPARE(dialog.checks, 2);
    QVERIFY(dialog.isVisible());
    QVERIFY(finished.isEmpty());
}

void TestDialogBase::passedCheckClosesAccepted()
{
    FieldDialog dialog;
    dialog.open();
    QVERIFY(waitShown(dialog));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    clickOk(dialog);
    type(dialog.field, QStringLiteral("filled"));
    QTest::keyClick(dialog.field, Qt::Key_Return);
    // One refused run from the click and one passed run from Return; only the second emits
    // accepted.
    QCOMPARE(dialog.checks, 2);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(accepted.count(), 1);
}

void TestDialogBase::closingWithoutOkNeverChecks_data()
{
    QTest::addColumn<Closing>("closing");
    QTest::addColumn<bool>("afterFailedCheck");
    QTest::newRow("cancel") << Closing::CancelButton << false;
    QTest::newRow("escape") << Closing::Escape << false;
    QTest::newRow("close button") << Closing::CloseButton << false;
    QTest::newRow("cancel after a refusal") << Closing::CancelButton << true;
    QTest::newRow("escape after a refusal") << Closing::Escape << true;
}

void TestDialogBase::closingWithoutOkNeverChecks()
{
    QFETCH(Closing, closing);
    QFETCH(bool, afterFailedCheck);
    FieldDialog dialog;
    dialog.open();
    QVERIFY(waitShown(dialog));
    if (afterFailedCheck)
        clickOk(dialog);
    // 0 for a fresh dialog, 1 after a refusal. Closing must leave it at that value, so the earlier
    // run is not mistaken for one caused by closing.
    const int checks = dialog.checks;
    QSignalSpy rejected(&dialog, &QDialog::rejected);

    switch (closing) {
    case Closing::CancelButton:
        click(child<QPushButton>(dialog, QStringLiteral("Cancel")));
        break;
    case Closing::Escape:
        // The line edit has no use for Escape, so the key goes on to the dialog, which rejects.
        QTest::keyClick(dialog.field, Qt::Key_Escape);
        break;
    case Closing::CloseButton:
        QVERIFY(dialog.close());
        break;
    }
    QCOMPARE(dialog.checks, checks);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(rejected.count(), 1);
}

void TestDialogBase::reopenedDialogShowsNoError()
{
    FieldDialog dialog;
    dialog.open();
    QVERIFY(waitShown(dialog));
    clickOk(dialog);
    QVERIFY(!shownError(dialog).isEmpty());
    // Kept as the larger size: the reopened dialog has to be lower than this, so hiding the line
    // must also give back its height.
    const QSize withError = dialog.size();
    click(child<QPushButton>(dialog, QStringLiteral("Cancel")));

    dialog.open();
    QVERIFY(waitShown(dialog));
    QVERIFY(errorLine(dialog)->isHidden());
    QCOMPARE(dialog.size(), dialog.sizeHint());
    QVERIFY(dialog.size().height() < withError.height());
}

void TestDialogBase::opensCentredOverItsParent()
{
    QWidget window;
    window.setGeometry(150, 100, 600, 450);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FieldDialog dialog(&window);
    dialog.open();
    QVERIFY(waitShown(dialog));
    const QPoint offset = dialog.frameGeometry().center() - window.frameGeometry().center();
    // The two offsets are added without their signs: -2,2 gives 4 and passes, 3,2 gives 5 and
    // fails.
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
}

void TestDialogBase::emptyErrorHidesTheLineAndFixesTheSize()
{
    FieldDialog dialog;
    dialog.open();
    QVERIFY(waitShown(dialog));
    dialog.setError(QStringLiteral("Wrong"));
    QCOMPARE(shownError(dialog), QStringLiteral("Wrong"));
    // An empty text means no error, so the line goes away and the fixed size is worked out again
    // without it.
    dialog.setError(QString());
    QVERIFY(errorLine(dialog)->isHidden());
    QCOMPARE(errorLine(dialog)->text(), QString());
    QCOMPARE(dialog.size(), dialog.sizeHint());
    QCOMPARE(dialog.minimumSize(), dialog.sizeHint());
    QCOMPARE(dialog.maximumSize(), dialog.sizeHint());
}

void TestDialogBase::messageDialogShowsOneOkButton()
{
    QWidget owner;
    owner.show();
    MessageDialog dialog(&owner);
    QVERIFY(child<QPushButton>(dialog, QStringLiteral("Cancel")));

    // The second warning is shown while the first is still open, so the same dialog must swap its
    // texts and still have one button.
    for (const QString& header : { QStringLiteral("Warning!"), QStringLiteral("Palette In Use") }) {
        dialog.showWarning(header, QStringLiteral("It cannot be done."));
        QVERIFY(waitShown(dialog));
        QCOMPARE(dialog.windowModality(), Qt::WindowModal);
        auto* box = dialog.findChild<QDialogButtonBox*>();
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons().first()->text(), QStringLiteral("Ok"));
        QCOMPARE(box->buttonRole(box->buttons().first()), QDialogButtonBox::AcceptRole);
        // The header is compared with its tags, since text() gives back the markup and not the
        // words as drawn.
        QVERIFY(child<QLabel>(dialog, QStringLiteral("<h2>%1</h2>").arg(header)));
        QVERIFY(child<QLabel>(dialog, QStringLiteral("It cannot be done.")));
    }
    QVERIFY(!child<QPushButton>(dialog, QStringLiteral("Cancel")));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    clickOk(dialog);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestDialogBase)
#include "tst_dialogbase.moc"
