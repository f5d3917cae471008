#pragma once

// The contact picker ("連絡資料查詢", Name "shatt"): lists one party's
// contact and address rows for a document to take an invoice title, a
// delivery address or a contact person from. "選取" or a double click
// chooses the current row; "離開" leaves without a choice.
//
//   if (const auto row = ContactPicker::pick(this, number, "C", ContactPicker::Mode::Delivery))
//       header.fieldByName("stock_add").setAsString(row->address);

#include <QLabel>
#include <QPushButton>

#include <optional>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

/// A contact or address row as the picker hands it back.
struct PartyContact {
    QString shortName;     // att_sname
    QString name;          // att_name
    QString phone;         // att_tel
    QString address;       // att_add
    QString invoiceNumber; // att_invo
    QString invoiceTitle;  // att_ivname
};

class ContactPicker : public SearchDialog {
public:
    /// What the caller is looking for: an invoice title ("發票"), a delivery
    /// address ("送貨") or a contact ("連絡").
    enum class Mode { Invoice, Delivery, Contact };

    ContactPicker(const QString &partyNo, const QString &partyType, Mode mode, QWidget *owner = nullptr);

    /// Shows a picker modally; the row chosen, or nothing.
    static std::optional<PartyContact> pick(QWidget *owner, const QString &partyNo, const QString &partyType,
                                            Mode mode);
    /// The mode of its stored word ("發票", "送貨", "連絡"); Contact for others.
    static Mode modeOf(const QString &word);

    qdb::Dataset &rows() { return m_rows; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QPushButton *chooseButton() const { return m_chooseButton; }
    std::optional<PartyContact> choice() const { return m_choice; }

    /// Takes the current row as the choice and closes; an empty list gives
    /// an empty choice, as the row the caller then reads is empty.
    void chooseCurrent();
    /// A title click: sorts the rows by that column, descending first.
    void sortByColumn(int column);

private:
    qdb::Dataset m_rows;
    StripedGrid *m_list;
    QPushButton *m_chooseButton;
    std::optional<PartyContact> m_choice;
};
