/*
 * Shows a read-only list of one product's document lines, with the statement chosen by the
 * request's kind. A request comes either from the hand-over globals (fromHandOver, used when the
 * window is opened by Name) or straight from the caller; showHistory first writes it back into
 * those globals, so both routes hold the same values. The constructor reads once: queryOf turns
 * the request into text with `?` and an ordered value list, and read opens the dataset, sets
 * display formats and lays out the columns. Price columns are hidden for manufacturing follow-ups,
 * and cost is shown only for "異動".
 */
#include "lookups/linehistorydialog.h"

#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

// Registered under the same Name the constructor gives the window.
QUELT_REGISTER_WINDOW(LineHistoryDialog, "showitem");

// Starts empty, and an empty value sends queryOf to the lists without a follow-up kind.
QString showitem_stock_type;

namespace {

// Every column is aliased, so both select lists give read() and the grid the same field names.
const char *const kSelect =
    "select stock_m.stock_date as stock_date, stock_m.stock_type as stock_type, stock_m.stock_no as stock_no,"
    " stock_item.item_no as item_no, stock_m.stock_cash as stock_cash, stock_m.stock_cash1 as stock_cash1,"
    " stock_item.item_q as item_q, stock_item.item_dis as item_dis, stock_item.item_p as item_p,"
    " stock_item.item_cost as item_cost";
// "異動" shows the party in the product's place.
const char *const kSelectMovements =
    "select stock_m.stock_date as stock_date, stock_m.stock_type as stock_type, stock_m.stock_no as stock_no,"
    " stock_m.stock_ip as item_no, stock_m.stock_cash as stock_cash, stock_m.stock_cash1 as stock_cash1,"
    " stock_item.item_q as item_q, stock_item.item_dis as item_dis, stock_item.item_p as item_p,"
    " stock_item.item_cost as item_cost";
// Number, kind and company must all agree, so a line meets only the head of its own kind and
// company.
const char *const kJoin = " from stock_item inner join stock_m on stock_m.stock_no = stock_item.stock_no"
                          " and stock_m.stock_type = stock_item.stock_type and stock_m.comp = stock_item.comp";

// Compares the kind with each UTF-16 literal in turn; an empty list gives false.
bool isOneOf(const QString &kind, std::initializer_list<const char16_t *> kinds)
{
    for (const char16_t *k : kinds) {
        if (kind == QString::fromUtf16(k))
            return true;
    }
    return false;
}

/// The query of a request: text with `?` and its values in order.
struct Query {
    QString sql;
    QVariantList values;
    bool withoutPrices = false; // the manufacturing lists
    bool withCost = false;      // "異動"
    // The condition and its value are appended together, so placeholders and values stay in the
    // same order; each condition passed here holds exactly one `?`.
    void add(const char *condition, const QString &value)
    {
        sql += QString::fromUtf8(condition);
        // An empty colour or size is '' (a null text would match nothing).
        values << (value.isNull() ? QStringLiteral("") : value);
    }
};

// Every branch binds main_comp first, then one value per add. For example, kind "銷貨" with item
// "A1" and party "C9" gives "... where stock_m.comp = ? and stock_item.item_no = ? and
// stock_m.stock_ip = ? order by ..." with values {main_comp, "A1", "C9"}.
Query queryOf(const LineHistoryRequest &r)
{
    Query q;
    const bool followUp = !r.followUpKind.isEmpty();
    // "異動" filters on the line's own company, dates and warehouse, takes every kind starting with
    // "銷", and sorts by date rather than by number.
    if (r.kind == QStringLiteral("異動")) {
        q.withCost = true;
        q.sql = QString::fromUtf8(kSelectMovements) + QString::fromUtf8(kJoin)
                + QStringLiteral(" where stock_item.comp = ? and stock_item.stock_type like '銷%'");
        q.values << main_comp;
        // Dates are bound as text; in the fixed "yyyy/mm/dd" form, text order is date order.
        if (!r.dateTo.isEmpty())
            q.add(" and stock_item.stock_date <= ?", r.dateTo);
        if (!r.dateFrom.isEmpty())
            q.add(" and stock_item.stock_date >= ?", r.dateFrom);
        if (!r.store.isEmpty())
            q.add(" and stock_item.stock_store = ?", r.store);
        q.add(" and stock_item.item_no = ?", r.itemNo);
        q.sql += QStringLiteral(" order by stock_m.stock_date desc, stock_m.stock_no desc");
        return q;
    }

    q.sql = QString::fromUtf8(kSelect) + QString::fromUtf8(kJoin) + QStringLiteral(" where stock_m.comp = ?");
    q.values << main_comp;
    // Lines of the follow-up kind whose source is this order; colour and size play no part here.
    if (followUp && isOneOf(r.kind, {u"代工", u"託工", u"製令"})) {
        q.withoutPrices = true;
        q.add(" and stock_item.item_no = ?", r.itemNo);
        q.add(" and stock_item.srec_no = ?", r.refNo);
        q.add(" and stock_m.stock_type = ?", r.followUpKind);
        q.add(" and stock_item.srec_type = ?", r.kind);
    } else if (r.kind == QStringLiteral("採購") || r.kind == QStringLiteral("訂購")
               || (!followUp && (r.kind == QStringLiteral("託工") || r.kind == QStringLiteral("代工")))) {
        // "採購" and "託工" are answered by "進貨" documents; "訂購" and "代工" by "銷貨" documents.
        const bool purchase = r.kind == QStringLiteral("採購") || r.kind == QStringLiteral("託工");
        q.add(" and stock_item.item_no = ?", r.itemNo);
        // Lines stored before empty colours were '' may hold null.
        q.add(" and coalesce(stock_item.item_sp, '') = ?", r.colour);
        q.add(" and coalesce(stock_item.item_sp1, '') = ?", r.size);
        q.add(" and stock_item.srec_no = ?", r.refNo);
        q.add(" and stock_m.stock_type = ?", purchase ? QStringLiteral("進貨") : QStringLiteral("銷貨"));
        q.add(" and stock_item.srec_type = ?", r.kind);
    } else if (r.kind == QStringLiteral("寄賣") || r.kind == QStringLiteral("託售")) {
        // Any document kind that names this consignment as its source.
        q.add(" and stock_item.item_no = ?", r.itemNo);
        q.add(" and stock_item.srec_no = ?", r.refNo);
        q.add(" and stock_item.srec_type = ?", r.kind);
    } else if (r.kind == QStringLiteral("銷貨")) {
        // Here refNo is matched against the head's party, not a source document, and the kind is
        // not restricted.
        q.add(" and stock_item.item_no = ?", r.itemNo);
        q.add(" and stock_m.stock_ip = ?", r.refNo);
    } else {
        // A kind without a list: the columns, no rows.
        q.sql += QStringLiteral(" and 1 = 0");
    }
    // Highest document number first, then the lines in their stored order within each document.
    q.sql += QStringLiteral(" order by stock_m.stock_no desc, stock_item.stock_sn");
    return q;
}

} // namespace

// Dates and warehouse stay empty, so an "異動" request made this way has neither a date condition
// nor a warehouse condition.
LineHistoryRequest LineHistoryRequest::fromHandOver()
{
    LineHistoryRequest r;
    r.kind = main_stock_type;
    r.itemNo = main_item_no;
    r.refNo = main_ref_no;
    r.colour = main_item_sp;
    r.size = main_item_sp1;
    r.followUpKind = showitem_stock_type;
    return r;
}

LineHistoryDialog::LineHistoryDialog(QWidget *owner) : LineHistoryDialog(owner, LineHistoryRequest::fromHandOver()) {}

LineHistoryDialog::LineHistoryDialog(QWidget *owner, const LineHistoryRequest &request)
    : SearchDialog(owner), m_lines(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("showitem"));
    setWindowTitle(QStringLiteral("單據查詢"));
    // The list is fixed by the request and read only once, so there is nothing to type or search.
    keywordEdit()->hide();
    searchButton()->hide();
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(m_list);
    m_lines.setName(QStringLiteral("lines"));
    read(request);
}

void LineHistoryDialog::showHistory(QWidget *owner, const LineHistoryRequest &request)
{
    // The date and warehouse fields have no hand-over variables and are passed only through the
    // request.
    main_stock_type = request.kind;
    main_item_no = request.itemNo;
    main_ref_no = request.refNo;
    main_item_sp = request.colour;
    main_item_sp1 = request.size;
    showitem_stock_type = request.followUpKind;
    LineHistoryDialog dialog(owner, request);
    qui::execModal(dialog);
}

// Finds the column by field name; a field without a column gives false.
bool LineHistoryDialog::columnShown(const QString &field) const
{
    qui::DBGrid *g = grid();
    for (int i = 0; i < g->gridColumnCount(); ++i) {
        if (g->gridColumn(i).fieldName == field)
            return g->gridColumn(i).visible;
    }
    return false;
}

void LineHistoryDialog::read(const LineHistoryRequest &request)
{
    const Query q = queryOf(request);
    m_lines.setSql(q.sql);
    m_lines.setParams(q.values);
    // The formats are set only when the open succeeds, but the columns below are set either way,
    // so the grid has its titles even when the read fails.
    if (qui::openOrReport(m_lines)) {
        m_lines.fieldByName(QStringLiteral("stock_cash1")).setDisplayFormat(QStringLiteral("0.00"));
        m_lines.fieldByName(QStringLiteral("item_q")).setDisplayFormat(main_qty_mask);
        m_lines.fieldByName(QStringLiteral("item_dis")).setDisplayFormat(QStringLiteral("0."));
        m_lines.fieldByName(QStringLiteral("item_p")).setDisplayFormat(main_price_mask);
        m_lines.fieldByName(QStringLiteral("item_cost")).setDisplayFormat(main_price_mask);
    }
    auto column = [](const char *field, const char *title, int width, bool visible = true) {
        qui::GridColumn c(QString::fromLatin1(field), QString::fromUtf8(title), width);
        c.visible = visible;
        return c;
    };
    // For example, a "製令" request with follow-up kind "領料" hides currency, rate, discount and
    // price, leaving kind, date, number and quantity.
    const bool prices = !q.withoutPrices;
    grid()->setColumns({column("stock_type", "單別", 70), column("stock_date", "日期", 80),
                        column("stock_no", "單號", 110), column("stock_cash", "幣別", 50, prices),
                        column("stock_cash1", "匯率", 50, prices), column("item_dis", "折數", 40, prices),
                        column("item_p", "單價", 80, prices), column("item_q", "數量", 70),
                        column("item_cost", "成本", 80, q.withCost)});
    grid()->setDataset(&m_lines);
}
