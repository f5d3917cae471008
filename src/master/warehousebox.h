#pragma once

// The company's warehouses (`store_no` of `store`, in number order) in a
// lookup combo: bound, a choice writes the warehouse into the field; unbound
// the box keeps the choice itself (warehouse()).
//
//   m_warehouseBox = new WarehouseBox(area);
//   m_warehouseBox->setDataField(&m_header, QStringLiteral("stock_store"));

#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"

class WarehouseBox : public qui::DBLookupComboBox {
public:
    /// Reads the warehouses of the company logged in.
    explicit WarehouseBox(QWidget *parent = nullptr);

    /// Reads the list again (after a company change or a new warehouse).
    void reload();

    /// The warehouse shown; empty when none is.
    QString warehouse() const { return currentKey(); }
    /// Unbound: shows `store` (none when the company has no such warehouse).
    void setWarehouse(const QString &store) { setCurrentKey(store); }

    qdb::Dataset &warehouses() { return m_warehouses; }

private:
    qdb::Dataset m_warehouses;
};
