/*
 * Turns shop order sheets into per-login scratch rows in report1, turns those rows into trade
 * documents, and writes courier data onto existing documents from a shipping sheet. Loading maps
 * the title row to the fifteen scratch columns through the layout's TitleMapping, checks each cell
 * against its column width and marks unknown products. The rows are written through ScratchWriter,
 * which deletes the owner's rows and inserts the new ones in one transaction. transferOrders reads
 * the rows back in load order, groups them by order number and checks every number and width
 * before writing. It then builds, for each order whose number is not already used, a header from
 * the order's first row and the party record, one line per row and the totals. loadShippingSheet
 * and applyShippingNumbers use the same scratch table, with P11 and P12 carrying the courier
 * number and the shipping method.
 */
#include "imports/sheetimport.h"

#include <QHash>

#include "common/columnwidths.h"
#include "common/dockind.h"
#include "common/globals.h"
#include "common/linerules.h"
#include "common/numfmt.h"
#include "common/valuehead.h"
#include "documents/documentsession.h"
#include "imports/importrules.h"
#include "platform/db/connection.h"
#include "platform/db/rowinserter.h"
#include "platform/office/sheetreader.h"

#include <array>
#include <tuple>
#include <vector>

namespace quelt {
namespace {

// This is the one title that every layout and the shipping sheet require.
const QString kOrderNumberTitle = QStringLiteral("訂單編號");

Result noOrderColumn()
{
    return Result::refused(QStringLiteral("工作表沒有「訂單編號」欄位，無法匯入!"));
}

// The sheet column of the order numbers; refused when it has none.
Result findOrderColumn(const qoffice::Sheet &sheet, int *column)
{
    *column = sheet.columnOf(kOrderNumberTitle);
    // Sheet columns are 1-based, so 0 means the title was not found.
    if (*column == 0)
        return noOrderColumn();
    return {};
}

// The scratch columns P01 .. P15, 0-based.
using ScratchRow = std::array<QString, 15>;
// The enumerators index ScratchRow in P order: OrderNo is 0 for P01, and Check is 14 for P15. The
// dialog's grid uses the same columns, for example PostCode P10 and Date P13.
enum Column {
    OrderNo,
    Phone,
    Name,
    Address,
    Item,
    Quantity,
    Subtotal,
    Colour,
    Memo,
    PostCode,
    Size,
    Invoice,
    Date,
    Freight,
    Check
};

// Gives a scratch column's sheet title in each layout. A nullptr title means the column stays
// empty in that layout: Yahoo has no size, invoice, date or freight, and the web shop has no
// postal code.
struct TitleMapping {
    Column column;
    const char *webShop; // nullptr: not read
    const char *yahoo;
};

// OrderNo is not listed because titles() sets it first and requires it. Check has no sheet source
// and is filled only by the product lookup.
const TitleMapping kOrderTitles[] = {
    {Phone, "收件人行動電話", "收件人手機"},
    {Name, "收件人姓名", "收件人姓名"},
    {Address, "收件人地址", "收件人地址"},
    {Item, "產品編號", "供應商料號"},
    {Quantity, "數量", "數量"},
    {Subtotal, "單價", "成本小計"},
    {Colour, "顏色", "商品屬性"},
    {Memo, "備註", "購物車備註"},
    {PostCode, nullptr, "收件人郵遞區號"},
    {Size, "尺寸", nullptr},
    {Invoice, "發票號碼", nullptr},
    {Date, "出貨日期", nullptr},
    {Freight, "運費", nullptr},
};

// The order here is the Column order, so a select from report1 gives values indexable by Column.
// Splitting on ", " also gives the inserter its column names.
const QString kScratchColumns = QStringLiteral("P01, P02, P03, P04, P05, P06, P07, P08, P09, P10, P11, P12, P13, "
                                               "P14, P15");

// The width of a scratch column (0-based), looked up once: a load asks it
// of every cell.
int scratchWidth(size_t column)
{
    // Built on the first call from report1's widths. arg(c + 1, 2, 10, '0') gives "P01" for c = 0
    // and "P15" for c = 14.
    static const std::array<int, 15> widths = [] {
        std::array<int, 15> w{};
        for (size_t c = 0; c < w.size(); ++c)
            w[c] = columnWidth(u"report1", QStringLiteral("P%1").arg(c + 1, 2, 10, QLatin1Char('0')));
        return w;
    }();
    // std::array::at throws std::out_of_range for a column of 15 or more.
    return widths.at(column);
}

// Refused when the text of a sheet cell is longer than the scratch column
// it goes to, naming the sheet row and the column's title.
Result fitScratch(const QString &text, size_t column, int sheetRow, const QString &title)
{
    const int width = scratchWidth(column);
    if (fitsWidth(text, width))
        return {};
    // The place is named as the sheet row and title, for example "第 3 列的數量" for a quantity cell on
    // sheet row 3.
    return Result::refused(tooLongMessage(QStringLiteral("第 %1 列的%2").arg(sheetRow).arg(title), text, width));
}

Result dataRefusal(qdb::Connection &conn)
{
    return Result::refused(conn.lastError());
}

// Replaces the owner's scratch rows with rows written as they come, many a
// statement, in one transaction: a failure (or a writer never committed)
// keeps the old rows.
class ScratchWriter {
public:
    // The insert columns are the four owner columns followed by P01..P15, matching the layout add
    // gives m_values. The owner's old rows are deleted in the constructor, inside the transaction
    // just opened; a failed delete is remembered and makes every later add and commit refuse.
    ScratchWriter(qdb::Connection &conn, const ScratchOwner &owner)
        : m_conn(conn), m_owner(owner), m_transaction(conn),
          m_rows(conn, QStringLiteral("report1"),
                 QStringList{QStringLiteral("comp"), QStringLiteral("account"), QStringLiteral("login_host"),
                             QStringLiteral("type")}
                     + kScratchColumns.split(QStringLiteral(", ")))
    {
        m_cleared = conn.exec(QStringLiteral("delete from report1 where ") + scratchCondition(), owner.values());
        if (!m_cleared)
            m_error = conn.lastError();
    }

    bool add(const ScratchRow &row)
    {
        if (!m_cleared)
            return false;
        // The owner's values stay; the row's columns follow them.
        if (m_values.isEmpty())
            m_values = m_owner.values() + QVariantList(qsizetype(row.size()));
        // With four owner values and 15 columns, first is 19 − 15 = 4.
        const qsizetype first = m_values.size() - qsizetype(row.size());
        for (size_t c = 0; c < row.size(); ++c)
            m_values[first + qsizetype(c)] = emptyText(row[c]);
        if (m_rows.add(m_values))
            return true;
        m_error = m_rows.lastError();
        return false;
    }

    Result commit(int *loaded)
    {
        // The checks run in this order: delete failure, then writing what the inserter still
        // holds, then the commit. The loaded count is set only after all three succeed.
        if (!m_cleared)
            return Result::refused(m_error);
        if (!m_rows.flush())
            return Result::refused(m_rows.lastError());
        if (!m_transaction.commit())
            return dataRefusal(m_conn);
        if (loaded)
            *loaded = m_rows.written();
        return {};
    }
    QString error() const { return m_error; }

private:
    qdb::Connection &m_conn;
    const ScratchOwner &m_owner;
    qdb::Transaction m_transaction;
    qdb::RowInserter m_rows;
    QVariantList m_values; // of the row being added
    bool m_cleared = false;
    QString m_error;
};

// Stops at the first row that fails, leaving the writer uncommitted.
Result replaceScratch(qdb::Connection &conn, const ScratchOwner &owner, const std::vector<ScratchRow> &rows,
                      int *loaded)
{
    ScratchWriter writer(conn, owner);
    for (const ScratchRow &row : rows)
        if (!writer.add(row))
            return Result::refused(writer.error());
    return writer.commit(loaded);
}

// The text of a row's cell at a 1-based column.
QString cellText(const QList<qoffice::SheetCell> &cells, int column)
{
    // Looks the cell up by its column number rather than by its position in the list, then trims
    // it.
    return qoffice::cellText(qoffice::rowValue(cells, column)).trimmed();
}

// Turns the rows of an order sheet into scratch rows by the titles of its
// first row and the layout.
class OrderSheetRows {
public:
    // The day is held as yyyy/MM/dd text, the same form that transferOrders writes into the
    // documents.
    OrderSheetRows(qdb::Connection &conn, const ScratchOwner &owner, const QString &layoutWord, const QDate &today)
        : m_layout(orderSheetLayout(layoutWord)), m_today(today.toString(QStringLiteral("yyyy/MM/dd"))),
          m_products(conn, owner.comp)
    {}

    // The columns, from the title row; refused without an order number.
    Result titles(const QList<qoffice::SheetCell> &titleRow)
    {
        // Compares trimmed cell text exactly. The first matching cell in the row's order wins, and
        // 0 means the title is absent.
        const auto columnOf = [&titleRow](const QString &title) {
            for (const qoffice::SheetCell &cell : titleRow)
                if (qoffice::cellText(cell.value).trimmed() == title)
                    return cell.column;
            return 0;
        };
        m_orderColumn = columnOf(kOrderNumberTitle);
        if (m_orderColumn == 0)
            return noOrderColumn();
        // Sourcing OrderNo makes translate check the order number's width too.
        m_source[OrderNo] = m_orderColumn;
        m_titles[OrderNo] = kOrderNumberTitle;
        for (const TitleMapping &m : kOrderTitles) {
            // The number-only layout maps no titles, so only the order number is read and every
            // other column stays empty.
            const char *title = m_layout == OrderSheetLayout::WebShop ? m.webShop
                                : m_layout == OrderSheetLayout::Yahoo ? m.yahoo
                                                                      : nullptr;
            if (title) {
                m_titles[m.column] = QString::fromUtf8(title);
                // A mapped title that the sheet lacks leaves its source at 0, so the column stays
                // empty and is not width-checked.
                m_source[m.column] = columnOf(m_titles[m.column]);
            }
        }
        return {};
    }

    // The data row `sheetRow` as a scratch row into `row`; false when the row
    // has no order number. Refused when a cell is longer than its scratch
    // column or a product cannot be looked up.
    Result translate(const QList<qoffice::SheetCell> &cells, int sheetRow, ScratchRow *row, bool *kept)
    {
        *kept = false;
        (*row)[OrderNo] = cellText(cells, m_orderColumn);
        // A row without an order number is skipped, not refused. The caller writes nothing for it
        // because kept stays false.
        if ((*row)[OrderNo].isEmpty())
            return {};
        // Starts at 1 because OrderNo is already filled. Unsourced columns, including Check, are
        // set empty here.
        for (size_t c = 1; c < m_source.size(); ++c)
            (*row)[c] = m_source[c] > 0 ? cellText(cells, m_source[c]) : QString();
        // Only sourced columns are checked; the Yahoo date and the check mark set below are not.
        for (size_t c = 0; c < m_source.size(); ++c)
            if (m_source[c] > 0)
                if (Result fits = fitScratch((*row)[c], c, sheetRow, m_titles[c]); !fits)
                    return fits;
        // Yahoo sheets have no shipping date title, so their rows take the load day.
        if (m_layout == OrderSheetLayout::Yahoo)
            (*row)[Date] = m_today;
        // A product that is simply not found is marked, and the row is still kept. Only a failed
        // lookup refuses the load. A found product leaves Check empty, because the copy loop above
        // cleared it.
        if (!m_products.find((*row)[Item])) {
            if (m_products.failed())
                return Result::refused(m_products.error());
            (*row)[Check] = kUnknownProductMark;
        }
        *kept = true;
        return {};
    }

private:
    OrderSheetLayout m_layout;
    QString m_today;
    ImportProductCache m_products;
    int m_orderColumn = 0;
    std::array<int, 15> m_source{};     // the sheet column of each scratch column (0: none)
    std::array<QString, 15> m_titles{}; // and its title
};

// A sheet's number as text: blanks and thousands separators allowed.
bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = typedNumber(text, &ok, true);
    return ok;
}

struct Order {
    // A copy of rows.front(); the document header is taken from it.
    ScratchRow first; // the order's first row: its header values
    std::vector<ScratchRow> rows;
};

// The delivery address of an order: its address after the postal code of
// its last row, when that has one.
QString deliveryAddress(const Order &order)
{
    // Every Order is created with its first row, so rows.back() always exists. For example, postal
    // code "100" and address "X" give "(100)X".
    const QString &postCode = order.rows.back()[PostCode];
    const QString &address = order.first[Address];
    return postCode.isEmpty() ? address : QStringLiteral("(") + postCode + QStringLiteral(")") + address;
}

// Refused when `value`, written to `table`.`column` for the scratch row
// `row`, is longer than that column.
Result fitDocument(const ScratchRow &row, const char *what, QStringView table, const char *column, const QString &value)
{
    // The width is looked up in the document table, not in the scratch table, because the value is
    // checked against where it will be written.
    const int width = columnWidth(table, QString::fromLatin1(column));
    if (fitsWidth(value, width))
        return {};
    // The message ends with "沒有轉入任何單據" because every check runs before the first document is
    // written.
    return Result::refused(
        tooLongMessage(QStringLiteral("訂單號碼 %1 的%2").arg(valueHead(row[OrderNo]), QString::fromUtf8(what)), value,
                       width, QStringLiteral("沒有轉入任何單據")));
}

} // namespace

ScratchOwner ScratchOwner::login()
{
    return {main_comp, main_user_no, main_user_computer};
}

QVariantList ScratchOwner::values() const
{
    // The order matches the placeholders of scratchCondition. The fixed kSheetImportKey fills
    // type, so only rows of that type for this login are read or replaced.
    return {emptyText(comp), emptyText(user), emptyText(host), kSheetImportKey};
}

QString scratchCondition()
{
    return QStringLiteral("comp = ? and account = ? and login_host = ? and type = ?");
}

Result readImportSheet(const QString &path, qoffice::Sheet *sheet)
{
    // Only the worksheet named "sheet1" is read.
    const qoffice::Result read = qoffice::readSheet(path, QStringLiteral("sheet1"), sheet);
    if (!read.ok)
        return Result::refused(read.error);
    int orderColumn = 0;
    // The column found is discarded; the call only confirms that the order number title is
    // present.
    return findOrderColumn(*sheet, &orderColumn);
}

OrderSheetLayout orderSheetLayout(const QString &word)
{
    // The comparison is exact and case-sensitive, so "yahoo" falls through to the number-only
    // layout.
    if (word == QLatin1String("YAHOO"))
        return OrderSheetLayout::Yahoo;
    if (word == QStringLiteral("網站"))
        return OrderSheetLayout::WebShop;
    return OrderSheetLayout::NumberOnly;
}

Result loadOrderSheet(qdb::Connection &conn, const ScratchOwner &owner, const qoffice::Sheet &sheet,
                      const QString &layoutWord, const QDate &today, int *loaded)
{
    OrderSheetRows translation(conn, owner, layoutWord, today);
    // The titles are checked before the writer exists, so a sheet without the order column never
    // runs the delete. An empty sheet gives an empty title row and is refused.
    if (Result titled = translation.titles(sheet.rows.value(0)); !titled)
        return titled;
    ScratchWriter writer(conn, owner);
    ScratchRow row;
    // Index 0 is the title row. Messages name sheet row r + 1, so index 1 is reported as row 2.
    for (int r = 1; r < sheet.rowCount(); ++r) {
        bool kept = false;
        if (Result translated = translation.translate(sheet.rows.at(r), r + 1, &row, &kept); !translated)
            return translated;
        if (kept && !writer.add(row))
            return Result::refused(writer.error());
    }
    return writer.commit(loaded);
}

Result loadOrderSheetFile(qdb::Connection &conn, const ScratchOwner &owner, const QString &path,
                          const QString &layoutWord, const QDate &today, int *loaded)
{
    // Unlike loadOrderSheet, the writer is created before reading, so the delete runs even when
    // the titles are then refused; it is not committed in that case.
    OrderSheetRows translation(conn, owner, layoutWord, today);
    ScratchWriter writer(conn, owner);
    bool titled = false;
    Result refusal;
    ScratchRow row;
    const qoffice::Result read =
        qoffice::readSheetRows(path, QStringLiteral("sheet1"), [&](int number, const QList<qoffice::SheetCell> &cells) {
            if (!titled) {
                titled = true;
                // If the first row delivered is not sheet row 1, the title row counts as missing.
                refusal = number == 1 ? translation.titles(cells) : noOrderColumn();
                // Returning false stops the reader, so no more rows are translated once a refusal
                // is set.
                return refusal.ok();
            }
            bool kept = false;
            refusal = translation.translate(cells, number, &row, &kept);
            // A row is added only when translation succeeded and the row has an order number.
            if (refusal && kept && !writer.add(row))
                refusal = Result::refused(writer.error());
            return refusal.ok();
        });
    // The callback's own refusal is reported in preference to the reader's result.
    if (!refusal)
        return refusal;
    if (!read.ok)
        return Result::refused(read.error);
    // A file that delivered no rows at all has no title row.
    if (!titled)
        return noOrderColumn();
    return writer.commit(loaded);
}

Result transferOrders(qdb::Connection &conn, const ScratchOwner &owner, const OrderTransfer &t, TransferReport *report)
{
    // The report pointer is optional; without one, results go to a local that is discarded.
    TransferReport ignored;
    if (!report)
        report = &ignored;
    *report = {};
    const DocKind *kind = findDocKind(t.kind);
    if (!kind || !kind->isTradeKind())
        return Result::refused(QStringLiteral("單據類別「%1」不能匯入!").arg(t.kind));
    if (Result writes = writesForLogin(owner.comp); !writes)
        return writes;
    bool ok = false;
    // Ordering by qrowid keeps the load order, so each order's first row is the first one loaded
    // for its number.
    const auto stored = conn.rows(QStringLiteral("select ") + kScratchColumns + QStringLiteral(" from report1 where ")
                                      + scratchCondition() + QStringLiteral(" order by qrowid"),
                                  owner.values(), &ok);
    if (!ok)
        return dataRefusal(conn);

    std::vector<Order> orders;
    QHash<QString, size_t> orderOf;
    for (const QVariantList &values : stored) {
        ScratchRow row;
        for (size_t c = 0; c < row.size(); ++c)
            row[c] = values.value(int(c)).toString();
        // A single unknown product mark refuses the whole transfer before anything is written,
        // even on a row without an order number.
        if (row[Check] == kUnknownProductMark)
            return Result::refused(QStringLiteral("部分產品料號錯誤無法轉入!"));
        if (row[OrderNo].isEmpty())
            continue;
        const auto found = orderOf.constFind(row[OrderNo]);
        // Rows of one number need not be adjacent. For example, rows with numbers A, B, A give
        // order A with two rows, then B with one, in order of first appearance.
        if (found == orderOf.constEnd()) {
            orderOf.insert(row[OrderNo], orders.size());
            orders.push_back({row, {row}});
        } else {
            orders[*found].rows.push_back(row);
        }
    }
    // The party is checked only after the rows are read, so a product error is reported first.
    if (t.party.isEmpty())
        return Result::refused(QStringLiteral("請選擇轉對象!"));
    // Every number and every text's width is checked before anything is written.
    for (const Order &order : orders) {
        for (const ScratchRow &row : order.rows) {
            double v = 0;
            const auto refuse = [&row](const char *what, const QString &text) {
                return Result::refused(QStringLiteral("訂單號碼 %1 的%2「%3」不是數字，沒有轉入任何單據!")
                                           .arg(valueHead(row[OrderNo]), QString::fromUtf8(what), valueHead(text)));
            };
            // Quantity and subtotal must parse even when blank is not allowed by the reader;
            // freight is checked only when it is not blank.
            if (!readNumber(row[Quantity], &v))
                return refuse("數量", row[Quantity]);
            if (!readNumber(row[Subtotal], &v))
                return refuse("小計", row[Subtotal]);
            if (!row[Freight].trimmed().isEmpty() && !readNumber(row[Freight], &v))
                return refuse("運費", row[Freight]);
            // The rows may have been changed in the grid since they were loaded.
            for (const auto &[what, column, value] : {std::tuple{"料號", "item_no", row[Item]},
                                                      {"顏色", "item_sp", row[Colour]},
                                                      {"尺寸", "item_sp1", row[Size]},
                                                      {"備註", "item_memo", row[Memo]}})
                if (Result fits = fitDocument(row, what, u"stock_item", column, value); !fits)
                    return fits;
        }
        const ScratchRow &head = order.first;
        // The header values come from the order's first row, except the address, which also takes
        // the postal code of the last row.
        for (const auto &[what, column, value] : {std::tuple{"訂單號碼", "stock_no", head[OrderNo]},
                                                  {"日期", "stock_date", head[Date]},
                                                  {"姓名", "stock_reatt", head[Name]},
                                                  {"聯絡電話", "stock_retel", head[Phone]},
                                                  {"送貨地址", "stock_add1", deliveryAddress(order)},
                                                  {"發票號碼", "stock_ivno", head[Invoice]}})
            if (Result fits = fitDocument(head, what, u"stock_m", column, value); !fits)
                return fits;
    }

    // An invalid rate later leaves stock_cash1 null.
    const QVariant rate = importCurrencyRate(conn, owner.comp, t.currency);
    const auto parties = conn.rows(QStringLiteral("select cus_fname, cus_name, cus_tel1, cus_tel2, cus_fax, "
                                                  "cus_moible, cus_add, cus_att, cus_sale, cus_inv, cus_title, "
                                                  "cus_rate, cus_text from custom "
                                                  "where comp = ? and cus_type = ? and cus_no = ?"),
                                   {owner.comp, kind->partyType, t.party}, &ok);
    if (!ok)
        return dataRefusal(conn);
    // An unknown party number is not refused; its party fields are taken from an empty row.
    const QVariantList party = parties.empty() ? QVariantList() : parties.front();
    const auto partyText = [&party](int i) { return emptyText(party.value(i).toString()); };
    // Index 12 is cus_text, which selects the tax rule below.
    const QString taxKind = partyText(12);
    const QString todayText = t.today.toString(QStringLiteral("yyyy/MM/dd"));
    const QString pattern = t.amountPattern;
    ImportProductCache products(conn, owner.comp);

    // The sheet's documents as typed ones, with the sheet's own totals (tax
    // at the fixed 5 %) and its rows of quantity 0.
    DocumentSession session(conn, *kind);
    session.writerOptions.totalsAsGiven = true;
    session.writerOptions.keepZeroLines = true;
    session.writerOptions.readBack = false;
    session.writerOptions.namesAsGiven = true;
    for (const Order &order : orders) {
        const QString number = order.first[OrderNo];
        const QVariant exists = conn.scalar(QStringLiteral("select count(*) from stock_m "
                                                           "where comp = ? and stock_type = ? and stock_no = ?"),
                                            {owner.comp, kind->word, number});
        // An invalid result means the query itself failed.
        if (!exists.isValid())
            return dataRefusal(conn);
        // Existing numbers are skipped and reported, not overwritten.
        if (exists.toInt() > 0) {
            report->skipped << number;
            continue;
        }

        const ScratchRow &head = order.first;
        const QString date = head[Date];
        // Each order is saved before the next one starts, so a later refusal leaves the earlier
        // documents in place and listed in report->written.
        if (Result added = session.addNew(number); !added)
            return added;
        qdb::Dataset &header = session.header();
        const QString address = deliveryAddress(order);
        const bool invoiced = !head[Invoice].isEmpty();
        setFields(header, {{"stock_date", date},
                           {"stock_acctmon", todayText.left(7)},
                           {"stock_save", emptyText(t.userName)},
                           {"stock_savetime", todayText},
                           {"stock_store", t.store},
                           {"stock_cash", emptyText(t.currency)},
                           {"stock_cash1", rate.isValid() ? rate : QVariant()},
                           {"stock_ip", t.party},
                           {"stock_name", partyText(0)},
                           {"stock_sname", partyText(1)},
                           {"stock_tel1", partyText(2)},
                           {"stock_tel2", partyText(3)},
                           {"stock_fax", partyText(4)},
                           {"stock_mobile", partyText(5)},
                           {"stock_add", partyText(6)},
                           {"stock_att", partyText(7)},
                           {"stock_sale", partyText(8)},
                           {"stock_invname", partyText(9)},
                           {"stock_title", partyText(10)},
                           {"stock_rate", party.value(11)},
                           {"stock_invtype", taxKind},
                           {"stock_reatt", emptyText(head[Name])},
                           {"stock_retel", emptyText(head[Phone])},
                           {"stock_add1", address},
                           {"stock_ivno", invoiced ? head[Invoice] : QStringLiteral("")},
                           {"stock_invdate", invoiced ? date : QStringLiteral("")},
                           {"stock_invtype1", invoiced ? QStringLiteral("三聯式") : QStringLiteral("")}});

        double net = 0;
        double freight = 0;
        // net adds up the rows' subtotals; freight adds up each row's non-blank freight.
        for (const ScratchRow &row : order.rows) {
            double quantity = 0, subtotal = 0, rowFreight = 0;
            // The parse results are ignored because every row was checked above.
            readNumber(row[Quantity], &quantity);
            readNumber(row[Subtotal], &subtotal);
            if (!row[Freight].trimmed().isEmpty() && readNumber(row[Freight], &rowFreight))
                freight += rowFreight;
            net += subtotal;
            const std::optional<ImportedProduct> product = products.find(row[Item]);
            if (products.failed())
                return Result::refused(products.error());
            const double price = importedUnitPrice(subtotal, quantity, pattern);
            const bool added =
                session.appendLine({{"item_no", row[Item]},
                                    {"item_name", product ? emptyText(product->name) : QStringLiteral("")},
                                    {"item_p0", product ? QVariant(product->listPrice.toDouble()) : QVariant()},
                                    {"item_ps", product ? emptyText(product->unit) : QStringLiteral("")},
                                    {"item_q", quantity},
                                    {"stock_num", quantity * kind->qtySign},
                                    {"item_s", subtotal},
                                    {"stock_acct", subtotal * kind->moneySign},
                                    {"item_p", price},
                                    {"item_dis", importedDiscount(price, product ? product->listPrice.toDouble() : 0)},
                                    {"item_sp", emptyText(row[Colour])},
                                    {"item_sp1", emptyText(row[Size])},
                                    {"item_memo", emptyText(row[Memo])}});
            if (!added)
                return Result::refused(session.lines().lastError());
        }

        // Tax at the fixed 5 % by the party's tax kind; an unknown kind
        // leaves the tax empty.
        double sum = roundFmt(pattern, net);
        QVariant tax;
        if (taxKind == QStringLiteral("外加")) {
            tax = roundFmt(pattern, net * 0.05);
        } else if (taxKind == QStringLiteral("內含")) {
            // Inclusive tax: a net of 1050 gives a tax of 50 and a sum of 1000, before rounding by
            // the pattern. The exclusive case above gives, for a net of 1000, a tax of 50 and a
            // sum of 1000.
            tax = roundFmt(pattern, net - net / 1.05);
            sum = roundFmt(pattern, net / 1.05);
        } else if (taxKind == QStringLiteral("免稅")) {
            tax = 0.0;
        }
        const double option = roundFmt(pattern, freight);
        const double total = roundFmt(pattern, sum + tax.toDouble() + option);
        setFields(header, {{"stock_sum", sum},
                           {"stock_text", tax},
                           {"stock_option", option},
                           {"stock_total", total},
                           {"stock_acct", total * kind->moneySign},
                           {"stock_ar", total * kind->moneySign}});
        const DocumentSession::Saved saved = session.save();
        if (!saved.result)
            return saved.result;
        report->written << number;
    }
    return {};
}

QString listedNumbers(const QStringList &numbers)
{
    // At most 20 numbers are joined by "、"; " 等" is added when there are more.
    constexpr int shown = 20;
    QString text = numbers.mid(0, shown).join(QStringLiteral("、"));
    if (numbers.size() > shown)
        text += QStringLiteral(" 等");
    return text;
}

QString transferSummary(const TransferReport &report)
{
    QStringList lines;
    // A written list that is empty gives a single "nothing written" line instead of the completion
    // lines.
    if (report.written.isEmpty())
        lines << QStringLiteral("沒有寫入任何單據!");
    else
        lines << QStringLiteral("拋轉完畢!")
              << QStringLiteral("寫入 %1 張單據：%2").arg(report.written.size()).arg(listedNumbers(report.written));
    if (!report.skipped.isEmpty())
        lines << QStringLiteral("單號已存在而略過 %1 張：%2")
                     .arg(report.skipped.size())
                     .arg(listedNumbers(report.skipped));
    return lines.join(u'\n');
}

Result loadShippingSheet(qdb::Connection &conn, const ScratchOwner &owner, const qoffice::Sheet &sheet, int *loaded)
{
    int orderColumn = 0;
    if (Result found = findOrderColumn(sheet, &orderColumn); !found)
        return found;
    // The courier number goes into Size (P11) and the shipping method into Invoice (P12);
    // applyShippingNumbers reads both back from there.
    const std::pair<Column, const char *> titles[] = {
        {Name, "收件人姓名"}, {Address, "收件人地址"}, {Size, "貨運單號"}, {Invoice, "出貨方式"}};
    std::vector<std::tuple<Column, int, QString>> sources;
    // Titles the sheet lacks are left out, so those columns stay empty.
    for (const auto &[column, title] : titles)
        if (const int c = sheet.columnOf(QString::fromUtf8(title)))
            sources.emplace_back(column, c, QString::fromUtf8(title));

    std::vector<ScratchRow> rows;
    // The sheet is read with 1-based row numbers, from row 2 through rowCount inclusive. Rows with
    // an empty order number are still stored and are skipped when the numbers are applied.
    for (int r = 2; r <= sheet.rowCount(); ++r) {
        ScratchRow row;
        row[OrderNo] = sheet.text(r, orderColumn).trimmed();
        if (Result fits = fitScratch(row[OrderNo], OrderNo, r, kOrderNumberTitle); !fits)
            return fits;
        for (const auto &[column, c, title] : sources) {
            row[column] = sheet.text(r, c).trimmed();
            if (Result fits = fitScratch(row[column], column, r, title); !fits)
                return fits;
        }
        rows.push_back(row);
    }
    // The scratch rows are replaced only after every cell has fit.
    return replaceScratch(conn, owner, rows, loaded);
}

Result applyShippingNumbers(qdb::Connection &conn, const ScratchOwner &owner, const QString &kind, int *updated,
                            QStringList *missing)
{
    QStringList notFound;
    bool ok = false;
    // Reads back the order number, courier number and shipping method that loadShippingSheet
    // stored.
    const auto rows = conn.rows(QStringLiteral("select P01, P11, P12 from report1 where ") + scratchCondition()
                                    + QStringLiteral(" order by qrowid"),
                                owner.values(), &ok);
    if (!ok)
        return dataRefusal(conn);
    // All updates share one transaction; a failed update returns without committing it.
    qdb::Transaction transaction(conn);
    int count = 0;
    for (const QVariantList &r : rows) {
        const QString number = r.value(0).toString();
        if (number.isEmpty())
            continue;
        // Prepare::Reuse lets the same update statement serve every row.
        if (!conn.exec(QStringLiteral("update stock_m set stock_expno = ?, stock_express = ? "
                                      "where comp = ? and stock_type = ? and stock_no = ?"),
                       {emptyText(r.value(1).toString()), emptyText(r.value(2).toString()), emptyText(owner.comp), kind,
                        number},
                       qdb::Prepare::Reuse))
            return dataRefusal(conn);
        // An update that matches no document adds the number to the missing list, listed once even
        // if it repeats. A number that appears twice and matches counts twice.
        if (conn.affectedRows() > 0)
            ++count;
        else if (!notFound.contains(number))
            notFound << number;
    }
    if (!transaction.commit())
        return dataRefusal(conn);
    // Both outputs are optional and are set only on success.
    if (updated)
        *updated = count;
    if (missing)
        *missing = notFound;
    return {};
}

} // namespace quelt
