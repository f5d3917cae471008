#pragma once

// The SMS gateway without a widget: its settings, the balance query, one
// form POST per message, the addresses of its top-up and send-log pages,
// the common phrases of table `sms` and the hand-over of recipients
// through this login's `ptemp` rows.
//
//   const sms::Gateway gateway = sms::Gateway::fromSettings();
//   QStringList log = sms::queryBalance(gateway, sms::companyContact(db, main_comp));
//   const Result sent = sms::send(gateway, messages, log);

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "common/result.h"
#include "platform/db/dataset.h"

namespace quelt::sms {

/// The gateway account, kept in the settings store: "sms_partner" (three
/// digits), "sms_vendor", "sms_account", "sms_webhost" (balance, top-up and
/// send-log pages) and "sms_sendhost" (messages), hosts with an optional
/// ":port".
struct Gateway {
    QString partner, vendor, account, webHost, sendHost;
    static Gateway fromSettings();
    /// Writes the five values back to the settings store.
    void store() const;
    /// Whether an account and a send host are set: without them nothing is asked or sent.
    bool isSet() const { return !account.isEmpty() && !sendHost.isEmpty(); }
};

/// The company fields the balance query sends.
struct CompanyContact {
    QString title, taxNumber, phone, fax, address;
};
CompanyContact companyContact(qdb::Connection &db, const QString &comp);

/// "http://" + web host + "/STANDARD/SMS5H.ASP?" + "rvg2c=..&vw2a=..&yhy=..&dc2a=..&at=..&w1=..&tel=..&fax=..&add=..&",
/// every value percent-encoded in Big5.
QString balanceAddress(const Gateway &gateway, const CompanyContact &company);
/// The top-up ("MTMK.asp") and send-log ("TVRVRE_A.ASP") pages with the
/// account's four pairs.
QString topUpAddress(const Gateway &gateway);
QString sendLogAddress(const Gateway &gateway);

/// The log lines of a balance query: "客戶代號:" + account, then, when
/// the gateway answered, "剩餘通數:" + its reply. A failure adds nothing.
QStringList queryBalance(const Gateway &gateway, const CompanyContact &company);

/// A row of the wizard's list.
struct Message {
    QString name;   ///< P00
    QString mobile; ///< P01
    QString date;   ///< P02, "yyyy/M/d"
    QString time;   ///< P03, "hh:mm:ss"
    QString text;   ///< P04
};
/// P02 and P03 of a row made at `moment`.
QString dateText(const QDateTime &moment);
QString timeText(const QDateTime &moment);

/// Posts every message with a mobile and a text, in order, each answer
/// appended to `log` ("發送門號:" + mobile, "發送結果:" + reply). A request
/// that fails ends the sending with the HTTP client's message; the rows
/// before it stay sent.
Result send(const Gateway &gateway, const QList<Message> &messages, QStringList &log);

/// The phrases, highest number first.
Result openPhrases(qdb::Dataset &phrases);
/// The highest phrase number of a list opened by openPhrases (0: none).
int highestPhraseNumber(const qdb::Dataset &phrases);

/// Replaces this login's `ptemp` rows with one row per recipient (P00
/// name, P01 mobile, P04 text, P02 and P03 now), in one transaction.
Result handOver(qdb::Connection &db, const QList<Message> &recipients);
/// This login's `ptemp` rows as handed over, in the order written.
Expected<QList<Message>> handedOver(qdb::Connection &db);

} // namespace quelt::sms
