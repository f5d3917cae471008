#include "ledger/accountclasswindow.h"

#include "common/globals.h"
#include "ledger/charttree.h"
#include "master/listrules.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AccountClassWindow, "acc_typeF");

namespace {

const QString kCode = QStringLiteral("acc_2");

bool digitsOnly(const QString &text)
{
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

AccountClassWindow::AccountClassWindow(QWidget *owner)
    : ChartWindow(owner, QStringLiteral("acc_typeF"), QStringLiteral("科目類別"), QStringLiteral("拷貝科目類別")),
      m_classes(&Connections::instance()->main)
{
    m_classes.setName(QStringLiteral("classes"));
    m_classes.setCachedUpdates(true);
    m_classes.setSql(QStringLiteral("select * from acc_type where comp = ? order by acc_1, acc_2"));
    m_classes.setParams({main_comp});

    m_codeEdit = addEdit(m_classes, kCode, QStringLiteral("科目類別"), QStringLiteral("codeEdit"), 2);
    m_systemCodeEdit = addEdit(m_classes, QStringLiteral("acc_sys"), QStringLiteral("系統碼"),
                               QStringLiteral("systemCodeEdit"), 2);
    m_chineseNameEdit = addEdit(m_classes, QStringLiteral("acc_CN"), QStringLiteral("類別名稱(中)"),
                                QStringLiteral("chineseNameEdit"), 50);
    m_englishNameEdit = addEdit(m_classes, QStringLiteral("acc_EN"), QStringLiteral("類別名稱(英)"),
                                QStringLiteral("englishNameEdit"), 50);
    m_incomeStatementBox = addChoice(m_classes, QStringLiteral("acc_p"), QStringLiteral("是否列印損益表"),
                                     QStringLiteral("incomeStatementBox"), {QStringLiteral("是"), QStringLiteral("否")});

    m_classes.onNewRecord = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("acc_p")).setAsString(QStringLiteral("否"));
    };
    connect(tree(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { selectNode(node); });

    openRows(QString());
    setPrimaryDataset(&m_classes, nullptr, CancelScope::CurrentRow);
    showTree();
}

void AccountClassWindow::rereadRows()
{
    openRows(QString());
}

void AccountClassWindow::openRows(const QString &code)
{
    reread(m_classes, kCode, code);
    if (!m_classes.isActive())
        return;
    // A typed code is one or two digits the company does not have yet.
    m_classes.fieldByName(kCode).onSetText = [this](qdb::Field &field, const QString &text) {
        const QString code = text.trimmed();
        if (!digitsOnly(code) || code.size() > 2)
            return false;
        if (!code.isEmpty() && !quelt::dataError(quelt::checkClassCode(Connections::instance()->main, main_comp, code))) {
            m_codeEdit->setFocus();
            return false;
        }
        return field.setValue(code);
    };
}

void AccountClassWindow::addRecord()
{
    RecordWindow::addRecord();
    m_codeEdit->setFocus();
}

void AccountClassWindow::save()
{
    if (!m_classes.isActive() || !m_classes.isEditing())
        return;
    if (!m_codeEdit->commit())
        return;   // the typed code was refused and told
    const QString code = m_classes.fieldByName(kCode).asString();
    if (code.isEmpty()) {
        quelt::dataError(QStringLiteral("請輸入科目類別！"));
        m_codeEdit->setFocus();
        return;
    }
    m_classes.fieldByName(QStringLiteral("acc_1")).setAsString(code.left(1));
    RecordWindow::save();
    if (m_classes.hasPendingChanges())
        return;   // refused: the row stays for correction
    openRows(code);
    rebuildTree();
    updateActions();
}

void AccountClassWindow::deleteRecord()
{
    if (!m_classes.isActive() || m_classes.isEmpty() || m_classes.isEditing())
        return;
    if (!confirmDelete())
        return;
    if (!quelt::dataError(quelt::removeAtOnce(m_classes)))
        return;
    openRows(QString());
    rebuildTree();
    updateActions();
}

void AccountClassWindow::rebuildTree()
{
    showTree();
}

void AccountClassWindow::showTree()
{
    quelt::ChartNode root;
    if (!quelt::dataError(quelt::readClassTree(Connections::instance()->main, main_comp, root)))
        return;
    quelt::showChartTree(*tree(), root, true);
    if (m_classes.isActive() && !m_classes.isEmpty())
        if (QTreeWidgetItem *node = quelt::findChartItem(*tree(), m_classes.fieldByName(kCode).asString()))
            tree()->setCurrentItem(node);
}

void AccountClassWindow::selectNode(QTreeWidgetItem *node)
{
    const QString code = quelt::codeOfItem(node);
    if (code.isEmpty() || m_classes.isEditing())
        return;
    m_classes.locate(kCode, {code});
    updateActions();
}

quelt::Result AccountClassWindow::copyFrom(const QString &source)
{
    return quelt::copyClasses(Connections::instance()->main, source, main_comp);
}
