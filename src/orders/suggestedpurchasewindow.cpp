/*
 * Builds the 建議轉採購 list. The filter row gives a product range, a comparison basis, a colour and
 * size breakdown, and a warehouse. query sums the stock movements, keeps the groups at or below
 * their threshold, and passes them to the base class's replaceList with the shortfall as 轉單數量.
 * showColumns rebuilds the grid columns from the current basis and colour/size choice each time
 * query runs, so filter changes reach the columns only at the next 查詢. The basis box drives the
 * colour/size box through basisChanged.
 */
#include "orders/suggestedpurchasewindow.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common/globals.h"
#include "common/numfmt.h"
#include "master/productpicker.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

// The window is registered under the same name the constructor gives as its object name.
QUELT_REGISTER_WINDOW(SuggestedPurchaseWindow, "order_po2");

namespace {
// Both labels are compared with the basis box's current text, so the box items and these constants
// must stay identical.
const QString kShortage = QStringLiteral("庫存不足");
const QString kBelowSafety = QStringLiteral("低於安全存量");
} // namespace

SuggestedPurchaseWindow::SuggestedPurchaseWindow(QWidget *owner)
    : PurchaseListWindow(owner, QStringLiteral("order_po2"), QStringLiteral("建議轉採購"), false)
{
    m_fromProductEdit = new QLineEdit(client());
    m_fromProductEdit->setObjectName(QStringLiteral("fromProductEdit"));
    m_toProductEdit = new QLineEdit(client());
    m_toProductEdit->setObjectName(QStringLiteral("toProductEdit"));
    m_browseFromButton = new QPushButton(QStringLiteral("瀏覽"), client());
    m_browseToButton = new QPushButton(QStringLiteral("瀏覽"), client());
    m_basisBox = new QComboBox(client());
    m_basisBox->addItems({kShortage, kBelowSafety});
    m_colourSizeBox = new QCheckBox(QStringLiteral("顯示顏色尺寸"), client());
    m_warehouseBox = new QComboBox(client());
    // The leading empty item means all warehouses. query and the safety-stock sum add a store
    // condition only for a non-empty choice.
    m_warehouseBox->addItem(QString());
    bool ok = true;
    const auto stores = Connections::instance()->main.rows(QStringLiteral("select store_no from store where comp = ? "
                                                                          "order by store_no"),
                                                           {main_comp}, &ok);
    // A failed store query is reported, but the window is still built with only the empty item.
    if (!ok)
        qui::showDataError(Connections::instance()->main.lastError());
    for (const QVariantList &store : stores)
        m_warehouseBox->addItem(store.at(0).toString());

    QHBoxLayout *row = filterRow();
    row->addWidget(new QLabel(QStringLiteral("產品編號"), client()));
    row->addWidget(m_fromProductEdit);
    row->addWidget(m_browseFromButton);
    row->addWidget(new QLabel(QStringLiteral("到"), client()));
    row->addWidget(m_toProductEdit);
    row->addWidget(m_browseToButton);
    row->addWidget(new QLabel(QStringLiteral("比對基準"), client()));
    row->addWidget(m_basisBox);
    row->addWidget(m_colourSizeBox);
    row->addWidget(new QLabel(QStringLiteral("倉庫"), client()));
    row->addWidget(m_warehouseBox);
    row->addStretch(1);
    connect(m_browseFromButton, &QPushButton::clicked, this, [this] { browseProduct(true); });
    connect(m_browseToButton, &QPushButton::clicked, this, [this] { browseProduct(false); });
    connect(m_basisBox, &QComboBox::currentIndexChanged, this, [this] { basisChanged(); });
    // basisChanged has not run yet, so the colour/size box starts visible and unchecked under the
    // first basis, 庫存不足.
    showColumns();
}

void SuggestedPurchaseWindow::basisChanged()
{
    // The safety stock is kept per product, so its comparison never breaks down by colour and size.
    const bool shortage = m_basisBox->currentText() == kShortage;
    // Choosing 庫存不足 shows and ticks the box. Choosing 低於安全存量 hides and unticks it, so query then
    // groups by product only.
    m_colourSizeBox->setHidden(!shortage);
    m_colourSizeBox->setChecked(shortage);
}

void SuggestedPurchaseWindow::showColumns()
{
    // Every column built here is read-only. Only 轉單數量, 廠商編號 and 單價 stay editable.
    auto fixed = [](const char *field, const char *title, int width, bool visible = true) {
        qui::GridColumn c(QString::fromLatin1(field), QString::fromUtf8(title), width);
        c.readOnly = true;
        c.visible = visible;
        return c;
    };
    const bool colourSize = m_colourSizeBox->isChecked();
    qui::GridColumn quantity(QStringLiteral("item_q2"), QStringLiteral("轉單數量"), 80);
    const qui::GridColumn supplier = supplierColumn();
    qui::GridColumn price(QStringLiteral("item_p"), QStringLiteral("單價"), 80);
    // Colour and size show only when the breakdown is ticked. 安全存量 shows only under the safety
    // basis.
    setListColumns(
        {fixed("item_no", "產品編號", 110), fixed("item_name", "產品名稱", 180), fixed("item_ps", "單位", 50),
         fixed("item_sp", "顏色", 60, colourSize), fixed("item_sp1", "尺寸", 60, colourSize),
         fixed("item_s", "安全存量", 70, m_basisBox->currentText() == kBelowSafety), fixed("item_q", "庫存數量", 70),
         quantity, supplier, fixed("item_supname", "廠商名稱", 110), fixed("item_cash", "幣別", 50), price,
         fixed("srec_type", "單別", 50), fixed("srec_no", "單號", 110)});
}

void SuggestedPurchaseWindow::browseProduct(bool bothFields)
{
    const auto product = ProductPicker::pick(this);
    if (!product)
        return;
    // The chosen number always fills the upper bound. The first 瀏覽 also fills the lower bound, so
    // both bounds name one product.
    m_toProductEdit->setText(product->number);
    if (bothFields)
        m_fromProductEdit->setText(product->number);
}

void SuggestedPurchaseWindow::query()
{
    showColumns();
    qdb::Connection &conn = Connections::instance()->main;
    const bool colourSize = m_colourSizeBox->isChecked();
    const QString warehouse = m_warehouseBox->currentText();
    // The group list doubles as the select list and as the group and order clause. This puts the
    // summed stock in column 4, or in column 6 with colour and size, which stockColumn relies on.
    const QString groups = colourSize
                               ? QStringLiteral("s.item_no, i.item_name, i.item_ps, i.item_p0, s.item_sp, s.item_sp1")
                               : QStringLiteral("s.item_no, i.item_name, i.item_ps, i.item_p0");
    // Only rec_type 'S' rows of open products count. A product with no such row forms no group and
    // is never listed.
    QString sql = QStringLiteral("select %1, sum(s.stock_num) from stock_item s join item i on i.comp = s.comp and "
                                 "i.item_no = s.item_no where s.comp = ? and i.item_open = 'Y' and s.rec_type = 'S'")
                      .arg(groups);
    QVariantList values{main_comp};
    if (!warehouse.isEmpty()) {
        sql += QStringLiteral(" and s.stock_store = ?");
        values << warehouse;
    }
    if (!m_fromProductEdit->text().isEmpty()) {
        sql += QStringLiteral(" and s.item_no >= ?");
        values << m_fromProductEdit->text();
    }
    if (!m_toProductEdit->text().isEmpty()) {
        sql += QStringLiteral(" and s.item_no <= ?");
        values << m_toProductEdit->text();
    }
    sql += QStringLiteral(" group by %1 order by %1").arg(groups);
    bool ok = true;
    const auto sums = conn.rows(sql, values, &ok);
    if (!ok) {
        qui::showDataError(conn.lastError());
        return;
    }

    // Any basis other than 庫存不足 compares against the safety stock.
    const bool safety = m_basisBox->currentText() != kShortage;
    // The safety stock is summed from item_store per product, over all stores unless a warehouse
    // is chosen.
    QString safetySql = QStringLiteral("select sum(item_stock) from item_store where comp = ? and item_no = ?");
    if (!warehouse.isEmpty())
        safetySql += QStringLiteral(" and store_no = ?");
    const int stockColumn = colourSize ? 6 : 4;
    std::vector<ListRow> rows;
    for (const QVariantList &sum : sums) {
        double threshold = 0;
        // Under 庫存不足 the threshold stays 0.
        if (safety) {
            QVariantList keys{main_comp, sum.at(0)};
            if (!warehouse.isEmpty())
                keys << warehouse;
            threshold = quelt::single(conn.scalar(safetySql, keys).toDouble());
        }
        const double stock = sum.at(stockColumn).toDouble();
        // A group is kept when stock is at or below the threshold. For example, safety 50 and
        // stock 30 give 轉單數量 20. Under 庫存不足, stock -5 gives 5 and stock 0 gives 0.
        if (stock > threshold)
            continue;
        ListRow row;
        row[QStringLiteral("item_no")] = sum.at(0);
        row[QStringLiteral("item_name")] = sum.at(1);
        row[QStringLiteral("item_ps")] = sum.at(2);
        row[QStringLiteral("item_p0")] = sum.at(3);
        if (colourSize) {
            row[QStringLiteral("item_sp")] = sum.at(4);
            row[QStringLiteral("item_sp1")] = sum.at(5);
        }
        // The safety stock and the shortfall are rounded to main_qty_fmt. The stock itself is
        // stored as summed.
        row[QStringLiteral("item_s")] = quelt::roundFmt(main_qty_fmt, threshold);
        row[QStringLiteral("item_q")] = stock;
        row[QStringLiteral("item_q2")] = quelt::roundFmt(main_qty_fmt, threshold - stock);
        rows.push_back(row);
    }
    // An empty result still replaces the list, which clears this user's earlier rows.
    replaceList(rows);
}
