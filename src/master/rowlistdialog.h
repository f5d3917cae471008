#pragma once

// The base of the dialogs that keep one short list of a document typed in
// a grid (its attached files, a product's line descriptions): "新增",
// "刪除" and "存檔" along the top, then the dialog's own buttons. Rows stay
// in memory until "存檔", which makes them ready (numbering, thinning) and
// writes them in one transaction; a refused write keeps them as typed. A
// dialog that names its list's key (heldKey) writes it only while it is
// stored as the dialog read it: another clerk's save meanwhile refuses the
// write in the changed-meanwhile words and the dialog shows the stored
// list. "離開" (and Escape) asks first while a row is being typed.

#include <QHBoxLayout>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class RowListDialog : public SearchDialog {
public:
    qdb::Dataset &rows() { return m_rows; }
    qui::DBGrid *rowGrid() const { return m_frame->grid(); }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *saveButton() const { return m_saveButton; }

    /// "新增": a row typed so far is kept first.
    void addRow();
    /// "刪除": the current row goes from the list (from the table at "存檔").
    void deleteRow();
    /// "存檔"; false when it was refused or the write failed.
    bool save();
    void leave() override;

protected:
    /// `rowsName` names the dataset, `frameName` the grid's frame.
    RowListDialog(QWidget *owner, const QString &rowsName, const QString &frameName);

    /// Places one of the dialog's own buttons after those before it.
    void addOwnButton(QPushButton *button);
    /// Readies the rows for writing, all of them posted.
    virtual void prepareRows() = 0;
    /// The last word before the write, after prepareRows: false refuses
    /// it (the dialog has said why) and nothing is written.
    virtual bool mayWrite() { return true; }
    /// The table and key the whole list is kept under (a renumbered list):
    /// "存檔" holds it and writes only while the list is stored as read.
    /// Empty: each row is written by its own key as it stands.
    virtual QStringList heldKey() const { return {}; }

    /// Escape and the close box leave.
    void reject() override;
    /// Closes the dialog as rejected, without asking (what leave() ends in).
    void closeUnasked() { QDialog::reject(); }

private:
    qdb::Dataset m_rows;
    StripedGrid *m_frame;
    QHBoxLayout *m_buttons;
    QPushButton *m_addButton, *m_deleteButton, *m_saveButton;
};
