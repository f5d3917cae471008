/*
 * Edits the transfer rule rows of the signed-in company (`main_comp`) one kind at a time. The kind
 * list fills the combo box, and each kind chosen reopens the cached-update dataset `m_rules` on
 * `finset` with that kind's code; the grid edits it and the record window saves it. New rows take
 * the kind shown through `onNewRecord`. Typing or picking an account fills its name from the
 * chart, and rows posted without an account are removed. The copy panel replaces the whole rule
 * set by another company's, then reads the kind list again.
 */
#include "ledger/transferrulewindow.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "ledger/accountpicker.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(TransferRuleWindow, "finc_modf");

namespace {

qdb::Connection &db()
{
    return Connections::instance()->main;
}

const QString kAccount = QStringLiteral("fmc02c");

} // namespace

// The order matters: readKinds fills the combo and reaches the grid through grid(), so the
// controls must exist first.
TransferRuleWindow::TransferRuleWindow(QWidget *owner) : RecordWindow(owner), m_rules(&db())
{
    setObjectName(QStringLiteral("finc_modf"));
    setWindowTitle(QStringLiteral("轉入設定"));
    m_rules.setName(QStringLiteral("acc_adoq"));
    m_rules.setCachedUpdates(true);
    buildControls();
    setUpRules();
    readKinds();
}

qui::DBGrid *TransferRuleWindow::grid() const
{
    return m_list->grid();
}

void TransferRuleWindow::buildControls()
{
    m_title = quelt::titleBand(QStringLiteral("傳票轉入設定"), client());

    auto *kindPanel = new QFrame(client());
    kindPanel->setAutoFillBackground(true);
    qui::setBackground(kindPanel, main_panel_color);
    m_kindBox = new QComboBox(kindPanel);
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    m_copyButton = new QPushButton(QStringLiteral("拷貝設定"), kindPanel);
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    auto *kindLayout = new QHBoxLayout(kindPanel);
    kindLayout->addWidget(new QLabel(QStringLiteral("轉入類別"), kindPanel));
    kindLayout->addWidget(m_kindBox, 1);
    kindLayout->addWidget(m_copyButton);

    m_copyPanel = new CompanyCopyPanel(QStringLiteral("離開"), client());

    m_list = new StripedGrid(client());
    qui::DBGrid *rulesGrid = m_list->grid();
    rulesGrid->setObjectName(QStringLiteral("rulesGrid"));
    rulesGrid->setReadOnly(false);
    qui::GridColumn account(kAccount, QStringLiteral("科目編號"), 90);
    account.button = true;
    rulesGrid->setColumns({account,
                           {QStringLiteral("fmc05c"), QStringLiteral("科目名稱"), 150},
                           qui::GridColumn::picked(QStringLiteral("fmc04c"), QStringLiteral("借貸"), 50,
                                                   {QStringLiteral("C"), QStringLiteral("D")}),
                           {QStringLiteral("fmc06c"), QStringLiteral("資料來源"), 150},
                           {QStringLiteral("fmc07c"), QStringLiteral("代號"), 70},
                           {QStringLiteral("fmc08f"), QStringLiteral("百分筆"), 70}});
    rulesGrid->setDataset(&m_rules);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(kindPanel);
    layout->addWidget(m_copyPanel);
    layout->addWidget(m_list, 1);

    toolbar()->searchButton()->setEnabled(false);
    connect(m_kindBox, &QComboBox::currentIndexChanged, this, [this](int index) { chooseKind(index); });
    connect(m_copyButton, &QPushButton::clicked, this, [this] { showCopyPanel(); });
    connect(m_copyPanel->startButton(), &QPushButton::clicked, this, [this] { startCopy(); });
    rulesGrid->onEditButtonClick = [this, rulesGrid](int column) {
        if (rulesGrid->column(column).fieldName == kAccount)
            pickAccount();
    };
}

void TransferRuleWindow::setUpRules()
{
    // A new row belongs to the kind shown, so that the transfer applies it.
    m_rules.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("fmc01c")).setAsString(m_kindCode);
        ds.fieldByName(QStringLiteral("fmc03c")).setAsString(m_kindBox->currentText());
    };
    // A row without account leaves the list (and the table at the next save).
    m_rules.afterPost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(kAccount).asString().trimmed().isEmpty())
            ds.remove();
    };
}

void TransferRuleWindow::readKinds()
{
    const auto kinds = quelt::readTransferRuleKinds(db(), main_comp);
    if (!kinds)
        quelt::dataError(kinds.result());
    m_kinds = kinds ? *kinds : std::vector<quelt::TransferRuleKind>{};
    {
        // Signals are blocked so that refilling the combo does not reach chooseKind, which would
        // ask about unsaved work and reopen the dataset on each change.
        const QSignalBlocker quiet(m_kindBox);
        m_kindBox->clear();
        for (const quelt::TransferRuleKind &kind : m_kinds)
            m_kindBox->addItem(kind.name);
        m_kindBox->setCurrentIndex(m_kinds.empty() ? -1 : 0);
    }
    // The first display keeps stored order (`qrowid`); a kind chosen later is ordered by amount
    // code as well.
    showKind(m_kinds.empty() ? -1 : 0, false);
}

void TransferRuleWindow::showKind(int index, bool ordered)
{
    m_shownKind = index;
    m_kindCode = index >= 0 ? m_kinds.at(size_t(index)).code : QString();
    m_rules.close();
    // Without a kind the grid shows nothing.
    m_rules.setSql(QStringLiteral("select * from finset where comp = ? and fmc01c = ?")
                   + (index >= 0 ? QString() : QStringLiteral(" and 1 = 0")) + QStringLiteral(" order by ")
                   + (ordered ? QStringLiteral("fmc07c, qrowid") : QStringLiteral("qrowid")));
    // Both parameters are bound even without a kind; the `1 = 0` added above then excludes every
    // row.
    m_rules.setParams({main_comp, m_kindCode});
    if (!m_rules.open())
        quelt::dataError(m_rules.lastError());
    // The handler is attached after each open. It ignores blank codes, looks the trimmed code up
    // in `acct` of the company, and writes the first `acct_CN` found into `fmc05c`; for example, "
    // 1101 " is looked up as "1101".
    m_rules.fieldByName(kAccount).onChange = [this](qdb::Field &f) {
        const QString code = f.asString().trimmed();
        if (code.isEmpty())
            return;
        const auto found =
            quelt::readRows(db(), QStringLiteral("select acct_CN from acct where comp = ? and acct_4 = ?"),
                            {main_comp, code}, QStringLiteral("會計科目讀取失敗"));
        // A code not in the chart stays as typed, the name as it was.
        if (found && !found->empty())
            m_rules.fieldByName(QStringLiteral("fmc05c")).setAsString(found->front().value(0).toString());
    };
    setPrimaryDataset(&m_rules, grid(), CancelScope::AllPending);
}

void TransferRuleWindow::chooseKind(int index)
{
    if (index == m_shownKind)
        return;
    // If the user keeps the unsaved rows, the combo goes back to the kind shown, with signals
    // blocked so this method is not entered again.
    if (!dropUnsavedWork()) {
        const QSignalBlocker quiet(m_kindBox);
        m_kindBox->setCurrentIndex(m_shownKind);
        return;
    }
    showKind(index, true);
}

void TransferRuleWindow::pickAccount()
{
    if (!m_rules.isActive())
        return;
    const std::optional<PickedAccount> picked = AccountPicker::pick(this);
    // A cancelled pick or a code shorter than four characters leaves the row as it is.
    if (!picked || picked->code.size() < 4)
        return;
    // An empty list gets a new row, which onNewRecord fills with the kind. Otherwise the current
    // row is put in edit unless it already is. If either step fails, nothing is written.
    if (m_rules.isEmpty() ? !m_rules.append() : !m_rules.isEditing() && !m_rules.edit())
        return;
    // Setting the account runs the onChange handler from showKind, which fills the account name.
    m_rules.fieldByName(kAccount).setAsString(picked->code);
    updateActions();
}

void TransferRuleWindow::showCopyPanel()
{
    m_copyPanel->showForOtherCompanies();
}

void TransferRuleWindow::startCopy()
{
    const QString source = m_copyPanel->companyBox()->currentText();
    if (source.isEmpty())
        return;
    // Unsaved edits must be dropped first, because the copy replaces every rule of the company.
    if (!dropUnsavedWork())
        return;
    if (!quelt::dataError(quelt::copyTransferRules(db(), source, main_comp)))
        return;
    // The kinds may differ after the copy, so the list is read again and the first kind is shown.
    readKinds();
    m_copyPanel->hide();
}

void TransferRuleWindow::saveFailed(const QString &error)
{
    quelt::dataError(error);
}
