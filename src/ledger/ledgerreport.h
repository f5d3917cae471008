#pragma once

// The subsidiary ledger "明細分類帳" (Name "flist2F", FR02) and the general
// ledger "總分類帳" (Name "flist2F_1", FR07): the voucher lines of a date
// range account by account, each account headed by its balance before the
// range. They read `fincd` directly, so a voucher counts from its first
// save, posted or not. The subsidiary ledger works on each line's account
// (`find_acc`), the general ledger on its four-digit parent (`find_acct`).
// Layouts rep/flist2.frf and rep/flist2_1.frf print a running balance of
// debit minus credit per account.

#include "ledger/voucherlinereport.h"

namespace quelt {

enum class LedgerKind {
    Subsidiary, ///< per account and name, key "明細"
    General,    ///< per parent account, key "總明細"
};

/// Filters "cda" and "cdb" (dates, today; a blank one sets no bound, a blank
/// from-date opens every account at 0), "acct1" and "acct2" (the account
/// range, compared as text, so 1101 to 1101 leaves out 1101's seven-digit
/// accounts) and "part1" (a department, on the openings as on the lines).
/// The grid lists the lines of the range by account, date, number and line
/// (only the columns it shows), read a page at a time as it scrolls. This login's rows in `report1`: one per account
/// with a line up to the to-date (P01 the account, or the parent; P02 the
/// name, subsidiary only; P03/P04 the debit and credit before the
/// from-date, taken by code and name). The printout reads the lines of the
/// range from `fincd` in the grid's order, shaped as the layouts' line rows
/// (P01 account, P02 name, P03 date, P04 summary, P05 number, P06 remark,
/// P07/P08 local debit and credit as whole numbers, P09 the parent), not a
/// copy of them.
ReportDefinition ledgerDefinition(LedgerKind kind);

} // namespace quelt

class LedgerReport final : public VoucherLineReport {
public:
    explicit LedgerReport(quelt::LedgerKind kind, QWidget *owner = nullptr);
};
