/*
 * The product maintenance window: it lists the products of the company in `main_comp`, narrowed by
 * a category, sub-category, brand or search text, and edits the current product on a basic page
 * and on detail pages whose lists all come from the main connection. `m_products` and every detail
 * list keep their changes cached. Moving in the list runs showProduct, which rereads the detail
 * lists for the current number and sets the toolbar. addRecord appends a row with defaults and
 * sets `m_newProduct`. save checks the row, stamps the lists with the number, posts everything and
 * writes it all in one writeDecided call. Deleting checks that the product is unused twice: once
 * before asking, and again inside the delete's transaction.
 */
#include "master/productwindow.h"
#include "common/likepattern.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "common/references.h"
#include "master/codelistnotice.h"
#include "master/listrules.h"
#include "master/namedbutton.h"
#include "master/productfieldsearch.h"
#include "master/rownumbers.h"
#include "master/titlesort.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/placeholder.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

// Registers the window under "Tproduct", the same name the constructor gives it as its object
// name.
QUELT_REGISTER_WINDOW(ProductWindow, "Tproduct");

namespace {

// The product list's columns: every column but the manufacturing cost and
// the spare numbers, which other windows keep.
const QString kProductColumns = QStringLiteral(
    "comp, item_no, item_name, item_label, item_cat, item_cat1, item_ps, item_p0, item_p1, item_p2, item_p3, "
    "item_p4, item_pt, item_pts, item_cost, item_pic, item_pic2, item_pic3, item_pic4, item_pic5, item_date, "
    "item_chtime, item_open, item_s3, item_web, item_memo, item_s1, item_s2");

// The whole list, the company's products in number order. search with empty text, reload, and
// every successful save return to it, dropping any filter.
const QString kFullList = QStringLiteral("select %1 from item where comp = ? order by item_no").arg(kProductColumns);

// The price columns that get the company's price mask and the typed-price rule in
// prepareProductFields. The first one, the list price, is also what save copies into any of the
// others left empty.
const char *const kPriceFields[] = {"item_p0", "item_p1", "item_p2", "item_p3", "item_p4", "item_pt", "item_cost"};

// The change date that save stamps into item_chtime, in the same yyyy/MM/dd form that addRecord
// gives item_date.
QString today()
{
    return qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
}

} // namespace

// Every dataset shares the main connection. The rights are copied from the globals once, here, so
// a window that is already open keeps the rights it started with. m_creationDate starts at today
// and seeds both new products and the calendar.
ProductWindow::ProductWindow(QWidget *owner)
    : RecordWindow(owner), m_products(&Connections::instance()->main), m_categories(&Connections::instance()->main),
      m_subCategories(&Connections::instance()->main), m_brands(&Connections::instance()->main),
      m_units(&Connections::instance()->main), m_colours(&Connections::instance()->main),
      m_sizes(&Connections::instance()->main), m_bins(&Connections::instance()->main),
      m_descriptions(&Connections::instance()->main), m_quotes(&Connections::instance()->main),
      m_customFields(&Connections::instance()->main), m_conversions(&Connections::instance()->main),
      m_components(&Connections::instance()->main), m_lines(&Connections::instance()->main),
      m_tracking(&Connections::instance()->main), m_creationDate(qsys::today()), m_canAdd(main_u_add),
      m_canSave(main_u_save), m_canDelete(main_u_delete), m_canPrint(main_u_ptint), m_seesCost(main_u_cost)
{
    setObjectName(QStringLiteral("Tproduct"));
    setWindowTitle(QStringLiteral("產品資料輸入"));
    m_products.setName(QStringLiteral("products"));
    // Edits collect in the dataset until save writes them through writeDecided; cancelBatch in
    // cancelEdits and in a refused save drops them.
    m_products.setCachedUpdates(true);
    m_products.setUpdateTable(QStringLiteral("item"));
    // The company and product number together identify the row that a cached update writes back to
    // `item`.
    m_products.setKeyFields({QStringLiteral("comp"), QStringLiteral("item_no")});
    const std::pair<qdb::Dataset *, const char *> lists[] = {
        {&m_colours, "item_type1"},     {&m_sizes, "item_type2"},   {&m_bins, "item_store"},
        {&m_descriptions, "item_spec"}, {&m_quotes, "item_sup"},    {&m_customFields, "item_def"},
        {&m_conversions, "item_ps"},    {&m_components, "item_bom"}};
    // Each detail list is named after its table and caches its edits, so a product and its lists
    // are written together by save or dropped together.
    for (const auto &[list, table] : lists) {
        list->setName(QString::fromLatin1(table));
        list->setCachedUpdates(true);
    }

    m_title = quelt::titleBand(QStringLiteral("產品資料管理"), client());

    // Above the pages: the category panel, the two filters and the list.
    m_categoryGrid = new StripedGrid(client());
    m_categoryGrid->setObjectName(QStringLiteral("categoryGrid"));
    m_categoryGrid->setMaximumWidth(160);
    m_subCategoryFilter = new QComboBox(client());
    m_subCategoryFilter->setObjectName(QStringLiteral("subCategoryFilter"));
    m_brandFilter = new QComboBox(client());
    m_brandFilter->setObjectName(QStringLiteral("brandFilter"));
    m_productGrid = new StripedGrid(client());
    m_productGrid->setObjectName(QStringLiteral("productGrid"));
    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("產品小類"), client()));
    filters->addWidget(m_subCategoryFilter);
    filters->addWidget(new QLabel(QStringLiteral("產品品牌"), client()));
    filters->addWidget(m_brandFilter);
    filters->addStretch(1);
    auto *listColumn = new QVBoxLayout;
    listColumn->addLayout(filters);
    listColumn->addWidget(m_productGrid, 1);
    auto *categoryPanel = new QVBoxLayout;
    categoryPanel->addWidget(new QLabel(QStringLiteral("選取大類"), client()));
    categoryPanel->addWidget(m_categoryGrid, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(categoryPanel);
    top->addLayout(listColumn, 1);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addLayout(top, 2);
    buildToolControls(); // export, copy and the copy panel, above the pages
    layout->addWidget(m_pages, 3);

    // textActivated fires only on a user's choice, so the refills in readCodeLists, which block
    // signals anyway, never reopen the list.
    connect(m_subCategoryFilter, &QComboBox::textActivated, this, [this](const QString &t) { listSubCategory(t); });
    connect(m_brandFilter, &QComboBox::textActivated, this, [this](const QString &t) { listBrand(t); });

    qui::DBGrid *categories = m_categoryGrid->grid();
    categories->setColumns({{QStringLiteral("cat_name"), QStringLiteral("產品大類"), 140}});
    categories->setDataset(&m_categories);
    // A closed or empty category list has no current name, so a click on it does nothing instead
    // of listing an empty category.
    auto pickCategory = [this] {
        if (m_categories.isActive() && !m_categories.isEmpty())
            listCategory(m_categories.fieldByName(QStringLiteral("cat_name")).asString());
    };
    categories->onCellClicked = pickCategory;
    categories->onDoubleClicked = pickCategory;

    qui::DBGrid *grid = m_productGrid->grid();
    qui::GridColumn cost(QStringLiteral("item_cost"), QStringLiteral("成本"), 70);
    // Without the cost right the cost column stays in the grid but hidden, like the cost edit on
    // the basic page.
    cost.visible = m_seesCost;
    grid->setColumns({{QStringLiteral("item_no"), QStringLiteral("產品編號"), 100},
                      {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180},
                      {QStringLiteral("item_label"), QStringLiteral("品牌"), 70},
                      {QStringLiteral("item_cat"), QStringLiteral("產品大類"), 80},
                      {QStringLiteral("item_cat1"), QStringLiteral("產品小類"), 80},
                      {QStringLiteral("item_ps"), QStringLiteral("單位"), 50},
                      {QStringLiteral("item_p0"), QStringLiteral("訂價"), 70},
                      {QStringLiteral("item_p1"), QStringLiteral("等級價1"), 70},
                      {QStringLiteral("item_p2"), QStringLiteral("等級價2"), 70},
                      {QStringLiteral("item_p3"), QStringLiteral("等級價3"), 70},
                      {QStringLiteral("item_p4"), QStringLiteral("等級價4"), 70},
                      {QStringLiteral("item_pt"), QStringLiteral("特價"), 70},
                      cost,
                      {QStringLiteral("item_pts"), QStringLiteral("特價否"), 50},
                      {QStringLiteral("item_pic"), QStringLiteral("圖檔"), 100}});
    grid->setDataset(&m_products);
    grid->onTitleClick = [this](int column) { sortByTitle(column); };

    auto *basic = new QWidget(m_pages);
    basic->setObjectName(QStringLiteral("basicPage"));
    m_pages->addTab(basic, QStringLiteral("基本資料"));
    buildBasicPage(basic);
    buildDetailPages();
    // Turning to another page closes the history with the argument true; showProduct closes it
    // without an argument.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { closeHistory(true); });

    // The code lists must be open before the detail rules are prepared, and they are read again
    // whenever the code lists are saved elsewhere.
    readCodeLists();
    prepareDetailRules();
    quelt::onCodeListsSaved(this, [this] { readCodeLists(); });

    // Each move in the product list rereads the detail lists, pictures and toolbar for the row it
    // reaches.
    m_products.afterScroll = [this](qdb::Dataset &) { showProduct(); };
    // Field changes are skipped so typing does not refresh the toolbar on every keystroke; edit,
    // post, cancel and scroll changes still do.
    m_products.addListener([this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged)
            updateActions();
    });
    watchForLeave(&m_products);

    // Approval does not apply to products, so these two buttons are never enabled here.
    toolbar()->approveButton()->setEnabled(false);
    toolbar()->withdrawButton()->setEnabled(false);

    openProducts(kFullList, {main_comp});
    // Opened from the bill of materials on one product.
    if (!main_stock_no.isEmpty()) {
        locateProduct(main_stock_no);
        main_stock_no.clear();
    }
    updateActions();
}

// Consignment-in editors opened from the product's lines close with it
// (m_ownedEditors).
ProductWindow::~ProductWindow() = default;

void ProductWindow::buildBasicPage(QWidget *page)
{
    // A maxLength of 0 leaves the edit without a limit; only the read-only date edit uses it.
    auto edit = [page](const QString &name, const QString &field, qdb::Dataset *ds, int maxLength) {
        auto *e = new qui::DBEdit(page);
        e->setObjectName(name);
        e->setDataField(ds, field);
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    // Twenty matches the size that prepareProductFields gives item_no after every open.
    m_numberEdit = edit(QStringLiteral("numberEdit"), QStringLiteral("item_no"), &m_products, 20);
    // Product numbers take letters, digits and # + - . / @ _ only.
    m_numberEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[#+\\-./0-9@A-Z_a-z]*")), m_numberEdit));
    m_nameEdit = edit(QStringLiteral("nameEdit"), QStringLiteral("item_name"), &m_products, 30);
    m_unitBox = new qui::DBLookupComboBox(page);
    m_unitBox->setObjectName(QStringLiteral("unitBox"));
    m_unitBox->setDataField(&m_products, QStringLiteral("item_ps"));
    m_unitBox->setListSource(&m_units, QStringLiteral("cat_name"), QStringLiteral("cat_name"));
    // Choosing a unit also moves m_units to it, and addRecord takes its default unit from m_units'
    // current row, so the next new product gets the unit chosen last.
    connect(m_unitBox, &QComboBox::textActivated, this,
            [this](const QString &unit) { m_units.locate(QStringLiteral("cat_name"), {unit}); });
    m_onSaleBox = new qui::DBComboBox(page);
    m_onSaleBox->setObjectName(QStringLiteral("onSaleBox"));
    m_onSaleBox->addItems({QStringLiteral("Y"), QStringLiteral("N")});
    m_onSaleBox->setDataField(&m_products, QStringLiteral("item_open"));
    m_dateEdit = edit(QStringLiteral("dateEdit"), QStringLiteral("item_date"), &m_products, 0);
    // The creation date is changed only through the calendar, whose handler puts the row into edit
    // mode itself.
    m_dateEdit->setReadOnly(true);
    m_calendarButton = new QToolButton(page);
    m_calendarButton->setObjectName(QStringLiteral("calendarButton"));
    m_calendarButton->setText(QStringLiteral("日曆"));
    m_calendar = new qui::MonthCalendar(page);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->hide();
    connect(m_calendarButton, &QToolButton::clicked, this,
            [this] { m_calendar->showAt(m_calendarButton->geometry().bottomLeft(), m_creationDate); });
    // Without a current row the choice is dropped. Otherwise the row goes into edit mode and the
    // date is kept in m_creationDate, so the calendar reopens on it and the next new product gets
    // it too.
    m_calendar->onDateChosen = [this](const QDate &date, const QString &text) {
        if (!m_products.isActive() || m_products.isEmpty())
            return;
        if (!m_products.isEditing())
            m_products.edit();
        m_products.fieldByName(QStringLiteral("item_date")).setValue(text);
        m_creationDate = date;
    };

    m_listPriceEdit = edit(QStringLiteral("listPriceEdit"), QStringLiteral("item_p0"), &m_products, 10);
    m_costEdit = edit(QStringLiteral("costEdit"), QStringLiteral("item_cost"), &m_products, 10);
    // Level prices 1 to 4 bind to item_p1 to item_p4.
    for (int i = 0; i < 4; ++i)
        m_levelPriceEdits[size_t(i)] =
            edit(QStringLiteral("levelPriceEdit%1").arg(i + 1), QStringLiteral("item_p%1").arg(i + 1), &m_products, 10);
    m_specialPriceEdit = edit(QStringLiteral("specialPriceEdit"), QStringLiteral("item_pt"), &m_products, 10);
    m_specialInForceBox = new qui::DBComboBox(page);
    m_specialInForceBox->setObjectName(QStringLiteral("specialInForceBox"));
    m_specialInForceBox->addItems({QStringLiteral("Y"), QStringLiteral("N")});
    m_specialInForceBox->setDataField(&m_products, QStringLiteral("item_pts"));

    auto lookup = [this, page](const QString &name, const QString &field, qdb::Dataset *list) {
        auto *box = new qui::DBLookupComboBox(page);
        box->setObjectName(name);
        box->setDataField(&m_products, field);
        box->setListSource(list, QStringLiteral("cat_name"), QStringLiteral("cat_name"));
        return box;
    };
    m_categoryBox = lookup(QStringLiteral("categoryBox"), QStringLiteral("item_cat"), &m_categories);
    m_subCategoryBox = lookup(QStringLiteral("subCategoryBox"), QStringLiteral("item_cat1"), &m_subCategories);
    m_brandBox = lookup(QStringLiteral("brandBox"), QStringLiteral("item_label"), &m_brands);
    m_remarksMemo = new qui::DBMemo(page);
    m_remarksMemo->setObjectName(QStringLiteral("remarksMemo"));
    m_remarksMemo->setDataField(&m_products, QStringLiteral("item_s3"));
    m_stockButton = quelt::namedButton(page, QStringLiteral("庫存查詢"), QStringLiteral("stockButton"));
    connect(m_stockButton, &QPushButton::clicked, this, [this] { showStock(); });

    m_costLabel = new QLabel(QStringLiteral("成本價"), page);
    m_costLabel->setObjectName(QStringLiteral("costLabel"));
    // The cost label and the cost edit are hidden together for users without the cost right; the
    // field itself is still loaded.
    m_costLabel->setVisible(m_seesCost);
    m_costEdit->setVisible(m_seesCost);

    auto *form = new QGridLayout(page);
    // Form column c takes two grid columns: 2c for the label and 2c+1 for the widget. For example,
    // c = 2 uses grid columns 4 and 5.
    auto row = [form, page](int r, int c, const QString &label, QWidget *w) {
        form->addWidget(new QLabel(label, page), r, c * 2);
        form->addWidget(w, r, c * 2 + 1);
    };
    row(0, 0, QStringLiteral("產品編號"), m_numberEdit);
    row(0, 1, QStringLiteral("產品名稱"), m_nameEdit);
    row(0, 2, QStringLiteral("單位"), m_unitBox);
    row(1, 0, QStringLiteral("產品大類"), m_categoryBox);
    row(1, 1, QStringLiteral("產品小類"), m_subCategoryBox);
    row(1, 2, QStringLiteral("產品品牌"), m_brandBox);
    row(2, 0, QStringLiteral("訂    價"), m_listPriceEdit);
    // Placed by hand in the middle slot, rather than through row, so that its label can be hidden
    // along with the edit.
    form->addWidget(m_costLabel, 2, 2);
    form->addWidget(m_costEdit, 2, 3);
    row(2, 2, QStringLiteral("銷售否"), m_onSaleBox);
    // i / 3 and i % 3 place level prices 1 to 3 on row 3. Level price 4 (i = 3) goes to row 4,
    // column 0, and the special price and its flag fill the rest of that row.
    for (int i = 0; i < 4; ++i)
        row(3 + i / 3, i % 3, QStringLiteral("等級價%1").arg(i + 1), m_levelPriceEdits[size_t(i)]);
    row(4, 1, QStringLiteral("特價"), m_specialPriceEdit);
    row(4, 2, QStringLiteral("特價否"), m_specialInForceBox);
    auto *date = new QHBoxLayout;
    date->addWidget(m_dateEdit);
    date->addWidget(m_calendarButton);
    form->addWidget(new QLabel(QStringLiteral("建檔日期"), page), 5, 0);
    form->addLayout(date, 5, 1);
    form->addWidget(m_stockButton, 5, 3);
    form->addWidget(new QLabel(QStringLiteral("備註"), page), 6, 0);
    form->addWidget(m_remarksMemo, 6, 1, 1, 5);

    // Picture 1 and the check digit of a new number.
    m_checkDigitButton = quelt::namedButton(page, QStringLiteral("產生條碼檢查碼"), QStringLiteral("checkDigitButton"));
    // Enabled only while a product is being inserted; updateActions keeps it in step with the
    // state.
    m_checkDigitButton->setEnabled(false);
    connect(m_checkDigitButton, &QPushButton::clicked, this, [this] { appendCheckDigit(); });
    form->addWidget(m_checkDigitButton, 5, 4, 1, 2);
    // Picture 1 takes a column of its own to the right of the form, spanning all seven rows.
    form->addWidget(makePictureSlot(page, 0), 0, 6, 7, 1);
}

// A failed open shows the error and leaves the list closed. The fields are then prepared only if
// the list is open, but showProduct runs either way so the pages and toolbar follow.
void ProductWindow::openProducts(const QString &sql, const QVariantList &params)
{
    m_products.close();
    m_products.setSql(sql);
    m_products.setParams(params);
    if (!m_products.open())
        qui::showDataError(m_products.lastError());
    prepareProductFields();
    showProduct();
}

// Run after each open, so the sizes and price rules apply to the fields of the list as it was just
// read.
void ProductWindow::prepareProductFields()
{
    if (!m_products.isActive())
        return;
    // The longest texts the edits take.
    const std::pair<const char *, int> sizes[] = {
        {"item_no", 20},   {"item_name", 30}, {"item_p0", 10},   {"item_p1", 10},   {"item_p2", 10},
        {"item_p3", 10},   {"item_p4", 10},   {"item_pt", 10},   {"item_cost", 10}, {"item_pic", 50},
        {"item_pic2", 30}, {"item_pic3", 30}, {"item_pic4", 30}, {"item_pic5", 30}};
    for (const auto &[name, size] : sizes)
        m_products.fieldByName(QString::fromLatin1(name)).setSize(size);
    // The edits read the sizes again.
    m_products.disableControls();
    m_products.enableControls();
    for (const char *name : kPriceFields) {
        qdb::Field &f = m_products.fieldByName(QString::fromLatin1(name));
        f.setDisplayFormat(main_price_mask);
        // A typed price carries the company's price decimals; letters count
        // as 0 and an emptied price is empty again.
        f.onSetText = [](qdb::Field &field, const QString &text) {
            if (text.trimmed().isEmpty())
                return field.setValue(QVariant());
            return field.setValue(quelt::roundFmt(main_price_fmt, quelt::typedNumber(text)));
        };
    }
}

// An empty string means there is no product to stand on; callers such as cancelEdits and reload
// test for it.
QString ProductWindow::currentNumber() const
{
    if (!m_products.isActive() || m_products.isEmpty())
        return QString();
    return m_products.fieldByName(QStringLiteral("item_no")).asString();
}

// Searches only the rows currently listed, so a product outside the filter is not found and the
// position stays where it was.
bool ProductWindow::locateProduct(const QString &number)
{
    if (!m_products.isActive())
        return false;
    return m_products.locate(QStringLiteral("item_no"), {number});
}

void ProductWindow::showProduct()
{
    // While inserting, the lists are read for an empty number so the new product starts with none.
    // The number stays editable after a refused save has posted a new product, because
    // m_newProduct is still set then.
    readDetailLists(m_products.state() == qdb::DatasetState::Insert ? QString() : currentNumber());
    setNumberEditable(m_products.state() == qdb::DatasetState::Insert || m_newProduct);
    closeHistory();
    showPictures();
    updateActions();
}

void ProductWindow::setNumberEditable(bool editable)
{
    // On the field too: the edit takes its read-only state from the field
    // whenever it shows the row again.
    if (m_products.isActive())
        m_products.fieldByName(QStringLiteral("item_no")).setReadOnly(!editable);
    m_numberEdit->setReadOnly(!editable);
    // White marks an editable number and grey a locked one, so the two states can be told apart at
    // a glance.
    qui::setBackground(m_numberEdit, editable ? 0xFFFFFF : 0xC0C0C0);
}

void ProductWindow::updateActions()
{
    RecordToolbar *bar = toolbar();
    const bool active = m_products.isActive();
    const qdb::DatasetState state = m_products.state();
    // recNo counts from 1. Previous turns off on the first row and Next on the last, and both stay
    // off while a new product is pending.
    const bool browsing = active && state == qdb::DatasetState::Browse && !m_newProduct;
    const bool inserting = state == qdb::DatasetState::Insert || m_newProduct;
    const bool productEditing = m_products.isEditing();
    const bool detailsEditing = anyDetailEditing();
    bar->previousButton()->setEnabled(browsing && m_products.recNo() > 1);
    bar->nextButton()->setEnabled(browsing && m_products.recNo() < m_products.recordCount());
    bar->addButton()->setEnabled(active && !inserting && m_canAdd);
    bar->deleteButton()->setEnabled(active && !inserting && !m_products.isEmpty() && m_canDelete);
    // While inserting, Save and Cancel stay on whatever the rights are, so a new row can always be
    // finished or dropped.
    if (inserting) {
        bar->saveButton()->setEnabled(true);
        bar->cancelButton()->setEnabled(true);
    } else {
        bar->saveButton()->setEnabled(m_canSave && (productEditing || detailsEditing));
        bar->cancelButton()->setEnabled(productEditing || detailsEditing);
    }
    bar->printButton()->setEnabled(m_canPrint);
    // The grid is locked while the product is being edited or is new, so the selection cannot move
    // away from unsaved typing.
    m_productGrid->setEnabled(!productEditing && !m_newProduct);
    if (m_checkDigitButton)
        m_checkDigitButton->setEnabled(inserting);
}

bool ProductWindow::anyDetailEditing() const
{
    // Any detail list with unsaved changes counts as editing, which enables Save and Cancel even
    // when the product row itself is unchanged.
    for (const qdb::Dataset *list :
         {&m_colours, &m_sizes, &m_descriptions, &m_bins, &m_quotes, &m_customFields, &m_components, &m_conversions}) {
        if (quelt::hasUnsaved(*list))
            return true;
    }
    return false;
}

void ProductWindow::refuse(const QString &text, QWidget *focus)
{
    // The message is shown first, and the focus moves to the faulty control afterwards when one is
    // given.
    qui::messageBox(text, QStringLiteral("資料錯誤"), QMessageBox::Critical);
    if (focus)
        focus->setFocus();
}

// --- narrowing the list

void ProductWindow::search(const QString &text)
{
    if (text.isEmpty()) {
        openProducts(kFullList, {main_comp});
        return;
    }
    // The typed text becomes a contains-pattern that uses '!' as its escape character, and the
    // same pattern is bound to all four columns.
    const QString t = quelt::literalContainsPattern(text);
    openProducts(QStringLiteral(
                     "select %1 from item where comp = ? and (item_no like ? escape '!' or item_name like ? escape '!' "
                     "or item_cat like ? escape '!' or item_cat1 like ? escape '!') order by item_no")
                     .arg(kProductColumns),
                 {main_comp, t, t, t, t});
}

void ProductWindow::listCategory(const QString &category)
{
    // The parameters follow this query's placeholder order, category first and then company.
    openProducts(
        QStringLiteral("select %1 from item where item_cat = ? and comp = ? order by item_no").arg(kProductColumns),
        {category, main_comp});
}

void ProductWindow::listSubCategory(const QString &subCategory)
{
    openProducts(
        QStringLiteral("select %1 from item where comp = ? and item_cat1 = ? order by item_no").arg(kProductColumns),
        {main_comp, subCategory});
}

void ProductWindow::listBrand(const QString &brand)
{
    openProducts(
        QStringLiteral("select %1 from item where comp = ? and item_label = ? order by item_no").arg(kProductColumns),
        {main_comp, brand});
}

void ProductWindow::reload()
{
    // If the user keeps unsaved work, nothing is reloaded. Otherwise the code lists and the full
    // list are read again, and the same number is found again if it still exists.
    if (!dropUnsavedWork())
        return;
    const QString number = currentNumber();
    readCodeLists();
    openProducts(kFullList, {main_comp});
    locateProduct(number);
}

void ProductWindow::readCodeLists()
{
    // catlog rows are selected by cat_type: C for categories, C1 for sub-categories, L for brands
    // and P for units, each in name order.
    auto openCodes = [](qdb::Dataset &list, const QString &kind) {
        list.close();
        list.setSql(QStringLiteral("select * from catlog where comp = ? and cat_type = ? order by cat_name"));
        list.setParams({main_comp, kind});
        if (!list.open())
            qui::showDataError(list.lastError());
    };
    openCodes(m_categories, QStringLiteral("C"));
    openCodes(m_subCategories, QStringLiteral("C1"));
    openCodes(m_brands, QStringLiteral("L"));
    openCodes(m_units, QStringLiteral("P"));
    m_units.last(); // a new product takes the unit the list stands on
    m_unitBox->reloadList();
    // The hint shows only when the unit list opened but is empty; in every other case the empty
    // text clears any earlier hint.
    const QString noUnits = m_units.isActive() && m_units.isEmpty()
                                ? QStringLiteral("請先在「常用資料設定」的「產品單位」新增單位")
                                : QString();
    m_unitBox->setPlaceholderText(noUnits);
    m_unitBox->setToolTip(noUnits);
    // The refill keeps the name that was shown if it is still in the list; otherwise findText
    // returns -1 and nothing is selected.
    auto fill = [](QComboBox *box, qdb::Dataset &list) {
        const QSignalBlocker quiet(box);
        const QString shown = box->currentText();
        box->clear();
        for (int r = 1; list.isActive() && r <= list.recordCount(); ++r)
            box->addItem(list.valueAt(r, QStringLiteral("cat_name")).toString());
        box->setCurrentIndex(box->findText(shown));
    };
    fill(m_subCategoryFilter, m_subCategories);
    fill(m_brandFilter, m_brands);
    fillPickLists();
}

void ProductWindow::sortByTitle(int column)
{
    // After sorting, the list goes back to its first row so the shown product matches the new top.
    quelt::sortByTitle(*m_productGrid->grid(), column);
    m_products.first();
}

void ProductWindow::advancedSearch()
{
    const std::optional<PickedProduct> found = ProductFieldSearch::pick(this);
    if (found)
        locateProduct(found->number); // only within the list as it stands
}

void ProductWindow::previousRecord()
{
    m_products.prior();
    updateActions();
}

void ProductWindow::nextRecord()
{
    m_products.next();
    updateActions();
}

// --- new, save, cancel, delete

void ProductWindow::addRecord()
{
    // Adding needs an open list, because the new row is appended to it.
    if (!m_products.isActive())
        return;
    // The basic page is shown, since it holds the number and name that save requires.
    m_pages->setCurrentIndex(0);
    m_products.append();
    // The flag is set before showProduct so the number edit unlocks and the check-digit button
    // turns on.
    m_newProduct = true;
    // Defaults for a new row: the remembered creation date, the company, the unit that m_units
    // stands on (empty when there are no units, which save then refuses), and "Y" for on sale.
    m_products.fieldByName(QStringLiteral("item_date")).setValue(m_creationDate.toString(QStringLiteral("yyyy/MM/dd")));
    m_products.fieldByName(QStringLiteral("comp")).setValue(main_comp);
    const QString unit = m_units.isActive() && !m_units.isEmpty()
                             ? m_units.fieldByName(QStringLiteral("cat_name")).asString()
                             : QString();
    m_products.fieldByName(QStringLiteral("item_ps")).setValue(unit);
    m_products.fieldByName(QStringLiteral("item_open")).setValue(QStringLiteral("Y"));
    showProduct();
    m_numberEdit->setFocus();
}

std::vector<qdb::Dataset *> ProductWindow::detailListsInWriteOrder()
{
    // The first six lists to be written, in order; save then adds the product itself, the
    // conversions and the custom fields after them.
    return {&m_descriptions, &m_components, &m_colours, &m_sizes, &m_bins, &m_quotes};
}

// Gives every row of every open detail list the product's number and company, so the rows typed
// for a new product belong to it when written. Rows that already carry both are left untouched.
void ProductWindow::stampDetailRows(const QString &number)
{
    for (qdb::Dataset *list :
         {&m_colours, &m_sizes, &m_bins, &m_descriptions, &m_quotes, &m_customFields, &m_conversions, &m_components}) {
        if (!list->isActive())
            continue;
        if (list->isEditing())
            list->post();
        // The afterPost hook is detached so that stamping does not trigger it for each row, and it
        // is put back once the list is done.
        auto afterPost = std::exchange(list->afterPost, nullptr);
        list->disableControls();
        for (list->first(); !list->eof(); list->next()) {
            if (list->fieldByName(QStringLiteral("item_no")).asString() == number
                && list->fieldByName(QStringLiteral("comp")).asString() == main_comp)
                continue;
            list->edit();
            list->fieldByName(QStringLiteral("item_no")).setValue(number);
            list->fieldByName(QStringLiteral("comp")).setValue(main_comp);
            list->post();
        }
        list->first();
        list->enableControls();
        list->afterPost = std::move(afterPost);
    }
}

void ProductWindow::save()
{
    if (!m_products.isActive())
        return;
    // What the edits hold now: a text still in a control counts.
    if (auto *edit = dynamic_cast<qui::DBEdit *>(QApplication::focusWidget()))
        edit->commit();
    if (m_products.isEmpty())
        return;
    // The number is trimmed before it is checked and is written back trimmed, so " A1 " is saved
    // as "A1".
    const QString number = m_products.fieldByName(QStringLiteral("item_no")).asString().trimmed();
    const QString name = m_products.fieldByName(QStringLiteral("item_name")).asString();
    if (number.isEmpty() || name.isEmpty()) {
        refuse(QStringLiteral("產品編號及名稱不可以為空!"), m_numberEdit);
        return;
    }
    const qdb::Field &listPrice = m_products.fieldByName(QStringLiteral("item_p0"));
    // The list price must be set and above 0, because it becomes the fallback for all the other
    // prices.
    if (listPrice.isNull() || listPrice.asDouble() <= 0) {
        refuse(QStringLiteral("產品定價不可以為空或0!"), m_listPriceEdit);
        return;
    }
    if (m_products.fieldByName(QStringLiteral("item_ps")).asString().isEmpty()) {
        refuse(QStringLiteral("產品單位定價不可為空!"), m_unitBox);
        return;
    }
    qdb::Connection &conn = *m_products.connection();
    // Only a new product is checked for a duplicate number, by a direct count on `item` that
    // leaves the cached list and the typed rows alone.
    if (m_newProduct) {
        // Its own look-up: the list and the typed rows stay as they are.
        const QVariant held = conn.scalar(QStringLiteral("select count(*) from item where item_no = ? and comp = ?"),
                                          {number, main_comp});
        // An invalid count means the query failed; this is a read error, not a duplicate.
        if (!held.isValid()) {
            qui::showDataError(conn.lastError());
            return;
        }
        if (held.toInt() > 0) {
            refuse(QStringLiteral("產品編號重覆!"));
            return;
        }
    }

    if (!m_products.isEditing())
        m_products.edit();
    // Each empty price takes the list price. For example, with item_p0 = 100 and item_p2 blank,
    // item_p2 is saved as 100.
    for (const char *field : {"item_p1", "item_p2", "item_p3", "item_p4", "item_pt", "item_cost"}) {
        qdb::Field &f = m_products.fieldByName(QString::fromLatin1(field));
        if (!f.value().isValid() || f.value().isNull() || f.asString().isEmpty())
            f.setValue(listPrice.value());
    }
    m_products.fieldByName(QStringLiteral("item_no")).setValue(number);
    m_products.fieldByName(QStringLiteral("item_chtime")).setValue(today());

    // Thin and number the lists, in this order.
    const std::pair<qdb::Dataset *, const char *> keyed[] = {{&m_colours, "item_type"},
                                                             {&m_sizes, "item_type"},
                                                             {&m_quotes, "cus_no"},
                                                             {&m_bins, "store_no"},
                                                             {&m_descriptions, "spec_memo"}};
    // Stamping runs before thinning, so the rows that survive all carry the final number.
    stampDetailRows(number);
    for (const auto &[list, key] : keyed) {
        if (!list->isActive())
            continue;
        // Rows with an empty key column are dropped, then the remaining rows get consecutive sn
        // values. The custom fields are only renumbered, never thinned.
        quelt::dropEmptyRows(*list, QString::fromLatin1(key));
        quelt::numberRowsAsText(*list, QStringLiteral("sn"));
    }
    quelt::numberRowsAsText(m_customFields, QStringLiteral("sn"));
    if (m_components.isEditing())
        m_components.post();
    if (m_conversions.isEditing())
        m_conversions.post();
    // If posting the product fails, save stops here and nothing is written.
    if (!m_products.post())
        return;

    std::vector<qdb::Dataset *> writes = detailListsInWriteOrder();
    writes.push_back(&m_products);
    writes.push_back(&m_conversions);
    writes.push_back(&m_customFields);
    // Lists that never opened are left out of the write.
    std::erase_if(writes, [](qdb::Dataset *ds) { return !ds->isActive(); });
    // A stored product's lists are written from the window's copy,
    // renumbered: only while they are stored as the window read them.
    const quelt::Result written = quelt::writeDecided(
        conn, [&] { return m_newProduct ? quelt::Result() : holdShownLists(number); }, writes);
    if (!written) {
        // If the stored data changed meanwhile, the cached edits are dropped and the current row
        // and lists are read again, losing the typing.
        if (quelt::refusedAsShownNoMore(written)) {
            // Nothing was written: the product as stored now, the typing dropped.
            refuse(written.message());
            m_products.cancelBatch();
            openProducts(m_products.sql(), m_products.params());
            locateProduct(number);
            showProduct();
            return;
        }
        // Nothing was written; everything typed stays for another try.
        refuse(QStringLiteral("資料同步修改鎖定中, 資料重新更新後請重新輸入!"));
        // Any other failure puts the row back into edit mode, keeping the typed values and
        // m_newProduct for another try.
        m_products.edit();
        updateActions();
        return;
    }
    m_newProduct = false;
    // After a save the full list is shown again, whatever filter was in use, and the list goes to
    // the saved number.
    openProducts(kFullList, {main_comp});
    locateProduct(number);
    showProduct();
}

quelt::Result ProductWindow::holdShownLists(const QString &number) const
{
    qdb::Connection &conn = *m_products.connection();
    // The components under the bill of materials' lock too, so that its
    // roll-up, which works the cost out of them, waits for this save.
    if (quelt::Result locked = quelt::lockForSave(conn, {QStringLiteral("item_bom"), main_comp, number}); !locked)
        return locked;
    // Each list is checked again with the same query and parameters it was read with.
    const auto own = [](const qdb::Dataset &rows) { return quelt::ShownList{&rows, rows.sql(), rows.params()}; };
    return quelt::holdAsShown(conn,
                              quelt::storedRecord({QStringLiteral("item"), main_comp, number}, QStringLiteral("item"),
                                                  {QStringLiteral("item_no")}, main_comp, {number}),
                              {own(m_colours), own(m_sizes), own(m_bins), own(m_descriptions), own(m_quotes),
                               own(m_customFields), own(m_conversions), own(m_components)});
}

void ProductWindow::cancelEdits()
{
    // The number to return to is taken only for a stored product; a new row has none.
    const QString before =
        m_newProduct || m_products.state() == qdb::DatasetState::Insert ? QString() : currentNumber();
    if (m_products.isEditing())
        m_products.cancel();
    // This also removes a new product that a refused save had already posted into the cache.
    m_products.cancelBatch(); // a new product posted by a refused save goes too
    m_newProduct = false;
    if (!before.isEmpty())
        locateProduct(before);
    showProduct();
}

void ProductWindow::deleteRecord()
{
    // An unsaved new product is never deleted through here; cancelling removes it instead.
    if (!m_products.isActive() || m_products.isEmpty() || m_newProduct)
        return;
    const QString number = currentNumber();
    qdb::Connection &conn = Connections::instance()->main;
    // The first check asks whether any stock_item line uses the product, before the user is even
    // asked to confirm.
    const QVariant used = conn.scalar(QStringLiteral("select count(*) from stock_item where comp = ? and item_no = ?"),
                                      {main_comp, number});
    if (!used.isValid()) {
        qui::showDataError(conn.lastError());
        return;
    }
    if (used.toInt() > 0) {
        refuse(QStringLiteral("已有單據不可刪除!"));
        return;
    }
    if (qui::messageBox(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const int position = m_products.recNo();
    {
        qdb::Transaction transaction(conn);
        // Decided again with the product held: a line another clerk saved
        // while the question was up refuses it.
        const quelt::Result unused = quelt::decideProductUnreferenced(conn, main_comp, number);
        // The second check runs inside the transaction. If the product has already disappeared,
        // the list is read again so it no longer shows the product.
        if (!unused) {
            transaction.rollback();
            refuse(unused.message());
            if (unused.message() == quelt::kGoneMeanwhile)
                openProducts(m_products.sql(), m_products.params());
            return;
        }
        // If the delete or the commit fails, the error is shown and the list stays as it was.
        if (!quelt::deleteProductRows(conn, main_comp, number) || !transaction.commit()) {
            qui::showDataError(conn.lastError());
            return;
        }
    }
    if (m_products.isEditing())
        m_products.cancel();
    const QString sql = m_products.sql();
    const QVariantList params = m_products.params();
    // The same query is opened again, and the position is capped at the new row count. For
    // example, deleting row 5 of 5 leaves 4 rows and moves to row 4.
    openProducts(sql, params);
    if (!m_products.isEmpty())
        m_products.setRecNo(std::min(position, m_products.recordCount()));
}

void ProductWindow::print()
{
    // The label window opens modally, owned by this window.
    quelt::showModalWindow(quelt::createWindowOrPlaceholder(QStringLiteral("Tplabel"), this, true));
}

void ProductWindow::showStock()
{
    // The stock window receives the product number through the global main_item_no; an empty
    // string is passed when there is no current row.
    main_item_no = currentNumber();
    quelt::showModalWindow(quelt::createWindowOrPlaceholder(QStringLiteral("checkstock"), this, true));
}
