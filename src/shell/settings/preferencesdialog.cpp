/*
 * Shows the preference pages as a list beside a stack and moves their settings between the widgets
 * and an optional store. addPage registers a page under its key, and toJson and fromJson walk that
 * registry, so one call gives a page both saving and restoring. Showing the dialog fills the pages
 * first and snapshots them afterwards; accept writes the pages to the store, while reject loads
 * the snapshot back and leaves the store alone.
 */
#include "shell/settings/preferencesdialog.h"

#include <QBoxLayout>
#include <QJsonObject>
#include <QPushButton>

PreferencesDialog::PreferencesDialog(QWidget* parent, Preferences* store)
    : QDialog(parent)
    , _buttonBox(this)
    , _pageList(this)
    , _generalPage(this)
    , _store(store)
{
    setWindowTitle(tr("Preferences"));
    setModal(true);

    _pageList.setSelectionMode(QAbstractItemView::SingleSelection);
    _pageList.setIconSize(QSize(24, 24));
    _pageList.setResizeMode(QListView::Adjust);
    _pageStack.setContentsMargins(0, 0, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* pages = new QHBoxLayout();
    pages->setSpacing(5);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(&_pageList, 0, Qt::AlignLeft);
    pages->addWidget(&_pageStack, 100000);
    layout->addLayout(pages);
    layout->addWidget(&_buttonBox);

    addPage("general", &_generalPage);
    addPage("mapEditor", &_mapEditorPage);

    _buttonBox.addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    _buttonBox.addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    connect(&_buttonBox, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(&_buttonBox, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);
    // Connected after the pages are added, so the row selection made by addPage does not reach
    // changePage during construction; the stack already shows the first widget it was given.
    connect(&_pageList, &QListWidget::itemSelectionChanged, this, &PreferencesDialog::changePage);

    resize(800, 400);
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::addPage(const QString& key, BasePreferencesPage* page)
{
    new QListWidgetItem(page->windowIcon(), page->windowTitle(), &_pageList);
    _pageStack.addWidget(page);
    _pages.insert(key, page);
    _pageList.setCurrentRow(0);
}

// Finds the page by comparing the list item's text with each page's window title, which is where
// addPage took that text from. Titles must therefore be unique and stay the same after addPage:
// with two equal titles, both rows would show the page that comes first in the stack.
void PreferencesDialog::changePage()
{
    const QList<QListWidgetItem*> selected = _pageList.selectedItems();
    if (selected.isEmpty())
        return;
    const QString title = selected.first()->text();
    for (int i = 0; i < _pageStack.count(); ++i) {
        if (_pageStack.widget(i)->windowTitle() == title) {
            _pageStack.setCurrentIndex(i);
            return;
        }
    }
}

QJsonDocument PreferencesDialog::toJson() const
{
    QJsonObject settings;
    for (auto page = _pages.cbegin(); page != _pages.cend(); ++page) {
        if (page.value())
            settings.insert(page.key(), page.value()->save());
    }
    return QJsonDocument(settings);
}

void PreferencesDialog::fromJson(const QJsonDocument& document)
{
    if (document.isNull() || document.isEmpty())
        return;
    const QJsonObject settings = document.object();
    for (auto page = _pages.cbegin(); page != _pages.cend(); ++page) {
        // A key absent from the document yields an empty object, and the page's load still runs
        // with it.
        if (page.value())
            page.value()->load(settings.value(page.key()).toObject());
    }
}

void PreferencesDialog::showEvent(QShowEvent* event)
{
    if (_store) {
        _generalPage.setSettings(_store->general);
        _mapEditorPage.setSettings(_store->mapEditor);
    }
    // Every showing takes a fresh copy for Cancel to put back.
    _snapshot = toJson();
    QDialog::showEvent(event);
}

void PreferencesDialog::accept()
{
    if (_store) {
        Preferences::General general = _generalPage.settings();
        // Written by the update check, never by the user: what the store
        // holds now stands.
        general.skippedVersion = _store->general.skippedVersion;
        general.lastUpdateCheck = _store->general.lastUpdateCheck;
        _store->general = general;
        _store->mapEditor = _mapEditorPage.settings();
    }
    QDialog::accept();
}

void PreferencesDialog::reject()
{
    // The snapshot is null before the first showing and after an earlier reject; fromJson ignores
    // a null document, so the pages then keep what they hold.
    fromJson(_snapshot);
    _snapshot = QJsonDocument();
    QDialog::reject();
}
