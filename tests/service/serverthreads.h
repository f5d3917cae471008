#pragma once

// The local SMTP sink and HTTP fake of the network tests, each served on a
// thread of its own, so that code sending synchronously on the test's
// thread (a window's batch, the SMS wizard) is answered without a helper
// thread of the test's.

#include <QSemaphore>
#include <QThread>

#include <atomic>

#include "localservers.h"

namespace marketingtest {

class SinkThread : public QThread {
public:
    /// `refused`: recipients the sink answers with 550.
    explicit SinkThread(QSet<QByteArray> refused = {}, bool offerLogin = false);
    ~SinkThread() override;
    quint16 port() const { return m_port; }
    /// Stops the sink; the mails it took.
    QList<nettest::SmtpSink::Mail> finish();

protected:
    void run() override;

private:
    QSet<QByteArray> m_refused;
    bool m_offerLogin;
    std::atomic<quint16> m_port{0};
    QSemaphore m_ready;
    QList<nettest::SmtpSink::Mail> m_mails;
};

class HttpThread : public QThread {
public:
    explicit HttpThread(nettest::HttpFake::Responder responder);
    ~HttpThread() override;
    quint16 port() const { return m_port; }
    /// "127.0.0.1:port", a host as the settings hold it.
    QString host() const;
    /// Stops the fake; the requests it took.
    QList<nettest::HttpFake::Request> finish();

protected:
    void run() override;

private:
    nettest::HttpFake::Responder m_responder;
    std::atomic<quint16> m_port{0};
    QSemaphore m_ready;
    QList<nettest::HttpFake::Request> m_requests;
};

/// A local port nothing listens on: a dead server.
quint16 deadPort();

} // namespace marketingtest
