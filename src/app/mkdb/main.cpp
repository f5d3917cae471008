// quelt-mkdb: makes a new database from the files of database/.
//
//   quelt-mkdb --main <file.db> [--schema <database dir>]
//   quelt-mkdb --zipcode <file.db> [--schema <database dir>]
//   quelt-mkdb --pg "<connection string of the server kind>" [--schema <dir>]
//   quelt-mkdb --stock-balance "<connection string>" [--schema <dir>]
//
// An existing file is never overwritten and a PostgreSQL database that
// already holds tables is left alone. --stock-balance checks the running
// stock balance of an existing database against its movement lines and
// rebuilds it from them (adding its table and triggers to a database made
// before them).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
                            "  quelt-mkdb --stock-balance \"<連線字串>\" [--schema <資料庫定義資料夾>]\n");
    err().flush();
}

// The folder of the schema files when none is given: database/ beside the
// program, else the source tree's.
QString defaultSchemaDir()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/database");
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    QString mainFile, zipFile, pg, balance, schemaDir;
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
    if (mainFile.isEmpty() && zipFile.isEmpty() && pg.isEmpty() && balance.isEmpty()) {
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
    err().flush();
    out().flush();
    return ok ? 0 : 1;
}
