#pragma once

// Asset change slips without a window: a slip (`for_change`) records one
// asset's custodian, department, state and place before and after a change.
// A slip is numbered "G" + Taiwanese year + month + day + two digits per
// company, claimed under the numbering lock; its save writes the after-values
// into the register (`fortune`), its delete writes the before-values back,
// each in one transaction. Only the latest slip of an asset goes: latest by
// change date, then by number.

#include <QString>
#include <QStringList>

#include "common/numbering.h"
#include "common/result.h"

namespace qdb {
class Connection;
class Dataset;
} // namespace qdb

namespace quelt::assets {

/// "G" + Taiwanese year + mmdd of a change date "yyyy/mm/dd"; empty when it is no date.
QString changeStem(const QString &date);
/// The numbers of an asset slip table (`table`.`column`) of a company: two
/// digits after the stem, widening past 99; only numbers starting with the
/// stem count.
NumberSource assetSlipNumbers(const QString &table, const QString &column, const QString &comp);
/// The change slips of a company.
NumberSource changeNumbers(const QString &comp);
/// The number a new slip dated `date` proposes; "日期格式錯誤" for a date that is none.
Expected<QString> nextChangeNumber(qdb::Connection &connection, const QString &comp, const QString &date);

/// The register values a slip starts from.
struct AssetPlace {
    QString number;     // for_no
    QString name;       // for_name
    QString custodian;  // for_care
    QString department; // for_dep
    QString state;      // for_state
    QString place;      // for_add
    QString stateDate;  // for_sdata
};
/// The company's asset `number`; refused with "財產不存在!" when there is none.
Expected<AssetPlace> readAssetPlace(qdb::Connection &connection, const QString &comp, const QString &number);
/// Inside a transaction: the register row of asset `number` held till it
/// ends, so that slips of the asset saved or deleted at once wait for one
/// another and each decides on what the other wrote.
Result holdAsset(qdb::Connection &connection, const QString &comp, const QString &number);

/// A new change slip as entered: the after-values may be blank (they keep
/// the before-values).
struct ChangeSlip {
    QString comp;
    QString number; // change_no; proposed, the save claims it
    QString date;   // change_data
    QString asset;  // for_no
    QString custodian;
    QString department;
    QString state;
    QString place;
    QString memo;
};

/// Saves a new slip and moves the register in one transaction: the register
/// row is read inside it (its values are the slip's before-values), blank
/// after-values take them, the slip is written and the register takes the
/// after-values with the change date as its state date. Refused in order
/// with "日期格式錯誤", "異動編號不可以為空!", "財產編號不得為空!", "財產不存在!";
/// nothing is written then. A number taken meanwhile is claimed again.
Expected<NumberClaim> saveNewChange(qdb::Connection &connection, const ChangeSlip &slip, const QString &user,
                                    const QString &today);

/// Saves the memo of a stored slip; the register is left alone. Refused for
/// a reviewed slip ("已審核不可以存檔!").
Result saveChangeMemo(qdb::Connection &connection, const QString &comp, const QString &number, const QString &memo,
                      const QString &user, const QString &today);

/// Deletes slip `number` and writes its before-values back into the register,
/// in one transaction. Refused for a reviewed slip ("已審核不可以刪除!") and for
/// a slip that is not its asset's latest ("不是最後一筆不可刪除!").
Result deleteChange(qdb::Connection &connection, const QString &comp, const QString &number);

/// Stamps slip `number` of `table` (for_change, for_re; numbered by
/// `numberColumn`) as reviewed by `by` on `on` (both empty: withdrawn), in
/// one transaction that holds the slip's row and decides on it as the
/// current row of `slips` shows it: one changed, reviewed or withdrawn
/// meanwhile is refused with "資料已被其他使用者修改，請重新查詢！", one
/// deleted with "資料已被其他使用者刪除，請重新查詢！"; nothing is written then.
Result writeShownSlipApproval(qdb::Connection &connection, const QString &table, const QString &numberColumn,
                              const QString &comp, const QString &number, const QString &by, const QString &on,
                              const qdb::Dataset &slips);

/// writeShownSlipApproval() of change slip `number`.
Result writeChangeApproval(qdb::Connection &connection, const QString &comp, const QString &number, const QString &by,
                           const QString &on, const qdb::Dataset &slips);

/// The company's slips, newest number first; with `text` only those whose
/// number, date, asset, name or after-values contain it (literally).
Result openChangeSlips(qdb::Dataset &slips, const QString &comp, const QString &text = QString());
/// One slip by number (the printed slip).
Result openChangeSlip(qdb::Dataset &slip, const QString &comp, const QString &number);

} // namespace quelt::assets
