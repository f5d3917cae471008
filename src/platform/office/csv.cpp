#include "platform/office/csv.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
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
// the last ends on a character that needs no look-ahead (neither a quote nor
// a CR), so a doubled quote or a CR LF never straddles two pieces. Runs of
// plain characters go into the value in one append.
class CsvSplitter {
public:
    CsvSplitter(QChar separator, const std::function<bool(QStringList &&)> &take) : m_separator(separator), m_take(take)
    {}

    // False when `take` asked to stop.
    bool feed(QStringView piece, bool last)
    {
        const qsizetype n = piece.size();
        for (qsizetype i = 0; i < n;) {
            if (m_quoted) {
                // Everything up to the next quote is the value's.
                const qsizetype quote = piece.indexOf(u'"', i);
                const qsizetype end = quote < 0 ? n : quote;
                m_field += piece.sliced(i, end - i);
                countLineEnds(piece, i, end);
                if (quote < 0)
                    break;
                if (quote + 1 < n && piece[quote + 1] == u'"') {
                    m_field += u'"';
                    i = quote + 2;
                } else {
                    m_quoted = false;
                    i = quote + 1;
                }
                continue;
            }
            const QChar c = piece[i];
            if (c == u'"' && !m_fieldStarted) {
                m_quoted = true;
                m_quoteLine = m_line;
                m_fieldStarted = true;
                ++i;
            } else if (c == m_separator) {
                countLineEnds(piece, i, i + 1);
                endField();
                ++i;
            } else if (c == u'\r' || c == u'\n') {
                // A CR LF is one line end.
                const qsizetype end = c == u'\r' && i + 1 < n && piece[i + 1] == u'\n' ? i + 2 : i + 1;
                countLineEnds(piece, i, end);
                i = end;
                if (!endRecord())
                    return false;
            } else {
                qsizetype end = i + 1;
                while (end < n && piece[end] != m_separator && piece[end] != u'\r' && piece[end] != u'\n')
                    ++end;
                m_field += piece.sliced(i, end - i);
                m_fieldStarted = true;
                i = end;
            }
        }
        if (last && (m_fieldStarted || !m_field.isEmpty() || !m_record.isEmpty()))
            return endRecord();
        return true;
    }

    // The 1-based line where a quote still open opened, else 0.
    int unterminatedLine() const { return m_quoted ? m_quoteLine : 0; }

private:
    // Counts the lines that end in piece[from, to): a LF, a CR LF, or a CR
    // alone (also one that ends the last piece).
    void countLineEnds(QStringView piece, qsizetype from, qsizetype to)
    {
        const QStringView run = piece.sliced(from, to - from);
        m_line += int(run.count(u'\n'));
        for (qsizetype cr = run.indexOf(u'\r'); cr >= 0; cr = run.indexOf(u'\r', cr + 1)) {
            if (from + cr + 1 >= piece.size() || piece[from + cr + 1] != u'\n')
                ++m_line;
        }
    }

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

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// The last place in `bytes`, not before `from` (at least 1), where a piece
// of the file may end, or 0. A piece ends where the decoder stands between
// two characters whatever follows, so that it decodes as it does inside the
// whole file: after a byte below 0x80 (in both encodings a character of its
// own or the last byte of one), and in UTF-8 also before a byte that
// continues no character. It never ends after a quote or a CR, on which the
// splitter looks one character ahead. Only the bytes from `from` on are
// looked at, so a line longer than a block is searched once.
qsizetype lastPieceEnd(QByteArrayView bytes, qsizetype from, Encoding encoding)
{
    const auto byte = [&bytes](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    for (qsizetype end = bytes.size(); end >= from; --end) {
        const unsigned char before = byte(end - 1);
        if (before == '"' || before == '\r')
            continue;
        if (before < 0x80 || (encoding == Encoding::Utf8 && end < bytes.size() && (byte(end) & 0xC0) != 0x80))
            return end;
    }
    return 0;
}

// The characters of the last line of `text` so far, as decodeText counts
// them (a surrogate pair is one).
int lastLineColumns(QStringView text)
{
    const QStringView line = text.sliced(text.lastIndexOf(u'\n') + 1);
    int columns = 0;
    for (QChar c : line) {
        if (!c.isLowSurrogate())
            ++columns;
    }
    return columns;
}

} // namespace

Result eachCsvRecord(const QString &path, const CsvOptions &options,
                     const std::function<bool(QStringList &&record)> &take, qint64 blockSize)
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
    // Read by the block; what is read is decoded and split up to the last
    // place where a piece may end, the rest waits for the next block.
    QByteArray pending;
    qsizetype searched = 0; // where the search for a piece's end goes on
    int linesBefore = 0;    // line feeds in the pieces before
    int columnsBefore = 0;  // characters after the last of them
    bool first = true;
    for (bool atEnd = false; !atEnd;) {
        const qsizetype had = pending.size();
        pending.resize(had + blockSize);
        const qint64 got = file.read(pending.data() + had, blockSize);
        if (got < 0)
            return Result::failure(
                QStringLiteral("無法讀取檔案 %1\n%2").arg(QFileInfo(path).fileName(), file.errorString()));
        pending.resize(had + got);
        atEnd = got == 0;
        // The marks a file starts with are dropped together (decodeText):
        // the first piece holds more than the first mark.
        const qsizetype earliest = first && pending.startsWith(kByteOrderMark) ? 4 : 1;
        const qsizetype cut =
            atEnd ? pending.size() : lastPieceEnd(pending, std::max(searched, earliest), options.encoding);
        if (cut <= 0 && !atEnd) {
            searched = pending.size();
            continue;
        }
        // The piece leaves, the rest (at most a block) stays: a long line
        // is not copied again.
        QByteArray rest = pending.sliced(cut);
        pending.truncate(cut);
        QByteArray piece = std::exchange(pending, std::move(rest));
        searched = pending.size();
        // A later piece that starts with a byte-order mark is decoded after
        // a line feed, so that the mark is kept as text.
        const bool shifted = !first && piece.startsWith(kByteOrderMark);
        if (shifted)
            piece.prepend('\n');
        QList<DecodeIssue> issues;
        QString text = decodeText(piece, options.encoding, &issues);
        piece = QByteArray(); // not kept while the text is split
        if (shifted)
            text.remove(0, 1);
        if (!issues.isEmpty()) {
            DecodeIssue issue = issues.first();
            if (shifted)
                --issue.line;
            if (issue.line == 1)
                issue.column += columnsBefore;
            issue.line += linesBefore;
            return Result::failure(
                QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), decodeIssueMessage(options.encoding, issue)));
        }
        const qsizetype lineFeeds = text.count(u'\n');
        linesBefore += int(lineFeeds);
        columnsBefore = (lineFeeds == 0 ? columnsBefore : 0) + lastLineColumns(text);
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
