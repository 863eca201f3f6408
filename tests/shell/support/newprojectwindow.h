#pragma once

#include <QString>

#include <memory>

class MainWindow;

namespace ShellTest {

// A main window on a fresh quiet configuration, shown and exposed, with a
// new project of that name open and unsaved changes always discarded; null
// when the window is never exposed.
std::unique_ptr<MainWindow> newProjectWindow(const QString& name);

} // namespace ShellTest
