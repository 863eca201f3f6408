/*
 * Downloads the feed and reports each request that is not superseded through either fetched or
 * failed. fetch drops a running reply before starting the next; checkSize watches the download and
 * aborts it when it grows too large, and replyFinished turns the outcome into one signal. The
 * current reply and the size flag are shared by these steps, so fetch resets both before it sends.
 */
#include "shell/update/updatechecker.h"

#include "shell/update/feedaddress.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace Update {

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject(parent)
{
    // A refused address leaves _url empty, which fetch later reports as a failure instead of
    // sending anything.
    const QUrl initial = feedUrl();
    if (isAllowedFeedUrl(initial))
        _url = initial;
}

UpdateChecker::~UpdateChecker()
{
    // abort() emits finished at once, so the reply is disconnected first; otherwise replyFinished
    // would run on an object being destroyed.
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
    }
}

QUrl UpdateChecker::url() const
{
    return _url;
}

bool UpdateChecker::setUrl(const QUrl& url)
{
    if (!isAllowedFeedUrl(url))
        return false;
    _url = url;
    return true;
}

int UpdateChecker::transferTimeout() const
{
    return _transferTimeout;
}

void UpdateChecker::setTransferTimeout(int milliseconds)
{
    _transferTimeout = milliseconds;
}

void UpdateChecker::fetch()
{
    if (_reply) {
        // A superseded request reports nothing.
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
        _reply = nullptr;
    }
    _tooLarge = false;
    if (_url.isEmpty()) {
        failLater(tr("The update address is not a secure web address"));
        return;
    }
    QNetworkRequest request(_url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setTransferTimeout(_transferTimeout);
    if (!_network)
        _network = new QNetworkAccessManager(this);
    _reply = _network->get(request);
    connect(_reply, &QNetworkReply::downloadProgress, this, &UpdateChecker::checkSize);
    connect(_reply, &QNetworkReply::finished, this, &UpdateChecker::replyFinished);
}

void UpdateChecker::failLater(const QString& error)
{
    // Reported from the event loop, as every network answer is.
    QTimer::singleShot(0, this, [this, error] { emit failed(error); });
}

// An unknown total arrives as -1 and passes, leaving the received count to decide. The limit is
// 65536 bytes: exactly that many are accepted, one more aborts. The flag is set before abort(),
// because that runs replyFinished.
void UpdateChecker::checkSize(qint64 received, qint64 total)
{
    if (received <= MaximumFeedSize && total <= MaximumFeedSize)
        return;
    _tooLarge = true;
    if (_reply)
        _reply->abort();
}

void UpdateChecker::replyFinished()
{
    // Cleared before any signal goes out, so a receiver sees isFetching() as false and can start a
    // new fetch from its slot.
    QNetworkReply* reply = _reply;
    _reply = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    // Tested before error(), since the abort in checkSize also leaves an error on the reply and
    // would be reported as a cancelled request.
    if (_tooLarge || reply->bytesAvailable() > MaximumFeedSize) {
        emit failed(tr("The answer of the update server is larger than %1 KiB").arg(MaximumFeedSize / 1024));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        emit failed(reply->errorString());
        return;
    }
    emit fetched(reply->readAll());
}

} // namespace Update
