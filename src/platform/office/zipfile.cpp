/*
 * Reads zip members under inflate-size limits and rewrites an archive, through a zip library
 * loaded at run time. A ZipReader holds one archive handle opened read-only by open(). Until
 * open() succeeds, contains, names, read and stream return nothing or Missing, and the destructor
 * discards the handle. read() collects the chunks that stream() hands over, so both keep one
 * bound: a declared size over the limit is refused first, the inflated count is checked chunk by
 * chunk, and at the end it must equal the declared size. rewriteZip edits a ".part" copy beside
 * the target and renames it over the target only after the library has written it.
 */
#include "platform/office/zipfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/office/officelibraries.h"

#include <vector>

namespace qoffice::detail {

namespace {

// Turns an error code from a failed open into text. The zip_error_t is initialised and finalised
// around the strerror call, and the text is copied into the QString before errorFini runs.
QString zipErrorText(const ZipLibrary &lib, int code)
{
    zip_error_t error;
    lib.errorInitWithCode(&error, code);
    QString text = QString::fromUtf8(lib.errorStrerror(&error));
    lib.errorFini(&error);
    return text;
}

// Every handle was made by the loaded library.
const ZipLibrary &loaded()
{
    // This dereferences without a null check. Every caller reaches it only while m_zip is set, and
    // open() sets m_zip only after get() returned a library.
    return *ZipLibrary::get();
}

} // namespace

ZipReader::~ZipReader()
{
    // discard releases the handle without writing anything back.
    if (m_zip)
        loaded().discard(m_zip);
}

bool ZipReader::open(const QString &path, QString *error)
{
    const ZipLibrary *lib = ZipLibrary::get();
    if (!lib) {
        if (error)
            *error = ZipLibrary::missingText();
        return false;
    }
    int code = 0;
    // encodeName gives the path in the local file-name encoding that the C call expects; on
    // failure `code` receives the library's error code.
    m_zip = lib->open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        if (error)
            *error = zipErrorText(*lib, code);
        return false;
    }
    return true;
}

bool ZipReader::contains(const QString &name) const
{
    // The name is looked up as UTF-8 with flags 0; a reader that is not open contains nothing.
    return m_zip && loaded().nameLocate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

QStringList ZipReader::names() const
{
    QStringList list;
    if (!m_zip)
        return list;
    const ZipLibrary &lib = loaded();
    const zip_int64_t count = lib.numEntries(m_zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // An index whose name the library cannot give is skipped, so the list may be shorter than
        // the entry count.
        if (const char *name = lib.name(m_zip, zip_uint64_t(i), 0))
            list.append(QString::fromUtf8(name));
    }
    return list;
}

ZipReader::ReadStatus ZipReader::read(const QString &name, QByteArray *data, qint64 limit) const
{
    data->clear();
    const ReadStatus status = stream(name, limit, [data, limit](QByteArrayView chunk) {
        // The reservation is capped so a large limit does not preallocate it: a 16 MB limit
        // reserves 64 KB, and a 1000-byte limit reserves 1000 bytes.
        if (data->isEmpty())
            data->reserve(qsizetype(qMin<qint64>(limit, 64 * 1024)));
        data->append(chunk);
        return true;
    });
    // Partial bytes from a TooLarge or Damaged stream are dropped, so the caller gets either the
    // whole member or nothing.
    if (status != ReadStatus::Ok)
        data->clear();
    return status;
}

ZipReader::ReadStatus ZipReader::stream(const QString &name, qint64 limit,
                                        const std::function<bool(QByteArrayView)> &take) const
{
    if (!m_zip)
        return ReadStatus::Missing;
    const ZipLibrary &lib = loaded();
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t index = lib.nameLocate(m_zip, utf8.constData(), 0);
    if (index < 0)
        return ReadStatus::Missing;
    zip_stat_t st;
    lib.statInit(&st);
    if (lib.statIndex(m_zip, zip_uint64_t(index), 0, &st) != 0)
        return ReadStatus::Damaged;
    // This check applies only when the declared size is marked valid: with a 16 MB limit, a
    // declared 20 MB is refused before any byte inflates.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(limit))
        return ReadStatus::TooLarge;
    zip_file_t *file = lib.fopenIndex(m_zip, zip_uint64_t(index), 0);
    if (!file)
        return ReadStatus::Damaged;
    // The declared size is checked above; the count below is what holds the
    // limit, since a forged archive may understate it.
    std::vector<char> chunk(size_t(256) * 1024);
    qint64 inflated = 0;
    bool stopped = false;
    ReadStatus status = ReadStatus::Ok;
    for (;;) {
        const zip_int64_t got = lib.fread(file, chunk.data(), chunk.size());
        if (got < 0) {
            status = ReadStatus::Damaged;
            break;
        }
        if (got == 0)
            break;
        inflated += got;
        // A count equal to the limit still passes; a member declaring 1 KB that inflates past 256
        // MB stops at the first chunk that crosses the limit.
        if (inflated > limit) {
            status = ReadStatus::TooLarge;
            break;
        }
        if (!take(QByteArrayView(chunk.data(), qsizetype(got)))) {
            stopped = true;
            break;
        }
    }
    // The file is closed on every path after it was opened, including a stop requested by `take`.
    lib.fclose(file);
    // After a complete read, a count above or below the declared size means the archive is
    // Damaged. The comparison is skipped when `take` stopped early, because not every byte was
    // read.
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
        // Integer division: kWorksheetLimit reports as 256.
        return QStringLiteral("%1 解壓縮後超過 %2 MB，檔案可能損壞或遭竄改").arg(name).arg(limit / kMegabyte);
    case ReadStatus::Damaged:
        break;
    }
    return QStringLiteral("%1 內容損壞").arg(name);
}

bool rewriteZip(const QString &source, const QString &target, const QMap<QString, QByteArray> &replaced,
                const QSet<QString> &removed, QString *error)
{
    const ZipLibrary *lib = ZipLibrary::get();
    if (!lib) {
        if (error)
            *error = ZipLibrary::missingText();
        return false;
    }
    const QString part = target + QStringLiteral(".part");
    // A leftover ".part" from an earlier run is removed first, because QFile::copy does not
    // overwrite an existing file.
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        if (error)
            *error = QStringLiteral("無法複製範本 %1").arg(QFileInfo(source).fileName());
        return false;
    }
    // The copy gets owner read/write whatever mode the source had, so the library can replace it
    // on close.
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    int code = 0;
    // Flags 0 open the existing archive for changes, which are staged until close.
    zip *archive = lib->open(QFile::encodeName(part).constData(), 0, &code);
    if (!archive) {
        if (error)
            *error = zipErrorText(*lib, code);
        QFile::remove(part);
        return false;
    }
    // This abandons every staged change with discard and deletes the partial copy.
    auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        lib->discard(archive);
        QFile::remove(part);
        return false;
    };
    // Names absent from the archive are skipped. Removals come before additions, so a name in both
    // sets ends up holding its replaced bytes.
    for (const QString &name : removed) {
        const zip_int64_t index = lib->nameLocate(archive, name.toUtf8().constData(), 0);
        if (index >= 0 && lib->remove(archive, zip_uint64_t(index)) != 0)
            return fail(QString::fromUtf8(lib->errorText(archive)));
    }
    for (auto it = replaced.cbegin(); it != replaced.cend(); ++it) {
        // The buffers live in `replaced` until zip_close has read them.
        zip_source_t *src = lib->sourceBuffer(archive, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        if (!src)
            return fail(QString::fromUtf8(lib->errorText(archive)));
        // Overwrite replaces an existing member of that name. When the add fails, the archive did
        // not take the source, so it is freed here.
        if (lib->fileAdd(archive, it.key().toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            lib->sourceFree(src);
            return fail(QString::fromUtf8(lib->errorText(archive)));
        }
    }
    // close writes the archive. On failure the handle is still open, so the error text is read
    // before discard.
    if (lib->close(archive) != 0) {
        const QString message = QString::fromUtf8(lib->errorText(archive));
        lib->discard(archive);
        QFile::remove(part);
        if (error)
            *error = message;
        return false;
    }
    // QFile::rename does not replace an existing file, so the old target is removed first.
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
