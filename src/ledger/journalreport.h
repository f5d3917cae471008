#pragma once

// The journal "日記帳" (Name "flist3F", FR03): the voucher lines of a date
// range and a voucher-number range, read from `fincd` directly (posted or
// not), by date and number with each voucher's debits first, the largest
// first. No scratch rows: the layout rep/flist3.frf prints the rows
// themselves, grouped by date with day totals. "調閱傳票" brings an open
// voucher entry window forward unchanged, or opens the line's voucher.

#include "ledger/voucherlinereport.h"

namespace quelt {

/// Filters "cda" and "cdb" (dates, today) and "acct1" and "acct2" (voucher
/// numbers); each sets a bound only when given, compared as text. A side a
/// transfer left NULL sorts as 0 on both engines.
ReportDefinition journalDefinition();

} // namespace quelt

class JournalReport final : public VoucherLineReport {
public:
    explicit JournalReport(QWidget *owner = nullptr);
};
