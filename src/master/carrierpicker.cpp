/*
 * Runs the carrier picker: search reopens the company's driver query with the keyword. A double
 * click takes the current row's company, driver and phone as the choice and closes the dialog.
 * pick shows the dialog modally and returns that choice, which stays empty when the dialog is left
 * without one.
 */
#include "master/carrierpicker.h"
#include "common/likepattern.h"

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

CarrierPicker::CarrierPicker(QWidget *owner) : SearchDialog(owner), m_carriers(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("expressdb"));
    setWindowTitle(QStringLiteral("貨運行查詢"));
    m_carriers.setName(QStringLiteral("carriers"));

    m_hint = new QLabel(QStringLiteral("請輸入鍵字查詢,然後在客戶名稱上按滑鼠兩下便可選取"), client());
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setGeometry(24, 0, 640, 24);
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setGeometry(8, 28, 684, 370);
    qui::DBGrid *grid = m_list->grid();
    grid->setColumns({{QStringLiteral("drive_no"), QStringLiteral("編號"), 80},
                      {QStringLiteral("drive_comp"), QStringLiteral("貨運行"), 150},
                      {QStringLiteral("drive_name"), QStringLiteral("司機"), 90},
                      {QStringLiteral("drive_tel"), QStringLiteral("電話"), 110},
                      {QStringLiteral("drive_add"), QStringLiteral("地址"), 230}});
    grid->setDataset(&m_carriers);
    // Double clicking a row chooses it through chooseCurrent.
    grid->onDoubleClicked = [this] { chooseCurrent(); };
}

std::optional<Carrier> CarrierPicker::pick(QWidget *owner)
{
    CarrierPicker dialog(owner);
    qui::execModal(dialog);
    // The choice is read after the modal run ends; it has a value only if chooseCurrent ran.
    return dialog.choice();
}

void CarrierPicker::search(const QString &keyword)
{
    // One pattern is tested against five columns with '!' as escape; rows are limited to the
    // company and ordered by carrier number.
    const QString t = quelt::literalContainsPattern(keyword);
    m_carriers.close();
    m_carriers.setSql(QStringLiteral(
        "select * from driver where (drive_no like ? escape '!' or drive_name like ? escape '!' or drive_tel like ? "
        "escape '!'"
        " or drive_add like ? escape '!' or drive_comp like ? escape '!') and comp = ? order by drive_no"));
    m_carriers.setParams({t, t, t, t, t, main_comp});
    if (!m_carriers.open())
        quelt::dataError(m_carriers.lastError());
}

void CarrierPicker::chooseCurrent()
{
    // When the search found nothing there is no choice, and the dialog stays open.
    if (!m_carriers.isActive() || m_carriers.isEmpty())
        return;
    m_choice = Carrier{m_carriers.fieldByName(QStringLiteral("drive_comp")).asString(),
                       m_carriers.fieldByName(QStringLiteral("drive_name")).asString(),
                       m_carriers.fieldByName(QStringLiteral("drive_tel")).asString()};
    close();
}
