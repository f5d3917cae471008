#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

struct zip;

namespace qoffice::detail {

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
    /// The member's bytes; false when it is missing or unreadable.
    bool read(const QString &name, QByteArray *data) const;

private:
    zip *m_zip = nullptr;
};

/// Writes `target` as a copy of the zip `source` with the given members
/// replaced or added and the listed ones removed. The target appears whole
/// or not at all.
bool rewriteZip(const QString &source, const QString &target, const QMap<QString, QByteArray> &replaced,
                const QSet<QString> &removed, QString *error);

} // namespace qoffice::detail
