/*
 * Turns the records of one transfer family into vouchers. load lists a family's records for a kind
 * and a date range; run walks that list, asks the family for a voucher for each record still
 * without a voucher number, and writes it through VoucherSession::addVoucher, whose alongside step
 * claims the record by setting finc_no only where it is still empty. The outcome gathers the
 * written numbers, the skipped records and the vouchers lacking lines or not balancing. The free
 * helpers build the rule lines, rates, totals and account names the families share;
 * clearVoucherNumber takes a record's voucher mark away again.
 */
#include "ledger/vouchertransfer.h"

#include "common/dbread.h"
#include "common/numfmt.h"
#include "common/numbering.h"
#include "ledger/vouchersession.h"

#include <algorithm>
#include <cmath>

namespace quelt {

namespace {

// The source table's column holding the voucher a record went to.
const QString kVoucherNumber = QStringLiteral("finc_no");

QString text(const qdb::Dataset &ds, const QString &name)
{
    return ds.fieldByName(name).asString();
}

// Sides are compared on the local amounts of every line, negative ones too
// (a count loss books -x on both sides and balances).
bool balances(const Voucher &voucher)
{
    double debits = 0, credits = 0;
    for (const VoucherLine &line : voucher.lines) {
        debits += line.localDebit;
        credits += line.localCredit;
    }
    // Within half a thousandth: 100.0001 against 100 balances, 100.001 against 100 does not.
    return std::abs(debits - credits) < 0.0005;
}

// The number after the last voucher this run wrote on `date`; empty (the
// writer numbers afresh) for the run's first voucher of the day or past the
// day's last number. The claim under the lock still checks it and
// renumbers one another clerk took meanwhile.
QString followingNumber(const QHash<QString, QString> &lastOfDay, const QString &comp, const QString &date)
{
    const QString stem = voucherStem(date);
    const QString last = lastOfDay.value(stem);
    // -1 when the run wrote no voucher under this stem yet, which gives an empty number.
    const qint64 sequence = last.isEmpty() ? -1 : numberSequence(last, stem);
    if (sequence < 0 || sequence >= NumberSource::voucher(comp).maxSequence)
        return QString();
    // E.g. a last sequence of 7 gives the stem composed with 8; a last one at maxSequence gives
    // empty.
    return composeNumber(stem, sequence + 1);
}

} // namespace

Result TransferFamily::clearAlongside(const qdb::Dataset &, const QString &)
{
    // By default a family has nothing stored alongside a voucher to clear.
    return Result();
}

QString recordText(const qdb::Dataset &record, const char *column)
{
    return record.fieldByName(QString::fromLatin1(column)).asString();
}

double recordNumber(const qdb::Dataset &record, const char *column)
{
    return storedNumber(record.fieldByName(QString::fromLatin1(column)).value());
}

Result checkChoice(const QString &choice, const QStringList &choices)
{
    if (!choices.contains(choice))
        return Result::refused(QStringLiteral("單據別錯誤: ") + choice);
    return Result();
}

Voucher ruleVoucher(const QString &date, const QString &summary, const QString &currency, double rate,
                    const QString &pattern)
{
    Voucher voucher;
    // The one date serves as voucher date, entry date and save date.
    voucher.date = voucher.enteredOn = voucher.savedOn = date;
    voucher.kind = kTransferVoucherKind;
    voucher.summary = summary;
    voucher.currency = currency;
    voucher.rate = rate;
    // linesRate keeps the two-decimal rate the lines convert at, e.g. 32.456 becomes 32.46, while
    // rate keeps the full value.
    voucher.linesRate = transferRateText(rate).toDouble();
    voucher.pattern = pattern;
    return voucher;
}

Result unknownCurrency(const QString &code)
{
    return Result::refused(QStringLiteral("幣別「%1」不存在，此筆未拋轉").arg(code));
}

Result TransferCurrencies::read(qdb::Connection &connection, const QString &comp)
{
    const auto rows =
        readRows(connection, QStringLiteral("select cuery_no, cuery_num, cuery_for from cuery where comp = ?"), {comp},
                 QStringLiteral("幣別讀取失敗"));
    if (!rows)
        return rows.result();
    m_terms.clear();
    for (const QVariantList &row : *rows)
        m_terms.insert(row.value(0).toString(), {storedNumber(row.value(1)), row.value(2).toString()});
    return Result();
}

std::optional<TransferCurrencies::Terms> TransferCurrencies::find(const QString &code) const
{
    const auto found = m_terms.constFind(code);
    if (found == m_terms.constEnd())
        return std::nullopt;
    return *found;
}

QString transferRateText(double rate)
{
    return QString::asprintf("%.2f", rate);
}

double transferLocalAmount(double amount, const QString &rateText)
{
    // Converts at the rate as written to two decimals, so an amount converts the same way wherever
    // that text is stored.
    return transferLocalAmount(amount, rateText.toDouble());
}

double transferLocalAmount(double amount, double textRate)
{
    // E.g. 100 at 32.46 gives about 3246 before significantDigits.
    return significantDigits(amount * textRate);
}

namespace {

// A line naming no party stores empty texts, not missing ones.
VoucherLine transferLine()
{
    VoucherLine line;
    line.partyKind = line.party = QStringLiteral("");
    return line;
}

} // namespace

VoucherLine ruleLine(const TransferRule &rule, double amount, double local)
{
    VoucherLine line = transferLine();
    line.account = rule.account;
    line.accountName = rule.accountName;
    // A side other than "D" or "C" leaves both amounts zero, a line with an account and nothing on
    // it.
    if (rule.side == QLatin1String("D")) {
        line.debit = amount;
        line.localDebit = local;
    } else if (rule.side == QLatin1String("C")) {
        line.credit = amount;
        line.localCredit = local;
    }
    return line;
}

VoucherLine fixedLine(int sn, const QString &account, const QString &name, bool debit, double amount, double local)
{
    VoucherLine line = transferLine();
    line.sn = sn;
    line.account = account;
    line.accountName = name;
    (debit ? line.debit : line.credit) = amount;
    (debit ? line.localDebit : line.localCredit) = local;
    return line;
}

void setTransferTotals(Voucher &voucher, bool voucherCurrency)
{
    voucher.debitCount = voucher.creditCount = 0;
    voucher.debitTotal = voucher.creditTotal = 0;
    for (const VoucherLine &line : voucher.lines) {
        // Only positive amounts count, so a negative line (a count loss) adds to neither count nor
        // total, though balances() still sums it.
        if (line.debit > 0) {
            ++voucher.debitCount;
            // `voucherCurrency` totals the voucher's currency amounts; otherwise the local ones.
            voucher.debitTotal += voucherCurrency ? line.debit : line.localDebit;
        }
        if (line.credit > 0) {
            ++voucher.creditCount;
            voucher.creditTotal += voucherCurrency ? line.credit : line.localCredit;
        }
    }
}

Expected<QString> transferAccountName(qdb::Connection &connection, const QString &comp, const QString &code,
                                      const QString &message)
{
    const auto rows = readRows(connection, QStringLiteral("select acct_cn from acct where comp = ? and acct_4 = ?"),
                               {comp, code}, QStringLiteral("會計科目讀取失敗"));
    if (!rows)
        return rows.result();
    // No such account is refused with the caller's own message.
    if (rows->empty())
        return Result::refused(message);
    return rows->front().value(0).toString();
}

Result TransferFamilyBase::readTerms(const QString &ruleKind)
{
    m_rules.clear();
    m_accounts.clear();
    m_ruleKind = ruleKind;
    // An empty kind reads neither rules nor accounts, so hasRule finds nothing and chartedRuleLine
    // refuses any rule that names an account; currencies are read either way.
    if (!ruleKind.isEmpty()) {
        const auto rules = readTransferRules(m_connection, m_comp, ruleKind);
        if (!rules)
            return rules.result();
        m_rules = *rules;
        const auto accounts = readRows(m_connection, QStringLiteral("select acct_4 from acct where comp = ?"), {m_comp},
                                       QStringLiteral("會計科目讀取失敗"));
        if (!accounts)
            return accounts.result();
        for (const QVariantList &row : *accounts)
            m_accounts.insert(row.value(0).toString());
    }
    return m_currencies.read(m_connection, m_comp);
}

Expected<VoucherLine> TransferFamilyBase::chartedRuleLine(const TransferRule &rule, double amount, double local) const
{
    // A cheque line without its rule has no account at all, which is no
    // account of a rule.
    if (!rule.account.isEmpty() && !m_accounts.contains(rule.account))
        return Result::refused(QStringLiteral("轉入設定 %1 代號 %2 的科目 %3: 無此會計科目，請重新輸入！")
                                   .arg(m_ruleKind, rule.code, rule.account));
    return ruleLine(rule, amount, local);
}

bool TransferFamilyBase::hasRule(const QString &code) const
{
    // Matched by rule code only.
    return std::any_of(m_rules.begin(), m_rules.end(), [&code](const TransferRule &rule) { return rule.code == code; });
}

Expected<TransferCurrencies::Terms> TransferFamilyBase::currencyTerms(const QString &code) const
{
    const std::optional<TransferCurrencies::Terms> terms = m_currencies.find(code);
    if (!terms)
        return unknownCurrency(code);
    return *terms;
}

QString TransferOutcome::message() const
{
    // A run stopped at a record still names what it wrote before.
    QString out = result ? QStringLiteral("拋轉完畢!") : result.message();
    // Skipped records come first, then records with unruled parts, then the unbalanced and the
    // lineless voucher numbers.
    for (const QString &skip : skipped)
        out += QLatin1Char('\n') + skip;
    for (const QString &record : unruled)
        out += QLatin1Char('\n') + record;
    if (!unbalanced.isEmpty())
        out += QStringLiteral("\n借貸不平衡的傳票: ") + unbalanced.join(QStringLiteral(", "));
    if (!withoutLines.isEmpty())
        out += QStringLiteral("\n沒有分錄的傳票: ") + withoutLines.join(QStringLiteral(", "));
    return out;
}

VoucherTransfer::VoucherTransfer(qdb::Connection &connection, TransferFamily &family, const QString &comp)
    : m_connection(connection), m_family(family), m_comp(comp)
{}

Result VoucherTransfer::load(qdb::Dataset &list, const QString &choice, const QString &from, const QString &to)
{
    // kindCondition is appended as is, so it begins with " and"; its values bind right after comp.
    QString sql =
        QStringLiteral("select * from %1 where comp = ?").arg(m_family.table()) + m_family.kindCondition(choice);
    QVariantList values = QVariantList{m_comp} + m_family.kindValues(choice);
    if (!from.isEmpty()) {
        sql += QStringLiteral(" and %1 >= ?").arg(m_family.dateColumn());
        values << from;
    }
    if (!to.isEmpty()) {
        sql += QStringLiteral(" and %1 <= ?").arg(m_family.dateColumn());
        values << to;
    }
    list.close();
    // Edits to the list stay in memory; run posts each record's finc_no to it while claim writes
    // the stored one.
    list.setCachedUpdates(true);
    list.setSql(sql + QStringLiteral(" order by ") + m_family.listOrder());
    list.setParams(values);
    if (!list.open())
        return Result::refused(list.lastError());
    return Result();
}

QString VoucherTransfer::keyFilter(const qdb::Dataset &record, QVariantList &values) const
{
    QString sql = QStringLiteral("comp = ?");
    values << m_comp;
    // E.g. keys {a, b} give "comp = ? and a = ? and b = ?" with values {comp, the record's a, its
    // b}.
    for (const QString &key : m_family.keyColumns()) {
        sql += QStringLiteral(" and %1 = ?").arg(key);
        values << record.fieldByName(key).value();
    }
    return sql;
}

QString VoucherTransfer::keyCondition(const qdb::Dataset &record, QVariantList &values) const
{
    return QStringLiteral(" where ") + keyFilter(record, values);
}

Result VoucherTransfer::writeBack(const qdb::Dataset &record, const QString &number)
{
    // The number binds first because the set clause comes before the key condition.
    QVariantList values{number};
    const QString sql =
        QStringLiteral("update %1 set finc_no = ?").arg(m_family.table()) + keyCondition(record, values);
    // A record no longer there takes nothing back.
    if (!m_connection.exec(sql, values))
        return Result::refused(m_connection.lastError());
    return Result();
}

Result VoucherTransfer::claim(const qdb::Dataset &record, const QString &number, QString &heldBy)
{
    // Only a record still without voucher is taken: on PostgreSQL the update
    // waits for a run holding the record and then finds it taken; on SQLite
    // the transaction holds the write lock from its start.
    QVariantList values{number};
    const QString sql = QStringLiteral("update %1 set finc_no = ?").arg(m_family.table()) + keyCondition(record, values)
                        + QStringLiteral(" and (finc_no is null or finc_no = '')");
    if (!m_connection.exec(sql, values))
        return Result::refused(m_connection.lastError());
    // One row changed means this run holds the record; none means it is gone or already numbered,
    // told apart below.
    if (m_connection.affectedRows() > 0) {
        const QStringList columns = m_family.listedColumns();
        if (columns.isEmpty())
            return Result();
        // Claimed, so held: still as listed, or the whole record rolls back.
        ShownRows listed{columns, {{}}};
        for (const QString &column : columns)
            listed.rows.front() << record.fieldByName(column).value();
        QVariantList keyValues;
        const QString key = keyFilter(record, keyValues);
        // Rereads the listed columns under the same key to see whether the record still holds what
        // the list showed when it was read.
        const Expected<bool> same =
            listed.stillStored(m_connection, m_family.table(), key, keyValues, QStringLiteral("comp"));
        if (!same)
            return same.result();
        if (*same)
            return Result();
        // An empty but non-null heldBy makes run report the record as skipped and go on, where a
        // null one would stop the whole run.
        heldBy = QStringLiteral("");
        return Result::refused(kChangedMeanwhile);
    }
    QVariantList keyValues;
    const auto held = readRows(
        m_connection, QStringLiteral("select finc_no from %1").arg(m_family.table()) + keyCondition(record, keyValues),
        keyValues, QStringLiteral("傳票編號讀取失敗"));
    if (!held)
        return held.result();
    if (held->empty()) {
        heldBy = QStringLiteral("");
        return Result::refused(QStringLiteral("單據已不存在，此筆未拋轉"));
    }
    // The holder's number goes back to run, which puts it on the listed row.
    heldBy = held->front().value(0).toString();
    return Result::refused(QStringLiteral("已拋轉至傳票 %1，此筆未拋轉").arg(heldBy));
}

TransferOutcome VoucherTransfer::run(qdb::Dataset &list, const QString &choice, const QString &user)
{
    TransferOutcome outcome;
    // An empty list returns an outcome with nothing written and the default result.
    if (!list.isActive() || list.isEmpty())
        return outcome;
    if (const Result prepared = m_family.prepare(choice, user); !prepared) {
        outcome.result = prepared;
        return outcome;
    }
    VoucherSession session(m_connection, m_comp);
    QHash<QString, QString> lastOfDay; // voucher stem -> the last number written under it
    // The current row is restored after the walk.
    const qdb::Bookmark at = list.bookmark();
    list.disableControls();
    for (list.first(); !list.eof(); list.next()) {
        // Records that already hold a number are passed over without a word.
        if (!text(list, kVoucherNumber).isEmpty())
            continue;
        Expected<TransferVoucher> made = m_family.voucherFor(list);
        // A record the family cannot make a voucher of is reported and the run continues.
        if (!made) {
            outcome.skipped << m_family.recordName(list) + QStringLiteral(": ") + made.message();
            continue;
        }
        Voucher &voucher = made->voucher;
        voucher.comp = m_comp;
        voucher.savedBy = user;
        // A proposed number; empty lets the writer number it afresh.
        voucher.number = followingNumber(lastOfDay, m_comp, voucher.date);
        QString heldBy; // set when another run took the record meanwhile
        // Claim comes first, then the family's alongside work, then afterWrite; the first failure
        // is what the step returns.
        const Result written = session.addVoucher(voucher, nullptr, [&](const QString &number) {
            Result done = claim(list, number, heldBy);
            if (done && made->alongside)
                done = made->alongside(number);
            if (done && afterWrite)
                done = afterWrite(number);
            return done;
        });
        // A non-null heldBy means claim itself refused a record held, gone or changed, so it is
        // skipped and its row shows the holder.
        if (!written && !heldBy.isNull()) {
            outcome.skipped << m_family.recordName(list) + QStringLiteral(": ") + written.message();
            list.edit();
            list.fieldByName(kVoucherNumber).setAsString(heldBy);
            list.post();
            continue;
        }
        // Any other failure ends the run; vouchers written before it stay in the outcome.
        if (!written) {
            outcome.result = Result::refused(
                QStringLiteral("%1 拋轉失敗，此筆未拋轉:\n%2").arg(m_family.recordName(list), written.message()));
            break;
        }
        outcome.written << voucher.number;
        // Lets the next record of the same day propose the number after this one.
        lastOfDay.insert(voucherStem(voucher.date), voucher.number);
        if (!made->unruled.isEmpty())
            outcome.unruled << m_family.recordName(list) + QStringLiteral(" (") + voucher.number + QStringLiteral("): ")
                                   + made->unruled.join(QStringLiteral(", "));
        // A voucher without lines is reported as lineless only, never also as unbalanced.
        if (voucher.lines.empty())
            outcome.withoutLines << voucher.number;
        else if (!balances(voucher))
            outcome.unbalanced << voucher.number;
        // Marks the row so the run does not transfer it again.
        list.edit();
        list.fieldByName(kVoucherNumber).setAsString(voucher.number);
        list.post();
    }
    list.gotoBookmark(at);
    list.enableControls();
    return outcome;
}

Result VoucherTransfer::clearVoucherNumber(const qdb::Dataset &list)
{
    if (!list.isActive() || list.isEmpty())
        return Result();
    // What the record holds now, which a stale list may not show.
    QVariantList values;
    const QString where = keyCondition(list, values);
    // `finc_no <> ''` finds nothing for a null or empty mark, so `number` stays empty and
    // clearAlongside is not called.
    const QVariant stored = m_connection.scalar(QStringLiteral("select finc_no from %1").arg(m_family.table()) + where
                                                    + QStringLiteral(" and finc_no <> ''"),
                                                values);
    const QString number = stored.toString();
    // Clearing the mark and the family's alongside records commit together; `done` keeps the first
    // failure.
    qdb::Transaction transaction(m_connection);
    Result done = writeBack(list, QStringLiteral("")); // empty text, not null
    if (done && !number.isEmpty())
        done = m_family.clearAlongside(list, number);
    if (done && !transaction.commit())
        done = Result::refused(m_connection.lastError());
    return done;
}

} // namespace quelt
