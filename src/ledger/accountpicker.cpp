/*
 * Lets the user choose an account from the company's chart tree. The constructor hides the keyword
 * box and puts a masked code box over a tree filled by readAccountTree. search moves the selection
 * to the first acct row whose code starts with the typed digits. chooseCurrent turns the selected
 * node into m_choice and closes, and pick returns what it stored.
 */
#include "ledger/accountpicker.h"

#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/likepattern.h"
#include "ledger/charttree.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

AccountPicker::AccountPicker(QWidget *owner) : SearchDialog(owner)
{
    setObjectName(QStringLiteral("rec_accF"));
    setWindowTitle(QStringLiteral("會計科目查詢"));
    keywordEdit()->hide();

    m_codeEdit = new QLineEdit(client());
    m_codeEdit->setObjectName(QStringLiteral("codeEdit"));
    m_codeEdit->setInputMask(QStringLiteral("9999-999;_"));
    m_codeEdit->setPlaceholderText(QStringLiteral("科目代號"));
    m_tree = new QTreeWidget(client());
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_codeEdit);
    layout->addWidget(m_tree, 1);

    quelt::ChartNode root;
    // The tree is filled only when dataError accepts the read; otherwise the picker opens with an
    // empty tree.
    if (quelt::dataError(quelt::readAccountTree(Connections::instance()->main, main_comp, root)))
        quelt::showChartTree(*m_tree, root, false);
    connect(m_tree, &QTreeWidget::itemClicked, this, [](QTreeWidgetItem *node) { node->setExpanded(true); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { chooseCurrent(); });
}

std::optional<PickedAccount> AccountPicker::pick(QWidget *owner)
{
    AccountPicker dialog(owner);
    qui::execModal(dialog);
    return dialog.choice();
}

void AccountPicker::search(const QString &)
{
    // Hyphen and blanks are removed, so "1101-___" becomes "1101".
    const QString typed = m_codeEdit->text().remove(QLatin1Char('-')).remove(QLatin1Char('_')).trimmed();
    // The typed digits are escaped with '!' and given a trailing '%', so they match as a literal
    // prefix; empty digits match every account, and the lowest code comes first.
    const auto rows =
        quelt::readRows(Connections::instance()->main,
                        QStringLiteral("select acct_4, acc_temp from acct where comp = ? and acct_4 like ? "
                                       "escape '!' order by acct_4"),
                        QVariantList{main_comp, QVariant(quelt::escapeLike(typed) + QLatin1Char('%'))},
                        QStringLiteral("會計科目讀取失敗!"));
    if (!rows) {
        quelt::dataError(rows.message());
        return;
    }
    // No match leaves the selection and focus unchanged.
    if (rows->empty())
        return;
    // A stored tree position wins; without one the found account's node.
    QTreeWidgetItem *node = quelt::chartItemAtPosition(*m_tree, rows->front().value(1).toString());
    if (!node)
        node = quelt::findChartItem(*m_tree, rows->front().value(0).toString());
    if (node)
        quelt::selectChartItem(*m_tree, node);
    m_tree->setFocus();
}

void AccountPicker::chooseCurrent()
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    if (node) {
        const QString text = node->text(0);
        // A node whose text yields no code, as the root's does, leaves m_choice empty.
        const QString code = quelt::codeOfNodeText(text);
        if (!code.isEmpty())
            m_choice = PickedAccount{code, text.mid(text.indexOf(QLatin1Char(' ')) + 1)};
    }
    // Closing happens even without a choice, so pick then returns nothing.
    close();
}
