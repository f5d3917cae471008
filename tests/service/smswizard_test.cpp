// The SMS wizard against a local fake of the gateway: the balance query's
// GET and one form POST per row with exact paths, order and encoding, the
// log lines, a dead gateway, rows without a mobile or a text, the pages
// opened, and the phrases numbered from 1.

#include "common/globals.h"
#include "marketingfixture.h"
#include "master/partyrules.h"
#include "master/partywindow.h"
#include "platform/sys/clock.h"
#include "support/dialogscript.h"
#include "platform/net/http.h"
#include "serverthreads.h"
#include "service/smsgateway.h"
#include "service/smsgatewaydialog.h"
#include "service/smswizard.h"

#include <QTest>

namespace sms = quelt::sms;

namespace {

// Each test sets the partner, vendor and account settings; the hosts are set per test, either to a
// running HttpThread or to a dead port.
class SmsWizardTest : public MarketingTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(MarketingTest::SetUp());
        setSetting(QStringLiteral("sms_partner"), QStringLiteral("123"));
        setSetting(QStringLiteral("sms_vendor"), QStringLiteral("vw"));
        setSetting(QStringLiteral("sms_account"), QStringLiteral("ACC"));
    }

    void gatewayAt(const QString &host)
    {
        setSetting(QStringLiteral("sms_webhost"), host);
        setSetting(QStringLiteral("sms_sendhost"), host);
    }

    // The wizard's log as its non-empty lines, so a trailing newline doesn't change the
    // comparison.
    static QStringList logLines(const SmsWizard &w) { return w.log()->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

    // The fake gateway's answers. A GET is the balance query and gets "150", which the wizard logs
    // as 剩餘通數:150. A POST is echoed as "OK " plus the body's first nine bytes, which for every
    // form here are "rvg2c=123", so each send logs 發送結果:OK rvg2c=123.
    static QByteArray answer(const nettest::HttpFake::Request &request)
    {
        if (request.method == "GET")
            return nettest::HttpFake::reply(200, "150");
        return nettest::HttpFake::reply(200, "OK " + request.body.left(9));
    }
};

TEST_P(SmsWizardTest, ADeadGatewayLeavesOnlyTheAccountLine)
{
    // Nothing listens on the dead port, so the balance query made while the wizard opens fails;
    // the log keeps only the account line and no message box is raised.
    gatewayAt(QStringLiteral("127.0.0.1:%1").arg(marketingtest::deadPort()));
    SmsWizard w;
    EXPECT_EQ(w.objectName(), QStringLiteral("send_sms"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("發送簡訊精靈"));
    EXPECT_EQ(logLines(w), QStringList{"客戶代號:ACC"});
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(SmsWizardTest, AsksTheBalanceAndPostsEachRowWithAMobileAndAText)
{
    // The thread's constructor returns only once the port is known, so host() is ready for the
    // settings at once.
    marketingtest::HttpThread gateway(answer);
    gatewayAt(gateway.host());
    // Another login's rows stay out of this wizard.
    exec(QStringLiteral("insert into ptemp (comp, account, login_host, P00, P01) values (?, 'other', 'PC9', 'x', '1')"),
         {kMarketingComp});
    // Three rows are handed over; the second, 李二, has an empty text and must not be posted.
    ASSERT_TRUE(sms::handOver(
        db(), {{QStringLiteral("王小明"), QStringLiteral("0911000001"), {}, {}, QStringLiteral("明天 10:00 & 見")},
               {QStringLiteral("李二"), QStringLiteral("0922000002"), {}, {}, {}},
               {QStringLiteral("張三"), QStringLiteral("0944000004"), {}, {}, QStringLiteral("貨到")}}));
    SmsWizard w;
    // Each row is expected with the date 2024/5/17 and the time 09:00:00, the month and day
    // without zero padding.
    EXPECT_EQ(qtest::rowsOf(w.messages(), {"P00", "P01", "P02", "P03", "P04"}),
              (QStringList{"王小明|0911000001|2024/5/17|09:00:00|明天 10:00 & 見",
                           "李二|0922000002|2024/5/17|09:00:00|", "張三|0944000004|2024/5/17|09:00:00|貨到"}));
    EXPECT_EQ(logLines(w), (QStringList{"客戶代號:ACC", "剩餘通數:150"}));

    // The send button posts synchronously on this thread while the gateway thread answers.
    w.sendButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    // finish() stops the fake and joins its thread, so the request list is complete only from here
    // on.
    const QList<nettest::HttpFake::Request> requests = gateway.finish();
    // 3 = the balance GET sent when the wizard opened, plus one POST each for 王小明 and 張三.
    ASSERT_EQ(requests.size(), 3);

    // The balance query: the pairs in their order, every value encoded in Big5.
    const sms::Gateway g = sms::Gateway::fromSettings();
    const QByteArray get = requests.at(0).target;
    EXPECT_EQ(requests.at(0).method, "GET");
    EXPECT_TRUE(get.startsWith("/STANDARD/SMS5H.ASP?rvg2c=123&vw2a=vw&yhy=ACC&dc2a=ACC&at=")) << get.toStdString();
    // The company title holds an ampersand, so its encoded form must appear inside at= without
    // splitting the query. The empty w1, fax and add values and the phone number's + are checked
    // in the same run.
    const QByteArray company = "at=" + qnet::formEncode(QStringLiteral("測試&股份有限公司"), qnet::Charset::Big5)
                               + "&w1=&tel=02-2345+6789&fax=&add=";
    EXPECT_TRUE(get.contains(company)) << get.toStdString();
    EXPECT_TRUE(get.contains("%26")); // the "&" of the title cannot cut the query
    // Every pair, the last included, is followed by an ampersand.
    EXPECT_TRUE(get.endsWith("&"));
    EXPECT_EQ(requests.at(0).headers.value("content-type"), "application/x-www-form-urlencoded");

    // One POST per row with a text, in list order; the row without one is skipped.
    const auto form = [](const char *mobile, const char *name, const char *text) {
        // Builds the body the wizard is expected to post: the four account pairs, then mobile,
        // name, the send time bf and the text sb, in that order, all encoded in Big5.
        return qnet::encodeForm({{QStringLiteral("rvg2c"), QStringLiteral("123")},
                                 {QStringLiteral("vw2a"), QStringLiteral("vw")},
                                 {QStringLiteral("yhy"), QStringLiteral("ACC")},
                                 {QStringLiteral("dc2a"), QStringLiteral("ACC")},
                                 {QStringLiteral("movetel"), QString::fromLatin1(mobile)},
                                 {QStringLiteral("name"), QString::fromUtf8(name)},
                                 {QStringLiteral("bf"), QStringLiteral("2024/5/17 09:00:00")},
                                 {QStringLiteral("sb"), QString::fromUtf8(text)}},
                                qnet::Charset::Big5);
    };
    for (int i : {1, 2}) {
        EXPECT_EQ(requests.at(i).method, "POST");
        EXPECT_EQ(requests.at(i).target, "/STANDARD/SMS.ASP?");
    }
    EXPECT_EQ(requests.at(1).body, form("0911000001", "王小明", "明天 10:00 & 見"));
    EXPECT_EQ(requests.at(2).body, form("0944000004", "張三", "貨到"));
    // In bf the slashes and colons are percent-encoded and the space becomes +.
    EXPECT_TRUE(requests.at(1).body.contains("bf=2024%2F5%2F17+09%3A00%3A00&"));
    EXPECT_EQ(logLines(w), (QStringList{"客戶代號:ACC", "剩餘通數:150", "發送門號:0911000001", "發送結果:OK rvg2c=123",
                                        "發送門號:0944000004", "發送結果:OK rvg2c=123"}));
    // The list never went back to the table.
    EXPECT_EQ(count(QStringLiteral("select count(*) from ptemp where account = 'tester'")), 3);
}

// Without a gateway set, the wizard says so and asks for it where it sends;
// what is typed there is kept for the next time.
TEST_P(SmsWizardTest, TheGatewayIsSetInTheWizardAndKept)
{
    // An empty account means the gateway is not set, so the wizard's log says so instead of
    // querying a balance.
    setSetting(QStringLiteral("sms_account"), QString());
    marketingtest::HttpThread gateway(answer);
    ASSERT_TRUE(sms::handOver(db(), {{QStringLiteral("甲"), QStringLiteral("0911"), {}, {}, QStringLiteral("hi")}}));
    SmsWizard w;
    EXPECT_EQ(logLines(w), QStringList{"尚未設定簡訊帳號及發送主機，請按「簡訊設定」輸入。"});

    // Left without values: nothing is sent, and the wizard says why.
    qtest::onDialog<SmsGatewayDialog>(*script, [](SmsGatewayDialog &) { return QDialog::Rejected; });
    // With the gateway dialog rejected, send has no gateway; it reports this and sends no request.
    w.sendButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("尚未設定簡訊帳號及發送主機，無法發送!"));

    const QString host = gateway.host();
    // Types NEW into the account field and the fake's host into both host fields, then presses OK;
    // the partner field already shows the stored 123.
    qtest::onDialog<SmsGatewayDialog>(*script, [&host](SmsGatewayDialog &d) {
        d.show();
        EXPECT_EQ(d.partnerEdit()->text(), QStringLiteral("123"));
        for (QLineEdit *edit : {d.accountEdit(), d.webHostEdit(), d.sendHostEdit()}) {
            edit->setFocus();
            QTest::keyClicks(edit, edit == d.accountEdit() ? QStringLiteral("NEW") : host);
        }
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        return d.result();
    });
    // After OK the wizard logs the new account and queries the balance from the new host; mid(1)
    // skips the earlier not-set line.
    w.settingsButton()->click();
    EXPECT_EQ(logLines(w).mid(1), (QStringList{"客戶代號:NEW", "剩餘通數:150"}));
    const sms::Gateway kept = sms::Gateway::fromSettings();
    EXPECT_EQ(kept.account, QStringLiteral("NEW"));
    EXPECT_EQ(kept.sendHost, host);
    EXPECT_EQ(kept.webHost, host);

    // The earlier refusal is cleared, so an empty message list below means the send raised
    // nothing.
    script->clear();
    w.sendButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    const QList<nettest::HttpFake::Request> requests = gateway.finish();
    // 2 = the balance GET made after the settings were saved, plus the one POST; that POST carries
    // the new account.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests.at(1).body.contains("yhy=NEW&"));
}

TEST_P(SmsWizardTest, RowsWithoutAMobileGoAndAnEmptyTextSendsNothing)
{
    marketingtest::HttpThread gateway(answer);
    gatewayAt(gateway.host());
    // An empty hand-over leaves the list empty, and rows are then added by hand as a user would
    // type them.
    ASSERT_TRUE(sms::handOver(db(), {}));
    SmsWizard w;
    qdb::Dataset &rows = w.messages();
    EXPECT_TRUE(rows.isEmpty());
    // With the clock fixed, rows appended from now on are stamped 2006/1/5 and 09:05:07: the date
    // without zero padding, the time with it.
    qsys::setFixedNow(QDateTime(QDate(2006, 1, 5), QTime(9, 5, 7)));
    rows.append();
    rows.fieldByName(QStringLiteral("P00")).setAsString(QStringLiteral("甲"));
    rows.fieldByName(QStringLiteral("P01")).setAsString(QStringLiteral("0911"));
    rows.post();
    rows.append();
    rows.fieldByName(QStringLiteral("P00")).setAsString(QStringLiteral("乙"));
    rows.post(); // no mobile: gone at once
    EXPECT_EQ(qtest::rowsOf(rows, {"P00", "P01", "P02", "P03"}), QStringList{"甲|0911|2006/1/5|09:05:07"});
    // Clearing the mobile of a stored row also removes that row on post, which leaves the list
    // empty.
    rows.first();
    rows.edit();
    rows.fieldByName(QStringLiteral("P01")).setAsString(QString());
    rows.post();
    EXPECT_TRUE(rows.isEmpty());

    // A row with a mobile and an old text. Filling from an empty text box overwrites that text
    // with empty, and a row without text is not posted.
    rows.append();
    rows.fieldByName(QStringLiteral("P01")).setAsString(QStringLiteral("0922"));
    rows.fieldByName(QStringLiteral("P04")).setAsString(QStringLiteral("舊文字"));
    rows.post();
    w.textBox()->setPlainText(QString());
    w.fillButton()->click();
    EXPECT_EQ(qtest::valuesOf(rows, "P04"), QStringList{""});
    w.sendButton()->click();
    EXPECT_EQ(gateway.finish().size(), 1); // the balance query only
}

TEST_P(SmsWizardTest, AFailedRequestStopsTheSendingWithItsMessage)
{
    // The dead port makes the first request fail; the send stops with a message under the wizard's
    // caption and adds nothing to the log.
    gatewayAt(QStringLiteral("127.0.0.1:%1").arg(marketingtest::deadPort()));
    ASSERT_TRUE(sms::handOver(db(), {{QStringLiteral("甲"), QStringLiteral("0911"), {}, {}, QStringLiteral("hi")}}));
    SmsWizard w;
    w.sendButton()->click();
    EXPECT_EQ(lastCaption(), QStringLiteral("發送簡訊精靈"));
    EXPECT_FALSE(lastText().isEmpty());
    EXPECT_EQ(logLines(w), QStringList{"客戶代號:ACC"});
}

TEST_P(SmsWizardTest, OpensTheGatewayPagesAndKeepsPhrasesNumberedFromOne)
{
    // The dead port only appears in the page addresses, which are compared against opened.
    const quint16 port = marketingtest::deadPort();
    gatewayAt(QStringLiteral("127.0.0.1:%1").arg(port));
    SmsWizard w;
    w.topUpButton()->click();
    w.sendLogButton()->click();
    // Both pages take the same account query, and each pair is followed by an ampersand.
    const QString account = QStringLiteral("rvg2c=123&vw2a=vw&yhy=ACC&dc2a=ACC&");
    EXPECT_EQ(opened, (QStringList{QStringLiteral("http://127.0.0.1:%1/STANDARD/MTMK.asp?").arg(port) + account,
                                   QStringLiteral("http://127.0.0.1:%1/STANDARD/TVRVRE_A.ASP?").arg(port) + account}));

    w.phrasesButton()->click();
    EXPECT_FALSE(w.phrasePanel()->isHidden());
    // The empty phrase is not stored; the other two are numbered from 1 in the order they were
    // saved.
    for (const char *text : {"今日特價", "", "感謝惠顧"}) {
        w.phrases().append();
        w.phrases().fieldByName(QStringLiteral("sms_memo")).setAsString(QString::fromUtf8(text));
        w.savePhraseButton()->click();
    }
    EXPECT_EQ(column(QStringLiteral("select sms_memo from sms order by sms_no")),
              (QStringList{"今日特價", "感謝惠顧"}));
    EXPECT_EQ(column(QStringLiteral("select sms_no from sms order by sms_no")).first(), QStringLiteral("1"));
    w.phrases().first();
    // Using the first phrase hides the panel and puts its text into the text box.
    w.usePhraseButton()->click();
    EXPECT_TRUE(w.phrasePanel()->isHidden());
    EXPECT_FALSE(w.textBox()->toPlainText().isEmpty());
}

TEST_P(SmsWizardTest, ThePartyWindowHandsItsContactOverWithTheSameDateForm)
{
    gatewayAt(QStringLiteral("127.0.0.1:%1").arg(marketingtest::deadPort()));
    PartyWindow party(quelt::PartyKind::Customer);
    QStringList rows;
    // The wizard that the party window opens is caught as a dialog; its rows are read and then it
    // is rejected.
    qtest::onDialog<SmsWizard>(*script, [&](SmsWizard &d) {
        rows = qtest::rowsOf(d.messages(), {"P02", "P03", "P04"});
        return QDialog::Rejected;
    });
    party.sendSms();
    // The contact's row has the same date and time form as a hand-over from the wizard's own list,
    // with an empty text.
    EXPECT_EQ(rows, QStringList{"2024/5/17|09:00:00|"});
}

// Each test runs under each engine the macro instantiates.
QUELT_INSTANTIATE_ENGINES(SmsWizardTest);

} // namespace
