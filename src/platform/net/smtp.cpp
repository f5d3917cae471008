/*
 * Sends mail over SMTP through a curl session. sendMail checks the host and recipients, builds the
 * wire text with buildMime, sets the transfer options on one handle, and uploads the text through
 * readBody, which hands it out from a Reader cursor. sendMailBatch calls sendMail once for each
 * recipient text, each time with a copy of the message. It counts sent and failed mails, and stops
 * when the progress callback returns false or a send comes back cancelled.
 */
#include "platform/net/smtp.h"

#include "platform/net/curlsession.h"

#include <QRegularExpression>
#include <QUrl>

#include <cstring>

namespace qnet {

namespace {

// A cursor over the MIME bytes during the upload; data must outlive the transfer, and at grows by
// each hand-out.
struct Reader {
    const QByteArray *data;
    qsizetype at = 0;
};

size_t readBody(char *buffer, size_t size, size_t count, void *userdata)
{
    auto *reader = static_cast<Reader *>(userdata);
    // Copies as much as curl has room for. With 10 bytes left and room for 16384, it hands over
    // 10, and the next call returns 0, which ends the body.
    const size_t room = size * count;
    const size_t left = size_t(reader->data->size() - reader->at);
    const size_t n = qMin(room, left);
    std::memcpy(buffer, reader->data->constData() + reader->at, n);
    reader->at += qsizetype(n);
    return n;
}

// The host as it may stand in a URL: a name in its ASCII form, an IPv4
// address, or an IPv6 address in brackets; empty when it is none of them.
QByteArray hostForUrl(const QString &text)
{
    const QString host = text.trimmed();
    // Only hex digits, colons and dots, with at least one colon, count as IPv6, so "::1" becomes
    // "[::1]".
    static const QRegularExpression v6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    if (host.contains(u':') && v6.match(host).hasMatch())
        return '[' + host.toLatin1() + ']';
    // toAce gives the ASCII form of an internationalized name. The pattern then rejects blanks,
    // colons, slashes and a leading or trailing dot or hyphen, so the host text cannot add a port,
    // path or user to the URL.
    QByteArray ace = QUrl::toAce(host);
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    if (ace.isEmpty() || !name.match(QString::fromLatin1(ace)).hasMatch())
        return {};
    return ace;
}

QString failed(const QString &reason)
{
    return QStringLiteral("郵件傳送失敗: %1").arg(reason);
}

} // namespace

SendResult sendMail(const SmtpSettings &settings, const MailMessage &message, const std::function<bool()> &keepGoing)
{
    SendResult result;
    const QByteArray host = hostForUrl(settings.host);
    if (host.isEmpty()) {
        result.error =
            failed(settings.host.trimmed().isEmpty() ? QStringLiteral("未設定發信主機")
                                                     : QStringLiteral("發信主機名稱不正確: %1").arg(settings.host));
        return result;
    }
    // Blind-copy addresses join the envelope recipients here, next to to and cc.
    const QList<MailAddress> recipients = message.to + message.cc + message.bcc;
    if (recipients.isEmpty()) {
        result.error = failed(QStringLiteral("沒有收件人"));
        return result;
    }
    QByteArray mime;
    QString error;
    if (!buildMime(message, &mime, &error)) {
        result.error = failed(error);
        return result;
    }

    detail::CurlSession session;
    CURL *curl = session.handle();
    if (!curl) {
        result.error = failed(QStringLiteral("無法建立網路連線"));
        return result;
    }
    // Only Implicit uses smtps; the other modes connect plainly and leave STARTTLS to
    // CURLOPT_USE_SSL.
    const QByteArray scheme = settings.tls == TlsMode::Implicit ? "smtps://" : "smtp://";
    const QByteArray url = scheme + host + ':' + QByteArray::number(settings.port);
    detail::setOption(curl, CURLOPT_URL, url.constData());
    switch (settings.tls) {
    case TlsMode::WhenOffered:
        detail::setOption(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        break;
    case TlsMode::Required:
    case TlsMode::Implicit:
        detail::setOption(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        break;
    case TlsMode::Off:
        detail::setOption(curl, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
        break;
    }
    if (!settings.verifyCertificate) {
        detail::setOption(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        detail::setOption(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    }
    const QByteArray user = settings.user.toUtf8();
    const QByteArray password = settings.password.toUtf8();
    if (!user.isEmpty()) {
        // Logs in only when the server offers authentication.
        detail::setOption(curl, CURLOPT_USERNAME, user.constData());
        detail::setOption(curl, CURLOPT_PASSWORD, password.constData());
    }
    // The sender goes in angle brackets; an empty address gives "<>".
    const QByteArray from = '<' + message.from.address.trimmed().toUtf8() + '>';
    detail::setOption(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_slist *rcpt = nullptr;
    // keep holds each bracketed address whose pointer is passed to appendToList, so the pointed-to
    // bytes stay alive until the transfer ends.
    QList<QByteArray> keep;
    for (const MailAddress &a : recipients) {
        keep.append('<' + a.address.trimmed().toUtf8() + '>');
        rcpt = detail::appendToList(rcpt, keep.last().constData());
    }
    detail::setOption(curl, CURLOPT_MAIL_RCPT, rcpt);
    // With several recipients, one refused address does not stop the rest.
    detail::setOption(curl, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
    Reader reader{&mime};
    detail::setOption(curl, CURLOPT_READFUNCTION, &readBody);
    detail::setOption(curl, CURLOPT_READDATA, &reader);
    detail::setOption(curl, CURLOPT_UPLOAD, 1L);
    detail::setOption(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));
    // A timeout of 0 or less becomes 1 second, because 0 would mean no limit to curl.
    detail::setOption(curl, CURLOPT_CONNECTTIMEOUT, long(qMax(1, settings.connectTimeoutSeconds)));
    detail::setOption(curl, CURLOPT_TIMEOUT, long(qMax(1, settings.timeoutSeconds)));
    session.setKeepGoing(keepGoing);

    const bool ok = session.perform();
    // The recipient list is freed only after perform, because curl reads it during the transfer.
    detail::freeList(rcpt);
    result.ok = ok;
    result.cancelled = session.stopped();
    if (!ok)
        result.error = result.cancelled ? session.error() : failed(session.error());
    return result;
}

BatchResult sendMailBatch(const SmtpSettings &settings, const MailMessage &message, const QStringList &recipients,
                          const std::function<bool(int done, int total)> &progress)
{
    BatchResult batch;
    const int total = int(recipients.size());
    for (int i = 0; i < total; ++i) {
        // Each mail gets a copy with only its own To; cc and bcc go with every mail.
        MailMessage one = message;
        one.to = parseAddressList(recipients.at(i));
        // While a mail is on its way the caller hears the count so far, so
        // that its window stays alive and a stop takes effect at once.
        std::function<bool()> keepGoing;
        if (progress)
            keepGoing = [&progress, i, total] { return progress(i, total); };
        const SendResult r = sendMail(settings, one, keepGoing);
        // A cancelled mail counts as neither sent nor failed.
        if (r.cancelled) {
            batch.cancelled = true;
            break;
        }
        if (r.ok) {
            ++batch.sent;
        } else {
            ++batch.failed;
            batch.failedRecipients.append(recipients.at(i));
            batch.errors.append(r.error);
        }
        if (progress && !progress(i + 1, total)) {
            // The batch counts as cancelled only when mails remain. Stopping after the third of
            // three, where i + 1 == total == 3, leaves it false.
            batch.cancelled = i + 1 < total;
            break;
        }
    }
    return batch;
}

} // namespace qnet
