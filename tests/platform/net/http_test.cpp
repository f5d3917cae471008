/*
 * Exercises qnet's HTTP helpers against an HttpFake on 127.0.0.1. It covers form encoding in UTF-8
 * and Big5, a form POST whose body is read back field by field, and a GET that follows a redirect
 * and decodes the body by its declared charset. It also covers the failures: a server error, a
 * timeout, a cancel and addresses that are refused. Requests go through nettest::whileServing,
 * because the fake answers only while this thread runs the event loop.
 */
#include <gtest/gtest.h>

#include "platform/net/http.h"

#include <QUrlQuery>

#include "localservers.h"

namespace {

using nettest::HttpFake;

TEST(Http, ValuesArePercentEncoded)
{
    // Each case pairs a value and charset with the exact bytes expected, so any change in which
    // characters are escaped shows at once.
    const struct {
        const char *name;
        QString value;
        qnet::Charset charset;
        QByteArray encoded;
    } cases[] = {
        {"plain", QStringLiteral("0912345678"), qnet::Charset::Utf8, "0912345678"},
        {"blank and reserved", QStringLiteral("a b&c=d+e/%"), qnet::Charset::Utf8, "a+b%26c%3Dd%2Be%2F%25"},
        {"Chinese in UTF-8", QStringLiteral("中文"), qnet::Charset::Utf8, "%E4%B8%AD%E6%96%87"},
        {"Chinese in Big5", QStringLiteral("中文"), qnet::Charset::Big5, "%A4%A4%A4%E5"},
        {"Big5 trail byte that is a backslash", QStringLiteral("許"), qnet::Charset::Big5, "%B3%5C"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qnet::formEncode(c.value, c.charset), c.encoded);
    }
    // addressWithQuery appends each pair as name=value followed by '&' to an address already
    // ending in '?'. Blanks become '+' and an '&' inside a value is escaped, as the expected
    // string shows.
    EXPECT_EQ(qnet::addressWithQuery(QStringLiteral("http://h/STANDARD/SMS5H.ASP?"),
                                     {{QStringLiteral("rvg2c"), QStringLiteral("123")},
                                      {QStringLiteral("at"), QStringLiteral("鼎新 & 子")}}),
              QStringLiteral("http://h/STANDARD/SMS5H.ASP?rvg2c=123&at=%E9%BC%8E%E6%96%B0+%26+%E5%AD%90&"));
}

TEST(Http, FormPostArrivesEncoded)
{
    // Accepts any request and always answers 200 with a plain-text body.
    HttpFake fake(
        [](const HttpFake::Request &) { return HttpFake::reply(200, "OK:1", "Content-Type: text/plain\r\n"); });
    const qnet::FormFields fields = {
        {QStringLiteral("rvg2c"), QStringLiteral("123")},
        {QStringLiteral("movetel"), QStringLiteral("0912345678")},
        {QStringLiteral("name"), QStringLiteral("王小明")},
        {QStringLiteral("bf"), QStringLiteral("2006/1/5 09:05:07")},
        {QStringLiteral("sb"), QStringLiteral("週年慶 & 滿千送百=100% +1")},
    };
    const qnet::HttpResponse r = nettest::whileServing(
        [&] { return qnet::httpPostForm(fake.base() + QStringLiteral("/STANDARD/SMS.ASP?"), fields); });
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.text(), QStringLiteral("OK:1"));
    ASSERT_EQ(fake.requests.size(), 1);
    const HttpFake::Request &got = fake.requests.first();
    EXPECT_EQ(got.method, QByteArray("POST"));
    EXPECT_EQ(got.target, QByteArray("/STANDARD/SMS.ASP?"));
    EXPECT_EQ(got.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // The body must match encodeForm byte for byte, so the POST path and the helper share one
    // encoding.
    EXPECT_EQ(got.body, qnet::encodeForm(fields));
    QByteArray body = got.body;
    // QUrlQuery does not read '+' as a blank, so it is turned into %20 before decoding. A literal
    // plus was sent as %2B and is not touched by this.
    body.replace('+', "%20");
    const QUrlQuery back(QString::fromLatin1(body));
    for (const auto &[name, value] : fields)
        EXPECT_EQ(back.queryItemValue(name, QUrl::FullyDecoded), value) << qPrintable(name);
}

TEST(Http, GetFollowsRedirectsAndReadsTheCharset)
{
    // The request to /old gets a 302 whose Location is a relative path. The request that follows
    // gets a Big5 body, with the charset named in Content-Type.
    HttpFake fake([](const HttpFake::Request &request) {
        if (request.target.startsWith("/old"))
            return HttpFake::reply(302, {}, "Location: /STANDARD/SMS5H.ASP?yhy=A01&\r\n");
        return HttpFake::reply(200, "\xb3\xd1\xbe\x6c 25", "Content-Type: text/html; charset=big5\r\n");
    });
    qnet::HttpOptions options;
    // A contentType set on a GET must arrive as a header on the first request, as checked below.
    options.contentType = "application/x-www-form-urlencoded";
    const qnet::HttpResponse r =
        nettest::whileServing([&] { return qnet::httpGet(fake.base() + QStringLiteral("/old?x=1&"), options); });
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.text(), QStringLiteral("剩餘 25"));
    EXPECT_TRUE(r.finalUrl.endsWith(QStringLiteral("/STANDARD/SMS5H.ASP?yhy=A01&")));
    // Exactly two requests: the original one and the one after the redirect.
    ASSERT_EQ(fake.requests.size(), 2);
    EXPECT_EQ(fake.requests.at(0).target, QByteArray("/old?x=1&"));
    EXPECT_EQ(fake.requests.at(0).headers.value("content-type"), options.contentType);
}

TEST(Http, FailuresAreReported)
{
    // An empty answer makes the fake send nothing and keep the connection open, which the timeout
    // and cancel cases below rely on.
    HttpFake fake([](const HttpFake::Request &request) -> QByteArray {
        if (request.target == "/silent")
            return {}; // never answers
        return HttpFake::reply(500, "boom");
    });

    const qnet::HttpResponse error =
        nettest::whileServing([&] { return qnet::httpGet(fake.base() + QStringLiteral("/x")); });
    EXPECT_FALSE(error.ok);
    // A non-2xx status still carries its code and body; ok is false, and the error text names the
    // status.
    EXPECT_EQ(error.status, 500);
    EXPECT_EQ(error.body, QByteArray("boom"));
    EXPECT_EQ(error.error, QStringLiteral("伺服器回應錯誤 (HTTP 500)"));

    qnet::HttpOptions quick;
    // One second bounds the wait on /silent; the error then carries the network-failure prefix.
    quick.timeoutSeconds = 1;
    const qnet::HttpResponse silent =
        nettest::whileServing([&] { return qnet::httpGet(fake.base() + QStringLiteral("/silent"), quick); });
    EXPECT_FALSE(silent.ok);
    EXPECT_TRUE(silent.error.startsWith(QStringLiteral("網路連線失敗: "))) << qPrintable(silent.error);

    qnet::HttpOptions stop;
    // A keepGoing that returns false ends the wait on the silent request, and the result is marked
    // cancelled and not ok.
    stop.keepGoing = [] { return false; };
    const qnet::HttpResponse stopped =
        nettest::whileServing([&] { return qnet::httpGet(fake.base() + QStringLiteral("/silent"), stop); });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.ok);

    const int before = int(fake.requests.size());
    // Non-HTTP schemes, unparsable text and an empty string are rejected before anything is sent.
    // The fake's request count must not change, and no whileServing is needed because nothing is
    // served.
    for (const QString &url : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/"),
                               QStringLiteral("not a url"), QString()}) {
        const qnet::HttpResponse r = qnet::httpGet(url);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("網址不正確"))) << qPrintable(url);
    }
    EXPECT_EQ(fake.requests.size(), before);
}

} // namespace
