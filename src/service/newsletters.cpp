/*
 * Wraps the newsletter tables `mail_m` and `mail_cus`. It numbers a new letter through the shared
 * quelt numbering helpers, opens filtered lists through reopenList, and saves a letter with its
 * recipients in one transaction. Recipients are appended to an open dataset, either from picked
 * contacts or from address lines read out of a decoded text file. A Batch holds the SMTP settings,
 * one message and the recipient texts. Each runOnce call sends up to perRun mails through
 * mailSender(), which returns the function set by setMailSender whenever that one is non-empty.
 */
#include "service/newsletters.h"

#include <QDate>
#include <QFile>

#include <utility>

#include "common/dbread.h"
#include "common/likepattern.h"
#include "service/marketinglists.h"
#include "platform/office/textcodec.h"
#include "platform/sys/settings.h"

namespace quelt::newsletter {
namespace {

// A function-local static, so it exists on first use. An empty std::function means no replacement,
// which mailSender tests with operator bool.
MailSender &replacedSender()
{
    static MailSender sender;
    return sender;
}

} // namespace

QString numberStem(const QString &date)
{
    return quelt::numberStem(QStringLiteral("M"), date);
}

NumberSource numbers()
{
    NumberSource s;
    s.table = QStringLiteral("mail_m");
    s.numberColumn = QStringLiteral("mail_no");
    s.kindColumn.clear();
    s.compColumn.clear(); // one sequence for every company
    s.sequenceWidth = 2;
    return s;
}

Expected<QString> nextNumber(qdb::Connection &db, const QString &date)
{
    return quelt::nextNumber(db, numbers(), numberStem(date));
}

Result openNewsletters(qdb::Dataset &letters, const QString &comp)
{
    // The only parameter is the company, bound to the one placeholder; rows come back ordered by
    // number ascending.
    return reopenList(letters, QStringLiteral("select * from mail_m where comp = ? order by mail_no"), {comp});
}

Result openRecipients(qdb::Dataset &recipients, const QString &comp, const QString &number)
{
    return reopenList(recipients,
                      QStringLiteral("select * from mail_cus where comp = ? and mail_no = ? order by qrowid"),
                      {comp, number});
}

Result searchNewsletters(qdb::Dataset &list, const QString &comp, const QString &keyword)
{
    // The same pattern is bound to all three like clauses, each of which declares '!' as its
    // escape character.
    const QString pattern = literalContainsPattern(keyword);
    return reopenList(list,
                      QStringLiteral("select * from mail_m where comp = ? and (mail_no like ? escape '!'"
                                     " or mail_date like ? escape '!' or mail_memo like ? escape '!')"
                                     " order by mail_no desc"),
                      {comp, pattern, pattern, pattern});
}

Result findContacts(qdb::Dataset &contacts, const QString &comp, const ContactFilter &filter)
{
    // The condition on custom.cus_type drops contacts with no matching party row, since their
    // joined columns are null; only person rows (att_type 'u') with a non-empty address are kept.
    QString sql = QStringLiteral(
        "select custom.cus_no as cus_no, custom.cus_ctype as cus_type, att_name as cus_att, att_mail as cus_mail"
        " from cusatt left join custom on (custom.cus_no = cusatt.cus_no and custom.comp = cusatt.comp"
        " and custom.cus_type = cusatt.cus_type)"
        " where cusatt.comp = ? and att_mail <> '' and att_type = 'u' and custom.cus_type = ?");
    // Bound values must stay in placeholder order: company and party type first, then the optional
    // filters in the order their SQL is appended.
    QVariantList values{comp, filter.partyType};
    if (!filter.keyword.isEmpty()) {
        // The party's own columns, as the search has always compared them.
        const QString pattern = literalContainsPattern(filter.keyword);
        sql += QStringLiteral(" and (custom.cus_no like ? escape '!' or custom.cus_att like ? escape '!'"
                              " or custom.cus_birth = ? or custom.cus_mail like ? escape '!')");
        // The birthday is compared for equality with the raw keyword, so the four binds run
        // pattern, pattern, keyword, pattern to match the four placeholders.
        values << pattern << pattern << filter.keyword << pattern;
    }
    // This filter has no placeholder, so nothing is added to values.
    if (filter.subscribersOnly)
        sql += QStringLiteral(" and custom.cus_mailtype = 'Y'");
    if (!filter.category.isEmpty()) {
        sql += QStringLiteral(" and custom.cus_ctype = ?");
        values << filter.category;
    }
    return reopenList(contacts, sql + QStringLiteral(" order by custom.cus_no, cusatt.qrowid"), values);
}

Expected<NumberClaim> save(qdb::Connection &db, qdb::Dataset &letters, qdb::Dataset &recipients, bool isNew)
{
    // Pending edits are posted first, so that the write and updateBatches see the typed values. A
    // failed post refuses before the database is touched.
    if (letters.isEditing() && !letters.post())
        return Result::refused(letters.lastError());
    if (recipients.isEditing() && !recipients.post())
        return Result::refused(recipients.lastError());
    // The company is read once from the letter, and every recipient row is stamped with it by
    // write.
    const QString comp = letters.fieldByName(QStringLiteral("comp")).asString();
    // Write aligns the letter's mail_no with `number`, which for a new letter may be a replacement
    // chosen by saveNumbered. It then stamps number and company on each recipient row that
    // differs, restores the cursor, and applies the cached changes of both datasets through
    // updateBatches.
    auto write = [&](const QString &number) -> Result {
        if (letters.fieldByName(QStringLiteral("mail_no")).asString() != number) {
            letters.edit();
            letters.fieldByName(QStringLiteral("mail_no")).setAsString(number);
            letters.post();
        }
        const qdb::Bookmark here = recipients.bookmark();
        // Rows that already carry the number and company are skipped, so they are not marked as
        // changed.
        for (recipients.first(); !recipients.eof(); recipients.next()) {
            if (recipients.fieldByName(QStringLiteral("mail_no")).asString() == number
                && recipients.fieldByName(QStringLiteral("comp")).asString() == comp)
                continue;
            recipients.edit();
            recipients.fieldByName(QStringLiteral("mail_no")).setAsString(number);
            recipients.fieldByName(QStringLiteral("comp")).setAsString(comp);
            recipients.post();
        }
        // The loop left the cursor at eof; the bookmark puts it back on the row the grid showed.
        recipients.gotoBookmark(here);
        QString error;
        if (!qdb::updateBatches(db, {&letters, &recipients}, &error))
            return Result::refused(error);
        return Result();
    };
    const QString number = letters.fieldByName(QStringLiteral("mail_no")).asString();
    // A stored letter keeps its number. The check and the write share one transaction, and every
    // early return happens before commit.
    if (!isNew) {
        qdb::Transaction transaction(db);
        // Recipients are written by key from the window's list: only over
        // the list it read, so repeats are kept out against the stored list
        // and another clerk's recipients saved meanwhile stay. The letter's
        // own columns alone go as typed.
        if (recipients.hasPendingChanges()) {
            // Runs only when recipients changed; edits to the letter's own columns alone skip this
            // check.
            const Result held =
                holdAsShown(db,
                            storedRecord({QStringLiteral("mail_m"), comp, number}, QStringLiteral("mail_m"),
                                         {QStringLiteral("mail_no")}, comp, {number}),
                            {{&recipients, recipients.sql(), recipients.params()}});
            if (!held)
                return held;
        }
        if (const Result written = write(number); !written)
            return written;
        if (!transaction.commit())
            return Result::refused(db.lastError());
        return NumberClaim{number, QString()};
    }
    // A new letter's stem comes from its date; saveNumbered claims a number for it and calls write
    // with that number.
    const QString stem = numberStem(letters.fieldByName(QStringLiteral("mail_date")).asString());
    return saveNumbered(db, numbers(), number, stem, write);
}

Result remove(qdb::Connection &db, const QString &comp, const QString &number)
{
    qdb::Transaction transaction(db);
    // Numbers are unique over every company: the recipients go by number.
    if (!db.exec(QStringLiteral("delete from mail_cus where mail_no = ?"), {number})
        || !db.exec(QStringLiteral("delete from mail_m where comp = ? and mail_no = ?"), {comp, number})
        || !transaction.commit())
        return Result::refused(db.lastError());
    return Result();
}

Result markSent(qdb::Connection &db, const QString &comp, const QString &number, const QString &date)
{
    // One update by key through the connection, outside any dataset or transaction.
    if (!db.exec(QStringLiteral("update mail_m set mail_sdate = ? where comp = ? and mail_no = ?"),
                 {date, comp, number}))
        return Result::refused(db.lastError());
    return Result();
}

int addContacts(qdb::Dataset &recipients, const QList<Recipient> &contacts)
{
    // Existing addresses are collected first (rows are 1-based for valueAt). Each added address
    // also joins `held`, so repeats inside `contacts` are skipped too. Example: list holds a@x;
    // contacts a@x, b@x, b@x → one row added, returns 1.
    QStringList held;
    for (int i = 1; i <= recipients.recordCount(); ++i)
        held << recipients.valueAt(i, QStringLiteral("mail_cusmail")).toString();
    int added = 0;
    for (const Recipient &r : contacts) {
        if (held.contains(r.address))
            continue;
        // append() runs the dataset's onNewRecord hook, if one is set, before the name and address
        // are filled in.
        recipients.append();
        recipients.fieldByName(QStringLiteral("mail_cus")).setAsString(r.name);
        recipients.fieldByName(QStringLiteral("mail_cusmail")).setAsString(r.address);
        recipients.post();
        held << r.address;
        ++added;
    }
    return added;
}

void addAddressLines(qdb::Dataset &recipients, const QStringList &lines)
{
    // Numbering restarts at 1 on each call, regardless of rows already in the list: three lines
    // appended after five rows are named 1, 2, 3.
    int running = 0;
    for (const QString &line : lines) {
        recipients.append();
        recipients.fieldByName(QStringLiteral("mail_cus")).setAsString(QString::number(++running));
        recipients.fieldByName(QStringLiteral("mail_cusmail")).setAsString(line);
        recipients.post();
    }
}

Expected<QString> readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::refused(QStringLiteral("無法開啟檔案 %1\n%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    QString text;
    QString error;
    // The detected encoding is passed to the strict decoder; if it rejects the bytes, its error is
    // returned as the refusal.
    if (!qoffice::decodeTextStrict(bytes, qoffice::detectEncoding(bytes), &text, &error))
        return Result::refused(error);
    // A leading U+FEFF byte-order mark left by decoding is dropped, so the first line or the HTML
    // does not begin with it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

Expected<QStringList> readAddressFile(const QString &path)
{
    const auto text = readText(path);
    if (!text)
        return text.result();
    // CRLF is folded to LF before splitting; a lone CR stays in its line. Example: "a\r\nb\r\n"
    // splits to a, b and an empty last item, which the next step drops.
    QStringList lines = QString(*text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    // An empty file splits to one empty item, which is removed here, giving an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

Expected<int> wholeNumber(const QString &text, int minimum)
{
    bool ok = false;
    // Surrounding spaces are ignored; empty or non-numeric text sets ok to false. Example: " 5 "
    // with minimum 1 gives 5, and "0" with minimum 1 is refused, quoting the untrimmed text.
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < minimum)
        return Result::refused(QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(text));
    return value;
}

qnet::MailMessage message(const QString &title, const QString &body, const QString &sender)
{
    qnet::MailMessage m;
    const QList<qnet::MailAddress> senders = qnet::parseAddressList(sender);
    // From takes the first parsed address, with the whole sender text as its name. When nothing
    // parses, from stays default while replyTo is set to the empty list.
    if (!senders.isEmpty())
        m.from = {senders.first().address, sender};
    m.replyTo = senders;
    m.subject = title;
    m.html = body;
    m.mixedParts = true;
    return m;
}

int smtpPort()
{
    bool ok = false;
    const int port = qsys::readSetting(QStringLiteral("mail_port")).toInt(&ok);
    // A non-number, zero or a negative setting all fall back to 25.
    return ok && port > 0 ? port : 25;
}

MailSender mailSender()
{
    if (replacedSender())
        return replacedSender();
    // Without a replacement, a lambda that forwards to qnet::sendMail is returned.
    return [](const qnet::SmtpSettings &settings, const qnet::MailMessage &m) { return qnet::sendMail(settings, m); };
}

void setMailSender(MailSender sender)
{
    replacedSender() = std::move(sender);
}

Batch::Batch(qnet::SmtpSettings settings, qnet::MailMessage message, QStringList recipients, int perRun,
             QString failureLog)
    : m_settings(std::move(settings)), m_message(std::move(message)), m_recipients(std::move(recipients)),
      m_perRun(perRun), m_failureLog(std::move(failureLog))
{
    // Deleting the old log means the file holds only this batch's failures; an empty path turns
    // logging off.
    if (!m_failureLog.isEmpty())
        QFile::remove(m_failureLog);
}

Batch::Run Batch::runOnce()
{
    Run run;
    // The sender is fetched once per run, so setMailSender takes effect from the next run on.
    const MailSender send = mailSender();
    // A run stops when the list ends or when sent plus failed reaches perRun. Example: 120
    // recipients with perRun 50 give runs of 50, 50 and 20. perRun must be at least 1 for a run to
    // advance.
    while (!finished() && run.sent + run.failed < m_perRun) {
        // The index moves on before sending, so a failed recipient is not tried again.
        const QString recipient = m_recipients.at(m_next++);
        qnet::MailMessage mail = m_message;
        mail.to = qnet::parseAddressList(recipient);
        // A recipient text that parses to no address counts as a failure without calling the
        // sender.
        const qnet::SendResult result = mail.to.isEmpty()
                                            ? qnet::SendResult{false, false, QStringLiteral("郵件傳送失敗: 沒有收件人")}
                                            : send(m_settings, mail);
        if (result.ok) {
            ++run.sent;
            ++m_sent;
        } else {
            ++run.failed;
            ++m_failed;
            m_failures << recipient;
            logFailure(recipient, result.error);
        }
        if (afterEach)
            afterEach();
    }
    return run;
}

void Batch::logFailure(const QString &recipient, const QString &reason)
{
    if (m_failureLog.isEmpty())
        return;
    QFile log(m_failureLog);
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    // Newlines in the recipient or reason become spaces, so each failure is one tab-separated
    // UTF-8 line; if the log cannot be opened, the line is skipped.
    QString line = recipient + u'\t' + reason;
    line.replace(u'\n', u' ');
    log.write((line + u'\n').toUtf8());
}

} // namespace quelt::newsletter
