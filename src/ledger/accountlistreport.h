#pragma once

// The account list "科目設定列表" (Name "flist7F", FR08): the company's
// chart of accounts with each account's settings, optionally within a range
// of codes, by class digit, class pair, parent and code, so that each parent
// comes right before its seven-digit accounts. The layout rep/flist7.frf
// starts a page per class digit and groups by class pair.

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Filters "acct1" and "acct2", codes compared as text (a to-code 1101
/// leaves out 1101's seven-digit accounts). "列印" only with rows.
ReportDefinition accountListDefinition();

} // namespace quelt

class AccountListReport final : public ReportWindow {
public:
    explicit AccountListReport(QWidget *owner = nullptr);

    /// Nothing when the last run listed no account.
    void print() override;
};
