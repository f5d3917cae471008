#pragma once

// The page "進度查詢" of a manufacturing order without a window: what is
// still to deliver or receive back ("未交貨查詢"), to requisition
// ("未領料查詢") and to receive into stock ("未入庫查詢"). Nothing is
// stored; every figure is the order's own quantity per product less the
// lines of the following kind that cite the order (`srec_type` its kind,
// `srec_no` its number), summed per product number only, so a line whose
// name was edited still counts.

#include "common/result.h"
#include "platform/db/connection.h"

#include <QString>

#include <vector>

namespace quelt::manufacturing {

enum class Progress {
    Undelivered,     ///< ordered less the sales ("代工") or purchases ("託工") citing the order
    Unrequisitioned, ///< the components of every line less the requisitions ("領料")
    NotReceived,     ///< ordered less the production receipts ("入庫")
};

struct ProgressRow {
    QString itemNo;
    QString itemName; ///< the first line's (or component's) name of the product
    double outstanding = 0;
};

/// The kind of the citing lines: "銷貨" / "進貨" for delivery, "領料",
/// "入庫"; empty for a delivery of a kind that has none ("製令").
QString followingKind(const QString &orderKind, Progress query);
/// The follow-up kind the line history is asked with ("" for delivery).
QString followUpKind(Progress query);
/// Title of the outstanding column.
QString outstandingTitle(Progress query);

/// One row per product of the order `number` of `orderKind`, in the order
/// the products first appear (line or component order).
Expected<std::vector<ProgressRow>> progress(qdb::Connection &connection, const QString &comp, const QString &orderKind,
                                            const QString &number, Progress query);

} // namespace quelt::manufacturing
