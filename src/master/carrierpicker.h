#pragma once

// The carrier picker ("貨運行查詢", Name "expressdb"): search the company's
// carriers by any of their columns; a double click on a row chooses it and
// closes. pick() returns the choice, or nothing when the picker was left:
//
//   if (const auto carrier = CarrierPicker::pick(this))
//       m_header.fieldByName("drive_comp").setAsString(carrier->company);

#include <QLabel>

#include <optional>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

/// A carrier as the picker hands it back.
struct Carrier {
    QString company; // drive_comp
    QString driver;  // drive_name
    QString phone;   // drive_tel
};

class CarrierPicker : public SearchDialog {
public:
    explicit CarrierPicker(QWidget *owner = nullptr);

    /// Shows a picker modally; the carrier picked, or nothing.
    static std::optional<Carrier> pick(QWidget *owner);

    /// The carriers found by the last search.
    qdb::Dataset &carriers() { return m_carriers; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QLabel *hint() const { return m_hint; }
    std::optional<Carrier> choice() const { return m_choice; }

    void search(const QString &keyword) override;
    /// Takes the current row as the choice and closes.
    void chooseCurrent();

private:
    qdb::Dataset m_carriers;
    QLabel *m_hint;
    StripedGrid *m_list;
    std::optional<Carrier> m_choice;
};
