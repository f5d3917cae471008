#pragma once

// The base of the windows over a voucher whose number is fixed by its role
// (a year's closing voucher, the opening voucher): a voucher session's
// header and lines on the voucher editor base, the account picker on
// `find_acc`, a typed account filling `find_name` and `find_acct`, whole
// totals in the footer and an amount taken only while the other side is 0.
// The windows write through their rules units (yearendclosing.h,
// openingentry.h), which go through the session's writing part; nothing is
// stored until "存檔". A voucher whose `finm_temp` is "lock" is neither saved
// nor deleted, and its lines are read-only.

#include "ledger/vouchereditorwindow.h"
#include "ledger/vouchersession.h"

class FixedVoucherWindow : public VoucherEditorWindow {
public:
    QString shownNumber() const override { return m_session.shownNumber(); }
    /// The voucher shown is stored (not a new one).
    bool isStored() const;
    /// `finm_temp` holds "lock".
    bool isLocked() const;
    /// The voucher on screen as the writer takes it.
    quelt::Voucher voucherFromScreen();

protected:
    /// `title` heads the window; `departmentColumn` and `numberColumn` add
    /// the lines' `find_dep` and `find_sn` to the grid.
    FixedVoucherWindow(const QString &name, const QString &title, bool numberColumn, bool departmentColumn,
                       QWidget *owner);

    /// The number of the voucher the window keeps now.
    virtual QString voucherNumber() const = 0;
    /// The values of a new voucher of that number.
    virtual quelt::Voucher newVoucher() const = 0;
    /// The kind's write of the voucher (after the line edited is posted),
    /// refused as `shown` says.
    virtual quelt::Result writeVoucher(quelt::Voucher &voucher, const quelt::ShownVoucher &shown) = 0;
    /// What a save or delete decides again on the stored header: the voucher
    /// shown stored must still be there, and a "lock" another clerk set
    /// meanwhile refuses it with lockedRefusal().
    quelt::ShownVoucher shownVoucher() const { return {isStored(), false, lockedRefusal()}; }
    /// The refusal of a voucher locked meanwhile; none (not decided again)
    /// when nothing but this window's own kind locks it.
    virtual QString lockedRefusal() const { return {}; }

    /// The row of the window's own buttons above the lines.
    QHBoxLayout *buttonRow() const { return m_buttonRow; }
    /// A read-only box showing `field` of the header.
    qui::DBEdit *readOnlyEdit(const QString &field);
    /// The header's fields from `row` of headerLayout(): `dateLabel` with
    /// `dateControl` and "傳票編號" with the number ("numberEdit"), then
    /// `userLabel` with who entered the voucher and when.
    void addVoucherFields(int row, const QString &dateLabel, QWidget *dateControl, const QString &userLabel);

    /// Reads the stored voucher of voucherNumber(), or starts a new one.
    void showVoucher();
    /// Replaces the lines on screen (pending until "存檔") by `lines`.
    void replaceLines(const std::vector<quelt::VoucherLine> &lines);
    /// Appends `lines` after those on screen.
    void appendLines(const std::vector<quelt::VoucherLine> &lines);
    /// Posts an edited line; false when it was refused.
    bool postEditedLine();
    QString headerText(const char *field) const { return m_session.headerText(field); }
    quelt::VoucherSession &session() { return m_session; }

    Offers offers() const override;
    bool isNewRecord() const override { return m_session.isNew(); }
    bool isApproved() const override { return isLocked(); }
    bool untouchedNew() const override { return m_session.untouchedNew(); }
    bool showNumber(const QString &number) override;
    void showDefault() override { showVoucher(); }
    bool showNeighbour(bool) override { return false; }
    quelt::Result storeApproval(const QString &, const QString &) override { return {}; }
    std::optional<QString> writeRecord() override;
    quelt::Result removeRecord() override { return m_session.remove(shownVoucher()); }
    void putPickedAccount(const QString &code) override;
    bool linesLocked() const override { return isLocked(); }
    void updateOwnActions() override;

private:
    void setUpLineRules();
    bool typeAmount(qdb::Field &amount, const QString &text, const char *otherSide);

    quelt::VoucherSession m_session;
    QHBoxLayout *m_buttonRow;
};
