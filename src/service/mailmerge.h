#pragma once

// The word mail merge ("custoword"): one .docx letter per listed party from
// a template, the seven markers <#cus_name>, <#cus_add>, <#cus_tel>,
// <#cus_att>, <#cus_mail>, <#cus_fax> and <#cus_inv> replaced by the
// party's full name, address, telephone, contact, e-mail, fax and tax
// number (any case, every occurrence, also split over formatting runs), and
// the letters of one merge sent to the printing service.

#include <QString>
#include <QStringList>

#include <functional>

#include "common/result.h"
#include "platform/db/dataset.h"
#include "platform/office/docxmerge.h"

namespace quelt::mailmerge {

/// The markers' values of the party in row `row` (1-based) of `parties`,
/// a list with the columns of `custom`; an empty column gives an empty text.
qoffice::MergeRecord partyValues(const qdb::Dataset &parties, int row);

/// The letter's file name: party number and short name, made safe as a
/// file name, so parties sharing a short name get files of their own.
QString letterFileName(const QString &number, const QString &shortName);

/// Writes a letter per listed party into `folder` (replacing a letter of
/// the same name) and gives their paths in list order. Refused with
/// "WORD 檔案路徑不可以為空!" for an empty template path, and with the
/// office layer's reason when a letter cannot be written (the letters
/// written before it stay).
Expected<QStringList> mergeLetters(const qdb::Dataset &parties, const QString &templatePath, const QString &folder);

/// Hands one file to the printing service.
using FilePrinter = std::function<Result(const QString &path)>;
/// Tests put their own printer here; an empty one restores the service.
void setFilePrinter(FilePrinter printer);

/// Prints the files in order through the printing service (`lp`); refused
/// with a message when none is installed or a file was not taken.
Result printFiles(const QStringList &paths);

} // namespace quelt::mailmerge
