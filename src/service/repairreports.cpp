/*
 * Builds the definitions of three repair reports and the windows that show them. Each definition
 * supplies filters, columns and a run callback. The callback assembles a statement over the
 * company's orders, appending each condition's text together with its placeholder value so the two
 * stay in the same order, then opens the given dataset on it. The accounts report also sums three
 * amounts per run and hands the layout two per-order detail statements. Its window shows those
 * sums in three read-only boxes when a result is shown.
 */
#include "service/repairreports.h"
#include "common/likepattern.h"

#include <QLabel>

#include "common/globals.h"
#include "common/numfmt.h"
#include "master/partypicker.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"
#include "service/repairorder.h"
#include "shell/windowregistry.h"

// Each window class is registered under the same name its definition passes as its first argument.
QUELT_REGISTER_WINDOW(RepairItemReport, "serlist1");
QUELT_REGISTER_WINDOW(RepairProgressReport, "serlist2");
QUELT_REGISTER_WINDOW(RepairAccountsReport, "serlist3");

namespace quelt::repair {

namespace {

// The two order dates, each bound only when given.
QList<ReportFilter> dateFilters()
{
    // The keys "date1" and "date2" are the ones addOrderDates reads back from the input.
    return {ReportFilter(FilterRole::DateFrom, QStringLiteral("期間從"), QStringLiteral("date1")),
            ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2"))};
}

void addOrderDates(QString &sql, QVariantList &values, const ReportInput &in)
{
    // Both dates bound service_m.ser_date, so all three reports filter on the order's date rather
    // than on any item or log row.
    addRange(sql, values, QStringLiteral("service_m.ser_date"), in.date(QStringLiteral("date1")),
             in.date(QStringLiteral("date2")));
}

// A listed row opens its order in the repair order editor, an open editor
// only brought forward.
void opensOrders(ReportDefinition &d, int exported)
{
    // The document kind and number are read from the row's "stock_type" and "ser_no" fields. Every
    // statement below selects kKindColumn, so the hidden "stock_type" column added at the end has
    // a value. In each call the exported count equals the number of columns listed before the
    // hidden ones: 12, 12 and 15.
    d.companySource = QStringLiteral("frDBDataSet0");
    d.exportedColumns = exported;
    d.printFromStart = true;
    d.documentKindField = QStringLiteral("stock_type");
    d.documentNumberField = QStringLiteral("ser_no");
    d.documentKinds = {kRepairKind};
    d.documentKeepsOpenEditor = true;
    d.columns << ReportColumn(QStringLiteral("stock_type"), QStringLiteral("單別"), 40).hidden();
}

ReportResult open(qdb::Dataset &rows, const QString &sql, const QVariantList &values)
{
    // Turns the dataset's Result into a report result: a failure carries its message, and success
    // returns a default ReportResult.
    if (const Result opened = reopen(rows, sql, values); !opened)
        return ReportResult::failed(opened.message());
    return {};
}

// The kind of the listed orders' documents, for "調閱單據".
const QString kKindColumn = QStringLiteral("'維修' as stock_type");

} // namespace

ReportDefinition repairItemDefinition()
{
    ReportDefinition d(QStringLiteral("serlist1"), QStringLiteral("維修統計"), QStringLiteral("維修類別統計"),
                       QStringLiteral("slist1"));
    d.filters = dateFilters();
    // The category list is drawn from the company's service catalogue, one entry per distinct
    // item_cat, sorted.
    d.filters << ReportFilter(FilterRole::Listed, QStringLiteral("服務類別"), QStringLiteral("stype"))
                     .listing(QStringLiteral("select distinct item_cat from service_list where comp = ?"
                                             " order by item_cat"))
              << productFilter(QStringLiteral("itemno"));
    // One row per charged service line, so an order with three charges appears three times.
    d.columns = {{QStringLiteral("ser_no"), QStringLiteral("維修單號"), 100},
                 {QStringLiteral("ser_date"), QStringLiteral("維修日期"), 80},
                 {QStringLiteral("ser_name"), QStringLiteral("客戶名稱"), 140},
                 {QStringLiteral("ser_ip"), QStringLiteral("客戶編號"), 80},
                 {QStringLiteral("ser_att"), QStringLiteral("聯絡人"), 70},
                 {QStringLiteral("ser_tel1"), QStringLiteral("連絡電話"), 90},
                 {QStringLiteral("item_cat"), QStringLiteral("維修類別"), 90},
                 {QStringLiteral("item_name"), QStringLiteral("維修項目"), 140},
                 {QStringLiteral("item_p"), QStringLiteral("維修費用"), 80, ColumnType::Amount},
                 {QStringLiteral("ser_itemno"), QStringLiteral("產品編號"), 90},
                 {QStringLiteral("ser_itemname"), QStringLiteral("產品名稱"), 140},
                 {QStringLiteral("ser_itemsn"), QStringLiteral("產品序號"), 90}};
    opensOrders(d, 12);
    // In spreadsheet letters, J and K are the tenth and eleventh columns: the product number and
    // name.
    d.textColumns = QStringLiteral("J:K");
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) {
        // service_item and service_m are joined on both ser_no and comp, so one company's rows
        // never pair with another company's order of the same number.
        QString sql =
            QStringLiteral("select service_m.ser_no as ser_no, service_m.ser_date as ser_date, ser_name, ser_ip,"
                           " ser_att, ser_tel1, item_cat, item_name, item_p, ser_itemno, ser_itemname, ser_itemsn, ")
            + kKindColumn
            + QStringLiteral(" from service_item inner join service_m on (service_m.ser_no ="
                             " service_item.ser_no and service_m.comp = service_item.comp)"
                             " where service_m.comp = ?");
        // main_comp is the first value because "service_m.comp = ?" is the first placeholder; each
        // later add call appends its text and value together to keep that pairing.
        QVariantList values{main_comp};
        addOrderDates(sql, values, in);
        addEqual(sql, values, QStringLiteral("item_cat"), in.text(QStringLiteral("stype")));
        addEqual(sql, values, QStringLiteral("ser_itemno"), in.text(QStringLiteral("itemno")));
        // Sorting by order number, then sn, keeps each order's charges together in their entry
        // order.
        sql += QStringLiteral(" order by service_m.ser_no, service_item.sn");
        return open(rows, sql, values);
    };
    return d;
}

ReportDefinition repairProgressDefinition()
{
    ReportDefinition d(QStringLiteral("serlist2"), QStringLiteral("維修進度"), QStringLiteral("維修狀況查詢"),
                       QStringLiteral("slist2"));
    d.filters = dateFilters();
    // States come from the company's catalogue rows of type 'service', with no sort given in the
    // statement.
    d.filters << ReportFilter(FilterRole::Listed, QStringLiteral("處理狀況"), QStringLiteral("stype"))
                     .listing(QStringLiteral("select cat_name from catlog where cat_type = 'service' and comp = ?"))
              << productFilter(QStringLiteral("itemno"))
              << ReportFilter(FilterRole::Text, QStringLiteral("產品序號"), QStringLiteral("serial"));
    d.columns = {{QStringLiteral("ser_no"), QStringLiteral("維修單號"), 100},
                 {QStringLiteral("ser_date"), QStringLiteral("維修日期"), 80},
                 {QStringLiteral("ser_itemno"), QStringLiteral("產品編號"), 90},
                 {QStringLiteral("ser_itemname"), QStringLiteral("產品名稱"), 140},
                 {QStringLiteral("ser_itemsn"), QStringLiteral("產品序號"), 90},
                 {QStringLiteral("item_state"), QStringLiteral("處理狀況"), 90},
                 {QStringLiteral("item_memo"), QStringLiteral("維修內容"), 200},
                 {QStringLiteral("item_user"), QStringLiteral("處理人員"), 80},
                 {QStringLiteral("ser_ip"), QStringLiteral("客戶編號"), 80},
                 {QStringLiteral("ser_att"), QStringLiteral("聯絡人"), 70},
                 {QStringLiteral("ser_tel1"), QStringLiteral("連絡電話"), 90},
                 {QStringLiteral("ser_mail"), QStringLiteral("電子郵件"), 140}};
    opensOrders(d, 12);
    // ser_name is appended after the hidden kind column, so it sits beyond the 12 exported
    // columns.
    d.columns << ReportColumn(QStringLiteral("ser_name"), QStringLiteral("客戶名稱"), 140).hidden();
    // C and D are the third and fourth columns, here the product number and name, the same fields
    // as J:K in the first report.
    d.textColumns = QStringLiteral("C:D");
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) {
        QString sql = QStringLiteral("select service_m.ser_no as ser_no, service_m.ser_date as ser_date, ser_itemno,"
                                     " ser_itemname, ser_itemsn, item_state, item_memo, item_user, ser_ip, ser_att,"
                                     " ser_tel1, ser_mail, ser_name, ")
                      + kKindColumn
                      + QStringLiteral(" from service_his inner join service_m on (service_m.ser_no ="
                                       " service_his.ser_no and service_m.comp = service_his.comp)"
                                       " where service_m.comp = ?");
        QVariantList values{main_comp};
        addOrderDates(sql, values, in);
        addEqual(sql, values, QStringLiteral("item_state"), in.text(QStringLiteral("stype")));
        // The serial condition is added only when the box is not empty. The statement names '!' as
        // the LIKE escape character, and the pattern from literalContainsPattern is read under
        // that escape.
        if (const QString serial = in.text(QStringLiteral("serial")); !serial.isEmpty()) {
            sql += QStringLiteral(" and ser_itemsn like ? escape '!'");
            values << literalContainsPattern(serial);
        }
        // The product condition comes after the serial one, and its value is appended after the
        // serial pattern, matching the placeholder order.
        addEqual(sql, values, QStringLiteral("ser_itemno"), in.text(QStringLiteral("itemno")));
        sql += QStringLiteral(" order by service_m.ser_no, service_his.sn");
        return open(rows, sql, values);
    };
    return d;
}

ReportDefinition repairAccountsDefinition()
{
    ReportDefinition d(QStringLiteral("serlist3"), QStringLiteral("維修帳款查詢"), QStringLiteral("維修帳款查詢"),
                       QStringLiteral("slist3"));
    // Leaving the customer search empties the box.
    const CodePicker pickCustomer = [](QWidget *owner, const ReportInput &) -> std::optional<QString> {
        // The picker is asked for parties of kind "C". The lambda never returns std::nullopt, only
        // a number or an empty string.
        const std::optional<PickedParty> party = PartyPicker::pick(owner, QStringLiteral("C"));
        return party ? party->number : QString();
    };
    d.filters = dateFilters();
    d.filters << ReportFilter(FilterRole::PickedFrom, QStringLiteral("客戶編號"), QStringLiteral("cusno"))
                     .pickedWith(pickCustomer)
              << ReportFilter(FilterRole::Check, QStringLiteral("列印明細"), QStringLiteral("detail"));
    d.columns = {{QStringLiteral("ser_date"), QStringLiteral("日期"), 80},
                 {QStringLiteral("ser_no"), QStringLiteral("單號"), 100},
                 {QStringLiteral("ser_ip"), QStringLiteral("客戶編號"), 80},
                 {QStringLiteral("ser_name"), QStringLiteral("客戶名稱"), 140},
                 {QStringLiteral("ser_att"), QStringLiteral("聯絡人"), 70},
                 {QStringLiteral("ser_tel1"), QStringLiteral("電話"), 90},
                 {QStringLiteral("ser_invtype"), QStringLiteral("稅別"), 50},
                 {QStringLiteral("ser_sum"), QStringLiteral("合計"), 80, ColumnType::Amount},
                 {QStringLiteral("ser_text"), QStringLiteral("稅金"), 70, ColumnType::Amount},
                 {QStringLiteral("ser_total"), QStringLiteral("總計"), 80, ColumnType::Amount},
                 {QStringLiteral("ser_re"), QStringLiteral("已收金額"), 80, ColumnType::Amount},
                 {QStringLiteral("ser_ar"), QStringLiteral("未收金額"), 80, ColumnType::Amount},
                 {QStringLiteral("ser_itemno"), QStringLiteral("產品編號"), 90},
                 {QStringLiteral("ser_itemname"), QStringLiteral("產品名稱"), 140},
                 {QStringLiteral("ser_itemsn"), QStringLiteral("序號"), 90}};
    opensOrders(d, 15);
    // M and N, the thirteenth and fourteenth columns, are again the product number and name.
    d.textColumns = QStringLiteral("M:N");
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) {
        // service_m.* supplies every order field, including ser_ar, ser_re and ser_total, which
        // the totals below read.
        QString sql = QStringLiteral("select service_m.*, ") + kKindColumn
                      + QStringLiteral(" from service_m where service_m.comp = ?");
        QVariantList values{main_comp};
        addOrderDates(sql, values, in);
        addEqual(sql, values, QStringLiteral("ser_ip"), in.text(QStringLiteral("cusno")));
        sql += QStringLiteral(" order by service_m.ser_no");
        // The sums are taken only once the dataset has opened; a failure returns before any totals
        // or print sources are set.
        ReportResult result = open(rows, sql, values);
        if (!result.ok())
            return result;
        // Each amount whole, halves to even, before it is summed.
        double open = 0, received = 0, total = 0;
        // Rows are addressed from 1 to recordCount. With halves rounding to even, amounts 2.5 and
        // 0.5 add up to 2 rather than 3.
        for (int row = 1; row <= rows.recordCount(); ++row) {
            open += roundHalfEven(rows.valueAt(row, QStringLiteral("ser_ar")).toDouble());
            received += roundHalfEven(rows.valueAt(row, QStringLiteral("ser_re")).toDouble());
            total += roundHalfEven(rows.valueAt(row, QStringLiteral("ser_total")).toDouble());
        }
        // These keys are read back by resultShown in the window below and are copied into the
        // layout's variables.
        result.totals = {
            {QStringLiteral("num1"), open}, {QStringLiteral("num2"), received}, {QStringLiteral("num3"), total}};
        // Each total becomes text with no decimals, so 1234.0 is passed as "1234".
        for (auto t = result.totals.cbegin(); t != result.totals.cend(); ++t)
            result.variables.insert(t.key(), QString::number(t.value(), 'f', 0));
        // The current order's parts and services, as the layout walks the orders.
        result.printSources.push_back(
            {QStringLiteral("frDBDataSet2"),
             QStringLiteral("select * from stock_item where comp = ? and stock_type = ? and stock_no = ?"
                            " order by stock_sn"),
             {main_comp, kRepairKind},
             QStringLiteral("ser_no")});
        // Like the parts source above, this source gives fewer values than its statement has
        // placeholders. The remaining one is the order number, tied to the listed order's "ser_no"
        // field named last.
        result.printSources.push_back(
            {QStringLiteral("frDBDataSet3"),
             QStringLiteral("select * from service_item where comp = ? and ser_no = ? order by sn"),
             {main_comp},
             QStringLiteral("ser_no")});
        return result;
    };
    return d;
}

} // namespace quelt::repair

// Each window is built from its definition; only the accounts window adds anything more.
RepairItemReport::RepairItemReport(QWidget *owner) : ReportWindow(quelt::repair::repairItemDefinition(), owner) {}

RepairProgressReport::RepairProgressReport(QWidget *owner)
    : ReportWindow(quelt::repair::repairProgressDefinition(), owner)
{}

RepairAccountsReport::RepairAccountsReport(QWidget *owner)
    : ReportWindow(quelt::repair::repairAccountsDefinition(), owner)
{
    // Each box starts at "0", is read-only and sits after its caption on the action row; the box
    // and its caption are both parented to client().
    auto box = [this](const QString &caption, const char *name) {
        auto *e = new QLineEdit(QStringLiteral("0"), client());
        // The object names match the accessor names, so the boxes can also be found by name.
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        actionRow()->addWidget(new QLabel(caption, client()));
        actionRow()->addWidget(e);
        return e;
    };
    m_openTotal = box(QStringLiteral("總未收金額"), "openTotalEdit");
    m_receivedTotal = box(QStringLiteral("已收金額"), "receivedTotalEdit");
    m_total = box(QStringLiteral("總金額"), "totalEdit");
}

void RepairAccountsReport::resultShown()
{
    // A missing key reads as 0, so a result without totals shows "0" in every box. Values are
    // formatted without decimals, as the layout variables are.
    const QHash<QString, double> &totals = result().totals;
    m_openTotal->setText(QString::number(totals.value(QStringLiteral("num1")), 'f', 0));
    m_receivedTotal->setText(QString::number(totals.value(QStringLiteral("num2")), 'f', 0));
    m_total->setText(QString::number(totals.value(QStringLiteral("num3")), 'f', 0));
}
