/*
 * Runs statements with values on PostgreSQL through libpq, on the session the Qt QPSQL driver
 * already holds. attach() takes that driver's PGconn, and every later call first checks that the
 * session is idle; otherwise it answers NotTaken and leaves the statement to the Qt driver. run()
 * encodes the values into one shared buffer and turns `?` into `$n`, then either executes the text
 * directly or through a statement prepared once and found again by its text. pipeline() sends
 * several such statements in one round trip. startRead(), nextRow() and endRead() stream a read a
 * row at a time, and endRead() must drain it before the session takes anything else.
 */
#include "platform/db/serverstatements.h"

#include <QAtomicInteger>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/db/postgreslibrary.h"

namespace qdb::detail {

namespace {

// What one connection keeps prepared at most (as many as the Qt driver's).
constexpr int kKeptStatements = 256;

// A value the Qt drivers store as NULL: none, or a QString, QByteArray or
// date that is null (not merely empty); a variant of those marked null
// holds a null one.
bool storedAsNull(const QVariant &value, int type)
{
    // Reads the payload itself, so QString() counts as null while QString("") does not; any other
    // type falls back to QVariant::isNull().
    switch (type) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(value.constData())->isNull();
    default:
        return value.isNull();
    }
}

// to_chars with no format gives plain decimal for integers and the shortest round-trip form for
// doubles; 32 bytes hold the longest of these (20 for a signed 64-bit integer, 24 for a double).
template <class Number>
void appendNumber(QByteArray &buffer, Number number)
{
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    buffer.append(digits, written.ptr - digits);
}

} // namespace

// Walks the text once, copying it and tracking whether it is inside quotes. Example: "WHERE b = ?
// AND c = '?'" becomes "WHERE b = $1 AND c = '?'" with count 1. An empty result doubles as "not
// taken" for every caller.
QByteArray numberedPlaceholders(const QString &sql, int *count)
{
    QString numbered;
    numbered.reserve(sql.size() + 16);
    *count = 0;
    // Null while outside quotes; otherwise the quote character that will close the current text.
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            // A doubled quote ('it''s') closes and reopens at once, which leaves the copied text
            // unchanged.
            if (c == quote)
                quote = QChar();
            numbered += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            // Pre-increment, so the first placeholder is $1.
            numbered += u'$' + QString::number(++*count);
            continue;
        } else if (c == u'$') {
            // Any '$' outside quotes (a numbered placeholder or a dollar-quoted text) makes the
            // whole text one only the Qt driver handles.
            return {};
        } else if (c == u':') {
            const QChar next = i + 1 < sql.size() ? sql.at(i + 1) : QChar();
            if (next == u':') { // a cast
                numbered += QLatin1String("::");
                ++i;
                continue;
            }
            // Only a letter or underscore after a single colon marks a ":name"; a colon before a
            // digit or space is copied as is.
            if (next.isLetter() || next == u'_')
                return {};
        }
        numbered += c;
    }
    return numbered.toUtf8();
}

ServerStatements::ServerStatements() = default;

ServerStatements::~ServerStatements() = default;

void ServerStatements::attach(const QSqlDatabase &db)
{
    // Drops whatever was kept for an earlier session before taking the new one.
    detach();
    if (!db.driver() || db.driverName() != QLatin1String("QPSQL"))
        return;
    const QVariant handle = db.driver()->handle();
    // The driver's handle holds the session's PGconn (named by its struct).
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return;
    // Without the library, m_conn stays null, so idle() is false and run, command, pipeline and
    // startRead all answer NotTaken.
    m_pq = postgresLibrary();
    if (m_pq)
        m_conn = *static_cast<pg_conn *const *>(handle.constData());
}

void ServerStatements::detach()
{
    // A read under way is drained before the session pointer is dropped.
    if (m_conn)
        endRead();
    m_conn = nullptr;
    m_kept.clear();
    // No DEALLOCATE is sent: the kept names went with the old session.
    m_letGo.clear();
}

void ServerStatements::forget()
{
    // Only the names move to the let-go list; the next run() outside a transaction frees them, and
    // the next use of a text prepares it again under a new name.
    for (const Kept &kept : std::as_const(m_kept))
        m_letGo << kept.name;
    m_kept.clear();
}

QSqlError ServerStatements::lastError() const
{
    return m_error;
}

int ServerStatements::affectedRows() const
{
    return m_affected;
}

bool ServerStatements::encode(const QVariantList &values)
{
    // Offsets rather than pointers are recorded while the buffer grows, because it may move;
    // pointers are made only once every value is in. A null gets offset -1 and so a null pointer,
    // which libpq sends as SQL NULL.
    const size_t n = size_t(values.size());
    m_buffer.resize(0);
    m_offsets.assign(n, -1);
    m_lengths.assign(n, 0);
    // Format 0 means text, read up to the '\0' appended below; length is then ignored.
    m_formats.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const QVariant &value = values.at(qsizetype(i));
        const int type = value.typeId();
        if (storedAsNull(value, type))
            continue;
        m_offsets[i] = m_buffer.size();
        switch (type) {
        case QMetaType::QString: {
            const QString &text = *static_cast<const QString *>(value.constData());
            const qsizetype at = m_buffer.size();
            // One UTF-16 unit takes at most 3 UTF-8 bytes (a surrogate pair, two units, takes 4),
            // so three times the size is enough; the buffer is then cut back to what was written.
            // Example: "é" reserves 3 and keeps 2.
            m_buffer.resize(at + text.size() * 3);
            char *end = m_utf8.appendToBuffer(m_buffer.data() + at, text);
            m_buffer.resize(end - m_buffer.constData());
            break;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
            appendNumber(m_buffer, value.toLongLong());
            break;
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::UShort:
            // Unsigned types go through toULongLong so that the largest quint64 is not written as
            // -1.
            appendNumber(m_buffer, value.toULongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            // These spellings are the ones PostgreSQL's float input accepts.
            if (std::isnan(number))
                m_buffer.append("NaN");
            else if (std::isinf(number))
                m_buffer.append(number < 0 ? "-Infinity" : "Infinity");
            else
                appendNumber(m_buffer, number); // the shortest text that reads back the same
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
            m_buffer.append(bytes);
            m_lengths[i] = int(bytes.size());
            // Bytes go as binary with their length, so a '\0' inside them is kept and nothing is
            // escaped.
            m_formats[i] = 1; // sent as they are
            break;
        }
        case QMetaType::QDate:
            // ISO form, yyyy-MM-dd.
            m_buffer.append(static_cast<const QDate *>(value.constData())->toString(Qt::ISODate).toLatin1());
            break;
        default:
            // A type not listed makes the whole run NotTaken before anything is sent.
            return false;
        }
        m_buffer.append('\0');
    }
    // Built only after the last append, so no pointer is left to a buffer that moved.
    m_pointers.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i)
        if (m_offsets[i] >= 0)
            m_pointers[i] = m_buffer.constData() + m_offsets[i];
    return true;
}

bool ServerStatements::idle() const
{
    // A read of the Qt driver still fetching its rows keeps the session busy:
    // what comes next is then left to the Qt driver.
    return m_conn && m_pq->transactionStatus(m_conn) != PQTRANS_ACTIVE;
}

void ServerStatements::freeLetGo()
{
    QByteArray sql;
    for (const QByteArray &name : std::as_const(m_letGo))
        sql += "DEALLOCATE " + name + ";";
    m_letGo.clear();
    // All names go in one exec; the list is emptied and the result freed whether or not the server
    // accepted them.
    clear(m_pq->exec(m_conn, sql.constData()));
}

void ServerStatements::fail(pg_result *result)
{
    // Worded as the Qt driver words its failures, so that a message reads
    // the same whichever way the statement went.
    const char *state = result ? m_pq->resultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    // Empty when there is no result, such as a send that failed.
    const QString code = QString::fromLatin1(state ? state : "");
    QString text = QString::fromUtf8(m_pq->errorMessage(m_conn));
    // The SQLSTATE goes in parentheses after the connection's message, for example "(23505)", only
    // when there is a result.
    if (result)
        text += QStringLiteral("(%1)").arg(code);
    m_error = QSqlError(QStringLiteral("QPSQL: Unable to create query"), text, QSqlError::StatementError, code);
    // The result is freed here, so a caller that hands it over must not clear it again.
    clear(result);
}

void ServerStatements::clear(pg_result *result)
{
    if (result)
        m_pq->clear(result);
}

ServerStatements::Outcome ServerStatements::run(const QString &sql, const QVariantList &values, bool keep,
                                                bool inTransaction, std::vector<qlonglong> *firstColumn,
                                                std::vector<QVariantList> *texts)
{
    // Every check, the encoding included, comes before anything is sent, so NotTaken leaves the
    // session untouched. Empty value lists go through command() or the Qt driver; 65535 is the
    // most parameters one statement can carry.
    if (!idle() || values.isEmpty() || values.size() > 65535 || !encode(values))
        return Outcome::NotTaken;
    // Only outside a transaction: a failing DEALLOCATE inside one would put the caller's
    // transaction into the failed state.
    if (!inTransaction && !m_letGo.isEmpty())
        freeLetGo();
    const int n = int(values.size());
    pg_result *result = nullptr;
    if (!keep) {
        int count = 0;
        const QByteArray text = numberedPlaceholders(sql, &count);
        // A mismatch, such as two `?` for three values, is left to the Qt driver.
        if (text.isEmpty() || count != n)
            return Outcome::NotTaken;
        // With no parameter types the server infers them; result format 0 asks for text.
        result = m_pq->execParams(m_conn, text.constData(), n, nullptr, m_pointers.data(), m_lengths.data(),
                                  m_formats.data(), 0);
    } else {
        bool taken = true;
        const QByteArray name = keptName(sql, n, &taken);
        if (name.isEmpty())
            return taken ? Outcome::Failed : Outcome::NotTaken;
        result =
            m_pq->execPrepared(m_conn, name.constData(), n, m_pointers.data(), m_lengths.data(), m_formats.data(), 0);
    }
    // finish() reads the outcome and frees the result.
    return finish(result, firstColumn, texts);
}

QByteArray ServerStatements::keptName(const QString &sql, int values, bool *taken)
{
    *taken = true;
    // Kept statements are found by their exact text, so texts that differ only in spacing are
    // prepared twice.
    auto kept = m_kept.find(sql);
    if (kept == m_kept.end()) {
        int count = 0;
        const QByteArray text = numberedPlaceholders(sql, &count);
        if (text.isEmpty() || count != values) {
            *taken = false;
            return {};
        }
        // Shared by every instance, so each name is unique in the process; fetchAndAdd returns the
        // old value, so the first name is qdb_1.
        static QAtomicInteger<quint64> counter;
        const QByteArray name = "qdb_" + QByteArray::number(counter.fetchAndAddOrdered(1) + 1);
        pg_result *made = m_pq->prepare(m_conn, name.constData(), text.constData(), values, nullptr);
        if (m_pq->resultStatus(made) != PGRES_COMMAND_OK) {
            fail(made);
            return {};
        }
        clear(made);
        // Past 256 kept, the one with the smallest use tick goes (ticks 5, 9 and 3 drop the one at
        // 3). Its name only queues for DEALLOCATE, so the server may briefly hold one more.
        if (m_kept.size() >= kKeptStatements) {
            auto oldest = m_kept.begin();
            for (auto k = m_kept.begin(); k != m_kept.end(); ++k)
                if (k->used < oldest->used)
                    oldest = k;
            m_letGo << oldest->name;
            m_kept.erase(oldest);
        }
        kept = m_kept.insert(sql, Kept{name, 0});
    }
    // Each use takes a new tick, which keeps the least recent use findable.
    kept->used = ++m_tick;
    return kept->name;
}

ServerStatements::Outcome ServerStatements::pipeline(const std::vector<Step> &steps, size_t readAt,
                                                     std::vector<QVariantList> *rows)
{
    // Zero for any NotTaken answered before the pipeline starts.
    m_failedStep = 0;
    if (!m_conn || !m_pq->enterPipelineMode || steps.empty())
        return Outcome::NotTaken;
    // Reads the server's pending "ready" first, so a read the Qt driver has finished does not make
    // the session look busy.
    takeLastWord();
    if (!idle())
        return Outcome::NotTaken;
    // Each step's text or kept name first: a statement prepared for the
    // first time goes on its own, before the pipeline.
    std::vector<QByteArray> texts;
    for (const Step &step : steps) {
        if (step.values.size() > 65535)
            return Outcome::NotTaken;
        bool taken = true;
        const int n = int(step.values.size());
        QByteArray text;
        if (step.keep) {
            text = keptName(step.sql, n, &taken);
        } else {
            int count = 0;
            text = numberedPlaceholders(step.sql, &count);
            taken = !text.isEmpty() && count == n;
        }
        if (!taken)
            return Outcome::NotTaken;
        // A kept step whose prepare failed: lastError() is set, and nothing of the pipeline has
        // been sent.
        if (text.isEmpty())
            return Outcome::Failed;
        texts.push_back(text);
    }
    // Every step is checked for values it can encode before pipeline mode is entered; the buffer
    // keeps only one step, so each is encoded again when it is sent.
    for (const Step &step : steps)
        if (!step.values.isEmpty() && !encode(step.values))
            return Outcome::NotTaken;
    if (m_pq->enterPipelineMode(m_conn) != 1)
        return Outcome::NotTaken;
    // steps.size() stands for "no step failed" until a failure says otherwise.
    m_failedStep = steps.size();
    bool sent = true;
    for (size_t i = 0; sent && i < steps.size(); ++i) {
        const Step &step = steps[i];
        const int n = int(step.values.size());
        // Re-encoded into the shared buffer just before this step is sent.
        if (n > 0)
            encode(step.values);
        const char *const *values = n > 0 ? m_pointers.data() : nullptr;
        const int *lengths = n > 0 ? m_lengths.data() : nullptr;
        const int *formats = n > 0 ? m_formats.data() : nullptr;
        sent = step.keep
                   ? m_pq->sendQueryPrepared(m_conn, texts[i].constData(), n, values, lengths, formats, 0) == 1
                   : m_pq->sendQueryParams(m_conn, texts[i].constData(), n, nullptr, values, lengths, formats, 0) == 1;
    }
    // The sync closes the pipeline; the server answers it with PGRES_PIPELINE_SYNC once every step
    // is answered.
    sent = sent && m_pq->pipelineSync(m_conn) == 1;
    // Every answer is taken, up to the sync, so that the session takes
    // statements again; the first failure is the one told.
    bool failed = !sent;
    if (rows)
        rows->clear();
    // When a send failed, no answer is read; the error is the connection's message.
    if (!sent) {
        fail(nullptr);
        m_failedStep = 0;
    }
    for (size_t i = 0; sent && i < steps.size(); ++i) {
        // A step's answer: its results (a row at a time where the session
        // is in single-row mode), then none.
        bool answered = false;
        // In pipeline mode a null result ends one step's answer, so each pass of the outer loop
        // reads one step.
        while (pg_result *result = m_pq->getResult(m_conn)) {
            answered = true;
            const ExecStatusType status = m_pq->resultStatus(result);
            if (status == PGRES_PIPELINE_SYNC) { // nothing more came back: a step was lost
                clear(result);
                if (!failed) {
                    fail(nullptr);
                    m_failedStep = i;
                }
                failed = true;
                sent = false;
                break;
            }
            const bool rowsCame = status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
            // takeTexts() appends, so the rows of single-row results gather into `rows`.
            if (rowsCame && i == readAt && rows)
                takeTexts(result, rows);
            // Only the first failure sets the error and the step. Steps the server skipped after
            // it come back PIPELINE_ABORTED and are freed without touching that error.
            if (status != PGRES_COMMAND_OK && !rowsCame && !failed) {
                failed = true;
                m_failedStep = i;
                if (status == PGRES_PIPELINE_ABORTED)
                    clear(result);
                else
                    fail(result);
                continue;
            }
            // Only the last step's tag is kept.
            if (i + 1 == steps.size())
                m_tag = QByteArray(m_pq->cmdStatus(result));
            clear(result);
        }
        // A step that got no result at all counts as the failure.
        if (!answered && !failed) {
            fail(nullptr);
            failed = true;
            m_failedStep = i;
        }
    }
    // Up to the sync's answer; two nones in a row: the session is gone.
    for (int none = 0; sent && none < 2;) {
        pg_result *result = m_pq->getResult(m_conn);
        if (!result) {
            ++none;
            continue;
        }
        none = 0;
        const bool synced = m_pq->resultStatus(result) == PGRES_PIPELINE_SYNC;
        clear(result);
        if (synced)
            break;
    }
    // Left on every path that entered it, failed or not.
    m_pq->exitPipelineMode(m_conn);
    return failed ? Outcome::Failed : Outcome::Done;
}

ServerStatements::Outcome ServerStatements::command(const QString &sql)
{
    if (!idle())
        return Outcome::NotTaken;
    pg_result *result = m_pq->exec(m_conn, sql.toUtf8().constData());
    // The tag is kept even when the command failed, as long as there was a result.
    m_tag = result ? QByteArray(m_pq->cmdStatus(result)) : QByteArray();
    return finish(result, nullptr);
}

// A statement the Qt driver has read to its end may leave the server's
// last word (ready for the next one) unread: that is read here, as the
// driver reads it before its next statement. Rows it has yet to take stay
// where they are.
void ServerStatements::takeLastWord()
{
    // isBusy()'s answer is not used; it is called because it parses the input consumeInput() read,
    // which moves the session out of its active state.
    if (m_conn && m_pq->transactionStatus(m_conn) == PQTRANS_ACTIVE && m_pq->consumeInput(m_conn))
        m_pq->isBusy(m_conn);
}

ServerStatements::Status ServerStatements::transactionStatus() const
{
    if (!m_conn)
        return Status::Unknown;
    // PQTRANS_ACTIVE (busy) and PQTRANS_UNKNOWN both map to Unknown.
    switch (m_pq->transactionStatus(m_conn)) {
    case PQTRANS_IDLE:
        return Status::Idle;
    case PQTRANS_INTRANS:
        return Status::InTransaction;
    case PQTRANS_INERROR:
        return Status::Failed;
    default:
        return Status::Unknown;
    }
}

ServerStatements::Outcome ServerStatements::startRead(const QString &sql, const QVariantList &values)
{
    // Ends any earlier read before sending. Unlike run(), an empty value list is taken here.
    endRead();
    takeLastWord();
    if (!idle() || values.size() > 65535 || !encode(values))
        return Outcome::NotTaken;
    int count = 0;
    const QByteArray text = numberedPlaceholders(sql, &count);
    if (text.isEmpty() || count != values.size())
        return Outcome::NotTaken;
    if (!m_pq->sendQueryParams(m_conn, text.constData(), count, nullptr, m_pointers.data(), m_lengths.data(),
                               m_formats.data(), 0)) {
        fail(nullptr);
        return Outcome::Failed;
    }
    m_reading = true;
    // one result a row, as they come, rather than all at once at the end
    m_pq->setSingleRowMode(m_conn);
    // A single row (PGRES_SINGLE_TUPLE), or PGRES_TUPLES_OK when there are no rows.
    m_read = m_pq->getResult(m_conn);
    if (!readStatus(m_read)) {
        fail(m_read);
        // fail() freed it, so it is dropped before endRead() drains the rest.
        m_read = nullptr;
        endRead();
        return Outcome::Failed;
    }
    // Example: a read of no rows starts on PGRES_TUPLES_OK, so the first nextRow() returns false.
    m_rowAtHand = m_pq->resultStatus(m_read) == PGRES_SINGLE_TUPLE;
    return Outcome::Done;
}

bool ServerStatements::readStatus(const pg_result *result) const
{
    if (!result)
        return false;
    const ExecStatusType status = m_pq->resultStatus(result);
    return status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK;
}

bool ServerStatements::nextRow()
{
    // The first call hands out the row startRead() already fetched.
    if (m_rowAtHand) {
        m_rowAtHand = false;
        return true;
    }
    if (!m_read || m_pq->resultStatus(m_read) != PGRES_SINGLE_TUPLE)
        return false; // at the end
    // Frees the previous row, so a pointer from readResult() is not valid past this call.
    clear(m_read);
    m_read = m_pq->getResult(m_conn);
    if (!readStatus(m_read)) {
        fail(m_read);
        m_read = nullptr;
        // Kept so that endRead() reports the failure.
        m_readFailed = true;
        return false;
    }
    // On PGRES_TUPLES_OK the read has ended; m_read stays so its columns can still be described.
    return m_pq->resultStatus(m_read) == PGRES_SINGLE_TUPLE;
}

bool ServerStatements::endRead()
{
    // Taken before the flags are reset below.
    const bool failed = m_readFailed;
    if (m_reading) {
        clear(m_read);
        // Every remaining result is read up to the null, so the session takes statements again.
        while (pg_result *rest = m_pq->getResult(m_conn))
            clear(rest);
    }
    m_reading = m_rowAtHand = m_readFailed = false;
    m_read = nullptr;
    return failed;
}

void ServerStatements::takeTexts(const pg_result *result, std::vector<QVariantList> *rows) const
{
    // Each value is the server's text as UTF-8, read by its length; a null becomes an invalid
    // QVariant. Rows are appended, not replaced.
    const int count = m_pq->ntuples(result), columns = m_pq->nfields(result);
    for (int r = 0; r < count; ++r) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(m_pq->getisnull(result, r, c)
                           ? QVariant()
                           : QVariant(QString::fromUtf8(m_pq->getvalue(result, r, c), m_pq->getlength(result, r, c))));
        rows->push_back(std::move(row));
    }
}

ServerStatements::Outcome ServerStatements::finish(pg_result *result, std::vector<qlonglong> *firstColumn,
                                                   std::vector<QVariantList> *texts)
{
    const ExecStatusType status = m_pq->resultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        fail(result);
        return Outcome::Failed;
    }
    // cmdTuples is "" for a command with no count, which atoi turns into 0; "INSERT 0 3" gives 3.
    m_affected = std::atoi(m_pq->cmdTuples(result));
    if (texts) {
        texts->clear();
        takeTexts(result, texts);
    }
    if (firstColumn) {
        firstColumn->clear();
        const int rows = m_pq->ntuples(result);
        for (int row = 0; row < rows; ++row)
            firstColumn->push_back(
                m_pq->getisnull(result, row, 0) ? 0 : std::strtoll(m_pq->getvalue(result, row, 0), nullptr, 10));
    }
    clear(result);
    return Outcome::Done;
}

// ftable gives 0 for a column that is not a plain table column, such as an expression.
std::vector<quint32> resultTables(const QVariant &result)
{
    const PostgresLibrary *pq = postgresLibrary();
    const PGresult *handle = driverResult(result);
    if (!pq || !handle)
        return {};
    std::vector<quint32> tables(size_t(pq->nfields(handle)));
    for (size_t i = 0; i < tables.size(); ++i)
        tables[i] = pq->ftable(handle, int(i));
    return tables;
}

QByteArray commandTag(const QVariant &result)
{
    const PostgresLibrary *pq = postgresLibrary();
    const PGresult *handle = driverResult(result);
    if (!pq || !handle)
        return {};
    return pq->cmdStatus(const_cast<PGresult *>(handle)); // libpq only reads it
}

} // namespace qdb::detail
