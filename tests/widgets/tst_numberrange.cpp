/*
 * Checks a NumberRange, a line edit between four step buttons that holds a number from 1 up to a
 * maximum. Typed text, a button click or an owner writing _value directly all end in the same
 * visible result: the placeholder reads "value / maximum" and currentValueChanged carries the
 * value. setMaximum is the exception, since it may correct the value but emits nothing. The tests
 * read and write the widget's fields directly, so the order of setMaximum, the write to _value and
 * the creation of the signal spy matters in them.
 */
#include "widgets/numberrange.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QtTest>

namespace {

// Finds a step button by its label, as the buttons are reached here through the child list and not
// through fields. Returns null when no label matches, so callers check the result before clicking.
QPushButton* button(NumberRange& range, const QString& text)
{
    for (QPushButton* candidate : range.findChildren<QPushButton*>()) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}

// These must equal the button labels exactly, because button() compares whole texts. They pass
// through fromUtf8, so the compiler has to store the literals as UTF-8.
const QString First = QString::fromUtf8("\u21e4");
const QString Previous = QString::fromUtf8("\u2190");
const QString Next = QString::fromUtf8("\u2192");
const QString Last = QString::fromUtf8("\u21e5");

} // namespace

class TestNumberRange : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void typedEntry_data();
    void typedEntry();
    void typingReturnTakesTheNumber();
    void steps_data();
    void steps();
    void setMaximumClampsSilently_data();
    void setMaximumClampsSilently();
    void ownerWrittenValueIsPublished();
};

void TestNumberRange::construction()
{
    NumberRange range(nullptr);
    QCOMPARE(range.objectName(), QString("NumberRange"));
    QCOMPARE(range._minimum, 1);
    QCOMPARE(range._maximum, 256);
    QCOMPARE(range._value, 1);
    QVERIFY(range._edit);
    // The edit itself stays empty; the current number is shown only as placeholder text, which
    // leaves the field free for typing.
    QCOMPARE(range._edit->text(), QString());
    QCOMPARE(range._edit->placeholderText(), QString("1 / 256"));
    QCOMPARE(range._edit->alignment(), Qt::AlignCenter);

    // A centred group: stretch, first, previous, edit, next, last, stretch.
    auto* layout = qobject_cast<QHBoxLayout*>(range.layout());
    QVERIFY(layout);
    QCOMPARE(layout->count(), 7);
    QCOMPARE(layout->spacing(), 1);
    QCOMPARE(layout->contentsMargins(), QMargins());
    QVERIFY(layout->itemAt(0)->spacerItem());
    QCOMPARE(layout->itemAt(1)->widget(), button(range, First));
    QCOMPARE(layout->itemAt(2)->widget(), button(range, Previous));
    QCOMPARE(layout->itemAt(3)->widget(), range._edit.data());
    QCOMPARE(layout->itemAt(4)->widget(), button(range, Next));
    QCOMPARE(layout->itemAt(5)->widget(), button(range, Last));
    QVERIFY(layout->itemAt(6)->spacerItem());
    // Equal stretch at both ends shares the spare width evenly and keeps the group in the middle.
    QCOMPARE(layout->stretch(0), 1);
    QCOMPARE(layout->stretch(6), 1);
}

// A number that fits an int is clamped into 1..512, but 0 and text that does not convert leave the
// value at 7 and emit nothing. So -3 becomes 1 while 0 is ignored, and 2147483647 becomes 512
// while 2147483648, one past int, is ignored.
void TestNumberRange::typedEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<int>("value");

    // The range is 1..512 and the value 7 before each entry.
    QTest::newRow("in range") << "12" << true << 12;
    QTest::newRow("maximum") << "512" << true << 512;
    QTest::newRow("above maximum clamps") << "700" << true << 512;
    QTest::newRow("negative clamps to minimum") << "-3" << true << 1;
    QTest::newRow("plus sign") << "+9" << true << 9;
    QTest::newRow("leading zeros are base 10") << "010" << true << 10;
    QTest::newRow("largest int clamps") << "2147483647" << true << 512;
    QTest::newRow("smallest int clamps") << "-2147483648" << true << 1;
    QTest::newRow("same value still emits") << "7" << true << 7;
    QTest::newRow("zero") << "0" << false << 7;
    QTest::newRow("minus zero") << "-0" << false << 7;
    QTest::newRow("letters") << "abc" << false << 7;
    QTest::newRow("trailing letters") << "12abc" << false << 7;
    QTest::newRow("hexadecimal") << "0x10" << false << 7;
    QTest::newRow("decimal point") << "3.5" << false << 7;
    QTest::newRow("eleven nines") << "99999999999" << false << 7;
    QTest::newRow("just past int") << "2147483648" << false << 7;
    QTest::newRow("just below int") << "-2147483649" << false << 7;
}

void TestNumberRange::typedEntry()
{
    QFETCH(QString, text);
    QFETCH(bool, emitted);
    QFETCH(int, value);

    NumberRange range(nullptr);
    range.setMaximum(512);
    // Prepares the value before the spy exists, because updateEdit emits currentValueChanged and
    // would otherwise be counted as part of the entry.
    range._value = 7;
    range.updateEdit();
    QSignalSpy spy(&range, &NumberRange::currentValueChanged);

    range._edit->setText(text);
    // QLineEdit does not emit editingFinished for setText, so the test raises it by hand. That
    // spares this test a shown window and keyboard focus.
    emit range._edit->editingFinished();

    QCOMPARE(range._value, value);
    // Every entry is cleared; the value shows through the placeholder.
    QCOMPARE(range._edit->text(), QString());
    QCOMPARE(range._edit->placeholderText(), QString("%1 / 512").arg(value));
    QCOMPARE(spy.count(), emitted ? 1 : 0);
    if (emitted) {
        QCOMPARE(spy.at(0).at(0).toInt(), value);
    }
}

// Goes through real key events, which need an active window and a focused edit. Hence the waits
// before any key is sent.
void TestNumberRange::typingReturnTakesTheNumber()
{
    NumberRange range(nullptr);
    range.setMaximum(512);
    range.resize(300, 40);
    range.show();
    QApplication::setActiveWindow(&range);
    QVERIFY(QTest::qWaitForWindowActive(&range));
    range._edit->setFocus();
    QTRY_VERIFY(range._edit->hasFocus());

    QSignalSpy spy(&range, &NumberRange::currentValueChanged);
    QTest::keyClicks(range._edit, "42");
    // Typing alone publishes nothing; the number is taken only on Return.
    QCOMPARE(spy.count(), 0);
    QTest::keyClick(range._edit, Qt::Key_Return);
    QVERIFY(!range._edit->hasFocus());
    QCOMPARE(range._value, 42);
    QCOMPARE(range._edit->text(), QString());
    QCOMPARE(range._edit->placeholderText(), QString("42 / 512"));
    // QLineEdit reports editingFinished for Return and also when it loses focus, and here both
    // happen. A count of 1 shows that the number is still published only once.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 42);
}

// From 80 with a maximum of 64, next gives 64, but previous gives 79: stepping down does not pull
// the value back into the range. With a maximum of 0 the lower bound wins over the upper one, so
// the result is 1.
void TestNumberRange::steps_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("value");

    QTest::newRow("first") << 64 << 5 << First << 1;
    QTest::newRow("previous") << 64 << 5 << Previous << 4;
    QTest::newRow("previous at minimum") << 64 << 1 << Previous << 1;
    QTest::newRow("next") << 64 << 5 << Next << 6;
    QTest::newRow("next at maximum") << 64 << 64 << Next << 64;
    QTest::newRow("last") << 64 << 5 << Last << 64;
    QTest::newRow("next above maximum pulls back") << 64 << 80 << Next << 64;
    QTest::newRow("previous above maximum") << 64 << 80 << Previous << 79;
    // An empty range never yields a number below 1.
    QTest::newRow("empty range next") << 0 << 1 << Next << 1;
    QTest::newRow("empty range last") << 0 << 1 << Last << 1;
    QTest::newRow("empty range previous") << 0 << 1 << Previous << 1;
    QTest::newRow("empty range first") << 0 << 1 << First << 1;
}

void TestNumberRange::steps()
{
    QFETCH(int, maximum);
    QFETCH(int, start);
    QFETCH(QString, button);
    QFETCH(int, value);

    NumberRange range(nullptr);
    range.setMaximum(maximum);
    // Written after setMaximum on purpose: setMaximum clamps, so a start of 80 would already have
    // become 64.
    range._value = start;
    QSignalSpy spy(&range, &NumberRange::currentValueChanged);

    // The fetched variable named button hides the helper function, so the global qualifier is
    // needed to reach it.
    QPushButton* pushButton = ::button(range, button);
    QVERIFY(pushButton);
    QTest::mouseClick(pushButton, Qt::LeftButton);

    QCOMPARE(range._value, value);
    // A step emits even when the value stays.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), value);
    QCOMPARE(range._edit->placeholderText(), QString("%1 / %2").arg(value).arg(maximum));
}

void TestNumberRange::setMaximumClampsSilently_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");

    QTest::newRow("value above new maximum") << 12 << 10 << 10;
    QTest::newRow("value within") << 5 << 10 << 5;
    QTest::newRow("maximum 0") << 5 << 0 << 1;
    QTest::newRow("negative maximum") << 5 << -4 << 1;
    QTest::newRow("value below minimum") << -2 << 10 << 1;
}

void TestNumberRange::setMaximumClampsSilently()
{
    QFETCH(int, start);
    QFETCH(int, maximum);
    QFETCH(int, value);

    NumberRange range(nullptr);
    // A plain write to the field emits nothing and is not clamped, so values such as -2 or 12
    // reach setMaximum as they are.
    range._value = start;
    QSignalSpy spy(&range, &NumberRange::currentValueChanged);
    range.setMaximum(maximum);
    QCOMPARE(range._minimum, 1);
    // Only the value is corrected, not the maximum. After -4 the placeholder reads "1 / -4".
    QCOMPARE(range._maximum, maximum);
    QCOMPARE(range._value, value);
    QCOMPARE(range._edit->placeholderText(), QString("%1 / %2").arg(value).arg(maximum));
    QCOMPARE(spy.count(), 0);
}

void TestNumberRange::ownerWrittenValueIsPublished()
{
    NumberRange range(nullptr);
    range.setMaximum(64);
    QSignalSpy spy(&range, &NumberRange::currentValueChanged);

    // Owners write the value unclamped and publish it with updateEdit.
    range._value = 3;
    // Two calls with the same value must give two signals: updateEdit publishes without comparing
    // with what it sent before.
    range.updateEdit();
    range.updateEdit();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 3);
    QCOMPARE(spy.at(1).at(0).toInt(), 3);
    QCOMPARE(range._edit->placeholderText(), QString("3 / 64"));
}

QTEST_MAIN(TestNumberRange)
#include "tst_numberrange.moc"
