// The product window's detail lists: their pages, pick lists and row rules,
// and the buttons that add and delete rows. The lists are written only by
// the product's save (productwindow.cpp).

#include <QHBoxLayout>
#include <QSet>
#include <QLabel>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "master/productbrowser.h"
#include "master/productrules.h"
#include "master/productwindow.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

using DetailList = ProductWindow::DetailList;

// Where a detail list lives: its table, the title over its grid, and the field that decides
// whether a posted row is kept. A posted row with that field empty is removed. A null keyField, as
// for the components, means no row is ever removed this way.
struct ListPlace {
    DetailList list;
    const char *table;
    const char *title;    // the grid's title label
    const char *keyField; // a row left without it goes at once
};

// Looked up by size_t(list) in buildDetailPages and prepareDetailRules, so the entries must stay
// in the order of DetailList's values. A new list needs its entry at the matching place.
const ListPlace kPlaces[] = {
    {DetailList::Colours, "item_type1", "產品顏色設定", "item_type"},
    {DetailList::Sizes, "item_type2", "產品尺寸設定", "item_type"},
    {DetailList::Bins, "item_store", "產品儲位設定", "store_no"},
    {DetailList::Descriptions, "item_spec", "產品多行描述", "spec_memo"},
    {DetailList::Quotes, "item_sup", "供應商資料", "cus_no"},
    {DetailList::CustomFields, "item_def", "產品自定欄位", "def_name"},
    {DetailList::Conversions, "item_ps", "產品單位換算", "item_ps1"},
    {DetailList::Components, "item_bom", "產品組合關係", nullptr},
};

// Today's date as yyyy/MM/dd text, the shape the quote date's edit mask in readDetailLists takes.
QString today()
{
    return qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
}

// Runs a query on the main connection and returns the first column of each row as text, in the
// query's order. A query that returns no rows gives an empty list.
QStringList names(const QString &sql, const QVariantList &params)
{
    QStringList list;
    for (const QVariantList &row : Connections::instance()->main.rows(sql, params))
        list << row.value(0).toString();
    return list;
}

} // namespace

// Reads the company's warehouses, colour, size and unit codes and currencies into member lists,
// then gives them to the grids' picked columns. It reads m_detailGrids, so buildDetailPages must
// have run first. The column numbers follow the order given in setColumns: for the quotes, column
// 5 is item_cash.
void ProductWindow::fillPickLists()
{
    m_warehouseNames =
        names(QStringLiteral("select store_no from store where comp = ? order by store_no"), {main_comp});
    // One query serves all three code lists; only the cat_type parameter differs between them.
    const QString codes =
        QStringLiteral("select cat_name from catlog where comp = ? and cat_type = ? order by cat_name");
    m_colourNames = names(codes, {main_comp, QStringLiteral("color")});
    m_sizeNames = names(codes, {main_comp, QStringLiteral("size")});
    m_unitNames = names(codes, {main_comp, QStringLiteral("P")});
    m_currencyNames = names(QStringLiteral("select cuery_no from cuery where comp = ? order by cuery_no"), {main_comp});
    // Kept so the quotes' onNewRecord can set it as the currency of each new quote.
    m_homeCurrency = quelt::homeCurrency(Connections::instance()->main, main_comp);

    auto grid = [this](DetailList list) { return m_detailGrids.at(size_t(list))->grid(); };
    grid(DetailList::Colours)->column(0).pickList = m_colourNames;
    grid(DetailList::Sizes)->column(0).pickList = m_sizeNames;
    grid(DetailList::Bins)->column(0).pickList = m_warehouseNames;
    grid(DetailList::Quotes)->column(5).pickList = m_currencyNames;
    grid(DetailList::Conversions)->column(0).pickList = m_unitNames;
}

void ProductWindow::buildDetailPages()
{
    // Builds one list's title, grid, and add and delete buttons into the given column, and stores
    // them in the three per-list arrays. Object names come from the table, so the colours get
    // item_type1Grid, item_type1AddButton and item_type1DeleteButton. The header row is returned
    // so a caller can put more buttons after delete.
    auto makeList = [this](QWidget *page, DetailList list, QVBoxLayout *into) {
        const ListPlace &place = kPlaces[size_t(list)];
        auto *title = new QLabel(QString::fromUtf8(place.title), page);
        auto *frame = new StripedGrid(page);
        frame->setObjectName(QString::fromLatin1(place.table) + QStringLiteral("Grid"));
        frame->grid()->setReadOnly(false);
        auto *add = new QPushButton(QStringLiteral("新增"), page);
        add->setObjectName(QString::fromLatin1(place.table) + QStringLiteral("AddButton"));
        auto *remove = new QPushButton(QStringLiteral("刪除"), page);
        remove->setObjectName(QString::fromLatin1(place.table) + QStringLiteral("DeleteButton"));
        auto *head = new QHBoxLayout;
        head->addWidget(title);
        head->addStretch(1);
        head->addWidget(add);
        head->addWidget(remove);
        into->addLayout(head);
        into->addWidget(frame, 1);
        m_detailGrids[size_t(list)] = frame;
        m_addButtons[size_t(list)] = add;
        m_deleteButtons[size_t(list)] = remove;
        // The list is captured by value, so each button keeps acting on its own list.
        connect(add, &QPushButton::clicked, this, [this, list] { addRow(list); });
        connect(remove, &QPushButton::clicked, this, [this, list] { deleteRow(list); });
        return head;
    };
    auto page = [this](const QString &caption, const QString &name) {
        auto *w = new QWidget(m_pages);
        w->setObjectName(name);
        m_pages->addTab(w, caption);
        return w;
    };
    // Two lists side by side on one page, each half with equal stretch.
    auto twoLists = [&](QWidget *p, DetailList left, DetailList right) {
        auto *row = new QHBoxLayout(p);
        auto *l = new QVBoxLayout;
        auto *r = new QVBoxLayout;
        makeList(p, left, l);
        makeList(p, right, r);
        row->addLayout(l, 1);
        row->addLayout(r, 1);
    };
    twoLists(page(QStringLiteral("組合關係"), QStringLiteral("componentsPage")), DetailList::Components,
             DetailList::Conversions);
    twoLists(page(QStringLiteral("儲位及描述"), QStringLiteral("binsPage")), DetailList::Bins,
             DetailList::Descriptions);
    twoLists(page(QStringLiteral("產品規格"), QStringLiteral("typesPage")), DetailList::Colours, DetailList::Sizes);
    {
        QWidget *p = page(QStringLiteral("供應商"), QStringLiteral("suppliersPage"));
        makeList(p, DetailList::Quotes, new QVBoxLayout(p));
    }
    {
        // On the custom-fields page the list takes the left half and the web page text the right.
        // The list's header row also gets the load-fields and advanced-search buttons, after
        // delete.
        QWidget *p = page(QStringLiteral("自定欄位"), QStringLiteral("customFieldsPage"));
        auto *halves = new QHBoxLayout(p);
        auto *l = new QVBoxLayout;
        halves->addLayout(l, 1);
        auto *web = new QVBoxLayout;
        halves->addLayout(web, 1);
        buildWebPage(p, web);
        QHBoxLayout *head = makeList(p, DetailList::CustomFields, l);
        m_loadFieldsButton = new QPushButton(QStringLiteral("載入欄位"), p);
        m_loadFieldsButton->setObjectName(QStringLiteral("loadFieldsButton"));
        m_advancedSearchButton = new QPushButton(QStringLiteral("進階搜尋"), p);
        m_advancedSearchButton->setObjectName(QStringLiteral("advancedSearchButton"));
        head->addWidget(m_loadFieldsButton);
        head->addWidget(m_advancedSearchButton);
        connect(m_loadFieldsButton, &QPushButton::clicked, this, [this] { loadCustomFields(); });
        connect(m_advancedSearchButton, &QPushButton::clicked, this, [this] { advancedSearch(); });
    }
    buildPicturesPage(page(QStringLiteral("圖檔"), QStringLiteral("picturesPage")));
    buildTransactionsPage(page(QStringLiteral("交易查詢"), QStringLiteral("transactionsPage")));
    buildTrackingPage(page(QStringLiteral("貨品追蹤"), QStringLiteral("trackingPage")));

    auto grid = [this](DetailList list) { return m_detailGrids.at(size_t(list))->grid(); };
    // Picked columns start with empty pick lists. fillPickLists and readDetailLists fill them once
    // the codes are read.
    grid(DetailList::Colours)
        ->setColumns({qui::GridColumn::picked(QStringLiteral("item_type"), QStringLiteral("顏色"), 150, {})});
    grid(DetailList::Sizes)
        ->setColumns({qui::GridColumn::picked(QStringLiteral("item_type"), QStringLiteral("尺寸"), 150, {})});
    grid(DetailList::Bins)
        ->setColumns({qui::GridColumn::picked(QStringLiteral("store_no"), QStringLiteral("倉庫"), 120, {}),
                      {QStringLiteral("area"), QStringLiteral("儲位"), 120},
                      {QStringLiteral("item_stock"), QStringLiteral("安全存量"), 80}});
    grid(DetailList::Descriptions)
        ->setColumns({{QStringLiteral("spec_type"), QStringLiteral("類別"), 100},
                      {QStringLiteral("spec_memo"), QStringLiteral("內容"), 260}});
    // This column order fixes the index that fillPickLists uses for the currency pick list:
    // item_cash is sixth, which is index 5.
    grid(DetailList::Quotes)
        ->setColumns({qui::GridColumn::picked(QStringLiteral("cus_main"), QStringLiteral("預設"), 40,
                                              {QStringLiteral("Y"), QStringLiteral("N")}),
                      {QStringLiteral("cus_date"), QStringLiteral("詢價日期"), 90},
                      {QStringLiteral("cus_no"), QStringLiteral("廠商編號"), 90},
                      {QStringLiteral("cus_name"), QStringLiteral("廠商名稱"), 160},
                      {QStringLiteral("item_ps"), QStringLiteral("單位"), 50},
                      qui::GridColumn::picked(QStringLiteral("item_cash"), QStringLiteral("幣別"), 60, {}),
                      {QStringLiteral("item_p"), QStringLiteral("進價"), 80},
                      {QStringLiteral("item_memo"), QStringLiteral("備註"), 160}});
    grid(DetailList::CustomFields)
        ->setColumns({qui::GridColumn::picked(QStringLiteral("def_name"), QStringLiteral("項目"), 140, {}),
                      {QStringLiteral("def_text"), QStringLiteral("內容"), 240}});
    // The small unit is read-only because onNewRecord fills it from the product's own unit.
    qui::GridColumn smallUnit(QStringLiteral("item_ps"), QStringLiteral("小單位"), 70);
    smallUnit.readOnly = true;
    grid(DetailList::Conversions)
        ->setColumns({qui::GridColumn::picked(QStringLiteral("item_ps1"), QStringLiteral("大單位"), 70, {}),
                      {QStringLiteral("item_psnum"), QStringLiteral("換算"), 70},
                      smallUnit});
    // The component's number, name and unit can't be typed. The number cell's button calls
    // addComponents, which brings them in from the product picker.
    qui::GridColumn component(QStringLiteral("item_ano"), QStringLiteral("產品編號"), 100);
    component.readOnly = true;
    component.button = true;
    qui::GridColumn componentName(QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160);
    componentName.readOnly = true;
    qui::GridColumn componentUnit(QStringLiteral("item_ps"), QStringLiteral("單位"), 50);
    componentUnit.readOnly = true;
    grid(DetailList::Components)
        ->setColumns({component,
                      componentName,
                      {QStringLiteral("item_q"), QStringLiteral("組合數量"), 70},
                      componentUnit,
                      {QStringLiteral("item_cost"), QStringLiteral("成本"), 70},
                      {QStringLiteral("item_memo"), QStringLiteral("備註"), 140}});
    grid(DetailList::Components)->onEditButtonClick = [this](int) { addComponents(); };

    const std::pair<DetailList, qdb::Dataset *> datasets[] = {{DetailList::Colours, &m_colours},
                                                              {DetailList::Sizes, &m_sizes},
                                                              {DetailList::Bins, &m_bins},
                                                              {DetailList::Descriptions, &m_descriptions},
                                                              {DetailList::Quotes, &m_quotes},
                                                              {DetailList::CustomFields, &m_customFields},
                                                              {DetailList::Conversions, &m_conversions},
                                                              {DetailList::Components, &m_components}};
    // Quotes and components don't auto-append. Their rows come only through the supplier and
    // product pickers in addQuote and addComponents.
    for (const auto &[list, ds] : datasets) {
        grid(list)->setDataset(ds);
        grid(list)->setAutoAppend(list != DetailList::Components && list != DetailList::Quotes);
    }
}

// Sets each list's row rules on its dataset. New rows get the product's number and the company,
// rows posted with an empty key field are removed, and any state or row change refreshes the
// actions. Bins, quotes and conversions then get their own hooks. These are set after the loop, so
// the shared ones don't replace them.
void ProductWindow::prepareDetailRules()
{
    const std::pair<DetailList, qdb::Dataset *> datasets[] = {{DetailList::Colours, &m_colours},
                                                              {DetailList::Sizes, &m_sizes},
                                                              {DetailList::Bins, &m_bins},
                                                              {DetailList::Descriptions, &m_descriptions},
                                                              {DetailList::Quotes, &m_quotes},
                                                              {DetailList::CustomFields, &m_customFields},
                                                              {DetailList::Conversions, &m_conversions},
                                                              {DetailList::Components, &m_components}};
    for (const auto &[list, ds] : datasets) {
        const ListPlace &place = kPlaces[size_t(list)];
        // Runs for every new row, so a row always belongs to the product shown and the current
        // company.
        ds->onNewRecord = [this](qdb::Dataset &row) {
            row.fieldByName(QStringLiteral("item_no")).setValue(currentNumber());
            row.fieldByName(QStringLiteral("comp")).setValue(main_comp);
        };
        if (place.keyField) {
            const QString key = QString::fromLatin1(place.keyField);
            // For example, a size row posted with item_type left empty is removed straight after
            // the post.
            ds->afterPost = [key](qdb::Dataset &row) {
                if (row.fieldByName(key).asString().isEmpty())
                    row.remove();
            };
        }
        // Keeps the buttons in step with the lists, for example when a row is added or a dataset
        // starts editing.
        ds->addListener([this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
            if (change == qdb::DatasetChange::StateChanged || change == qdb::DatasetChange::RowsChanged)
                updateActions();
        });
    }
    // Replaces the shared onNewRecord set in the loop and adds a zero safety stock. It must come
    // after the loop, or the loop would overwrite it.
    m_bins.onNewRecord = [this](qdb::Dataset &row) {
        row.fieldByName(QStringLiteral("item_no")).setValue(currentNumber());
        row.fieldByName(QStringLiteral("comp")).setValue(main_comp);
        row.fieldByName(QStringLiteral("item_stock")).setValue(0.0);
    };
    // A new quote takes the product's unit, is marked N as not the default, and is dated today.
    m_quotes.onNewRecord = [this](qdb::Dataset &row) {
        row.fieldByName(QStringLiteral("item_no")).setValue(currentNumber());
        row.fieldByName(QStringLiteral("comp")).setValue(main_comp);
        row.fieldByName(QStringLiteral("item_ps"))
            .setValue(m_products.fieldByName(QStringLiteral("item_ps")).asString());
        row.fieldByName(QStringLiteral("cus_main")).setValue(QStringLiteral("N"));
        row.fieldByName(QStringLiteral("cus_date")).setValue(today());
        // A quote is in the company's own currency until told otherwise.
        row.fieldByName(QStringLiteral("item_cash")).setValue(m_homeCurrency);
    };
    // Unit conversions continue the numbering of the row they were added
    // after, and make the product itself unsaved.
    m_conversions.beforeInsert = [this](qdb::Dataset &ds) {
        // Taken before the new row exists: the sn of the current row, or 0 on an empty list.
        // Example: appending while on the row with sn 3 gives the new row sn 4, and the first row
        // of an empty list gets 1.
        m_conversionRowBefore = ds.isEmpty() ? 0 : int(ds.fieldByName(QStringLiteral("sn")).asInteger());
        // Returning true lets the insert go ahead.
        return true;
    };
    m_conversions.onNewRecord = [this](qdb::Dataset &row) {
        row.fieldByName(QStringLiteral("item_no")).setValue(currentNumber());
        row.fieldByName(QStringLiteral("comp")).setValue(main_comp);
        row.fieldByName(QStringLiteral("item_ps"))
            .setValue(m_products.fieldByName(QStringLiteral("item_ps")).asString());
        row.fieldByName(QStringLiteral("sn")).setValue(m_conversionRowBefore + 1);
    };
    // Puts the product into edit only when it is open, has a row, and isn't already being edited.
    auto productUnsaved = [this](qdb::Dataset &) {
        if (m_products.isActive() && !m_products.isEmpty() && !m_products.isEditing())
            m_products.edit();
    };
    m_conversions.afterInsert = productUnsaved;
    m_conversions.afterEdit = productUnsaved;
}

// Re-reads all eight lists for the given product number, then sets field formats and the
// custom-field pick list. If a list fails to open, its error is shown and the remaining lists are
// still read.
void ProductWindow::readDetailLists(const QString &number)
{
    auto read = [&](qdb::Dataset &list, const QString &table, const QString &order) {
        list.close();
        // Table and order go into the text, while company and number go in as parameters. For the
        // colours the text becomes: select * from item_type1 where comp = ? and item_no = ? order
        // by sn.
        list.setSql(QStringLiteral("select * from %1 where comp = ? and item_no = ? order by %2").arg(table, order));
        list.setParams({main_comp, number});
        if (!list.open())
            qui::showDataError(list.lastError());
    };
    read(m_colours, QStringLiteral("item_type1"), QStringLiteral("sn"));
    read(m_sizes, QStringLiteral("item_type2"), QStringLiteral("sn"));
    read(m_bins, QStringLiteral("item_store"), QStringLiteral("sn"));
    read(m_descriptions, QStringLiteral("item_spec"), QStringLiteral("sn"));
    read(m_quotes, QStringLiteral("item_sup"), QStringLiteral("sn"));
    read(m_customFields, QStringLiteral("item_def"), QStringLiteral("def_name"));
    // Conversions are read with the highest sn first.
    read(m_conversions, QStringLiteral("item_ps"), QStringLiteral("sn desc"));
    read(m_components, QStringLiteral("item_bom"), QStringLiteral("item_ano"));
    // The components' rows are keyed by company, product number and component number together.
    m_components.setKeyFields({QStringLiteral("comp"), QStringLiteral("item_no"), QStringLiteral("item_ano")});

    // Fields exist only on an open dataset, so each format is set only when its list opened.
    if (m_bins.isActive())
        m_bins.fieldByName(QStringLiteral("item_stock")).setDisplayFormat(main_qty_mask);
    if (m_conversions.isActive()) {
        qdb::Field &factor = m_conversions.fieldByName(QStringLiteral("item_psnum"));
        factor.setDisplayFormat(main_qty_mask);
        // A typed factor is parsed and rounded to the quantity format before it is stored; the
        // price field below does the same with the price format.
        factor.onSetText = [](qdb::Field &f, const QString &text) {
            return f.setValue(quelt::roundFmt(main_qty_fmt, quelt::typedNumber(text)));
        };
        m_conversions.fieldByName(QStringLiteral("item_p")).setVisible(false);
    }
    if (m_quotes.isActive()) {
        qdb::Field &price = m_quotes.fieldByName(QStringLiteral("item_p"));
        price.setDisplayFormat(main_price_mask);
        price.onSetText = [](qdb::Field &f, const QString &text) {
            return f.setValue(quelt::roundFmt(main_price_fmt, quelt::typedNumber(text)));
        };
        // The mask takes a four-digit year and a two-digit month and day, matching today()'s
        // yyyy/MM/dd.
        m_quotes.fieldByName(QStringLiteral("cus_date")).setEditMask(QStringLiteral("!9999/99/00;1;_"));
    }
    if (m_components.isActive())
        m_components.fieldByName(QStringLiteral("item_cost")).setDisplayFormat(main_price_mask);

    // The custom-field names the company uses, replaced on every move.
    m_fieldNames =
        names(QStringLiteral("select def_name from item_def where comp = ? group by def_name order by def_name"),
              {main_comp});
    // The grid may not exist yet when this runs. In that case the names are only kept in
    // m_fieldNames.
    if (m_detailGrids[size_t(DetailList::CustomFields)])
        m_detailGrids[size_t(DetailList::CustomFields)]->grid()->column(0).pickList = m_fieldNames;
}

namespace {

// Maps a list to the window's dataset through the accessors. It returns nullptr only for a value
// outside DetailList.
qdb::Dataset *datasetOf(ProductWindow &w, DetailList list)
{
    switch (list) {
    case DetailList::Colours:
        return &w.colours();
    case DetailList::Sizes:
        return &w.sizes();
    case DetailList::Bins:
        return &w.bins();
    case DetailList::Descriptions:
        return &w.descriptions();
    case DetailList::Quotes:
        return &w.quotes();
    case DetailList::CustomFields:
        return &w.customFields();
    case DetailList::Conversions:
        return &w.conversions();
    case DetailList::Components:
        return &w.components();
    }
    return nullptr;
}

} // namespace

// Quotes and components go through their pickers. Any other list gets a blank row, but only when
// both the list and a product are open. A pending edit is posted first, and if that post fails
// nothing is appended.
void ProductWindow::addRow(DetailList list)
{
    if (list == DetailList::Quotes) {
        addQuote();
        return;
    }
    if (list == DetailList::Components) {
        addComponents();
        return;
    }
    qdb::Dataset *ds = datasetOf(*this, list);
    if (!ds->isActive() || !m_products.isActive() || m_products.isEmpty())
        return;
    if (ds->isEditing() && !ds->post())
        return;
    ds->append();
    updateActions();
}

void ProductWindow::deleteRow(DetailList list)
{
    qdb::Dataset *ds = datasetOf(*this, list);
    if (!ds->isActive() || ds->isEmpty())
        return;
    // A row still being inserted was never posted, so it is cancelled rather than removed.
    if (ds->state() == qdb::DatasetState::Insert)
        ds->cancel();
    else
        ds->remove();
    // The custom fields are put into edit again: an emptied list gets a
    // fresh row, which goes when it is left empty.
    if (list == DetailList::CustomFields) {
        if (ds->isEmpty())
            ds->append();
        else
            ds->edit();
    }
    updateActions();
}

// Picks a supplier and appends a quote for it; a cancelled pick changes nothing. The row's
// defaults come from onNewRecord during append, and the supplier's short name and number are then
// set over them.
void ProductWindow::addQuote()
{
    if (!m_quotes.isActive() || !m_products.isActive() || m_products.isEmpty())
        return;
    const std::optional<PickedParty> supplier = PartyPicker::pick(this, QStringLiteral("S"));
    if (!supplier)
        return;
    if (m_quotes.isEditing() && !m_quotes.post())
        return;
    m_quotes.append();
    m_quotes.fieldByName(QStringLiteral("cus_name")).setValue(supplier->shortName);
    m_quotes.fieldByName(QStringLiteral("cus_no")).setValue(supplier->number);
    updateActions();
}

// Appends and posts one row for each custom-field name the company uses that this product lacks.
// Existing names are gathered from rows 1 to recordCount. Empty names and names already held are
// skipped, and each added name joins the set, so a name that repeats is added only once.
void ProductWindow::loadCustomFields()
{
    if (!m_customFields.isActive() || !m_products.isActive() || m_products.isEmpty())
        return;
    if (m_customFields.isEditing() && !m_customFields.post())
        return;
    bool ok = false;
    const auto rows = Connections::instance()->main.rows(
        QStringLiteral("select def_name from item_def where comp = ? group by def_name order by def_name"), {main_comp},
        &ok);
    if (!ok) {
        qui::showDataError(Connections::instance()->main.lastError());
        return;
    }
    QSet<QString> held;
    for (int r = 1; r <= m_customFields.recordCount(); ++r)
        held.insert(m_customFields.valueAt(r, QStringLiteral("def_name")).toString());
    for (const QVariantList &row : rows) {
        const QString name = row.value(0).toString();
        if (name.isEmpty() || held.contains(name))
            continue;
        m_customFields.append();
        m_customFields.fieldByName(QStringLiteral("def_name")).setValue(name);
        m_customFields.post();
        held.insert(name);
    }
    updateActions();
}

// Picks products and hands them to addPickedComponents, which appends the rows and reports a read
// failure or a refused loop. The pick happens before a pending edit is posted, so if that post
// fails the pick goes unused.
void ProductWindow::addComponents()
{
    if (!m_components.isActive() || !m_products.isActive() || m_products.isEmpty())
        return;
    const QList<PickedProduct> picked = ProductBrowser::pickMany(this);
    const QString self = currentNumber();
    if (m_components.isEditing() && !m_components.post())
        return;
    // Never the product itself nor a product it is part of: a bill must not
    // loop.
    qdb::Connection &conn = Connections::instance()->main;
    const quelt::ComponentsAdded added = quelt::addPickedComponents(conn, main_comp, self, picked, m_components);
    if (added.readFailed) {
        qui::showDataError(conn.lastError());
        return;
    }
    // A refused loop is reported as a message, and the actions are still refreshed afterwards.
    if (added.loopRefused)
        refuse(QStringLiteral("產品不可為自己或其上層產品的子件!"));
    updateActions();
}
