#pragma once

// Just enough SMTP and HTTP on 127.0.0.1 for the client tests: each server
// listens on a free port of its own and records what it was sent.

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QSet>
#include <QTcpServer>

#include <chrono>
#include <functional>
#include <future>

namespace nettest {

/// Runs `work` on a thread of its own while this thread serves the local
/// servers, and returns its result.
template <typename Work>
auto whileServing(Work work)
{
    auto done = std::async(std::launch::async, work);
    while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done.get();
}

class SmtpSink {
public:
    struct Mail {
        QByteArray from;
        QList<QByteArray> recipients;
        QByteArray data;        // the message as received, dots unstuffed
        QByteArray login;       // the decoded AUTH PLAIN answer, if any
        bool encrypted = false; // came after STARTTLS
    };

    /// `offerLogin`: the server offers AUTH PLAIN; `offerTls`: it offers
    /// STARTTLS with the self-signed certificate in data/.
    explicit SmtpSink(bool offerLogin = false, bool offerTls = false);
    quint16 port() const { return m_server.serverPort(); }

    QList<Mail> mails;
    QSet<QByteArray> refused; // recipients answered with 550

private:
    // Hands out sockets that can switch to TLS half-way.
    class Server : public QTcpServer {
    protected:
        void incomingConnection(qintptr descriptor) override;
    };

    Server m_server;
    bool m_offerLogin;
    bool m_offerTls;
};

class HttpFake {
public:
    struct Request {
        QByteArray method;
        QByteArray target;                    // path and query as sent
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    /// The whole reply to a request (status line, headers and body); none
    /// at all when it returns an empty array.
    using Responder = std::function<QByteArray(const Request &)>;

    explicit HttpFake(Responder responder);
    quint16 port() const { return m_server.serverPort(); }
    QString base() const;

    QList<Request> requests;

    static QByteArray reply(int status, const QByteArray &body, const QByteArray &extraHeaders = {});

private:
    QTcpServer m_server;
    Responder m_responder;
};

} // namespace nettest
