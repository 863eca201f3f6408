#pragma once

#include <QPointer>
#include <QToolButton>
#include <QUndoStack>
#include <QUuid>
#include <QWidget>

#include <memory>

#include "model/palette.h"
#include "model/project.h"
#include "undo/editrecorder.h"
#include "undo/undostackprovider.h"

namespace EditorTest {

// A real project with the real edit recorder on the stacks of a real
// UndoStackProvider, as the shell wires them, and the recorder's merge
// clock held still until a test moves it.
class RecordedProject
{
public:
    RecordedProject();
    ~RecordedProject();

    static void advanceClock(qint64 ms);

    Project& project() { return *_project; }
    QPointer<Palette> palette() const { return _palette; }
    // The undo stack of a document, made on first use.
    QUndoStack* stack(const QUuid& id) { return _provider.undoStackFor(id); }
    // The recorder re-scans a bank or block list on a zero-time timer.
    static void settle();

private:
    UndoStackProvider _provider;
    std::unique_ptr<Project> _project;
    QPointer<Palette> _palette;
    std::unique_ptr<EditRecorder> _recorder;
};

// The tool button whose default action is action, among parent's children.
QToolButton* buttonFor(const QWidget* parent, const QAction* action);

} // namespace EditorTest
