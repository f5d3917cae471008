#pragma once

// A party's code box with "瀏覽", for customers ("C") or suppliers ("S"): a
// typed code is looked up among the company's parties of that kind (an
// unknown code, another company's included, is refused with "編號錯誤!"),
// "瀏覽" opens PartyPicker. Either way onPartyChosen receives the party as
// the picker hands it back.
//
//   m_partyField = new PartyField(m_kind->partyType, area);
//   m_partyField->onPartyChosen = [this](const PickedParty &p) { applyParty(p); };

#include "master/codefield.h"
#include "master/pickedrows.h"

#include <functional>

class PartyField : public CodeField {
public:
    explicit PartyField(const QString &partyType, QWidget *parent = nullptr);

    const QString &partyType() const { return m_partyType; }
    /// The company's party of this kind with the code, read as the picker
    /// reads it; an unknown code is told ("編號錯誤!") and gives none.
    std::optional<PickedParty> find(const QString &code) const;
    /// The party last taken, typed or picked; nothing before.
    const std::optional<PickedParty> &party() const { return m_party; }

    std::function<void(const PickedParty &party)> onPartyChosen;

protected:
    bool lookUp(const QString &code) override;
    std::optional<QString> pick() override;
    void tellChosen() override;

private:
    QString m_partyType;
    std::optional<PickedParty> m_party;
};
