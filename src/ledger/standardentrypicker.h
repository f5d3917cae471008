#pragma once

// "rec_samF", "常用分錄": the entries of one kind ("常用" or "調整") in an
// upper list with the lines of the current one below. Voucher entry opens it
// with an amount ("請輸入金額", "載入") to load an entry as voucher lines; the
// entry editors open it without, to move to an entry. Nothing carries over
// from an earlier opening: "離開" and the close box hand back nothing.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

/// The entry chosen and, in amount mode, the amount as typed.
struct ChosenStandardEntry {
    QString number; ///< sam_no
    QString amount; ///< the amount box's text; empty without amount
};

class StandardEntryPicker : public SearchDialog {
public:
    StandardEntryPicker(QWidget *owner, const QString &kind, bool withAmount);

    /// The chosen entry of `kind`; nothing after "離開".
    static std::optional<ChosenStandardEntry> pick(QWidget *owner, const QString &kind);
    /// The same with the amount box: "載入" or a double click hands back the
    /// entry and the amount typed ("0" is refused with "請輸入金額！").
    static std::optional<ChosenStandardEntry> pickWithAmount(QWidget *owner, const QString &kind);

    /// Lists the entries of the kind, the keyword a pattern as typed against
    /// the number and the description.
    void search(const QString &keyword) override;
    /// A double click or "載入": the current entry, unless the amount is
    /// refused; nothing when the list is empty.
    void choose();

    qui::DBGrid *entryGrid() const { return m_entryList->grid(); }
    qui::DBGrid *lineGrid() const { return m_lineList->grid(); }
    qdb::Dataset &entries() { return m_entries; }
    qdb::Dataset &lines() { return m_lines; }
    QLineEdit *amountEdit() const { return m_amountEdit; }
    QPushButton *loadButton() const { return m_loadButton; }
    std::optional<ChosenStandardEntry> choice() const { return m_choice; }

private:
    void showLines();

    QString m_kind;
    bool m_withAmount;
    qdb::Dataset m_entries;
    qdb::Dataset m_lines;
    StripedGrid *m_entryList;
    StripedGrid *m_lineList;
    QLineEdit *m_amountEdit;
    QPushButton *m_loadButton;
    std::optional<ChosenStandardEntry> m_choice;
};
