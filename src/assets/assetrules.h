#pragma once

// The rules of the asset register (`fortune`) without a window: the
// straight-line figures of a new asset, the rebuild of the figures from the
// depreciation lines, the save and delete guards, the account check and
// the reads the register and its pickers show. Asset numbers are unique
// over the whole database (a unique index on `for_no`), so two users saving
// one number cannot both succeed.
//
// Every figure is a whole number in the company's money, each step rounded
// through "%.0f" (quelt::roundFmt) before the next step reads it.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

#include "common/result.h"

namespace qdb {
class Connection;
class Dataset;
} // namespace qdb

namespace quelt::assets {

/// The state words of `for_state`, offered in this order.
const QStringList &stateWords();
/// The only state whose assets are depreciated.
inline const QString kInUse = QStringLiteral("正在使用");

// --- figures

/// What the figures of a new asset are computed from; empty numbers are 0.
struct FigureInput {
    double cost = 0;                     // for_get
    double life = 0;                     // for_ydata, years
    double priorAmount = 0;              // for_axr, depreciated before registration
    double priorPeriods = 0;             // for_adata, months depreciated before registration
    double periodsDepreciated = 0;       // for_odata, by depreciation runs
    std::optional<double> typedResidual; // for_save as the user typed it
};
/// The straight-line figures, each rounded before the next reads it.
struct Figures {
    double residual = 0;      // for_save = cost / (life + 1), unless typed
    double undepreciated = 0; // for_nc = cost - residual - prior amount
    double periods = 0;       // for_time = life * 12
    double periodsLeft = 0;   // time_odata = periods - periods depreciated - prior periods
    double perPeriod = 0;     // for_br = (cost - residual - prior amount) / (periods - prior periods)
};
/// The figures; with no period to spread over (a life of 0, or the prior
/// periods taking every period) the per-period amount is 0.
Figures computeFigures(const FigureInput &input);
/// Writes the figures into the current row of `assets` (in edit).
void putFigures(qdb::Dataset &assets, const Figures &figures);

/// An asset's depreciation lines summed.
struct LineSums {
    double amount = 0;  // sum of for_br
    double periods = 0; // sum of for_count1
};
/// What the lines do not decide of an asset, as stored.
struct StoredFigures {
    double cost = 0;         // for_get
    double residual = 0;     // for_save
    double revaluation = 0;  // for_re
    double devaluation = 0;  // for_im
    double priorAmount = 0;  // for_axr
    double priorPeriods = 0; // for_adata
    double periods = 0;      // for_time
};
/// The figures the lines decide.
struct RebuiltFigures {
    double periodsDepreciated = 0; // for_odata
    double periodsLeft = 0;        // time_odata
    double depreciated = 0;        // for_xr
    double undepreciated = 0;      // for_nc
};
/// Periods depreciated, periods left, accumulated depreciation and the
/// undepreciated amount (cost - residual + revaluation - devaluation - prior
/// amount - the lines' amount as a whole number). The per-period amount,
/// residual and periods stay.
RebuiltFigures rebuiltFigures(const StoredFigures &stored, const LineSums &sums);

/// The lines of every asset of `comp` summed, by asset number, in one read.
Expected<QHash<QString, LineSums>> readLineSums(qdb::Connection &connection, const QString &comp);

/// Inside a transaction: the `fortune` rows of `comp` that `condition`
/// (appended to "where comp = ?", bound to `values`) selects are held, and
/// each gets the figures of its stored row and the stored sums of its lines,
/// so that a revaluation, devaluation or line another clerk committed is
/// taken in. `beforeSums` runs between holding the rows and summing the
/// lines (a delete takes its slip's lines out there); `only`, when given,
/// names the assets written.
Result rebuildHeldAssets(qdb::Connection &connection, const QString &comp, const QString &condition,
                         const QVariantList &values, const std::function<Result()> &beforeSums = {},
                         const QSet<QString> *only = nullptr);

/// "重新計算": every asset listed in `assets` gets the figures of its stored
/// row and lines (none: nothing depreciated), in one transaction under the
/// company's depreciation lock; then `assets` reads the register again, so
/// it shows what is stored (the first row current).
Result rebuildFromLines(qdb::Connection &connection, const QString &comp, qdb::Dataset &assets);

// --- saving and deleting

/// The save refusals of the current row, in their order: number, name,
/// cost, state and useful life empty; then a useful life that is not above 0
/// and a residual above the cost.
Result checkForSave(const qdb::Dataset &assets);
/// The warning after a save of an asset without its depreciation or
/// accumulated-depreciation account (the run's vouchers need both); empty
/// when both are set.
QString missingAccountsWarning(const qdb::Dataset &assets);
/// True when any company has an asset numbered `number`.
Expected<bool> numberTaken(qdb::Connection &connection, const QString &number);
/// Writes the pending row of `assets` in one transaction. A new asset
/// whose number any company has (stored before, or meanwhile by another
/// user) is refused with "財產編號重覆!" and nothing is written.
Result saveAsset(qdb::Connection &connection, qdb::Dataset &assets, bool isNew);
/// An asset with depreciation lines ("已攤提不可以刪除!") or change slips
/// ("已有異動不可以刪除!") is not deleted.
Result checkDeletable(qdb::Connection &connection, const QString &comp, const QString &number);
/// checkDeletable() decided inside the delete's transaction, against what
/// the writers of those rows hold: the company's depreciation lock (the
/// run's), then the asset's row (the change slips') by
/// decideUnreferenced(), held till the delete commits. An asset deleted
/// meanwhile is refused with kGoneMeanwhile.
Result holdDeletable(qdb::Connection &connection, const QString &comp, const QString &number);

/// An account picked for `for_acct1` or `for_acct2`: refused with
/// "必須輸入明細科目！" when the chart has accounts under it.
Result checkDetailAccount(qdb::Connection &connection, const QString &comp, const QString &code);

// --- reads the windows show

/// The assets of `comp` in number order; with a keyword, those whose
/// number, name or category contains it (taken literally).
Result openAssets(qdb::Dataset &assets, const QString &comp, const QString &keyword = QString());
/// The depreciation lines of an asset, by first month.
Result openLines(qdb::Dataset &lines, const QString &comp, const QString &number);
/// The change slips of an asset, by slip number.
Result openChanges(qdb::Dataset &changes, const QString &comp, const QString &number);
/// The names of a code list of `comp` (`catlog` rows of `type`), by name.
Expected<QStringList> codeListNames(qdb::Connection &connection, const QString &comp, const QString &type);

/// A statement with its bound values.
struct Statement {
    QString sql;
    QVariantList params;
};
/// `sql` and `params` with " and (a like ? escape '!' or b like ? ...)" over
/// `columns`, each bound to the keyword taken literally.
Statement anyColumnContains(QString sql, QVariantList params, const QStringList &columns, const QString &keyword);
/// The asset lookup: the assets of `comp` whose number, name, category,
/// custodian, department, state or place contains the keyword (taken
/// literally), in number order.
Statement assetLookup(const QString &comp, const QString &keyword);
/// The slip lookup: the slips of `comp` whose date, months or number
/// contain the keyword, or whose line count or total as the lookup shows
/// them (whole numbers) does, by first month.
Statement slipLookup(const QString &comp, const QString &keyword);
/// The change slip lookup: the slips of `comp` whose number, date, asset,
/// name or after-values contain the keyword (taken literally), by number.
Statement changeLookup(const QString &comp, const QString &keyword);

// --- pictures

/// The file of an asset's picture: `image` beside the program.
QString picturePath(const QString &fileName);
/// True for a metafile (".wmf", ".emf"), which the register does not show.
bool isMetafile(const QString &fileName);

// --- departments and custodians

/// One of the two lists that name the assets' keepers.
struct KeeperList {
    QString name;                                     // registered Name, "shdep" or "shcare"
    QString table;                                    // "dep" or "care"
    QString caption;                                  // "部門資料" or "保管人資料"
    QString codeField;                                // dep_no, care_no
    QString nameField;                                // dep_name, care_name: the value callers take
    QStringList searchFields;                         // the columns the keyword is looked for in
    QString emptyCodeMessage;                         // the save refusal of a row without code
    std::vector<std::pair<QString, QString>> columns; // grid columns: field, title
};
/// The departments ("shdep").
const KeeperList &departments();
/// The custodians ("shcare").
const KeeperList &custodians();

/// The rows of `comp` in code order; with a keyword, those where one of
/// the list's search fields contains it (taken literally).
Result openKeepers(qdb::Dataset &rows, const KeeperList &list, const QString &comp, const QString &keyword);

} // namespace quelt::assets
