#include "platform/office/zipfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <vector>

namespace qoffice::detail {

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

ZipReader::~ZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipReader::open(const QString &path, QString *error)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        if (error)
            *error = zipErrorText(code);
        return false;
    }
    return true;
}

bool ZipReader::contains(const QString &name) const
{
    return m_zip && zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

QStringList ZipReader::names() const
{
    QStringList list;
    if (!m_zip)
        return list;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (const char *name = zip_get_name(m_zip, zip_uint64_t(i), 0))
            list.append(QString::fromUtf8(name));
    }
    return list;
}

ZipReader::ReadStatus ZipReader::read(const QString &name, QByteArray *data, qint64 limit) const
{
    data->clear();
    const ReadStatus status = stream(name, limit, [data, limit](QByteArrayView chunk) {
        if (data->isEmpty())
            data->reserve(qsizetype(qMin<qint64>(limit, 64 * 1024)));
        data->append(chunk);
        return true;
    });
    if (status != ReadStatus::Ok)
        data->clear();
    return status;
}

ZipReader::ReadStatus ZipReader::stream(const QString &name, qint64 limit,
                                        const std::function<bool(QByteArrayView)> &take) const
{
    if (!m_zip)
        return ReadStatus::Missing;
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index = zip_name_locate(m_zip, utf8.constData(), 0);
    if (index < 0)
        return ReadStatus::Missing;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0)
        return ReadStatus::Damaged;
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit))
        return ReadStatus::TooLarge;
    zip_file_t *file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        return ReadStatus::Damaged;
    // The declared size is checked above; the count below is what holds the
    // limit, since a forged archive may understate it.
    std::vector<char> chunk(size_t(256) * 1024);
    qint64 inflated = 0;
    bool stopped = false;
    ReadStatus status = ReadStatus::Ok;
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk.data(), chunk.size());
        if (got < 0) {
            status = ReadStatus::Damaged;
            break;
        }
        if (got == 0)
            break;
        inflated += got;
        if (inflated > limit) {
            status = ReadStatus::TooLarge;
            break;
        }
        if (!take(QByteArrayView(chunk.data(), qsizetype(got)))) {
            stopped = true;
            break;
        }
    }
    zip_fclose(file);
    if (status == ReadStatus::Ok && !stopped && (st.valid & ZIP_STAT_SIZE) && inflated != qint64(st.size))
        status = ReadStatus::Damaged;
    return status;
}

QString ZipReader::reason(ReadStatus status, const QString &name, qint64 limit)
{
    switch (status) {
    case ReadStatus::Ok:
        return {};
    case ReadStatus::Missing:
        return QStringLiteral("檔案缺少 %1").arg(name);
    case ReadStatus::TooLarge:
        return QStringLiteral("%1 解壓縮後超過 %2 MB，檔案可能損壞或遭竄改").arg(name).arg(limit / kMegabyte);
    case ReadStatus::Damaged:
        break;
    }
    return QStringLiteral("%1 內容損壞").arg(name);
}

bool rewriteZip(const QString &source, const QString &target, const QMap<QString, QByteArray> &replaced,
                const QSet<QString> &removed, QString *error)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        if (error)
            *error = QStringLiteral("無法複製範本 %1").arg(QFileInfo(source).fileName());
        return false;
    }
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    int code = 0;
    zip *archive = zip_open(QFile::encodeName(part).constData(), 0, &code);
    if (!archive) {
        if (error)
            *error = zipErrorText(code);
        QFile::remove(part);
        return false;
    }
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        zip_discard(archive);
        QFile::remove(part);
        return false;
    };
    for (const QString &name : removed) {
        const zip_int64_t index = zip_name_locate(archive, name.toUtf8().constData(), 0);
        if (index >= 0 && zip_delete(archive, zip_uint64_t(index)) != 0)
            return fail(QString::fromUtf8(zip_strerror(archive)));
    }
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it) {
        // The buffers live in `replaced` until zip_close has read them.
        zip_source_t *src = zip_source_buffer(archive, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        if (!src)
            return fail(QString::fromUtf8(zip_strerror(archive)));
        if (zip_file_add(archive, it.key().toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            return fail(QString::fromUtf8(zip_strerror(archive)));
        }
    }
    if (zip_close(archive) != 0) {
        const QString message = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        QFile::remove(part);
        if (error)
            *error = message;
        return false;
    }
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        if (error)
            *error = QStringLiteral("無法寫入檔案 %1").arg(QFileInfo(target).fileName());
        return false;
    }
    return true;
}

} // namespace qoffice::detail
