/*
 * A code box for one party kind: a typed code is read by find, and a browse goes through
 * PartyPicker. Both paths store the party in m_party, and tellChosen hands the stored party to
 * onPartyChosen.
 */
#include "master/partyfield.h"

#include "common/globals.h"
#include "master/partypicker.h"
#include "shell/connections.h"

PartyField::PartyField(const QString &partyType, QWidget *parent) : CodeField(parent), m_partyType(partyType) {}

std::optional<PickedParty> PartyField::find(const QString &code) const
{
    // The picker's own columns, so a typed party reads as a picked one.
    qdb::Dataset row(&mainDb());
    // Filtered by main_comp and the box's kind, so another company's party or a party of the other
    // kind is not found.
    if (!readOne(row,
                 QStringLiteral("select %1 from custom where comp = ? and cus_type = ? and cus_no = ?")
                     .arg(PartyPicker::resultFields()),
                 {main_comp, m_partyType, code}, QStringLiteral("編號錯誤!")))
        return std::nullopt;
    return PickedParty::fromCurrentRow(row);
}

bool PartyField::lookUp(const QString &code)
{
    const std::optional<PickedParty> found = find(code);
    // A failed lookup keeps the party taken before.
    if (found)
        m_party = found;
    return found.has_value();
}

std::optional<QString> PartyField::pick()
{
    const std::optional<PickedParty> picked = PartyPicker::pick(this, m_partyType);
    // A picker left without a choice leaves m_party unchanged.
    if (!picked)
        return std::nullopt;
    m_party = picked;
    return picked->number;
}

void PartyField::tellChosen()
{
    // Nothing is sent before any party has been taken or while no handler is set.
    if (m_party && onPartyChosen)
        onPartyChosen(*m_party);
}
