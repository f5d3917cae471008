/*
 * Builds or extends a database from the SQL script files in a folder's "schema", "rows" and
 * "zipcode" subfolders. scriptFiles picks a folder's files for the engine, and applyFiles reads
 * each one and cuts it into statements with splitSqlScript. Each statement's words are then
 * rewritten for the engine by mapSchemaTypes and run inside one transaction, which is committed
 * only after every statement has succeeded. replaceWords does each rewrite and leaves quoted texts
 * untouched.
 */
#include "platform/db/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qdb {

namespace {

// Replaces whole words outside quoted texts.
QString replaceWords(const QString &sql, const QRegularExpression &word, const QString &with)
{
    // plainStart marks where the current run starts, unquoted or quoted; only unquoted runs pass
    // through the regular expression, so in "a blob 'blob'" with blob→bytea you get "a bytea
    // 'blob'".
    QString out;
    out.reserve(sql.size() + 32);
    QChar quote;
    int plainStart = 0;
    auto flushPlain = [&](int end) { out += QString(sql.mid(plainStart, end - plainStart)).replace(word, with); };
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (quote.isNull()) {
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                flushPlain(i);
                quote = c;
                plainStart = i;
            }
        } else if (c == quote) {
            // a doubled quote stays inside the text
            if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                ++i;
                continue;
            }
            out += sql.mid(plainStart, i + 1 - plainStart);
            quote = QChar();
            plainStart = i + 1;
        }
    }
    // An unclosed quote leaves the rest of the statement copied unchanged.
    if (quote.isNull())
        flushPlain(int(sql.size()));
    else
        out += sql.mid(plainStart);
    return out;
}

QString readText(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("無法讀取資料庫定義檔 %1: %2").arg(path, file.errorString());
        return QString();
    }
    // error is set only when the open fails; callers test it rather than the empty result, since
    // an empty file also gives an empty text.
    return QString::fromUtf8(file.readAll());
}

// The *.sql files of a folder (those matching `pattern`) in file-name
// order; a file named "*.sqlite.sql" or "*.postgresql.sql" belongs to that
// engine alone.
QStringList scriptFiles(const QString &dir, Engine engine, const QString &pattern = QStringLiteral("*.sql"))
{
    QDir d(dir);
    QStringList files;
    const QString other = engine == Engine::SQLite ? QStringLiteral(".postgresql.sql") : QStringLiteral(".sqlite.sql");
    // Sorting by name sets the run order (01_a.sql before 02_b.sql); a file with no engine suffix
    // goes to both engines.
    const QStringList names = d.entryList({pattern}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        if (!name.endsWith(other, Qt::CaseInsensitive))
            files << d.filePath(name);
    return files;
}

bool applyFiles(Connection &connection, const QStringList &files, QString *errorOut)
{
    QString error;
    auto fail = [&](const QString &text) {
        if (errorOut)
            *errorOut = text;
        return false;
    };
    if (!connection.isOpen())
        return fail(QStringLiteral("資料庫尚未連線"));

    // Every file's statements share this one transaction; a failure returns before commit().
    Transaction transaction(connection);
    for (const QString &path : files) {
        const QString script = readText(path, &error);
        if (!error.isEmpty())
            return fail(error);
        const QString name = QFileInfo(path).fileName();
        const QList<ScriptStatement> statements = splitSqlScript(script);
        for (const ScriptStatement &s : statements) {
            // Mapped per statement after splitting, so mapSchemaTypes's "create table" test sees
            // the statement's own start; the error shows the unmapped text.
            const QString sql = mapSchemaTypes(connection.engine(), s.text);
            if (!connection.exec(sql)) {
                QString shown = s.text.simplified();
                if (shown.size() > 200)
                    shown = shown.left(200) + QStringLiteral("...");
                return fail(QStringLiteral("建立資料庫失敗: %1 第 %2 行的敘述無法執行。\n%3\n%4")
                                .arg(name)
                                .arg(s.line)
                                .arg(shown, connection.lastError()));
            }
        }
    }
    if (!transaction.commit())
        return fail(QStringLiteral("建立資料庫失敗: 無法完成交易。\n%1").arg(connection.lastError()));
    return true;
}

} // namespace

// Works line by line: a statement ends on a line whose last ';' outside quotes is followed only by
// blanks or a comment, so "a; b;" on one line stays one statement, cut before its final ';'.
QList<ScriptStatement> splitSqlScript(const QString &script)
{
    QList<ScriptStatement> statements;
    QString current;
    int startLine = 0;
    QChar quote;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Keep the line up to a comment that starts outside quotes, and note
        // where the last ';' outside quotes stands.
        QString kept;
        int lastSemicolon = -1;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            // "$$" counts as a quote, and both characters are appended at once so the pair is not
            // read as opening and closing.
            const bool dollars = c == QLatin1Char('$') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('$');
            if (quote.isNull()) {
                if (c == QLatin1Char('-') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('-'))
                    break;
                if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                    quote = c;
                else if (dollars)
                    quote = c;
                else if (c == QLatin1Char(';'))
                    lastSemicolon = int(kept.size());
            } else if (c == quote && (c != QLatin1Char('$') || dollars)) {
                quote = QChar(); // a doubled quote reopens at once on the next char
            }
            kept += c;
            if (dollars)
                kept += line.at(++i);
        }
        // "insert into t values (1); -- note" ends here: the comment was cut by the break, leaving
        // only blanks after the ';'.
        bool ends = quote.isNull() && lastSemicolon >= 0 && kept.mid(lastSemicolon + 1).trimmed().isEmpty();
        // A trigger with a body of statements ends at its "end;".
        static const QRegularExpression trigger(QStringLiteral("^\\s*create\\s+trigger\\b.*\\bbegin\\b"),
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression bodyEnd(QStringLiteral("\\bend\\s*;\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        // Once the text gathered so far reads "create trigger ... begin", a line ending in ';'
        // ends it only if it ends in "end;", so the body's own statements stay inside the trigger.
        if (ends && trigger.match(current + kept).hasMatch() && !bodyEnd.match(kept).hasMatch())
            ends = false;
        if (ends)
            kept.truncate(lastSemicolon);
        // While only blanks have been gathered, startLine moves on, so a statement reports its
        // first non-blank line, counted from 1.
        if (current.trimmed().isEmpty()) {
            current.clear();
            startLine = n + 1;
        }
        // Blank or comment-only lines before a statement are dropped; inside one they are kept as
        // empty lines.
        if (!kept.trimmed().isEmpty() || !current.isEmpty()) {
            current += kept;
            current += QLatin1Char('\n');
        }
        if (ends) {
            const QString text = current.trimmed();
            if (!text.isEmpty())
                statements.append({text, startLine});
            current.clear();
        }
    }
    // A last statement without a closing ';' is still returned.
    const QString rest = current.trimmed();
    if (!rest.isEmpty())
        statements.append({rest, startLine});
    return statements;
}

QString mapSchemaTypes(Engine engine, const QString &sql)
{
    // QROWID is matched case-sensitively, blob and text in any case.
    static const QRegularExpression rowid(QStringLiteral("\\bQROWID\\b"));
    static const QRegularExpression blob(QStringLiteral("\\bblob\\b"), QRegularExpression::CaseInsensitiveOption);
    // On SQLite only QROWID is rewritten; blob and text stay as written.
    if (engine == Engine::SQLite)
        return replaceWords(sql, rowid, QStringLiteral("integer primary key autoincrement"));
    QString out = replaceWords(sql, rowid, QStringLiteral("bigint generated by default as identity primary key"));
    out = replaceWords(out, blob, QStringLiteral("bytea"));
    // Texts compare and sort by their bytes, as on SQLite, whatever locale
    // the server's database was made with.
    static const QRegularExpression createTable(QStringLiteral("^\\s*create\\s+table\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression text(QStringLiteral("\\btext\\b"), QRegularExpression::CaseInsensitiveOption);
    // Only a statement that starts with "create table" gets the collation; any other statement,
    // such as an alter table, keeps its text columns as written.
    if (createTable.match(out).hasMatch())
        out = replaceWords(out, text, QStringLiteral("text collate \"C\""));
    return out;
}

bool createDatabase(Connection &connection, const QString &databaseDir, QString *error)
{
    const QDir dir(databaseDir);
    const QStringList schema = scriptFiles(dir.filePath(QStringLiteral("schema")), connection.engine());
    if (schema.isEmpty()) {
        if (error)
            *error = QStringLiteral("找不到資料庫定義檔: %1")
                         .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("schema"))));
        return false;
    }
    // Schema files run before row files, all in one transaction; an empty or missing "rows" folder
    // adds nothing.
    return applyFiles(connection, schema + scriptFiles(dir.filePath(QStringLiteral("rows")), connection.engine()),
                      error);
}

bool applySchemaFiles(Connection &connection, const QString &databaseDir, const QString &pattern, QString *error)
{
    QStringList files;
    for (const QString &file :
         scriptFiles(QDir(databaseDir).filePath(QStringLiteral("schema")), connection.engine(), pattern))
        if (file.endsWith(QLatin1String(".sql")))
            files << file;
    if (files.isEmpty()) {
        if (error)
            *error = QStringLiteral("找不到資料庫定義檔: %1").arg(pattern);
        return false;
    }
    const bool ok = applyFiles(connection, files, error);
    // Cleared whether or not the files applied.
    connection.clearTableCache();
    return ok;
}

bool createZipcodeDatabase(Connection &connection, const QString &databaseDir, QString *error)
{
    const QDir dir(databaseDir);
    // Only the "zipcode" folder is read, with no row files added.
    const QStringList files = scriptFiles(dir.filePath(QStringLiteral("zipcode")), connection.engine());
    if (files.isEmpty()) {
        if (error)
            *error = QStringLiteral("找不到郵遞區號定義檔: %1")
                         .arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("zipcode"))));
        return false;
    }
    return applyFiles(connection, files, error);
}

} // namespace qdb
