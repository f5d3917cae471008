/*
 * Registers a list window under "order_po" that lists stock_item lines of type 訂購 whose srec_no2
 * is empty. The lines can be narrowed by an optional order date range and customer. The
 * constructor builds the filter row and the list columns. In the columns, only the transfer
 * quantity, supplier and price can be edited. query builds its SQL from the filters that are
 * filled in, maps each result row onto named columns and hands the list to replaceList. Each row's
 * transfer quantity item_q2 starts equal to the ordered quantity.
 */
#include "orders/ordertopurchasewindow.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common/globals.h"
#include "common/linenumberorder.h"
#include "master/partypicker.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(OrderToPurchaseWindow, "order_po");

OrderToPurchaseWindow::OrderToPurchaseWindow(QWidget *owner)
    : PurchaseListWindow(owner, QStringLiteral("order_po"), QStringLiteral("訂單轉採購"), true)
{
    m_fromDateEdit = new qui::MaskEdit(dateMask(), client());
    m_fromDateEdit->setObjectName(QStringLiteral("fromDateEdit"));
    m_toDateEdit = new qui::MaskEdit(dateMask(), client());
    m_toDateEdit->setObjectName(QStringLiteral("toDateEdit"));
    m_fromCalendarButton = new QPushButton(QStringLiteral("日曆"), client());
    m_toCalendarButton = new QPushButton(QStringLiteral("日曆"), client());
    m_calendar = new qui::MonthCalendar(client());
    m_calendar->hide();
    // When the calendar was opened for the from date, the chosen date fills both edits, so the
    // range starts as a single day. When it was opened for the to date, only the to date changes.
    m_calendar->onDateChosen = [this](const QDate &, const QString &text) {
        if (m_calendarForFromDate)
            m_fromDateEdit->setMaskedText(text);
        m_toDateEdit->setMaskedText(text);
    };
    // The party kind holds the customer entry alone and is disabled, so the customer filter cannot
    // be switched to another party type.
    m_partyKindBox = new QComboBox(client());
    m_partyKindBox->addItem(QStringLiteral("客戶"));
    m_partyKindBox->setEnabled(false);
    m_customerEdit = new QLineEdit(client());
    m_customerEdit->setObjectName(QStringLiteral("customerEdit"));
    m_browseCustomerButton = new QPushButton(QStringLiteral("瀏覽"), client());
    QHBoxLayout *row = filterRow();
    row->addWidget(new QLabel(QStringLiteral("訂單日期"), client()));
    row->addWidget(m_fromDateEdit);
    row->addWidget(m_fromCalendarButton);
    row->addWidget(new QLabel(QStringLiteral("至"), client()));
    row->addWidget(m_toDateEdit);
    row->addWidget(m_toCalendarButton);
    row->addWidget(new QLabel(QStringLiteral("選取對象"), client()));
    row->addWidget(m_partyKindBox);
    row->addWidget(m_customerEdit);
    row->addWidget(m_browseCustomerButton);
    row->addStretch(1);
    connect(m_browseCustomerButton, &QPushButton::clicked, this, [this] { browseCustomer(); });
    connect(m_fromCalendarButton, &QPushButton::clicked, this, [this] { showCalendar(true); });
    connect(m_toCalendarButton, &QPushButton::clicked, this, [this] { showCalendar(false); });

    // Quantity, supplier and price are the only columns left editable. The fixed helper builds
    // every other column read-only.
    qui::GridColumn quantity(QStringLiteral("item_q2"), QStringLiteral("轉單數量"), 80);
    const qui::GridColumn supplier = supplierColumn();
    qui::GridColumn price(QStringLiteral("item_p"), QStringLiteral("單價"), 80);
    auto fixed = [](const char *field, const char *title, int width) {
        qui::GridColumn c(QString::fromLatin1(field), QString::fromUtf8(title), width);
        c.readOnly = true;
        return c;
    };
    setListColumns({fixed("stock_date", "日期", 90), fixed("stock_no", "單號", 110), fixed("stock_ip", "對象", 80),
                    fixed("item_no", "產品編號", 110), fixed("item_name", "產品名稱", 180),
                    fixed("item_ps", "單位", 50), fixed("item_q", "數量", 70), quantity, supplier,
                    fixed("item_supname", "廠商名稱", 110), fixed("item_cash", "幣別", 50), price,
                    fixed("srec_type", "單別", 50), fixed("srec_no", "單號", 110)});
}

void OrderToPurchaseWindow::browseCustomer()
{
    // The picker is told through the global main_cus_type to list customers. If the pick is
    // cancelled, the edit keeps its text.
    main_cus_type = QStringLiteral("C");
    if (const auto party = PartyPicker::pick(this, QStringLiteral("C")))
        m_customerEdit->setText(party->number);
}

void OrderToPurchaseWindow::showCalendar(bool fromDate)
{
    // The flag tells onDateChosen which edit to fill. It must be set before the calendar is shown.
    m_calendarForFromDate = fromDate;
    m_calendar->showBeside(fromDate ? m_fromCalendarButton : m_toCalendarButton);
}

void OrderToPurchaseWindow::query()
{
    // The base query keeps this company's 訂購 lines whose srec_no2 is null or empty. The filters
    // below are added with AND.
    QString sql = QStringLiteral(
        "select stock_date, stock_no, stock_type, stock_sn, stock_ip, item_no, item_name, item_ps, item_p0, item_q, "
        "item_sp, item_sp1, srec_no, srec_type from stock_item where comp = ? and stock_type = ? and "
        "(srec_no2 is null or srec_no2 = '')");
    QVariantList values{main_comp, QStringLiteral("訂購")};
    // Each filter is added only when it is filled in, and its value is appended in the same order
    // as its placeholder. Dates compare as masked text.
    if (!m_fromDateEdit->isBlank()) {
        sql += QStringLiteral(" and stock_date >= ?");
        values << m_fromDateEdit->maskedText();
    }
    if (!m_toDateEdit->isBlank()) {
        sql += QStringLiteral(" and stock_date <= ?");
        values << m_toDateEdit->maskedText();
    }
    if (!m_customerEdit->text().isEmpty()) {
        sql += QStringLiteral(" and stock_ip = ?");
        values << m_customerEdit->text();
    }
    // A fixed order, so both engines list and number alike.
    sql += QStringLiteral(" order by stock_no, ") + quelt::lineNumberOrder();
    bool ok = true;
    // If the query fails, the error is shown and the current list stays as it was.
    const auto lines = Connections::instance()->main.rows(sql, values, &ok);
    if (!ok) {
        qui::showDataError(Connections::instance()->main.lastError());
        return;
    }
    // These names must match the select list position for position, because value i of a row is
    // stored under name i.
    static const char *const columns[] = {"stock_date", "stock_no",  "stock_type", "stock_sn", "stock_ip",
                                          "item_no",    "item_name", "item_ps",    "item_p0",  "item_q",
                                          "item_sp",    "item_sp1",  "srec_no",    "srec_type"};
    std::vector<ListRow> rows;
    rows.reserve(lines.size());
    for (const QVariantList &line : lines) {
        ListRow row;
        for (int i = 0; i < int(std::size(columns)); ++i)
            row[QString::fromLatin1(columns[i])] = line.at(i);
        // Index 9 is item_q, so the transfer quantity starts at the ordered quantity. Example: an
        // ordered 12 shows 12 to transfer.
        row[QStringLiteral("item_q2")] = line.at(9);
        rows.push_back(row);
    }
    replaceList(rows);
}
