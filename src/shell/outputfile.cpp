/*
 * Puts exports in a temp folder under the program folder. Each file is written to a hidden part
 * file and renamed onto its target only after the writer succeeds and the part exists.
 * writeOutputFile makes an OutputBatch, hands the writer the part path, checks the part, then
 * commits. The batch's destructor removes any part not renamed, so every early return cleans up.
 * exportOutputFile wraps this in a wait cursor and either reports the refusal or says the export
 * is done and has the system tools open the file.
 */
#include "shell/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

#include "common/globals.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/systools.h"

namespace quelt {

QString outputFolder()
{
    // Before main_app_path is set it is empty, and the folder is taken from the current directory
    // instead.
    const QString program = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    QString folder = QDir(program).filePath(QStringLiteral("temp"));
    QDir().mkpath(folder);
    return folder;
}

QString outputFilePath(const QString &fileName)
{
    return QDir(outputFolder()).filePath(fileName);
}

QString exportFilePathFor(const QString &title, const QString &extension)
{
    QString name = title.trimmed();
    // Replaces backslash, slash, colon, star, question mark, quote, angle brackets, bar and any
    // whitespace, so the title "A/B C" becomes "A_B_C".
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|\s])"));
    name.replace(unsafe, QStringLiteral("_"));
    // A title that is empty after trimming gets a fixed name, so the file name never starts with
    // "_".
    if (name.isEmpty())
        name = QStringLiteral("匯出檔案");
    const QString stamp = qsys::now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    return outputFilePath(QStringLiteral("%1_%2.%3").arg(name, stamp, extension));
}

QString exportDoneText(const QString &path)
{
    // The file opens in its program after OK: said, so that the program
    // taking the keyboard a moment later surprises no one.
    return QStringLiteral("轉檔完成!\n%1\n按確定後開啟此檔案。").arg(QDir::toNativeSeparators(path));
}

OutputBatch::~OutputBatch()
{
    for (const auto &[part, target] : m_files)
        QFile::remove(part);
}

QString OutputBatch::partPath(const QString &target)
{
    const QFileInfo info(target);
    QDir().mkpath(info.absolutePath());
    // Hidden, and with the target's extension: some writers choose the
    // format by it.
    QString part = info.absoluteDir().filePath(QStringLiteral(".part-") + info.fileName());
    // Any part left by an earlier failed run is removed first, so the writer always starts with no
    // file.
    QFile::remove(part);
    m_files.append({part, target});
    return part;
}

Result OutputBatch::commit()
{
    // Parts are renamed in the order they were added. On the first failure that part is removed
    // and the rest stay listed, so the destructor removes them and their targets keep their old
    // content.
    while (!m_files.isEmpty()) {
        const auto [part, target] = m_files.takeFirst();
        // A rename onto an existing file replaces it in one step.
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(QFile::encodeName(part).toStdString()),
                                std::filesystem::path(QFile::encodeName(target).toStdString()), error);
        if (error) {
            QFile::remove(part);
            return Result::refused(QStringLiteral("檔案無法寫入: %1").arg(QDir::toNativeSeparators(target)));
        }
    }
    return {};
}

Result writeOutputFile(const QString &target, const std::function<Result(const QString &partPath)> &write)
{
    OutputBatch batch;
    const QString part = batch.partPath(target);
    if (Result written = write(part); !written)
        return written;
    // A writer that reports success but creates no part is refused here, before any rename is
    // tried.
    if (!QFileInfo::exists(part))
        return Result::refused(QStringLiteral("檔案無法寫入: %1").arg(QDir::toNativeSeparators(target)));
    return batch.commit();
}

bool exportOutputFile(const QString &target, const std::function<Result(const QString &partPath)> &write,
                      const ExportNotice &notice)
{
    Result result;
    {
        // The block ends the wait cursor before any message box shows.
        qui::WaitCursor wait;
        result = writeOutputFile(target, write);
    }
    if (!result) {
        qui::messageBox(result.message(), notice.errorCaption, QMessageBox::Critical);
        return false;
    }
    if (notice.sayDone)
        qui::messageBox(exportDoneText(target), QStringLiteral("資料輸出發送"), QMessageBox::Information);
    sysToolHooks().openDocument(target);
    return true;
}

} // namespace quelt
