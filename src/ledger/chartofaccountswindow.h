#pragma once

// The chart of accounts ("會計科目", program code AC02): four-digit parent
// and seven-digit detail accounts in a form beside the account tree, and
// the copy of another company's accounts. A typed code passes the code
// rules in their order; an account with detail accounts, or named on a
// voucher line, is not deleted.

#include "ledger/chartwindow.h"

class ChartOfAccountsWindow : public ChartWindow {
public:
    explicit ChartOfAccountsWindow(QWidget *owner = nullptr);

    qdb::Dataset &accounts() { return rows(); }

private:
    qui::DBEdit *m_chineseNameEdit;
    qui::DBEdit *m_englishNameEdit;
    qui::DBComboBox *m_expenseKindBox;
    qui::DBComboBox *m_sideBox;
    qui::DBComboBox *m_offsettingBox;
    qui::DBMemo *m_memoEdit;
};
