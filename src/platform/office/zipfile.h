#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct zip;

namespace qoffice::detail {

// What a member may inflate to, by what the readers need of it: a forged
// archive of a few hundred KB can inflate to gigabytes.
constexpr qint64 kMegabyte = qint64(1024) * 1024;
constexpr qint64 kSmallPartLimit = 16 * kMegabyte;    // workbook, relations, styles
constexpr qint64 kDocumentPartLimit = 64 * kMegabyte; // document body, headers, notes
constexpr qint64 kSharedStringsLimit = 128 * kMegabyte;
constexpr qint64 kWorksheetLimit = 256 * kMegabyte;
// A worksheet read streaming holds one row, not the sheet: only a bound
// against a forged archive that inflates without end.
constexpr qint64 kStreamedWorksheetLimit = 4096 * kMegabyte;

/// Reads the members of a zip file (the container of .xlsx and .docx).
class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    bool open(const QString &path, QString *error);
    bool contains(const QString &name) const;
    QStringList names() const;
    enum class ReadStatus { Ok, Missing, TooLarge, Damaged };
    /// The member's bytes, refused when it would inflate past `limit` bytes:
    /// its declared size is checked first and the bytes are counted while
    /// they inflate, since a forged archive may understate them.
    ReadStatus read(const QString &name, QByteArray *data, qint64 limit) const;
    /// The member's bytes handed to `take` chunk by chunk as they inflate,
    /// never held whole; refused as read() refuses. `take` returns false to
    /// stop (the status is then Ok).
    ReadStatus stream(const QString &name, qint64 limit, const std::function<bool(QByteArrayView)> &take) const;
    /// The reason of a failed read in the user's words, naming the member.
    static QString reason(ReadStatus status, const QString &name, qint64 limit);

private:
    zip *m_zip = nullptr;
};

/// Writes `target` as a copy of the zip `source` with the given members
/// replaced or added and the listed ones removed. The target appears whole
/// or not at all.
bool rewriteZip(const QString &source, const QString &target, const QMap<QString, QByteArray> &replaced,
                const QSet<QString> &removed, QString *error);

} // namespace qoffice::detail
