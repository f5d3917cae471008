/*
 * Lists one product's stock per batch in one warehouse and hands back the batch chosen. pick
 * stores the product and warehouse in the shared globals, builds the picker with the same values
 * and runs it modally; choice then reads the current row.
 */
#include "lookups/batchpicker.h"

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(BatchPicker, "checkstock2");

QString checkstock2_ok;

// The form opened by Name takes its product and warehouse from the globals that pick fills.
BatchPicker::BatchPicker(QWidget *owner) : BatchPicker(owner, main_item_no, main_stock_store) {}

BatchPicker::BatchPicker(QWidget *owner, const QString &itemNo, const QString &store)
    : StockRowPicker(owner, QStringLiteral("checkstock2"), QStringLiteral("批號查詢"),
                     QStringLiteral("直接點選要選取的批號即可"), checkstock2_ok),
      m_batches(&Connections::instance()->main)
{
    m_batches.setName(QStringLiteral("batches"));
    // Sums stock_num of the rows with rec_type 'S' and a non-empty batch, giving one row per batch
    // in batch order.
    m_batches.setSql(
        QStringLiteral("select comp, item_no, item_part, stock_store, sum(stock_num) as stock_num from stock_item"
                       " where item_no = ? and stock_store = ? and item_part <> '' and rec_type = 'S' and comp = ?"
                       " group by comp, stock_store, item_no, item_part"
                       " order by item_part"));
    m_batches.setParams({itemNo, store, main_comp});
    // The display format is set only when the query opened.
    if (qui::openOrReport(m_batches))
        m_batches.fieldByName(QStringLiteral("stock_num")).setDisplayFormat(QStringLiteral("0.0"));

    qui::DBGrid *grid = this->grid();
    grid->setColumns({{QStringLiteral("stock_store"), QStringLiteral("倉庫"), 100},
                      {QStringLiteral("stock_num"), QStringLiteral("庫存數量"), 100},
                      {QStringLiteral("item_part"), QStringLiteral("批號"), 150}});
    grid->setDataset(&m_batches);
}

std::optional<QString> BatchPicker::pick(QWidget *owner, const QString &itemNo, const QString &store)
{
    main_item_no = itemNo;
    main_stock_store = store;
    BatchPicker picker(owner, itemNo, store);
    qui::execModal(picker);
    return picker.choice();
}

std::optional<QString> BatchPicker::choice() const
{
    // Nothing is handed back when the user left, the query failed or no batch is listed.
    if (!chosen() || !m_batches.isActive() || m_batches.isEmpty())
        return std::nullopt;
    return m_batches.fieldByName(QStringLiteral("item_part")).asString();
}
