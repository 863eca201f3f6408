#pragma once

#include "shell/settings/generalpage.h"
#include "shell/settings/mapeditorpage.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QJsonDocument>
#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

class BasePreferencesPage;

// The user's settings that outlive a run. The pages' widgets are the only
// store: every reader takes its value from them at the moment of use, and the
// whole dialog turns into one JSON document ("preferences.json") and back.
// "Save" keeps what was set; "Cancel" puts back what the pages held when the
// dialog was shown.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget* parent);
    ~PreferencesDialog() override;

    // For every page key, the page's settings.
    QJsonDocument toJson() const;
    // Hands every page its member of the document; a null or empty document
    // changes nothing.
    void fromJson(const QJsonDocument& document);
    void addPage(const QString& key, BasePreferencesPage* page);

    void reject() override;

    QDialogButtonBox _buttonBox;
    QListWidget _pageList;
    QStackedWidget _pageStack;
    GeneralPage _generalPage;
    MapEditorPage _mapEditorPage;
    QHash<QString, QPointer<BasePreferencesPage>> _pages;
    QJsonDocument _snapshot;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void changePage();
};
