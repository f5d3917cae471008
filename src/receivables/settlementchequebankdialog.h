#pragma once

// "票面銀行" of a settlement (Name "rec_bankcheF"): the drawee bank of each
// cheque of one settlement (`acct_check` of its number and side), chosen
// among the company's bank accounts; a number that is no account of the
// company is ignored and the cell keeps its bank. "存檔" writes the rows,
// "離開" leaves what was not saved.
//
//   SettlementChequeBankDialog::run(this, number, side);

#include <QDialog>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "shell/stripedgrid.h"

class SettlementChequeBankDialog final : public QDialog {
public:
    SettlementChequeBankDialog(QWidget *owner, const QString &settlement, const QString &side);

    static void run(QWidget *owner, const QString &settlement, const QString &side);

    /// "存檔".
    void save();

    qdb::Dataset &cheques() { return m_cheques; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QPushButton *saveButton() const { return m_saveButton; }

private:
    qdb::Dataset m_cheques;
    StripedGrid *m_list;
    QPushButton *m_saveButton, *m_leaveButton;
};
