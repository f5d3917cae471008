/*
 * Gathers the asset register's rules that need no window: the lookups' keyword statements, the
 * depreciation figures, and rebuilding the stored totals from the depreciation lines. It also
 * holds the checks around saving and deleting and the dataset opens the windows show.
 * computeFigures derives residual, balance and periods from cost and life. rebuildHeldAssets
 * recomputes periods done, periods left, depreciation and balance from per-asset line sums, and
 * writes only rows whose stored values are null or differ. saveAsset writes the register's cached
 * batch in a transaction after a duplicate-number check. rebuildFromLines and holdDeletable take
 * the company's "for_brlist" save lock before their work.
 */
#include "assets/assetrules.h"

#include <QFileInfo>

#include "common/dbread.h"
#include "common/likepattern.h"
#include "common/numfmt.h"
#include "common/references.h"
#include "ledger/voucherentry.h"
#include "master/picturefolders.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"

namespace quelt::assets {

namespace {

const QString kWhole = QStringLiteral("%.0f");
const QString kDuplicateNumber = QStringLiteral("財產編號重覆!");
const QString kReadFailure = QStringLiteral("財產資料讀取失敗!");

// Rounds through roundFmt with the no-decimals format, e.g. 833.33 becomes 833; the computed
// figures pass through it, while a typed residual and the line sums are used as they are.
double whole(double value)
{
    return roundFmt(kWhole, value);
}

double number(const qdb::Dataset &ds, const char *field)
{
    return ds.fieldByName(QString::fromLatin1(field)).asDouble();
}

void put(qdb::Dataset &ds, const char *field, double value)
{
    ds.fieldByName(QString::fromLatin1(field)).setAsDouble(value);
}

// What refers to an asset and refuses its delete: its depreciation lines
// and its change slips.
std::vector<Referrers> assetReferrers(const QString &comp, const QString &number)
{
    // Both counts are limited to the company and the asset number, and each carries the message
    // given when it finds a row.
    return {{QStringLiteral("select count(*) from for_brlist_item where comp = ? and for_no = ?"),
             {comp, number},
             QStringLiteral("已攤提不可以刪除!")},
            {QStringLiteral("select count(*) from for_change where comp = ? and for_no = ?"),
             {comp, number},
             QStringLiteral("已有異動不可以刪除!")}};
}

// Closes first so that a dataset which is already open can be pointed at new SQL and parameters; a
// failed open returns the dataset's own error text.
Result openReport(qdb::Dataset &ds, const QString &sql, const QVariantList &params)
{
    ds.close();
    ds.setSql(sql);
    ds.setParams(params);
    if (!ds.open())
        return Result::refused(ds.lastError());
    return {};
}

} // namespace

// "(a like ? escape '!' or b like ? ...)" over `columns`, each bound to the keyword.
Statement anyColumnContains(QString sql, QVariantList params, const QStringList &columns, const QString &keyword)
{
    QStringList matches;
    // One pattern is appended per column, after the caller's values, so three columns and a
    // keyword give three like clauses and three copies of the same pattern.
    for (const QString &column : columns) {
        matches << column + QStringLiteral(" like ? escape '!'");
        params << literalContainsPattern(keyword);
    }
    sql += QStringLiteral(" and (") + matches.join(QStringLiteral(" or ")) + QLatin1Char(')');
    return {sql, params};
}

// Built once; kInUse comes first, and this order is the order in which the state filter offers its
// choices.
const QStringList &stateWords()
{
    static const QStringList words{kInUse,
                                   QStringLiteral("閒置"),
                                   QStringLiteral("外借"),
                                   QStringLiteral("報癈"),
                                   QStringLiteral("遺失"),
                                   QStringLiteral("讓售")};
    return words;
}

// --- figures

Figures computeFigures(const FigureInput &input)
{
    Figures f;
    // A typed residual is used as given; otherwise the residual is cost / (life + 1) rounded, e.g.
    // cost 60000 and life 5 give 10000, and a life of -1 gives 0 instead of dividing by zero.
    if (input.typedResidual)
        f.residual = *input.typedResidual;
    else
        f.residual = input.life + 1 == 0 ? 0 : whole(input.cost / (input.life + 1));
    // Continuing the example with no prior amount: undepreciated 50000, periods 60, and with
    // nothing depreciated yet 60 periods left.
    f.undepreciated = whole(input.cost - f.residual - input.priorAmount);
    f.periods = whole(input.life * 12);
    f.periodsLeft = whole(f.periods - input.periodsDepreciated - input.priorPeriods);
    // Without a period to spread over there is nothing to charge per period.
    const double spread = f.periods - input.priorPeriods;
    // Divides the unrounded remainder by the periods not covered before: 50000 / 60 = 833.33,
    // stored as 833; prior periods of 60 or more give 0.
    f.perPeriod = spread > 0 ? whole((input.cost - f.residual - input.priorAmount) / spread) : 0;
    return f;
}

// Writes the five figures into the dataset's current row by field name; the periods go to for_time
// and the periods left to time_odata.
void putFigures(qdb::Dataset &assets, const Figures &figures)
{
    put(assets, "for_save", figures.residual);
    put(assets, "for_nc", figures.undepreciated);
    put(assets, "for_time", figures.periods);
    put(assets, "time_odata", figures.periodsLeft);
    put(assets, "for_br", figures.perPeriod);
}

RebuiltFigures rebuiltFigures(const StoredFigures &stored, const LineSums &sums)
{
    RebuiltFigures f;
    f.periodsDepreciated = sums.periods;
    // Periods left are the stored periods minus the line periods and the prior periods; e.g. 60
    // periods with 10 in lines and none prior leave 50.
    f.periodsLeft = whole(stored.periods - sums.periods - stored.priorPeriods);
    f.depreciated = sums.amount;
    // Cost less residual, plus revaluation, less devaluation, prior amount and the rounded line
    // total: 60000 - 10000 + 0 - 0 - 0 - 8330 = 41670.
    f.undepreciated = whole(stored.cost - stored.residual + stored.revaluation - stored.devaluation - stored.priorAmount
                            - whole(sums.amount));
    return f;
}

Expected<QHash<QString, LineSums>> readLineSums(qdb::Connection &connection, const QString &comp)
{
    // Gives one row per asset number that has depreciation lines, with the summed for_br and
    // for_count1; an asset without lines is absent from the hash.
    const auto rows = readRows(connection,
                               QStringLiteral("select for_no, sum(for_br), sum(for_count1) from for_brlist_item "
                                              "where comp = ? group by for_no"),
                               {comp}, QStringLiteral("折舊明細讀取失敗!"));
    if (!rows)
        return rows.result();
    QHash<QString, LineSums> sums;
    for (const QVariantList &r : *rows)
        sums.insert(r.value(0).toString(), LineSums{storedNumber(r.value(1)), storedNumber(r.value(2))});
    return sums;
}

// Recomputes and writes the stored totals of the company's assets matching `condition`, whose
// placeholders take `values` after the company.
Result rebuildHeldAssets(qdb::Connection &connection, const QString &comp, const QString &condition,
                         const QVariantList &values, const std::function<Result()> &beforeSums,
                         const QSet<QString> *only)
{
    // Held in number order, as every rebuild holds them.
    const auto held = readHeldRows(connection,
                                   QStringLiteral("select for_no, for_get, for_save, for_re, for_im, for_axr, "
                                                  "for_adata, for_time, for_odata, time_odata, for_xr, for_nc "
                                                  "from fortune where comp = ?")
                                       + condition + QStringLiteral(" order by for_no"),
                                   QVariantList{comp} + values, kReadFailure);
    if (!held)
        return held.result();
    // beforeSums runs after the assets are read and before the line sums are, and its failure
    // returns before any row is written.
    if (beforeSums) {
        if (Result r = beforeSums(); !r)
            return r;
    }
    const auto sums = readLineSums(connection, comp);
    if (!sums)
        return sums.result();
    for (const QVariantList &row : *held) {
        const QString number = row.value(0).toString();
        // When `only` is given, numbers outside it are read but skipped; a null `only` rebuilds
        // every row read.
        if (only && !only->contains(number))
            continue;
        // Columns are indexed as the select lists them: 1 (for_get) through 7 (for_time) feed
        // StoredFigures, and 8 to 11 are the stored values compared below.
        const auto n = [&row](int column) { return storedNumber(row.value(column)); };
        // sums->value gives a default-constructed LineSums for an asset that has no lines.
        const RebuiltFigures f =
            rebuiltFigures(StoredFigures{n(1), n(2), n(3), n(4), n(5), n(6), n(7)}, sums->value(number));
        // A row already so stored is left as it is.
        if (!row.value(8).isNull() && !row.value(9).isNull() && !row.value(10).isNull() && !row.value(11).isNull()
            && n(8) == f.periodsDepreciated && n(9) == f.periodsLeft && n(10) == f.depreciated
            && n(11) == f.undepreciated)
            continue;
        // Only the four rebuilt columns are written, keyed by company and number; the first failed
        // update returns the connection's error, and later rows are not written.
        if (!connection.exec(QStringLiteral("update fortune set for_odata = ?, time_odata = ?, for_xr = ?, "
                                            "for_nc = ? where comp = ? and for_no = ?"),
                             {f.periodsDepreciated, f.periodsLeft, f.depreciated, f.undepreciated, comp, number}))
            return Result::refused(connection.lastError());
    }
    return {};
}

Result rebuildFromLines(qdb::Connection &connection, const QString &comp, qdb::Dataset &assets)
{
    // An unopened list has nothing to rebuild and counts as success.
    if (!assets.isActive())
        return {};
    QSet<QString> listed;
    // The numbers of the rows the list holds limit the rebuild; controls are disabled during the
    // walk, and the cursor is put back on the first row.
    assets.disableControls();
    for (assets.first(); !assets.eof(); assets.next())
        listed.insert(assets.fieldByName(QStringLiteral("for_no")).asString());
    assets.first();
    assets.enableControls();
    {
        qdb::Transaction tx(connection);
        // Under the company's depreciation lock, as a slip's save and delete.
        if (Result locked = lockForSave(connection, {QStringLiteral("for_brlist"), comp}); !locked)
            return locked;
        // No extra condition is given: every company asset is read, and `listed` picks the ones to
        // write.
        if (Result r = rebuildHeldAssets(connection, comp, QString(), {}, {}, &listed); !r)
            return r;
        if (!tx.commit())
            return Result::refused(connection.lastError());
    }
    // The list shows the register as stored, other clerks' changes with it.
    if (!assets.refreshRows())
        return Result::refused(assets.lastError());
    return {};
}

// --- saving and deleting

Result checkForSave(const qdb::Dataset &assets)
{
    // Checked in this order, so the first field that is blank after trimming decides the message.
    const struct {
        const char *field;
        const char *message;
    } required[] = {{"for_no", "財產編號不可以為空!"},
                    {"for_name", "財產名稱不可以為空!"},
                    {"for_get", "取得成本不可以為空!"},
                    {"for_state", "目前狀況不可以為空!"},
                    {"for_ydata", "耐用年限不可以為空!"}};
    for (const auto &r : required) {
        if (assets.fieldByName(QString::fromLatin1(r.field)).asString().trimmed().isEmpty())
            return Result::refused(QString::fromUtf8(r.message));
    }
    // A life of no period leaves nothing to spread the cost over.
    if (number(assets, "for_ydata") <= 0)
        return Result::refused(QStringLiteral("耐用年限必須大於0!"));
    // A residual above the cost would depreciate by negative amounts.
    if (number(assets, "for_save") > number(assets, "for_get"))
        return Result::refused(QStringLiteral("預留殘值不可大於取得成本!"));
    return {};
}

QString missingAccountsWarning(const qdb::Dataset &assets)
{
    const bool noDepreciation = assets.fieldByName(QStringLiteral("for_acct1")).asString().trimmed().isEmpty();
    const bool noAccumulated = assets.fieldByName(QStringLiteral("for_acct2")).asString().trimmed().isEmpty();
    // An empty string means no warning; with one account blank the message names that one, and
    // with both blank it names both.
    if (!noDepreciation && !noAccumulated)
        return {};
    const QString missing = noDepreciation && noAccumulated ? QStringLiteral("折舊科目及累計折舊科目")
                            : noDepreciation                ? QStringLiteral("折舊科目")
                                                            : QStringLiteral("累計折舊科目");
    return QStringLiteral("此財產尚未設定%1(廠商資料頁),攤提後將無法拋轉傳票!").arg(missing);
}

Expected<bool> numberTaken(qdb::Connection &connection, const QString &number)
{
    // The count has no company condition, so a number used by any company counts as taken; an
    // empty result counts as free.
    const auto rows = readRows(connection, QStringLiteral("select count(*) from fortune where for_no = ?"), {number},
                               QStringLiteral("財產資料讀取失敗!"));
    if (!rows)
        return rows.result();
    return !rows->empty() && rows->front().value(0).toInt() > 0;
}

Result saveAsset(qdb::Connection &connection, qdb::Dataset &assets, bool isNew)
{
    const QString number = assets.fieldByName(QStringLiteral("for_no")).asString();
    {
        qdb::Transaction tx(connection);
        // A new number is checked inside the transaction, before the batch is written.
        if (isNew) {
            const Expected<bool> taken = numberTaken(connection, number);
            if (!taken)
                return taken.result();
            if (*taken)
                return Result::refused(kDuplicateNumber);
        }
        if (assets.updateBatch() && tx.commit())
            return {};
    }
    // On failure the dataset's error is preferred; the connection's is used when the dataset has
    // none.
    const QString error = assets.lastError().isEmpty() ? connection.lastError() : assets.lastError();
    // Another user's asset of that number, written meanwhile, is what the
    // unique index refused.
    if (isNew) {
        // This recheck runs after the transaction block has closed.
        const Expected<bool> taken = numberTaken(connection, number);
        if (taken && *taken)
            return Result::refused(kDuplicateNumber);
    }
    return Result::refused(error);
}

Result checkDeletable(qdb::Connection &connection, const QString &comp, const QString &number)
{
    // Runs the two referrer counts without taking the lock that holdDeletable takes.
    return refuseReferenced(connection, assetReferrers(comp, number));
}

Result holdDeletable(qdb::Connection &connection, const QString &comp, const QString &number)
{
    // The run's lock first: a run committed before is counted, one after
    // finds the asset gone.
    if (Result locked = lockForSave(connection, {QStringLiteral("for_brlist"), comp}); !locked)
        return locked;
    return decideUnreferenced(connection, QStringLiteral("select for_no from fortune where comp = ? and for_no = ?"),
                              {comp, number}, assetReferrers(comp, number));
}

// Refuses when hasDetailAccounts finds detail accounts under the code, so only a code without them
// passes.
Result checkDetailAccount(qdb::Connection &connection, const QString &comp, const QString &code)
{
    if (hasDetailAccounts(connection, comp, code))
        return Result::refused(QStringLiteral("必須輸入明細科目！"));
    return {};
}

// --- reads the windows show

Result openAssets(qdb::Dataset &assets, const QString &comp, const QString &keyword)
{
    QString sql = QStringLiteral("select * from fortune where comp = ?");
    QVariantList params{comp};
    // An empty keyword lists every asset of the company; otherwise the same pattern is bound to
    // for_no, for_name and for_cat.
    if (!keyword.isEmpty()) {
        sql += QStringLiteral(" and (for_no like ? escape '!' or for_name like ? escape '!' "
                              "or for_cat like ? escape '!')");
        const QString pattern = literalContainsPattern(keyword);
        params << pattern << pattern << pattern;
    }
    // The register writes its rows in batches ("存檔", "重新計算").
    assets.setCachedUpdates(true);
    return openReport(assets, sql + QStringLiteral(" order by for_no"), params);
}

Result openLines(qdb::Dataset &lines, const QString &comp, const QString &number)
{
    return openReport(lines,
                      QStringLiteral("select * from for_brlist_item where comp = ? and for_no = ? "
                                     "order by brlist_data, brlist_no"),
                      {comp, number});
}

Result openChanges(qdb::Dataset &changes, const QString &comp, const QString &number)
{
    return openReport(changes,
                      QStringLiteral("select * from for_change where comp = ? and for_no = ? order by change_no"),
                      {comp, number});
}

// Returns the names of one catlog type for the company in name order; a read failure returns the
// message passed to readRows.
Expected<QStringList> codeListNames(qdb::Connection &connection, const QString &comp, const QString &type)
{
    const auto rows = readRows(
        connection, QStringLiteral("select cat_name from catlog where comp = ? and cat_type = ? order by cat_name"),
        {comp, type}, QStringLiteral("常用資料讀取失敗!"));
    if (!rows)
        return rows.result();
    QStringList names;
    for (const QVariantList &r : *rows)
        names << r.value(0).toString();
    return names;
}

Statement assetLookup(const QString &comp, const QString &keyword)
{
    // Searches seven columns with one pattern each: for_no, for_name, for_cat, for_care, for_dep,
    // for_state and for_add.
    Statement s = anyColumnContains(QStringLiteral("select * from fortune where comp = ?"), {comp},
                                    {QStringLiteral("for_no"), QStringLiteral("for_name"), QStringLiteral("for_cat"),
                                     QStringLiteral("for_care"), QStringLiteral("for_dep"), QStringLiteral("for_state"),
                                     QStringLiteral("for_add")},
                                    keyword);
    s.sql += QStringLiteral(" order by for_no");
    return s;
}

// A for_count of 12 becomes the text "12" through the two casts, so the keyword 12 finds it; the
// other three columns are matched as stored.
Statement slipLookup(const QString &comp, const QString &keyword)
{
    // Counts and totals are whole numbers, matched as the lookup writes them.
    Statement s =
        anyColumnContains(QStringLiteral("select * from for_brlist where comp = ?"), {comp},
                          {QStringLiteral("brlist_data2"), QStringLiteral("brlist_data"), QStringLiteral("brlist_no"),
                           QStringLiteral("cast(cast(for_count as bigint) as text)"),
                           QStringLiteral("cast(cast(for_brsum as bigint) as text)")},
                          keyword);
    s.sql += QStringLiteral(" order by brlist_data, brlist_no");
    return s;
}

Statement changeLookup(const QString &comp, const QString &keyword)
{
    // Searches eight for_change columns, from change_no through for_add, and orders the result by
    // change_no.
    Statement s = anyColumnContains(QStringLiteral("select * from for_change where comp = ?"), {comp},
                                    {QStringLiteral("change_no"), QStringLiteral("change_data"),
                                     QStringLiteral("for_no"), QStringLiteral("for_name"), QStringLiteral("for_care"),
                                     QStringLiteral("for_dep"), QStringLiteral("for_state"), QStringLiteral("for_add")},
                                    keyword);
    s.sql += QStringLiteral(" order by change_no");
    return s;
}

// --- pictures

QString picturePath(const QString &fileName)
{
    // Appends the file name to the folder that localFolder returns for the image subfolder.
    return localFolder(QStringLiteral(".\\image\\")) + fileName;
}

bool isMetafile(const QString &fileName)
{
    // The check ignores case: "logo.WMF" and "a.emf" are metafiles, and a name without a suffix is
    // not.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("wmf") || suffix == QLatin1String("emf");
}

// --- departments and custodians

const KeeperList &departments()
{
    // Built once on first call and returned by reference, so lambdas holding it keep a live
    // object; openKeepers reads its table, search fields and code field.
    static const KeeperList list{QStringLiteral("shdep"),
                                 QStringLiteral("dep"),
                                 QStringLiteral("部門資料"),
                                 QStringLiteral("dep_no"),
                                 QStringLiteral("dep_name"),
                                 {QStringLiteral("dep_no"), QStringLiteral("dep_name")},
                                 QStringLiteral("部門代碼不可以為空!"),
                                 {{QStringLiteral("dep_no"), QStringLiteral("部門代碼")},
                                  {QStringLiteral("dep_name"), QStringLiteral("部門名稱")}}};
    return list;
}

const KeeperList &custodians()
{
    // The custodian list has the same shape, with more search fields and titles.
    static const KeeperList list{QStringLiteral("shcare"),
                                 QStringLiteral("care"),
                                 QStringLiteral("保管人資料"),
                                 QStringLiteral("care_no"),
                                 QStringLiteral("care_name"),
                                 {QStringLiteral("care_no"), QStringLiteral("care_name"), QStringLiteral("care_sex"),
                                  QStringLiteral("care_id"), QStringLiteral("care_data"), QStringLiteral("care_post"),
                                  QStringLiteral("care_tel"), QStringLiteral("care_tel2"), QStringLiteral("care_mail"),
                                  QStringLiteral("care_add"), QStringLiteral("care_memo")},
                                 QStringLiteral("保管人編號不可以為空!"),
                                 {{QStringLiteral("care_no"), QStringLiteral("保管人編號")},
                                  {QStringLiteral("care_name"), QStringLiteral("姓名")},
                                  {QStringLiteral("care_sex"), QStringLiteral("性別")},
                                  {QStringLiteral("care_id"), QStringLiteral("身分證號")},
                                  {QStringLiteral("care_data"), QStringLiteral("生日")},
                                  {QStringLiteral("care_post"), QStringLiteral("職務名稱")},
                                  {QStringLiteral("care_tel"), QStringLiteral("聯絡電話")},
                                  {QStringLiteral("care_tel2"), QStringLiteral("手機")},
                                  {QStringLiteral("care_mail"), QStringLiteral("電子信件")},
                                  {QStringLiteral("care_add"), QStringLiteral("地址")},
                                  {QStringLiteral("care_memo"), QStringLiteral("備註")}}};
    return list;
}

Result openKeepers(qdb::Dataset &rows, const KeeperList &list, const QString &comp, const QString &keyword)
{
    // The table and columns come from the two lists above, never from typed text.
    Statement s{QStringLiteral("select * from %1 where comp = ?").arg(list.table), {comp}};
    // An empty keyword lists every row of the company; otherwise each search field gets the
    // contains pattern, and the rows are ordered by the code field.
    if (!keyword.isEmpty())
        s = anyColumnContains(s.sql, s.params, list.searchFields, keyword);
    return openReport(rows, s.sql + QStringLiteral(" order by ") + list.codeField, s.params);
}

} // namespace quelt::assets
