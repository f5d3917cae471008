#pragma once

// The customer/supplier search ("客戶/廠商查詢"): picks one party of the kind
// in `main_cus_type` ("C" customer, "S" supplier; the number and name
// titles read "廠商編號"/"廠商名稱" for suppliers). Opens on the first 1000
// parties in number order. "選取" or a double click on a row hands it back
// and fills the result variables below; on an empty list they do nothing.
// "離開" empties the list. The result variables are emptied when the picker
// opens, so a leave never hands back an earlier choice.

#include "master/listpicker.h"
#include "master/pickedrows.h"

#include <optional>

extern QString shcus_cus_no;
extern QString shcus_cus_name; // the short name (cus_name)
extern QString shcus_cus_tel1;
extern QString shcus_cus_add;
extern QString shcus_cus_att;

class PartyPicker : public ListPicker {
public:
    explicit PartyPicker(QWidget *owner = nullptr);

    /// Shows a picker for parties of `partyType` ("C" or "S", which it
    /// also leaves in main_cus_type); the chosen party, or nothing.
    static std::optional<PickedParty> pick(QWidget *owner, const QString &partyType);
    std::optional<PickedParty> choice();

    void choose() override;

    static constexpr int ChooserColumns = 6;
    static QString resultFields();

protected:
    void addConditions(QString &sql, QVariantList &params) const override;
};

/// The party titles: "客戶編號"/"客戶名稱", or "廠商編號"/"廠商名稱" for suppliers.
QString partyNumberTitle();
QString partyNameTitle();
