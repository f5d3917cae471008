/*
 * Builds three report definitions over `custom` and `cushis`, plus the readers that turn their
 * result rows into labels and SMS messages. Each run function starts from a fixed select bound to
 * main_comp. It then appends one " and ..." clause with a bound value for each non-blank filter,
 * keeping the SQL text and the values list in step. The contact statistics and the mail merge
 * share the classified-party filters and clauses, and differ only in which columns the date, kind
 * and number apply to. HandOverFields names the row fields a label or message reads, so one pair
 * of readers serves both lists.
 */
#include "service/customerqueries.h"

#include "common/globals.h"
#include "common/likepattern.h"
#include "master/partypicker.h"
#include "reports/reportrunner.h"

namespace quelt {
namespace {

const QString kCustomers = QStringLiteral("客戶");
const QString kSuppliers = QStringLiteral("廠商");

ReportFilter listed(const char *label, const char *variable)
{
    // Filled by the window from the code lists.
    return ReportFilter(FilterRole::Listed, QString::fromUtf8(label), QString::fromLatin1(variable));
}

// " and <column> like ?" with the text anywhere, as typed.
void addContains(QString &sql, QVariantList &values, const QString &column, const QString &text)
{
    // A blank text adds no condition, so an empty filter matches every row.
    if (text.isEmpty())
        return;
    // The escape character named here must be the one literalContainsPattern escapes with, or "%"
    // and "_" would act as wildcards again.
    sql += QStringLiteral(" and ") + column + QStringLiteral(" like ? escape '!'");
    values << literalContainsPattern(text);
}

void addPartyKind(QString &sql, QVariantList &values, const QString &column, const QString &kind)
{
    // Only these two exact texts set a kind. A blank or any other text adds no condition, so both
    // C and S parties are listed.
    if (kind == kCustomers)
        addEqual(sql, values, column, QStringLiteral("C"));
    else if (kind == kSuppliers)
        addEqual(sql, values, column, QStringLiteral("S"));
}

// The bounds of "date1" and "date2" on `column`; a blank one sets none.
void addDateBounds(QString &sql, QVariantList &values, const QString &column, const ReportInput &in)
{
    // Both bounds are inclusive, and each adds its clause and its value together.
    if (const QString from = in.date(QStringLiteral("date1")); !from.isEmpty()) {
        sql += QStringLiteral(" and ") + column + QStringLiteral(" >= ?");
        values << from;
    }
    if (const QString to = in.date(QStringLiteral("date2")); !to.isEmpty()) {
        sql += QStringLiteral(" and ") + column + QStringLiteral(" <= ?");
        values << to;
    }
}

// The columns the filters of a classified party list apply to.
struct PartyColumns {
    // For example, the contact statistics pass his_date, cushis.cus_type and custom.cus_no, while
    // the mail merge passes cus_date, cus_type and cus_no.
    QString date, kind, number;
};

// The filters shared by the contact statistics and the mail merge: the
// period, the kind, the four code lists and the number range.
void addClassifiedParty(QString &sql, QVariantList &values, const ReportInput &in, const PartyColumns &columns)
{
    // Each clause's placeholder must line up with its value in `values`, so the clauses are
    // appended in the same order as their values.
    addDateBounds(sql, values, columns.date, in);
    addEqual(sql, values, QStringLiteral("cus_ctype"), in.text(QStringLiteral("ctype")));
    addPartyKind(sql, values, columns.kind, in.text(QStringLiteral("type")));
    addEqual(sql, values, QStringLiteral("cus_area"), in.text(QStringLiteral("area")));
    addEqual(sql, values, QStringLiteral("cus_biz"), in.text(QStringLiteral("biz")));
    addEqual(sql, values, QStringLiteral("cus_source"), in.text(QStringLiteral("source")));
    addRange(sql, values, columns.number, in.text(QStringLiteral("cus1")), in.text(QStringLiteral("cus2")));
}

// The connection goes unused; `rows` is reopened on the built query.
ReportResult runCustomerQuery(qdb::Connection &, const ReportInput &in, qdb::Dataset &rows)
{
    QString sql = QStringLiteral(
        "select cus_no, cus_name, cus_att, cus_tel1, cus_tel2, cus_fax, cus_moible, cus_add, cus_area, cus_biz,"
        " cus_ctype, cus_source, cus_mail, cus_inv, cus_type from custom where comp = ? and cus_no <> ''");
    QVariantList values{main_comp};
    addContains(sql, values, QStringLiteral("cus_att"), in.text(QStringLiteral("att")));
    addContains(sql, values, QStringLiteral("cus_birth"), in.text(QStringLiteral("birth")));
    addContains(sql, values, QStringLiteral("cus_name"), in.text(QStringLiteral("name")));
    addContains(sql, values, QStringLiteral("cus_add"), in.text(QStringLiteral("addr")));
    addEqual(sql, values, QStringLiteral("cus_ctype"), in.text(QStringLiteral("ctype")));
    addEqual(sql, values, QStringLiteral("cus_area"), in.text(QStringLiteral("area")));
    addEqual(sql, values, QStringLiteral("cus_biz"), in.text(QStringLiteral("biz")));
    addEqual(sql, values, QStringLiteral("cus_source"), in.text(QStringLiteral("source")));
    addPartyKind(sql, values, QStringLiteral("cus_type"), in.text(QStringLiteral("type")));
    // Ordering by kind and then number keeps customers and suppliers in separate blocks.
    if (const Result opened = reopen(rows, sql + QStringLiteral(" order by cus_type, cus_no"), values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

ReportResult runContactStatistics(qdb::Connection &, const ReportInput &in, qdb::Dataset &rows)
{
    // The aliases are the names that the column list and contactStatisticsFields read, so renaming
    // one means changing all three places.
    QString sql = QStringLiteral(
        "select his_date as \"洽談日期\", custom.cus_no as \"對象編號\", custom.cus_fname as \"對象名稱1\","
        " custom.cus_name as \"對象名稱\", his_att as \"聯絡人\", his_type as \"洽談類別\", his_memo as \"洽談內容\","
        " cus_add as \"地址\", cus_moible as \"手機\", custom.cus_area as \"地區\", custom.cus_biz as \"行業\","
        " custom.cus_source as \"來源\", custom.cus_ctype as \"類別\""
        " from cushis left join custom on (custom.cus_no = cushis.cus_no and custom.comp = cushis.comp"
        " and custom.cus_type = cushis.cus_type)"
        " where custom.comp = ?");
    QVariantList values{main_comp};
    addClassifiedParty(
        sql, values, in,
        {QStringLiteral("his_date"), QStringLiteral("cushis.cus_type"), QStringLiteral("custom.cus_no")});
    // The talk kind is added after the shared filters, so its value is bound last.
    addEqual(sql, values, QStringLiteral("his_type"), in.text(QStringLiteral("talk")));
    // Talks are listed in cushis.qrowid order, not by date.
    if (const Result opened = reopen(rows, sql + QStringLiteral(" order by cushis.qrowid"), values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

ReportResult runMailMergeQuery(qdb::Connection &, const ReportInput &in, qdb::Dataset &rows)
{
    QString sql = QStringLiteral(
        "select cus_no, cus_fname, cus_name, cus_att, cus_tel1, cus_tel2, cus_fax, cus_add, cus_mail, cus_inv, cus_type"
        " from custom where comp = ?");
    QVariantList values{main_comp};
    // For the mail merge, the period applies to the date the party was entered.
    addClassifiedParty(sql, values, in,
                       {QStringLiteral("cus_date"), QStringLiteral("cus_type"), QStringLiteral("cus_no")});
    if (const Result opened = reopen(rows, sql + QStringLiteral(" order by cus_type, cus_no"), values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

std::optional<QString> pickParty(QWidget *owner, const ReportInput &panel)
{
    // Any kind other than 廠商, blank included, makes the picker list customers.
    const QString type = panel.text(QStringLiteral("type")) == kSuppliers ? QStringLiteral("S") : QStringLiteral("C");
    // A cancelled pick yields std::nullopt.
    if (const std::optional<PickedParty> party = PartyPicker::pick(owner, type))
        return party->number;
    return std::nullopt;
}

// "對象別", then `more`, then the code lists, the period and the number range.
QList<ReportFilter> classifiedPartyFilters(const QList<ReportFilter> &more)
{
    // For the contact statistics, `more` is the talk list, so the order becomes 對象別, 洽談類別, the
    // code lists, the dates and the range.
    QList<ReportFilter> filters{listed("對象別", "type")};
    filters += more;
    filters +=
        {listed("客戶類別", "ctype"),
         listed("地區別", "area"),
         listed("行業別", "biz"),
         listed("客戶來源", "source"),
         ReportFilter(FilterRole::DateFrom, QStringLiteral("日期範圍"), QStringLiteral("date1")),
         ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")),
         ReportFilter(FilterRole::PickedFrom, QStringLiteral("客戶範圍"), QStringLiteral("cus1")).pickedWith(pickParty),
         ReportFilter(FilterRole::PickedTo, QStringLiteral("到"), QStringLiteral("cus2")).pickedWith(pickParty)};
    return filters;
}

QString text(const qdb::Dataset &rows, int row, const QString &field)
{
    // An empty field name reads nothing, which is how an entry such as customerQueryFields'
    // smsText is switched off.
    return field.isEmpty() ? QString() : rows.valueAt(row, field).toString();
}

} // namespace

ReportDefinition customerQueryDefinition()
{
    ReportDefinition d(QStringLiteral("chislist"), QStringLiteral("客戶查詢"), QStringLiteral("客戶資料查詢統計"));
    d.filters = {
        listed("對象別", "type"),
        ReportFilter(FilterRole::Text, QStringLiteral("連絡人"), QStringLiteral("att")),
        ReportFilter(FilterRole::Text, QStringLiteral("連絡人生日"), QStringLiteral("birth")),
        ReportFilter(FilterRole::Text, QStringLiteral("客戶名稱"), QStringLiteral("name")),
        ReportFilter(FilterRole::Text, QStringLiteral("客戶地址"), QStringLiteral("addr")),
        listed("客戶類別", "ctype"),
        listed("地區別", "area"),
        listed("行業別", "biz"),
        listed("客戶來源", "source").withNote(QStringLiteral("所有的欄位都可以輸入關鍵字交叉搜尋, 如不需要可以空白"))};
    d.columns = {
        {QStringLiteral("cus_no"), QStringLiteral("客戶編號"), 80},
        {QStringLiteral("cus_name"), QStringLiteral("客戶名稱"), 120},
        {QStringLiteral("cus_att"), QStringLiteral("聯絡人"), 70},
        {QStringLiteral("cus_tel1"), QStringLiteral("電話1"), 90},
        {QStringLiteral("cus_tel2"), QStringLiteral("電話2"), 90},
        {QStringLiteral("cus_fax"), QStringLiteral("傳真"), 90},
        {QStringLiteral("cus_moible"), QStringLiteral("手機"), 90},
        {QStringLiteral("cus_add"), QStringLiteral("地址"), 200},
        {QStringLiteral("cus_area"), QStringLiteral("地區別"), 70},
        {QStringLiteral("cus_biz"), QStringLiteral("行業別"), 70},
        {QStringLiteral("cus_ctype"), QStringLiteral("類別"), 70},
        {QStringLiteral("cus_source"), QStringLiteral("客戶來源"), 70},
        {QStringLiteral("cus_mail"), QStringLiteral("電子郵件"), 150},
        {QStringLiteral("cus_inv"), QStringLiteral("統編"), 80},
    };
    // All 14 columns are exported; in the order listed, G and H fall on 手機 and 地址, which are kept
    // as text.
    d.exportedColumns = 14;
    d.textColumns = QStringLiteral("G:H");
    d.workbookName = QStringLiteral("客戶資料.xls");
    d.csvName.clear();
    d.companySource.clear();
    d.askToPrint = false;
    d.run = runCustomerQuery;
    return d;
}

ReportDefinition contactStatisticsDefinition()
{
    ReportDefinition d(QStringLiteral("cushis"), QStringLiteral("洽談統計"), QStringLiteral("客戶洽談紀錄統計"));
    d.filters = classifiedPartyFilters({listed("洽談類別", "talk")});
    // The hidden 對象名稱1 column keeps the full name in the rows for contactStatisticsFields to read.
    // It sits last, after the 12 exported columns.
    d.columns = {
        {QStringLiteral("洽談日期"), QStringLiteral("洽談日期"), 80},
        {QStringLiteral("對象編號"), QStringLiteral("對象編號"), 80},
        {QStringLiteral("對象名稱"), QStringLiteral("對象名稱"), 120},
        {QStringLiteral("聯絡人"), QStringLiteral("聯絡人"), 70},
        {QStringLiteral("洽談類別"), QStringLiteral("洽談類別"), 70},
        {QStringLiteral("洽談內容"), QStringLiteral("洽談內容"), 240},
        {QStringLiteral("地區"), QStringLiteral("地區"), 70},
        {QStringLiteral("行業"), QStringLiteral("行業"), 70},
        {QStringLiteral("來源"), QStringLiteral("來源"), 70},
        {QStringLiteral("類別"), QStringLiteral("類別"), 70},
        {QStringLiteral("手機"), QStringLiteral("手機"), 90},
        {QStringLiteral("地址"), QStringLiteral("地址"), 200},
        ReportColumn(QStringLiteral("對象名稱1"), QStringLiteral("對象名稱1"), 120).hidden(),
    };
    d.exportedColumns = 12;
    // A and B fall on 洽談日期 and 對象編號.
    d.textColumns = QStringLiteral("A:B");
    d.workbookName = QStringLiteral("洽談紀錄.xls");
    d.csvName.clear();
    d.companySource.clear();
    d.askToPrint = false;
    d.run = runContactStatistics;
    return d;
}

ReportDefinition mailMergeDefinition()
{
    ReportDefinition d(QStringLiteral("custoword"), QStringLiteral("合併套印"), QStringLiteral("WORD 合併套印"));
    d.filters = classifiedPartyFilters({});
    d.columns = {
        {QStringLiteral("cus_no"), QStringLiteral("編號"), 79},
        {QStringLiteral("cus_fname"), QStringLiteral("公司名稱"), 169},
        {QStringLiteral("cus_name"), QStringLiteral("公司簡稱"), 73},
        {QStringLiteral("cus_att"), QStringLiteral("聯絡人"), 80},
        {QStringLiteral("cus_tel1"), QStringLiteral("電話1"), 123},
        {QStringLiteral("cus_tel2"), QStringLiteral("電話2"), 123},
        {QStringLiteral("cus_fax"), QStringLiteral("傳真"), 130},
        {QStringLiteral("cus_add"), QStringLiteral("地址"), 251},
        {QStringLiteral("cus_mail"), QStringLiteral("電子郵件"), 226},
        {QStringLiteral("cus_inv"), QStringLiteral("統編"), 116},
    };
    // No columns are exported and no workbook name is set, so this list only feeds the mail merge.
    d.exportedColumns = 0;
    d.csvName.clear();
    d.companySource.clear();
    d.askToPrint = false;
    d.run = runMailMergeQuery;
    return d;
}

HandOverFields customerQueryFields()
{
    // The values are positional: number, labelName, contact, address, labelPhone, smsName, mobile,
    // smsText. Messages go to cus_att at cus_moible, and the empty smsText leaves them without
    // text.
    return {
        QStringLiteral("cus_no"),   QStringLiteral("cus_name"), QStringLiteral("cus_att"),    QStringLiteral("cus_add"),
        QStringLiteral("cus_tel1"), QStringLiteral("cus_att"),  QStringLiteral("cus_moible"), QString()};
}

HandOverFields contactStatisticsFields()
{
    // Labels take the hidden full name 對象名稱1, and each message carries the talk's 洽談內容.
    return {QStringLiteral("對象編號"), QStringLiteral("對象名稱1"), QStringLiteral("聯絡人"),
            QStringLiteral("地址"),     QStringLiteral("手機"),      QStringLiteral("聯絡人"),
            QStringLiteral("手機"),     QStringLiteral("洽談內容")};
}

QList<PickedParty> labelParties(const qdb::Dataset &rows, const HandOverFields &fields)
{
    QList<PickedParty> parties;
    // An inactive dataset yields an empty list.
    if (!rows.isActive())
        return parties;
    // Rows are read by number from 1 through recordCount inclusive.
    for (int r = 1; r <= rows.recordCount(); ++r) {
        PickedParty p;
        p.number = text(rows, r, fields.number);
        p.fullName = text(rows, r, fields.labelName);
        p.contact = text(rows, r, fields.contact);
        p.address = text(rows, r, fields.address);
        p.phone1 = text(rows, r, fields.labelPhone);
        parties.append(p);
    }
    return parties;
}

QList<sms::Message> smsRecipients(const qdb::Dataset &rows, const HandOverFields &fields)
{
    QList<sms::Message> messages;
    if (!rows.isActive())
        return messages;
    for (int r = 1; r <= rows.recordCount(); ++r) {
        const QString mobile = text(rows, r, fields.mobile);
        // Rows without a mobile are skipped, so there can be fewer messages than rows; two talks
        // with one party still give two messages.
        if (mobile.isEmpty())
            continue;
        sms::Message m;
        m.name = text(rows, r, fields.smsName);
        m.mobile = mobile;
        m.text = text(rows, r, fields.smsText);
        messages.append(m);
    }
    return messages;
}

} // namespace quelt
