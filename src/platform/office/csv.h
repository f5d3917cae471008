#pragma once

#include "platform/office/result.h"
#include "platform/office/textcodec.h"

#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qoffice {

/// How a comma-separated file is written and read.
struct CsvOptions {
    Encoding encoding = Encoding::Utf8;
    QChar separator = u',';
    /// A byte-order mark at the start of a UTF-8 file, so that spreadsheet
    /// programs take it for UTF-8 rather than the local code page.
    bool byteOrderMark = true;
    QString lineEnd = QStringLiteral("\r\n");
    /// A separator after the last value of each line too, the shape of the
    /// older exports; off by default.
    bool trailingSeparator = false;
};

/// One line of values, each quoted when it holds the separator, a quote, a
/// line break or leading/trailing blanks; quotes inside are doubled.
QString csvLine(const QStringList &values, const CsvOptions &options = {});

/// Splits text into records, honouring quoted values (which may hold
/// separators, doubled quotes and line breaks). An empty last line is not a
/// record. A quote still open at the end of the text would swallow every
/// record after it: `unterminatedLine`, when given, receives the 1-based
/// line where that quote opened (0 when every quote closed).
QList<QStringList> parseCsv(const QString &text, QChar separator = u',', int *unterminatedLine = nullptr);

/// Writes a comma-separated file line by line; the file replaces an older
/// one only when `commit` succeeds, so a failed or stopped export leaves the
/// earlier file as it was.
class CsvWriter {
public:
    explicit CsvWriter(const QString &path, const CsvOptions &options = {});
    ~CsvWriter();
    bool open();
    void writeRow(const QStringList &values);
    /// Finishes the file. False with `error()` set when it could not be
    /// written.
    bool commit();
    /// Drops what was written; an older file stays.
    void discard();
    QString error() const { return m_error; }
    /// Characters that the encoding lacks and that were written as '?'.
    int unmappable() const { return m_unmappable; }
    QString firstUnmappable() const { return m_firstUnmappable; }

private:
    std::unique_ptr<QSaveFile> m_file;
    CsvOptions m_options;
    QString m_path;
    QString m_error;
    int m_unmappable = 0;
    QString m_firstUnmappable;
};

/// Writes a header line and the rows; `progress` is told of each row and
/// may stop the export. Characters the encoding lacks are written as "?"
/// and named in the result's warning.
Result writeCsv(const QString &path, const QStringList &header, const QList<QStringList> &rows,
                const CsvOptions &options = {}, const Progress &progress = {});

/// The size of each read of eachCsvRecord.
constexpr qint64 kCsvBlockSize = qint64(1) << 20;

/// Reads a comma-separated file a block of `blockSize` bytes at a time
/// (tests make it small), handing each record to `take` as soon as it ends
/// (false stops the read); memory holds about one block and the record being
/// read, however long its lines (but for a Big5 stretch of more than a block
/// without an ASCII byte, which waits whole). Undecodable bytes or a quote left open fail
/// the read with their place, after the records before them were handed over:
/// a caller that stores them keeps nothing unless the whole read succeeds.
Result eachCsvRecord(const QString &path, const CsvOptions &options,
                     const std::function<bool(QStringList &&record)> &take, qint64 blockSize = kCsvBlockSize);

/// Reads a whole comma-separated file; `rows` is left as it was when the
/// read fails.
Result readCsv(const QString &path, QList<QStringList> *rows, const CsvOptions &options = {});

/// Reads a text file as lines (CR LF or LF), decoded before it is split.
Result readTextLines(const QString &path, Encoding encoding, QStringList *lines);

/// Cuts a record whose every field is followed by `separator` ("A|12|x|")
/// into its fields. Text after the last separator counts as one more field.
QStringList splitTerminated(const QString &line, QChar separator);

/// "無法開啟檔案" with the file and the reason.
QString openFailedMessage(const QString &path, const QString &reason);

} // namespace qoffice
