// quelt-mkdb: makes a new database from the files of database/.
//
//   quelt-mkdb --main <file.db> [--schema <database dir>]
//   quelt-mkdb --zipcode <file.db> [--schema <database dir>]
//   quelt-mkdb --pg "<connection string of the server kind>" [--schema <dir>]
//   quelt-mkdb --stock-balance "<connection string>" [--schema <dir>]
//   quelt-mkdb --ledger "<connection string>" [--schema <dir>]
//
// An existing file is never overwritten and a PostgreSQL database that
// already holds tables is left alone. --stock-balance checks the running
// stock balance of an existing database against its movement lines and
// rebuilds it from them (adding its table and triggers to a database made
// before them, replacing the triggers of one made with older ones) and
// gives the lines the stock indexes of the current schema.
// --ledger brings the books of a database made before up to date: the
// delivered transfer rules for charges and settled amounts of sales,
// purchases and their returns are added to every company that has rules of
// that kind but none of that code (on its own chart's account; a company
// whose chart lacks the account is named and left without the rule),
// voucher amounts, voucher totals and posted sums stored without a value
// become 0, and the indexes the ledgers read by are added.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include "common/stockbalance.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"

namespace {

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void usage()
{
    err() << QStringLiteral("用法:\n"
                            "  quelt-mkdb --main <檔案.db> [--schema <資料庫定義資料夾>]\n"
                            "  quelt-mkdb --zipcode <檔案.db> [--schema <資料庫定義資料夾>]\n"
                            "  quelt-mkdb --pg \"<伺服器連線字串>\" [--schema <資料庫定義資料夾>]\n"
                            "  quelt-mkdb --stock-balance \"<連線字串>\" [--schema <資料庫定義資料夾>]\n"
                            "  quelt-mkdb --ledger \"<連線字串>\" [--schema <資料庫定義資料夾>]\n");
    err().flush();
}

// The folder of the schema files when none is given: database/ beside the
// program, else the source tree's.
QString defaultSchemaDir()
{
    QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/database");
    if (QFileInfo::exists(beside + QStringLiteral("/schema")))
        return beside;
    return QStringLiteral(QUELT_SOURCE_DIR "/database");
}

// Makes a new SQLite file; removes it again when it could not be completed,
// so that no half-made database is left behind.
bool makeSqliteFile(const QString &path, const QString &schemaDir, bool zipcode)
{
    const QFileInfo info(path);
    if (info.exists()) {
        err() << QStringLiteral("檔案已存在，不覆寫: %1\n").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        err() << QStringLiteral("無法建立資料夾: %1\n").arg(QDir::toNativeSeparators(info.absolutePath()));
        return false;
    }
    QString error;
    bool ok;
    {
        qdb::Connection connection;
        ok = connection.openSqlite(path, true);
        if (!ok)
            error = connection.lastError();
        else if (zipcode)
            ok = qdb::createZipcodeDatabase(connection, schemaDir, &error);
        else
            ok = qdb::createDatabase(connection, schemaDir, &error);
        connection.close();
    }
    if (!ok) {
        for (const QString &suffix :
             {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            QFile::remove(path + suffix);
        err() << QStringLiteral("無法建立資料庫 %1\n%2\n").arg(QDir::toNativeSeparators(path), error);
        return false;
    }
    out() << QStringLiteral("已建立 %1\n").arg(QDir::toNativeSeparators(path));
    return true;
}

bool makeServerDatabase(const QString &connectionString, const QString &schemaDir)
{
    qdb::Connection connection;
    const qdb::ConnectionParams params = qdb::parseConnectionString(connectionString);
    if (!params.valid) {
        err() << QStringLiteral("連線字串無法辨識: %1\n").arg(params.error);
        return false;
    }
    if (params.engine != qdb::Engine::PostgreSQL) {
        err() << QStringLiteral("--pg 需要伺服器版的連線字串 (Provider=SQLOLEDB.1;...)\n");
        return false;
    }
    if (!connection.open(params)) {
        err() << QStringLiteral("無法連線到資料庫伺服器: %1\n").arg(connection.lastError());
        return false;
    }
    const QVariant tables = connection.scalar(
        QStringLiteral("select count(*) from information_schema.tables where table_schema = current_schema()"));
    if (!tables.isValid()) {
        err() << QStringLiteral("無法讀取資料庫內容: %1\n").arg(connection.lastError());
        return false;
    }
    if (tables.toLongLong() > 0) {
        err() << QStringLiteral("資料庫 %1 已有資料表，不覆寫；請指定一個空的資料庫。\n").arg(params.database);
        return false;
    }
    QString error;
    if (!qdb::createDatabase(connection, schemaDir, &error)) {
        err() << QStringLiteral("無法建立資料庫 %1\n%2\n").arg(params.database, error);
        return false;
    }
    out() << QStringLiteral("已在 %1 建立資料表\n").arg(params.database);
    return true;
}

// Checks the running stock balance against the lines and rebuilds it.
bool rebuildStockBalance(const QString &connectionString, const QString &schemaDir)
{
    qdb::Connection connection;
    if (!connection.open(connectionString)) {
        err() << QStringLiteral("無法開啟資料庫: %1\n").arg(connection.lastError());
        return false;
    }
    QString error;
    if (!connection.hasTable(QStringLiteral("stock_balance"))) {
        if (!qdb::applySchemaFiles(connection, schemaDir, QStringLiteral("*-stock-balance*"), &error)) {
            err() << QStringLiteral("無法建立庫存結餘: %1\n").arg(error);
            return false;
        }
        out() << QStringLiteral("已建立庫存結餘資料表\n");
    } else if (!qdb::applySchemaFiles(connection, schemaDir, QStringLiteral("*-stock-balance-triggers*"), &error)) {
        // The table is kept; its triggers are replaced by the current ones.
        err() << QStringLiteral("無法更新庫存結餘觸發程序: %1\n").arg(error);
        return false;
    }
    // The lines' stock index as a new database has it (on PostgreSQL
    // without the quantity, so that its changes stay heap-only).
    if (!qdb::applySchemaFiles(connection, schemaDir, QStringLiteral("*-stock-on-hand*"), &error)) {
        err() << QStringLiteral("無法更新庫存索引: %1\n").arg(error);
        return false;
    }
    const auto differences = quelt::stockbalance::check(connection);
    if (!differences) {
        err() << QStringLiteral("無法核對庫存結餘: %1\n").arg(differences.message());
        return false;
    }
    for (const quelt::stockbalance::Difference &d : *differences)
        out() << QStringLiteral("%1 %2 %3: 結餘 %4, 明細合計 %5\n")
                     .arg(d.comp, d.itemNo, d.store)
                     .arg(d.kept, 0, 'g', 15)
                     .arg(d.summed, 0, 'g', 15);
    if (const quelt::Result rebuilt = quelt::stockbalance::rebuild(connection); !rebuilt) {
        err() << QStringLiteral("無法重建庫存結餘: %1\n").arg(rebuilt.message());
        return false;
    }
    out() << QStringLiteral("庫存結餘已由明細重建 (不符 %1 筆)\n").arg(differences->size());
    return true;
}

// The delivered rows of `finset` of the rule kinds and amount codes the
// ledger upgrade adds, as a new database gets them.
bool readDeliveredRules(const QString &schemaDir, std::vector<QVariantList> *rules, QString *error)
{
    QTemporaryDir scratchDir;
    if (!scratchDir.isValid()) {
        *error = scratchDir.errorString();
        return false;
    }
    qdb::Connection scratch;
    if (!scratch.openSqlite(scratchDir.filePath(QStringLiteral("delivered.db")), true)
        || !qdb::createDatabase(scratch, schemaDir, error)) {
        if (error->isEmpty())
            *error = scratch.lastError();
        return false;
    }
    bool ok = false;
    *rules = scratch.rows(QStringLiteral("select fmc01c, fmc02c, fmc04c, fmc06c, fmc07c, fmc08f from finset "
                                         "where fmc01c in ('D1', 'D2', 'D3', 'D4') "
                                         "and fmc07c in ('0004', '0005', '0006') order by fmc01c, fmc07c"),
                          {}, &ok);
    if (!ok)
        *error = scratch.lastError();
    scratch.close();
    return ok;
}

// Adds to `comp` the delivered rules of its kind `kind` (named `kindName`)
// whose amount code it has no rule of, on the account of its own chart.
bool addMissingRules(qdb::Connection &connection, const QString &comp, const QString &kind, const QVariant &kindName,
                     const std::vector<QVariantList> &delivered, int *added)
{
    for (const QVariantList &rule : delivered) {
        if (rule.value(0).toString() != kind)
            continue;
        const QString account = rule.value(1).toString(), code = rule.value(4).toString();
        const QVariant held = connection.scalar(
            QStringLiteral("select count(*) from finset where comp = ? and fmc01c = ? and fmc07c = ?"),
            {comp, kind, code});
        bool ok = false;
        const std::vector<QVariantList> named = connection.rows(
            QStringLiteral("select acct_cn from acct where comp = ? and acct_4 = ?"), {comp, account}, &ok);
        if (!held.isValid() || !ok)
            return false;
        if (held.toLongLong() > 0)
            continue;
        if (named.empty()) {
            out() << QStringLiteral("%1 %2 代號 %3: 會計科目 %4 不在科目表中，未加入\n").arg(comp, kind, code, account);
            continue;
        }
        if (!connection.exec(QStringLiteral("insert into finset (comp, fmc01c, fmc02c, fmc03c, fmc04c, fmc05c, "
                                            "fmc06c, fmc07c, fmc08f) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                             {comp, kind, account, kindName, rule.value(2), named.front().value(0), rule.value(3), code,
                              rule.value(5)}))
            return false;
        ++*added;
        out() << QStringLiteral("%1 %2 代號 %3: 加入 %4 %5\n").arg(comp, kind, code, account, rule.value(2).toString());
    }
    return true;
}

// The delivered rules a company lacks, and 0 for amounts stored without a
// value, in one transaction.
bool upgradeLedger(const QString &connectionString, const QString &schemaDir)
{
    std::vector<QVariantList> delivered;
    QString error;
    if (!readDeliveredRules(schemaDir, &delivered, &error)) {
        err() << QStringLiteral("無法讀取預設轉入設定: %1\n").arg(error);
        return false;
    }
    qdb::Connection connection;
    if (!connection.open(connectionString)) {
        err() << QStringLiteral("無法開啟資料庫: %1\n").arg(connection.lastError());
        return false;
    }
    qdb::Transaction transaction(connection);
    bool ok = false;
    // Each company's rule kinds with the name its kind list shows.
    const std::vector<QVariantList> kinds =
        connection.rows(QStringLiteral("select comp, fmc01c, min(fmc03c) from finset where fmc01c in "
                                       "('D1', 'D2', 'D3', 'D4') group by comp, fmc01c order by comp, fmc01c"),
                        {}, &ok);
    int added = 0;
    for (const QVariantList &kind : kinds)
        ok = ok
             && addMissingRules(connection, kind.value(0).toString(), kind.value(1).toString(), kind.value(2),
                                delivered, &added);
    int zeroed = 0;
    const std::pair<const char *, const char *> amounts[] = {
        {"fincd", "find_dec"},  {"fincd", "find_tdec"},  {"fincd", "find_cre"},  {"fincd", "find_tcre"},
        {"fincm", "finm_deb"},  {"fincm", "finm_dcou"},  {"fincm", "finm_cre"},  {"fincm", "finm_ccou"},
        {"finpos", "finp_dec"}, {"finpos", "finp_dcou"}, {"finpos", "finp_cre"}, {"finpos", "finp_ccou"},
    };
    for (const auto &[table, column] : amounts) {
        ok = ok
             && connection.exec(QStringLiteral("update %1 set %2 = 0 where %2 is null")
                                    .arg(QLatin1String(table), QLatin1String(column)));
        zeroed += ok ? connection.affectedRows() : 0;
    }
    // Indexes the ledgers read by, as a new database has them.
    ok = ok
         && connection.exec(
             QStringLiteral("create index if not exists fincd_parent on fincd (comp, find_acct, find_dat)"))
         && connection.exec(QStringLiteral(
             "create index if not exists fincd_ledger on fincd (comp, find_acc, find_dat, find_no, find_sn)"))
         && connection.exec(QStringLiteral("create index if not exists fincd_openings on fincd (comp, find_acc, "
                                           "find_name, find_dat, find_tdec, find_tcre)"))
         && connection.exec(QStringLiteral("drop index if exists fincd_account"));
    if (!ok || !transaction.commit()) {
        err() << QStringLiteral("無法更新帳務資料: %1\n").arg(connection.lastError());
        return false;
    }
    out() << QStringLiteral("帳務資料已更新: 加入轉入設定 %1 筆，空白金額改為 0 共 %2 處\n").arg(added).arg(zeroed);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QString mainFile, zipFile, pg, balance, ledger, schemaDir;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        QString *target = nullptr;
        if (a == QLatin1String("--main"))
            target = &mainFile;
        else if (a == QLatin1String("--zipcode"))
            target = &zipFile;
        else if (a == QLatin1String("--pg"))
            target = &pg;
        else if (a == QLatin1String("--stock-balance"))
            target = &balance;
        else if (a == QLatin1String("--ledger"))
            target = &ledger;
        else if (a == QLatin1String("--schema"))
            target = &schemaDir;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage();
            return 0;
        }
        if (!target || i + 1 >= args.size() || args.at(i + 1).isEmpty()) {
            err() << QStringLiteral("參數錯誤: %1\n").arg(a);
            usage();
            return 2;
        }
        *target = args.at(++i);
    }
    if (mainFile.isEmpty() && zipFile.isEmpty() && pg.isEmpty() && balance.isEmpty() && ledger.isEmpty()) {
        usage();
        return 2;
    }
    if (schemaDir.isEmpty())
        schemaDir = defaultSchemaDir();
    if (!QFileInfo::exists(schemaDir + QStringLiteral("/schema"))) {
        err() << QStringLiteral("找不到資料庫定義資料夾: %1\n").arg(QDir::toNativeSeparators(schemaDir));
        return 1;
    }

    bool ok = true;
    if (!mainFile.isEmpty())
        ok = makeSqliteFile(mainFile, schemaDir, false) && ok;
    if (!zipFile.isEmpty())
        ok = makeSqliteFile(zipFile, schemaDir, true) && ok;
    if (!pg.isEmpty())
        ok = makeServerDatabase(pg, schemaDir) && ok;
    if (!balance.isEmpty())
        ok = rebuildStockBalance(balance, schemaDir) && ok;
    if (!ledger.isEmpty())
        ok = upgradeLedger(ledger, schemaDir) && ok;
    err().flush();
    out().flush();
    return ok ? 0 : 1;
}
