#pragma once

// The transfer-in picker ("轉單轉入", Name "tranrec2"): the open part of
// earlier documents - customer orders, processing orders and consignments
// into a sale, purchase orders, subcontract orders and consignments-in into
// a purchase receipt, consignments into their returns, processing and
// production orders into a production receipt. Each listed line shows its
// remaining quantity (`item_q2`): what saved lines citing its document took
// of the same product, colour and size is taken from the document's lines
// of that product in line order, and only lines with something left are
// listed.
//
//   const QList<SourceLine> lines = TransferInPicker::pick(this, "銷貨", party);
//
// The caller's kind decides the source kinds offered, whether the party is
// fixed and the column titles; both dates start on today and the query
// runs at once.

#include <QMap>

#include "documents/sourcelinepicker.h"

namespace quelt {

/// One source line for the allocation of what was taken.
struct RemainingInput {
    QString key;         // document, product, colour and size
    double quantity = 0; // item_q
};

/// The remaining quantity of each line: the quantity taken of a key
/// (`taken`) is taken from the lines of that key in their order, each up
/// to its own quantity. Two lines of 5 and 3 with 4 taken leave 1 and 3.
std::vector<double> allocateRemaining(const std::vector<RemainingInput> &lines, QMap<QString, double> taken);

/// The key allocateRemaining() groups by.
QString remainingKey(const QString &stockNo, const QString &itemNo, const QString &colour, const QString &size);

} // namespace quelt

class TransferInPicker : public SourceLinePicker {
public:
    /// `callerKind`: "銷貨", "進貨", "歸還", "託售歸還" or "入庫"; `party`:
    /// the caller's party code (empty: none).
    TransferInPicker(const QString &callerKind, const QString &party, QWidget *owner = nullptr);

    /// Shows the picker modally: the ticked lines (each with its remaining
    /// quantity) after "轉入", none after "離開".
    static QList<SourceLine> pick(QWidget *owner, const QString &callerKind, const QString &party);

    /// A change of the source kind (the query waits for "查詢").
    void sourceKindChanged();

protected:
    void linesRead() override;

private:
    void setTitles(const char *quantity, const char *remaining);
    void lockParty(bool locked);

    QString m_callerKind;
    QString m_party;
};
