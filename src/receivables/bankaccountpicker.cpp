/*
 * Lets the user pick one of the company's bank accounts from the bank table. The constructor
 * builds the grid over m_accounts, ties 選取 to chooseCurrent and lists every account at once.
 * search reopens the list with an optional keyword, and chooseCurrent copies the current row into
 * m_choice and closes. pick returns m_choice after the modal run, empty when nothing was taken.
 */
#include "receivables/bankaccountpicker.h"

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "receivables/cashierfields.h"
#include "shell/connections.h"

BankAccountPicker::BankAccountPicker(QWidget *owner) : SearchDialog(owner), m_accounts(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("rec_bankF"));
    setWindowTitle(QStringLiteral("往來銀行"));
    m_accounts.setName(QStringLiteral("accounts"));
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setGeometry(8, 8, 640, 360);
    qui::DBGrid *grid = m_list->grid();
    grid->setColumns({{QStringLiteral("bank_no"), QStringLiteral("銀行編號"), 100},
                      {QStringLiteral("bank_type"), QStringLiteral("存款類別"), 100},
                      {QStringLiteral("bank_cur"), QStringLiteral("幣別"), 63},
                      {QStringLiteral("bank_name"), QStringLiteral("銀行名稱"), 168},
                      {QStringLiteral("bank_acc"), QStringLiteral("帳號"), 185}});
    grid->setDataset(&m_accounts);
    // The cashier helper ties both the grid and the button to chooseCurrent.
    m_chooseButton = quelt::cashier::chooseButton(grid, client(), [this] { chooseCurrent(); });
    m_chooseButton->setGeometry(8, 372, 90, 28);
    // The company has a handful of accounts: all of them are listed at once.
    search(QString());
}

std::optional<BankAccount> BankAccountPicker::pick(QWidget *owner)
{
    BankAccountPicker dialog(owner);
    qui::execModal(dialog);
    return dialog.choice();
}

void BankAccountPicker::search(const QString &keyword)
{
    QString sql = QStringLiteral("select comp, bank_no, bank_type, bank_cur, bank_name, bank_acc, finc_acc from bank "
                                 "where comp = ?");
    QVariantList params{main_comp};
    // The keyword is a pattern as typed.
    if (!keyword.isEmpty()) {
        sql += QStringLiteral(" and (bank_no like ? or bank_name like ?)");
        // The same keyword is bound twice, once for the number and once for the name.
        params << keyword << keyword;
    }
    sql += QStringLiteral(" order by bank_no");
    m_accounts.close();
    m_accounts.setSql(sql);
    m_accounts.setParams(params);
    // A failed open is reported, and chooseCurrent then finds no rows and closes without a choice.
    if (!m_accounts.open())
        quelt::dataError(m_accounts.lastError());
}

void BankAccountPicker::chooseCurrent()
{
    if (m_accounts.isActive() && !m_accounts.isEmpty()) {
        // The current row's bank_no, bank_acc, bank_name, bank_cur and finc_acc are read as text
        // and passed to BankAccount in that order.
        auto text = [this](const char *name) { return m_accounts.fieldByName(QString::fromLatin1(name)).asString(); };
        m_choice =
            BankAccount{text("bank_no"), text("bank_acc"), text("bank_name"), text("bank_cur"), text("finc_acc")};
    }
    // The dialog closes whether or not a row was taken; m_choice then stays empty and pick returns
    // nothing.
    close();
}
