/*
 * Runs a modal dialog that lists a product's batches (item_part) in one warehouse with their
 * summed stock and lets the user take one. pick sets the global product and store, runs the
 * dialog, and returns the batch of the current grid row if one was chosen. choose and leave record
 * the outcome in m_chosen and in checkstock2_ok. The parameterless constructor reads the same
 * globals to get its product and store.
 */
#include "output/batchpicker.h"

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(BatchPicker, "checkstock2");

// choose sets this to "Y" and leave sets it to "N".
QString checkstock2_ok;

BatchPicker::BatchPicker(QWidget *owner) : BatchPicker(owner, main_item_no, main_stock_store) {}

BatchPicker::BatchPicker(QWidget *owner, const QString &itemNo, const QString &store)
    : SearchDialog(owner), m_batches(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("checkstock2"));
    setWindowTitle(QStringLiteral("批號查詢"));
    resize(420, 420);
    // The keyword field and search button are hidden because the constructor's query fixes the
    // list.
    keywordEdit()->hide();
    searchButton()->hide();
    leaveButton()->setGeometry(336, 8, 60, 26);
    m_chooseButton = new QPushButton(QStringLiteral("選取"), this);
    m_chooseButton->setObjectName(QStringLiteral("chooseButton"));
    m_chooseButton->setAutoDefault(false);
    m_chooseButton->setGeometry(270, 8, 60, 26);
    connect(m_chooseButton, &QPushButton::clicked, this, [this] { choose(); });

    m_hint = new QLabel(QStringLiteral("直接點選要選取的批號即可"), client());
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setGeometry(16, 0, 380, 24);
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setGeometry(8, 28, 404, 340);

    m_batches.setName(QStringLiteral("batches"));
    // Only stock rows (rec_type 'S') with a non-empty batch count. Stock is summed per batch and
    // ordered by batch.
    m_batches.setSql(QStringLiteral(
        "select comp, item_no, item_part, stock_store, sum(stock_num) as stock_num from stock_item"
        " where item_no = ? and stock_store = ? and item_part <> '' and rec_type = 'S' and comp = ?"
        " group by comp, stock_store, item_no, item_part"
        " order by item_part"));
    m_batches.setParams({itemNo, store, main_comp});
    // The display format is set only when the open succeeded.
    if (qui::openOrReport(m_batches))
        m_batches.fieldByName(QStringLiteral("stock_num")).setDisplayFormat(QStringLiteral("0.0"));

    qui::DBGrid *grid = m_list->grid();
    grid->setColumns({{QStringLiteral("stock_store"), QStringLiteral("倉庫"), 100},
                      {QStringLiteral("stock_num"), QStringLiteral("庫存數量"), 100},
                      {QStringLiteral("item_part"), QStringLiteral("批號"), 150}});
    grid->setDataset(&m_batches);
    // A double-click takes the current row, the same as 選取.
    grid->onDoubleClicked = [this] { choose(); };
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
    // A batch is returned only after 選取 or a double-click, and only while the list has rows. It is
    // the current row's batch when the dialog closed.
    if (!m_chosen || !m_batches.isActive() || m_batches.isEmpty())
        return std::nullopt;
    return m_batches.fieldByName(QStringLiteral("item_part")).asString();
}

void BatchPicker::choose()
{
    m_chosen = true;
    checkstock2_ok = QStringLiteral("Y");
    QDialog::accept();
}

void BatchPicker::leave()
{
    // The close box counts as "離開": no earlier choice is handed back.
    m_chosen = false;
    checkstock2_ok = QStringLiteral("N");
    QDialog::reject();
}

void BatchPicker::reject()
{
    // Escape and the close box come here, so they clear the choice and set checkstock2_ok to "N".
    leave();
}
