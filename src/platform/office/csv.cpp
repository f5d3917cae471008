#include "platform/office/csv.h"

#include <QFile>
#include <QFileInfo>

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

QList<QStringList> parseCsv(const QString &text, QChar separator, int *unterminatedLine)
{
    int line = 1;
    int quoteLine = 0;
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false; // inside a quoted value
    bool fieldStarted = false;
    const qsizetype n = text.size();
    auto endField = [&] {
        record.append(field);
        field.clear();
        fieldStarted = false;
    };
    auto endRecord = [&] {
        endField();
        records.append(record);
        record.clear();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n' || (c == u'\r' && (i + 1 >= n || text.at(i + 1) != u'\n')))
            ++line;
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            quoteLine = line;
            fieldStarted = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
                ++i;
                ++line;
            }
            endRecord();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty() || !record.isEmpty())
        endRecord();
    if (unterminatedLine)
        *unterminatedLine = quoted ? quoteLine : 0;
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

Result readCsv(const QString &path, QList<QStringList> *rows, const CsvOptions &options)
{
    QString text;
    Result result = readDecoded(path, options.encoding, &text);
    if (!result)
        return result;
    int openQuote = 0;
    QList<QStringList> parsed = parseCsv(text, options.separator, &openQuote);
    if (openQuote > 0)
        return Result::failure(
            openFailedMessage(path, QStringLiteral("第 %1 行的引號沒有結束，其後的資料無法分辨").arg(openQuote)));
    *rows = std::move(parsed);
    if (options.trailingSeparator) {
        for (QStringList &row : *rows) {
            if (!row.isEmpty() && row.last().isEmpty())
                row.removeLast();
        }
    }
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
