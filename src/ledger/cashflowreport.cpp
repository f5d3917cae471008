/*
 * Builds the cash-flow statement "flist12F" and its window. computeCashFlow reads the `cflow`
 * settings, each account's movement over the range, the accounts' normal sides and the current
 * result. It turns these into one text row per statement line. The run shows those rows in the
 * grid. Before a print the same computation is run again and written to this login's `report1`
 * scratch rows under the key "現金流量". The window's "設定" button opens the settings dialog.
 */
#include "ledger/cashflowreport.h"

#include <map>

#include "common/globals.h"
#include "common/numfmt.h"
#include "ledger/accountanalysisreport.h"
#include "ledger/cashflowsettingsdialog.h"
#include "ledger/monthlyposting.h"
#include "master/namedbutton.h"
#include "platform/db/connection.h"
#include "platform/ui/messages.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(CashFlowReport, "flist12F");

namespace quelt {
namespace {

const QString Key = QStringLiteral("現金流量");
// The result row always carries this account code, and its name is read from the chart.
const QString ResultAccount = QStringLiteral("3229");

struct StatementRow {
    QString group, account, name, sign;
    double amount = 0;
};

/// The result through `to`: per account row its credit less debit, each
/// rounded with halves to even; a profit is positive.
Expected<double> currentResult(qdb::Connection &db, const QString &to)
{
    // A blank to-month yields a result of 0 without a query.
    if (to.isEmpty())
        return 0.0;
    bool ok = false;
    // Each group by account and side is rounded on its own before it is summed. For credits of
    // 100.5 and debits of 20.5 that gives 100 - 20 = 80.
    const std::vector<QVariantList> sums =
        db.rows(QStringLiteral("select sum(finp_dec), sum(finp_cre) from finpos where comp = ? and finp_dat <= ? "
                               "and finp_acct >= '4000' and finp_temp = ? "
                               "group by comp, finp_accN, finp_acct, finp_side"),
                {main_comp, to, kPostedKind}, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return Expected<double>::refused(db.lastError());
    double result = 0;
    for (const QVariantList &r : sums)
        result += roundHalfEven(r.value(1).toDouble()) - roundHalfEven(r.value(0).toDouble());
    return result;
}

// The texts follow this column order, and both showRows and the scratch write depend on it.
const QStringList kStatementColumns{QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"),
                                    QStringLiteral("P04"), QStringLiteral("P05"), QStringLiteral("F01"),
                                    QStringLiteral("P06"), QStringLiteral("P07")};

/// The statement's rows as texts of kStatementColumns, in the listed order.
Expected<std::vector<QStringList>> computeCashFlow(qdb::Connection &db, const ReportInput &in)
{
    const QString from = in.date(QStringLiteral("cda")), to = in.date(QStringLiteral("cdb"));
    const Expected<double> result = currentResult(db, to);
    if (!result)
        return result.result();

    // The groups by an explicit rank: a sort of the words would follow code points.
    QString rank = QStringLiteral("case cflow_type");
    QVariantList values;
    for (int i = 0; i < kCashFlowGroups.size(); ++i) {
        rank += QStringLiteral(" when ? then %1").arg(i + 1);
        values << kCashFlowGroups.at(i);
    }
    rank += QStringLiteral(" else %1 end").arg(kCashFlowGroups.size() + 1);
    bool ok = false;
    const std::vector<QVariantList> settings = db.rows(
        QStringLiteral("select %1, coalesce(cflow_type, ''), coalesce(cflow_acct, ''), coalesce(cflow_acctname, ''), "
                       "coalesce(cflow_add, ''), cflow_add1 from cflow where comp = ? order by 1, 2, 3, qrowid")
            .arg(rank),
        values + QVariantList{main_comp}, &ok);
    if (!ok)
        return Result::refused(db.lastError());

    // Every account's movement in the range (every posting kind) and normal side.
    QString movementSql = QStringLiteral("select finp_acc, sum(finp_dec), sum(finp_cre) from finpos where comp = ? "
                                         "and finp_acc in (select cflow_acct from cflow where comp = ?)");
    QVariantList movementValues{main_comp, main_comp};
    addRange(movementSql, movementValues, QStringLiteral("finp_dat"), from, to);
    std::map<QString, double> movements; // debit less credit
    for (const QVariantList &r :
         db.rows(movementSql + QStringLiteral(" group by finp_acc"), movementValues, &ok, qdb::Prepare::ForValues))
        movements[r.value(0).toString()] = r.value(1).toDouble() - r.value(2).toDouble();
    if (!ok)
        return Result::refused(db.lastError());
    // The set accounts' sides and the result account's name in one statement.
    std::map<QString, QString> sides;
    QString resultName;
    bool resultNamed = false;
    for (const QVariantList &r :
         db.rows(QStringLiteral("select acct_4, acct_side, acct_CN from acct where comp = ? and (acct_4 = ? "
                                "or acct_4 in (select cflow_acct from cflow where comp = ?))"),
                 {main_comp, ResultAccount, main_comp}, &ok)) {
        const QString account = r.value(0).toString();
        sides[account] = r.value(1).toString();
        // Only the first `acct` row of the result account supplies its name. If there is none,
        // "本期損益" is used instead.
        if (account == ResultAccount && !resultNamed) {
            resultName = r.value(2).toString();
            resultNamed = true;
        }
    }
    if (!ok)
        return Result::refused(db.lastError());

    // The result row is given rank 1 and placed first, ahead of every settings row, including
    // those of the first group.
    std::vector<std::pair<int, StatementRow>> rows{
        {1,
         {kCashFlowGroups.front(), ResultAccount, resultNamed ? resultName : QStringLiteral("本期損益"), QString(),
          *result}}};
    for (const QVariantList &s : settings) {
        StatementRow row{s.value(1).toString(), s.value(2).toString(), s.value(3).toString(), s.value(4).toString()};
        // A stored `cflow_add1` takes precedence; only when it is NULL is the sign derived from
        // the text. For example, movement 500 - 200 = 300 on a "貸" account set as a deduction
        // gives 300 × -1 × -1 = 300.
        const int sign = s.value(5).isNull() ? (row.sign == kAddition ? 1 : -1) : s.value(5).toInt();
        const auto side = sides.find(row.account);
        const int sideFactor = side != sides.end() && side->second == QStringLiteral("貸") ? -1 : 1;
        const auto movement = movements.find(row.account);
        // An account with no postings in the range shows 0.
        row.amount = movement == movements.end() ? 0 : roundHalfEven(movement->second * sign * sideFactor);
        rows.emplace_back(s.value(0).toInt(), row);
    }

    // Each group's rank and the running total through its end, for the layout.
    std::map<int, double> throughGroup;
    double running = 0;
    // The rows are already in rank order, so the last assignment for a rank holds the total
    // through the end of that group. For ranks 1, 1 and 2 with amounts 80, 300 and -50, this gives
    // 380 for rank 1 and 330 for rank 2.
    for (const auto &[groupRank, row] : rows)
        throughGroup[groupRank] = running += row.amount;
    std::vector<QStringList> texts;
    texts.reserve(rows.size());
    for (const auto &[groupRank, row] : rows)
        texts.push_back({row.group, row.account, row.name, postedNumberText(row.amount), row.sign,
                         postedNumberText(row.amount), QString::number(groupRank),
                         postedNumberText(throughGroup[groupRank])});

    return texts;
}

ReportResult runCashFlow(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    const Expected<std::vector<QStringList>> texts = computeCashFlow(db, in);
    if (!texts)
        return ReportResult::failed(texts.message());
    // The grid shows the rows as computed; the scratch rows are written only before a print.
    showRows(shown, kStatementColumns, *texts);
    return ReportResult();
}

/// Before a print: this login's rows of the statement as the postings stand.
Result writeCashFlow(qdb::Connection &db, const ReportInput &in)
{
    const Expected<std::vector<QStringList>> texts = computeCashFlow(db, in);
    if (!texts)
        return texts.result();
    // The clear and the append share a single transaction; if either fails, or the commit fails,
    // the connection's last error is returned.
    ScratchRows scratch(db, QStringLiteral("report1"), Key);
    qdb::Transaction transaction(db);
    if (!scratch.clear() || !scratch.append(kStatementColumns, *texts) || !transaction.commit())
        return Result::refused(db.lastError());
    return {};
}

} // namespace

ReportDefinition cashFlowDefinition()
{
    ReportDefinition d(QStringLiteral("flist12F"), QStringLiteral("現金流量"), QStringLiteral("現金流量表"),
                       QStringLiteral("flist12"));
    // Both bounds are months, and addRange turns them into the date condition on `finp_dat`.
    d.filters = {
        ReportFilter(FilterRole::Month, QStringLiteral("日期期間"), QStringLiteral("cda")).startSet(),
        ReportFilter(FilterRole::Month, QStringLiteral("到"), QStringLiteral("cdb")).startSet(),
    };
    d.columns = {
        {QStringLiteral("P01"), QStringLiteral("類別"), 90},
        {QStringLiteral("P02"), QStringLiteral("會計科目"), 90},
        {QStringLiteral("P03"), QStringLiteral("科目名稱"), 160},
        {QStringLiteral("F01"), QStringLiteral("金額"), 120, ColumnType::Amount},
    };
    // The grid lists only four of the eight computed columns.
    d.exportedColumns = 4;
    d.textColumns = QStringLiteral("B:C");
    d.titleColor = kSkyBlueTitle;
    d.run = runCashFlow;
    // The scratch rows exist only for the printed layout, so they are written here and not by the
    // run.
    d.beforePrint = writeCashFlow;
    return d;
}

void setCashFlowSettingsQuery(qdb::Dataset &settings, const QString &comp)
{
    // Ordering by `qrowid` keeps the rows in the order they were made.
    settings.setSql(QStringLiteral("select * from cflow where comp = ? order by qrowid"));
    settings.setParams({comp});
}

} // namespace quelt

CashFlowReport::CashFlowReport(QWidget *owner) : ReportWindow(quelt::cashFlowDefinition(), owner)
{
    m_settingsButton = quelt::namedButton(client(), QStringLiteral("設定"), QStringLiteral("settingsButton"));
    actionRow()->addWidget(m_settingsButton);
    connect(m_settingsButton, &QPushButton::clicked, this, [this] { editSettings(); });
}

// The dialog is modal, and the grid is not refreshed when it closes.
void CashFlowReport::editSettings()
{
    CashFlowSettingsDialog dialog(this);
    qui::execModal(dialog);
}
