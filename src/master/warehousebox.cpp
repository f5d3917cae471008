/*
 * Fills a lookup combo with the logged-in company's warehouse numbers. reload() reopens the query
 * with the current `main_comp`, so the list follows a company change only after a reload.
 */
#include "master/warehousebox.h"

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

WarehouseBox::WarehouseBox(QWidget *parent) : qui::DBLookupComboBox(parent), m_warehouses(&mainDb())
{
    m_warehouses.setSql(QStringLiteral("select store_no from store where comp = ? order by store_no"));
    reload();
}

void WarehouseBox::reload()
{
    m_warehouses.close();
    m_warehouses.setParams({main_comp});
    qui::openOrReport(m_warehouses);
    setListSource(&m_warehouses, QStringLiteral("store_no"), QStringLiteral("store_no"));
}
