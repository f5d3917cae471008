#pragma once

// "票據選取" (Name "rec_cheF"): the cheques a processing batch may take,
// filtered by the batch's kind, date, starting status, currency and bank
// handed in as a header (quelt::cheque::offeredChequesSql). A click toggles
// a row, "全部選取" selects all, "選取後離開" leaves with the selection
// (refused silently while nothing is selected); "離開" leaves with the rows
// selected so far:
//
//   for (const BatchLine &line : ChequePicker::pick(this, header)) ...

#include <vector>

#include "platform/db/dataset.h"
#include "receivables/chequerules.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class QPushButton;

class ChequePicker final : public SearchDialog {
public:
    ChequePicker(QWidget *owner, const quelt::cheque::BatchHeader &filter);

    /// Shows a picker modally; the cheques selected, in list order.
    static std::vector<quelt::cheque::BatchLine> pick(QWidget *owner, const quelt::cheque::BatchHeader &filter);

    void search(const QString &keyword) override;
    /// "選取後離開".
    void chooseAndLeave();
    /// The selected rows, in list order.
    std::vector<quelt::cheque::BatchLine> selection() const;

    qdb::Dataset &cheques() { return m_cheques; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QPushButton *selectAllButton() const { return m_selectAll; }
    QPushButton *chooseButton() const { return m_choose; }

private:
    quelt::cheque::BatchHeader m_filter;
    mutable qdb::Dataset m_cheques;
    StripedGrid *m_list;
    QPushButton *m_selectAll, *m_choose;
};
