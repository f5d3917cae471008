/*
 * Holds the arithmetic and database rules behind settlements. The pure functions compute
 * settlement totals, spread a paid amount over open documents, and vet a settlement before saving.
 * All amounts are rounded through the company's amount pattern. The database functions hold the
 * affected rows with readHeldRows before reading sums, so concurrent saves are counted rather than
 * lost. They then check that payments fit the documents' open amounts and that take-ups fit the
 * advance money left, and recompute the documents' paid and open amounts. Removing a settlement
 * runs in one transaction: documents are held, then over-payments, then its rows are zeroed, the
 * documents recomputed and its rows deleted. Documents are keyed by kind and number joined with a
 * NUL character, and number lists go to the database in chunks of 500.
 */
#include "receivables/settlementrules.h"

#include "common/documenttotals.h"
#include "common/dbread.h"
#include "common/numfmt.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace quelt {

namespace {

// Wraps a UTF-8 message as a refused Result.
Result refusal(const char *text)
{
    return Result::refused(QString::fromUtf8(text));
}

// Rounds through the pattern and returns to single precision, so the running remainder in
// allocateSettlement() stays a float like its inputs.
float roundedSingle(const QString &amtFmt, float value)
{
    return static_cast<float>(roundFmt(amtFmt, value));
}

} // namespace

double settlementAmount(double cash, double bank, double cheques, double other, double takenUp, double overPaid,
                        const QString &amtFmt)
{
    // Sums in long double. Taken-up advance money adds and new over-payment subtracts: cash 100,
    // bank 50, cheques 0, other 0, taken up 20 and over-paid 30 give 140 before rounding.
    const long double sum = static_cast<long double>(cash) + bank + cheques + other + takenUp - overPaid;
    return roundFmt(amtFmt, static_cast<double>(sum));
}

double openTotal(const std::vector<double> &openAmounts, const QString &amtFmt)
{
    // Each open amount is cast to float and summed in single precision; only the total is rounded
    // through the pattern.
    float sum = 0;
    for (double open : openAmounts)
        sum += static_cast<float>(open);
    return roundFmt(amtFmt, sum);
}

Result allocateSettlement(std::vector<SettlementLine> &lines, const AllocationInput &input, double *allocated)
{
    // The checks run in a fixed order, and the first one that fails is the refusal returned.
    if (input.alreadyAllocated)
        return refusal("已沖過帳!");
    // An amount never entered counts as none entered.
    float left = static_cast<float>(input.money.value_or(0));
    if (left == 0)
        return refusal("請輸入收款金額!");
    if (!input.openTotal)
        return refusal("請載入帳款以便結帳!");
    // `money` holds a value here, because an empty amount has already been refused as zero.
    if (*input.openTotal < *input.money)
        return refusal("收款金額不得大於未結帳款!");

    float total = 0;
    // Lines are paid in order until the money runs out. For money 150 and open amounts 100, 80 and
    // 30: the first line is paid 100, leaving 50. The second is paid 50 and keeps 30 open. The
    // third is left untouched. The allocated total is 150.
    for (SettlementLine &line : lines) {
        if (left > 0) {
            // A line worth more than what is left takes all of it, and the remainder drops to
            // zero.
            if (line.open > left) {
                line.paid = left;
                left = 0;
            } else {
                // A line fully paid reduces the remainder, rounded through the pattern so float
                // noise does not carry into the next line.
                left = roundedSingle(input.amtFmt, left - static_cast<float>(line.open));
                line.paid = line.open;
            }
            // The open amount drops by what was paid and is floored at zero.
            line.open = std::max(0.0, line.open - *line.paid);
        }
        // Lines reached after the money ran out still count their existing `paid`, or zero when it
        // is empty.
        total += static_cast<float>(line.paid.value_or(0));
    }
    if (allocated)
        *allocated = roundFmt(input.amtFmt, total);
    return {};
}

Result checkSettlementSave(const QString &partyCode, int lineCount, std::optional<double> allocated, double money,
                           const QString &amtFmt)
{
    // The party, the lines and the allocation are checked in that order before the amounts are
    // compared.
    if (partyCode.isEmpty())
        return refusal("客戶編號不可以為空!");
    if (lineCount == 0)
        return refusal("沖帳明細不可以為空白!");
    if (!allocated)
        return refusal("沒有沖帳金額!");
    // The amounts are compared as text printed through the pattern, so values that print alike
    // count as equal.
    if (fmtText(amtFmt, money) != fmtText(amtFmt, *allocated))
        return refusal("收款金額不等於結帳金額!");
    return {};
}

Result updateSettledDocuments(qdb::Connection &connection, const QString &comp,
                              const std::vector<SettledDocument> &documents, const QString &userName,
                              const QString &today, const QString &amtFmt)
{
    // Every read and write failure reports under this one heading, with the connection's error
    // added for writes.
    const QString failure = QStringLiteral("帳款更新失敗");
    const QString repairKind = QStringLiteral("維修");
    // Sums, headers and repair-order payments are read for many documents
    // a statement; each document is then written by one prepared update.
    // A document without a lock takes the user's; the right-hand sides see
    // the lock as it was.
    const QString update =
        QStringLiteral("update stock_m set stock_re = ?, stock_re1 = ?, stock_re2 = ?, stock_ar = ?, "
                       "stock_lock = case when coalesce(stock_lock, '') = '' then ? else stock_lock end, "
                       "stock_locktime = case when coalesce(stock_lock, '') = '' then ? else stock_locktime end "
                       "where comp = ? and stock_no = ? and stock_type = ?");
    // Each statement carries at most 500 numbers, keeping its placeholder count bounded.
    constexpr size_t Chunk = 500;
    for (size_t first = 0; first < documents.size(); first += Chunk) {
        const size_t last = std::min(documents.size(), first + Chunk);
        QStringList marks;
        QVariantList numbers;
        // The repair-order sums are read only when the chunk holds a repair document.
        bool anyRepair = false;
        for (size_t i = first; i < last; ++i) {
            marks << QStringLiteral("?");
            numbers << documents[i].number;
            anyRepair = anyRepair || documents[i].kind == repairKind;
        }
        // The list holds one mark per document number in the chunk, following the company
        // parameter.
        const QString in = QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        auto read = [&](const QString &sql) {
            return readRows(connection, sql, QVariantList{comp} + numbers, failure);
        };
        // The documents are held before their payments are summed, so a
        // settlement saved meanwhile by another clerk is counted.
        const auto headers = readHeldRows(
            connection,
            QStringLiteral("select stock_type, stock_no, stock_acct from stock_m where comp = ? and stock_no") + in
                + QStringLiteral(" order by stock_type, stock_no"),
            QVariantList{comp} + numbers, failure);
        if (!headers)
            return headers.result();
        // Payments taken on the document carry its own kind word; a
        // settlement's rows carry the settlement's side.
        const auto sums =
            read(QStringLiteral(
                     "select stock_type, stock_no, sum(case when acct_type = stock_type then stock_re else 0 end), "
                     "sum(case when acct_type = stock_type then 0 else stock_re end) from acct_stock "
                     "where comp = ? and stock_no")
                 + in + QStringLiteral(" group by stock_type, stock_no"));
        if (!sums)
            return sums.result();
        // Repair-order payments are keyed by number alone, because `service_ar` is read by
        // `ser_no`.
        QHash<QString, double> onOrder;
        if (anyRepair) {
            const auto repairs =
                read(QStringLiteral("select ser_no, sum(ser_num) from service_ar where comp = ? and ser_no") + in
                     + QStringLiteral(" group by ser_no"));
            if (!repairs)
                return repairs.result();
            for (const QVariantList &row : *repairs)
                onOrder.insert(row.at(0).toString(), storedNumber(row.at(1)));
        }
        // The NUL separator keeps kind "ab" with number "c" apart from kind "a" with number "bc".
        auto key = [](const QVariant &kind, const QVariant &number) -> QString {
            return kind.toString() + QChar(0) + number.toString();
        };
        QHash<QString, std::pair<double, double>> paidBy;
        // The first sum is what was paid on the document itself; the second is what settlements
        // paid.
        for (const QVariantList &row : *sums)
            paidBy.insert(key(row.at(0), row.at(1)), {storedNumber(row.at(2)), storedNumber(row.at(3))});
        QHash<QString, double> owed;
        for (const QVariantList &row : *headers)
            owed.insert(key(row.at(0), row.at(1)), storedNumber(row.at(2)));

        for (size_t i = first; i < last; ++i) {
            const SettledDocument &doc = documents[i];
            const QString k = key(doc.kind, doc.number);
            // No payment row or no header: passed over.
            if (!paidBy.contains(k) || !owed.contains(k))
                continue;
            const bool repair = doc.kind == repairKind;
            // A repair document's own payments also include what was paid on its repair order; a
            // number with none adds 0.
            const double own = paidBy[k].first + (repair ? onOrder.value(doc.number) : 0);
            const double settled = paidBy[k].second;
            // With own 300 and settled 200, the document is written as paid 500, split 300 and
            // 200, and its open amount comes from openAmount().
            const double paid = own + settled;
            const double open = openAmount(owed[k], own, settled, amtFmt);
            // The same prepared update is reused for every document. The function returns at the
            // first failed write, together with the connection's error.
            if (!connection.exec(update, {paid, own, settled, open, userName, today, comp, doc.number, doc.kind},
                                 qdb::Prepare::Reuse)
                || (repair
                    && !connection.exec(QStringLiteral("update service_m set ser_re = ?, ser_ar = ? "
                                                       "where comp = ? and ser_no = ?"),
                                        {paid, open, comp, doc.number}, qdb::Prepare::Reuse)))
                return Result::refused(failure + QStringLiteral("\n") + connection.lastError());
        }
    }
    return {};
}

namespace {

/// " in (?, ?, ...)" for `count` values.
QString inList(qsizetype count)
{
    // Zero still yields one mark: a count of 3 gives " in (?, ?, ?)", and a count of 0 gives " in
    // (?)".
    return QStringLiteral(" in (?") + QStringLiteral(", ?").repeated(std::max<qsizetype>(count, 1) - 1)
           + QLatin1Char(')');
}

// Uses the same kind-NUL-number key as updateSettledDocuments().
QString documentKey(const QVariant &kind, const QVariant &number)
{
    return kind.toString() + QChar(0) + number.toString();
}

/// `paid` goes beyond `open` in the direction of its sign, through the
/// amount pattern.
bool beyond(double paid, double open, const QString &amtFmt)
{
    // The difference is rounded before it is compared, so an excess that disappears under the
    // pattern is allowed. For example, paid 100 against open 80 is beyond, and paid -50 against
    // open -40 is beyond as well.
    const double excess = roundFmt(amtFmt, paid - open);
    return paid >= 0 ? excess > 0 : excess < 0;
}

} // namespace

// The check is made per chunk of 500 payments. It holds the documents and reads their open
// amounts, then reads what this same settlement had already paid on each one. The first payment
// that goes beyond is refused, naming the document and both amounts. Documents with no header row
// are skipped.
Result checkStillOpen(qdb::Connection &connection, const QString &comp, const QString &side, const QString &number,
                      const std::vector<DocumentPayment> &payments, const QString &amtFmt)
{
    const QString failure = QStringLiteral("未結帳款讀取失敗");
    constexpr size_t Chunk = 500;
    for (size_t first = 0; first < payments.size(); first += Chunk) {
        const size_t last = std::min(payments.size(), first + Chunk);
        QVariantList numbers;
        for (size_t i = first; i < last; ++i)
            numbers << payments[i].number;
        const QString in = inList(numbers.size());
        const auto held = readHeldRows(connection,
                                       QStringLiteral("select stock_type, stock_no, stock_ar from stock_m "
                                                      "where comp = ? and stock_no")
                                           + in + QStringLiteral(" order by stock_type, stock_no"),
                                       QVariantList{comp} + numbers, failure);
        if (!held)
            return held.result();
        const auto before = readRows(connection,
                                     QStringLiteral("select stock_type, stock_no, sum(stock_re) from acct_stock "
                                                    "where comp = ? and acct_no = ? and acct_type = ? and stock_no")
                                         + in + QStringLiteral(" group by stock_type, stock_no"),
                                     QVariantList{comp, number, side} + numbers, failure);
        if (!before)
            return before.result();
        QHash<QString, double> open;
        for (const QVariantList &row : *held)
            open.insert(documentKey(row.at(0), row.at(1)), storedNumber(row.at(2)));
        for (const QVariantList &row : *before) {
            const QString k = documentKey(row.at(0), row.at(1));
            // What this settlement paid before counts as open again, since the save replaces it.
            // For example, an open amount of 30 plus 70 already paid here allows up to 100.
            if (open.contains(k))
                open[k] += storedNumber(row.at(2));
        }
        for (size_t i = first; i < last; ++i) {
            const DocumentPayment &payment = payments[i];
            const QString k = documentKey(payment.kind, payment.number);
            if (!open.contains(k) || !beyond(payment.paid, open[k], amtFmt))
                continue;
            return Result::refused(
                QStringLiteral("%1 %2 的未結金額只剩 %3，本次沖帳 %4 超過未結金額！\n"
                               "請重新載入未結款。")
                    .arg(payment.kind, payment.number, fmtText(amtFmt, open[k]), fmtText(amtFmt, payment.paid)));
        }
    }
    return {};
}

Result checkAdvanceMoneyLeft(qdb::Connection &connection, const QString &comp, const QString &side,
                             const QString &number, const QString &party, const QString &partyType,
                             const QString &currency, const std::vector<std::pair<QString, double>> &takenUp,
                             const QString &amtFmt)
{
    // With nothing taken up, nothing is read and nothing is held.
    if (takenUp.empty())
        return {};
    // The side picks the words shown in the message and the record type of take-up rows.
    const bool payable = side == QString::fromUtf8("應付");
    const QString money = payable ? QStringLiteral("溢付款") : QStringLiteral("溢收款");
    const QString takeUp = payable ? QStringLiteral("取用溢付") : QStringLiteral("取用溢收");
    const QString failure = QStringLiteral("溢收款讀取失敗");
    QVariantList references;
    for (const auto &[reference, amount] : takenUp)
        references << reference;
    const QString where = QStringLiteral(" from acct_over where comp = ? and acct_ip = ? and acct_iptype = ? "
                                         "and acct_cuery = ? and rec_no")
                          + inList(references.size());
    const QVariantList values = QVariantList{comp, party, partyType, currency} + references;
    // The references' rows are held; take-ups written meanwhile by another
    // clerk were committed before the hold was granted and are counted.
    const auto held = readHeldRows(
        connection, QStringLiteral("select rec_no") + where + QStringLiteral(" order by rec_no, sn"), values, failure);
    if (!held)
        return held.result();
    const auto left =
        readRows(connection,
                 QStringLiteral("select rec_no, sum(acct_tover1)") + where
                     + QStringLiteral(" and not (coalesce(acct_no, '') = ? and coalesce(acct_type, '') = ? "
                                      "and coalesce(rec_type, '') = ?) "
                                      "group by rec_no"),
                 values + QVariantList{number, side, takeUp}, failure);
    if (!left)
        return left.result();
    QHash<QString, double> leftOf;
    for (const QVariantList &row : *left)
        leftOf.insert(row.at(0).toString(), storedNumber(row.at(1)));
    QHash<QString, double> wanted;
    // The same reference taken up on several lines is checked as one total: lines of 30 and 20 on
    // one reference are tested as 50.
    for (const auto &[reference, amount] : takenUp)
        wanted[reference] += amount;
    for (const auto &[reference, amount] : takenUp) {
        // A reference with no rows left counts as 0, so any positive take-up of it is refused.
        const double remaining = leftOf.value(reference);
        if (beyond(wanted.value(reference), remaining, amtFmt))
            return Result::refused(
                QStringLiteral("%1 %2 只剩 %3，本次取用 %4 超過可取用金額！\n請重新取用。")
                    .arg(money, reference, fmtText(amtFmt, remaining), fmtText(amtFmt, wanted.value(reference))));
    }
    return {};
}

Expected<std::vector<OpenDocument>> openDocuments(qdb::Connection &connection, const QString &comp, const QString &side,
                                                  const QString &party, const QString &currency,
                                                  const OpenDocumentRange &range)
{
    // The side is checked before the party, and each blank one is refused with its own message.
    if (side.isEmpty())
        return refusal("請指定帳款類別!");
    if (party.isEmpty())
        return refusal("請指定對象!");
    QString sql = QStringLiteral("select stock_type, stock_no, stock_date, stock_ip, stock_cash, stock_cash1, "
                                 "stock_acct, stock_ar from stock_m where comp = ? and stock_ar <> 0 "
                                 "and stock_ip = ? and stock_cash = ? and acct_type like ?");
    // The side picks the `acct_type` prefix: "ap" for 應付 and "ar" for anything else.
    QVariantList values{comp, party, currency,
                        side == QString::fromUtf8("應付") ? QStringLiteral("ap%") : QStringLiteral("ar%")};
    const std::pair<const QString *, const char *> bounds[] = {{&range.fromDate, " and stock_date >= ?"},
                                                               {&range.toDate, " and stock_date <= ?"},
                                                               {&range.fromMonth, " and stock_acctmon >= ?"},
                                                               {&range.toMonth, " and stock_acctmon <= ?"}};
    // Each bound is added only when it is not blank after trimming, and it is passed trimmed.
    for (const auto &[bound, condition] : bounds) {
        if (bound->trimmed().isEmpty())
            continue;
        sql += QLatin1String(condition);
        values << bound->trimmed();
    }
    // Sorted by kind descending, then by date, then by number.
    sql += QStringLiteral(" order by stock_type desc, stock_date, stock_no");
    const auto rows = readRows(connection, sql, values, QStringLiteral("未結帳款讀取失敗"));
    if (!rows)
        return rows.result();
    std::vector<OpenDocument> documents;
    for (const QVariantList &row : *rows)
        documents.push_back({row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(3).toString(),
                             row.at(4).toString(), storedNumber(row.at(5)), storedNumber(row.at(6)),
                             storedNumber(row.at(7))});
    return documents;
}

NumberSource settlementNumbers(const QString &side, const QString &comp)
{
    // Settlement numbers come from `acct_m.acct_no`, counted within one side and one company.
    NumberSource s;
    s.table = QStringLiteral("acct_m");
    s.numberColumn = QStringLiteral("acct_no");
    s.kindColumn = QStringLiteral("acct_type");
    s.kind = side;
    s.comp = comp;
    return s;
}

Expected<std::vector<SettledDocument>> settledDocuments(qdb::Connection &connection, const QString &comp,
                                                        const QString &side, const QString &number)
{
    // No rows are merged, so a document that appears on several rows is listed once per row.
    const auto rows = readRows(connection,
                               QStringLiteral("select stock_type, stock_no from acct_stock "
                                              "where comp = ? and acct_no = ? and acct_type = ? "
                                              "order by stock_type desc, stock_date"),
                               {comp, number, side}, QStringLiteral("沖帳明細讀取失敗"));
    if (!rows)
        return rows.result();
    std::vector<SettledDocument> documents;
    for (const QVariantList &row : *rows)
        documents.push_back({row.at(0).toString(), row.at(1).toString()});
    return documents;
}

AdvanceMoneyQuery advanceMoneyQuery(const QString &comp, const QString &party, const QString &partyType,
                                    const QString &currency, const QString &fromDate, const QString &toDate)
{
    AdvanceMoneyQuery q;
    // The second sum is named acct_over1 in the result, and advanceMoney() reads it by position.
    q.sql = QStringLiteral("select rec_no, sum(acct_over) as acct_over, sum(acct_tover1) as acct_over1 from acct_over "
                           "where comp = ? and acct_ip = ? and acct_iptype = ? and acct_cuery = ?");
    q.values = {comp, party, partyType, currency};
    if (!fromDate.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and acct_date >= ?");
        q.values << fromDate.trimmed();
    }
    if (!toDate.trimmed().isEmpty()) {
        q.sql += QStringLiteral(" and acct_date <= ?");
        q.values << toDate.trimmed();
    }
    // Money left, not the float noise of a reference used up.
    q.sql += QStringLiteral(" group by comp, rec_no, acct_type, acct_iptype having sum(acct_tover1) > 0.000001 "
                            "order by rec_no");
    return q;
}

Expected<std::vector<AdvanceMoney>> advanceMoney(qdb::Connection &connection, const QString &comp, const QString &party,
                                                 const QString &partyType, const QString &currency,
                                                 const QString &fromDate, const QString &toDate)
{
    const AdvanceMoneyQuery q = advanceMoneyQuery(comp, party, partyType, currency, fromDate, toDate);
    const auto rows = readRows(connection, q.sql, q.values, QStringLiteral("溢收款讀取失敗"));
    if (!rows)
        return rows.result();
    std::vector<AdvanceMoney> money;
    for (const QVariantList &row : *rows)
        money.push_back({row.at(0).toString(), storedNumber(row.at(1)), storedNumber(row.at(2))});
    return money;
}

namespace {

/// The settlement that took up one of `number`'s new over-payments so far
/// that deleting it would leave the reference below zero; empty when none.
Expected<QString> settlementHoldingOverPayment(qdb::Connection &connection, const QString &comp, const QString &side,
                                               const QString &number)
{
    // The side picks the record type of its own over-payments and the record type of take-ups by
    // others.
    const bool payable = side == QString::fromUtf8("應付");
    const QString own = payable ? QStringLiteral("溢付") : QStringLiteral("溢收");
    const QString takeUp = payable ? QStringLiteral("取用溢付") : QStringLiteral("取用溢收");
    // Per reference: the balance without this settlement's rows, and the
    // last other settlement that took it up.
    const auto rows = readRows(
        connection,
        QStringLiteral("select o.rec_no, sum(o.acct_tover1), max(case when o.rec_type = ? then o.acct_no end) "
                       "from acct_over o where o.comp = ? and not (o.acct_no = ? and o.acct_type = ?) "
                       "and exists (select 1 from acct_over n where n.comp = o.comp and n.acct_no = ? "
                       "and n.acct_type = ? and n.rec_type = ? and n.rec_no = o.rec_no "
                       "and n.acct_ip = o.acct_ip and n.acct_iptype = o.acct_iptype and n.acct_cuery = o.acct_cuery) "
                       "group by o.rec_no"),
        {takeUp, comp, number, side, number, side, own}, QStringLiteral("溢收款讀取失敗"));
    if (!rows)
        return rows.result();
    // A balance below the tolerance with a named taker refuses the delete. For example, other rows
    // summing to -60 with a take-up by settlement X return X. `max` picks the greatest such
    // settlement number.
    for (const QVariantList &row : *rows)
        if (storedNumber(row.at(1)) < -0.000001 && !row.at(2).toString().isEmpty())
            return row.at(2).toString();
    return QString();
}

} // namespace

Result removeSettlement(qdb::Connection &connection, const QString &comp, const QString &side, const QString &number,
                        const QString &userName, const QString &today, const QString &amtFmt,
                        const std::function<Result()> &decide)
{
    // An empty reason falls back to the connection's last error.
    auto failed = [&connection](const QString &why) {
        return Result::refused(why.isEmpty() ? connection.lastError() : why);
    };
    // Everything below happens in one transaction, and every early return leaves it uncommitted.
    qdb::Transaction transaction(connection);
    // The documents it paid are held before its own rows, as a save and the
    // documents' own saves hold them, so that two writers never wait on
    // each other.
    const auto documentsHeld = readHeldRows(connection,
                                            QStringLiteral("select stock_type, stock_no from stock_m where comp = ? "
                                                           "and stock_no in (select stock_no from acct_stock "
                                                           "where comp = ? and acct_no = ? and acct_type = ?) "
                                                           "order by stock_type, stock_no"),
                                            {comp, comp, number, side}, QStringLiteral("未結帳款讀取失敗"));
    if (!documentsHeld)
        return documentsHeld.result();
    // Its new over-payments are held: a clerk taking one up meanwhile waits
    // and then finds it gone, or is counted here.
    const auto held = readHeldRows(connection,
                                   QStringLiteral("select rec_no from acct_over where comp = ? and rec_no in "
                                                  "(select rec_no from acct_over where comp = ? and acct_no = ? "
                                                  "and acct_type = ? and rec_type in (?, ?)) order by rec_no, sn"),
                                   {comp, comp, number, side, QStringLiteral("溢收"), QStringLiteral("溢付")},
                                   QStringLiteral("溢收款讀取失敗"));
    if (!held)
        return held.result();
    // The optional `decide`, such as a confirmation, runs only after both holds. A refusal from it
    // is returned unchanged.
    if (decide)
        if (Result decided = decide(); !decided)
            return decided;
    // This check runs under the hold, so a take-up committed by another clerk before the hold was
    // granted is already counted.
    const Expected<QString> holder = settlementHoldingOverPayment(connection, comp, side, number);
    if (!holder)
        return holder.result();
    if (!holder->isEmpty())
        return Result::refused(
            QString::fromUtf8("%1已被帳款單 %2 取用,不可刪除!")
                .arg(side == QString::fromUtf8("應付") ? QStringLiteral("溢付款") : QStringLiteral("溢收款"), *holder));
    const QVariantList key{comp, number, side};
    const QString where = QStringLiteral(" where comp = ? and acct_no = ? and acct_type = ?");
    // The settled documents are read from `acct_stock` before any of its rows change or go.
    const auto documents = settledDocuments(connection, comp, side, number);
    if (!documents)
        return failed(documents.message());
    // The amounts are zeroed, not deleted, before the documents are recomputed. This keeps each
    // document's payment row, so updateSettledDocuments() does not pass it over, while the
    // settlement's share drops out of the sums.
    if (!connection.exec(QStringLiteral("update acct_stock set stock_re = 0") + where, key))
        return failed({});
    if (Result updated = updateSettledDocuments(connection, comp, *documents, userName, today, amtFmt); !updated)
        return updated;
    // The detail tables are deleted first and the header `acct_m` last; the first failure stops
    // the run before commit.
    for (const char *table : {"acct_stock", "acct_check", "acct_bank", "acct_over", "acct_m"})
        if (!connection.exec(QStringLiteral("delete from ") + QLatin1String(table) + where, key))
            return failed({});
    if (!transaction.commit())
        return failed({});
    return {};
}

} // namespace quelt
