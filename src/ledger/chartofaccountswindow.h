#pragma once

// The chart of accounts ("會計科目", program code AC02): four-digit parent
// and seven-digit detail accounts in a form beside the account tree, and
// the copy of another company's accounts. A typed code passes the code
// rules in their order; an account with detail accounts, or named on a
// voucher line, is not deleted.

#include "ledger/chartwindow.h"
#include "platform/ui/dbcontrols.h"

class ChartOfAccountsWindow : public ChartWindow {
public:
    explicit ChartOfAccountsWindow(QWidget *owner = nullptr);

    qdb::Dataset &accounts() { return m_accounts; }
    qui::DBEdit *codeEdit() const { return m_codeEdit; }

    void addRecord() override;
    void save() override;
    void deleteRecord() override;
    void cancelEdits() override;
    void rebuildTree() override;
    /// A click on an account's node moves to that account.
    void selectNode(QTreeWidgetItem *node);

protected:
    quelt::Result copyFrom(const QString &source) override;
    void rereadRows() override;

private:
    /// The rows read again, on `code` when given, with the code rules.
    void openRows(const QString &code);
    void showTree();

    qdb::Dataset m_accounts;
    qui::DBEdit *m_codeEdit;
    qui::DBEdit *m_chineseNameEdit;
    qui::DBEdit *m_englishNameEdit;
    qui::DBComboBox *m_expenseKindBox;
    qui::DBComboBox *m_sideBox;
    qui::DBComboBox *m_offsettingBox;
    qui::DBMemo *m_memoEdit;
};
