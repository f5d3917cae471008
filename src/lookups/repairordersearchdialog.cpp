/*
 * Searches repair orders: the constructor lays out the date range, hint and grid, sets the range
 * to this month and runs an empty-keyword search at once, so the list is filled on opening. Each
 * search rebuilds the statement from the company, the dates and the keyword with bound values, and
 * then reopens the dataset. Picking or leaving writes m_outcome and closes; run hands that outcome
 * back after the modal dialog ends.
 */
#include "lookups/repairordersearchdialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/searchlist.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

// Defined here and left empty; nothing in this file writes it.
QString shrec3_ser_no;

QUELT_REGISTER_WINDOW(RepairOrderSearchDialog, "shrec3");

RepairOrderSearchDialog::RepairOrderSearchDialog(QWidget *owner)
    : SearchDialog(owner), m_orders(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("shrec3"));
    setWindowTitle(QStringLiteral("單據查詢"));
    m_orders.setName(QStringLiteral("RECQuery1"));

    // The two dates are never compared.
    m_dates = new DateRangeField(DateRangeField::Rule::Independent, client());
    m_hint = new QLabel(QStringLiteral("請輸入鍵字查詢,然後在單據上按滑鼠兩下便可選取"), client());
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("orderList"));
    keywordEdit()->setPlaceholderText(QStringLiteral("關鍵字"));

    auto *filters = new QHBoxLayout;
    m_dates->addTo(filters, QStringLiteral("期間從"), client());
    filters->addStretch(1);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(filters);
    layout->addWidget(m_hint);
    layout->addWidget(m_list, 1);

    qui::DBGrid *g = grid();
    g->setColumns({{QStringLiteral("ser_date"), QStringLiteral("日期"), 80},
                   {QStringLiteral("ser_no"), QStringLiteral("單號"), 100},
                   {QStringLiteral("ser_ip"), QStringLiteral("客戶編號"), 80},
                   {QStringLiteral("ser_name"), QStringLiteral("客戶名稱"), 140},
                   {QStringLiteral("ser_att"), QStringLiteral("聯絡人"), 80},
                   {QStringLiteral("ser_tel1"), QStringLiteral("電話"), 90},
                   {QStringLiteral("ser_itemno"), QStringLiteral("產品編號"), 90},
                   {QStringLiteral("ser_itemname"), QStringLiteral("產品名稱"), 140},
                   {QStringLiteral("ser_itemsn"), QStringLiteral("序號"), 90},
                   {QStringLiteral("ser_ivno"), QStringLiteral("發票號碼"), 90}});
    g->setDataset(&m_orders);
    // A double click or a key in the grid calls pickCurrent.
    quelt::pickFrom(g, [this] { pickCurrent(); });

    // The range must be set before the first search, because search reads it.
    m_dates->setThisMonth();
    search(QString());
}

void RepairOrderSearchDialog::search(const QString &keyword)
{
    showKeyword(keyword);
    QString sql = QStringLiteral("select * from service_m where comp = ?");
    QVariantList values{main_comp};
    quelt::addDateConditions(sql, values, *m_dates, QStringLiteral("ser_date"));
    quelt::addKeywordConditions(
        sql, values, keyword,
        {"ser_ip", "ser_name", "ser_itemno", "ser_itemsn", "ser_no", "ser_tel1", "ser_ivno", "ser_att"});
    sql += QStringLiteral(" order by ser_no desc");
    // Closed before the statement and values change, so the reopen runs the new ones.
    m_orders.close();
    m_orders.setSql(sql);
    m_orders.setParams(values);
    qui::openOrReport(m_orders);
}

void RepairOrderSearchDialog::pickCurrent()
{
    // An inactive or empty list still closes as accepted, but with picked false and an empty
    // number.
    m_outcome.picked = m_orders.isActive() && !m_orders.isEmpty();
    m_outcome.number = m_outcome.picked ? m_orders.fieldByName(QStringLiteral("ser_no")).asString() : QString();
    QDialog::accept();
}

void RepairOrderSearchDialog::leave()
{
    // Clearing the outcome means a leave never hands back a number set earlier.
    m_outcome = RepairOrderSearch();
    QDialog::reject();
}

void RepairOrderSearchDialog::reject()
{
    // Escape and the close box go through leave, so they clear the outcome too.
    leave();
}

void RepairOrderSearchDialog::showCalendar(bool forDateFrom)
{
    (forDateFrom ? m_dates->from() : m_dates->to())->showCalendar();
}

RepairOrderSearch RepairOrderSearchDialog::run(QWidget *owner)
{
    // The outcome is copied out before the dialog on the stack is destroyed.
    RepairOrderSearchDialog dialog(owner);
    qui::execModal(dialog);
    return dialog.outcome();
}
