#pragma once

// Rules of the product tools that need no window: the EAN-13 check digit,
// fitting a picture into its frame, the loop check of bills of materials,
// copying products, the document families of a product's lines, and the
// consignment tracking figures.

#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "common/result.h"
#include "master/pickedrows.h"
#include "platform/db/connection.h"

#include <optional>
#include <vector>

namespace quelt {

// --- EAN-13

/// The check digit (0-9) of twelve digits; -1 when `digits` is not twelve
/// digits 0-9.
int ean13CheckDigit(const QString &digits);

/// What "產生條碼檢查碼" does with the typed number.
struct Ean13Outcome {
    enum Kind { Unchanged, NotDigits, Completed } kind = Unchanged;
    QString number; // the thirteen digits when Completed
};
/// Twelve characters after trimming: digits get their check digit, anything
/// else among them is NotDigits; another length leaves the number Unchanged.
Ean13Outcome completeEan13(const QString &typed);

/// The message shown when the twelve characters are not all digits.
inline const QString kBarcodeInputError = QStringLiteral("\n\r條碼輸入有誤!請重新檢查資料是否正確!");

// --- pictures

/// Where a picture is drawn in a square frame of `frame` pixels: scaled up
/// or down to fit with its proportions kept, centred. A zero side counts as
/// scale 1. Roundings go to the nearest pixel, a half to the even one;
/// `singlePrecision` computes the scale in 32-bit floats.
QRect fitPicture(QSize picture, int frame, bool singlePrecision = false);
/// The same in a frame of any shape: the smaller of the two scales.
QRect fitPicture(QSize picture, QSize frame, bool singlePrecision = false);

// --- bills of materials

/// True when `component` may not go into the bill of `parent`: it is the
/// parent itself, or the parent is already among its components at any
/// depth (so the parent would contain itself). `ok` is false (and the answer
/// true) when the bills could not be read.
bool componentWouldLoop(qdb::Connection &conn, const QString &comp, const QString &parent, const QString &component,
                        bool *ok = nullptr);

/// What adding picked products to a bill came to.
struct ComponentsAdded {
    bool readFailed = false;  // the bills could not be read (conn.lastError()); the rest was not added
    bool loopRefused = false; // a product was left out because the bill would loop
};
/// "新增子件": appends each picked product `components` (rows of
/// `item_bom`) lacks as a component of `parent`, quantity 1 and cost at the
/// company's price decimals, after asking componentWouldLoop. The parent
/// itself is left out silently; any other loop sets loopRefused.
ComponentsAdded addPickedComponents(qdb::Connection &conn, const QString &comp, const QString &parent,
                                    const QList<PickedProduct> &picked, qdb::Dataset &components);

// --- copies

/// "單筆拷貝": the product row `from` as a new product `to` of the same
/// company (every column but the manufacturing cost; change date today).
/// Refused when the target is empty or taken, or the source is missing.
Result copyProduct(qdb::Connection &conn, const QString &comp, const QString &from, const QString &to);

/// "多筆拷貝": the products of `fromComp` numbered within first..last (an
/// empty end is open) that `toComp` lacks, into `toComp`; existing products
/// are never changed. One transaction; `copied` tells how many were added.
Result copyProductsFromCompany(qdb::Connection &conn, const QString &fromComp, const QString &toComp,
                               const QString &first, const QString &last, int *copied = nullptr);

// --- a product's document lines

/// The families of the transactions page, in the order offered.
QStringList lineFamilies();
/// The kind condition (" and (...)") of a family; empty for any other text.
QString lineFamilyCondition(const QString &family);

// --- consignment tracking

enum class ConsignmentSide { Out, In }; // 寄賣 to customers, 託售 from suppliers

/// "寄賣" is Out, "託售" is In; any other text is Out.
ConsignmentSide consignmentSide(const QString &text);

struct TrackingFigures {
    QString party, name;
    double consigned = 0; // F01
    double returned = 0;  // F02, less the count corrections
    double settled = 0;   // F03 sold (Out) or bought (In)
    double remaining = 0; // F04
};

/// The figures of one product per party of the side, parties in number order.
std::vector<TrackingFigures> consignmentFigures(qdb::Connection &conn, const QString &comp, const QString &itemNo,
                                                ConsignmentSide side, bool *ok = nullptr);

/// Replaces this login's tracking rows of `report1` with `figures`, in one
/// transaction; `owner` is (company, user, computer), as quelt::loginOwnerValues().
Result writeTrackingRows(qdb::Connection &conn, const QVariantList &owner, const std::vector<TrackingFigures> &figures);

/// Inside a save's transaction, the stored list prices (`item_p0`) of the
/// products `read` names held and set against the ones read: refused as
/// gone meanwhile when a product is no longer stored, as changed when its
/// list price differs.
Result holdListPricesAsRead(qdb::Connection &connection, const QString &comp, const QHash<QString, double> &read);

/// The `type` of the tracking rows in `report1`.
inline const QString kTrackingType = QStringLiteral("貨品追蹤");

} // namespace quelt
