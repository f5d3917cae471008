/*
 * Edits the prices of a chosen range of products in one grid and writes them back through cached
 * updates. load builds a filtered query on the company's item rows, then prepareFields sets
 * formats and typing rules. rememberPrices then snapshots each row's prices by product number. The
 * quick panel and the list price adjustment rewrite every loaded row in the cache. save posts any
 * open edit and writes the changes, with listPricesAsShown run inside that write to hold each
 * changed product's list price as loaded. The export writes the shown columns of every row to a
 * file.
 */
#include "master/pricesettingwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "master/listexport.h"
#include "master/listrules.h"
#include "master/productrules.h"
#include "master/namedbutton.h"
#include "master/productpicker.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(PriceSettingWindow, "itembase");

namespace {

// The prices a percentage derives, in the order the panel applies them.
const char *const kDerivedFields[] = {"item_p1", "item_p2", "item_p3", "item_p4", "item_pt", "item_cost"};

// The list's first ten columns: what the grid shows and the export writes.
const char *const kListFields[] = {"item_no", "item_name", "item_p0",  "item_p1", "item_p2",
                                   "item_p3", "item_p4",   "item_pts", "item_pt", "item_cost"};

// The prices of a row the window may change, the list price first.
const char *const kPriceFields[] = {"item_p0", "item_p1",  "item_p2", "item_p3",
                                    "item_p4", "item_pts", "item_pt", "item_cost"};

// Reads a row by number without moving the cursor. The list follows kPriceFields' order, so index
// 0 is the list price, which listPricesAsShown depends on.
QVariantList pricesOf(const qdb::Dataset &products, int row)
{
    QVariantList prices;
    for (const char *name : kPriceFields)
        prices << products.valueAt(row, QString::fromLatin1(name));
    return prices;
}

// Compares position by position against kPriceFields, so both lists must come from pricesOf and
// have the same length. item_pts is the one text flag and is compared as text. The rest are
// compared as the numbers storedNumber makes of them.
bool samePrices(const QVariantList &a, const QVariantList &b)
{
    for (qsizetype i = 0; i < a.size(); ++i) {
        const bool text = qstrcmp(kPriceFields[i], "item_pts") == 0;
        if (text ? a.value(i).toString() != b.value(i).toString()
                 : quelt::storedNumber(a.value(i)) != quelt::storedNumber(b.value(i)))
            return false;
    }
    return true;
}

// Fills an editable box with the company's catalogue names of one type, sorted by name. The
// selection and text are then cleared, so an untouched box adds no condition in load.
QComboBox *codeBox(QWidget *parent, const QString &name, const QString &kind)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    for (const QVariantList &row : Connections::instance()->main.rows(
             QStringLiteral("select cat_name from catlog where comp = ? and cat_type = ? order by cat_name"),
             {main_comp, kind}))
        box->addItem(row.value(0).toString());
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

// Example: list price 250 with "80" gives 200, then rounded by the company's price format. Callers
// skip an empty percentage, so "" never reaches here.
double percentOf(double price, const QString &percentage)
{
    return quelt::roundFmt(main_price_fmt, price * percentage.toDouble() / 100.0);
}

} // namespace

// Cached updates keep every edit in the dataset until save. comp and item_no are the keys that
// pick out each item row when those changes are written.
PriceSettingWindow::PriceSettingWindow(QWidget *owner) : RecordWindow(owner), m_products(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("itembase"));
    setWindowTitle(QStringLiteral("產品價格設定"));
    m_products.setName(QStringLiteral("products"));
    m_products.setCachedUpdates(true);
    m_products.setUpdateTable(QStringLiteral("item"));
    m_products.setKeyFields({QStringLiteral("comp"), QStringLiteral("item_no")});

    m_title = quelt::titleBand(QStringLiteral("產品價格設定"), client());

    // The range.
    m_firstEdit = new QLineEdit(client());
    m_firstEdit->setObjectName(QStringLiteral("firstNumberEdit"));
    m_lastEdit = new QLineEdit(client());
    m_lastEdit->setObjectName(QStringLiteral("lastNumberEdit"));
    m_browseFirstButton = quelt::namedButton(client(), QStringLiteral("瀏覽"), QStringLiteral("browseFirstButton"));
    m_browseLastButton = quelt::namedButton(client(), QStringLiteral("瀏覽"), QStringLiteral("browseLastButton"));
    // The type codes C, C1 and L choose which catalogue entries fill the category, sub-category
    // and brand boxes, matching the columns load filters on.
    m_categoryBox = codeBox(client(), QStringLiteral("categoryBox"), QStringLiteral("C"));
    m_subCategoryBox = codeBox(client(), QStringLiteral("subCategoryBox"), QStringLiteral("C1"));
    m_brandBox = codeBox(client(), QStringLiteral("brandBox"), QStringLiteral("L"));
    m_loadButton = quelt::namedButton(client(), QStringLiteral("載入產品"), QStringLiteral("loadButton"));
    connect(m_browseFirstButton, &QPushButton::clicked, this, [this] { browseFirst(); });
    connect(m_browseLastButton, &QPushButton::clicked, this, [this] { browseLast(); });
    connect(m_loadButton, &QPushButton::clicked, this, [this] { load(); });

    auto *range = new QGridLayout;
    range->addWidget(new QLabel(QStringLiteral("產品編號"), client()), 0, 0);
    range->addWidget(m_firstEdit, 0, 1);
    range->addWidget(m_browseFirstButton, 0, 2);
    range->addWidget(new QLabel(QStringLiteral("到"), client()), 0, 3);
    range->addWidget(m_lastEdit, 0, 4);
    range->addWidget(m_browseLastButton, 0, 5);
    range->addWidget(new QLabel(QStringLiteral("產品大類"), client()), 1, 0);
    range->addWidget(m_categoryBox, 1, 1);
    range->addWidget(new QLabel(QStringLiteral("產品小類"), client()), 1, 3);
    range->addWidget(m_subCategoryBox, 1, 4);
    range->addWidget(new QLabel(QStringLiteral("產品品牌"), client()), 1, 6);
    range->addWidget(m_brandBox, 1, 7);
    range->addWidget(m_loadButton, 1, 8);

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    qui::DBGrid *g = m_list->grid();
    g->setReadOnly(false);
    // Number and name are read-only, so the product number the snapshot is keyed by can't be typed
    // over. Only prices and the Y/N flag are editable.
    qui::GridColumn number(QStringLiteral("item_no"), QStringLiteral("產品編號"), 100);
    number.readOnly = true;
    qui::GridColumn name(QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180);
    name.readOnly = true;
    g->setColumns({number,
                   name,
                   {QStringLiteral("item_p0"), QStringLiteral("定價"), 80},
                   {QStringLiteral("item_p1"), QStringLiteral("優惠價1"), 80},
                   {QStringLiteral("item_p2"), QStringLiteral("優惠價2"), 80},
                   {QStringLiteral("item_p3"), QStringLiteral("優惠價3"), 80},
                   {QStringLiteral("item_p4"), QStringLiteral("優惠價4"), 80},
                   qui::GridColumn::picked(QStringLiteral("item_pts"), QStringLiteral("特價否"), 50,
                                           {QStringLiteral("Y"), QStringLiteral("N")}),
                   {QStringLiteral("item_pt"), QStringLiteral("特價"), 80},
                   {QStringLiteral("item_cost"), QStringLiteral("成本"), 80}});
    g->setDataset(&m_products);

    // "快速設定": percentages of the list price; whole numbers only.
    auto *quick = new QFrame(client());
    quick->setObjectName(QStringLiteral("quickPanel"));
    quick->setFrameShape(QFrame::StyledPanel);
    auto *quickRow = new QHBoxLayout(quick);
    quickRow->addWidget(new QLabel(QStringLiteral("快速設定"), quick));
    const char *const labels[] = {"優惠價1", "優惠價2", "優惠價3", "優惠價4", "特價", "成本"};
    // The validator admits digits only, so a percentage is a whole number or empty, and empty
    // means that price is left alone.
    auto percentEdit = [](QWidget *parent, const QString &name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setMaximumWidth(60);
        return e;
    };
    m_specialFlagBox = new QComboBox(quick);
    m_specialFlagBox->setObjectName(QStringLiteral("specialFlagBox"));
    m_specialFlagBox->setEditable(true);
    m_specialFlagBox->addItems({QStringLiteral("Y"), QStringLiteral("N")});
    m_specialFlagBox->setCurrentIndex(-1);
    m_specialFlagBox->setEditText(QString());
    // Edit i lines up with kDerivedFields[i] and labels[i] by index. The flag box is placed just
    // before the special price's edit.
    for (size_t i = 0; i < m_percentEdits.size(); ++i) {
        m_percentEdits[i] = percentEdit(quick, QStringLiteral("percentEdit%1").arg(i + 1));
        if (i == SpecialPrice) {
            quickRow->addWidget(new QLabel(QStringLiteral("特價否"), quick));
            quickRow->addWidget(m_specialFlagBox);
        }
        quickRow->addWidget(new QLabel(QString::fromUtf8(labels[i]) + QStringLiteral(" X"), quick));
        quickRow->addWidget(m_percentEdits[i]);
        quickRow->addWidget(new QLabel(QStringLiteral("%"), quick));
    }
    m_quickSetButton = quelt::namedButton(quick, QStringLiteral("設定"), QStringLiteral("quickSetButton"));
    quickRow->addWidget(m_quickSetButton);
    quickRow->addStretch(1);
    connect(m_quickSetButton, &QPushButton::clicked, this, [this] { applyPercentages(); });

    m_listPricePercentEdit = percentEdit(client(), QStringLiteral("listPricePercentEdit"));
    m_listPriceSetButton = quelt::namedButton(client(), QStringLiteral("設定"), QStringLiteral("listPriceSetButton"));
    m_exportButton = quelt::namedButton(client(), QStringLiteral("轉 EXCEL"), QStringLiteral("exportButton"));
    // Stays off until a load opens the list.
    m_exportButton->setEnabled(false);
    connect(m_listPriceSetButton, &QPushButton::clicked, this, [this] { adjustListPrices(); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportList(); });
    auto *adjust = new QHBoxLayout;
    adjust->addWidget(new QLabel(QStringLiteral("訂價調整 X"), client()));
    adjust->addWidget(m_listPricePercentEdit);
    adjust->addWidget(new QLabel(QStringLiteral("%"), client()));
    adjust->addWidget(m_listPriceSetButton);
    adjust->addStretch(1);
    adjust->addWidget(m_exportButton);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addLayout(range);
    layout->addWidget(m_list, 1);
    layout->addWidget(quick);
    layout->addLayout(adjust);

    setPrimaryDataset(&m_products, g, CancelScope::AllPending);
}

// Rows come only from load and are never added, deleted or stepped through here. Add, delete,
// previous and next therefore stay off whatever the base class decided.
void PriceSettingWindow::updateActions()
{
    RecordWindow::updateActions();
    RecordToolbar *t = toolbar();
    for (QToolButton *b : {t->addButton(), t->deleteButton(), t->previousButton(), t->nextButton()})
        b->setEnabled(false);
}

// An empty number means the picker gave no product, and both callers then leave the edits as they
// are.
QString PriceSettingWindow::pickedNumber()
{
    const std::optional<PickedProduct> picked = ProductPicker::pick(this);
    return picked ? picked->number : QString();
}

// Picking the first number also sets the last, so one pick alone loads just that product.
void PriceSettingWindow::browseFirst()
{
    const QString number = pickedNumber();
    if (number.isEmpty())
        return;
    m_firstEdit->setText(number);
    m_lastEdit->setText(number);
}

void PriceSettingWindow::browseLast()
{
    const QString number = pickedNumber();
    if (!number.isEmpty())
        m_lastEdit->setText(number);
}

// Each non-empty filter appends its condition and its value together, keeping the ? marks and the
// parameters in step. Example: first "A100" and brand "X" give "comp = ? and item_no >= ? and
// item_label = ?" with main_comp, "A100", "X".
void PriceSettingWindow::load()
{
    QString sql = QStringLiteral("select * from item where comp = ?");
    QVariantList values{main_comp};
    auto condition = [&](const QString &text, const char *piece) {
        if (text.isEmpty())
            return;
        sql += QString::fromLatin1(piece);
        values << text;
    };
    condition(m_firstEdit->text(), " and item_no >= ?");
    condition(m_lastEdit->text(), " and item_no <= ?");
    condition(m_brandBox->currentText(), " and item_label = ?");
    condition(m_categoryBox->currentText(), " and item_cat = ?");
    condition(m_subCategoryBox->currentText(), " and item_cat1 = ?");
    m_products.close();
    m_products.setSql(sql + QStringLiteral(" order by item_no"));
    m_products.setParams(values);
    // A failed open is reported but the method goes on. prepareFields and rememberPrices then find
    // an inactive dataset, leaving no snapshot and the export off.
    if (!m_products.open())
        quelt::dataError(m_products.lastError());
    prepareFields();
    rememberPrices();
    m_exportButton->setEnabled(m_products.isActive());
    updateActions();
}

// Keyed by product number, so the save can tell which rows changed since the load or since the
// last successful save. Rows are numbered from 1.
void PriceSettingWindow::rememberPrices()
{
    m_pricesAsRead.clear();
    if (!m_products.isActive())
        return;
    for (int row = 1; row <= m_products.recordCount(); ++row)
        m_pricesAsRead.insert(m_products.valueAt(row, QStringLiteral("item_no")).toString(), pricesOf(m_products, row));
}

// Inside the save's transaction: the list price, which the percentages and
// the list price adjustment work from, of every product whose prices change
// is held and still as loaded.
quelt::Result PriceSettingWindow::listPricesAsShown(qdb::Connection &connection) const
{
    QHash<QString, double> changed; // the list price each was read with
    for (int row = 1; row <= m_products.recordCount(); ++row) {
        const QString number = m_products.valueAt(row, QStringLiteral("item_no")).toString();
        const auto read = m_pricesAsRead.constFind(number);
        // A product absent from the snapshot is skipped. A product counts as changed if any
        // kPriceFields entry differs, and the list price recorded is the one read, not the one now
        // shown.
        if (read != m_pricesAsRead.cend() && !samePrices(*read, pricesOf(m_products, row)))
            changed.insert(number, quelt::storedNumber(read->value(0)));
    }
    return quelt::holdListPricesAsRead(connection, main_comp, changed);
}

void PriceSettingWindow::save()
{
    if (!m_products.isActive())
        return;
    // An open grid edit is posted first so its last typed value joins the cached changes. A failed
    // post stops the save.
    if (m_products.isEditing() && !m_products.post()) {
        updateActions();
        return;
    }
    qdb::Connection &connection = Connections::instance()->main;
    const quelt::Result written =
        quelt::writeDecided(connection, [&] { return listPricesAsShown(connection); }, {&m_products});
    if (!written) {
        // Another clerk's list price meanwhile: nothing written, the range
        // shown as stored.
        if (quelt::refusedAsShownNoMore(written))
            load();
        saveFailed(written.message());
        updateActions();
        return;
    }
    // The snapshot moves to the saved prices only after a successful write. The next save then
    // compares against what is now stored.
    rememberPrices();
    updateActions();
}

void PriceSettingWindow::prepareFields()
{
    if (!m_products.isActive())
        return;
    // item_pts is a Y/N text and gets no price mask.
    for (const char *name : {"item_p0", "item_p1", "item_p2", "item_p3", "item_p4", "item_pt", "item_cost"})
        m_products.fieldByName(QString::fromLatin1(name)).setDisplayFormat(main_price_mask);
    // A typed price is a number (a text that is not one counts as 0) with
    // the company's price decimals.
    for (const char *name : {"item_p0", "item_p1", "item_p2", "item_p3", "item_p4", "item_pt"}) {
        // item_cost is not in this list, so a typed cost is stored without this rounding.
        m_products.fieldByName(QString::fromLatin1(name)).onSetText = [](qdb::Field &f, const QString &text) {
            return f.setValue(quelt::roundFmt(main_price_fmt, quelt::typedNumber(text)));
        };
    }
}

// Rewrites every loaded row. Each non-empty percentage sets its derived price from that row's list
// price, and a non-empty flag sets item_pts. item_chtime gets today's date even when nothing else
// was filled. Controls are disabled during the walk so the grid isn't refreshed row by row, and
// the cursor ends on the first row.
void PriceSettingWindow::applyPercentages()
{
    if (!m_products.isActive() || m_products.isEmpty())
        return;
    if (m_products.isEditing() && !m_products.post())
        return;
    const QString today = qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
    const QString flag = m_specialFlagBox->currentText();
    m_products.disableControls();
    for (m_products.first(); !m_products.eof(); m_products.next()) {
        m_products.edit();
        // Read once per row, and kDerivedFields holds no item_p0, so the order of the derived
        // prices can't change their results.
        const double listPrice = m_products.fieldByName(QStringLiteral("item_p0")).asDouble();
        for (size_t i = 0; i < m_percentEdits.size(); ++i) {
            const QString percentage = m_percentEdits[i]->text();
            if (!percentage.isEmpty())
                m_products.fieldByName(QString::fromLatin1(kDerivedFields[i]))
                    .setValue(percentOf(listPrice, percentage));
        }
        if (!flag.isEmpty())
            m_products.fieldByName(QStringLiteral("item_pts")).setValue(flag);
        m_products.fieldByName(QStringLiteral("item_chtime")).setValue(today);
        // Posts into the cache only; nothing reaches the database until save.
        m_products.post();
    }
    m_products.first();
    m_products.enableControls();
    updateActions();
}

// Example: list price 200 with "110" becomes 220. Derived prices are not recomputed from the new
// list price. With an empty percentage the prices stay but each row still gets today's
// item_chtime. That change alone does not count as a price change in listPricesAsShown, since
// item_chtime isn't in kPriceFields.
void PriceSettingWindow::adjustListPrices()
{
    if (!m_products.isActive() || m_products.isEmpty())
        return;
    if (m_products.isEditing() && !m_products.post())
        return;
    const QString today = qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
    const QString percentage = m_listPricePercentEdit->text();
    m_products.disableControls();
    for (m_products.first(); !m_products.eof(); m_products.next()) {
        m_products.edit();
        qdb::Field &listPrice = m_products.fieldByName(QStringLiteral("item_p0"));
        if (!percentage.isEmpty())
            listPrice.setValue(percentOf(listPrice.asDouble(), percentage));
        m_products.fieldByName(QStringLiteral("item_chtime")).setValue(today);
        m_products.post();
    }
    m_products.first();
    m_products.enableControls();
    updateActions();
}

QString PriceSettingWindow::exportPath()
{
    return quelt::exportFilePath(QStringLiteral("產品價格設定"), QStringLiteral("匯出檔案.xls"));
}

void PriceSettingWindow::exportList()
{
    if (!m_products.isActive())
        return;
    if (m_products.isEditing() && !m_products.post())
        return;
    // The columns of the list; the cost only with the cost right.
    QStringList header, fields;
    // Walks kListFields by grid column index, so the grid's first ten columns must stay in that
    // order. A column the user's rights hide is left out of both header and rows.
    for (int c = 0; c < 10; ++c) {
        const QString field = QString::fromLatin1(kListFields[c]);
        if (rights().hidesField(field))
            continue;
        header << grid()->gridColumn(c).title;
        fields << field;
    }
    QList<QStringList> rows;
    for (int r = 1; r <= m_products.recordCount(); ++r) {
        QStringList row;
        for (const QString &f : fields)
            row << m_products.valueAt(r, f).toString();
        rows << row;
    }
    quelt::exportList(this, exportPath(), header, rows);
}
