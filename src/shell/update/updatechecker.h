#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace Update {

// Fetches the update feed with one GET at a time; a new fetch silences the
// one still running, so only the latest request ever reports.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTransferTimeout = 5000;
    // Larger answers are cut off and reported as a failure.
    static constexpr qint64 MaximumFeedSize = 64 * 1024;

    explicit UpdateChecker(QObject* parent = nullptr);
    ~UpdateChecker() override;

    void fetch();
    // Whether a request is out and has not reported yet.
    bool isFetching() const { return !_reply.isNull(); }

    QUrl url() const;
    // Refuses (false, address unchanged) anything but https, or http to this
    // machine.
    bool setUrl(const QUrl& url);
    int transferTimeout() const;
    void setTransferTimeout(int milliseconds);

signals:
    void fetched(QByteArray feed);
    void failed(QString error);

private:
    void replyFinished();
    void checkSize(qint64 received, qint64 total);
    void failLater(const QString& error);

    // Made by the first fetch: most runs never ask.
    QNetworkAccessManager* _network = nullptr;
    QPointer<QNetworkReply> _reply;
    QUrl _url;
    int _transferTimeout = DefaultTransferTimeout;
    bool _tooLarge = false;
};

} // namespace Update
