#pragma once

// The base of the windows that edit a voucher or one of its kin (voucher
// entry, the standard and adjusting entries, the opening and closing
// vouchers): one header over its lines, both held in memory until "存檔".
// It owns what every kind does alike: the title, the line grid with the
// account picker on its account column, a line added with a picked account
// and a line removed, the debit and credit footer (kinds over `fincd`),
// the voucher date with its message "輸入格式錯誤", the toolbar's rule,
// stepping, cancel, approval, save and delete with "確定要刪除嗎?", and the
// leave question ("尚未存檔確定要離開嗎?" while header or lines hold work;
// a new record nobody touched is none).
//
// A kind binds its datasets with bindRecord() in its constructor (a voucher
// session's, or its own) and fills in the hooks below; nothing virtual is
// called before the kind's constructor body runs.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "common/result.h"
#include "master/datefield.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

#include <functional>
#include <vector>

class VoucherTotalsBar;

class VoucherEditorWindow : public RecordWindow {
public:
    qdb::Dataset &header() { return *m_header; }
    qdb::Dataset &lines() { return *m_lines; }
    qui::DBGrid *lineGrid() const { return m_lineGrid ? m_lineGrid->grid() : nullptr; }
    /// The lines' "新增" and "刪除" (null until the lines page is made).
    QPushButton *addLineButton() const { return m_addLineButton; }
    QPushButton *removeLineButton() const { return m_removeLineButton; }
    QLabel *debitTotalLabel() const;
    QLabel *creditTotalLabel() const;

    /// The number shown; empty when none is (or a new record has none yet).
    virtual QString shownNumber() const = 0;
    /// Header or lines (or another bound dataset) edited, or rows waiting.
    bool isEdited() const;
    /// Edits waiting; a new record nobody touched is no unsaved work.
    bool hasUnsavedChanges() const override;

    /// "存檔": the kind's checks and write; afterwards the saved record is shown.
    void save() override;
    /// "刪除": asked first; then the kind's removal.
    void deleteRecord() override;
    /// "取消" and "重讀": the shown record read again; a new one never saved
    /// goes and the record shown before it returns.
    void cancelEdits() override;
    void reload() override { cancelEdits(); }
    void previousRecord() override { step(false); }
    void nextRecord() override { step(true); }
    void approve() override;
    void withdrawApproval() override;
    void updateActions() override;

    /// The account picker's choice on the current line (a new line when there is none).
    void pickAccountForLine();
    /// The lines' "新增": a new line with a picked account.
    void addLineWithAccount();
    /// The lines' "刪除".
    void removeLine();

protected:
    /// `name` is the registered Name, `title` heads the window.
    VoucherEditorWindow(const QString &name, const QString &title, QWidget *owner);

    /// What the toolbar offers for a kind.
    struct Offers {
        bool add = true;                ///< "新增"
        bool print = false;             ///< "列印" on a stored record
        bool step = true;               ///< "前筆", "後筆"
        bool stepFromNew = true;        ///< stepping also from a new record
        bool approval = true;           ///< "審核", "解瑣"
        bool freshLineNeedsRow = false; ///< the picker's line needs a row already
    };

    /// The header and lines the window edits, and further datasets whose
    /// edits count as the record's (a schedule); call once in the constructor.
    void bindRecord(qdb::Dataset &header, qdb::Dataset &lines, std::vector<qdb::Dataset *> more = {});
    /// The frame under the title: the header fields' grid, then `body`
    /// (the line grid, or pages holding it), then the footer when asked.
    QGridLayout *headerLayout() const { return m_headerLayout; }
    QVBoxLayout *frameLayout() const { return m_frame; }
    /// The line grid over lines() on `parent`, its account column `accountField`
    /// with the picker; `otherButton` serves the other pick buttons.
    StripedGrid *makeLineGrid(QWidget *parent, const QString &accountField, const std::vector<qui::GridColumn> &columns,
                              const std::function<void(const QString &field)> &otherButton = {});
    /// The account column (with the picker's button) and its read-only name column.
    static std::vector<qui::GridColumn> accountColumns(const QString &accountField, const QString &nameField,
                                                       int nameWidth);
    /// The page "分錄明細" on `pages`: `first`, the lines' "新增" and "刪除",
    /// then the line grid.
    void addLinesPage(QTabWidget *pages, const std::vector<QPushButton *> &first = {});
    /// The debit and credit footer under the lines (kinds over `fincd`).
    void addTotalsFooter();
    /// The footer's totals of the header by `mask`.
    void showTotals(const QString &mask);
    /// A date box on `field` of the header; a wrong date is told "輸入格式錯誤".
    DateField *makeDateField(const QString &field);
    /// The edit mask of a typed account code.
    static QString accountMask() { return QStringLiteral("9999-999;0;_"); }
    /// A button named `objectName` with `caption`.
    QPushButton *makeButton(const QString &caption, const QString &objectName, QWidget *parent);
    /// The typed account rule of the account field: refused with its
    /// message under `caption`, else `put` puts the code on the line.
    /// `mask` is the field's edit mask (none when empty).
    void ruleTypedAccount(const QString &accountField, const QString &caption,
                          const std::function<void(const QString &code)> &put, const QString &mask = {});

    // What each kind fills in.
    virtual Offers offers() const { return {}; }
    /// A new record not yet stored is shown.
    virtual bool isNewRecord() const = 0;
    /// The shown record's approval (or lock) stops save and delete.
    virtual bool isApproved() const = 0;
    /// A new record nobody changed since it was started.
    virtual bool untouchedNew() const = 0;
    /// Shows `number`; false (nothing shown) when it does not exist.
    virtual bool showNumber(const QString &number) = 0;
    /// What the window shows when the record it showed is gone.
    virtual void showDefault() = 0;
    /// The record before or after the shown one; false when there is none.
    virtual bool showNeighbour(bool forward) = 0;
    /// Writes the approval (empty texts withdraw it).
    virtual quelt::Result storeApproval(const QString &by, const QString &on) = 0;
    /// The kind's checks and write of the shown record; the number saved.
    virtual std::optional<QString> writeRecord() = 0;
    /// Refuses the removal of the shown record before the question.
    virtual quelt::Result checkRemovable() const { return {}; }
    /// Removes the shown record.
    virtual quelt::Result removeRecord() = 0;
    /// Shows what follows the removal of `number`.
    virtual void showAfterRemoval(const QString &number)
    {
        Q_UNUSED(number);
        showDefault();
    }
    /// Puts a picked account on the current line.
    virtual void putPickedAccount(const QString &code) = 0;
    /// The picker and the account field are locked (a locked voucher).
    virtual bool linesLocked() const { return false; }
    /// The kind's own controls follow the state (after the toolbar).
    virtual void updateOwnActions() {}

    /// Tells a refused write. One refused because another clerk changed,
    /// approved or deleted the record after it was shown shows it as it is
    /// stored now (the edits go); any other keeps the edits.
    void tellRefusedWrite(const quelt::Result &refusal);
    /// Remembers the shown number before a new record starts, for "取消".
    void rememberNumberBeforeNew();
    /// Appends a line after posting the edited one; false when that was refused.
    bool appendLine();

private:
    void step(bool forward);
    void writeApproval(const QString &by, const QString &on);

    qdb::Dataset *m_header = nullptr;
    qdb::Dataset *m_lines = nullptr;
    std::vector<qdb::Dataset *> m_bound;
    QString m_numberBeforeNew;
    QGridLayout *m_headerLayout;
    QVBoxLayout *m_frame;
    StripedGrid *m_lineGrid = nullptr;
    QPushButton *m_addLineButton = nullptr;
    QPushButton *m_removeLineButton = nullptr;
    VoucherTotalsBar *m_totals = nullptr;
};
