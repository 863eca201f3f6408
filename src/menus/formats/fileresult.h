#pragma once

#include <QCoreApplication>
#include <QString>

// What a menu's file command came to, so that the menu can tell the user: a
// failed export gets the "Save Error" box, a file that cannot be read or
// whose sprites do not fit a warning naming it; a command that had nothing
// to act on says nothing.
class FileResult
{
    Q_DECLARE_TR_FUNCTIONS(FileResult)

public:
    enum Outcome {
        Done, // the file was written or read
        NothingToDo, // no item to act on; logged at most
        ExportFailed, // nothing was written; an older file stays whole
        ExportRefused, // the file cannot keep what the item holds; nothing was written
        ReadFailed, // the sprite file could not be read; nothing was created
        ImageReadFailed, // the picture could not be read; nothing was created
        ImageTooLarge, // the picture is above the size a picture may have; nothing was created
        NoRoom // more sprites than a bank holds; nothing was created
    };

    static FileResult done() { return FileResult(Done, QString()); }
    static FileResult nothingToDo() { return FileResult(NothingToDo, QString()); }
    static FileResult exportFailed(const QString& fileName) { return FileResult(ExportFailed, fileName); }
    // reason: the message that names the first value the file cannot keep.
    static FileResult exportRefused(const QString& fileName, const QString& reason)
    {
        FileResult result(ExportRefused, fileName);
        result._reason = reason;
        return result;
    }
    static FileResult readFailed(const QString& fileName) { return FileResult(ReadFailed, fileName); }
    // reason: the message that says why, when there is more to say than that
    // the picture could not be read.
    static FileResult imageReadFailed(const QString& fileName, const QString& reason = QString())
    {
        FileResult result(ImageReadFailed, fileName);
        result._reason = reason;
        return result;
    }
    // reason: the message that names the picture, its size and the limit.
    static FileResult imageTooLarge(const QString& fileName, const QString& reason)
    {
        FileResult result(ImageTooLarge, fileName);
        result._reason = reason;
        return result;
    }
    // room: how many more sprites the bank could take.
    static FileResult noRoom(const QString& fileName, int room)
    {
        FileResult result(NoRoom, fileName);
        result._room = room;
        return result;
    }

    Outcome outcome() const { return _outcome; }
    bool failed() const { return _outcome != Done && _outcome != NothingToDo; }
    QString fileName() const { return _fileName; }

    // Title and text of the warning box for a failure; empty otherwise.
    QString title() const;
    QString text() const;

private:
    FileResult(Outcome outcome, const QString& fileName)
        : _outcome(outcome)
        , _fileName(fileName)
    { }

    Outcome _outcome;
    QString _fileName;
    int _room = 0;
    QString _reason;
};
