#pragma once

#include "platform/office/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qoffice {

/// The values of one record for a merge, by marker name: "cus_name" fills
/// the marker <#cus_name>. Names are matched without regard to case; a
/// value with line breaks becomes several lines.
using MergeRecord = QHash<QString, QString>;

/// Writes `outputPath` as a copy of the .docx template with every marker of
/// the record replaced, in the body, headers, footers and notes. Markers may
/// be split over several runs of text, as word processors store them after
/// editing. Markers the record does not name are left as they are.
Result mergeDocx(const QString &templatePath, const QString &outputPath, const MergeRecord &record);

/// Writes one document holding a filled copy of the template's body for
/// each record, each starting on a new page (headers and footers take the
/// first record). `progress` is told of each record and may stop the merge.
Result mergeDocxRecords(const QString &templatePath, const QString &outputPath, const QList<MergeRecord> &records,
                        const Progress &progress = {});

/// The text of a .docx body, one line per paragraph.
Result docxText(const QString &path, QString *text);

/// The marker names (without "<#" and ">") that a .docx still holds, in
/// its body, headers, footers and notes.
Result docxMarkers(const QString &path, QStringList *names);

/// A file name made from free text (a party's short name): characters that
/// file systems refuse become "_", and an empty result becomes "_".
QString safeFileName(const QString &name);

} // namespace qoffice
