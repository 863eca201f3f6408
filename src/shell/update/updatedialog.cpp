/*
 * Tells the user about a newer release and offers its links, skipping it or waiting. showRelease
 * stores the release and the feed address, fills in the texts and opens the dialog; the buttons
 * later read that stored state. Both links pass through safeLink twice, once to enable their
 * button and again on the click. Skipping and "Later" both close the dialog by rejecting it, and
 * only skipping emits a signal of its own first.
 */
#include "shell/update/updatedialog.h"

#include "shell/applicationidentity.h"
#include "shell/update/feedaddress.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QVBoxLayout>

UpdateDialog::UpdateDialog(QWidget* parent)
    : QDialog(parent)
    , _releaseNotesButton(tr("Release Notes…"))
    , _downloadButton(tr("Download…"))
    , _skipButton(tr("Skip This Version"))
    , _laterButton(tr("Later"))
{
    setWindowTitle(tr("Quorvane — update available"));
    setModal(true);
    _heading.setObjectName("heading");
    _detail.setObjectName("detail");
    _releaseNotesButton.setObjectName("releaseNotes");
    _downloadButton.setObjectName("download");
    _skipButton.setObjectName("skip");
    _laterButton.setObjectName("later");
    _laterButton.setDefault(true);

    QFont font = _heading.font();
    font.setWeight(QFont::Bold);
    // Scaled from the inherited size, so a 10 point font gives a 13 point heading.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    _heading.setFont(font);
    // The version and the date come from the server.
    _heading.setTextFormat(Qt::PlainText);
    _detail.setTextFormat(Qt::PlainText);
    _heading.setWordWrap(false);
    _detail.setWordWrap(false);
    buildLayout();

    connect(&_releaseNotesButton, &QPushButton::clicked, this, [this] { openLink(_release.notesUrl); });
    connect(&_downloadButton, &QPushButton::clicked, this, [this] { openLink(_release.downloadsUrl); });
    connect(&_skipButton, &QPushButton::clicked, this, [this] {
        emit skipVersion(_release.version);
        reject();
    });
    connect(&_laterButton, &QPushButton::clicked, this, &QDialog::reject);
}

UpdateDialog::~UpdateDialog() = default;

void UpdateDialog::buildLayout()
{
    auto* links = new QHBoxLayout;
    links->addWidget(&_releaseNotesButton);
    links->addWidget(&_downloadButton);
    links->addStretch();
    auto* answers = new QHBoxLayout;
    answers->addStretch();
    answers->addWidget(&_skipButton);
    answers->addWidget(&_laterButton);
    // The widgets are members built without a parent; a layout installed on the dialog makes it
    // their parent. Being members, they are destroyed before QDialog's destructor deletes its
    // remaining children, so none is deleted twice.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&_heading);
    layout->addWidget(&_detail);
    layout->addLayout(links);
    layout->addStretch();
    layout->addLayout(answers);
}

void UpdateDialog::showRelease(const Update::Release& release, const QUrl& feed)
{
    // Both are stored before the buttons are set up, because safeLink judges a link against _feed.
    _release = release;
    _feed = feed;
    _heading.setText(tr("Quorvane %1 is available").arg(release.version));
    // All three values go into one arg() call, which replaces them in a single pass; a "%2" inside
    // the server's text is not taken for a placeholder.
    _detail.setText(tr("You have %1 (built %2).\nThe new version was released %3.")
                        .arg(ApplicationIdentity::Version, ApplicationIdentity::BuildDate, release.released));
    _releaseNotesButton.setEnabled(safeLink(release.notesUrl).isValid());
    _downloadButton.setEnabled(safeLink(release.downloadsUrl).isValid());
    open();
}

// Returns an invalid QUrl for a refused link, so callers need only isValid(). An empty text is
// refused as well, which leaves the button of a missing link disabled.
QUrl UpdateDialog::safeLink(const QString& text) const
{
    const QUrl link(text, QUrl::TolerantMode);
    return Update::isSafeLink(link, _feed) ? link : QUrl();
}

void UpdateDialog::openLink(const QString& text) const
{
    const QUrl link = safeLink(text);
    if (link.isValid())
        QDesktopServices::openUrl(link);
}
