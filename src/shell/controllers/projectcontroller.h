#pragma once

#include "storage/projectstore.h"
#include "widgets/lazywidget.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Project;
class QWidget;

// The one place where a project is created, opened, saved and closed. Holds
// the store (and through it the open project), asks about unsaved changes,
// decides whether the project is modified and announces every step through
// its signals.
//
// Decisions that belong to the owner are hooks with harmless defaults: the
// main window sets the backup preference and the undo-stack checks; tests
// replace the unsaved-changes prompt and the save-file chooser.
class ProjectController : public QObject
{
    Q_OBJECT

public:
    enum SaveChoice { Save = 0, Discard = 1, Cancel = 2 };

    // parent: the main window, parent of the save dialog and the prompt,
    // whose updates are off while a project loads; it may be null.
    explicit ProjectController(QWidget* parent);
    ~ProjectController() override;

    Project* project() const;
    // The "Save project" file dialog, built on first use.
    QFileDialog& saveDialog();
    // Whether the caller may go on and drop the project, asking about unsaved
    // changes first.
    bool maybeSave();
    // Whether the open project differs from its file (or from what it was
    // created as): an undo stack away from its clean state, or content
    // changed outside every undo stack. False without a project.
    bool isModified() const;
    // Takes the current content as the saved one and marks the undo history
    // clean. The content is kept unencoded: packing the project right after
    // a load would cost a third of the opening, and every later question
    // would pack it again.
    void markSaved();

    QWidget* _parent;
    ProjectStore _store;
    QPointer<Project> _project;
    // What the content is compared with: what the last save wrote, or the
    // content as loaded or created; null without a project.
    ProjectContent _savedContent;
    // Built the first time a project is saved under a new name: a file
    // dialog costs a folder scan that start-up need not pay.
    LazyWidget<QFileDialog> _saveDialog;
    std::function<bool()> _backupOnSave;
    std::function<bool()> _isClean;
    std::function<void()> _markClean;
    std::function<SaveChoice(const QString& projectName)> _askSaveChanges;
    std::function<QString()> _chooseSaveFile;

signals:
    void aboutToSave();
    void saveFinished();
    void projectOpened(Project* project);
    void projectClosing();
    void projectClosed();
    void error(QString message);
    // A project file was opened or first saved: it goes to the front of the
    // File menu's recent list.
    void addRecentProject(QString path);

public slots:
    void newProject(QString name);
    void openProject(QString filePath);
    void save();
    void saveAs();
    void close();
    // File > Close: asks about unsaved changes, then closes.
    void closeProject();

private:
    SaveChoice askSaveChanges(const QString& projectName);
    QString chooseSaveFile();
    void saveAsNew();
    // markSaved right after a successful save: the content is the one the
    // store kept of what it has just written.
    void markWritten();
};
