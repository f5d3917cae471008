#pragma once

// One voucher of a company opened, browsed, numbered, approved, checked,
// saved and deleted, without a widget: the header (`fincm`, dataset
// "finm_adoq") and its lines (`fincd`, "find_adoq") held in memory until a
// save, as the voucher windows edit them. Its writing part is the one way
// every path stores a voucher (hand entry, the transfer, the opening entry,
// the closing, the depreciation runs): each add, replace and delete is one
// transaction through VoucherWriter, which stores 0 on the unused side.
//
//   quelt::VoucherSession session(db, comp);
//   session.addVoucher(voucher, &renumbered);           // a writer without a window
//
//   session.openLatest();                               // an editor
//   session.lines().append(); ...; session.save(v);

#include "common/result.h"
#include "ledger/voucherwriter.h"
#include "platform/db/dataset.h"

#include <functional>

namespace quelt {

class VoucherSession {
public:
    VoucherSession(qdb::Connection &connection, const QString &comp);

    qdb::Connection &connection() const { return m_connection; }
    const QString &comp() const { return m_comp; }
    qdb::Dataset &header() { return m_header; }
    const qdb::Dataset &header() const { return m_header; }
    qdb::Dataset &lines() { return m_lines; }
    const qdb::Dataset &lines() const { return m_lines; }

    // Reading. Each opens one header with its lines and tells whether a
    // voucher was found; a read that fails is refused with its error.

    /// The first voucher that `where` (after the company) selects in `order`.
    Expected<bool> openWhere(const QString &where, const QVariantList &values, const QString &order);
    /// The voucher `number`.
    Expected<bool> open(const QString &number);
    /// The highest voucher but the opening one.
    Expected<bool> openLatest();
    /// The highest voucher, the opening one included.
    Expected<bool> openHighest();
    /// The voucher before (or after) the shown one by number as text; the
    /// shown one again at either end (then false).
    Expected<bool> browse(bool forward);
    /// A new header filled by `fill`, its lines empty; what it holds now is
    /// no unsaved work (untouchedNew()).
    Result startNew(const std::function<void(qdb::Dataset &header)> &fill);
    /// The lines of the shown voucher read again (the line counter with them).
    Result readLines();

    /// New lines are numbered from 1 again (the lines shown were all removed).
    void restartLineNumbers() { m_lineCounter = 0; }
    /// The shown number; empty when no voucher is shown.
    QString shownNumber() const;
    /// `name` of the shown header; empty when none is shown.
    QString headerText(const char *name) const;
    /// A new voucher not yet stored.
    bool isNew() const;
    /// Header or lines being edited, or lines waiting.
    bool isEdited() const;
    /// A new voucher nobody changed since startNew().
    bool untouchedNew() const;

    /// A new voucher takes the next number of its date.
    Result renumber();
    /// The voucher shown, as the writer takes it; the posted mark of the
    /// opening voucher (`finm_temp`) is none of it.
    Voucher voucher() const;

    /// Hand entry's save: the balance check (lines rounding to nothing go,
    /// amounts rounded, totals), then a new voucher added (renumbered when
    /// its number was taken meanwhile) or a stored one replaced, refused
    /// when another clerk deleted, approved or saved it after it was shown.
    Result save(Voucher &voucher, bool *renumbered = nullptr);
    /// The shown voucher deleted; refused as `shown` says (voucher entry's
    /// window: ShownVoucher::inEntry(), deleted or approved meanwhile).
    Result remove(const ShownVoucher &shown = {});
    /// The approval of the shown voucher written at once (empty texts
    /// withdraw it); refused when it is gone or no longer stored as shown
    /// (another clerk approved, withdrew or saved it meanwhile).
    Result setApproval(const QString &by, const QString &on);

    // The writing part, every writer's way into the voucher store; see
    // VoucherWriter for what each stores.
    Result addVoucher(Voucher &voucher, bool *renumbered = nullptr,
                      const std::function<Result(const QString &number)> &alongside = {});
    Result replaceVoucher(Voucher &voucher, const ShownVoucher &shown = {});
    Result deleteVoucher(const QString &number, const ShownVoucher &shown = {});

private:
    qdb::Connection &m_connection;
    QString m_comp;
    qdb::Dataset m_header;
    qdb::Dataset m_lines;
    int m_lineCounter = 0;
    QVariantList m_newValues; // a new header's values as started
    ShownVoucherRows m_shown; // the stored voucher as read, decided on again by save and approval
};

} // namespace quelt
