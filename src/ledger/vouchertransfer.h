#pragma once

// The voucher transfer without a window: business records of one family
// (trade documents, settlements, repair charges, ...) listed for a date
// range and turned into vouchers, one per record that has no voucher number
// yet, the number written back onto the record.
//
// Each record is one transaction through the voucher writer: its number is
// taken under the numbering lock and tested until free, header and lines are
// written and the number goes onto the record; a record that fails is rolled
// back whole, the run stops there and names it, and the records before it
// stay transferred. A voucher is written as its rules make it: the run tells
// afterwards which of its vouchers do not balance or have no line.
//
//   TradeDocumentFamily family(db, comp);          // tradedocumentvouchers.h
//   VoucherTransfer transfer(db, family, comp);
//   transfer.load(list, QStringLiteral("銷貨"), from, to);
//   const TransferOutcome done = transfer.run(list, QStringLiteral("銷貨"), user);

#include "common/result.h"
#include "ledger/voucherwriter.h"
#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace quelt {

/// One family of records: where its records live, how a listed record is
/// named and how it becomes a voucher. Families read what a run needs once,
/// in prepare().
class TransferFamily {
public:
    virtual ~TransferFamily() = default;

    /// The source table (`stock_m`) and its date column (`stock_date`).
    virtual QString table() const = 0;
    virtual QString dateColumn() const = 0;
    /// The record's key columns besides `comp` (`stock_type`, `stock_no`).
    virtual QStringList keyColumns() const = 0;
    /// The load's condition for the kind chosen (" and stock_type = ?") and
    /// its bound values.
    virtual QString kindCondition() const = 0;
    virtual QVariantList kindValues(const QString &choice) const = 0;
    /// The list's order.
    virtual QString listOrder() const = 0;
    /// Reads the rules and look-ups of a run over the kind chosen.
    virtual Result prepare(const QString &choice) = 0;
    /// Refuses a listed record that cannot make a voucher (the run stops
    /// there and names it); done by default.
    virtual Result checkRecord(const qdb::Dataset &record) const
    {
        Q_UNUSED(record);
        return Result();
    }
    /// The voucher of the listed record the list stands on, without number.
    virtual Voucher voucherFor(const qdb::Dataset &record) const = 0;
    /// How messages name a listed record ("銷貨 R1130501001").
    virtual QString recordName(const qdb::Dataset &record) const = 0;
};

/// Sets a transfer voucher's header totals: per side the number of lines
/// with an amount above 0 and the sum of their local amounts.
void sumTransferTotals(Voucher &voucher);

/// What a run did.
struct TransferOutcome {
    /// Refused when a record failed: the message names it; the vouchers
    /// listed below were written before it.
    Result result;
    QStringList written;      ///< voucher numbers, in list order
    QStringList unbalanced;   ///< written vouchers whose sides differ
    QStringList withoutLines; ///< written vouchers without any line

    /// "拋轉完畢!" (or the refusal) followed by the vouchers to look at.
    QString message() const;
};

class VoucherTransfer {
public:
    VoucherTransfer(qdb::Connection &connection, TransferFamily &family, const QString &comp);

    /// Opens `list` on the records of the kind chosen dated from `from` up
    /// to `to` ("yyyy/mm/dd"; an empty one leaves that end open), whether
    /// transferred or not. The list is never written back.
    Result load(qdb::Dataset &list, const QString &choice, const QString &from, const QString &to);

    /// Turns every listed record without voucher number into a voucher,
    /// from the first row to the last; each written number goes onto the
    /// list row too. `user` is stamped as the voucher's writer.
    TransferOutcome run(qdb::Dataset &list, const QString &choice, const QString &user);

    /// Empties the voucher number of the record the list stands on; the
    /// voucher itself stays.
    Result clearVoucherNumber(const qdb::Dataset &list);

    /// Runs inside each record's transaction after its writes (tests fail a
    /// record here).
    std::function<Result(const QString &number)> afterWrite;

private:
    Result writeBack(const qdb::Dataset &record, const QString &number);

    qdb::Connection &m_connection;
    TransferFamily &m_family;
    QString m_comp;
};

} // namespace quelt
