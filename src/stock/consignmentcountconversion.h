#pragma once

// A reviewed consignment count sheet turned into trade documents, without a
// window. The differences (`item_q6`) become a sale to the customer with the
// consignment return of the same quantities ("寄賣盤點": "銷貨" + "歸還"), or
// a purchase from the supplier with its consignment-in return ("託售盤點":
// "進貨" + "託售歸還"); the counted quantities (`item_q5`) become a return
// marked "寄賣結清" / "託售結清" that closes the consignment.
//
//   const auto done = quelt::stock::convertCount(db, kind, sheetNumber, CountConversionWay::Differences);
//   if (!done) quelt::dataError(done.message());
//   else tell(done->message());
//
// Each way runs in one transaction: every document it writes is saved
// through a DocumentSession (numbered under the numbering lock), or none.
// The sheet's products are held as an editor's save holds them: one deleted
// since the sheet was made refuses the conversion
// ("資料已被其他使用者刪除，請重新查詢！"); its party and warehouse are named
// as the sheet gives them.

#include "common/result.h"
#include "platform/db/connection.h"
#include "stock/consignmentcount.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quelt {
class DocumentSession;
}

namespace quelt::stock {

/// The two buttons of a reviewed sheet.
enum class CountConversionWay {
    Differences, ///< "盤點轉銷貨" ("盤點轉進貨"): `item_q6` as a sale (purchase) and a return
    Returns,     ///< "盤存轉歸還": `item_q5` as a closing return
};

/// One document a way writes.
struct CountConversionStep {
    QString targetKind;        ///< the kind written: "銷貨", "歸還", "進貨" or "託售歸還"
    QString sourceMark;        ///< `srec_type` of its lines: the sheet's kind or its closing mark
    int sign = 1;              ///< `stock_num` and `stock_acct` of a line, and the header's `acct_style`
    bool takesCounted = false; ///< `item_q5` (a closing return) instead of `item_q6`
};

/// The documents a way writes on a sheet of `kind`, in order.
std::vector<CountConversionStep> countConversionSteps(const CountKind &kind, CountConversionWay way);

/// The mark a way's documents carry in `srec_type`: the sheet's kind for the
/// differences, "寄賣結清" or "託售結清" for the closing return.
QString countConversionMark(const CountKind &kind, CountConversionWay way);

/// What a document stores as sum, tax and total (through the amount
/// pattern) for lines adding up to `linesTotal`, computed in single
/// precision: "外加" tax = total x rate; "內含" tax = total - total / (1 +
/// rate) and sum = total / (1 + rate); any other tax kind no tax.
struct CountConversionTotals {
    double sum = 0;
    double tax = 0;
    double total = 0;
};
CountConversionTotals countConversionTotals(float linesTotal, const QString &taxKind, float rate,
                                            const QString &amountPattern);

struct ConvertedDocument {
    QString kind;
    QString number;
};

/// The outcome of a conversion that was not refused.
struct CountConversion {
    std::vector<ConvertedDocument> written;
    /// The sheet was converted this way before (lines of these documents
    /// cite it, in the order they are written): nothing was written.
    std::vector<ConvertedDocument> earlier;
    bool convertedBefore() const { return !earlier.empty(); }
    /// "拋轉完成! 單號:" with the documents written, else "已經拋轉過,
    /// 單號:" with the earlier ones, each as kind-number ("銷貨-R1130517001").
    QString message() const;
};

struct CountConversionOptions {
    /// Inside the transaction after each document's writes (tests make one
    /// fail there); the session is the document's.
    std::function<Result(const DocumentSession &)> afterDocument;
};

/// Converts the stored sheet `number` of `kind` of the logged-in company.
/// Refused when the sheet is not stored or not reviewed, and with
/// "沒有差異無法產生領料單!" when the quantities taken add up to 0 or none is
/// above 0; a failed write leaves nothing written.
Expected<CountConversion> convertCount(qdb::Connection &db, const CountKind &kind, const QString &number,
                                       CountConversionWay way, const CountConversionOptions &options = {});

} // namespace quelt::stock
