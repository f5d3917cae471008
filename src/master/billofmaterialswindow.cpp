/*
 * Shows a chosen root product's components as a tree read from item_bom, and for a clicked node
 * reads that product into a read-only panel and its direct components into an editable grid. The
 * components dataset keeps edits in memory until save, which writes them through writeDecided only
 * while holdComponentsAsShown finds the stored rows as the window read them. The product dataset
 * writes straight to item and is changed only by the cost roll-up. clickedNumber comes from the
 * product dataset and keys new component rows, the components query, the roll-up and the panel
 * buttons, so readProduct must run before readComponents.
 */
#include "master/billofmaterialswindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "master/listrules.h"
#include "master/namedbutton.h"
#include "master/productbrowser.h"
#include "master/productpicker.h"
#include "master/productrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/placeholder.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(BillOfMaterialsWindow, "itembom1");

namespace {

// The label is "number(name)"; numberOfNode takes the number back by cutting at the first "(", so
// "A01(Bolt)" gives "A01".
QString nodeText(const QString &number, const QString &name)
{
    return number + QLatin1Char('(') + name + QLatin1Char(')');
}

} // namespace

BillOfMaterialsWindow::BillOfMaterialsWindow(QWidget *owner)
    : RecordWindow(owner), m_product(&Connections::instance()->main), m_components(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("itembom1"));
    setWindowTitle(QStringLiteral("物料結構"));
    m_product.setName(QStringLiteral("product"));
    // The roll-up writes the product row at once.
    m_product.setCachedUpdates(false);
    m_product.setUpdateTable(QStringLiteral("item"));
    // The key (comp, item_no) picks out one item row, so the roll-up's post touches only the
    // clicked product.
    m_product.setKeyFields({QStringLiteral("comp"), QStringLiteral("item_no")});
    m_components.setName(QStringLiteral("components"));
    // Component edits stay cached until save; item_ano in the key makes each component of a
    // product one row.
    m_components.setCachedUpdates(true);
    m_components.setUpdateTable(QStringLiteral("item_bom"));
    m_components.setKeyFields({QStringLiteral("comp"), QStringLiteral("item_no"), QStringLiteral("item_ano")});

    m_title = quelt::titleBand(QStringLiteral("物料結構"), client());

    m_rootEdit = new QLineEdit(client());
    m_rootEdit->setObjectName(QStringLiteral("rootEdit"));
    // The root is set only through the picker or setRoot, not typed.
    m_rootEdit->setReadOnly(true);
    m_rootNameEdit = new QLineEdit(client());
    m_rootNameEdit->setObjectName(QStringLiteral("rootNameEdit"));
    // The hidden edit only carries the root's name into the root node's label.
    m_rootNameEdit->hide();
    m_browseButton = quelt::namedButton(client(), QStringLiteral("瀏覽"), QStringLiteral("browseButton"));
    m_refreshButton = quelt::namedButton(client(), QStringLiteral("重新整理"), QStringLiteral("refreshButton"));
    connect(m_browseButton, &QPushButton::clicked, this, [this] { chooseRoot(); });
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { buildTree(); });
    m_tree = new QTreeWidget(client());
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { selectNode(item); });

    // The clicked product.
    m_productPanel = new QWidget(client());
    m_productPanel->setObjectName(QStringLiteral("productPanel"));
    m_productPanel->setAutoFillBackground(true);
    qui::setBackground(m_productPanel, main_panel_color);
    auto *panel = new QGridLayout(m_productPanel);
    // Seven fields go two per grid row: row / 2 picks the grid row and (row % 2) * 2 the label
    // column, so index 6 (item_label) lands at row 3, column 0, leaving row 4 for the remarks and
    // row 5 for the buttons.
    const std::pair<const char *, const char *> shown[] = {
        {"item_name", "產品名稱"}, {"item_p0", "訂    價"},   {"item_mcost", "製造成本"}, {"item_ps", "單位"},
        {"item_cat", "產品大類"},  {"item_cat1", "產品中類"}, {"item_label", "產品品牌"}};
    int row = 0;
    for (const auto &[field, label] : shown) {
        auto *edit = new qui::DBEdit(m_productPanel);
        edit->setObjectName(QString::fromLatin1(field) + QStringLiteral("Edit"));
        edit->setReadOnly(true);
        edit->setDataField(&m_product, QString::fromLatin1(field));
        panel->addWidget(new QLabel(QString::fromUtf8(label), m_productPanel), row / 2, (row % 2) * 2);
        panel->addWidget(edit, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    auto *remarks = new qui::DBMemo(m_productPanel);
    remarks->setObjectName(QStringLiteral("remarksMemo"));
    remarks->setReadOnly(true);
    remarks->setDataField(&m_product, QStringLiteral("item_s3"));
    panel->addWidget(new QLabel(QStringLiteral("備註"), m_productPanel), 4, 0);
    panel->addWidget(remarks, 4, 1, 1, 3);
    m_stockButton = quelt::namedButton(m_productPanel, QStringLiteral("庫存查詢"), QStringLiteral("stockButton"));
    m_openProductButton =
        quelt::namedButton(m_productPanel, QStringLiteral("調閱產品"), QStringLiteral("openProductButton"));
    m_rollUpButton = quelt::namedButton(m_productPanel, QStringLiteral("計算"), QStringLiteral("rollUpButton"));
    connect(m_stockButton, &QPushButton::clicked, this, [this] { showStock(); });
    connect(m_openProductButton, &QPushButton::clicked, this, [this] { openProduct(); });
    connect(m_rollUpButton, &QPushButton::clicked, this, [this] { rollUpCost(); });
    auto *panelButtons = new QHBoxLayout;
    panelButtons->addWidget(m_stockButton);
    panelButtons->addWidget(m_openProductButton);
    panelButtons->addWidget(m_rollUpButton);
    panel->addLayout(panelButtons, 5, 0, 1, 4);

    // Its components.
    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("componentsPage"));
    m_pages->addTab(page, QStringLiteral("子件明細"));
    m_componentGrid = new StripedGrid(page);
    m_componentGrid->setObjectName(QStringLiteral("componentGrid"));
    m_addButton = quelt::namedButton(page, QStringLiteral("新增"), QStringLiteral("addComponentButton"));
    m_deleteButton = quelt::namedButton(page, QStringLiteral("刪除"), QStringLiteral("deleteComponentButton"));
    connect(m_addButton, &QPushButton::clicked, this, [this] { addComponents(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteComponent(); });
    auto *pageButtons = new QHBoxLayout;
    pageButtons->addWidget(m_addButton);
    pageButtons->addWidget(m_deleteButton);
    pageButtons->addStretch(1);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(pageButtons);
    pageLayout->addWidget(m_componentGrid, 1);
    qui::DBGrid *g = m_componentGrid->grid();
    g->setReadOnly(false);
    // Number, name and unit come from the picked product and stay read-only; only quantity, cost
    // and memo are typed in the grid.
    qui::GridColumn number(QStringLiteral("item_ano"), QStringLiteral("產品編號"), 100);
    number.readOnly = true;
    qui::GridColumn name(QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160);
    name.readOnly = true;
    qui::GridColumn unit(QStringLiteral("item_ps"), QStringLiteral("單位"), 50);
    unit.readOnly = true;
    g->setColumns({number,
                   name,
                   {QStringLiteral("item_q"), QStringLiteral("組合數量"), 70},
                   unit,
                   {QStringLiteral("item_cost"), QStringLiteral("成本"), 70},
                   {QStringLiteral("item_memo"), QStringLiteral("備註"), 160}});
    g->setDataset(&m_components);

    auto *rootRow = new QHBoxLayout;
    rootRow->addWidget(new QLabel(QStringLiteral("選取產品"), client()));
    rootRow->addWidget(m_rootEdit, 1);
    rootRow->addWidget(m_browseButton);
    rootRow->addWidget(m_refreshButton);
    auto *left = new QVBoxLayout;
    left->addLayout(rootRow);
    left->addWidget(m_tree, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_productPanel);
    right->addWidget(m_pages, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addLayout(right, 3);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addLayout(body, 1);

    // Each new row is tied to the clicked product and the company; with no product clicked item_no
    // would be empty, which is why updateActions turns m_addButton off then.
    m_components.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("item_no")).setValue(clickedNumber());
        ds.fieldByName(QStringLiteral("comp")).setValue(main_comp);
    };
    toolbar()->searchEdit()->setEnabled(false);
    toolbar()->searchButton()->setEnabled(false);
    setPrimaryDataset(&m_components, g, CancelScope::AllPending);
    // No product has been read yet, so clickedNumber is empty and the grid opens on components
    // with an empty item_no.
    readComponents();
}

QString BillOfMaterialsWindow::numberOfNode(const QString &text)
{
    const int bracket = text.indexOf(QLatin1Char('('));
    return bracket < 0 ? QString() : text.left(bracket);
}

QString BillOfMaterialsWindow::clickedNumber() const
{
    // Empty while the product dataset is closed or found no row, as before any click or for a node
    // whose number is not in item.
    if (!m_product.isActive() || m_product.isEmpty())
        return QString();
    return m_product.fieldByName(QStringLiteral("item_no")).asString();
}

void BillOfMaterialsWindow::updateActions()
{
    RecordWindow::updateActions();
    RecordToolbar *t = toolbar();
    // Components are added and deleted with the page's own buttons, so the toolbar's add, delete
    // and navigation stay off.
    for (QToolButton *b : {t->addButton(), t->deleteButton(), t->previousButton(), t->nextButton()})
        b->setEnabled(false);
    const bool active = m_components.isActive();
    // Save and cancel are offered while a row is typed or cached edits wait to be written.
    const bool editing = active && (m_components.isEditing() || m_components.hasPendingChanges());
    m_addButton->setEnabled(active && !m_components.isEditing() && !clickedNumber().isEmpty() && rights().add);
    m_deleteButton->setEnabled(active && !m_components.isEditing() && !m_components.isEmpty() && rights().remove);
    t->saveButton()->setEnabled(editing && rights().save);
    t->cancelButton()->setEnabled(editing);
    m_rollUpButton->setEnabled(!clickedNumber().isEmpty());
    m_openProductButton->setEnabled(!clickedNumber().isEmpty());
    m_stockButton->setEnabled(!clickedNumber().isEmpty());
}

// --- the tree

void BillOfMaterialsWindow::chooseRoot()
{
    const std::optional<PickedProduct> picked = ProductPicker::pick(this);
    setRoot(picked ? picked->number : QString(), picked ? picked->name : QString());
}

void BillOfMaterialsWindow::setRoot(const QString &number, const QString &name)
{
    m_rootEdit->setText(number);
    m_rootNameEdit->setText(name);
    buildTree();
}

void BillOfMaterialsWindow::buildTree()
{
    // The tree is rebuilt from nothing; with no root chosen the single root node reads "()" and
    // its children are queried with an empty item_no.
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {nodeText(m_rootEdit->text(), m_rootNameEdit->text())});
    addChildren(root, m_rootEdit->text(), 1);
    m_tree->expandAll();
    // The third node in tree order is highlighted; the panel stays.
    QTreeWidgetItemIterator it(m_tree);
    for (int n = 1; *it; ++it, ++n) {
        if (n == 3) {
            const QSignalBlocker quiet(m_tree);
            m_tree->setCurrentItem(*it);
            break;
        }
    }
}

void BillOfMaterialsWindow::addChildren(QTreeWidgetItem *parent, const QString &number, int level)
{
    // Levels count from 1 for the root's children, so TreeDepth 5 shows five levels below the root
    // and also ends the recursion if item_bom rows lead back to a product above.
    if (level > TreeDepth)
        return;
    qdb::Connection &conn = Connections::instance()->main;
    bool ok = false;
    const auto rows =
        conn.rows(QStringLiteral("select item_ano, item_name from item_bom where comp = ? and item_no = ? "
                                 "order by item_ano"),
                  {main_comp, number}, &ok);
    // One query runs per node; a failed read shows the error and leaves only this branch without
    // children.
    if (!ok) {
        quelt::dataError(conn.lastError());
        return;
    }
    for (const QVariantList &row : rows) {
        auto *node = new QTreeWidgetItem(parent, {nodeText(row.value(0).toString(), row.value(1).toString())});
        addChildren(node, row.value(0).toString(), level + 1);
    }
}

void BillOfMaterialsWindow::selectNode(QTreeWidgetItem *node)
{
    // A null node reads an empty number, which empties the panel and the grid; the product is read
    // first because the components query takes its number from it.
    readProduct(node ? numberOfNode(node->text(0)) : QString());
    readComponents();
}

void BillOfMaterialsWindow::readProduct(const QString &number)
{
    // The dataset is closed before its SQL and parameters change, then reopened.
    m_product.close();
    m_product.setSql(QStringLiteral("select * from item where comp = ? and item_no = ?"));
    m_product.setParams({main_comp, number});
    if (!m_product.open())
        quelt::dataError(m_product.lastError());
    // Fields exist only on an open dataset, so formats and read-only flags are skipped when the
    // open failed.
    if (m_product.isActive()) {
        for (const char *f :
             {"item_p0", "item_p1", "item_p2", "item_p3", "item_p4", "item_pt", "item_cost", "item_mcost"})
            m_product.fieldByName(QString::fromLatin1(f)).setDisplayFormat(main_price_mask);
        // The panel only shows the product.
        for (int i = 0; i < m_product.fieldCount(); ++i)
            m_product.field(i).setReadOnly(true);
    }
}

void BillOfMaterialsWindow::readComponents()
{
    m_components.close();
    m_components.setSql(QStringLiteral("select * from item_bom where comp = ? and item_no = ? order by item_ano"));
    m_components.setParams({main_comp, clickedNumber()});
    if (!m_components.open())
        quelt::dataError(m_components.lastError());
    // item_cost is formatted only when the open succeeded; the buttons are updated either way.
    if (m_components.isActive())
        m_components.fieldByName(QStringLiteral("item_cost")).setDisplayFormat(main_price_mask);
    updateActions();
}

// --- the components

void BillOfMaterialsWindow::addComponents()
{
    const QString parent = clickedNumber();
    // No pick is offered without an open components list and a clicked product.
    if (!m_components.isActive() || parent.isEmpty())
        return;
    const QList<PickedProduct> picked = ProductBrowser::pickMany(this);
    // The typed row is posted after the pick; if it cannot post, nothing is added and the row
    // stays in typing.
    if (m_components.isEditing() && !m_components.post())
        return;
    qdb::Connection &conn = Connections::instance()->main;
    // The picked products become rows of m_components under the parent; the result reports a
    // failed read and any pick refused for making a loop.
    const quelt::ComponentsAdded added = quelt::addPickedComponents(conn, main_comp, parent, picked, m_components);
    if (added.readFailed) {
        quelt::dataError(conn.lastError());
        return;
    }
    // A refused loop only shows its message; the buttons are still updated afterwards.
    if (added.loopRefused)
        quelt::dataError(QStringLiteral("產品不可為自己或其上層產品的子件!"));
    updateActions();
}

void BillOfMaterialsWindow::deleteComponent()
{
    if (!m_components.isActive() || m_components.isEmpty())
        return;
    // A row still being inserted is dropped with cancel; a stored row is removed from the cache
    // and leaves the table only when save writes the batch.
    if (m_components.state() == qdb::DatasetState::Insert)
        m_components.cancel();
    else
        m_components.remove();
    updateActions();
}

void BillOfMaterialsWindow::save()
{
    const QString number = clickedNumber();
    if (!m_components.isActive() || number.isEmpty())
        return;
    // A typed row that cannot post stops the save with nothing written.
    if (m_components.isEditing() && !m_components.post()) {
        updateActions();
        return;
    }
    // The rows are written by key from the window's copy: only while the
    // components are stored as the window read them, so that another clerk's
    // saved meanwhile (here or in the product window) are never replaced.
    qdb::Connection &conn = *m_components.connection();
    // holdComponentsAsShown runs inside writeDecided's transaction and decides whether the cached
    // rows of m_components are written.
    const quelt::Result written =
        quelt::writeDecided(conn, [&] { return holdComponentsAsShown(conn, number); }, {&m_components});
    if (written) {
        updateActions();
        // Added or removed components change the branches, so the tree is rebuilt after a
        // successful save.
        buildTree();
        return;
    }
    if (quelt::refusedAsShownNoMore(written)) {
        // Nothing was written: the product and its components as stored
        // now, the typing dropped.
        readProduct(number);
        readComponents();
        buildTree();
    }
    // Every failed save shows its message; only the refusal above also rereads and drops the
    // typing.
    saveFailed(written.message()); // otherwise the rows stay as typed
    updateActions();
}

quelt::Result BillOfMaterialsWindow::holdComponentsAsShown(qdb::Connection &conn, const QString &number) const
{
    // The lock is (item_bom, company, number), the product is checked as an item row keyed by
    // item_no, and the components are compared by the grid's own SQL and parameters so the check
    // reads the same rows the window shows.
    return quelt::holdAsShown(conn,
                              quelt::storedRecord({QStringLiteral("item_bom"), main_comp, number},
                                                  QStringLiteral("item"), {QStringLiteral("item_no")}, main_comp,
                                                  {number}),
                              {{&m_components, m_components.sql(), m_components.params()}});
}

void BillOfMaterialsWindow::cancelEdits()
{
    // Cancel rereads the components, dropping every cached edit; the panel and the tree are left
    // as they are.
    readComponents();
}

void BillOfMaterialsWindow::rollUpCost()
{
    if (clickedNumber().isEmpty() || !m_components.isActive())
        return;
    // A typed row is posted first so it counts in the sum; if it cannot post, no cost is worked
    // out.
    if (m_components.isEditing() && !m_components.post())
        return;
    // The roll-up sums in single precision, so the cost matches the one the
    // product window shows; the components' own manufacturing costs are not
    // looked at.
    float sum = 0;
    // Rows are numbered from 1; each quantity × cost is made a float before adding, e.g. quantity
    // 3 at cost 2.5 adds 7.5, and the sum is rounded with main_price_fmt when written.
    for (int r = 1; r <= m_components.recordCount(); ++r)
        sum += float(m_components.valueAt(r, QStringLiteral("item_q")).toDouble()
                     * m_components.valueAt(r, QStringLiteral("item_cost")).toDouble());
    // The cost is worked out of the components as shown: written only while
    // they are stored as the window read them (its own unsaved rows aside).
    const QString number = clickedNumber();
    qdb::Connection &conn = *m_components.connection();
    // The components are checked first; the cost is posted through the product dataset, which has
    // no cached updates, only when they still match.
    const quelt::Result written = quelt::writeDecided(conn, [&] {
        quelt::Result held = holdComponentsAsShown(conn, number);
        if (!held)
            return held;
        qdb::Field &cost = m_product.fieldByName(QStringLiteral("item_mcost"));
        // readProduct made every field read-only, so item_mcost is opened for this edit and closed
        // again on both paths.
        cost.setReadOnly(false);
        m_product.edit();
        cost.setValue(quelt::roundFmt(main_price_fmt, double(sum)));
        // A failed post turns the result into a refusal and cancel drops the edit, so the product
        // row stays as read.
        if (!m_product.post()) {
            held = quelt::Result::refused(m_product.lastError());
            m_product.cancel();
        }
        cost.setReadOnly(true);
        return held;
    });
    if (written)
        return;
    // Nothing was written: the product as stored, and the components too
    // when they are no longer as shown.
    readProduct(number);
    if (quelt::refusedAsShownNoMore(written))
        readComponents();
    quelt::dataError(written.message());
}

void BillOfMaterialsWindow::openProduct()
{
    const QString number = clickedNumber();
    if (number.isEmpty())
        return;
    MainWindow *main = MainWindow::instance();
    if (!main)
        return;
    // The product window opens on the clicked number, replacing an open one, and is kept in
    // m_owned.
    if (QWidget *window = main->openWindow({.name = QStringLiteral("Tproduct"),
                                            .programCode = QStringLiteral("B02"),
                                            .replace = true,
                                            .stockNo = number}))
        m_owned.add(window);
    // Windows such as Tboardset locate main_stock_no when created, so it is cleared once the
    // product window is open.
    main_stock_no.clear();
}

void BillOfMaterialsWindow::showStock()
{
    // The product goes to the stock window through the global main_item_no, set before the window
    // is made; with nothing clicked it is empty.
    main_item_no = clickedNumber();
    quelt::showModalWindow(quelt::createWindowOrPlaceholder(QStringLiteral("checkstock"), this, true));
}
