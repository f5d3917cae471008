#pragma once

// The transfer rules (`finset`): per company and record kind (`fmc01c`,
// named in `fmc03c`), one row per voucher line the transfer may make:
// account (`fmc02c`, name `fmc05c`), side (`fmc04c`, "D" or "C") and amount
// code (`fmc07c`), which orders a kind's rows as text. The rows of every
// kind come with the delivered database; the rule editor changes and
// copies them.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>

#include <vector>

namespace quelt {

/// A row of `finset` as the transfer applies it.
struct TransferRule {
    QString account;     ///< fmc02c
    QString accountName; ///< fmc05c
    QString side;        ///< fmc04c: "D", "C"; anything else fills neither side
    QString code;        ///< fmc07c
};

/// The rules of `ruleKind` of `comp` in the order they apply: by amount code
/// as text ("10001" before "2"), equal codes in stored order.
Expected<std::vector<TransferRule>> readTransferRules(qdb::Connection &connection, const QString &comp,
                                                      const QString &ruleKind);

/// A kind of the rule editor's list: its code and the name shown.
struct TransferRuleKind {
    QString code; ///< fmc01c
    QString name; ///< fmc03c
};

/// The kinds `comp` has rules of, by code.
Expected<std::vector<TransferRuleKind>> readTransferRuleKinds(qdb::Connection &connection, const QString &comp);

/// Replaces every rule of `comp` by a copy of the rules of `source`, rows
/// without account left out, in one transaction. A source without rules
/// changes nothing.
Result copyTransferRules(qdb::Connection &connection, const QString &source, const QString &comp);

} // namespace quelt
