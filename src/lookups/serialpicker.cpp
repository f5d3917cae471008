/*
 * Lists the serials of one product that are in stock in one warehouse and hands back the one
 * chosen. The query sums the stock_itemsn movements per serial and keeps only the sums above 0.
 * choice() reads item_sn from the current row after the modal run ends; the shared frame sets
 * checkstock3_ok.
 */
#include "lookups/serialpicker.h"

#include "common/globals.h"
#include "lookups/serialentrydialog.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(SerialPicker, "checkstock3");

QString checkstock3_ok;

SerialPicker::SerialPicker(QWidget *owner) : SerialPicker(owner, main_item_no, checkitemsn_stock_store) {}

SerialPicker::SerialPicker(QWidget *owner, const QString &itemNo, const QString &store)
    : StockRowPicker(owner, QStringLiteral("checkstock3"), QStringLiteral("序號查詢"),
                     QStringLiteral("直接點選要選取的序號即可"), checkstock3_ok),
      m_serials(&Connections::instance()->main)
{
    m_serials.setName(QStringLiteral("serials"));
    // Only the serials in stock: the groups whose movements sum above 0.
    m_serials.setSql(
        QStringLiteral("select item_no, item_sn, stock_store, sum(stock_num) as stock_num from stock_itemsn"
                       " where comp = ? and item_no = ? and stock_store = ?"
                       " group by comp, item_no, item_sn, stock_store"
                       " having sum(stock_num) > 0"
                       " order by item_no, item_sn"));
    m_serials.setParams({main_comp, itemNo, store});
    qui::openOrReport(m_serials);

    qui::DBGrid *grid = this->grid();
    // The warehouse column stays in the grid but hidden, since every row has the warehouse the
    // list was asked for.
    qui::GridColumn hiddenStore(QStringLiteral("stock_store"), QStringLiteral("倉庫"), 60);
    hiddenStore.visible = false;
    grid->setColumns({{QStringLiteral("item_sn"), QStringLiteral("序號"), 200},
                      {QStringLiteral("stock_num"), QStringLiteral("數量"), 80},
                      hiddenStore});
    grid->setDataset(&m_serials);
}

// choice() is read before the picker goes out of scope, because it reads the picker's own dataset.
SerialChoice SerialPicker::pick(QWidget *owner, const QString &itemNo, const QString &store)
{
    SerialPicker picker(owner, itemNo, store);
    qui::execModal(picker);
    return picker.choice();
}

SerialChoice SerialPicker::choice() const
{
    SerialChoice c;
    c.chosen = chosen();
    // The serial is filled only when the user chose and the list had a row. Choosing on an empty
    // list gives chosen true with no serial.
    if (chosen() && m_serials.isActive() && !m_serials.isEmpty())
        c.serial = m_serials.fieldByName(QStringLiteral("item_sn")).asString();
    return c;
}
