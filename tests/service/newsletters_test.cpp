// The newsletter rules without a window: numbers over every company, the
// save and delete of a newsletter with its recipients, the contact search,
// address files, and the batch, with a stub sender for its runs and
// against the local SMTP sink for what goes over the wire.

#include <QDir>
#include <QFile>

#include "common/globals.h"
#include "marketingfixture.h"
#include "platform/office/textcodec.h"
#include "serverthreads.h"
#include "service/newsletters.h"
#include "support/testdb.h"

namespace nl = quelt::newsletter;

namespace {

class NewsletterTest : public MarketingTest {
protected:
    void storeNewsletter(const QString &number, const QString &comp = kMarketingComp)
    {
        exec(QStringLiteral("insert into mail_m (comp, mail_no, mail_date) values (?, ?, '2006/01/05')"),
             {comp, number});
    }

    // Recipients "r1@x.tw" .. in a stub batch that records who was sent to.
    QStringList sentTo;
    void stubSender(const QStringList &failing = {})
    {
        nl::setMailSender([this, failing](const qnet::SmtpSettings &, const qnet::MailMessage &m) {
            const QString to = m.to.value(0).address;
            sentTo << to;
            return failing.contains(to) ? qnet::SendResult{false, false, QStringLiteral("郵件傳送失敗: 550")}
                                        : qnet::SendResult{true, false, QString()};
        });
    }
};

QStringList addresses(int n)
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list << QStringLiteral("r%1@x.tw").arg(i);
    return list;
}

TEST_P(NewsletterTest, NumbersCountEveryCompanyAndWiden)
{
    struct Case {
        const char *name;
        QStringList stored; // numbers, the first in another company
        const char *date;
        const char *expected;
    };
    const Case cases[] = {
        {"the first of a day", {}, "2006/01/05", "M95010501"},
        {"another company's number counts", {"M95010501"}, "2006/01/05", "M95010502"},
        {"from 2011 the year has three digits", {}, "2011/01/05", "M100010501"},
        {"the tenth", {"M100010509", "M100010501"}, "2011/01/05", "M100010510"},
        {"another day's number does not count", {"M95010601"}, "2006/01/05", "M95010501"},
        {"past 99 the sequence widens", {"M95010599"}, "2006/01/05", "M950105100"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from mail_m"));
        for (int i = 0; i < c.stored.size(); ++i)
            storeNewsletter(c.stored.at(i), i == 0 ? QStringLiteral("其他公司") : kMarketingComp);
        const auto number = nl::nextNumber(db(), QString::fromLatin1(c.date));
        ASSERT_TRUE(number) << number.message().toStdString();
        EXPECT_EQ(*number, QString::fromLatin1(c.expected));
    }
}

TEST_P(NewsletterTest, SavesANewNewsletterWithItsRecipientsAndRenumbersATakenNumber)
{
    // Both datasets cache their updates, so the appended newsletter and its recipients stay in
    // memory until nl::save writes them.
    qdb::Dataset letters(&db()), recipients(&db());
    letters.setCachedUpdates(true);
    recipients.setCachedUpdates(true);
    ASSERT_TRUE(nl::openNewsletters(letters, kMarketingComp));
    // The recipients are opened for M95010501 before any newsletter with that number exists, which
    // gives an empty list tied to that number.
    ASSERT_TRUE(nl::openRecipients(recipients, kMarketingComp, QStringLiteral("M95010501")));
    letters.append();
    letters.fieldByName(QStringLiteral("comp")).setAsString(kMarketingComp);
    letters.fieldByName(QStringLiteral("mail_no")).setAsString(QStringLiteral("M95010501"));
    letters.fieldByName(QStringLiteral("mail_date")).setAsString(QStringLiteral("2006/01/05"));
    letters.post();
    // Two typed addresses become cached recipient rows of the new newsletter.
    nl::addAddressLines(recipients, {QStringLiteral("x@x.tw"), QStringLiteral("y@x.tw")});
    // Another company saved that number meanwhile.
    storeNewsletter(QStringLiteral("M95010501"), QStringLiteral("其他公司"));

    // 其他公司 took M95010501 before the save, so save moves to the next free sequence, M95010502, and
    // reports renumbered. The recipients are stored under the new number, in the order they were
    // added.
    const auto saved = nl::save(db(), letters, recipients, true);
    ASSERT_TRUE(saved) << saved.message().toStdString();
    EXPECT_EQ(saved->number, QStringLiteral("M95010502"));
    EXPECT_TRUE(saved->renumbered);
    EXPECT_EQ(column(QStringLiteral("select mail_cusmail from mail_cus where comp = ? and mail_no = 'M95010502'"
                                    " order by qrowid"),
                     {kMarketingComp}),
              (QStringList{"x@x.tw", "y@x.tw"}));

    // Removing M95010502 takes its recipient rows with it and leaves the other company's M95010501
    // untouched.
    ASSERT_TRUE(nl::remove(db(), kMarketingComp, QStringLiteral("M95010502")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from mail_cus")), 0);
    EXPECT_EQ(column(QStringLiteral("select mail_no from mail_m")), QStringList{"M95010501"});
}

TEST_P(NewsletterTest, FindsContactsWithAnAddress)
{
    struct Case {
        const char *name;
        nl::ContactFilter filter;
        QStringList found; // contact names
    };
    // ContactFilter's fields run type, category, keyword, subscribers, but this lambda takes
    // keyword before category. The type is ASCII, while keyword and category are read as UTF-8
    // because they may hold Chinese.
    const auto filter = [](const char *type, const char *keyword, const char *category = "", bool subscribers = false) {
        return nl::ContactFilter{QString::fromLatin1(type), QString::fromUtf8(category), QString::fromUtf8(keyword),
                                 subscribers};
    };
    // The keyword matches a party's number, or its birthday exactly. "%" finds nothing, so the
    // keyword is not used as a LIKE wildcard. Suppliers ("S") give one contact.
    const Case cases[] = {
        {"customers' contacts with an e-mail, persons only", filter("C", ""), {"王小明", "林美", "李二"}},
        {"suppliers", filter("S", ""), {"張三"}},
        {"by the party's number", filter("C", "002"), {"李二"}},
        {"by the party's birthday, exactly", filter("C", "1980/01/02"), {"王小明", "林美"}},
        {"a wildcard taken literally", filter("C", "%"), {}},
        {"subscribers only", filter("C", "", "", true), {"王小明", "林美"}},
        {"by category", filter("C", "", "一般"), {"李二"}},
    };
    qdb::Dataset contacts(&db());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(nl::findContacts(contacts, kMarketingComp, c.filter));
        EXPECT_EQ(qtest::valuesOf(contacts, "cus_att"), c.found);
    }
}

TEST_P(NewsletterTest, RecipientsFromContactsAreNotRepeatedButThoseOfAFileAre)
{
    qdb::Dataset recipients(&db());
    recipients.setCachedUpdates(true);
    ASSERT_TRUE(nl::openRecipients(recipients, kMarketingComp, QStringLiteral("M1")));
    EXPECT_EQ(nl::addContacts(recipients, {{QStringLiteral("甲"), QStringLiteral("a@x.tw")},
                                           {QStringLiteral("乙"), QStringLiteral("A@x.tw")},
                                           {QStringLiteral("丙"), QStringLiteral("a@x.tw")}}),
              2);
    EXPECT_EQ(nl::addContacts(recipients, {{QStringLiteral("甲"), QStringLiteral("a@x.tw")}}), 0);

    const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("list.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(qoffice::encodeText(QStringLiteral("b@x.tw\r\n\r\nb@x.tw\r\n王@x.tw\r\n"), qoffice::Encoding::Big5));
    file.close();
    const auto lines = nl::readAddressFile(path);
    ASSERT_TRUE(lines) << lines.message().toStdString();
    EXPECT_EQ(*lines, (QStringList{"b@x.tw", "", "b@x.tw", "王@x.tw"}));
    // Unlike contacts, file lines are not checked for repeats. Each row is named by its line
    // number counted from 1, even though two rows were already in the list.
    nl::addAddressLines(recipients, *lines);
    EXPECT_EQ(qtest::rowsOf(recipients, {"mail_cus", "mail_cusmail"}),
              (QStringList{"甲|a@x.tw", "乙|A@x.tw", "1|b@x.tw", "2|", "3|b@x.tw", "4|王@x.tw"}));
    // A path that does not exist gives a failed result rather than an empty list.
    EXPECT_FALSE(nl::readAddressFile(path + QStringLiteral(".none")));
}

TEST_P(NewsletterTest, CountsMustBeWholeNumbers)
{
    struct Case {
        const char *text;
        int minimum;
        bool taken;
    };
    // Surrounding spaces are trimmed, so " 10 " passes. The value must be at least minimum: "0"
    // passes with 0 and fails with 1. Decimals, letters, an empty text and negatives all fail.
    const Case cases[] = {{"50", 1, true},   {" 10 ", 0, true}, {"0", 0, true}, {"0", 1, false},
                          {"1.5", 1, false}, {"abc", 1, false}, {"", 0, false}, {"-3", 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = nl::wholeNumber(QString::fromLatin1(c.text), c.minimum);
        EXPECT_EQ(bool(value), c.taken);
        if (!value) {
            EXPECT_EQ(value.message(), QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(QLatin1String(c.text)));
        }
    }
}

TEST_P(NewsletterTest, ABatchSendsThePerRunCountEachRunAndEndsWithTheList)
{
    struct Case {
        const char *name;
        int recipients;
        int perRun;
        std::vector<int> runs; // sent by each run until the batch ends
    };
    // runOnce sends at most perRun recipients, in list order. The batch counts as finished after
    // the run that handles the last recipient, so 100 by 50 takes two runs and no third empty one.
    // An empty list still takes one run that sends 0.
    const Case cases[] = {
        {"120 by 50", 120, 50, {50, 50, 20}},
        {"exactly 100 by 50 ends on the second run", 100, 50, {50, 50}},
        {"an empty list ends at the first run", 0, 50, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sentTo.clear();
        stubSender();
        // Empty SMTP settings and an empty log path are enough here, because the stub ignores the
        // settings it is given.
        nl::Batch batch({}, nl::message(QStringLiteral("t"), QStringLiteral("<p>b</p>"), QStringLiteral("me@x.tw")),
                        addresses(c.recipients), c.perRun, QString());
        std::vector<int> runs;
        // The cap of ten runs turns a batch that never finishes into a failed comparison instead
        // of an endless loop.
        do {
            runs.push_back(batch.runOnce().sent);
        } while (!batch.finished() && runs.size() < 10);
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(batch.handled(), c.recipients);
        EXPECT_EQ(sentTo, addresses(c.recipients));
    }
}

TEST_P(NewsletterTest, AFailedRecipientIsCountedApartAndLogged)
{
    stubSender({QStringLiteral("r2@x.tw")});
    const QString log = QDir(qtest::tempDir()).filePath(QStringLiteral("failed.txt"));
    // A fourth, empty address joins r1 to r3, and the stub fails r2. r1 and r3 count as sent, r2
    // and the empty one as failed, all within a single run of up to 10.
    nl::Batch batch({}, nl::message(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("me@x.tw")),
                    addresses(3) + QStringList{QString()}, 10, log);
    const nl::Batch::Run run = batch.runOnce();
    EXPECT_EQ(run.sent, 2);
    EXPECT_EQ(run.failed, 2);
    EXPECT_TRUE(batch.finished());
    // Failed recipients keep their list order, the empty address included.
    EXPECT_EQ(batch.failedRecipients(), (QStringList{"r2@x.tw", ""}));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The log is read as UTF-8, one line per failed recipient. Each line starts with the address,
    // a tab and the sender's message.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("r2@x.tw\t郵件傳送失敗")));
}

TEST_P(NewsletterTest, EachRecipientGetsTheNewsletterOverItsOwnConnection)
{
    marketingtest::SinkThread sink({"refused@x.tw"}, true);
    qnet::SmtpSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = sink.port();
    settings.user = QStringLiteral("mailer");
    settings.password = QStringLiteral("s3cret");
    settings.tls = qnet::TlsMode::Off;
    const QString log = QDir(qtest::tempDir()).filePath(QStringLiteral("failed.txt"));
    // The third entry holds two addresses separated by "; ", and they go out as one mail to both.
    // So three entries make two mails sent and one failed.
    nl::Batch batch(
        settings,
        nl::message(QStringLiteral("五月電子報"), QStringLiteral("<h1>新品</h1>"), QStringLiteral("news@shop.tw")),
        {QStringLiteral("a@x.tw"), QStringLiteral("refused@x.tw"), QStringLiteral("b@x.tw; c@x.tw")}, 50, log);
    const nl::Batch::Run run = batch.runOnce();
    EXPECT_EQ(run.sent, 2);
    EXPECT_EQ(run.failed, 1);
    const QList<nettest::SmtpSink::Mail> mails = sink.finish();
    ASSERT_EQ(mails.size(), 2);
    EXPECT_EQ(mails.at(0).recipients, QList<QByteArray>{"a@x.tw"});
    EXPECT_EQ(mails.at(1).recipients, (QList<QByteArray>{"b@x.tw", "c@x.tw"}));
    // These 14 bytes are the SASL PLAIN form: an empty authorization identity, NUL, the user, NUL,
    // the password.
    EXPECT_EQ(mails.at(0).login, QByteArray("\0mailer\0s3cret", 14));
    const QByteArray data = mails.at(0).data;
    EXPECT_TRUE(data.contains("From: \"news@shop.tw\" <news@shop.tw>\r\n")) << data.toStdString();
    EXPECT_TRUE(data.contains("Reply-To: <news@shop.tw>\r\n")) << data.toStdString();
    // The Chinese subject is sent as an RFC 2047 encoded word in UTF-8 base64.
    EXPECT_TRUE(data.contains("Subject: =?UTF-8?B?"));
    EXPECT_TRUE(data.contains("Content-Type: multipart/mixed"));
    EXPECT_TRUE(data.contains("Content-Type: text/plain; charset=UTF-8"));
    EXPECT_TRUE(data.contains("Content-Type: text/html; charset=UTF-8"));
    // The HTML body travels base64-encoded, so its UTF-8 bytes appear only in that form.
    EXPECT_TRUE(data.contains(QStringLiteral("<h1>新品</h1>").toUtf8().toBase64()));
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    // The refused recipient is logged first, with its reason, and the password from the settings
    // appears nowhere in the log.
    EXPECT_TRUE(logged.startsWith("refused@x.tw\t"));
    EXPECT_FALSE(logged.contains("s3cret"));
}

// Each test of the fixture runs once for each engine.
QUELT_INSTANTIATE_ENGINES(NewsletterTest);

} // namespace
