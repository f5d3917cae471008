#pragma once

// The bank picker ("往來銀行", Name "rec_bankF"): the one way a window lets
// the user choose one of the company's bank accounts. It opens on all of
// them; "搜尋" lists the accounts whose number or name matches the keyword
// as a pattern, as typed ("%01%" finds every number or name holding 01, "01"
// only an exact one; an empty box lists them all), in number order; "選取",
// a double click or Enter on a row chooses it and closes:
//
//   if (const auto bank = BankAccountPicker::pick(this))
//       m_batch.fieldByName("dep_bank").setAsString(bank->number);

#include <QPushButton>

#include <optional>

#include "platform/db/dataset.h"
#include "receivables/bankrules.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class BankAccountPicker final : public SearchDialog {
public:
    explicit BankAccountPicker(QWidget *owner = nullptr);

    /// Shows a picker modally; the account picked, or nothing.
    static std::optional<BankAccount> pick(QWidget *owner);

    qdb::Dataset &accounts() { return m_accounts; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QPushButton *chooseButton() const { return m_chooseButton; }
    std::optional<BankAccount> choice() const { return m_choice; }

    void search(const QString &keyword) override;
    /// Takes the current row as the choice and closes; an empty or unread
    /// list closes without one.
    void chooseCurrent();

private:
    qdb::Dataset m_accounts;
    StripedGrid *m_list;
    QPushButton *m_chooseButton;
    std::optional<BankAccount> m_choice;
};
