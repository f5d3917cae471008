#pragma once

// The open-item ledger "立沖帳明細表" (Name "flist11F", FR12): per
// counterpart (`find_obj`), account and account name, the amounts that set
// up an open item and those that offset it, with the position before the
// range. The account's normal side decides: on a "借" account a debit sets
// up and a credit offsets, on a "貸" account the reverse. It reads `fincd`
// directly, posted or not; lines without a counterpart never count. Two
// kinds: "對象別" (counterpart by counterpart, rep/flist11.frf) and
// "會計科目別" (account by account, rep/flist11_2.frf).

#include <QtGlobal>

#include "reports/reportdefinition.h"
#include "reports/reportwindow.h"

namespace quelt {

/// Set-up and offset of a debit and a credit on an account of normal side
/// `side`, each rounded to a whole number with halves to even; any side but
/// "貸" sets up by the debit.
struct OpenItemAmounts {
    qint64 setUp = 0, offset = 0;
    qint64 net() const { return setUp - offset; }
};
OpenItemAmounts openItemAmounts(const QString &side, double debit, double credit);

/// Filters "cda" and "cdb" (dates, blank: no bound, a blank from-date opens
/// every row at 0), "acct1" and "acct2" (the account range as text) and
/// "port_typ" (the kind). The grid: one row per counterpart, account and name
/// of the range with the local debits and credits summed (`find_dec`,
/// `find_cre`), one aggregate statement. A print reads, only for accounts in
/// the chart, the openings ("frDBDataSet2", one per grid row: P01 account,
/// P02 name, P09 counterpart, P06/P07/P08 set-up, offset and net before the
/// from-date) and the lines ("frDBDataSet3", one per line: also P03 date, P04
/// summary, P05 number, and the line's set-up, offset and net), all whole
/// numbers as text, each in one statement; the layout sees those of the
/// current grid row (by counterpart, account and name) and the company
/// ("frDBDataSet4"). No scratch rows are written.
ReportDefinition openItemLedgerDefinition();

} // namespace quelt

class OpenItemLedgerReport final : public ReportWindow {
public:
    explicit OpenItemLedgerReport(QWidget *owner = nullptr);
};
