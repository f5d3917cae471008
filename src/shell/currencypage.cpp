/*
 * Edits the currency rows of one company in a grid backed by a cached-update dataset on the main
 * connection, so changes stay in memory until save or a delete writes them as one batch.
 * showCompany must run first: it stores the company, reopens the query for it and hooks the rate
 * and decimals fields through prepareFields. Dataset hooks set the company on new rows, round the
 * rate to two decimals before each post, and remove a posted row whose code is empty. save stamps
 * every row with the company and a display mask built from its decimals and the thousands check
 * box, then write sends the batch.
 */
#include "shell/currencypage.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/currencyrows.h"
#include "common/numfmt.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

// Shows the text in a critical message box; the rate field's text hook calls it when a typed rate
// is refused.
void refuse(const QString &text)
{
    qui::messageBox(text, QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

} // namespace

CurrencyPage::CurrencyPage(QCheckBox *thousands, QWidget *parent)
    : QWidget(parent), m_thousands(thousands), m_currencies(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("currencyPage"));
    m_currencies.setName(QStringLiteral("currencies"));
    // Cached updates keep edits, appends and deletes in memory until updateBatch in write sends
    // them together.
    m_currencies.setCachedUpdates(true);

    m_list = new StripedGrid(this);
    m_list->setObjectName(QStringLiteral("currencyList"));
    qui::DBGrid *g = m_list->grid();
    g->setReadOnly(false);
    // The decimals column offers only the picks 0 through 4, which feed decimalsRule in
    // applyDecimals and save.
    g->setColumns({{QStringLiteral("cuery_no"), QStringLiteral("幣別"), 80},
                   {QStringLiteral("cuery_num"), QStringLiteral("匯率"), 80},
                   qui::GridColumn::picked(QStringLiteral("cuery_dec"), QStringLiteral("小數位數"), 70,
                                           {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                                            QStringLiteral("3"), QStringLiteral("4")})});
    g->setDataset(&m_currencies);

    auto button = [this](const char *name, const char *caption) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromUtf8(name));
        b->setText(QString::fromUtf8(caption));
        return b;
    };
    m_addButton = button("addCurrencyButton", "新增");
    m_deleteButton = button("deleteCurrencyButton", "刪除");
    m_saveButton = button("saveCurrenciesButton", "存檔");
    QObject::connect(m_addButton, &QToolButton::clicked, this, [this] { addCurrency(); });
    QObject::connect(m_deleteButton, &QToolButton::clicked, this, [this] { deleteCurrency(); });
    QObject::connect(m_saveButton, &QToolButton::clicked, this, [this] { save(); });
    // Whether the three buttons are enabled is tied to the dataset's write rights through
    // qui::followWriteRights.
    qui::followWriteRights(m_currencies, m_addButton, m_deleteButton, m_saveButton);

    m_boxArea = new QWidget(this);
    auto *boxLayout = new QHBoxLayout(m_boxArea);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(new QLabel(QStringLiteral("計帳幣別"), m_boxArea));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_deleteButton);
    buttons->addWidget(m_saveButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_boxArea);

    // New rows take the company held in m_comp, which stays empty until showCompany has run.
    m_currencies.onNewRecord = [this](qdb::Dataset &ds) { ds.fieldByName(QStringLiteral("comp")).setAsString(m_comp); };
    // Rounds a non-null rate to two decimals before every post, e.g. 31.456 becomes 31.46; a null
    // rate stays null, and returning true lets the post go on.
    m_currencies.beforePost = [](qdb::Dataset &ds) {
        qdb::Field &rate = ds.fieldByName(QStringLiteral("cuery_num"));
        if (!rate.isNull())
            rate.setAsDouble(quelt::roundDecimals(rate.asDouble(), 2));
        return true;
    };
    // A row left without a code goes again.
    m_currencies.afterPost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("cuery_no")).asString().isEmpty())
            ds.remove();
    };
}

void CurrencyPage::placeAccountingCurrencyBox(QWidget *box)
{
    // The stretch added after the box keeps the label and the box packed at the left.
    m_boxArea->layout()->addWidget(box);
    static_cast<QHBoxLayout *>(m_boxArea->layout())->addStretch(1);
}

void CurrencyPage::showCompany(const QString &comp)
{
    m_comp = comp;
    // Closing first drops any cached changes not yet written, including those of the previous
    // company.
    m_currencies.close();
    m_currencies.setSql(QStringLiteral("select * from cuery where comp = ? order by cuery_no"));
    m_currencies.setParams({comp});
    // A failed open skips the field hooks, but m_comp already holds the new company.
    if (!qui::openOrReport(m_currencies))
        return;
    // The field hooks are set again after each successful open of the query.
    prepareFields();
}

void CurrencyPage::prepareFields()
{
    qdb::Field &rate = m_currencies.fieldByName(QStringLiteral("cuery_num"));
    rate.setDisplayFormat(QStringLiteral("0.00"));
    // A typed rate that is no number, or not above 0, would turn every
    // amount of the currency into 0: it is refused and the old rate stays.
    rate.onSetText = [](qdb::Field &f, const QString &text) {
        double value = 0;
        // checkCurrencyRate fills value on success; on failure its message is shown, and returning
        // false leaves the field's old value.
        if (const quelt::Result checked = quelt::checkCurrencyRate(text, &value); !checked) {
            refuse(checked.message());
            return false;
        }
        // A typed 30.456 is stored as 30.46.
        return f.setAsDouble(quelt::roundDecimals(value, 2));
    };
    // A change of decimals reapplies the rounding pattern and rebuilds the display mask of that
    // row.
    m_currencies.fieldByName(QStringLiteral("cuery_dec")).onChange = [this](qdb::Field &f) {
        applyDecimals(f.dataset());
    };
}

void CurrencyPage::applyDecimals(qdb::Dataset &ds)
{
    // The mask set below follows the row's decimals and the state of the thousands check box at
    // the moment of the call.
    quelt::applyCurrencyDecimals(ds);
    const int n = int(ds.fieldByName(QStringLiteral("cuery_dec")).asInteger());
    ds.fieldByName(QStringLiteral("cuery_for2")).setAsString(quelt::decimalsRule(n, m_thousands->isChecked()).mask);
}

void CurrencyPage::addCurrency()
{
    // No row can be added while the query is closed or before a company is shown.
    if (!m_currencies.isActive() || m_comp.isEmpty())
        return;
    if (!m_currencies.append())
        return;
    // startCurrencyRow fills the freshly appended row for m_comp.
    quelt::startCurrencyRow(m_currencies, m_comp);
}

void CurrencyPage::deleteCurrency()
{
    if (!m_currencies.isActive() || m_currencies.isEmpty())
        return;
    // An unposted new row is only cancelled: nothing of it is in the cache, so no write is needed.
    if (m_currencies.state() == qdb::DatasetState::Insert) {
        m_currencies.cancel();
        return;
    }
    // The delete is written at once, and that write also sends any other changes still pending in
    // the cache.
    m_currencies.remove();
    write();
}

bool CurrencyPage::save()
{
    if (!m_currencies.isActive())
        return true;
    // A pending edit must post first; if that post is refused, the save stops before anything is
    // written.
    if (m_currencies.isEditing() && !m_currencies.post())
        return false;
    // Every row is stamped, changed or not, so a new state of the thousands check box reaches
    // every mask on the next save.
    m_currencies.first();
    while (!m_currencies.eof()) {
        m_currencies.edit();
        m_currencies.fieldByName(QStringLiteral("comp")).setAsString(m_comp);
        const int n = int(m_currencies.fieldByName(QStringLiteral("cuery_dec")).asInteger());
        m_currencies.fieldByName(QStringLiteral("cuery_for2"))
            .setAsString(quelt::decimalsRule(n, m_thousands->isChecked()).mask);
        // Each post runs the beforePost rounding and the afterPost code check again.
        m_currencies.post();
        m_currencies.next();
    }
    // Returns to the first row so the grid shows the top of the list after saving.
    m_currencies.first();
    return write();
}

bool CurrencyPage::write()
{
    // updateBatch sends all cached changes; on failure they stay in the cache and the error is
    // shown.
    if (m_currencies.updateBatch())
        return true;
    qui::showDataError(m_currencies.lastError());
    return false;
}

QString CurrencyPage::firstCode() const
{
    if (!m_currencies.isActive() || m_currencies.isEmpty())
        return QString();
    // Asks valueAt for the code at position 1; a closed or empty query has already returned an
    // empty string above.
    return m_currencies.valueAt(1, QStringLiteral("cuery_no")).toString();
}
