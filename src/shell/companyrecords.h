#pragma once

// What a company needs before anybody can log in to it, and what goes with
// it when it is deleted. The company settings window calls these inside the
// transaction that writes the company row, so a company is added or removed
// whole or not at all.

#include <QString>

#include "common/result.h"

#include <vector>

namespace qdb {
class Connection;
}

namespace quelt {

/// One parameter row of a new company (`sysset`), in the order appended.
struct ParameterSeed {
    const char *key;     // sysno
    const char *name;    // sysname
    const char *value;   // sysval
    const char *derived; // sysset1
    const char *pattern; // sysset2
    const char *listed;  // sysshow
};

/// The sixteen parameters of a new company, C001 ... U004.
const std::vector<ParameterSeed> &parameterSeeds();

/// The warehouse the seeded "admin" logs in to.
inline const QString kFirstWarehouse = QStringLiteral("總公司");

/// Seeds the company `comp`: the user "admin" ("管理者", warehouse
/// "總公司", the empty password stored as a hash) unless the company has
/// users, one rights row for "admin" per rights template unless it has
/// rights, the sixteen parameters, the currency "NT$" at rate 1, and the
/// warehouse "總公司" unless it exists. Runs in one transaction (nested in
/// the caller's when one is open). Refused with the database's message.
Result seedCompany(qdb::Connection &connection, const QString &comp);

/// Deletes the company's currencies, parameters, rights and users (its
/// masters, documents and ledgers stay). In one transaction, nested in the
/// caller's when one is open.
Result deleteCompanyShellRows(qdb::Connection &connection, const QString &comp);

/// A company is deleted only while another stays stored: the last one is
/// refused ("不可刪除!"), one no longer stored with kGoneMeanwhile. Inside
/// a transaction, `held`: every company's row held till it ends, so that a
/// second delete waits for the first and then counts without its company.
Result checkCompanyDeletable(qdb::Connection &connection, const QString &comp, bool held);

} // namespace quelt
