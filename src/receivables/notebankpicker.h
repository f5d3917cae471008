#pragma once

// "票面銀行" (Name "nb_recF"): a drawee bank of the shared directory
// (`not_bank`), listed whole at once, found by a part of its number or name
// and narrowed by its type; "選取", a double click or Enter on a row
// chooses it:
//
//   if (const auto bank = NoteBankPicker::pick(this)) ...

#include <QComboBox>
#include <QPushButton>

#include <optional>

#include "platform/db/dataset.h"
#include "receivables/chequerules.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

class NoteBankPicker final : public SearchDialog {
public:
    explicit NoteBankPicker(QWidget *owner = nullptr);

    /// Shows a picker modally; the bank picked, or nothing.
    static std::optional<quelt::cheque::DraweeBank> pick(QWidget *owner);

    void search(const QString &keyword) override;
    /// Takes the current row and closes; an empty or unread list closes without one.
    void chooseCurrent();

    QComboBox *typeBox() const { return m_typeBox; }
    QPushButton *chooseButton() const { return m_chooseButton; }
    qdb::Dataset &banks() { return m_banks; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    std::optional<quelt::cheque::DraweeBank> choice() const { return m_choice; }

private:
    qdb::Dataset m_banks;
    QComboBox *m_typeBox;
    StripedGrid *m_list;
    QPushButton *m_chooseButton;
    std::optional<quelt::cheque::DraweeBank> m_choice;
};
