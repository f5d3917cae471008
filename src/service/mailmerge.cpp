/*
 * Merges one letter per party row and prints files. kMarkers maps each marker to its `custom`
 * column for partyValues. mergeLetters walks the rows, builds each path with letterFileName and
 * calls the office merge. printFiles hands each path to the printer set by setFilePrinter or, when
 * none is set, to the `lp` service.
 */
#include "service/mailmerge.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace quelt::mailmerge {
namespace {

// Marker name, and the `custom` column that fills it.
constexpr std::pair<const char *, const char *> kMarkers[] = {
    {"cus_name", "cus_fname"}, {"cus_add", "cus_add"}, {"cus_tel", "cus_tel1"}, {"cus_att", "cus_att"},
    {"cus_mail", "cus_mail"},  {"cus_fax", "cus_fax"}, {"cus_inv", "cus_inv"},
};

Result printWithService(const QString &path)
{
    // Without an lp executable on the path nothing is started, and the refusal says no printing
    // service is installed.
    const QString lp = QStandardPaths::findExecutable(QStringLiteral("lp"));
    if (lp.isEmpty())
        return Result::refused(QStringLiteral("此電腦沒有安裝列印服務, 無法列印!"));
    QProcess process;
    // "--" ends lp's options, so a path beginning with a dash is taken as a file.
    process.start(lp, {QStringLiteral("--"), path});
    // Each file gets one minute; a timeout, a crash or a nonzero exit is refused, with lp's
    // standard error appended when it wrote any.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString reason = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return Result::refused(QStringLiteral("列印失敗: ") + QDir::toNativeSeparators(path)
                               + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
    }
    return {};
}

FilePrinter &filePrinter()
{
    static FilePrinter printer;
    return printer;
}

} // namespace

qoffice::MergeRecord partyValues(const qdb::Dataset &parties, int row)
{
    qoffice::MergeRecord record;
    for (const auto &[marker, column] : kMarkers)
        record.insert(QString::fromLatin1(marker), parties.valueAt(row, QString::fromLatin1(column)).toString());
    return record;
}

QString letterFileName(const QString &number, const QString &shortName)
{
    return qoffice::safeFileName(number + QLatin1Char('_') + shortName) + QStringLiteral(".docx");
}

Expected<QStringList> mergeLetters(const qdb::Dataset &parties, const QString &templatePath, const QString &folder)
{
    if (templatePath.trimmed().isEmpty())
        return Result::refused(QStringLiteral("WORD 檔案路徑不可以為空!"));
    QDir().mkpath(folder);
    QStringList letters;
    // Rows are 1-based, hence 1 through recordCount. The first merge that fails stops the loop.
    for (int row = 1; row <= parties.recordCount(); ++row) {
        const QString path =
            QDir(folder).filePath(letterFileName(parties.valueAt(row, QStringLiteral("cus_no")).toString(),
                                                 parties.valueAt(row, QStringLiteral("cus_name")).toString()));
        const qoffice::Result merged = qoffice::mergeDocx(templatePath, path, partyValues(parties, row));
        if (!merged)
            return Result::refused(merged.error);
        letters << path;
    }
    return letters;
}

void setFilePrinter(FilePrinter printer)
{
    filePrinter() = std::move(printer);
}

Result printFiles(const QStringList &paths)
{
    // An empty std::function tests false, so after setFilePrinter({}) the service printer is used.
    // The first refused file stops the files after it.
    const FilePrinter &print = filePrinter() ? filePrinter() : FilePrinter(printWithService);
    for (const QString &path : paths) {
        if (Result printed = print(path); !printed)
            return printed;
    }
    return {};
}

} // namespace quelt::mailmerge
