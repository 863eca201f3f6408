#pragma once

#include "common/hangdeadline.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A tiny HTTP server on 127.0.0.1 (a free port) that answers each request
// with the next canned answer, for tests of the update check.
class FeedServer : public QObject
{
    Q_OBJECT

public:
    struct Answer
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QByteArray contentType = "application/json";
        // Never answer (the connection stays open until the client goes).
        bool hold = false;
        // Send no Content-Length and end the body by closing.
        bool untilClose = false;
    };

    static Answer json(const QByteArray& body);
    static Answer status(int code, const QByteArray& reason, const QByteArray& body = QByteArray());
    static Answer silent();

    FeedServer();
    ~FeedServer() override;

    bool listen();
    QUrl url(const QString& path = "/versions.json") const;
    // Answers in the order of the requests; once used up, the last one repeats.
    void setAnswers(const QList<Answer>& answers);

    // The head (request line and headers) of every request, in order.
    QList<QByteArray> requests() const;
    bool waitForRequests(int count, int timeout = HangDeadline::Milliseconds);

    // A loopback address with no server behind it.
    static QUrl closedPortUrl();

private:
    void accept();
    void read(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Answer& answer);

    QTcpServer _server;
    QList<Answer> _answers;
    QList<QByteArray> _requests;
    QList<QPointer<QTcpSocket>> _held;
};
