#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace qnet {

/// The character set values are sent in: UTF-8, or Big5 for older services
/// that expect the Traditional Chinese code page.
enum class Charset { Utf8, Big5 };

/// Names and values in the order they are sent.
using FormFields = QList<QPair<QString, QString>>;

/// A value in application/x-www-form-urlencoded form: letters, digits and
/// "-_.~" stay, a blank becomes "+", every other byte of the value in the
/// chosen character set becomes %XX.
QByteArray formEncode(const QString &value, Charset charset = Charset::Utf8);

/// "a=1&b=2" from the fields, every value encoded.
QByteArray encodeForm(const FormFields &fields, Charset charset = Charset::Utf8);

/// The address followed by "name=value&" for each field, values encoded,
/// the shape of the SMS gateway's addresses ("...SMS5H.ASP?rvg2c=123&...").
QString addressWithQuery(const QString &base, const FormFields &fields, Charset charset = Charset::Utf8);

struct HttpOptions {
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 60;
    bool followRedirects = true;
    int maxRedirects = 10;
    /// Sent as the Content-Type header, also on a GET when set.
    QByteArray contentType;
    Charset charset = Charset::Utf8; // of form values
    /// Asked now and then while the request runs; false stops it.
    std::function<bool()> keepGoing;
};

struct HttpResponse {
    bool ok = false; // a reply with a status below 400 came back
    bool cancelled = false;
    int status = 0; // 0 when no reply came
    QByteArray body;
    QByteArray contentType;
    QString finalUrl; // after redirects
    QString error;    // in the user's words, with the reason

    /// The body as text, by the charset the reply names; without one, UTF-8
    /// when it reads as such, else Big5.
    QString text() const;
};

/// Only http and https addresses are fetched (also after redirects).
HttpResponse httpGet(const QString &url, const HttpOptions &options = {});
/// A form POST (application/x-www-form-urlencoded) with the values encoded.
HttpResponse httpPostForm(const QString &url, const FormFields &fields, const HttpOptions &options = {});

} // namespace qnet
