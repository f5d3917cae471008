#pragma once

// The customer/supplier browser ("客戶/廠商瀏覽"): picks several parties of
// the kind in `main_cus_type`. Every click toggles a row, "全選" takes them
// all, "選取" closes with whatever is selected (in click order), "離開"
// deselects every row.

#include "master/listpicker.h"
#include "master/pickedrows.h"

#include <QList>

class PartyBrowser : public ListPicker {
public:
    explicit PartyBrowser(QWidget *owner = nullptr);

    static QList<PickedParty> pickMany(QWidget *owner, const QString &partyType);
    QList<PickedParty> choices();

    void choose() override;

    static constexpr int ChooserColumns = 7;

protected:
    void addConditions(QString &sql, QVariantList &params) const override;
};
