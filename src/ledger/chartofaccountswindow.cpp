#include "ledger/chartofaccountswindow.h"

#include "common/globals.h"
#include "ledger/charttree.h"
#include "master/listrules.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ChartOfAccountsWindow, "acctF");

namespace {

const QString kCode = QStringLiteral("acct_4");

} // namespace

ChartOfAccountsWindow::ChartOfAccountsWindow(QWidget *owner)
    : ChartWindow(owner, QStringLiteral("acctF"), QStringLiteral("會計科目"), QStringLiteral("拷貝會計科目")),
      m_accounts(&Connections::instance()->main)
{
    m_accounts.setName(QStringLiteral("accounts"));
    m_accounts.setCachedUpdates(true);
    m_accounts.setSql(QStringLiteral("select * from acct where comp = ? order by acct_4"));
    m_accounts.setParams({main_comp});

    m_codeEdit = addEdit(m_accounts, kCode, QStringLiteral("會計科目"), QStringLiteral("codeEdit"), 8);   // 1101-001
    m_chineseNameEdit = addEdit(m_accounts, QStringLiteral("acct_CN"), QStringLiteral("科目名(中)"),
                                QStringLiteral("chineseNameEdit"), 50);
    m_englishNameEdit = addEdit(m_accounts, QStringLiteral("acct_EN"), QStringLiteral("科目名(英)"),
                                QStringLiteral("englishNameEdit"), 50);
    m_expenseKindBox = addChoice(m_accounts, QStringLiteral("acct_exty"), QStringLiteral("費用類別"),
                                 QStringLiteral("expenseKindBox"),
                                 {QStringLiteral("固定費用"), QStringLiteral("變動費用"), QStringLiteral("非費用")});
    m_sideBox = addChoice(m_accounts, QStringLiteral("acct_side"), QStringLiteral("本位方"), QStringLiteral("sideBox"),
                          {QStringLiteral("借"), QStringLiteral("貸")});
    m_offsettingBox = addChoice(m_accounts, QStringLiteral("acct_rep"), QStringLiteral("抵銷科目"),
                                QStringLiteral("offsettingBox"), {QStringLiteral("是"), QStringLiteral("否")});
    m_memoEdit = new qui::DBMemo(form()->parentWidget());
    m_memoEdit->setObjectName(QStringLiteral("memoEdit"));
    m_memoEdit->setDataField(&m_accounts, QStringLiteral("acct_memo"));
    form()->addRow(QStringLiteral("備註"), m_memoEdit);

    m_accounts.onNewRecord = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("acct_stop")).setAsString(QStringLiteral("否"));
        ds.fieldByName(QStringLiteral("acct_exty")).setAsString(QStringLiteral("固定費用"));
        ds.fieldByName(QStringLiteral("acct_side")).setAsString(QStringLiteral("借"));
        ds.fieldByName(QStringLiteral("acct_rep")).setAsString(QStringLiteral("否"));
    };
    connect(tree(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { selectNode(node); });

    openRows(QString());
    setPrimaryDataset(&m_accounts, nullptr, CancelScope::CurrentRow);
    showTree();
}

void ChartOfAccountsWindow::rereadRows()
{
    openRows(QString());
}

void ChartOfAccountsWindow::openRows(const QString &code)
{
    reread(m_accounts, kCode, code);
    if (!m_accounts.isActive())
        return;
    // The hyphen of "1101-001" is shown, not stored.
    m_accounts.fieldByName(kCode).onSetText = [this](qdb::Field &field, const QString &text) {
        const QString typed = QString(text).remove(QLatin1Char('-')).trimmed();
        if (typed.isEmpty())
            return field.setValue(typed);
        if (!quelt::dataError(quelt::checkAccountCode(Connections::instance()->main, main_comp, typed))) {
            m_codeEdit->setFocus();
            return false;
        }
        return field.setValue(typed);
    };
}

void ChartOfAccountsWindow::addRecord()
{
    if (m_accounts.isEditing())
        return;
    RecordWindow::addRecord();
    m_codeEdit->setFocus();
}

void ChartOfAccountsWindow::save()
{
    if (!m_accounts.isActive() || !m_accounts.isEditing())
        return;
    if (!m_codeEdit->commit())
        return;   // the typed code was refused and told
    const QString code = m_accounts.fieldByName(kCode).asString();
    if (code.isEmpty()) {
        quelt::dataError(QStringLiteral("請輸入會計科目！"));
        m_codeEdit->setFocus();
        return;
    }
    m_accounts.fieldByName(QStringLiteral("acct_1")).setAsString(code.left(1));
    m_accounts.fieldByName(QStringLiteral("acct_2")).setAsString(code.left(2));
    m_accounts.fieldByName(QStringLiteral("acct_3")).setAsString(code.left(4));
    RecordWindow::save();
    if (m_accounts.hasPendingChanges())
        return;   // refused: the row stays for correction
    openRows(code);
    showTree();
    updateActions();
}

void ChartOfAccountsWindow::deleteRecord()
{
    if (!m_accounts.isActive() || m_accounts.isEmpty() || m_accounts.isEditing())
        return;
    const QString code = m_accounts.fieldByName(kCode).asString();
    if (!quelt::dataError(quelt::checkAccountDeletable(Connections::instance()->main, main_comp, code)))
        return;
    if (!confirmDelete())
        return;
    if (!quelt::dataError(quelt::removeAtOnce(m_accounts)))
        return;
    openRows(code.left(2));   // near where it stood
    showTree();
    updateActions();
}

void ChartOfAccountsWindow::cancelEdits()
{
    RecordWindow::cancelEdits();
    const QString code = m_accounts.isActive() ? m_accounts.fieldByName(kCode).asString() : QString();
    openRows(code);
    updateActions();
}

void ChartOfAccountsWindow::rebuildTree()
{
    showTree();
}

void ChartOfAccountsWindow::showTree()
{
    quelt::ChartNode root;
    if (!quelt::dataError(quelt::readAccountTree(Connections::instance()->main, main_comp, root)))
        return;
    quelt::showChartTree(*tree(), root, false);
    if (m_accounts.isActive() && !m_accounts.isEmpty())
        if (QTreeWidgetItem *node = quelt::findChartItem(*tree(), m_accounts.fieldByName(kCode).asString()))
            tree()->setCurrentItem(node);
}

void ChartOfAccountsWindow::selectNode(QTreeWidgetItem *node)
{
    const QString code = quelt::codeOfItem(node);
    if (code.size() <= 3 || m_accounts.isEditing())
        return;
    m_accounts.locate(kCode, {code});
    updateActions();
}

quelt::Result ChartOfAccountsWindow::copyFrom(const QString &source)
{
    return quelt::copyAccounts(Connections::instance()->main, source, main_comp);
}
