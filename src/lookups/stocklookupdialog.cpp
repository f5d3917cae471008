/*
 * Shows the stock of one product from the stock_item rows whose rec_type is 'S', summed per group.
 * The constructor opens the per-colour-and-size query. "規格總計" reads the same dataset again with
 * the per-warehouse query and swaps the grid columns to match. read() closes the dataset and binds
 * the product and the company every time. The by-Name constructor takes the product from
 * main_item_no.
 */
#include "lookups/stocklookupdialog.h"

#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(StockLookupDialog, "checkstock");

namespace {

// ASCII column names, so that both engines name the sums alike; the grid
// titles carry the words. Every selected column is grouped.
const char *const kByColourAndSize =
    "select stock_store, sum(stock_num) as stock_qty, item_sp, item_sp1 from stock_item"
    " where item_no = ? and rec_type = 'S' and comp = ?"
    " group by comp, stock_store, item_no, item_sp, item_sp1"
    " order by stock_store, item_sp, item_sp1";
// Same filter as the colour-and-size query, grouped and ordered only by warehouse, so each
// warehouse has one row.
const char *const kByWarehouse = "select stock_store, sum(stock_num) as stock_qty from stock_item"
                                 " where item_no = ? and rec_type = 'S' and comp = ?"
                                 " group by comp, stock_store, item_no"
                                 " order by stock_store";

} // namespace

StockLookupDialog::StockLookupDialog(QWidget *owner) : StockLookupDialog(owner, main_item_no) {}

StockLookupDialog::StockLookupDialog(QWidget *owner, const QString &itemNo)
    : QDialog(owner), m_itemNo(itemNo), m_stock(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("checkstock"));
    setWindowTitle(QStringLiteral("庫存查詢"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    qui::setBackground(this, 0xF0CAA6);
    setFont(qui::mingFont(16));
    resize(320, 360);

    m_totalsButton = new QPushButton(QStringLiteral("規格總計"), this);
    m_totalsButton->setObjectName(QStringLiteral("warehouseTotalsButton"));
    m_totalsButton->setAutoDefault(false);
    m_list = new StripedGrid(this);
    m_list->setObjectName(QStringLiteral("list"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_totalsButton, 0, Qt::AlignLeft);
    connect(m_totalsButton, &QPushButton::clicked, this, [this] { showWarehouseTotals(); });

    m_stock.setName(QStringLiteral("stock"));
    // The grid is bound once; each read() reopens the same dataset under it.
    m_list->grid()->setDataset(&m_stock);
    read(QString::fromUtf8(kByColourAndSize));
    // Columns are set after the first read; they name item_sp and item_sp1, which only the
    // colour-and-size query returns.
    m_list->grid()->setColumns({{QStringLiteral("stock_store"), QStringLiteral("倉庫"), 100},
                                {QStringLiteral("stock_qty"), QStringLiteral("數量"), 50},
                                {QStringLiteral("item_sp"), QStringLiteral("顏色"), 50},
                                {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 50}});
}

void StockLookupDialog::showStock(QWidget *owner, const QString &itemNo)
{
    // main_item_no is set so that a lookup opened later by Name sees the same product.
    main_item_no = itemNo;
    StockLookupDialog dialog(owner, itemNo);
    qui::execModal(dialog);
}

void StockLookupDialog::showWarehouseTotals()
{
    read(QString::fromUtf8(kByWarehouse));
    // The columns are cut to two because the per-warehouse query has no colour or size fields.
    m_list->grid()->setColumns({{QStringLiteral("stock_store"), QStringLiteral("倉庫"), 100},
                                {QStringLiteral("stock_qty"), QStringLiteral("數量"), 100}});
}

void StockLookupDialog::read(const QString &sql)
{
    // The dataset is closed first so that reopening it runs the new statement with the new
    // parameters.
    m_stock.close();
    m_stock.setSql(sql);
    // The parameters go in placeholder order: product first, then company, as both statements
    // expect.
    m_stock.setParams({m_itemNo, main_comp});
    qui::openOrReport(m_stock);
}
