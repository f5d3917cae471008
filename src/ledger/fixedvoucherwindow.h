#pragma once

// The base of the windows over a voucher whose number is fixed by its role
// (a year's closing voucher, the opening voucher): its header (`fincm`) and
// lines (`fincd`) read into datasets and edited in memory, a grid of lines
// with the account picker on `find_acc`, the totals, and the rules of a
// typed account (name and `find_acct` filled) and amount. The windows write
// through their rules units (yearendclosing.h, openingentry.h), which go
// through VoucherWriter; nothing is stored until "存檔". A voucher whose
// `finm_temp` is "lock" is neither saved nor deleted.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "ledger/vouchertotalsbar.h"
#include "ledger/voucherwriter.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class FixedVoucherWindow : public RecordWindow {
public:
    qdb::Dataset &header() { return m_header; }
    qdb::Dataset &lines() { return m_lines; }
    qui::DBGrid *lineGrid() const { return m_lineGrid->grid(); }
    QLabel *debitTotalLabel() const { return m_totals->debitLabel(); }
    QLabel *creditTotalLabel() const { return m_totals->creditLabel(); }

    /// The voucher shown is stored (not a new one).
    bool isStored() const;
    /// `finm_temp` holds "lock".
    bool isLocked() const;
    /// Header or lines edited, or lines waiting.
    bool isEdited() const;
    /// Edits waiting; a new voucher nobody touched is no unsaved work.
    bool hasUnsavedChanges() const override;
    /// "取消": the stored voucher read again (a new one when there is none).
    void cancelEdits() override;
    void previousRecord() override {}
    void nextRecord() override {}
    void updateActions() override;

    /// The account picker's choice on the current line (a new line when there is none).
    void pickAccountForLine();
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

    /// The grid above the lines where a window puts its header fields.
    QGridLayout *headerLayout() const { return m_headerLayout; }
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
    QString headerText(const char *field) const;

private:
    void readLines();
    void setUpLineRules();
    void showTotals();
    bool typeAmount(qdb::Field &amount, const QString &text, const char *otherSide);
    bool untouchedNewVoucher() const;

    qdb::Dataset m_header;
    qdb::Dataset m_lines;
    int m_lineCounter = 0;
    QVariantList m_newVoucherValues;
    QGridLayout *m_headerLayout;
    QHBoxLayout *m_buttonRow;
    StripedGrid *m_lineGrid = nullptr;
    VoucherTotalsBar *m_totals;
};
