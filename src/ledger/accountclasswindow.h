#pragma once

// Account classes ("科目類別", program code AC01): the company's classes
// (one digit) and sub-classes (two digits, beginning with their class) in a
// form beside their tree, and the copy of another company's classes. A code
// the company has already is refused as it is typed.

#include "ledger/chartwindow.h"

class AccountClassWindow : public ChartWindow {
public:
    explicit AccountClassWindow(QWidget *owner = nullptr);

    qdb::Dataset &classes() { return rows(); }

private:
    qui::DBEdit *m_systemCodeEdit;
    qui::DBEdit *m_chineseNameEdit;
    qui::DBEdit *m_englishNameEdit;
    qui::DBComboBox *m_incomeStatementBox;
};
