#include "platform/office/csv.h"

#include <QFile>
#include <QFileInfo>

#include <utility>

namespace qoffice {

QString openFailedMessage(const QString &path, const QString &reason)
{
    QString message = QStringLiteral("無法開啟檔案 %1").arg(QFileInfo(path).fileName());
    if (!reason.isEmpty())
        message += QStringLiteral("\n") + reason;
    return message;
}

namespace {

bool needsQuotes(const QString &value, QChar separator)
{
    if (value.isEmpty())
        return false;
    if (value.front().isSpace() || value.back().isSpace())
        return true;
    for (QChar c : value) {
        if (c == separator || c == u'"' || c == u'\n' || c == u'\r')
            return true;
    }
    return false;
}

} // namespace

QString csvLine(const QStringList &values, const CsvOptions &options)
{
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += options.separator;
        const QString &value = values.at(i);
        if (needsQuotes(value, options.separator)) {
            QString quoted = value;
            quoted.replace(u'"', QStringLiteral("\"\""));
            line += u'"' + quoted + u'"';
        } else {
            line += value;
        }
    }
    if (options.trailingSeparator && !values.isEmpty())
        line += options.separator;
    return line;
}

namespace {

// Splits text handed over a piece at a time into records; every piece but
// the last ends after a line feed, so a doubled quote or a CR LF never
// straddles two pieces. Each character is looked at once.
class CsvSplitter {
public:
    CsvSplitter(QChar separator, const std::function<bool(QStringList &&)> &take) : m_separator(separator), m_take(take)
    {}

    // False when `take` asked to stop.
    bool feed(QStringView piece, bool last)
    {
        const qsizetype n = piece.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = piece[i];
            const bool hasNext = i + 1 < n;
            if (c == u'\n' || (c == u'\r' && (!hasNext || piece[i + 1] != u'\n')))
                ++m_line;
            if (m_quoted) {
                if (c != u'"') {
                    m_field += c;
                } else if (hasNext && piece[i + 1] == u'"') {
                    m_field += u'"';
                    ++i;
                } else {
                    m_quoted = false;
                }
                continue;
            }
            if (c == u'"' && !m_fieldStarted) {
                m_quoted = true;
                m_quoteLine = m_line;
                m_fieldStarted = true;
            } else if (c == m_separator) {
                endField();
            } else if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && hasNext && piece[i + 1] == u'\n') {
                    ++i;
                    ++m_line;
                }
                if (!endRecord())
                    return false;
            } else {
                m_field += c;
                m_fieldStarted = true;
            }
        }
        if (last && (m_fieldStarted || !m_field.isEmpty() || !m_record.isEmpty()))
            return endRecord();
        return true;
    }

    // The 1-based line where a quote still open opened, else 0.
    int unterminatedLine() const { return m_quoted ? m_quoteLine : 0; }

private:
    void endField()
    {
        m_record.append(std::exchange(m_field, QString()));
        m_fieldStarted = false;
    }

    bool endRecord()
    {
        endField();
        return m_take(std::exchange(m_record, QStringList()));
    }

    QChar m_separator;
    const std::function<bool(QStringList &&)> &m_take;
    QStringList m_record;
    QString m_field;
    bool m_quoted = false;
    bool m_fieldStarted = false;
    int m_line = 1;
    int m_quoteLine = 0;
};

} // namespace

QList<QStringList> parseCsv(const QString &text, QChar separator, int *unterminatedLine)
{
    QList<QStringList> records;
    const std::function<bool(QStringList &&)> take = [&records](QStringList &&record) {
        records.append(std::move(record));
        return true;
    };
    CsvSplitter splitter(separator, take);
    splitter.feed(text, true);
    if (unterminatedLine)
        *unterminatedLine = splitter.unterminatedLine();
    return records;
}

CsvWriter::CsvWriter(const QString &path, const CsvOptions &options) : m_options(options), m_path(path) {}

CsvWriter::~CsvWriter()
{
    discard();
}

bool CsvWriter::open()
{
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        m_error = openFailedMessage(m_path, m_file->errorString());
        m_file.reset();
        return false;
    }
    if (m_options.encoding == Encoding::Utf8 && m_options.byteOrderMark)
        m_file->write("\xEF\xBB\xBF");
    return true;
}

void CsvWriter::writeRow(const QStringList &values)
{
    if (!m_file)
        return;
    int missing = 0;
    QString first;
    const QByteArray bytes =
        encodeText(csvLine(values, m_options) + m_options.lineEnd, m_options.encoding, &missing, &first);
    m_unmappable += missing;
    if (m_firstUnmappable.isEmpty())
        m_firstUnmappable = first;
    m_file->write(bytes);
}

bool CsvWriter::commit()
{
    if (!m_file)
        return false;
    const bool ok = m_file->commit();
    if (!ok)
        m_error = QStringLiteral("無法寫入檔案 %1\n%2").arg(QFileInfo(m_path).fileName(), m_file->errorString());
    m_file.reset();
    return ok;
}

void CsvWriter::discard()
{
    if (m_file) {
        m_file->cancelWriting();
        m_file->commit();
        m_file.reset();
    }
}

Result writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows,
                const CsvOptions &options, const Progress &progress)
{
    CsvWriter writer(path, options);
    if (!writer.open())
        return Result::failure(writer.error());
    if (!header.isEmpty())
        writer.writeRow(header);
    const int total = int(rows.size());
    for (int i = 0; i < total; ++i) {
        writer.writeRow(rows.at(i));
        if (progress && !progress(i + 1, total)) {
            writer.discard();
            return Result::stopped();
        }
    }
    if (!writer.commit())
        return Result::failure(writer.error());
    Result result = Result::success();
    if (writer.unmappable() > 0)
        result.warning = QStringLiteral("有 %1 個字無法以 %2 儲存，已改為「?」(例如「%3」)")
                             .arg(writer.unmappable())
                             .arg(encodingName(options.encoding), writer.firstUnmappable());
    return result;
}

namespace {

Result readDecoded(const QString &path, Encoding encoding, QString *text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(openFailedMessage(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    QString error;
    if (!decodeTextStrict(bytes, encoding, text, &error))
        return Result::failure(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), error));
    return Result::success();
}

} // namespace

Result eachCsvRecord(const QString &path, const CsvOptions &options,
                     const std::function<bool(QStringList &&record)> &take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(openFailedMessage(path, file.errorString()));
    const auto dropTrailing = [&](QStringList &&record) {
        if (options.trailingSeparator && !record.isEmpty() && record.last().isEmpty())
            record.removeLast();
        return take(std::move(record));
    };
    const std::function<bool(QStringList &&)> takeRecord = dropTrailing;
    CsvSplitter splitter(options.separator, takeRecord);
    // Read by the block and decoded up to the last line feed, which neither
    // encoding uses inside a character; a line longer than a block waits
    // whole for its end.
    constexpr qint64 kBlock = 1 << 20;
    QByteArray pending;
    int linesBefore = 0;
    bool first = true;
    for (bool atEnd = false; !atEnd;) {
        const QByteArray block = file.read(kBlock);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            return Result::failure(
                QStringLiteral("無法讀取檔案 %1\n%2").arg(QFileInfo(path).fileName(), file.errorString()));
        atEnd = block.isEmpty();
        pending += block;
        const qsizetype cut = atEnd ? pending.size() : pending.lastIndexOf('\n') + 1;
        if (cut <= 0 && !atEnd)
            continue;
        // Later pieces are decoded after a line feed, so that a mark at
        // their start is not taken for the file's byte-order mark.
        QList<DecodeIssue> issues;
        QString text = decodeText(first ? pending.first(cut) : '\n' + pending.first(cut), options.encoding, &issues);
        if (!first)
            text.remove(0, 1);
        if (!issues.isEmpty()) {
            DecodeIssue issue = issues.first();
            issue.line += linesBefore - (first ? 0 : 1);
            return Result::failure(
                QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), decodeIssueMessage(options.encoding, issue)));
        }
        linesBefore += int(pending.first(cut).count('\n'));
        pending.remove(0, cut);
        first = false;
        if (!splitter.feed(text, atEnd))
            return Result::stopped();
    }
    if (const int openQuote = splitter.unterminatedLine(); openQuote > 0)
        return Result::failure(
            openFailedMessage(path, QStringLiteral("第 %1 行的引號沒有結束，其後的資料無法分辨").arg(openQuote)));
    return Result::success();
}

Result readCsv(const QString &path, QList<QStringList> *rows, const CsvOptions &options)
{
    QList<QStringList> read;
    Result result = eachCsvRecord(path, options, [&read](QStringList &&record) {
        read.append(std::move(record));
        return true;
    });
    if (result)
        *rows = std::move(read);
    return result;
}

Result readTextLines(const QString &path, Encoding encoding, QStringList *lines)
{
    QString text;
    Result result = readDecoded(path, encoding, &text);
    if (!result)
        return result;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    *lines = text.split(u'\n');
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return result;
}

QStringList splitTerminated(const QString &line, QChar separator)
{
    QStringList fields = line.split(separator);
    // Every field ends with the separator, so the piece after the last one
    // is empty unless the line lost its final separator.
    if (!fields.isEmpty() && fields.last().isEmpty())
        fields.removeLast();
    return fields;
}

} // namespace qoffice
