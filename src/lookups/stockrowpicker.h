#pragma once

// The frame of the small stock pickers (batches "checkstock2", serials
// "checkstock3"): a hint, one list, "選取" beside "離開". A double click or
// "選取" chooses the current row; "離開" and the close box leave without a
// choice. Each sets its hand-over result to "Y" or "N".

#include <QLabel>
#include <QPushButton>

#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class StockRowPicker : public SearchDialog {
public:
    qui::DBGrid *grid() const { return m_list->grid(); }
    QPushButton *chooseButton() const { return m_chooseButton; }
    bool chosen() const { return m_chosen; }

    /// "選取" and a double click.
    void choose();
    /// "離開".
    void leave() override;

protected:
    /// `result` is the picker's hand-over variable ("Y" after a choice).
    StockRowPicker(QWidget *owner, const QString &name, const QString &title, const QString &hint, QString &result);
    void reject() override;

private:
    QLabel *m_hint;
    StripedGrid *m_list;
    QPushButton *m_chooseButton;
    QString &m_result;
    bool m_chosen = false;
};
