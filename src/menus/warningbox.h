#pragma once

#include <QString>

#include <functional>

class FileResult;

// The warning box a menu shows when one of its file commands fails: a
// parentless QMessageBox::warning with one OK button. Tests replace the hook
// to read the title and text without a modal loop.
class WarningBox
{
public:
    using Hook = std::function<void(const QString& title, const QString& text)>;

    void show(const QString& title, const QString& text) const;
    // The box for a failed result; nothing for a result that did not fail.
    void show(const FileResult& result) const;

    Hook _hook;
};
