#pragma once

#include "shell/settings/generalpage.h"
#include "shell/settings/mapeditorpage.h"
#include "shell/settings/preferences.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QJsonDocument>
#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

class BasePreferencesPage;

// Edits the user's settings that outlive a run. Given a store, every showing
// fills the pages from it and "Save" hands it what was set (but the update
// check's own two records, which the store may have changed meanwhile);
// without one the pages are all there is. The whole dialog turns into one
// JSON document ("preferences.json") and back. "Cancel" puts back what the
// pages held when the dialog was shown.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget* parent, Preferences* store = nullptr);
    ~PreferencesDialog() override;

    // For every page key, the page's settings.
    QJsonDocument toJson() const;
    // Hands every page its member of the document; a null or empty document
    // changes nothing.
    void fromJson(const QJsonDocument& document);
    void addPage(const QString& key, BasePreferencesPage* page);

    void accept() override;
    void reject() override;

    QDialogButtonBox _buttonBox;
    QListWidget _pageList;
    QStackedWidget _pageStack;
    GeneralPage _generalPage;
    MapEditorPage _mapEditorPage;
    QHash<QString, QPointer<BasePreferencesPage>> _pages;
    QJsonDocument _snapshot;
    Preferences* _store;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void changePage();
};
