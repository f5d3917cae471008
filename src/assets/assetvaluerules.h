#pragma once

// Revaluation and devaluation slips without a window: one table (`for_re`)
// told apart by `re_type`. A saved slip adds its amount to the asset's
// accumulation of its kind (`for_re` or `for_im`) and moves the
// undepreciated amount `for_nc` up or down by it, each rounded to whole
// units; a delete of the latest slip of its kind for the asset takes it back.
// Numbers are the kind's letter + Taiwanese year + month + day + two digits,
// counted over both kinds and matched at the start only ("M" is shared with
// other families' numbers elsewhere). Save and delete each run in one
// transaction that reads the register row inside it.

#include <QString>

#include "assets/assetchangerules.h"
#include "assets/assetrules.h"
#include "common/numbering.h"
#include "common/result.h"

namespace qdb {
class Connection;
class Dataset;
} // namespace qdb

namespace quelt::assets {

/// What differs between the two kinds.
struct ValueKind {
    QString word;         // re_type: "財產增值" / "財產減值"
    QString windowName;   // "forre" / "forim"
    QString title;        // "財產增值異動單" / "財產減值異動單"
    QString prefix;       // "E" / "M"
    QString accumulation; // fortune and slip column: for_re / for_im
    QString amount;       // slip column: for_re0 / for_im0
    QString otherPair[2]; // the other kind's columns, 0 on the slip
    QString dateColumn;   // fortune: for_rdata / for_idata
    int sign = 1;         // how for_nc moves
    QString emptyAmount;  // "增值金額不可以為空!" / "減值金額不可以為空!"
    QString zeroAmount;   // "增值金額不可以為零!" / "減值金額不可以為零!"
};
const ValueKind &revaluation();
const ValueKind &devaluation();
/// The kind of a window Name ("forre", "forim"); nullptr for any other.
const ValueKind *valueKindOf(const QString &name);

/// The value slips of a company (both kinds), numbers matched at the start.
NumberSource valueNumbers(const QString &comp);
/// The number a new slip of `kind` dated `date` proposes; "日期格式錯誤" for a date that is none.
Expected<QString> nextValueNumber(qdb::Connection &connection, const ValueKind &kind, const QString &comp,
                                  const QString &date);

/// A new value slip as entered.
struct ValueSlip {
    QString comp;
    QString number; // re_no; proposed, the save claims it
    QString date;   // re_data
    QString asset;  // for_no
    QString amount; // as typed
    QString memo;
};

/// Saves a new slip of `kind` and moves the register in one transaction.
/// Refused in order with "日期格式錯誤", "異動編號不可以為空!", "財產編號不可以為空!",
/// the kind's empty or zero amount message, "財產不存在!"; nothing is
/// written then. A number taken meanwhile is claimed again.
Expected<NumberClaim> saveNewValueSlip(qdb::Connection &connection, const ValueKind &kind, const ValueSlip &slip,
                                       const QString &user, const QString &today);

/// Saves the memo of a stored slip; the register is left alone. Refused
/// for a reviewed slip.
Result saveValueMemo(qdb::Connection &connection, const QString &comp, const QString &number, const QString &memo,
                     const QString &user, const QString &today);

/// Deletes slip `number` and takes its amount back from the register; the
/// register's date of the kind becomes that of the kind's remaining latest
/// slip for the asset (empty when none). Latest by date, then by number;
/// slips of the other kind do not count. One transaction.
Result deleteValueSlip(qdb::Connection &connection, const QString &comp, const QString &number);

/// writeShownSlipApproval() of value slip `number`.
Result writeValueApproval(qdb::Connection &connection, const QString &comp, const QString &number, const QString &by,
                          const QString &on, const qdb::Dataset &slips);

/// The company's slips of `kind`, newest number first; with `text` only
/// those whose number, date, asset, name, custodian, department, state or
/// place contains it (literally).
Result openValueSlips(qdb::Dataset &slips, const ValueKind &kind, const QString &comp, const QString &text = {});
/// One slip of `kind` by number (the printed slip, the slip the lookup chose).
Result openValueSlip(qdb::Dataset &slip, const ValueKind &kind, const QString &comp, const QString &number);

/// What a new slip copies from the register.
struct ValueAsset : AssetPlace {
    QString acquired;       // for_gdata
    double cost = 0;        // for_get
    double accumulated = 0; // the kind's accumulation: for_re / for_im
};
/// The company's asset `number` as a slip of `kind` copies it; refused with
/// "財產不存在!" when there is none.
Expected<ValueAsset> readValueAsset(qdb::Connection &connection, const ValueKind &kind, const QString &comp,
                                    const QString &number);

/// The slip lookup of `kind`: the company's slips of the kind whose number,
/// date, asset, name, custodian, department, state, place, acquisition date
/// or cost, or the kind's accumulation or amount (whole numbers as the
/// lookup shows them) contains the keyword (taken literally), by number.
Statement valueLookup(const ValueKind &kind, const QString &comp, const QString &keyword);

} // namespace quelt::assets
