/*
 * Shows the serials of one product that are in stock in one warehouse of main_comp, as a list of
 * serial and quantity. Double-clicking a row or "選取" accepts the dialog with that row chosen;
 * "離開", Esc or the close box leave with nothing chosen. pick() runs the dialog modally and then
 * reads the choice from the list's current row. The outcome is also handed over in checkstock3_ok.
 */
#include "output/serialpicker.h"

#include "common/globals.h"
#include "output/serialentrydialog.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(SerialPicker, "checkstock3");

// The hand-over of the outcome: "Y" after a choice, "N" after leaving.
QString checkstock3_ok;

// Opened by Name, the dialog takes the product from main_item_no and the warehouse from
// checkitemsn_stock_store, so these must be set before it is created.
SerialPicker::SerialPicker(QWidget *owner) : SerialPicker(owner, main_item_no, checkitemsn_stock_store) {}

SerialPicker::SerialPicker(QWidget *owner, const QString &itemNo, const QString &store)
    : SearchDialog(owner), m_serials(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("checkstock3"));
    setWindowTitle(QStringLiteral("序號查詢"));
    resize(420, 420);
    keywordEdit()->hide();
    searchButton()->hide();
    leaveButton()->setGeometry(336, 8, 60, 26);
    m_chooseButton = new QPushButton(QStringLiteral("選取"), this);
    m_chooseButton->setObjectName(QStringLiteral("chooseButton"));
    m_chooseButton->setAutoDefault(false);
    m_chooseButton->setGeometry(270, 8, 60, 26);
    connect(m_chooseButton, &QPushButton::clicked, this, [this] { choose(); });

    m_hint = new QLabel(QStringLiteral("直接點選要選取的序號即可"), client());
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setGeometry(16, 0, 380, 24);
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setGeometry(8, 28, 404, 340);

    m_serials.setName(QStringLiteral("serials"));
    // Only the serials in stock: the groups whose movements sum above 0.
    m_serials.setSql(QStringLiteral(
        "select item_no, item_sn, stock_store, sum(stock_num) as stock_num from stock_itemsn"
        " where comp = ? and item_no = ? and stock_store = ?"
        " group by comp, item_no, item_sn, stock_store"
        " having sum(stock_num) > 0"
        " order by item_no, item_sn"));
    // The values follow the order of the three placeholders: company, product, warehouse.
    m_serials.setParams({main_comp, itemNo, store});
    qui::openOrReport(m_serials);

    qui::DBGrid *grid = m_list->grid();
    // The warehouse stays in the dataset but is not shown, since every row has the same one.
    qui::GridColumn hiddenStore(QStringLiteral("stock_store"), QStringLiteral("倉庫"), 60);
    hiddenStore.visible = false;
    grid->setColumns({{QStringLiteral("item_sn"), QStringLiteral("序號"), 200},
                      {QStringLiteral("stock_num"), QStringLiteral("數量"), 80},
                      hiddenStore});
    grid->setDataset(&m_serials);
    grid->onDoubleClicked = [this] { choose(); };
}

SerialChoice SerialPicker::pick(QWidget *owner, const QString &itemNo, const QString &store)
{
    SerialPicker picker(owner, itemNo, store);
    qui::execModal(picker);
    // The picker still exists here, so choice() can read the current row the modal loop left.
    return picker.choice();
}

SerialChoice SerialPicker::choice() const
{
    SerialChoice c;
    c.chosen = m_chosen;
    // With an empty list, the choice is marked as chosen but carries no serial.
    if (m_chosen && m_serials.isActive() && !m_serials.isEmpty())
        c.serial = m_serials.fieldByName(QStringLiteral("item_sn")).asString();
    return c;
}

void SerialPicker::choose()
{
    m_chosen = true;
    checkstock3_ok = QStringLiteral("Y");
    QDialog::accept();
}

void SerialPicker::leave()
{
    // The close box counts as "離開": no earlier choice is handed back.
    m_chosen = false;
    checkstock3_ok = QStringLiteral("N");
    QDialog::reject();
}

void SerialPicker::reject()
{
    // Routing the reject through leave() also sets checkstock3_ok to "N".
    leave();
}
