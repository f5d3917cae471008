/*
 * Sends HTTP GET and form POST requests through a CurlSession and gathers the reply into an
 * HttpResponse. Both entry points go to perform. It checks the address, sets the handle's options
 * and runs the transfer with the caller's keep-going callback, then reads the status, content type
 * and final address. formEncode encodes form values in the chosen charset, and HttpResponse::text
 * decodes the body back to text.
 */
#include "platform/net/http.h"

#include "platform/net/curlsession.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

namespace qnet {

namespace {

QByteArray encodeCharset(const QString &text, Charset charset)
{
    if (charset == Charset::Utf8)
        return text.toUtf8();
    QStringEncoder encoder("Big5");
    return encoder(text);
}

// libcurl's write callback: appends each received block to the QByteArray given as WRITEDATA.
// Returning the full byte count tells libcurl all of the data was taken.
size_t collect(char *data, size_t size, size_t count, void *userdata)
{
    const size_t bytes = size * count;
    static_cast<QByteArray *>(userdata)->append(data, qsizetype(bytes));
    return bytes;
}

HttpResponse perform(const QString &url, const QByteArray *postBody, const HttpOptions &options)
{
    HttpResponse response;
    const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    // Only http or https with a host passes, so an ftp address or one without a host ends here
    // with no request made.
    if (!parsed.isValid() || (scheme != u"http" && scheme != u"https") || parsed.host().isEmpty()) {
        response.error = QStringLiteral("網址不正確: %1").arg(url);
        return response;
    }
    detail::CurlSession session;
    CURL *curl = session.handle();
    if (!curl) {
        response.error = QStringLiteral("無法建立網路連線");
        return response;
    }
    const QByteArray encodedUrl = parsed.toEncoded();
    detail::setOption(curl, CURLOPT_URL, encodedUrl.constData());
    // These limit the first request and every redirect to http and https.
    detail::setOption(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    detail::setOption(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    detail::setOption(curl, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    detail::setOption(curl, CURLOPT_MAXREDIRS, long(options.maxRedirects));
    // At least 1 second, since a setting of 0 would mean no limit to libcurl.
    detail::setOption(curl, CURLOPT_CONNECTTIMEOUT, long(qMax(1, options.connectTimeoutSeconds)));
    detail::setOption(curl, CURLOPT_TIMEOUT, long(qMax(1, options.timeoutSeconds)));
    detail::setOption(curl, CURLOPT_USERAGENT, "Quelt");
    // An empty string asks for every encoding libcurl can decode and has it decompress the body.
    detail::setOption(curl, CURLOPT_ACCEPT_ENCODING, "");
    detail::setOption(curl, CURLOPT_WRITEFUNCTION, &collect);
    detail::setOption(curl, CURLOPT_WRITEDATA, &response.body);
    curl_slist *headers = nullptr;
    QByteArray contentType = options.contentType;
    if (postBody) {
        if (contentType.isEmpty())
            contentType = "application/x-www-form-urlencoded";
        detail::setOption(curl, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so the body must live until perform returns;
        // httpPostForm keeps it in a local for that.
        detail::setOption(curl, CURLOPT_POSTFIELDS, postBody->constData());
        detail::setOption(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(postBody->size()));
    }
    if (!contentType.isEmpty())
        headers = detail::appendToList(headers, QByteArray("Content-Type: " + contentType).constData());
    detail::setOption(curl, CURLOPT_HTTPHEADER, headers);
    session.setKeepGoing(options.keepGoing);

    const bool ok = session.perform();
    detail::freeList(headers);
    // Read even after a failure: the status stays 0 when no reply came, and the body received so
    // far is kept.
    long status = 0;
    detail::readInfo(curl, CURLINFO_RESPONSE_CODE, &status);
    response.status = int(status);
    char *type = nullptr;
    if (detail::readInfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        response.contentType = type;
    char *effective = nullptr;
    if (detail::readInfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        response.finalUrl = QString::fromUtf8(effective);
    if (!ok) {
        response.cancelled = session.stopped();
        response.error = response.cancelled ? session.error() : QStringLiteral("網路連線失敗: %1").arg(session.error());
        return response;
    }
    // An error status still keeps the body and status, with ok left false.
    if (status >= 400) {
        response.error = QStringLiteral("伺服器回應錯誤 (HTTP %1)").arg(status);
        return response;
    }
    response.ok = true;
    return response;
}

} // namespace

QByteArray formEncode(const QString &value, Charset charset)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char ch : encodeCharset(value, charset)) {
        const uchar c = uchar(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high and low four bits pick the hex digits: '/' (0x2F) becomes "%2F", and "é" in
            // UTF-8 (C3 A9) becomes "%C3%A9".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

QByteArray encodeForm(const FormFields &fields, Charset charset)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        // A '&' goes only between pairs; no fields give an empty body.
        if (!out.isEmpty())
            out += '&';
        out += formEncode(name, charset) + '=' + formEncode(value, charset);
    }
    return out;
}

QString addressWithQuery(const QString &base, const FormFields &fields, Charset charset)
{
    QString out = base;
    // Every pair ends with '&', the last one too, and `base` is used as it is, so the query's '?'
    // has to be part of `base`.
    for (const auto &[name, value] : fields)
        out += QString::fromLatin1(formEncode(name, charset) + '=' + formEncode(value, charset) + '&');
    return out;
}

QString HttpResponse::text() const
{
    const QByteArray type = contentType.toLower();
    const qsizetype at = type.indexOf("charset=");
    if (at >= 0) {
        // For "text/html; charset=\"big5\"" the rest after "charset=" is cut at ';' and unquoted
        // to "big5". A name QStringDecoder does not know falls through to the guess below.
        QByteArray name = type.mid(at + 8);
        name = name.left(name.indexOf(';') < 0 ? name.size() : name.indexOf(';')).trimmed();
        name.replace('"', "");
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder(body);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    QStringDecoder big5("Big5");
    return big5(body);
}

HttpResponse httpGet(const QString &url, const HttpOptions &options)
{
    return perform(url, nullptr, options);
}

HttpResponse httpPostForm(const QString &url, const FormFields &fields, const HttpOptions &options)
{
    const QByteArray body = encodeForm(fields, options.charset);
    return perform(url, &body, options);
}

} // namespace qnet
