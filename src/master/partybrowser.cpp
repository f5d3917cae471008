/*
 * A multi-select browser over the custom table for the party kind in main_cus_type. pickMany sets
 * that global before construction, because the column titles and addConditions read it; the global
 * stays set after the browser closes. choose leaves the finishing to ListPicker, and choices reads
 * the chosen rows back as PickedParty values.
 */
#include "master/partybrowser.h"

#include "common/globals.h"
#include "master/partypicker.h"
#include "platform/ui/messages.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(PartyBrowser, "shcus2");

PartyBrowser::PartyBrowser(QWidget *owner)
    : ListPicker(owner, {QStringLiteral("custom"),
                         QStringLiteral("cus_no, cus_fname, cus_att, cus_tel1, cus_fax, cus_add, cus_inv, "
                                        "cus_date, cus_name, cus_tel2, cus_birth, cus_mery, cus_title, "
                                        "cus_mail, cus_level"),
                         QStringLiteral("cus_no"), ChooserColumns, true})
{
    setObjectName(QStringLiteral("shcus2"));
    setWindowTitle(QStringLiteral("客戶/廠商瀏覽"));
    resize(820, 480);
    // A hidden zero-width cus_no column comes first, ahead of the visible number column.
    qui::GridColumn hiddenNumber(QStringLiteral("cus_no"), partyNumberTitle(), 0);
    hiddenNumber.visible = false;
    setColumns({hiddenNumber,
                {QStringLiteral("cus_no"), partyNumberTitle(), 90},
                {QStringLiteral("cus_fname"), partyNameTitle(), 200},
                {QStringLiteral("cus_att"), QStringLiteral("聯絡人"), 80},
                {QStringLiteral("cus_tel1"), QStringLiteral("電話1"), 100},
                {QStringLiteral("cus_fax"), QStringLiteral("傳真"), 100},
                {QStringLiteral("cus_add"), QStringLiteral("地址"), 200},
                {QStringLiteral("cus_inv"), QStringLiteral("統編"), 80}});
    openFirstRows();
}

void PartyBrowser::addConditions(QString &sql, QVariantList &params) const
{
    // The kind is bound as a parameter, never spliced into the SQL text.
    sql += QStringLiteral(" and cus_type = ?");
    params << main_cus_type;
}

void PartyBrowser::choose()
{
    finishWithChoice();
}

QList<PickedParty> PartyBrowser::choices()
{
    return chosenRows<PickedParty>();
}

QList<PickedParty> PartyBrowser::pickMany(QWidget *owner, const QString &partyType)
{
    // Set before the browser is built, since its titles and query condition read it.
    main_cus_type = partyType;
    PartyBrowser browser(owner);
    qui::execModal(browser);
    return browser.choices();
}
