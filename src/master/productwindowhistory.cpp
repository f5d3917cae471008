// The product window's look at the documents the product occurs in: its
// document lines of a family and period ("交易查詢"), which open their
// documents in their editors, and the consignment figures per customer or
// supplier ("貨品追蹤"), kept in this login's rows of `report1`.

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/loginowner.h"
#include "master/documenteditors.h"
#include "master/listrules.h"
#include "master/namedbutton.h"
#include "master/productrules.h"
#include "master/productwindow.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

// Both period edits use this mask, and listLines passes their masked text straight into the
// stock_date comparisons, so changing the mask changes what those comparisons see.
const QString kDateMask = QStringLiteral("!9999/99/00;1;_");

} // namespace

void ProductWindow::buildTransactionsPage(QWidget *page)
{
    m_linesFromEdit = new qui::MaskEdit(kDateMask, page);
    m_linesFromEdit->setObjectName(QStringLiteral("linesFromEdit"));
    m_linesToEdit = new qui::MaskEdit(kDateMask, page);
    m_linesToEdit->setObjectName(QStringLiteral("linesToEdit"));
    m_linesFromButton = new QToolButton(page);
    m_linesFromButton->setObjectName(QStringLiteral("linesFromButton"));
    m_linesFromButton->setText(QStringLiteral("日曆"));
    m_linesToButton = new QToolButton(page);
    m_linesToButton->setObjectName(QStringLiteral("linesToButton"));
    m_linesToButton->setText(QStringLiteral("日曆"));
    m_linesCalendar = new qui::MonthCalendar(page);
    m_linesCalendar->setObjectName(QStringLiteral("linesCalendar"));
    m_linesCalendar->hide();
    // The calendar's second argument is ignored. Whether a chosen day fills one edit or both
    // depends on m_calendarForFromDate, which showLinesCalendar sets before the calendar is shown.
    m_linesCalendar->onDateChosen = [this](const QDate &date, const QString &) { chooseLinesDate(date); };
    connect(m_linesFromButton, &QToolButton::clicked, this, [this] { showLinesCalendar(true); });
    connect(m_linesToButton, &QToolButton::clicked, this, [this] { showLinesCalendar(false); });

    m_lineFamilyBox = new QComboBox(page);
    m_lineFamilyBox->setObjectName(QStringLiteral("lineFamilyBox"));
    m_lineFamilyBox->setEditable(true);
    // The box is editable, so setCurrentText shows "全部" even if the list lacks it. listLines hands
    // whatever text is shown to lineFamilyCondition.
    m_lineFamilyBox->addItems(quelt::lineFamilies());
    m_lineFamilyBox->setCurrentText(QStringLiteral("全部"));
    // Without the see-cost right only sales and their returns are listed.
    if (!m_seesCost) {
        // m_seesCost must already be set when this page is built. With the box disabled, listLines
        // can only query this family for users without that right.
        m_lineFamilyBox->setCurrentText(QStringLiteral("銷/退貨"));
        m_lineFamilyBox->setEnabled(false);
    }
    m_listLinesButton = quelt::namedButton(page, QStringLiteral("查詢"), QStringLiteral("listLinesButton"));
    m_openDocumentButton = quelt::namedButton(page, QStringLiteral("調閱單據"), QStringLiteral("openDocumentButton"));
    // It stays disabled until listLines opens a non-empty list. closeHistory disables it again.
    m_openDocumentButton->setEnabled(false);
    connect(m_listLinesButton, &QPushButton::clicked, this, [this] { listLines(); });
    connect(m_openDocumentButton, &QPushButton::clicked, this, [this] { openDocument(); });

    m_lines.setName(QStringLiteral("lines"));
    m_linesGrid = new StripedGrid(page);
    m_linesGrid->setObjectName(QStringLiteral("linesGrid"));
    // Each column names a field selected in listLines. item_ps and item_memo are selected too but
    // get no column.
    m_linesGrid->grid()->setColumns({{QStringLiteral("stock_type"), QStringLiteral("類別"), 70},
                                     {QStringLiteral("stock_date"), QStringLiteral("日期"), 80},
                                     {QStringLiteral("stock_no"), QStringLiteral("單據編號"), 100},
                                     {QStringLiteral("stock_store"), QStringLiteral("倉庫"), 70},
                                     {QStringLiteral("stock_ip"), QStringLiteral("對象編號"), 80},
                                     {QStringLiteral("cus_name"), QStringLiteral("名稱"), 120},
                                     {QStringLiteral("item_cash"), QStringLiteral("幣別"), 50},
                                     {QStringLiteral("item_cash1"), QStringLiteral("匯率"), 50},
                                     {QStringLiteral("item_p0"), QStringLiteral("定價"), 70},
                                     {QStringLiteral("item_dis"), QStringLiteral("折數"), 50},
                                     {QStringLiteral("item_p"), QStringLiteral("單價"), 70},
                                     {QStringLiteral("item_q"), QStringLiteral("數量"), 60},
                                     {QStringLiteral("item_s"), QStringLiteral("小計"), 80},
                                     {QStringLiteral("item_ms"), QStringLiteral("折讓"), 60}});
    m_linesGrid->grid()->setDataset(&m_lines);

    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("查詢期間"), page));
    head->addWidget(m_linesFromEdit);
    head->addWidget(m_linesFromButton);
    head->addWidget(new QLabel(QStringLiteral("至"), page));
    head->addWidget(m_linesToEdit);
    head->addWidget(m_linesToButton);
    head->addWidget(new QLabel(QStringLiteral("單別"), page));
    head->addWidget(m_lineFamilyBox);
    head->addWidget(m_listLinesButton);
    head->addWidget(m_openDocumentButton);
    head->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(head);
    layout->addWidget(m_linesGrid, 1);
}

void ProductWindow::buildTrackingPage(QWidget *page)
{
    m_trackingKindBox = new QComboBox(page);
    m_trackingKindBox->setObjectName(QStringLiteral("trackingKindBox"));
    m_trackingKindBox->setEditable(true);
    // The box is editable, so any text can be typed. trackConsignments turns text other than these
    // two back into "寄賣" before querying.
    m_trackingKindBox->addItems({QStringLiteral("託售"), QStringLiteral("寄賣")});
    m_trackingKindBox->setCurrentText(QStringLiteral("寄賣"));
    m_trackButton = quelt::namedButton(page, QStringLiteral("查詢"), QStringLiteral("trackButton"));
    connect(m_trackButton, &QPushButton::clicked, this, [this] { trackConsignments(); });

    m_tracking.setName(QStringLiteral("tracking"));
    m_trackingGrid = new StripedGrid(page);
    m_trackingGrid->setObjectName(QStringLiteral("trackingGrid"));
    // The fields are report1 columns written by writeTrackingRows. trackConsignments retitles
    // columns 0, 1, 2 and 4 for the chosen side; columns 3 and 5 keep these titles.
    m_trackingGrid->grid()->setColumns({{QStringLiteral("P01"), QStringLiteral("客戶編號"), 90},
                                        {QStringLiteral("P02"), QStringLiteral("客戶名稱"), 160},
                                        {QStringLiteral("F01"), QStringLiteral("寄賣數量"), 80},
                                        {QStringLiteral("F02"), QStringLiteral("歸還數量"), 80},
                                        {QStringLiteral("F03"), QStringLiteral("銷貨數量"), 80},
                                        {QStringLiteral("F04"), QStringLiteral("存貨"), 80}});
    m_trackingGrid->grid()->setDataset(&m_tracking);

    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("單別"), page));
    head->addWidget(m_trackingKindBox);
    head->addWidget(m_trackButton);
    head->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(head);
    layout->addWidget(m_trackingGrid, 1);
}

void ProductWindow::closeHistory(bool transactionsOnly)
{
    m_lines.close();
    // The button goes with the list it opens from.
    if (m_openDocumentButton)
        m_openDocumentButton->setEnabled(false);
    if (!transactionsOnly)
        m_tracking.close();
}

// --- the product's document lines

void ProductWindow::showLinesCalendar(bool forFromDate)
{
    m_calendarForFromDate = forFromDate;
    // The calendar always opens on today's date, not on the date already in the edit.
    m_linesCalendar->showBeside(forFromDate ? m_linesFromButton : m_linesToButton, QDate::currentDate());
}

void ProductWindow::chooseLinesDate(const QDate &date)
{
    // Any chosen day goes to the to-edit. A day picked from the from-button fills both edits, so
    // the period is that single day until the to-date is picked again.
    const QString text = date.toString(QStringLiteral("yyyy/MM/dd"));
    m_linesToEdit->setMaskedText(text);
    if (m_calendarForFromDate)
        m_linesFromEdit->setMaskedText(text);
    m_linesCalendar->hide();
}

void ProductWindow::listLines()
{
    QString sql = QStringLiteral(
        "select stock_item.stock_type, stock_item.stock_date, stock_item.stock_no, stock_item.stock_store, "
        "stock_item.stock_ip, custom.cus_name, stock_item.item_cash, stock_item.item_cash1, stock_item.item_p0, "
        "stock_item.item_dis, stock_item.item_p, stock_item.item_q, stock_item.item_s, stock_item.item_ms, "
        "stock_item.item_ps, stock_item.item_memo "
        "from stock_item left join custom on (stock_item.stock_ip = custom.cus_no and stock_item.comp = custom.comp) "
        "where stock_item.comp = ? and stock_item.item_no = ?");
    // The values list must follow the order of the "?" marks. It starts with the company and the
    // current product, and the bounds below append in the same order as their conditions.
    QVariantList values{main_comp, currentNumber()};
    // Only condition text is added here and no values, so the placeholder count stays matched to
    // values.
    sql += quelt::lineFamilyCondition(m_lineFamilyBox->currentText());
    // A blank bound adds no condition. With both blank, every date of the product's lines in the
    // family is listed.
    if (!m_linesToEdit->isBlank()) {
        sql += QStringLiteral(" and stock_item.stock_date <= ?");
        values << m_linesToEdit->maskedText();
    }
    if (!m_linesFromEdit->isBlank()) {
        sql += QStringLiteral(" and stock_item.stock_date >= ?");
        values << m_linesFromEdit->maskedText();
    }
    // The list is closed before its SQL and parameters are replaced, so the new query is what the
    // next open() runs.
    m_lines.close();
    m_lines.setSql(sql + QStringLiteral(" order by stock_item.stock_date, stock_item.stock_no"));
    m_lines.setParams(values);
    // On failure the error is shown and the list stays closed. The document button keeps whatever
    // state it had.
    if (!m_lines.open()) {
        quelt::dataError(m_lines.lastError());
        return;
    }
    // Display formats are set after opening because the fields exist only once the query has run.
    for (const char *f : {"item_p0", "item_p"})
        m_lines.fieldByName(QString::fromLatin1(f)).setDisplayFormat(main_price_mask);
    m_lines.fieldByName(QStringLiteral("item_q")).setDisplayFormat(main_qty_mask);
    m_lines.fieldByName(QStringLiteral("item_s")).setDisplayFormat(main_amt_mask);
    m_openDocumentButton->setEnabled(!m_lines.isEmpty());
}

void ProductWindow::openDocument()
{
    // This guards against a list that was never opened, closed by closeHistory, or empty.
    if (!m_lines.isActive() || m_lines.isEmpty())
        return;
    // The current grid row's document type and number pick the editor. m_ownedEditors keeps the
    // opened editor.
    quelt::openDocumentEditor(m_lines.fieldByName(QStringLiteral("stock_type")).asString(),
                              m_lines.fieldByName(QStringLiteral("stock_no")).asString(), m_ownedEditors);
}

// --- consignment tracking

void ProductWindow::trackConsignments()
{
    // Typed text that is neither consignment kind is reset, so consignmentSide only ever receives
    // one of the two listed kinds.
    const QString kind = m_trackingKindBox->currentText();
    if (kind != QStringLiteral("寄賣") && kind != QStringLiteral("託售"))
        m_trackingKindBox->setCurrentText(QStringLiteral("寄賣"));
    const quelt::ConsignmentSide side = quelt::consignmentSide(m_trackingKindBox->currentText());
    // Out titles the grid for customers and sales; the other side titles it for suppliers and
    // purchases.
    const bool out = side == quelt::ConsignmentSide::Out;
    qui::DBGrid *grid = m_trackingGrid->grid();
    grid->setColumnTitle(0, out ? QStringLiteral("客戶編號") : QStringLiteral("廠商編號"));
    grid->setColumnTitle(1, out ? QStringLiteral("客戶名稱") : QStringLiteral("廠商名稱"));
    grid->setColumnTitle(2, out ? QStringLiteral("寄賣數量") : QStringLiteral("託售數量"));
    grid->setColumnTitle(4, out ? QStringLiteral("銷貨數量") : QStringLiteral("進貨數量"));

    qdb::Connection &conn = Connections::instance()->main;
    bool ok = false;
    // The figures are computed for this company and product before anything is written. On failure
    // the connection's error is shown and report1 is left as it was.
    const std::vector<quelt::TrackingFigures> figures =
        quelt::consignmentFigures(conn, main_comp, currentNumber(), side, &ok);
    if (!ok) {
        quelt::dataError(conn.lastError());
        return;
    }
    // The same owner values both tag the written rows and filter the select, so each login sees
    // only the rows it wrote.
    const QVariantList owner = quelt::loginOwnerValues();
    // dataError's result decides whether to go on: when it returns false, the list is not
    // reopened.
    if (!quelt::dataError(quelt::writeTrackingRows(conn, owner, figures)))
        return;
    m_tracking.close();
    // The owner values must supply comp, account and login_host in that order; the tracking type
    // is appended as the fourth parameter. Ordering by qrowid shows the rows in the order they
    // were stored.
    m_tracking.setSql(QStringLiteral("select * from report1 where comp = ? and account = ? and login_host = ? "
                                     "and type = ? order by qrowid"));
    m_tracking.setParams(owner + QVariantList{quelt::kTrackingType});
    if (!m_tracking.open()) {
        quelt::dataError(m_tracking.lastError());
        return;
    }
    // Only the four figure columns get the quantity format. P01 and P02 show as stored.
    for (const char *f : {"F01", "F02", "F03", "F04"})
        m_tracking.fieldByName(QString::fromLatin1(f)).setDisplayFormat(main_qty_mask);
}
