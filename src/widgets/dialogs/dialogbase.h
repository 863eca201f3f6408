#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QFormLayout;
class QLabel;
class QLayout;
class QLineEdit;

// The common frame of the editor's input dialogs: a large centred header, a
// form of labelled rows, a red error line and Ok / Cancel. Ok closes the
// dialog only when the dialog's own check passes; otherwise the check has put
// its reason into the error line and the dialog stays open.
class DialogBase : public QDialog
{
    Q_OBJECT

public:
    explicit DialogBase(QWidget* parent);

    // The window title and the header show the same text.
    void setTitle(const QString& title);
    void addRow(const QString& label, QWidget* field);
    void addRow(const QString& label, QLayout* field);
    // An empty message hides the error line. Either way the dialog is fixed
    // at its size hint, so it grows and shrinks with the line.
    void setError(const QString& message);

    // An accepted result runs tryAccept() first and closes only when it
    // passes; any other result closes at once.
    void done(int result) override;

public slots:
    // Reads the fields and either reports the reason through setError and
    // returns false, or hands the values on (as a rule through the dialog's
    // own accepted(...) signal) and returns true.
    virtual bool tryAccept() = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Every opening starts without an error, at the size hint, with the
    // focus in the form's first text field when it has one.
    void showEvent(QShowEvent* event) override;

private:
    // The first shown, enabled line edit of the form, in row order; a row
    // whose field is a layout is searched one level deep.
    QLineEdit* firstTextField() const;

    QPointer<QLabel> _error;
    QPointer<QFormLayout> _form;
    QPointer<QLabel> _header;
};
