#pragma once

#include "shell/update/release.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QUrl>

// Offers a newer release: its notes, its download page, skipping this version
// or "Later". Texts from the server are shown as plain text, and only web
// addresses that pass the link check can be opened.
class UpdateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UpdateDialog(QWidget* parent = nullptr);
    ~UpdateDialog() override;

    // Fills the dialog with the release and opens it window-modal; feed is
    // the address the release came from (a loopback feed may link to
    // loopback http pages).
    void showRelease(const Update::Release& release, const QUrl& feed);

    Update::Release _release;
    QLabel _heading;
    QLabel _detail;
    QPushButton _releaseNotesButton;
    QPushButton _downloadButton;
    QPushButton _skipButton;
    QPushButton _laterButton;

signals:
    void skipVersion(QString version);

private:
    void buildLayout();
    QUrl safeLink(const QString& text) const;
    void openLink(const QString& text) const;

    QUrl _feed;
};
