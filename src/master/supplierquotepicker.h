#pragma once

// The supplier-quote choice ("供應商查詢"): the quotes of one product in one
// unit (`shsup_item_no`, `shsup_item_ps`), oldest first. The quotes can be
// corrected in the list and a changed row is written when it is left. A
// double click closes; every way out (the close box and "離開" too) keeps the
// current row, which is the caller's choice when the list has one.
// "搜尋" looks for the keyword in the supplier's number and name, the remark
// and the currency of the same product's quotes in that unit.

#include <QLabel>

#include "master/pickedrows.h"
#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

#include <optional>

extern QString shsup_item_no;
extern QString shsup_item_ps;

class SupplierQuotePicker : public SearchDialog {
public:
    explicit SupplierQuotePicker(QWidget *owner = nullptr);

    /// Shows the quotes of a product in a unit; the current quote when the
    /// list has one, however the dialog was left.
    static std::optional<PickedQuote> pick(QWidget *owner, const QString &itemNo, const QString &unit);
    std::optional<PickedQuote> choice() const;

    qdb::Dataset &quoteList() { return m_quotes; }
    qui::DBGrid *listGrid() const { return m_frame->grid(); }

    void search(const QString &keyword) override;
    void leave() override;
    void choose();

protected:
    void reject() override;

private:
    /// A row still being typed is written as the list is left.
    void postPending();

    qdb::Dataset m_quotes;
    QLabel *m_hint;
    StripedGrid *m_frame;
};
