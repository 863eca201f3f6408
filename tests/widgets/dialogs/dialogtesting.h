#pragma once

// Helpers shared by the dialog tests: they find a dialog's widgets the way a
// user does (by their text) and drive them with real input.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace DialogTesting {

// The child of type T whose text() is text, or null.
template<class T> T* child(const QWidget& root, const QString& text)
{
    for (T* candidate : root.findChildren<T*>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

// The red error line.
inline QLabel* errorLine(const QDialog& dialog)
{
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->palette().color(QPalette::Active, QPalette::WindowText) == QColor(0xcc, 0x33, 0x33))
            return label;
    }
    return nullptr;
}

// The error the user sees; empty while the line is hidden.
inline QString shownError(const QDialog& dialog)
{
    const QLabel* line = errorLine(dialog);
    return line && line->isVisible() ? line->text() : QString();
}

// Check boxes and radio buttons in a form grow wider than their text and
// answer a click only on their indicator or text, at the left.
inline void click(QAbstractButton* button)
{
    QVERIFY(button);
    QVERIFY(button->isVisible());
    const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    const QPoint at
        = indicator ? QPoint(qMin(8, button->width() / 2), button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
}

inline void clickOk(const QDialog& dialog)
{
    click(child<QAbstractButton>(dialog, QStringLiteral("Ok")));
}

// Replaces the text of a line edit or spin box by typing.
inline void type(QWidget* field, const QString& text)
{
    QVERIFY(field);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

inline void typeNumber(QSpinBox* box, int value)
{
    type(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Tab);
}

// Chooses the entry with the given text through the keyboard.
inline void choose(QComboBox* combo, const QString& text)
{
    QVERIFY(combo);
    const int index = combo->findText(text);
    QVERIFY(index >= 0);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), index);
}

inline bool waitShown(QDialog& dialog)
{
    return dialog.isVisible() && QTest::qWaitForWindowExposed(&dialog);
}

} // namespace DialogTesting
