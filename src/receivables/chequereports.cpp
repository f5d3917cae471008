/*
 * Defines the three cheque reports of the report frame, over the cheque register `che`. Each
 * definition function sets the filters and columns the panel shows, plus a run function that turns
 * the filter values into a parameterised select. The run functions start from the company, and for
 * the list and uncashed reports from the kind the panel must supply. They append range and status
 * conditions, pick the bank column and ordering from the kind, then hand the statement to
 * openCheques, which opens it and adds the currency print source. Titles, "T1", hidden fields and
 * the layout are set on the returned result afterwards.
 */
#include "receivables/chequereports.h"

#include <optional>

#include "common/globals.h"
#include "master/partypicker.h"
#include "platform/db/connection.h"
#include "receivables/chequerules.h"
#include "reports/reportrunner.h"

namespace quelt {
namespace {

// One key serves three places: it names the kind filter, chequesOfKind reads it back, and
// ReportResult::missing is handed it when empty. All three uses must stay the same string.
const QString Kind = QStringLiteral("kind");

// A choice filter limited to the two kinds. cheque::chequeKind still reads any other text as
// receivable.
ReportFilter kindFilter()
{
    ReportFilter kind(FilterRole::Choice, QStringLiteral("票據類別"), Kind);
    kind.choices = QStringList{cheque::kReceivable, cheque::kPayable};
    return kind;
}

// The bank a cheque of the kind is listed by: where a received cheque was
// deposited for collection, the company's bank an issued one is drawn on.
QString bankColumn(bool receivable)
{
    return receivable ? QStringLiteral("ch_cbid") : QStringLiteral("ch_nbid");
}

// The columns the cheque list and the payee receipts show and export.
QList<ReportColumn> chequeColumns(const QString &partyTitle)
{
    // These are eleven columns, which is why both definitions built on them set exportedColumns to
    // 11. The amount is formatted in the currency of each row's ch_cur, and only the party title
    // differs between the cheque list and the payee receipts.
    return {
        {QStringLiteral("ch_type"), QStringLiteral("票據類別"), 70},
        {QStringLiteral("ch_no"), QStringLiteral("票據號碼"), 90},
        {QStringLiteral("ch_no2"), QStringLiteral("管理編號"), 90},
        {QStringLiteral("ch_ip"), partyTitle, 70},
        {QStringLiteral("ch_att"), QStringLiteral("名稱"), 100},
        {QStringLiteral("ch_cur"), QStringLiteral("幣別"), 45},
        ReportColumn(QStringLiteral("ch_amou"), QStringLiteral("票面金額"), 90).inCurrencyOf(QStringLiteral("ch_cur")),
        {QStringLiteral("ch_dat2"), QStringLiteral("到期日"), 80},
        {QStringLiteral("ch_nbid"), QStringLiteral("票面銀行"), 60},
        {QStringLiteral("ch_nbname"), QStringLiteral("票面銀行名稱"), 100},
        {QStringLiteral("ch_stat"), QStringLiteral("目前狀態"), 70},
    };
}

// The cheques of `sql` (its company bound first) with the currency row of
// the current cheque beside them.
ReportResult openCheques(qdb::Dataset &rows, const QString &sql, const QVariantList &values)
{
    // A failed open returns at once with its message. The callers then insert their titles and
    // variables into that failed result.
    if (const Result opened = reopen(rows, sql, values); !opened)
        return ReportResult::failed(opened.message());
    ReportResult result;
    // The second source binds main_comp as its first value and ties its second placeholder to the
    // ch_cur field, so each cheque prints beside the cuery row of its own currency.
    result.printSources.push_back({QStringLiteral("frDBDataSet2"),
                                   QStringLiteral("select * from cuery where comp = ? and cuery_no = ?"),
                                   {main_comp},
                                   QStringLiteral("ch_cur")});
    return result;
}

// The company's cheques of the run's kind; a kind is required.
struct ChequesOfKind {
    QString kind;
    // Taken from cheque::chequeKind, which treats every kind except kPayable as receivable. It
    // picks the bank column, the party title, the fixed status and the layout.
    bool receivable = true;
    QString sql = QStringLiteral("select * from che where comp = ? and ch_type = ?");
    // Each ? appended to sql must have its value appended here in the same order. The default
    // statement's two placeholders take the company, then the kind.
    QVariantList values;
};

// Returns nullopt for an empty kind, so both run functions can answer with withoutKind before
// touching the database.
std::optional<ChequesOfKind> chequesOfKind(const ReportInput &in)
{
    ChequesOfKind q;
    q.kind = in.text(Kind);
    if (q.kind.isEmpty())
        return std::nullopt;
    // For example, kind kPayable gives false, so the bank range applies to ch_nbid and the party
    // column reads 收票人.
    q.receivable = cheque::chequeKind(q.kind).receivable;
    q.values = {main_comp, q.kind};
    return q;
}

ReportResult withoutKind()
{
    return ReportResult::missing(QStringLiteral("請選擇票據類別！"), Kind);
}

// Conditions are appended in the order due date, status, bank. Each value is pushed right after
// its text, which keeps placeholders and values aligned.
ReportResult runChequeList(qdb::Connection &, const ReportInput &in, qdb::Dataset &rows)
{
    std::optional<ChequesOfKind> q = chequesOfKind(in);
    if (!q)
        return withoutKind();
    addRange(q->sql, q->values, QStringLiteral("ch_dat2"), in.date(QStringLiteral("cda")),
             in.date(QStringLiteral("cdb")));
    // An empty status adds no condition, so every status of the kind is listed.
    if (const QString status = in.text(QStringLiteral("cde")); !status.isEmpty()) {
        q->sql += QStringLiteral(" and ch_stat = ?");
        q->values << status;
    }
    const QString bank = bankColumn(q->receivable);
    // The bank range reads cdc..cdd here, while the uncashed report reads cde..cdf. The keys
    // follow each definition's own filters.
    addRange(q->sql, q->values, bank, in.text(QStringLiteral("cdc")), in.text(QStringLiteral("cdd")));
    // %1 is only ever one of bankColumn's two fixed column names, never panel text.
    ReportResult result =
        openCheques(rows, q->sql + QStringLiteral(" order by %1, ch_stat, ch_no2").arg(bank), q->values);
    // This overrides the 開票人 title chequeColumns gave, so issued cheques show 收票人.
    result.titles.insert(QStringLiteral("ch_ip"), q->receivable ? QStringLiteral("開票人") : QStringLiteral("收票人"));
    result.variables.insert(QStringLiteral("T1"), QString(q->kind + QStringLiteral("明細表")));
    return result;
}

// Unlike the cheque list this report has no status filter: the kind alone fixes the status.
ReportResult runUncashed(qdb::Connection &, const ReportInput &in, qdb::Dataset &rows)
{
    std::optional<ChequesOfKind> q = chequesOfKind(in);
    if (!q)
        return withoutKind();
    // Out for collection when received, collected by the payee when issued.
    q->sql += QStringLiteral(" and ch_stat = ?");
    q->values << (q->receivable ? QStringLiteral("託收") : QStringLiteral("票被領取"));
    // The receipt date ch_dat1 takes cda..cdb and the due date ch_dat2 takes cdc..cdd.
    addRange(q->sql, q->values, QStringLiteral("ch_dat1"), in.date(QStringLiteral("cda")),
             in.date(QStringLiteral("cdb")));
    addRange(q->sql, q->values, QStringLiteral("ch_dat2"), in.date(QStringLiteral("cdc")),
             in.date(QStringLiteral("cdd")));
    const QString bank = bankColumn(q->receivable);
    addRange(q->sql, q->values, bank, in.text(QStringLiteral("cde")), in.text(QStringLiteral("cdf")));
    ReportResult result =
        openCheques(rows, q->sql + QStringLiteral(" order by ch_cur, ch_stat, %1, ch_no2").arg(bank), q->values);
    if (!q->receivable) {
        // The date column takes the payable kind's date label, the same one chequeKind's payable
        // table carries.
        result.titles.insert(QStringLiteral("ch_dat1"), QStringLiteral("付票日期"));
        result.titles.insert(QStringLiteral("ch_ip"), QStringLiteral("收票人"));
        // An issued cheque is never deposited for collection.
        result.hiddenFields = QStringList{QStringLiteral("ch_cbid"), QStringLiteral("ch_cbname"),
                                          QStringLiteral("ch_cbacc"), QStringLiteral("ch_cbdat")};
    }
    result.variables.insert(QStringLiteral("T1"), QString(q->kind + QStringLiteral("未兌現明細表")));
    // The definition names elist2-1; this replaces it with elist2-2 for issued cheques.
    result.layout = q->receivable ? QStringLiteral("elist2-1") : QStringLiteral("elist2-2");
    return result;
}

// There is no kind filter: kind and status are bound as payable and 票被領取, so this report never
// refuses for a missing kind.
ReportResult runPayeeReceipts(qdb::Connection &, const ReportInput &in, qdb::Dataset &rows)
{
    QString sql = QStringLiteral("select * from che where comp = ? and ch_type = ? and ch_stat = ?");
    QVariantList values{main_comp, cheque::kPayable, QStringLiteral("票被領取")};
    addRange(sql, values, QStringLiteral("ch_dat2"), in.date(QStringLiteral("cda")), in.date(QStringLiteral("cdb")));
    // The supplier numbers picked for cdc..cdd bound the party column ch_ip.
    addRange(sql, values, QStringLiteral("ch_ip"), in.text(QStringLiteral("cdc")), in.text(QStringLiteral("cdd")));
    ReportResult result = openCheques(rows, sql + QStringLiteral(" order by ch_ip, ch_nbid, ch_dat2, ch_no2"), values);
    result.variables.insert(QStringLiteral("T1"), QStringLiteral("應付票據簽收表"));
    return result;
}

// Holds the settings shared by all three definitions; each caller then adds its filters, columns
// and run function.
ReportDefinition chequeReport(const QString &name, const QString &caption, const QString &layout)
{
    ReportDefinition d(name, caption, caption, layout);
    d.textColumns = QStringLiteral("B:C");
    d.printNeedsRows = true;
    return d;
}

} // namespace

// Both definitions here pass true, so the bank filter is created with the receivable label.
QString chequeBankLabel(bool receivable)
{
    return receivable ? QStringLiteral("託收銀行") : QStringLiteral("票面銀行");
}

QStringList chequeListStatuses(const QString &kind)
{
    // Returns the kind's operation names in status machine order, for example six for kPayable. A
    // kind absent from the table gives an empty list.
    return cheque::operations(kind);
}

ReportDefinition chequeListDefinition()
{
    ReportDefinition d =
        chequeReport(QStringLiteral("clist1F"), QStringLiteral("票據資料明細表"), QStringLiteral("elist1"));
    // The filter keys are not in panel order: status is cde and the bank range is cdc..cdd,
    // matching what runChequeList reads.
    d.filters << kindFilter()
              << dateRangeFilters(QStringLiteral("票面日期"), QStringLiteral("cda"), QStringLiteral("cdb"));
    d.filters << ReportFilter(FilterRole::Listed, QStringLiteral("目前狀態"), QStringLiteral("cde"));
    d.filters << bankRangeFilters(chequeBankLabel(true), QStringLiteral("cdc"), QStringLiteral("cdd"));
    d.columns = chequeColumns(QStringLiteral("開票人"));
    d.exportedColumns = 11;
    d.run = runChequeList;
    return d;
}

ReportDefinition uncashedChequesDefinition()
{
    ReportDefinition d =
        chequeReport(QStringLiteral("clist2F"), QStringLiteral("未兌現明細表"), QStringLiteral("elist2-1"));
    d.filters << kindFilter()
              << dateRangeFilters(QStringLiteral("收票日期"), QStringLiteral("cda"), QStringLiteral("cdb"))
              << dateRangeFilters(QStringLiteral("到期日"), QStringLiteral("cdc"), QStringLiteral("cdd"))
              << bankRangeFilters(chequeBankLabel(true), QStringLiteral("cde"), QStringLiteral("cdf"));
    // Seventeen columns. Compared with chequeColumns this adds the receipt date, the drawee
    // account and the four collecting-bank fields that runUncashed hides for issued cheques, and
    // it moves the management number last.
    d.columns = {
        {QStringLiteral("ch_type"), QStringLiteral("票據類別"), 70},
        {QStringLiteral("ch_no"), QStringLiteral("票據號碼"), 90},
        {QStringLiteral("ch_dat1"), QStringLiteral("收票日期"), 80},
        {QStringLiteral("ch_ip"), QStringLiteral("開票人"), 70},
        {QStringLiteral("ch_att"), QStringLiteral("名稱"), 100},
        {QStringLiteral("ch_cur"), QStringLiteral("幣別"), 45},
        ReportColumn(QStringLiteral("ch_amou"), QStringLiteral("票面金額"), 90).inCurrencyOf(QStringLiteral("ch_cur")),
        {QStringLiteral("ch_dat2"), QStringLiteral("到期日"), 80},
        {QStringLiteral("ch_nbid"), QStringLiteral("票面銀行"), 60},
        {QStringLiteral("ch_nbname"), QStringLiteral("票面銀行名稱"), 100},
        {QStringLiteral("ch_nbacc"), QStringLiteral("票面帳號"), 90},
        {QStringLiteral("ch_cbid"), QStringLiteral("託收銀行"), 60},
        {QStringLiteral("ch_cbname"), QStringLiteral("託收銀行名稱"), 100},
        {QStringLiteral("ch_cbacc"), QStringLiteral("託收帳號"), 90},
        {QStringLiteral("ch_cbdat"), QStringLiteral("託收日"), 80},
        {QStringLiteral("ch_stat"), QStringLiteral("目前狀態"), 70},
        {QStringLiteral("ch_no2"), QStringLiteral("管理編號"), 90},
    };
    // Set to fifteen against the seventeen columns listed above.
    d.exportedColumns = 15;
    d.run = runUncashed;
    return d;
}

ReportDefinition payeeReceiptDefinition()
{
    ReportDefinition d =
        chequeReport(QStringLiteral("clist5F"), QStringLiteral("應付票據簽收聯"), QStringLiteral("elist5"));
    // Opens the party picker on type "S" and returns the picked number; a cancelled pick gives
    // nullopt. The same picker serves both ends of the supplier range.
    const CodePicker pickSupplier = [](QWidget *owner, const ReportInput &) -> std::optional<QString> {
        const std::optional<PickedParty> party = PartyPicker::pick(owner, QStringLiteral("S"));
        return party ? std::optional<QString>(party->number) : std::nullopt;
    };
    d.filters
        << dateRangeFilters(QStringLiteral("付票日期"), QStringLiteral("cda"), QStringLiteral("cdb"))
        << ReportFilter(FilterRole::PickedFrom, QStringLiteral("廠商"), QStringLiteral("cdc")).pickedWith(pickSupplier)
        << ReportFilter(FilterRole::PickedTo, QStringLiteral("到"), QStringLiteral("cdd")).pickedWith(pickSupplier);
    d.columns = chequeColumns(QStringLiteral("收票人"));
    d.exportedColumns = 11;
    d.run = runPayeeReceipts;
    return d;
}

} // namespace quelt
