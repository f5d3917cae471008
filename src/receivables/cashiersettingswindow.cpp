/*
 * Sets up an editable tab for each of three settings lists: the cheque bank directory, the
 * company's currencies and rates, and the deposit types. Each tab is a CashierListPage driven by a
 * Setup holding its query, columns, key field, duplicate check and new-row defaults. A page keeps
 * its edits as cached updates until its own save button writes them in one batch and reopens the
 * page; its cancel button drops them. The bank page is also filtered by a category tab bar, whose
 * current tab seeds the category of new rows. The window's own record toolbar is disabled, while
 * the unsaved check and cancelling cover all three pages.
 */
#include "receivables/cashiersettingswindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/currencyrows.h"
#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

// Registered under the same name that the constructor gives the window object.
QUELT_REGISTER_WINDOW(CashierSettingsWindow, "cur_baseF");

namespace {

qdb::Connection &db()
{
    return Connections::instance()->main;
}

bool exists(const QString &sql, const QVariantList &params)
{
    return db().scalar(sql, params).toInt() > 0;
}

} // namespace

// Cached updates keep appended, edited and removed rows in the dataset until save() calls
// updateBatch.
CashierListPage::CashierListPage(Setup setup, QWidget *parent)
    : QWidget(parent), m_setup(std::move(setup)), m_rows(&Connections::instance()->main)
{
    setObjectName(m_setup.objectName);
    m_rows.setName(m_setup.objectName);
    m_rows.setCachedUpdates(true);

    auto *label = new QLabel(m_setup.caption, this);
    label->setFont(qui::mingFont(14));
    auto button = [this](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_addButton = button("新增", "addButton");
    m_deleteButton = button("刪除", "deleteButton");
    m_saveButton = button("存檔", "saveButton");
    m_cancelButton = button("取消", "cancelButton");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(label);
    for (QPushButton *b : {m_addButton, m_deleteButton, m_saveButton, m_cancelButton})
        buttons->addWidget(b);
    buttons->addStretch(1);

    m_list = new StripedGrid(this);
    m_list->setObjectName(m_setup.objectName + QStringLiteral("List"));
    qui::DBGrid *g = m_list->grid();
    g->setReadOnly(false);
    g->setColumns(m_setup.columns);
    g->setDataset(&m_rows);
    quelt::addRowKeys(g);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_list, 1);

    // startRow is optional in a Setup; a page without one starts new rows blank.
    m_rows.onNewRecord = [this](qdb::Dataset &ds) {
        if (m_setup.startRow)
            m_setup.startRow(ds);
    };
    connect(m_addButton, &QPushButton::clicked, this, [this] { addRow(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    // m_watch keeps the subscription alive, so every dataset change refreshes the buttons.
    m_watch = m_rows.subscribe([this](qdb::Dataset &, qdb::DatasetChange, qdb::Field *) { updateButtons(); });
    reload();
}

void CashierListPage::putAboveList(QWidget *widget)
{
    // Index 0 of the layout is the button row, so the widget lands between the buttons and the
    // list. The cast relies on the constructor having set a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, widget);
}

void CashierListPage::reload()
{
    m_rows.close();
    m_rows.setSql(m_setup.sql);
    m_rows.setParams(m_setup.params);
    if (!qui::openOrReport(m_rows))
        return;
    // A typed key: an empty text leaves the cell as it was, a key that
    // exists is refused with the page's message.
    m_rows.fieldByName(m_setup.keyField).onSetText = [this](qdb::Field &f, const QString &text) {
        if (text.isEmpty())
            return true;
        // Retyping the row's own key passes; only a changed key is checked against the database.
        if (text != f.asString() && m_setup.keyExists(text)) {
            quelt::dataError(m_setup.duplicateMessage);
            return false;
        }
        return f.setAsString(text);
    };
    updateButtons();
}

void CashierListPage::addRow()
{
    if (!m_rows.isActive())
        return;
    // A row still being typed is posted first; if the post fails, no new row is appended.
    if (m_rows.isEditing() && !m_rows.post())
        return;
    m_rows.append();
    grid()->setFocus();
}

void CashierListPage::deleteRow()
{
    if (!m_rows.isActive() || m_rows.isEmpty())
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    quelt::dataError(quelt::removeAtOnce(m_rows));
    // The buttons are refreshed whatever the removal's outcome.
    updateButtons();
}

void CashierListPage::save()
{
    if (!m_rows.isActive())
        return;
    if (m_rows.isEditing() && !m_rows.post())
        return;
    // Rows left with an empty key are dropped, so an appended but untouched row is never written.
    quelt::dropEmptyRows(m_rows, m_setup.keyField);
    // On a failed batch the cached edits stay and the page is not reopened, so the user can
    // correct them and save again.
    if (!m_rows.updateBatch()) {
        quelt::dataError(m_rows.lastError());
        return;
    }
    reload();
}

void CashierListPage::cancel()
{
    if (!m_rows.isActive())
        return;
    // The row being typed is cancelled first, then every posted but unsaved change is dropped.
    if (m_rows.isEditing())
        m_rows.cancel();
    m_rows.cancelBatch();
    updateButtons();
}

void CashierListPage::updateButtons()
{
    const bool active = m_rows.isActive();
    const bool changing = active && quelt::hasUnsaved(m_rows);
    // Rows posted but not yet saved do not stop a new row or a delete; a row
    // being typed does. The rights the window handed the rows
    // (qdb::WriteRights) say the rest.
    const bool typing = active && m_rows.isEditing();
    m_addButton->setEnabled(active && !typing && m_rows.canAppend());
    m_deleteButton->setEnabled(active && !typing && !m_rows.isEmpty() && m_rows.canRemove());
    m_saveButton->setEnabled(changing);
    m_cancelButton->setEnabled(changing);
}

const QStringList &CashierSettingsWindow::bankCategories()
{
    // The tab order follows this list, and each tab's text is the value stored in `not_type`.
    static const QStringList categories = {QStringLiteral("本國銀行"),   QStringLiteral("外商銀行"),
                                           QStringLiteral("信託公司"),   QStringLiteral("信用合作社"),
                                           QStringLiteral("農會合作社"), QStringLiteral("郵局")};
    return categories;
}

CashierSettingsWindow::CashierSettingsWindow(QWidget *owner) : RecordWindow(owner)
{
    setObjectName(QStringLiteral("cur_baseF"));
    setWindowTitle(QStringLiteral("出納設定"));

    auto *title = quelt::titleBand(QStringLiteral("出納設定"), client());
    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addWidget(m_pages, 1);

    // The directory and the deposit types belong to no company: no company
    // filter, comp left empty.
    CashierListPage::Setup banks;
    banks.objectName = QStringLiteral("bankPage");
    banks.caption = QStringLiteral("票面銀行設定");
    banks.sql = QStringLiteral("select * from not_bank order by not_no");
    banks.columns = {{QStringLiteral("not_type"), QStringLiteral("銀行類別"), 88},
                     {QStringLiteral("not_no"), QStringLiteral("銀行編號"), 86},
                     {QStringLiteral("not_name"), QStringLiteral("銀行名稱"), 178},
                     {QStringLiteral("not_tel"), QStringLiteral("電話"), 119},
                     {QStringLiteral("not_add"), QStringLiteral("地址"), 258},
                     {QStringLiteral("not_date"), QStringLiteral("票據交換天數"), 100}};
    banks.keyField = QStringLiteral("not_no");
    banks.duplicateMessage = QStringLiteral("銀行編號重複！請重新確認！");
    banks.keyExists = [](const QString &code) {
        return exists(QStringLiteral("select count(*) from not_bank where not_no = ?"), {code});
    };
    // m_categoryTabs is read only when a row is added, and the tab bar exists by then because it
    // is created below.
    banks.startRow = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("not_type")).setAsString(m_categoryTabs->tabText(m_categoryTabs->currentIndex()));
    };

    CashierListPage::Setup currencies;
    currencies.objectName = QStringLiteral("currencyPage");
    currencies.caption = QStringLiteral("幣別匯率設定");
    currencies.sql = QStringLiteral("select * from cuery where comp = ? order by cuery_no");
    currencies.params = {main_comp};
    currencies.columns = {{QStringLiteral("cuery_no"), QStringLiteral("幣別"), 100},
                          {QStringLiteral("cuery_coun"), QStringLiteral("國家"), 100},
                          {QStringLiteral("cuery_num"), QStringLiteral("匯率"), 100},
                          qui::GridColumn::picked(QStringLiteral("cuery_dec"), QStringLiteral("小數位數"), 100,
                                                  {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                                   QStringLiteral("3"), QStringLiteral("4")})};
    currencies.keyField = QStringLiteral("cuery_no");
    currencies.duplicateMessage = QStringLiteral("幣別重複！請重新確認！");
    currencies.keyExists = [](const QString &code) {
        return exists(QStringLiteral("select count(*) from cuery where comp = ? and cuery_no = ?"), {main_comp, code});
    };
    currencies.startRow = [](qdb::Dataset &ds) { quelt::startCurrencyRow(ds, main_comp); };

    CashierListPage::Setup depositTypes;
    depositTypes.objectName = QStringLiteral("depositTypePage");
    depositTypes.caption = QStringLiteral("存款類別設定");
    depositTypes.sql = QStringLiteral("select * from catlog where cat_type = 'B_type' order by cat_name");
    depositTypes.columns = {{QStringLiteral("cat_name"), QStringLiteral("存款類別"), 100}};
    depositTypes.keyField = QStringLiteral("cat_name");
    depositTypes.duplicateMessage = QStringLiteral("存款類別重複！請重新確認！");
    depositTypes.keyExists = [](const QString &name) {
        return exists(QStringLiteral("select count(*) from catlog where cat_type = 'B_type' and cat_name = ?"), {name});
    };
    depositTypes.startRow = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("cat_type")).setAsString(QStringLiteral("B_type"));
    };

    // Created without a parent; putAboveList places it inside the bank page's layout.
    m_categoryTabs = new QTabBar;
    m_categoryTabs->setObjectName(QStringLiteral("categoryTabs"));
    for (const QString &category : bankCategories())
        m_categoryTabs->addTab(category);
    // The pages have no parent here; addTab reparents them into the tab widget.
    m_bankPage = new CashierListPage(banks);
    m_bankPage->putAboveList(m_categoryTabs);
    m_currencyPage = new CashierListPage(currencies);
    m_depositTypePage = new CashierListPage(depositTypes);
    m_pages->addTab(m_bankPage, QStringLiteral("票面銀行"));
    m_pages->addTab(m_currencyPage, QStringLiteral("幣別匯率"));
    m_pages->addTab(m_depositTypePage, QStringLiteral("存款類別"));
    // Each page lists records of its own, with its own buttons.
    for (CashierListPage *page : {m_bankPage, m_currencyPage, m_depositTypePage})
        handRightsTo(page->rows(), RightsRole::Records);

    qdb::Dataset &currencyRows = m_currencyPage->rows();
    // The page's dataset is captured by reference. The setup runs again after each open because
    // reload() reopens the rows.
    auto prepareCurrencies = [&currencyRows] {
        if (!currencyRows.isActive())
            return;
        qdb::Field &rate = currencyRows.fieldByName(QStringLiteral("cuery_num"));
        rate.setDisplayFormat(QStringLiteral("0.000"));
        // A typed rate is stored only after checkCurrencyRate accepts it; otherwise its message is
        // shown and the cell keeps its value.
        rate.onSetText = [](qdb::Field &f, const QString &text) {
            double value = 0;
            if (const quelt::Result checked = quelt::checkCurrencyRate(text, &value); !checked) {
                quelt::dataError(checked.message());
                return false;
            }
            return f.setAsDouble(value);
        };
        // Changing a currency's decimal places reapplies the decimals through the whole dataset.
        currencyRows.fieldByName(QStringLiteral("cuery_dec")).onChange = [](qdb::Field &f) {
            quelt::applyCurrencyDecimals(f.dataset());
        };
    };
    // The page has already opened its rows in its constructor, before afterOpen was set, so the
    // first setup is run here directly.
    prepareCurrencies();
    currencyRows.afterOpen = [prepareCurrencies](qdb::Dataset &) { prepareCurrencies(); };

    // A bank row shows only while its `not_type` equals the text of the current category tab.
    m_bankPage->rows().setFilterFunction([this](const qdb::Dataset &ds) {
        return ds.fieldByName(QStringLiteral("not_type")).asString()
               == m_categoryTabs->tabText(m_categoryTabs->currentIndex());
    });
    m_bankPage->rows().setFiltered(true);
    connect(m_categoryTabs, &QTabBar::currentChanged, this, [this](int index) { showCategory(index); });
    showCategory(0);
    updateActions();
}

void CashierSettingsWindow::showCategory(int index)
{
    if (m_categoryTabs->currentIndex() != index)
        m_categoryTabs->setCurrentIndex(index); // comes back here
    qdb::Dataset &rows = m_bankPage->rows();
    // A row being typed is posted before refiltering, so it stays under the category it was
    // started in.
    if (rows.isEditing())
        rows.post();
    // Turning the filter off and on again reapplies it with the new tab's text.
    rows.setFiltered(false);
    rows.setFiltered(true);
    m_bankPage->updateButtons();
}

void CashierSettingsWindow::updateActions()
{
    // The base class enables its actions first, and then every toolbar button is disabled, because
    // each page has buttons of its own.
    RecordWindow::updateActions();
    RecordToolbar *bar = toolbar();
    for (QToolButton *b : {bar->addButton(), bar->deleteButton(), bar->saveButton(), bar->cancelButton(),
                           bar->approveButton(), bar->withdrawButton(), bar->reloadButton(), bar->searchButton()})
        b->setEnabled(false);
}

bool CashierSettingsWindow::hasUnsavedChanges() const
{
    // One page with unsaved rows is enough for the window to count as changed.
    for (CashierListPage *page : {m_bankPage, m_currencyPage, m_depositTypePage})
        if (quelt::hasUnsaved(page->rows()))
            return true;
    return false;
}

void CashierSettingsWindow::cancelEdits()
{
    // Each page drops both the row being typed and its cached changes.
    for (CashierListPage *page : {m_bankPage, m_currencyPage, m_depositTypePage})
        page->cancel();
}
