/*
 * Shows the history of one serial in two parts. The constructor first runs a separate query for
 * the serial's newest "銷貨" row and fills the panel with it. It then opens the movements dataset on
 * the same select, ordered oldest first, and moves to its last row, so the grid stands on the
 * newest movement. Both queries share kSelect and bind the company, the product and the serial in
 * that order. The panel labels stay "無" and the status stays "查無銷售紀錄" unless showLastSale finds a
 * sale.
 */
#include "lookups/serialhistorydialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(SerialHistoryDialog, "sh_itemsn");

QString sh_itemsn_item_no;
QString sh_itemsn_item_sn;

namespace {

// The left join keeps movements whose document header is missing; their stock_ip and stock_name
// come back empty. showLastSale reads these columns by position (0 date, 2 number, 3 party code, 4
// party name, 5 product, 6 serial), so their order must not change. The statement ends in a where
// clause so that callers can append "and …" or "order by …".
const char *const kSelect =
    "select stock_itemsn.stock_date as stock_date, stock_itemsn.stock_type as stock_type,"
    " stock_itemsn.stock_no as stock_no, stock_m.stock_ip as stock_ip, stock_m.stock_name as stock_name,"
    " stock_itemsn.item_no as item_no, stock_itemsn.item_sn as item_sn from stock_itemsn"
    " left join stock_m on (stock_m.stock_no = stock_itemsn.stock_no"
    " and stock_m.stock_type = stock_itemsn.stock_type and stock_m.comp = stock_itemsn.comp)"
    " where stock_itemsn.comp = ? and stock_itemsn.item_no = ? and stock_itemsn.item_sn = ?";

} // namespace

// The by-Name path reads the hand-over variables, so they must be set before the window is opened
// that way.
SerialHistoryDialog::SerialHistoryDialog(QWidget *owner)
    : SerialHistoryDialog(owner, sh_itemsn_item_no, sh_itemsn_item_sn)
{}

SerialHistoryDialog::SerialHistoryDialog(QWidget *owner, const QString &itemNo, const QString &serial)
    : SearchDialog(owner), m_movements(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("sh_itemsn"));
    setWindowTitle(QStringLiteral("查詢序號"));
    resize(940, 520);
    // The keyword box and "搜尋" are hidden because the history has a fixed key and nothing to
    // search for.
    keywordEdit()->hide();
    searchButton()->hide();
    leaveButton()->setGeometry(856, 8, 60, 26);

    auto *title = new QLabel(QStringLiteral("序號查詢"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setGeometry(24, 8, 300, 26);
    title->setAutoFillBackground(true);
    qui::setBackground(title, main_title_color);

    auto *panel = new QFrame(client());
    panel->setObjectName(QStringLiteral("salePanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    qui::setBackground(panel, main_panel_color);
    auto *form = new QGridLayout(panel);
    // Every value label starts as "無" and keeps that text when no sale is found or the sale query
    // fails.
    auto value = [panel](const char *name) {
        auto *l = new QLabel(QStringLiteral("無"), panel);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_saleDate = value("saleDateValue");
    m_party = value("partyValue");
    m_number = value("numberValue");
    m_product = value("productValue");
    m_serial = value("serialValue");
    const std::pair<const char *, QLabel *> rows[] = {{"銷售日期:", m_saleDate},
                                                      {"銷售對象:", m_party},
                                                      {"單據號碼:", m_number},
                                                      {"產品編號:", m_product},
                                                      {"產品序號:", m_serial}};
    int row = 0;
    // The position in the caption table gives the grid row, so captions and values pair up row by
    // row.
    for (const auto &[caption, label] : rows) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), panel), row, 0);
        form->addWidget(label, row, 1);
        ++row;
    }
    form->setColumnStretch(1, 1);
    m_status = new QLabel(QStringLiteral("查無銷售紀錄"), client());
    m_status->setObjectName(QStringLiteral("statusLabel"));

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(panel);
    layout->addWidget(m_status);
    layout->addWidget(m_list, 1);

    // The last-sale query is independent of m_movements; if it fails, an error is reported and the
    // movements are still read.
    showLastSale(itemNo, serial);

    m_movements.setName(QStringLiteral("movements"));
    // The tie-breakers after the date (kind, number, then sn) keep the rows of one document
    // together and in their stored sequence.
    m_movements.setSql(QString::fromUtf8(kSelect)
                       + QStringLiteral(" order by stock_itemsn.stock_date, stock_itemsn.stock_type,"
                                        " stock_itemsn.stock_no, stock_itemsn.sn"));
    m_movements.setParams({main_comp, itemNo, serial});
    // last() runs only when the open succeeded; on failure the dataset is left as openOrReport
    // leaves it.
    if (qui::openOrReport(m_movements))
        m_movements.last();
    grid()->setColumns({{QStringLiteral("stock_date"), QStringLiteral("單據日期"), 80},
                        {QStringLiteral("stock_type"), QStringLiteral("單據類別"), 80},
                        {QStringLiteral("stock_no"), QStringLiteral("單據號碼"), 100},
                        {QStringLiteral("stock_ip"), QStringLiteral("對象編號"), 100},
                        {QStringLiteral("stock_name"), QStringLiteral("對象名稱"), 200},
                        {QStringLiteral("item_no"), QStringLiteral("產品編號"), 150},
                        {QStringLiteral("item_sn"), QStringLiteral("產品序號"), 200}});
    grid()->setDataset(&m_movements);
}

// The hand-over variables are set first so they match the pair being shown. The dialog lives on
// the stack and stays alive for the whole modal run.
void SerialHistoryDialog::showHistory(QWidget *owner, const QString &itemNo, const QString &serial)
{
    sh_itemsn_item_no = itemNo;
    sh_itemsn_item_sn = serial;
    SerialHistoryDialog dialog(owner, itemNo, serial);
    qui::execModal(dialog);
}

void SerialHistoryDialog::showLastSale(const QString &itemNo, const QString &serial)
{
    bool ok = false;
    // Sorting by date descending, then number descending, puts the newest sale first. Two sales on
    // the same date numbered A001 and A002 give A002.
    const std::vector<QVariantList> sales = Connections::instance()->main.rows(
        QString::fromUtf8(kSelect)
            + QStringLiteral(" and stock_itemsn.stock_type = '銷貨'"
                             " order by stock_itemsn.stock_date desc, stock_itemsn.stock_no desc"),
        {main_comp, itemNo, serial}, &ok);
    if (!ok) {
        qui::showDataError(Connections::instance()->main.lastError());
        return;
    }
    // No sale leaves every default text in place.
    if (sales.empty())
        return;
    const QVariantList &last = sales.front();
    m_saleDate->setText(last.value(0).toString());
    m_number->setText(last.value(2).toString());
    // The party is shown as code in brackets followed by name: code C01 and name Lee give
    // "(C01)Lee". A sale without a header gives "()".
    m_party->setText(QStringLiteral("(") + last.value(3).toString() + QStringLiteral(")") + last.value(4).toString());
    m_product->setText(last.value(5).toString());
    m_serial->setText(last.value(6).toString());
    m_status->setText(QStringLiteral("最後銷售紀錄"));
}
