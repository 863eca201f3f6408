#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QScrollArea>
#include <QString>

class QFormLayout;
class QWidget;

// The common frame of a preference page: a scrolled form whose window title
// is the page's entry in the preferences list. A page turns its settings into
// one JSON object and back.
class BasePreferencesPage : public QScrollArea
{
    Q_OBJECT

public:
    BasePreferencesPage(const QString& title, QWidget* parent);
    ~BasePreferencesPage() override;

    virtual QJsonObject save() = 0;
    virtual void load(QJsonObject settings) = 0;

protected:
    // The page's form, on the scrolled widget.
    QFormLayout* form() const { return _form; }
    // A full-width heading row.
    void addHeading(const QString& text);

private:
    QPointer<QWidget> _inner;
    QFormLayout* _form;
};
