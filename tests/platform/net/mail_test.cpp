/*
 * Tests qnet's mail code: address parsing and checking, header word encoding, the Date header and
 * MIME building with attachments. It also sends over SMTP to a local nettest::SmtpSink, with
 * login, STARTTLS, batches and no server, and hands a message to the desktop mail client. A small
 * MIME reader takes apart what the sink received or buildMime produced, so checks look at headers
 * and decoded bodies rather than exact bytes. Sends run inside nettest::whileServing, so the sink
 * answers on this thread while the client works on another.
 */
#include <gtest/gtest.h>

#include "platform/net/mail.h"
#include "platform/net/mailclient.h"
#include "platform/net/smtp.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include "localservers.h"
#include "support/testdb.h"

namespace {

// ---- a small MIME reader for checking what the sink received ----

struct Entity {
    QMap<QByteArray, QByteArray> headers; // names in lower case, unfolded
    QByteArray body;
};

// Splits a raw entity at its first blank line. Continuation lines that start with a blank or tab
// are joined to the header above with one space before the split at LF. Values are trimmed, which
// also drops the CR left by that split.
Entity parseEntity(const QByteArray &raw)
{
    Entity e;
    const qsizetype split = raw.indexOf("\r\n\r\n");
    QByteArray head = raw.left(split);
    head.replace("\r\n ", " ").replace("\r\n\t", " ");
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            e.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    e.body = raw.mid(split + 4);
    return e;
}

// Returns the parts of a multipart entity, using the quoted boundary parameter of its
// Content-Type. A line equal to "--boundary" starts a part and "--boundary--" ends the list. Lines
// in between are rejoined with CRLF and the final CRLF dropped before parsing, and text before the
// first boundary is ignored.
QList<Entity> parts(const Entity &e)
{
    const QByteArray type = e.headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=\"");
    // at + 10 skips past boundary=" to the value, which runs up to the next quote.
    const QByteArray boundary = "--" + type.mid(at + 10, type.indexOf('"', at + 10) - at - 10);
    QList<Entity> list;
    const QList<QByteArray> pieces = e.body.split('\n');
    QByteArray current;
    bool inside = false;
    for (const QByteArray &lineLf : pieces) {
        // Lines are split on LF and a trailing CR is removed, so both line endings are accepted.
        const QByteArray line = lineLf.endsWith('\r') ? lineLf.chopped(1) : lineLf;
        if (line == boundary || line == boundary + "--") {
            if (inside)
                list.append(parseEntity(current.chopped(2)));
            current.clear();
            inside = line == boundary;
            continue;
        }
        if (inside)
            current += line + "\r\n";
    }
    return list;
}

// Decodes only UTF-8 base64 encoded words and joins their bytes, ignoring any text between them. A
// header with no "=?" comes back as its Latin-1 text.
QString decodeWords(const QByteArray &header)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    QByteArray utf8;
    const QString text = QString::fromLatin1(header);
    if (!text.contains(QStringLiteral("=?")))
        return text;
    for (auto it = word.globalMatch(text); it.hasNext();)
        utf8 += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(utf8);
}

// Settings for the local sink: no login and no TLS setting, a 10-second connect timeout and a
// 30-second timeout.
qnet::SmtpSettings local(quint16 port)
{
    qnet::SmtpSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.connectTimeoutSeconds = 10;
    s.timeoutSeconds = 30;
    return s;
}

// Writes 70000 random bytes, the first four replaced by a fixed prefix, to a file in a fresh temp
// folder and returns its path. content receives the same bytes for comparison later.
QString writeAttachment(QByteArray *content)
{
    content->resize(70000);
    for (qsizetype i = 0; i < content->size(); ++i)
        (*content)[i] = char(QRandomGenerator::global()->bounded(256));
    content->replace(0, 4, QByteArray("\xFF\xD8\x00\x2E", 4));
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("R113010500_1.jpg"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(*content);
    return path;
}

TEST(Mail, AddressLists)
{
    // Each case pairs a list as typed with the bare addresses expected from it. ';' and ',' both
    // separate entries, blanks around entries are dropped, display names and quotes are removed,
    // and empty entries yield nothing.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("a@x.tw"), {QStringLiteral("a@x.tw")}},
        {QStringLiteral(" a@x.tw ; b@y.tw,c@z.tw "),
         {QStringLiteral("a@x.tw"), QStringLiteral("b@y.tw"), QStringLiteral("c@z.tw")}},
        {QStringLiteral("王小明 <w@x.tw>, \"Lee Ann\" <l@x.tw>"), {QStringLiteral("w@x.tw"), QStringLiteral("l@x.tw")}},
        {QStringLiteral(";;"), {}},
        {QString(), {}},
    };
    for (const auto &[text, addresses] : cases) {
        SCOPED_TRACE(qPrintable(text));
        QStringList got;
        for (const qnet::MailAddress &a : qnet::parseAddressList(text))
            got.append(a.address);
        EXPECT_EQ(got, addresses);
    }
    // The display name before '<' is kept in name.
    EXPECT_EQ(qnet::parseAddressList(QStringLiteral("王小明 <w@x.tw>")).first().name, QStringLiteral("王小明"));

    const char *valid[] = {"a@x.tw", "first.last+tag@mail.example.com"};
    for (const char *a : valid)
        EXPECT_TRUE(qnet::isValidAddress(QString::fromUtf8(a))) << a;
    // Rejected: empty text, a missing local part or domain, blanks, a line break that would add a
    // header, angle brackets and a second '@'.
    const char *invalid[] = {"", "a", "a@", "@x", "a b@x", "a@x\r\nBcc: v@e.com", "<a@x>", "a@b@c"};
    for (const char *a : invalid)
        EXPECT_FALSE(qnet::isValidAddress(QString::fromUtf8(a))) << a;
}

TEST(Mail, HeaderWordsStayShortAndWhole)
{
    // ASCII text without line breaks passes through unchanged.
    EXPECT_EQ(qnet::encodeHeaderText(QStringLiteral("Order R001")), QByteArray("Order R001"));
    // A line break cannot start a header of its own.
    EXPECT_EQ(qnet::encodeHeaderText(QStringLiteral("a\r\nBcc: x@y")), QByteArray("a  Bcc: x@y"));
    // A long subject mixing CJK text, punctuation and an emoji, repeated so that it has to be
    // split across several encoded words.
    const QString subject = QStringLiteral("銷貨R1130105001 電子報：本月新品上市，歡迎選購😀").repeated(2);
    const QByteArray encoded = qnet::encodeHeaderText(subject);
    // Each folded line must stay within 75 characters, and decoding all the words must give back
    // the subject.
    for (const QByteArray &word : encoded.split('\n'))
        EXPECT_LE(word.trimmed().size(), 75);
    EXPECT_EQ(decodeWords(encoded), subject);
}

// The Date header read back by the RFC 5322 date-time grammar (day, date,
// time, numeric zone) names the same instant and weekday in every zone.
TEST(Mail, DateHeaderIsAnRfc5322DateInEveryZone)
{
    // Captures: 1 weekday, 2 day, 3 month name, 4 year, 5 to 7 the time, 8 the sign, and 9 and 10
    // the zone's hours and minutes.
    const QRegularExpression rfc5322Date(QStringLiteral(
        R"(^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), (\d{2}) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) (\d{4}) )"
        R"((\d{2}):(\d{2}):(\d{2}) ([+-])(\d{2})(\d{2})$)"));
    const QStringList months = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    const QStringList weekdays = {QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                  QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                  QStringLiteral("Sun")};
    const QDateTime instant(QDate(2026, 12, 13), QTime(7, 49, 47), Qt::UTC);
    struct ZoneCase {
        int secondsAheadOfUtc;
        const char *expectedZone;
    };
    // Half- and quarter-hour offsets and the extremes of -10 and +14 hours exercise both the sign
    // and the minutes of the zone.
    const ZoneCase zones[] = {
        {8 * 3600, "+0800"},           {0, "+0000"},     {-5 * 3600, "-0500"},  {19800, "+0530"},
        {-(3 * 3600 + 1800), "-0330"}, {20700, "+0545"}, {-10 * 3600, "-1000"}, {14 * 3600, "+1400"}};
    qnet::MailMessage m;
    m.to = {{QStringLiteral("a@x.tw"), QString()}};
    m.subject = QStringLiteral("電子報");
    m.text = QStringLiteral("本月新品");
    for (const ZoneCase &zone : zones) {
        SCOPED_TRACE(zone.expectedZone);
        // The same instant seen at a fixed offset, passed to buildMime as the time the Date header
        // is written from.
        const QDateTime local = instant.toTimeZone(QTimeZone(zone.secondsAheadOfUtc));
        QByteArray mime;
        QString error;
        ASSERT_TRUE(qnet::buildMime(m, &mime, &error, local)) << qPrintable(error);
        const QString date = QString::fromLatin1(parseEntity(mime).headers.value("date"));
        const QRegularExpressionMatch match = rfc5322Date.match(date);
        ASSERT_TRUE(match.hasMatch()) << qPrintable(date);
        EXPECT_EQ(date.right(5), QLatin1String(zone.expectedZone));
        const int sign = match.captured(8) == u'-' ? -1 : 1;
        // For example, "+0530" gives 5 × 3600 + 30 × 60 = 19800 seconds.
        const int offset = sign * (match.captured(9).toInt() * 3600 + match.captured(10).toInt() * 60);
        const QDate day(match.captured(4).toInt(), int(months.indexOf(match.captured(3))) + 1,
                        match.captured(2).toInt());
        const QTime time(match.captured(5).toInt(), match.captured(6).toInt(), match.captured(7).toInt());
        // Rebuilding the instant from the printed fields and comparing it in UTC checks that date,
        // time and offset agree, not only that they parse.
        const QDateTime readBack(day, time, QTimeZone(offset));
        ASSERT_TRUE(readBack.isValid()) << qPrintable(date);
        EXPECT_EQ(readBack.toUTC(), instant) << qPrintable(date);
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the -1.
        EXPECT_EQ(match.captured(1), weekdays.at(day.dayOfWeek() - 1)) << qPrintable(date);
    }
}

TEST(Mail, RefusesMalformedInput)
{
    QByteArray mime;
    QString error;
    qnet::MailMessage m;
    // An address carrying CRLF and a further header must be refused, not written into the headers.
    m.to = {{QStringLiteral("a@x.tw\r\nBcc: victim@example.com"), QString()}};
    EXPECT_FALSE(qnet::buildMime(m, &mime, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("電子郵件地址不正確"))) << qPrintable(error);

    m.to = {{QStringLiteral("a@x.tw"), QString()}};
    // An attachment path that does not exist makes building fail.
    m.attachments = {{QDir(qtest::tempDir()).filePath(QStringLiteral("missing.jpg")), {}, {}}};
    EXPECT_FALSE(qnet::buildMime(m, &mime, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("無法讀取附件"))) << qPrintable(error);

    // Default settings have no host, and sendMail reports that as its own error.
    const qnet::SendResult noHost = qnet::sendMail(qnet::SmtpSettings(), m);
    EXPECT_FALSE(noHost.ok);
    EXPECT_EQ(noHost.error, QStringLiteral("郵件傳送失敗: 未設定發信主機"));
    qnet::SmtpSettings bad;
    // A host name with path characters is refused by name.
    bad.host = QStringLiteral("mail.x.tw/evil?");
    EXPECT_TRUE(qnet::sendMail(bad, m).error.contains(QStringLiteral("發信主機名稱不正確")));
}

TEST(Mail, SinkReceivesTheMailWithItsAttachment)
{
    nettest::SmtpSink sink;
    QByteArray content;
    const QString attachment = writeAttachment(&content);

    qnet::MailMessage m;
    m.from = {QStringLiteral("shop@quelt.test"), QStringLiteral("鼎新商行")};
    m.replyTo = {m.from};
    m.to = {{QStringLiteral("buyer@example.test"), QStringLiteral("王小明")}};
    m.subject = QStringLiteral("銷貨R1130105001");
    // The lone "." line tests dot-stuffing end to end. It must come back as a plain line, with
    // CRLF line endings in the decoded text.
    m.text = QStringLiteral("銷貨R1130105001\n.\n第二行");
    m.html = QStringLiteral("<p>本月新品</p>");
    m.attachments = {{attachment, QStringLiteral("單據 1.jpg"), {}}};

    const qnet::SendResult r = nettest::whileServing([&] { return qnet::sendMail(local(sink.port()), m); });
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    ASSERT_EQ(sink.mails.size(), 1);
    const nettest::SmtpSink::Mail &got = sink.mails.first();
    // MAIL FROM carries the bare address in angle brackets; the display name appears only in the
    // From header.
    EXPECT_EQ(got.from, QByteArray("<shop@quelt.test>"));
    EXPECT_EQ(got.recipients, QList<QByteArray>{"buyer@example.test"});
    EXPECT_TRUE(got.login.isEmpty());

    const Entity mail = parseEntity(got.data);
    EXPECT_EQ(decodeWords(mail.headers.value("subject")), m.subject);
    EXPECT_EQ(decodeWords(mail.headers.value("from")), QStringLiteral("鼎新商行"));
    EXPECT_TRUE(mail.headers.value("from").endsWith("<shop@quelt.test>"));
    EXPECT_TRUE(mail.headers.value("to").endsWith("<buyer@example.test>"));
    EXPECT_TRUE(mail.headers.value("content-type").startsWith("multipart/mixed"));

    // The outer multipart/mixed holds the body first and then the attachment. The body is itself
    // multipart, with the plain and HTML texts, each base64-encoded.
    const QList<Entity> outer = parts(mail);
    ASSERT_EQ(outer.size(), 2);
    const QList<Entity> bodies = parts(outer.at(0));
    ASSERT_EQ(bodies.size(), 2);
    EXPECT_TRUE(bodies.at(0).headers.value("content-type").startsWith("text/plain; charset=UTF-8"));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(bodies.at(0).body)),
              QStringLiteral("銷貨R1130105001\r\n.\r\n第二行"));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(bodies.at(1).body)), m.html);

    const Entity &file = outer.at(1);
    EXPECT_TRUE(file.headers.value("content-type").startsWith("image/jpeg"));
    const QByteArray disposition = file.headers.value("content-disposition");
    // The file name is read from the extended form after UTF-8'' and percent-decoded.
    const QByteArray encodedName = disposition.mid(disposition.indexOf("UTF-8''") + 7);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(encodedName)), QStringLiteral("單據 1.jpg"));
    // The attachment must come through base64 unchanged, byte for byte.
    EXPECT_EQ(QByteArray::fromBase64(file.body), content);
}

// The parameters of a header value, by name, as a mail reader splits them:
// at each ";" outside a quoted string.
QMap<QByteArray, QByteArray> headerParameters(const QByteArray &value)
{
    QMap<QByteArray, QByteArray> params;
    QList<QByteArray> pieces;
    QByteArray current;
    bool quoted = false;
    // Inside quotes a backslash takes the next character literally, so an escaped quote neither
    // toggles quoting nor ends the value.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        if (quoted && c == '\\' && i + 1 < value.size()) {
            current += value.at(++i);
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        // Only a ';' outside quotes splits. Quote characters stay in the piece, so quoted values
        // come back with their quotes.
        if (c == ';' && !quoted) {
            pieces.append(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
    }
    pieces.append(current.trimmed());
    // The first piece is the header's main value and is skipped. A repeated parameter name fails
    // the test, which is how a second name smuggled in through the file name would show.
    for (const QByteArray &piece : pieces.mid(1)) {
        const qsizetype eq = piece.indexOf('=');
        EXPECT_FALSE(params.contains(piece.left(eq))) << piece.constData();
        params.insert(piece.left(eq), piece.mid(eq + 1));
    }
    return params;
}

// A file name from "filename*=" or its numbered pieces "filename*0*=".
QString extendedName(const QMap<QByteArray, QByteArray> &params, const QByteArray &attribute)
{
    // Takes the single-piece "attribute*" value, then appends "attribute*0*", "attribute*1*" and
    // so on until a number is missing.
    QByteArray encoded = params.value(attribute + '*');
    for (int n = 0; params.contains(attribute + '*' + QByteArray::number(n) + '*'); ++n)
        encoded += params.value(attribute + '*' + QByteArray::number(n) + '*');
    // Only UTF-8 with an empty language tag is accepted; anything else gives an empty name.
    if (!encoded.startsWith("UTF-8''"))
        return {};
    return QString::fromUtf8(QByteArray::fromPercentEncoding(encoded.mid(7)));
}

TEST(Mail, AttachmentNamesCannotAddParameters)
{
    QByteArray content = "%PDF-1.4";
    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("attachment.pdf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    struct Case {
        const char *label;
        QString name;
        bool readable; // plain ASCII, kept as it is in quotes
    };
    // Names with a quote, a backslash or non-ASCII text must be encoded. Plain ASCII names, and
    // the one whose CRLF turns into blanks, stay in quotes.
    const Case cases[] = {
        {"quote and parameter", QStringLiteral("x\"; name=\"evil.exe"), false},
        {"backslash", QStringLiteral("a\\\"b.pdf"), false},
        {"line break", QStringLiteral("a.pdf\r\nContent-Type: text/html"), true},
        {"plain", QStringLiteral("R1130105001.pdf"), true},
        {"blanks", QStringLiteral("order list 2024.pdf"), true},
        {"chinese", QStringLiteral("銷貨單 R1130105001.pdf"), false},
        {"long",
         QStringLiteral("臺北市大安區忠孝東路四段一百號十二樓之三客戶對帳單").repeated(4) + QStringLiteral(".pdf"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        qnet::MailMessage m;
        m.to = {{QStringLiteral("a@x.tw"), QString()}};
        m.text = QStringLiteral("附件");
        m.attachments = {{path, c.name, {}}};
        QByteArray mime;
        QString error;
        ASSERT_TRUE(qnet::buildMime(m, &mime, &error)) << qPrintable(error);
        const QList<Entity> outer = parts(parseEntity(mime));
        ASSERT_EQ(outer.size(), 2);
        const Entity &file = outer.at(1);
        EXPECT_EQ(QByteArray::fromBase64(file.body), content);
        const QByteArray type = file.headers.value("content-type");
        const QByteArray disposition = file.headers.value("content-disposition");
        EXPECT_TRUE(type.startsWith("application/pdf;")) << type.constData();
        EXPECT_TRUE(disposition.startsWith("attachment;")) << disposition.constData();
        const QMap<QByteArray, QByteArray> typeParams = headerParameters(type);
        const QMap<QByteArray, QByteArray> dispositionParams = headerParameters(disposition);
        // One name in each header, whatever the name holds.
        EXPECT_EQ(typeParams.keys(), QList<QByteArray>{"name"});
        // The name expected after sending, with each CR and LF replaced by a blank.
        const QString sent = QString(c.name).replace(u'\r', u' ').replace(u'\n', u' ');
        if (c.readable) {
            EXPECT_EQ(typeParams.value("name"), '"' + sent.toLatin1() + '"');
            EXPECT_EQ(dispositionParams.value("filename"), '"' + sent.toLatin1() + '"');
        } else {
            EXPECT_EQ(decodeWords(typeParams.value("name")), sent);
            EXPECT_EQ(extendedName(dispositionParams, "filename"), sent);
            // An encoded name must not also appear as a plain filename parameter.
            EXPECT_FALSE(dispositionParams.contains("filename"));
        }
        // Folded lines stay within the length mail servers expect.
        for (const QByteArray &line : mime.left(mime.indexOf("\r\n\r\n", mime.indexOf("filename"))).split('\n')) {
            if (line.contains("filename")) {
                EXPECT_LE(line.size(), 78) << line.constData();
            }
        }
    }
}

TEST(Mail, LogsInWhenTheServerAsks)
{
    // This sink offers AUTH PLAIN only.
    nettest::SmtpSink sink(true);
    qnet::SmtpSettings s = local(sink.port());
    s.user = QStringLiteral("newsletter");
    s.password = QStringLiteral("pa:ss 密");
    qnet::MailMessage m;
    m.from = {QStringLiteral("shop@quelt.test"), {}};
    m.to = {{QStringLiteral("a@example.test"), {}}};
    m.subject = QStringLiteral("x");
    const qnet::SendResult r = nettest::whileServing([&] { return qnet::sendMail(s, m); });
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    ASSERT_EQ(sink.mails.size(), 1);
    // The PLAIN answer is NUL, user, NUL, password, with the password as UTF-8 bytes. The 18
    // counts the ASCII bytes: 1 + 10 + 1 + 6 for "pa:ss ".
    EXPECT_EQ(sink.mails.first().login,
              QByteArray(QByteArray("\0newsletter\0pa:ss ", 18) + QStringLiteral("密").toUtf8()));

    // A server that offers no TLS is refused when TLS is required.
    s.tls = qnet::TlsMode::Required;
    const qnet::SendResult plain = nettest::whileServing([&] { return qnet::sendMail(s, m); });
    EXPECT_FALSE(plain.ok);
    EXPECT_TRUE(plain.error.startsWith(QStringLiteral("郵件傳送失敗: "))) << qPrintable(plain.error);
    // The refused send leaves no new mail in the sink.
    EXPECT_EQ(sink.mails.size(), 1);
}

TEST(Mail, SwitchesToTlsWhenTheServerOffersIt)
{
    nettest::SmtpSink sink(true, true);
    qnet::SmtpSettings s = local(sink.port());
    s.user = QStringLiteral("newsletter");
    s.password = QStringLiteral("secret");
    s.verifyCertificate = false; // the sink's certificate is its own
    qnet::MailMessage m;
    m.from = {QStringLiteral("shop@quelt.test"), {}};
    m.to = {{QStringLiteral("a@example.test"), {}}};
    m.subject = QStringLiteral("加密");
    // Both modes must upgrade: the mail arrives over the encrypted connection, carrying the login.
    for (qnet::TlsMode mode : {qnet::TlsMode::WhenOffered, qnet::TlsMode::Required}) {
        const qnet::SendResult r = nettest::whileServing([&] {
            // s is changed inside the worker; this thread does not touch s until whileServing
            // returns.
            s.tls = mode;
            return qnet::sendMail(s, m);
        });
        ASSERT_TRUE(r.ok) << qPrintable(r.error);
        ASSERT_FALSE(sink.mails.isEmpty());
        EXPECT_TRUE(sink.mails.last().encrypted);
        EXPECT_EQ(sink.mails.last().login, QByteArray("\0newsletter\0secret", 18));
    }
    // The certificate is checked unless told otherwise.
    s.verifyCertificate = true;
    const qnet::SendResult checked = nettest::whileServing([&] { return qnet::sendMail(s, m); });
    // With verification on, the sink's own certificate fails, and no further mail arrives.
    EXPECT_FALSE(checked.ok);
    EXPECT_EQ(sink.mails.size(), 2);
}

TEST(Mail, BatchGoesOnPastAFailedRecipient)
{
    nettest::SmtpSink sink;
    // The second recipient gets 550 at RCPT.
    sink.refused.insert("nobody@example.test");
    qnet::MailMessage m;
    m.from = {QStringLiteral("shop@quelt.test"), {}};
    m.subject = QStringLiteral("電子報");
    m.html = QStringLiteral("<b>新品</b>");
    // The third entry holds two addresses and goes out as one mail. The fourth is not an address
    // and fails without reaching the sink.
    const QStringList recipients = {QStringLiteral("a@example.test"), QStringLiteral("nobody@example.test"),
                                    QStringLiteral("b@example.test;c@example.test"), QStringLiteral("not an address")};
    QList<int> seen;
    const qnet::BatchResult batch = nettest::whileServing([&] {
        return qnet::sendMailBatch(local(sink.port()), m, recipients, [&](int done, int total) {
            // Progress may be reported more than once per step, so repeats are dropped here and
            // the zeros are removed after the batch.
            if (seen.isEmpty() || seen.last() != done)
                seen.append(done);
            EXPECT_EQ(total, 4);
            return true;
        });
    });
    seen.removeAll(0);
    EXPECT_EQ(seen, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(batch.sent, 2);
    EXPECT_EQ(batch.failed, 2);
    EXPECT_FALSE(batch.cancelled);
    // Failed entries are listed as they were given.
    EXPECT_EQ(batch.failedRecipients,
              (QStringList{QStringLiteral("nobody@example.test"), QStringLiteral("not an address")}));
    ASSERT_EQ(sink.mails.size(), 2);
    EXPECT_EQ(sink.mails.at(1).recipients, (QList<QByteArray>{"b@example.test", "c@example.test"}));

    // Stopped after the first mail, and stopped while the first is on its way.
    const qnet::BatchResult stopped = nettest::whileServing(
        [&] { return qnet::sendMailBatch(local(sink.port()), m, recipients, [](int done, int) { return done < 1; }); });
    // A callback returning done < 1 lets the first mail go and stops at the next report.
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.sent, 1);
    const qnet::BatchResult atOnce = nettest::whileServing(
        [&] { return qnet::sendMailBatch(local(sink.port()), m, recipients, [](int, int) { return false; }); });
    EXPECT_TRUE(atOnce.cancelled);
    EXPECT_EQ(atOnce.sent + atOnce.failed, 0);
    // One mail from the batch stopped after its first, none from the one stopped at once: 2 + 1 =
    // 3.
    EXPECT_EQ(sink.mails.size(), 3);
}

TEST(Mail, NoServerIsReportedNotHidden)
{
    // Binds a free port and releases it at the end of the block, so nothing listens there when
    // sendMail connects.
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    qnet::MailMessage m;
    m.to = {{QStringLiteral("a@example.test"), {}}};
    const qnet::SendResult r = qnet::sendMail(local(port), m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("郵件傳送失敗: "))) << qPrintable(r.error);
    // The prefix alone is 8 characters, so a longer error carries a reason after it.
    EXPECT_GT(r.error.size(), 8);
}

TEST(MailClient, HandsTheMailToTheDesktop)
{
    qnet::ComposeRequest request;
    request.to = QStringLiteral("buyer@example.test");
    request.subject = QStringLiteral("銷貨R1130105001");
    request.body = QStringLiteral("銷貨R1130105001");
    request.attachments = {QStringLiteral("/tmp/temp/R1130105001_1.jpg")};

    QString program;
    QStringList arguments;
    // The starter is replaced by one that records the program and arguments instead of starting
    // anything; it is reset to empty at the end.
    qnet::setMailClientStarter([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    });
    QString message;
    EXPECT_TRUE(qnet::composeInMailClient(request, &message));
    EXPECT_EQ(program, QStringLiteral("xdg-email"));
    // Options come first, then each attachment, and the address last.
    EXPECT_EQ(arguments, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), request.subject,
                                      QStringLiteral("--body"), request.body, QStringLiteral("--attach"),
                                      request.attachments.first(), request.to}));

    // A malformed or empty address is left for the user to fill in.
    request.to = QStringLiteral("--help");
    // "--help" must not be passed at all, so it cannot be read as an option.
    EXPECT_FALSE(qnet::composeArguments(request).contains(QStringLiteral("--help")));

    qnet::setMailClientStarter([](const QString &, const QStringList &) { return false; });
    EXPECT_FALSE(qnet::composeInMailClient(request, &message));
    // When the starter fails, the message must also name the attachment path.
    EXPECT_TRUE(message.startsWith(QStringLiteral("無法開啟郵件程式")));
    EXPECT_TRUE(message.contains(request.attachments.first()));
    qnet::setMailClientStarter({});
}

} // namespace
