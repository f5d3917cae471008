/*
 * Talks to an SMS gateway over HTTP and keeps its account in the settings store. Every request
 * carries the four account pairs from accountFields, encoded in Big5. The balance, top-up and
 * send-log addresses use the web host, while messages are posted to the send host. Recipients are
 * kept in the current login's ptemp rows: handOver writes them in one transaction, and handedOver
 * reads them back in the order written.
 */
#include "service/smsgateway.h"

#include "common/loginowner.h"
#include "platform/net/http.h"
#include "platform/sys/clock.h"
#include "platform/sys/settings.h"
#include "service/marketinglists.h"

namespace quelt::sms {
namespace {

// The gateway is a Traditional Chinese service: values go in Big5.
qnet::HttpOptions gatewayOptions()
{
    qnet::HttpOptions options;
    options.charset = qnet::Charset::Big5;
    // Messages are posted as form fields, so the body is declared urlencoded.
    options.contentType = "application/x-www-form-urlencoded";
    return options;
}

qnet::FormFields accountFields(const Gateway &gateway)
{
    // The account value is sent twice, under two keys.
    return {{QStringLiteral("rvg2c"), gateway.partner},
            {QStringLiteral("vw2a"), gateway.vendor},
            {QStringLiteral("yhy"), gateway.account},
            {QStringLiteral("dc2a"), gateway.account}};
}

QString pageAddress(const Gateway &gateway, const QString &page)
{
    // Only the web host is used here, so the top-up and send-log pages sit beside the balance
    // page.
    return qnet::addressWithQuery(QStringLiteral("http://") + gateway.webHost + QStringLiteral("/STANDARD/") + page,
                                  accountFields(gateway), qnet::Charset::Big5);
}

} // namespace

Gateway Gateway::fromSettings()
{
    // Values are taken by position, in the struct's member order; reordering Gateway's members
    // would swap the settings.
    return {qsys::readSetting(QStringLiteral("sms_partner")), qsys::readSetting(QStringLiteral("sms_vendor")),
            qsys::readSetting(QStringLiteral("sms_account")), qsys::readSetting(QStringLiteral("sms_webhost")),
            qsys::readSetting(QStringLiteral("sms_sendhost"))};
}

void Gateway::store() const
{
    qsys::writeSetting(QStringLiteral("sms_partner"), partner);
    qsys::writeSetting(QStringLiteral("sms_vendor"), vendor);
    qsys::writeSetting(QStringLiteral("sms_account"), account);
    qsys::writeSetting(QStringLiteral("sms_webhost"), webHost);
    qsys::writeSetting(QStringLiteral("sms_sendhost"), sendHost);
}

CompanyContact companyContact(qdb::Connection &db, const QString &comp)
{
    // The company is matched on comp_name. Only the first matching row is used, and no match gives
    // a contact with every field empty.
    const auto rows = db.rows(
        QStringLiteral("select comp_title, comp_invno, comp_tel, comp_fax, comp_add from company where comp_name = ?"),
        {comp});
    if (rows.empty())
        return {};
    const QVariantList &r = rows.front();
    return {r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
            r.value(4).toString()};
}

QString balanceAddress(const Gateway &gateway, const CompanyContact &company)
{
    qnet::FormFields fields = accountFields(gateway);
    fields << qMakePair(QStringLiteral("at"), company.title) << qMakePair(QStringLiteral("w1"), company.taxNumber)
           << qMakePair(QStringLiteral("tel"), company.phone) << qMakePair(QStringLiteral("fax"), company.fax)
           << qMakePair(QStringLiteral("add"), company.address);
    return qnet::addressWithQuery(QStringLiteral("http://") + gateway.webHost + QStringLiteral("/STANDARD/SMS5H.ASP?"),
                                  fields, qnet::Charset::Big5);
}

QString topUpAddress(const Gateway &gateway)
{
    return pageAddress(gateway, QStringLiteral("MTMK.asp?"));
}

QString sendLogAddress(const Gateway &gateway)
{
    return pageAddress(gateway, QStringLiteral("TVRVRE_A.ASP?"));
}

QStringList queryBalance(const Gateway &gateway, const CompanyContact &company)
{
    // The account line is logged before the request, so it appears even when the gateway does not
    // answer.
    QStringList log{QStringLiteral("客戶代號:") + gateway.account};
    const qnet::HttpResponse reply = qnet::httpGet(balanceAddress(gateway, company), gatewayOptions());
    if (reply.ok)
        log << QStringLiteral("剩餘通數:") + reply.text();
    return log;
}

QString dateText(const QDateTime &moment)
{
    // Month and day carry no leading zero.
    return moment.date().toString(QStringLiteral("yyyy/M/d"));
}

QString timeText(const QDateTime &moment)
{
    // Each time part has two digits, on a 24-hour clock.
    return moment.time().toString(QStringLiteral("hh:mm:ss"));
}

Result send(const Gateway &gateway, const QList<Message> &messages, QStringList &log)
{
    // Messages go to the send host, not to the web host used by the other pages.
    const QString address = QStringLiteral("http://") + gateway.sendHost + QStringLiteral("/STANDARD/SMS.ASP?");
    for (const Message &m : messages) {
        // A row lacking a mobile or a text is skipped and leaves no log line.
        if (m.mobile.isEmpty() || m.text.isEmpty())
            continue;
        qnet::FormFields fields = accountFields(gateway);
        // The moment is sent as date, one space, then time, taken from the message's own P02 and
        // P03 texts.
        fields << qMakePair(QStringLiteral("movetel"), m.mobile) << qMakePair(QStringLiteral("name"), m.name)
               << qMakePair(QStringLiteral("bf"), m.date + u' ' + m.time) << qMakePair(QStringLiteral("sb"), m.text);
        const qnet::HttpResponse reply = qnet::httpPostForm(address, fields, gatewayOptions());
        if (!reply.ok)
            return Result::refused(reply.error);
        // Lines are appended to the caller's log, so any balance lines written earlier stay in
        // front.
        log << QStringLiteral("發送門號:") + m.mobile << QStringLiteral("發送結果:") + reply.text();
    }
    return Result();
}

Result openPhrases(qdb::Dataset &phrases)
{
    return reopenList(phrases, QStringLiteral("select * from sms order by sms_no desc"));
}

int highestPhraseNumber(const qdb::Dataset &phrases)
{
    // Rows are 1-based and sorted by sms_no descending, so row 1 holds the highest number; an
    // inactive or empty list gives 0.
    return phrases.isActive() && !phrases.isEmpty() ? phrases.valueAt(1, QStringLiteral("sms_no")).toInt() : 0;
}

Result handOver(qdb::Connection &db, const QList<Message> &recipients)
{
    const QVariantList owner = loginOwnerValues();
    const QDateTime now = qsys::now();
    // The delete and all inserts share one transaction, and a commit is attempted only when every
    // statement succeeded.
    qdb::Transaction transaction(db);
    bool ok = db.exec(QStringLiteral("delete from ptemp where comp = ? and account = ? and login_host = ?"), owner);
    // An empty recipient list only clears this login's rows.
    for (const Message &m : recipients) {
        if (!ok)
            break;
        // The three owner values fill comp, account and login_host, then five message values fill
        // P00 to P04. Every row gets the same current date and time, whatever the message's own
        // date and time held.
        ok = db.exec(QStringLiteral("insert into ptemp (comp, account, login_host, P00, P01, P02, P03, P04)"
                                    " values (?, ?, ?, ?, ?, ?, ?, ?)"),
                     owner + QVariantList{m.name, m.mobile, dateText(now), timeText(now), m.text});
    }
    if (!ok || !transaction.commit())
        return Result::refused(db.lastError());
    return Result();
}

Expected<QList<Message>> handedOver(qdb::Connection &db)
{
    bool ok = false;
    // qrowid order returns the rows in the order handOver inserted them.
    const auto rows = db.rows(QStringLiteral("select P00, P01, P02, P03, P04 from ptemp"
                                             " where comp = ? and account = ? and login_host = ? order by qrowid"),
                              loginOwnerValues(), &ok);
    if (!ok)
        return Result::refused(db.lastError());
    QList<Message> messages;
    // Columns map by position onto name, mobile, date, time and text.
    for (const QVariantList &r : rows)
        messages.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                         r.value(4).toString()});
    return messages;
}

} // namespace quelt::sms
