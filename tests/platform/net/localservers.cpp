#include "localservers.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

#include <memory>

namespace nettest {

// Overridden so each accepted connection is a QSslSocket parented to the server; the STARTTLS
// branch relies on this when it casts the socket and starts server encryption.
void SmtpSink::Server::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    addPendingConnection(socket);
}

namespace {

// Returns the bytes of a file in the folder named by QUELT_NET_TEST_DATA.
QByteArray dataFile(const char *name)
{
    QFile f(QStringLiteral(QUELT_NET_TEST_DATA "/") + QString::fromLatin1(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

SmtpSink::SmtpSink(bool offerLogin, bool offerTls) : m_offerLogin(offerLogin), m_offerTls(offerTls)
{
    // Port 0 lets the system choose a port; port() reads back the one actually bound.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // State for one connection, held by shared_ptr so it lives as long as the readyRead
            // lambda that captures it.
            struct State {
                QByteArray buffer;
                bool inData = false;
                bool awaitingLogin = false;
                Mail mail;
                QByteArray login;
            };
            auto state = std::make_shared<State>();
            // Deleting the socket after disconnect also drops its lambdas, since the socket is
            // their context object.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write("220 sink ESMTP\r\n");
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, state] {
                state->buffer += socket->readAll();
                // Loops so that several commands, or a command and a whole message, arriving in
                // one read are all handled. It returns once the buffer holds no complete unit.
                for (;;) {
                    if (state->inData) {
                        // In data mode a message ends at CRLF.CRLF. A buffer that starts with
                        // ".\r\n" is a message with no body, because there is no CRLF before that
                        // dot.
                        const qsizetype end = state->buffer.indexOf("\r\n.\r\n");
                        const bool emptyBody = state->buffer.startsWith(".\r\n");
                        if (end < 0 && !emptyBody)
                            return;
                        // The data keeps the last line's CRLF (end + 2), and the buffer drops
                        // everything through the terminator (end + 5). For "Hi\r\n.\r\n", end is
                        // 2, the data is "Hi\r\n" and 7 bytes are removed.
                        QByteArray data = emptyBody ? QByteArray() : state->buffer.left(end + 2);
                        state->buffer.remove(0, emptyBody ? 3 : end + 5);
                        // Undoes dot-stuffing: a line that starts with ".." loses one dot, and the
                        // next step applies the same to the very first line.
                        data.replace("\r\n..", "\r\n.");
                        if (data.startsWith(".."))
                            data.remove(0, 1);
                        state->mail.data = data;
                        // The login and encryption state are taken from the connection when the
                        // message ends. mail is then reset for the next transaction on the same
                        // socket.
                        state->mail.login = state->login;
                        state->mail.encrypted = static_cast<QSslSocket *>(socket)->isEncrypted();
                        mails.append(state->mail);
                        state->mail = Mail();
                        state->inData = false;
                        socket->write("250 queued\r\n");
                        continue;
                    }
                    const qsizetype eol = state->buffer.indexOf("\r\n");
                    if (eol < 0)
                        return;
                    const QByteArray line = state->buffer.left(eol);
                    state->buffer.remove(0, eol + 2);
                    // Commands are matched on their first four characters, upper-cased.
                    const QByteArray verb = line.left(4).toUpper();
                    // After a bare AUTH, the next line is the base64 answer, taken whatever it
                    // holds.
                    if (state->awaitingLogin) {
                        state->login = QByteArray::fromBase64(line);
                        state->awaitingLogin = false;
                        socket->write("235 ok\r\n");
                    } else if (verb == "EHLO") {
                        // STARTTLS is offered only while the connection is still plain, so it is
                        // not offered again after the upgrade.
                        const bool plain = !static_cast<QSslSocket *>(socket)->isEncrypted();
                        QByteArray reply = "250-sink\r\n";
                        if (m_offerLogin)
                            reply += "250-AUTH PLAIN\r\n";
                        if (m_offerTls && plain)
                            reply += "250-STARTTLS\r\n";
                        socket->write(reply + "250 8BITMIME\r\n");
                    } else if (line.toUpper() == "STARTTLS" && m_offerTls) {
                        auto *ssl = static_cast<QSslSocket *>(socket);
                        ssl->write("220 go ahead\r\n");
                        ssl->flush();
                        ssl->setLocalCertificate(QSslCertificate(dataFile("sink-cert.pem")));
                        ssl->setPrivateKey(QSslKey(dataFile("sink-key.pem"), QSsl::Rsa));
                        ssl->startServerEncryption();
                    } else if (verb == "HELO" || verb == "RSET" || verb == "NOOP") {
                        socket->write("250 ok\r\n");
                    } else if (verb == "AUTH") {
                        const QList<QByteArray> words = line.split(' ');
                        // "AUTH PLAIN <base64>" carries the answer on the same line; otherwise 334
                        // asks for it on the next line.
                        if (words.size() >= 3) {
                            state->login = QByteArray::fromBase64(words.at(2));
                            socket->write("235 ok\r\n");
                        } else {
                            state->awaitingLogin = true;
                            socket->write("334 \r\n");
                        }
                    } else if (verb == "MAIL") {
                        // Keeps everything after the colon, angle brackets included.
                        state->mail.from = line.mid(line.indexOf(':') + 1).trimmed();
                        socket->write("250 ok\r\n");
                    } else if (verb == "RCPT") {
                        QByteArray to = line.mid(line.indexOf(':') + 1).trimmed();
                        // Strips the angle brackets, so "<a@x>" becomes "a@x". Addresses in
                        // refused get 550 and are not recorded.
                        to = to.mid(1, to.indexOf('>') - 1);
                        if (refused.contains(to)) {
                            socket->write("550 no such user\r\n");
                        } else {
                            state->mail.recipients.append(to);
                            socket->write("250 ok\r\n");
                        }
                    } else if (verb == "DATA") {
                        state->inData = true;
                        socket->write("354 go ahead\r\n");
                    } else if (verb == "QUIT") {
                        socket->write("221 bye\r\n");
                        socket->disconnectFromHost();
                        return;
                    } else {
                        socket->write("502 not here\r\n");
                    }
                }
            });
        }
    });
}

HttpFake::HttpFake(Responder responder) : m_responder(std::move(responder))
{
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                // Nothing is parsed until the blank line that ends the headers has arrived.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Request request;
                // Lines are split at LF; trimming then removes the CR left at the end of each one.
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.first().trimmed().split(' ');
                request.method = first.value(0);
                request.target = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines.at(i).indexOf(':');
                    // Header names are trimmed and lower-cased. A line whose colon is missing, or
                    // comes first, is skipped.
                    if (colon > 0)
                        request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                               lines.at(i).mid(colon + 1).trimmed());
                }
                // A missing Content-Length reads as 0, so a request without a body is complete
                // once its headers are in.
                const qsizetype length = request.headers.value("content-length").toLongLong();
                // Waits for the whole body. For example, headers ending at offset 100 with a
                // length of 20 need 124 bytes.
                if (buffer->size() < end + 4 + length)
                    return;
                request.body = buffer->mid(end + 4, length);
                // The buffer is cleared once a request is taken, so any bytes after it are
                // dropped.
                buffer->clear();
                requests.append(request);
                const QByteArray answer = m_responder(request);
                // An empty answer leaves the socket open and silent. Otherwise the reply is
                // written and the connection closed.
                if (!answer.isEmpty()) {
                    socket->write(answer);
                    socket->disconnectFromHost();
                }
            });
        }
    });
}

QString HttpFake::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QByteArray HttpFake::reply(int status, const QByteArray &body, const QByteArray &extraHeaders)
{
    // Builds a whole response closed by the server: Content-Length comes from the body, the reason
    // phrase is always X, and then any extra header lines follow, each of which must end in CRLF.
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

} // namespace nettest
