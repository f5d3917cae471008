/*
 * Serves a local SMTP sink or HTTP fake on its own thread. Each constructor starts the thread and
 * waits on a semaphore until run() has built the server and stored its port. run() then turns an
 * event loop until finish() quits it, and copies out what the server took before destroying it.
 * deadPort() binds a free port and closes it again.
 */
#include "serverthreads.h"

#include <QTcpServer>

namespace marketingtest {

SinkThread::SinkThread(QSet<QByteArray> refused, bool offerLogin)
    : m_refused(std::move(refused)), m_offerLogin(offerLogin)
{
    start();
    m_ready.acquire();
}

SinkThread::~SinkThread()
{
    finish();
}

void SinkThread::run()
{
    {
        nettest::SmtpSink sink(m_offerLogin);
        sink.refused = m_refused;
        m_port = sink.port();
        m_ready.release();
        exec();
        m_mails = sink.mails;
    }
}

QList<nettest::SmtpSink::Mail> SinkThread::finish()
{
    // finish() can run twice, once from the test and again from the destructor; the second call
    // finds the thread stopped and returns the same list.
    if (isRunning()) {
        quit();
        wait();
    }
    return m_mails;
}

HttpThread::HttpThread(nettest::HttpFake::Responder responder) : m_responder(std::move(responder))
{
    start();
    m_ready.acquire();
}

HttpThread::~HttpThread()
{
    finish();
}

QString HttpThread::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port.load());
}

void HttpThread::run()
{
    {
        nettest::HttpFake fake(m_responder);
        m_port = fake.port();
        m_ready.release();
        exec();
        m_requests = fake.requests;
    }
}

QList<nettest::HttpFake::Request> HttpThread::finish()
{
    if (isRunning()) {
        quit();
        wait();
    }
    return m_requests;
}

quint16 deadPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace marketingtest
