/*
 * Answers HTTP requests on the loopback interface with answers set beforehand, driven wholly by
 * socket signals, so the caller's event loop has to run, as it does in waitForRequests(). Each
 * accepted socket hands its bytes to read(), which gathers the request head, records it and picks
 * an answer by how many requests have come so far. answer() then writes it and closes, or leaves
 * the socket open.
 */
#include "shell/support/feedserver.h"

#include <QHostAddress>
#include <QtTest>

FeedServer::Answer FeedServer::json(const QByteArray& body)
{
    Answer answer;
    answer.body = body;
    return answer;
}

FeedServer::Answer FeedServer::status(int code, const QByteArray& reason, const QByteArray& body)
{
    Answer answer;
    answer.status = code;
    answer.reason = reason;
    answer.body = body;
    answer.contentType = "text/html";
    return answer;
}

FeedServer::Answer FeedServer::silent()
{
    Answer answer;
    answer.hold = true;
    return answer;
}

FeedServer::FeedServer()
{
    connect(&_server, &QTcpServer::newConnection, this, &FeedServer::accept);
}

FeedServer::~FeedServer()
{
    // Sockets delete themselves once disconnected, so a held one whose client has gone is null
    // here.
    for (const QPointer<QTcpSocket>& socket : _held) {
        if (socket)
            socket->abort();
    }
}

bool FeedServer::listen()
{
    // Port 0 lets the system pick a free port, so url() names a usable address only after this has
    // succeeded.
    return _server.listen(QHostAddress::LocalHost, 0);
}

QUrl FeedServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path));
}

void FeedServer::setAnswers(const QList<Answer>& answers)
{
    _answers = answers;
}

QList<QByteArray> FeedServer::requests() const
{
    return _requests;
}

bool FeedServer::waitForRequests(int count, int timeout)
{
    return QTest::qWaitFor([&] { return _requests.size() >= count; }, timeout);
}

QUrl FeedServer::closedPortUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Closing the probe leaves a port number that was free a moment ago, with nothing listening on
    // it.
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/versions.json").arg(port));
}

void FeedServer::accept()
{
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        socket->setProperty("head", QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FeedServer::read(QTcpSocket* socket)
{
    // A head can arrive in several pieces, so each socket carries what it has received until the
    // blank line turns up.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    const int end = head.indexOf("\r\n\r\n");
    if (end < 0 || socket->property("answered").toBool())
        return;
    // Later bytes on the same connection must not count as a second request.
    socket->setProperty("answered", true);
    _requests.append(head.left(end));
    // With two answers, requests one, two and three take indexes 0, 1 and 1. With none set the
    // index is -1 and a default Answer goes out: 200 with an empty body.
    const int index = qMin(int(_requests.size()) - 1, int(_answers.size()) - 1);
    answer(socket, index < 0 ? Answer() : _answers.at(index));
}

void FeedServer::answer(QTcpSocket* socket, const Answer& answer)
{
    if (answer.hold) {
        _held.append(socket);
        return;
    }
    QByteArray response = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    response += "Content-Type: " + answer.contentType + "\r\n";
    if (!answer.untilClose)
        response += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    response += "Connection: close\r\n\r\n";
    socket->write(response + answer.body);
    // The socket closes only after the pending bytes are written, which also ends a body sent
    // without a length.
    socket->disconnectFromHost();
}
