#pragma once

// The one place exports and printed files are written to disk: the output
// folder (temp/ in the program folder, emptied when the program ends), and a
// write that only ever leaves complete files there. A file is written beside
// its target under a hidden name and renamed onto it once whole, so a failed
// or interrupted export leaves the earlier file as it was; "轉檔完成!" is said,
// and the file opened, only after the rename.

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

#include "common/result.h"

namespace quelt {

/// The output folder: temp/ in the program folder (the current folder while
/// that is not known), made when missing.
QString outputFolder();

/// `fileName` in the output folder.
QString outputFilePath(const QString &fileName);

/// An export's own file in the output folder: `title` (with the characters
/// a file name cannot hold replaced by "_") and the time to the second, with
/// `extension`: "庫存現量表_20261213-153000.xlsx". Exports of other
/// windows, or of one window at other times, never overwrite each other.
QString exportFilePathFor(const QString &title, const QString &extension);

/// What an export says once its file is written: "轉檔完成!", where, and
/// that the file opens after OK.
QString exportDoneText(const QString &path);

/// Files of one export: each target is written under a part path beside it;
/// commit() renames them all onto their targets. Parts not committed are
/// removed when the batch goes.
class OutputBatch {
public:
    OutputBatch() = default;
    OutputBatch(const OutputBatch &) = delete;
    OutputBatch &operator=(const OutputBatch &) = delete;
    ~OutputBatch();

    /// The path to write `target` under until commit().
    QString partPath(const QString &target);
    /// Renames every written part onto its target.
    Result commit();

private:
    QList<QPair<QString, QString>> m_files; // part, target
};

/// Writes `target` through `write`, which is handed the part path to write
/// to, and renames the part onto the target when `write` succeeded.
Result writeOutputFile(const QString &target, const std::function<Result(const QString &partPath)> &write);

/// What an export window says and does around writeOutputFile.
struct ExportNotice {
    bool sayDone = true; // "轉檔完成!" and the file's path once it is there
    QString errorCaption = QStringLiteral("資料錯誤");
};

/// writeOutputFile under a wait cursor; a refusal is shown with its reason,
/// else the export is said done (when asked) and the file opened.
bool exportOutputFile(const QString &target, const std::function<Result(const QString &partPath)> &write,
                      const ExportNotice &notice = {});

} // namespace quelt
