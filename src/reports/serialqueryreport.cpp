/*
 * Runs the serial number query in two modes and shows either mode in one window. Each run fills
 * this login's report1 scratch rows under its own key inside a transaction, then reopens the shown
 * dataset on them through showScratch. The definition's run picks the mode from the "mode" text,
 * which input adds only while the history button's click is running query. The last result's mode
 * is read back from its hidden fields, and that decides the exports, the document button and the
 * column widths.
 */
#include "reports/serialqueryreport.h"

#include "common/globals.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "reports/tradefilters.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(SerialQueryReport, "stocklist11");

namespace quelt {
namespace {

// The seven scratch columns both modes write; the in-stock mode fills only the first two.
const QStringList Fields{QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("P04"),
                         QStringLiteral("P05"), QStringLiteral("P06"), QStringLiteral("P07")};

// Reopens the shown rows on this run's scratch rows, selecting comp, type and account before P01
// to P07, in the given order. Only a failure carries a message.
ReportResult showScratch(qdb::Dataset &shown, const ScratchRows &scratch, const QString &order)
{
    if (const Result opened = reopen(shown,
                                     QStringLiteral("select comp, type, account, ") + Fields.join(u", ")
                                         + QStringLiteral(" from report1 where ") + scratch.ownerCondition()
                                         + QStringLiteral(" order by ") + order,
                                     scratch.ownerValues());
        !opened)
        return ReportResult::failed(opened.message());
    return {};
}

ReportResult runSerialsInStock(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    QString from = QStringLiteral("from stock_itemsn where comp = ?");
    QVariantList values{main_comp};
    addEqual(from, values, QStringLiteral("item_no"), in.text(QStringLiteral("itemno")));
    addEqual(from, values, QStringLiteral("stock_store"), in.filter.warehouse);
    // A serial counts as in stock when its signed quantities, within the product and warehouse
    // chosen, add up to more than 0. The serial filter plays no part here.
    from += QStringLiteral(" group by item_no, item_sn having sum(stock_num) > 0");
    ScratchRows scratch(db, QStringLiteral("report1"), QStringLiteral("序號"));
    qdb::Transaction transaction(db);
    // Clearing first drops the rows an earlier run left under this key. The clear, the insert and
    // the commit stop at the first failure and report the connection's last error.
    if (!scratch.clear()
        || !scratch.appendSelected({QStringLiteral("P01"), QStringLiteral("P02")}, QStringLiteral("item_no, item_sn"),
                                   from, values)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());
    ReportResult result = showScratch(shown, scratch, QStringLiteral("P01, P02"));
    // Hiding P03 to P07 is also how historyShown later tells this result apart from a history.
    result.hiddenFields = Fields.mid(2);
    result.titles = {{QStringLiteral("P01"), QStringLiteral("產品編號")},
                     {QStringLiteral("P02"), QStringLiteral("產品序號")}};
    return result;
}

ReportResult runSerialHistory(qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown)
{
    QString from =
        QStringLiteral("from stock_itemsn left join stock_m on (stock_m.stock_no = stock_itemsn.stock_no and "
                       "stock_m.stock_type = stock_itemsn.stock_type and stock_m.comp = stock_itemsn.comp) where "
                       "stock_itemsn.comp = ?");
    QVariantList values{main_comp};
    addEqual(from, values, QStringLiteral("stock_itemsn.item_no"), in.text(QStringLiteral("itemno")));
    addEqual(from, values, QStringLiteral("stock_itemsn.item_sn"), in.text(QStringLiteral("serial")));
    // A serial row without its header has no warehouse to match.
    addEqual(from, values, QStringLiteral("stock_m.stock_store"), in.filter.warehouse);
    ScratchRows scratch(db, QStringLiteral("report1"), QStringLiteral("序號異動"));
    qdb::Transaction transaction(db);
    // Each copied value is coalesced to '', so a serial row whose header is missing gets a blank
    // party code and name.
    if (!scratch.clear()
        || !scratch.appendSelected(
            Fields,
            QStringLiteral("coalesce(stock_itemsn.stock_date, ''), "
                           "coalesce(stock_itemsn.stock_type, ''), "
                           "coalesce(stock_itemsn.stock_no, ''), coalesce(stock_m.stock_ip, ''), "
                           "coalesce(stock_m.stock_name, ''), coalesce(stock_itemsn.item_no, ''), "
                           "coalesce(stock_itemsn.item_sn, '')"),
            from, values)
        || !transaction.commit())
        return ReportResult::failed(db.lastError());
    // Ordered by product and serial, then by date, kind and number, so the documents of each
    // serial stay together.
    ReportResult result = showScratch(shown, scratch, QStringLiteral("P06, P07, P01, P02, P03"));
    result.titles = {
        {QStringLiteral("P01"), QStringLiteral("單據日期")}, {QStringLiteral("P02"), QStringLiteral("單據類別")},
        {QStringLiteral("P03"), QStringLiteral("單據號碼")}, {QStringLiteral("P04"), QStringLiteral("對象編號")},
        {QStringLiteral("P05"), QStringLiteral("對象名稱")}, {QStringLiteral("P06"), QStringLiteral("產品編號")},
        {QStringLiteral("P07"), QStringLiteral("產品序號")}};
    return result;
}

} // namespace

ReportDefinition serialQueryDefinition()
{
    ReportDefinition d(QStringLiteral("stocklist11"), QStringLiteral("序號查詢"), QStringLiteral("序號庫存查詢"),
                       QStringLiteral("list11"));
    d.filters = {
        productFilter(QStringLiteral("itemno")),
        {FilterRole::Text, QStringLiteral("序號"), QStringLiteral("serial")},
        {FilterRole::Warehouse, QStringLiteral("倉庫"), QStringLiteral("store")},
    };
    // The run's titles replace these field-name titles in the grid.
    for (const QString &field : Fields)
        d.columns << ReportColumn(field, field, 100);
    // All seven columns export, though the exports are enabled only for a history.
    d.exportedColumns = int(Fields.size());
    d.textColumns = QStringLiteral("E:G");
    d.askToPrint = false;
    // The document button reads the kind from the current row's P02 and the number from its P03.
    d.documentKindField = QStringLiteral("P02");
    d.documentNumberField = QStringLiteral("P03");
    d.documentKinds = {QStringLiteral("銷貨"), QStringLiteral("銷貨退回"), QStringLiteral("進貨"),
                       QStringLiteral("進貨退回")};
    d.documentKeepsOpenEditor = true;
    // Any "mode" other than "history", including none at all, runs the in-stock query.
    d.run = [](qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown) {
        return in.text(QStringLiteral("mode")) == QLatin1String("history") ? runSerialHistory(db, in, shown)
                                                                           : runSerialsInStock(db, in, shown);
    };
    return d;
}

} // namespace quelt

SerialQueryReport::SerialQueryReport(QWidget *owner) : ReportWindow(quelt::serialQueryDefinition(), owner)
{
    queryButton()->setText(QStringLiteral("序號現存查詢"));
    m_historyButton = new QPushButton(QStringLiteral("序號異動查詢"), client());
    m_historyButton->setObjectName(QStringLiteral("historyButton"));
    // Index 1 puts the button right after the first item of the action row.
    actionRow()->insertWidget(1, m_historyButton);
    // The flag must be set before query() because the run reads input(). It is cleared afterwards
    // so that a plain 序號現存查詢 lists the stock again.
    connect(m_historyButton, &QPushButton::clicked, this, [this] {
        m_history = true;
        query();
        m_history = false;
    });
    updateActions();
}

quelt::ReportInput SerialQueryReport::input() const
{
    quelt::ReportInput in = ReportWindow::input();
    if (m_history)
        in.texts.insert(QStringLiteral("mode"), QStringLiteral("history"));
    return in;
}

bool SerialQueryReport::historyShown() const
{
    // A history run leaves hiddenFields empty, while the in-stock run hides P03.
    return rows() && !result().hiddenFields.contains(QStringLiteral("P03"));
}

void SerialQueryReport::updateActions()
{
    ReportWindow::updateActions();
    // The print button is disabled after the base pass on every update.
    toolbar()->printButton()->setEnabled(false); // it never prints
    for (QPushButton *b : {workbookButton(), csvButton(), openDocumentButton()})
        b->setEnabled(historyShown());
}

void SerialQueryReport::resultShown()
{
    // The history widths follow P01 to P07 in order; the in-stock view gives the product 150 and
    // the serial 200.
    static const int historyWidths[] = {80, 80, 100, 100, 200, 150, 200};
    for (int c = 0; c < 7; ++c)
        grid()->column(c).width = historyShown() ? historyWidths[c] : c == 0 ? 150 : 200;
}
