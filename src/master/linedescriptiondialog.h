#pragma once

// The line descriptions ("產品描述") of one product within one document
// (`stock_itemspec`, keyed by the document kind and number and the
// product). Rows are typed in the grid and kept in memory until "存檔",
// which drops rows without text, numbers the rest "01", "02", ... and
// writes them in one transaction. "載入產品描述" appends the product's own
// description lines. "離開" asks first while a row is being typed.

#include <QPushButton>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class LineDescriptionDialog : public SearchDialog {
public:
    explicit LineDescriptionDialog(QWidget *owner = nullptr);

    /// Edits the descriptions of a product on a document; the hand-over
    /// variables are set for it and `main_stock_no` is emptied afterwards.
    static void editDescriptions(QWidget *owner, const QString &stockType, const QString &stockNo,
                                 const QString &itemNo);

    qdb::Dataset &lines() { return m_lines; }
    qui::DBGrid *lineGrid() const { return m_frame->grid(); }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *loadButton() const { return m_loadButton; }

    void addLine();
    void deleteLine();
    void save();
    void loadProductDescriptions();
    void leave() override;

protected:
    void reject() override;

private:
    qdb::Dataset m_lines;
    StripedGrid *m_frame;
    QPushButton *m_addButton, *m_deleteButton, *m_saveButton, *m_loadButton;
    QString m_stockType, m_stockNo, m_itemNo;
};
