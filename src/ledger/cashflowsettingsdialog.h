#pragma once

// "現金流量設定" (Name "cashf"): the company's `cflow` rows, each an account
// in an activity group ("營業活動", "理財活動", "投資活動") as an addition
// ("加項") or a deduction ("減項"). Rows are typed in the grid and kept until
// "存檔", which writes them all in one transaction; a typed or picked account
// takes its name from the chart; "離開" drops what "存檔" has not written.

#include "master/rowlistdialog.h"

class CashFlowSettingsDialog : public RowListDialog {
public:
    explicit CashFlowSettingsDialog(QWidget *owner = nullptr);

    /// The account picker on the current row ("..." of the account column).
    void pickAccount();
    /// "離開" drops rows not yet saved without asking.
    void leave() override { closeUnasked(); }

protected:
    void prepareRows() override {}
};
