#pragma once

// The line descriptions ("產品描述") of one product within one document
// (`stock_itemspec`, keyed by the document kind and number and the
// product). Rows are typed in the grid and kept in memory until "存檔",
// which drops rows without text, numbers the rest "01", "02", ... and
// writes them in one transaction. "載入產品描述" appends the product's own
// description lines. "離開" asks first while a row is being typed.

#include "master/rowlistdialog.h"

class LineDescriptionDialog : public RowListDialog {
public:
    explicit LineDescriptionDialog(QWidget *owner = nullptr);

    /// Edits the descriptions of a product on a document; the hand-over
    /// variables are set for it and `main_stock_no` is emptied afterwards.
    static void editDescriptions(QWidget *owner, const QString &stockType, const QString &stockNo,
                                 const QString &itemNo);

    qdb::Dataset &lines() { return rows(); }
    qui::DBGrid *lineGrid() const { return rowGrid(); }
    QPushButton *loadButton() const { return m_loadButton; }

    void loadProductDescriptions();

protected:
    void prepareRows() override;
    QStringList heldKey() const override;

private:
    QPushButton *m_loadButton;
    QString m_stockType, m_stockNo, m_itemNo;
};
