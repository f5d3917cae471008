/*
 * Builds the multi-product browser on ListPicker. The constructor adds a stopped-products box and
 * a category combo to the top row and sets the grid columns, showing cost only when main_u_cost is
 * on. It then fills the combo from catlog and opens the first rows. Ordinary lists pass through
 * addConditions, which keeps them to products on sale unless the box is ticked. listCategory
 * builds its own query and skips that filter. pickMany runs the browser modally and reads
 * choices() once it closes.
 */
#include "master/productbrowser.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ProductBrowser, "shprod2");

namespace {

const QString kFields =
    QStringLiteral("item_no, item_name, item_cat, item_cat1, item_ps, item_p0, item_p1, item_p2, item_p3, item_p4, "
                   "item_cost, item_pic, item_pts, item_label, item_open, item_p5, item_pt, item_s1, item_s2, item_s3");

} // namespace

ProductBrowser::ProductBrowser(QWidget *owner)
    : ListPicker(owner, {QStringLiteral("item"), kFields, QStringLiteral("item_no"), ChooserColumns, true})
{
    setObjectName(QStringLiteral("shprod2"));
    setWindowTitle(QStringLiteral("產品瀏覽"));
    resize(860, 480);
    m_showStopped = new QCheckBox(QStringLiteral("顯示停售商品"), client());
    m_showStopped->setObjectName(QStringLiteral("showStoppedBox"));
    m_categories = new QComboBox(client());
    m_categories->setObjectName(QStringLiteral("categoryBox"));
    m_categories->setEditable(true);
    m_categories->setMinimumWidth(120);
    // The row is found by object name; without it the box and combo are created but never laid
    // out. Positions 1 to 3 put them just after the row's first widget.
    if (auto *top = client()->findChild<QHBoxLayout *>(QStringLiteral("topRow"))) {
        top->insertWidget(1, m_showStopped);
        top->insertWidget(2, new QLabel(QStringLiteral("類別"), client()));
        top->insertWidget(3, m_categories);
    }

    qui::GridColumn hiddenNumber(QStringLiteral("item_no"), QStringLiteral("產品編號"), 0);
    hiddenNumber.visible = false;
    qui::GridColumn cost(QStringLiteral("item_cost"), QStringLiteral("成本"), 70);
    // Cost is hidden unless the global main_u_cost allows it.
    cost.visible = main_u_cost;
    setColumns({hiddenNumber,
                {QStringLiteral("item_no"), QStringLiteral("產品編號"), 100},
                {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180},
                {QStringLiteral("item_cat"), QStringLiteral("產品大類"), 80},
                {QStringLiteral("item_cat1"), QStringLiteral("產品小類"), 80},
                {QStringLiteral("item_ps"), QStringLiteral("單位"), 50},
                {QStringLiteral("item_p0"), QStringLiteral("定價"), 70},
                {QStringLiteral("item_p1"), QStringLiteral("等級價1"), 70},
                {QStringLiteral("item_p2"), QStringLiteral("等級價2"), 70},
                {QStringLiteral("item_p3"), QStringLiteral("等級價3"), 70},
                {QStringLiteral("item_p4"), QStringLiteral("等級價4"), 70},
                cost});

    // The company's categories of type 'C', in stored (qrowid) order.
    qdb::Connection &conn = Connections::instance()->main;
    for (const QVariantList &row :
         conn.rows(QStringLiteral("select cat_name from catlog where comp = ? and cat_type = 'C' order by qrowid"),
                   {main_comp}))
        m_categories->addItem(row.value(0).toString());
    // The combo is filled and cleared before the signal is connected, so building it lists
    // nothing. The first category list comes only from a user's pick.
    m_categories->setCurrentIndex(-1);
    connect(m_categories, &QComboBox::currentTextChanged, this, [this](const QString &text) { listCategory(text); });
    openFirstRows();
}

void ProductBrowser::addConditions(QString &sql, QVariantList &) const
{
    // m_showStopped is null until this constructor body creates it, so any call before that keeps
    // only products on sale.
    if (!m_showStopped || !m_showStopped->isChecked())
        sql += QStringLiteral(" and item_open = 'Y'");
}

void ProductBrowser::prepareFields()
{
    // Prices and cost use the company's price mask; item_p5 is shown with one decimal.
    for (const char *name : {"item_p0", "item_p1", "item_p2", "item_p3", "item_p4", "item_pt", "item_cost"})
        resultList().fieldByName(QString::fromLatin1(name)).setDisplayFormat(main_price_mask);
    resultList().fieldByName(QStringLiteral("item_p5")).setDisplayFormat(QStringLiteral("0.0"));
}

void ProductBrowser::listCategory(const QString &category)
{
    // main_comp fills the company placeholder of selectHead(). addConditions is not applied, so
    // products no longer on sale are listed too.
    openList(selectHead() + QStringLiteral(" and item_cat = ? order by item_no"), {main_comp, category});
}

void ProductBrowser::choose()
{
    // With no selected row the browser neither closes nor warns.
    if (listGrid()->selectedCount() == 0)
        return; // stays open, no message
    finishWithChoice();
}

QList<PickedProduct> ProductBrowser::choices(ChoiceOrder order)
{
    return chosenRows<PickedProduct>(order);
}

QList<PickedProduct> ProductBrowser::pickMany(QWidget *owner, ChoiceOrder order)
{
    // The browser lives on the stack, so its choices must be read after execModal returns and
    // before it is destroyed.
    ProductBrowser browser(owner);
    qui::execModal(browser);
    return browser.choices(order);
}
