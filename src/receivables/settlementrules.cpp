#include "receivables/settlementrules.h"

#include "common/documenttotals.h"
#include "common/dbread.h"
#include "common/numfmt.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace quelt {

namespace {

Result refusal(const char *text)
{
    return Result::refused(QString::fromUtf8(text));
}

float roundedSingle(const QString &amtFmt, float value)
{
    return static_cast<float>(roundFmt(amtFmt, value));
}

} // namespace

double settlementAmount(double cash, double bank, double cheques, double other, double takenUp, double overPaid,
                        const QString &amtFmt)
{
    const long double sum = static_cast<long double>(cash) + bank + cheques + other + takenUp - overPaid;
    return roundFmt(amtFmt, static_cast<double>(sum));
}

double openTotal(const std::vector<double> &openAmounts, const QString &amtFmt)
{
    float sum = 0;
    for (double open : openAmounts)
        sum += static_cast<float>(open);
    return roundFmt(amtFmt, sum);
}

Result allocateSettlement(std::vector<SettlementLine> &lines, const AllocationInput &input, double *allocated)
{
    if (input.alreadyAllocated)
        return refusal("已沖過帳!");
    // An amount never entered counts as none entered.
    float left = static_cast<float>(input.money.value_or(0));
    if (left == 0)
        return refusal("請輸入收款金額!");
    if (!input.openTotal)
        return refusal("請載入帳款以便結帳!");
    if (*input.openTotal < *input.money)
        return refusal("收款金額不得大於未結帳款!");

    float total = 0;
    for (SettlementLine &line : lines) {
        if (left > 0) {
            if (line.open > left) {
                line.paid = left;
                left = 0;
            } else {
                left = roundedSingle(input.amtFmt, left - static_cast<float>(line.open));
                line.paid = line.open;
            }
            line.open = std::max(0.0, line.open - *line.paid);
        }
        total += static_cast<float>(line.paid.value_or(0));
    }
    if (allocated)
        *allocated = roundFmt(input.amtFmt, total);
    return {};
}

Result checkSettlementSave(const QString &partyCode, int lineCount, std::optional<double> allocated, double money,
                           const QString &amtFmt)
{
    if (partyCode.isEmpty())
        return refusal("客戶編號不可以為空!");
    if (lineCount == 0)
        return refusal("沖帳明細不可以為空白!");
    if (!allocated)
        return refusal("沒有沖帳金額!");
    if (fmtText(amtFmt, money) != fmtText(amtFmt, *allocated))
        return refusal("收款金額不等於結帳金額!");
    return {};
}

Result updateSettledDocuments(qdb::Connection &connection, const QString &comp,
                              const std::vector<SettledDocument> &documents, const QString &userName,
                              const QString &today, const QString &amtFmt)
{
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
    constexpr size_t Chunk = 500;
    for (size_t first = 0; first < documents.size(); first += Chunk) {
        const size_t last = std::min(documents.size(), first + Chunk);
        QStringList marks;
        QVariantList numbers;
        bool anyRepair = false;
        for (size_t i = first; i < last; ++i) {
            marks << QStringLiteral("?");
            numbers << documents[i].number;
            anyRepair = anyRepair || documents[i].kind == repairKind;
        }
        const QString in = QStringLiteral(" in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        auto read = [&](const QString &sql) {
            return readRows(connection, sql, QVariantList{comp} + numbers, failure);
        };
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
        const auto headers = read(
            QStringLiteral("select stock_type, stock_no, stock_acct from stock_m where comp = ? and stock_no") + in);
        if (!headers)
            return headers.result();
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
        auto key = [](const QVariant &kind, const QVariant &number) -> QString {
            return kind.toString() + QChar(0) + number.toString();
        };
        QHash<QString, std::pair<double, double>> paidBy;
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
            const double own = paidBy[k].first + (repair ? onOrder.value(doc.number) : 0);
            const double settled = paidBy[k].second;
            const double paid = own + settled;
            const double open = openAmount(owed[k], own, settled, amtFmt);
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

Expected<std::vector<OpenDocument>> openDocuments(qdb::Connection &connection, const QString &comp, const QString &side,
                                                  const QString &party, const QString &currency,
                                                  const OpenDocumentRange &range)
{
    if (side.isEmpty())
        return refusal("請指定帳款類別!");
    if (party.isEmpty())
        return refusal("請指定對象!");
    QString sql = QStringLiteral("select stock_type, stock_no, stock_date, stock_ip, stock_cash, stock_cash1, "
                                 "stock_acct, stock_ar from stock_m where comp = ? and stock_ar <> 0 "
                                 "and stock_ip = ? and stock_cash = ? and acct_type like ?");
    QVariantList values{comp, party, currency,
                        side == QString::fromUtf8("應付") ? QStringLiteral("ap%") : QStringLiteral("ar%")};
    const std::pair<const QString *, const char *> bounds[] = {{&range.fromDate, " and stock_date >= ?"},
                                                               {&range.toDate, " and stock_date <= ?"},
                                                               {&range.fromMonth, " and stock_acctmon >= ?"},
                                                               {&range.toMonth, " and stock_acctmon <= ?"}};
    for (const auto &[bound, condition] : bounds) {
        if (bound->trimmed().isEmpty())
            continue;
        sql += QLatin1String(condition);
        values << bound->trimmed();
    }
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

Result removeSettlement(qdb::Connection &connection, const QString &comp, const QString &side, const QString &number,
                        const QString &userName, const QString &today, const QString &amtFmt)
{
    auto failed = [&connection](const QString &why) {
        return Result::refused(why.isEmpty() ? connection.lastError() : why);
    };
    qdb::Transaction transaction(connection);
    const QVariantList key{comp, number, side};
    const QString where = QStringLiteral(" where comp = ? and acct_no = ? and acct_type = ?");
    const auto documents = settledDocuments(connection, comp, side, number);
    if (!documents)
        return failed(documents.message());
    if (!connection.exec(QStringLiteral("update acct_stock set stock_re = 0") + where, key))
        return failed({});
    if (Result updated = updateSettledDocuments(connection, comp, *documents, userName, today, amtFmt); !updated)
        return updated;
    for (const char *table : {"acct_stock", "acct_check", "acct_bank", "acct_over", "acct_m"})
        if (!connection.exec(QStringLiteral("delete from ") + QLatin1String(table) + where, key))
            return failed({});
    if (!transaction.commit())
        return failed({});
    return {};
}

} // namespace quelt
