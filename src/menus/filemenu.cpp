/*
 * Builds the File menu and turns its entries into signals, so that opening, saving and closing are
 * done by whoever listens. New and Open first go through a dialog: the display method shows it,
 * and its accepted signal later leads to newAccepted() or openAccepted(), which emit the name or
 * path. Changes to the recent list go through _recent and then rebuildRecentMenu(), which fills
 * the submenu afresh.
 */
#include "menus/filemenu.h"

#include "widgets/themediconengine.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>

FileMenu::FileMenu(QWidget* parent)
    : QMenu(tr("File"), parent)
    , _recentMenu(tr("Recent"), this)
    , _openDialog([this, parent] { return makeOpenDialog(parent); })
    , _projectDialog([this, parent] {
        // The dialog is a child of the menu's parent, but its result comes back to the menu.
        auto* dialog = new ProjectDialog(parent);
        connect(dialog, &QDialog::accepted, this, &FileMenu::newAccepted);
        return dialog;
    })
    , _lastFolder(QString())
{
    buildActions();
    buildMenu();

    rebuildRecentMenu();
}

FileMenu::~FileMenu() = default;

QFileDialog* FileMenu::makeOpenDialog(QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, tr("Open project"), QString(), tr("Project file (*.quorvane)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // A name typed without a suffix gets this one, so "demo" is looked up as "demo.quorvane".
    dialog->setDefaultSuffix(QStringLiteral("quorvane"));
    connect(dialog, &QDialog::accepted, this, &FileMenu::openAccepted);
    return dialog;
}

void FileMenu::buildActions()
{
    const auto setUp = [](QAction& action, const QString& text, const QString& icon) {
        action.setText(text);
        if (!icon.isEmpty())
            action.setIcon(ThemedIconEngine::icon(icon));
    };
    setUp(_new, tr("New"), QStringLiteral(":tb-new-file"));
    setUp(_open, tr("Open"), QStringLiteral(":tb-open-file"));
    setUp(_save, tr("Save"), QStringLiteral(":tb-save-file"));
    setUp(_saveAs, tr("Save As"), QStringLiteral(":tb-save-file-as"));
    setUp(_close, tr("Close"), QStringLiteral(":tb-close-document"));
    setUp(_preferences, tr("Preferences"), QString());
    setUp(_quit, tr("Quit"), QStringLiteral(":tb-exit-application"));
    _clear.setText(tr("Clear"));

    // The standard keys take the platform's own bindings, which can be several for one command.
    _new.setShortcuts(QKeySequence::New);
    _open.setShortcuts(QKeySequence::Open);
    _save.setShortcuts(QKeySequence::Save);
    _saveAs.setShortcuts(QKeySequence::SaveAs);
    _close.setShortcuts(QKeySequence::Close);
    // The roles let macOS move these two entries into the application menu, whatever their
    // translated text is.
    _preferences.setMenuRole(QAction::PreferencesRole);
    _quit.setMenuRole(QAction::QuitRole);

    connect(&_new, &QAction::triggered, this, &FileMenu::displayNewProjectDialog);
    connect(&_open, &QAction::triggered, this, &FileMenu::displayOpenProjectDialog);
    connect(&_save, &QAction::triggered, this, &FileMenu::saveProject);
    connect(&_saveAs, &QAction::triggered, this, &FileMenu::saveProjectAs);
    connect(&_close, &QAction::triggered, this, &FileMenu::closeProject);
    connect(&_preferences, &QAction::triggered, this, &FileMenu::displayPreferences);
    connect(&_quit, &QAction::triggered, this, &FileMenu::quit);
    connect(&_clear, &QAction::triggered, this, &FileMenu::clearRecent);
}

void FileMenu::buildMenu()
{
    addAction(&_new);
    addAction(&_open);
    addMenu(&_recentMenu);
    addAction(&_save);
    addAction(&_saveAs);
    addAction(&_close);
    addSeparator();
    addAction(&_preferences);
    addSeparator();
    addAction(&_quit);
}

void FileMenu::setProject(QPointer<Project> project)
{
    _project = project;
    // The guarded pointer also turns null when the project is deleted, but the entries change only
    // here, so call this again after closing a project.
    const bool open = !_project.isNull();
    _save.setEnabled(open);
    _saveAs.setEnabled(open);
    _close.setEnabled(open);
}

void FileMenu::addRecentProject(const QString& path)
{
    _recent.add(path);
    rebuildRecentMenu();
}

void FileMenu::setRecentProjects(const QStringList& paths)
{
    _recent.setPaths(paths);
    rebuildRecentMenu();
}

void FileMenu::rebuildRecentMenu()
{
    // clear() deletes the path entries, which the submenu owns. _clear has no parent and survives,
    // so it can be added again below, even when its own click led here.
    _recentMenu.clear();
    if (_recent.isEmpty()) {
        _recentMenu.addAction(tr("None"))->setEnabled(false);
        return;
    }
    for (const QString& path : _recent.paths()) {
        QAction* entry = _recentMenu.addAction(QFileInfo(path).fileName());
        // The entry shows only the file name, so "a/game.quorvane" and "b/game.quorvane" look
        // alike; the property keeps the full path that tells them apart.
        entry->setProperty("filePath", path);
        connect(entry, &QAction::triggered, this,
                [this, entry] { emit openProject(entry->property("filePath").toString()); });
    }
    _recentMenu.addSeparator();
    _recentMenu.addAction(&_clear);
}

void FileMenu::clearRecent()
{
    _recent.clear();
    rebuildRecentMenu();
}

// Also while a project is open: the project controller asks about unsaved
// changes once the name has been given.
void FileMenu::displayNewProjectDialog()
{
    projectDialog().showCreate();
}

void FileMenu::newAccepted()
{
    if (projectDialog()._name)
        emit newProject(projectDialog()._name->text());
}

void FileMenu::displayOpenProjectDialog()
{
    // Set before each showing, so a folder given through setLastFolder() counts even when the
    // dialog already exists. open() returns at once and the choice arrives in openAccepted().
    openDialog().setDirectory(_lastFolder.absolutePath());
    openDialog().open();
}

void FileMenu::openAccepted()
{
    const QStringList files = openDialog().selectedFiles();
    if (files.size() != 1)
        return;
    // Stored before the signal, so a listener that asks for lastFolder() gets the folder of the
    // file being opened.
    _lastFolder = openDialog().directory();
    emit openProject(files.first());
}
