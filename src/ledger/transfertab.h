#pragma once

// One tab of the voucher transfer window: the kind choice "單據別", the
// buttons "載入" (load the records of the kind and date range), "拋轉"
// (transfer every listed record without voucher number), "刪除" (drop the
// row from the list; nothing is deleted), "清除傳票編號" (empty the record's
// voucher number; the voucher stays) and "調閱傳票" (open the row's voucher
// in voucher entry), the account edits of the fixed-line tabs and the list.
// Transfer and clear work on the kind the list was loaded with, whatever the
// choice shows meanwhile.

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "ledger/vouchertransfer.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"

#include <functional>
#include <vector>

class DateRangeField;
class StripedGrid;

class TransferTab : public QWidget {
public:
    /// `listName` names the list's dataset; `choices` fill "單據別", the
    /// first chosen.
    TransferTab(const QString &listName, const QStringList &choices, const DateRangeField *dates, QWidget *parent);

    /// The transfer of a choice (the repair tab has one per choice).
    std::function<quelt::VoucherTransfer &(const QString &choice)> transferOf;
    /// The list's columns for a choice.
    std::function<std::vector<qui::GridColumn>(const QString &choice)> columnsOf;
    /// Runs before a transfer: the window hands the typed accounts over.
    std::function<void()> beforeTransfer;
    /// The lists of the choices read different tables: choosing another
    /// kind closes the list.
    bool choicesReadOtherTables = false;

    QComboBox *kindBox() const { return m_kindBox; }
    qdb::Dataset &list() { return m_list; }
    qui::DBGrid *grid() const;
    QPushButton *loadButton() const { return m_loadButton; }
    QPushButton *transferButton() const { return m_transferButton; }
    QPushButton *dropButton() const { return m_dropButton; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *openVoucherButton() const { return m_openVoucherButton; }

    /// Adds an account edit labelled `label` holding `code`.
    QLineEdit *addAccountEdit(const QString &label, const QString &code, const QString &objectName);
    /// Shows the columns of the kind chosen.
    void showColumns();
    /// The window's rights: "拋轉" writes vouchers under the add right,
    /// "清除傳票編號" under the delete right; without one its button is off
    /// and the action writes nothing.
    void setWriteRights(bool mayTransfer, bool mayClear);
    void updateButtons();

private:
    void kindChosen();
    void load();
    void transfer();
    void dropRow();
    void clearVoucherNumber();
    void openVoucher();
    QString shownVoucher() const;

    qdb::Dataset m_list;
    const DateRangeField *m_dates;
    QString m_loadedChoice; ///< empty until loaded
    bool m_mayTransfer = false;
    bool m_mayClear = false;
    QComboBox *m_kindBox = nullptr;
    QHBoxLayout *m_accountRow = nullptr;
    StripedGrid *m_grid = nullptr;
    QPushButton *m_loadButton = nullptr;
    QPushButton *m_transferButton = nullptr;
    QPushButton *m_dropButton = nullptr;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_openVoucherButton = nullptr;
};
