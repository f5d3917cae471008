/*
 * A single-choice search over the custom table for the kind in main_cus_type. The constructor
 * clears the five shcus_ result variables. choose fills them from the current row before
 * finishing, so a picker left without a choice never hands back an earlier one. pick sets
 * main_cus_type before building the picker, because the titles and addConditions read it, and then
 * returns the chosen row.
 */
#include "master/partypicker.h"

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(PartyPicker, "shcus");

// Filled only by choose; other windows read them after the picker closes.
QString shcus_cus_no;
QString shcus_cus_name;
QString shcus_cus_tel1;
QString shcus_cus_add;
QString shcus_cus_att;

QString partyNumberTitle()
{
    // Any value other than "S", empty included, gets the customer titles.
    return main_cus_type == QLatin1String("S") ? QStringLiteral("廠商編號") : QStringLiteral("客戶編號");
}

QString partyNameTitle()
{
    return main_cus_type == QLatin1String("S") ? QStringLiteral("廠商名稱") : QStringLiteral("客戶名稱");
}

// PartyField::find reads the same columns, so a typed party gives the same PickedParty as a picked
// one.
QString PartyPicker::resultFields()
{
    return QStringLiteral(
        "cus_no, cus_fname, cus_att, cus_tel1, cus_fax, cus_add, cus_name, cus_tel2, cus_inv, cus_title, "
        "cus_mail, cus_level, comp, cus_type, cus_date, cus_web, cus_area, cus_sale, cus_add1, cus_mery, "
        "cus_birth, cus_moible, cus_rate, cus_text");
}

PartyPicker::PartyPicker(QWidget *owner)
    : ListPicker(owner, {QStringLiteral("custom"), resultFields(), QStringLiteral("cus_no"), ChooserColumns, false})
{
    setObjectName(QStringLiteral("shcus"));
    setWindowTitle(QStringLiteral("客戶/廠商查詢"));
    shcus_cus_no.clear();
    shcus_cus_name.clear();
    shcus_cus_tel1.clear();
    shcus_cus_add.clear();
    shcus_cus_att.clear();
    setColumns({{QStringLiteral("cus_no"), partyNumberTitle(), 90},
                {QStringLiteral("cus_fname"), partyNameTitle(), 200},
                {QStringLiteral("cus_att"), QStringLiteral("聯絡人"), 80},
                {QStringLiteral("cus_tel1"), QStringLiteral("電話1"), 100},
                {QStringLiteral("cus_fax"), QStringLiteral("傳真"), 100},
                {QStringLiteral("cus_add"), QStringLiteral("地址"), 240}});
    openFirstRows();
}

void PartyPicker::addConditions(QString &sql, QVariantList &params) const
{
    sql += QStringLiteral(" and cus_type = ?");
    params << main_cus_type;
}

void PartyPicker::choose()
{
    qdb::Dataset &list = resultList();
    // On a closed or empty list the result variables stay empty and finishWithChoice is not
    // reached.
    if (!list.isActive() || list.isEmpty())
        return;
    shcus_cus_no = list.fieldByName(QStringLiteral("cus_no")).asString();
    // The short name cus_name is stored here, not the full name cus_fname shown in the grid.
    shcus_cus_name = list.fieldByName(QStringLiteral("cus_name")).asString();
    shcus_cus_tel1 = list.fieldByName(QStringLiteral("cus_tel1")).asString();
    shcus_cus_add = list.fieldByName(QStringLiteral("cus_add")).asString();
    shcus_cus_att = list.fieldByName(QStringLiteral("cus_att")).asString();
    finishWithChoice();
}

std::optional<PickedParty> PartyPicker::choice()
{
    return chosenRow<PickedParty>();
}

std::optional<PickedParty> PartyPicker::pick(QWidget *owner, const QString &partyType)
{
    // Set before the picker is built; it stays set after the picker returns.
    main_cus_type = partyType;
    PartyPicker picker(owner);
    qui::execModal(picker);
    return picker.choice();
}
