#pragma once

// E-mail newsletters without a widget: their numbers, the reads and writes
// of `mail_m` and `mail_cus`, the recipients added from contacts or a text
// file, the message, and a batch that sends one mail per recipient over
// its own SMTP connection, a run at a time.
//
//   newsletter::Batch batch(settings, newsletter::message(title, body, sender), addresses, 50, logPath);
//   while (!batch.finished())
//       batch.runOnce();               // a timer tick of the window

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "common/numbering.h"
#include "common/result.h"
#include "platform/db/dataset.h"
#include "platform/net/smtp.h"

namespace quelt::newsletter {

/// "M" + Taiwanese year + two-digit month + two-digit day of a date
/// "yyyy/mm/dd" ("M950105" for 2006/01/05); empty for no date.
QString numberStem(const QString &date);
/// `mail_m` numbered over every company: the daily sequence has two digits
/// and widens past 99.
NumberSource numbers();
/// The number a new newsletter dated `date` takes.
Expected<QString> nextNumber(qdb::Connection &db, const QString &date);

/// The company's newsletters by number.
Result openNewsletters(qdb::Dataset &letters, const QString &comp);
/// The recipients of one newsletter, in the order they were added.
Result openRecipients(qdb::Dataset &recipients, const QString &comp, const QString &number);
/// The lookup: the company's newsletters whose number, date or remark
/// holds `keyword` as typed, highest number first.
Result searchNewsletters(qdb::Dataset &list, const QString &comp, const QString &keyword);

/// The recipient picker's filters.
struct ContactFilter {
    QString partyType = QStringLiteral("C"); ///< "C" customers, "S" suppliers
    QString category;                        ///< the party's `cus_ctype`; empty: any
    QString keyword;                         ///< the party's number, contact, e-mail (contains) or birthday (equal)
    bool subscribersOnly = false;            ///< `cus_mailtype` "Y"
};
/// Contact persons with an e-mail address ("cus_no", "cus_type" the party's
/// category, "cus_att" the contact's name, "cus_mail" the contact's
/// address), by party number.
Result findContacts(qdb::Dataset &contacts, const QString &comp, const ContactFilter &filter);

/// Writes the newsletter and its recipients in one transaction. A new one
/// (`isNew`) claims its number under the numbering lock; a number taken
/// meanwhile is replaced (the claim says so). Changed recipients of a stored
/// one are written only while they are stored as `recipients` read them
/// (else kChangedMeanwhile, the newsletter deleted kGoneMeanwhile, and
/// nothing is written). Every recipient row takes the newsletter's company
/// and number.
Expected<NumberClaim> save(qdb::Connection &db, qdb::Dataset &letters, qdb::Dataset &recipients, bool isNew);
/// Deletes a newsletter and its recipients in one transaction.
Result remove(qdb::Connection &db, const QString &comp, const QString &number);
/// Stamps the day a batch of a stored newsletter ended.
Result markSent(qdb::Connection &db, const QString &comp, const QString &number, const QString &date);

struct Recipient {
    QString name;
    QString address;
};
/// Appends the recipients whose address (exactly, case and all) the list
/// does not hold yet; the number appended.
int addContacts(qdb::Dataset &recipients, const QList<Recipient> &contacts);
/// Appends one recipient per line, named by its running number ("1",
/// "2", ...), repeats and empty lines included.
void addAddressLines(qdb::Dataset &recipients, const QStringList &lines);
/// A text file (UTF-8 or Big5) decoded whole.
Expected<QString> readText(const QString &path);
/// The lines of a text file of addresses (UTF-8 or Big5); a last line
/// break adds no line.
Expected<QStringList> readAddressFile(const QString &path);

/// A whole number of at least `minimum` typed in a box, or the message
/// "「x」不是正確的數字，請重新輸入!".
Expected<int> wholeNumber(const QString &text, int minimum);

/// The mail every recipient gets: sender, its name and reply-to all
/// `sender`; an empty plain-text part and the HTML body, in UTF-8.
qnet::MailMessage message(const QString &title, const QString &body, const QString &sender);

/// The SMTP port: the setting "mail_port" when it is a number, else 25.
int smtpPort();

/// Sends one mail; tests replace it.
using MailSender = std::function<qnet::SendResult(const qnet::SmtpSettings &, const qnet::MailMessage &)>;
/// The sender batches use: qnet::sendMail unless replaced.
MailSender mailSender();
/// Replaces it; an empty function goes back to qnet::sendMail.
void setMailSender(MailSender sender);

/// One batch: every recipient text (one or more addresses separated by ","
/// or ";") gets the message over a connection of its own, `perRun` of them
/// a run. A failed recipient is counted apart, its address and reason are
/// appended to the failure log, and the batch goes on.
class Batch {
public:
    Batch(qnet::SmtpSettings settings, qnet::MailMessage message, QStringList recipients, int perRun,
          QString failureLog);

    struct Run {
        int sent = 0;
        int failed = 0;
    };
    /// Sends to the next `perRun` recipients (fewer at the end).
    Run runOnce();
    /// Runs after each recipient of a run, sent or failed.
    std::function<void()> afterEach;

    bool finished() const { return m_next >= m_recipients.size(); }
    int handled() const { return int(m_next); }
    int total() const { return int(m_recipients.size()); }
    int sent() const { return m_sent; }
    int failed() const { return m_failed; }
    const QStringList &failedRecipients() const { return m_failures; }

private:
    void logFailure(const QString &recipient, const QString &reason);

    qnet::SmtpSettings m_settings;
    qnet::MailMessage m_message;
    QStringList m_recipients;
    int m_perRun;
    QString m_failureLog;
    qsizetype m_next = 0;
    int m_sent = 0;
    int m_failed = 0;
    QStringList m_failures;
};

} // namespace quelt::newsletter
