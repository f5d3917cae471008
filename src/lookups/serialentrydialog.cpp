/*
 * Edits the serial numbers of one document line in `stock_itemsn` as a list of rows. The request
 * comes from the hand-over globals or from editSerials, which writes them first. m_kind, the
 * stored kind derived from the stock type, keys the query, the new rows and the held key. A typed
 * serial is stored first and then, for kinds that check stock, tested against the balance; a
 * serial taken from SerialPicker is not tested. prepareRows drops blank rows and renumbers `sn`,
 * and mayWrite refuses a quantity that is not a number or more rows than the quantity.
 */
#include "lookups/serialentrydialog.h"

#include "common/globals.h"
#include "master/listrules.h"
#include "master/rownumbers.h"
#include "lookups/serialpicker.h"
#include "lookups/serialrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(SerialEntryDialog, "checkitemsn");

// These hand-over variables start empty until editSerials or the editors set them.
QString checkitemsn_item_q;
QString checkitemsn_stock_date;
QString checkitemsn_stock_store;

namespace {

const QString kSerial = QStringLiteral("item_sn");
const QString kInDate = QStringLiteral("stock_indate");

// Only shows the message; each caller decides what to refuse.
void refuse(const QString &text)
{
    qui::messageBox(text, QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

} // namespace

SerialEntryRequest SerialEntryRequest::fromHandOver()
{
    // The values follow the struct's order: number, type, item, quantity, date, warehouse.
    return {main_stock_no,      main_stock_type,        main_item_no,
            checkitemsn_item_q, checkitemsn_stock_date, checkitemsn_stock_store};
}

SerialEntryDialog::SerialEntryDialog(QWidget *owner) : SerialEntryDialog(owner, SerialEntryRequest::fromHandOver()) {}

SerialEntryDialog::SerialEntryDialog(QWidget *owner, const SerialEntryRequest &request)
    : RowListDialog(owner, QStringLiteral("serials"), QStringLiteral("list")), m_request(request),
      m_kind(quelt::serialStoredKind(request.stockType))
{
    setObjectName(QStringLiteral("checkitemsn"));
    setWindowTitle(QStringLiteral("產品序號"));
    resize(420, 452);
    leaveButton()->setGeometry(344, 8, 60, 26);
    // The picker only for the kinds that take serials out (and adjustments).
    const bool picker = quelt::serialKindOffersPicker(request.stockType);
    searchButton()->setVisible(picker);
    searchButton()->setGeometry(24, 8, 60, 26);

    qdb::Dataset &serials = rows();
    // Bound as number, stored kind, company and item, in the order of the placeholders.
    serials.setSql(QStringLiteral("select * from stock_itemsn where stock_no = ? and stock_type = ? and comp = ?"
                                  " and item_no = ? order by sn"));
    serials.setParams({request.stockNo, m_kind, main_comp, request.itemNo});
    // Returning false stops the insert; lineQuantity has already shown why.
    serials.beforeInsert = [this](qdb::Dataset &) {
        // An adjustment's movement follows its quantity, which must be a number.
        return m_kind != QStringLiteral("庫存調整") || lineQuantity().has_value();
    };
    // Each new row carries the line's keys and one unit; its movement comes from serialMovement of
    // the kind and the line quantity, and a quantity that is not a number counts as 0 here.
    serials.onNewRecord = [this](qdb::Dataset &ds) {
        auto set = [&ds](const char *field, const QVariant &value) {
            ds.fieldByName(QString::fromLatin1(field)).setValue(value);
        };
        set("comp", main_comp);
        set("stock_type", m_kind);
        set("stock_no", m_request.stockNo);
        set("item_no", m_request.itemNo);
        set("stock_store", m_request.store);
        set("stock_date", m_request.stockDate);
        set("stock_q", 1.0);
        const double quantity = quelt::serialLineQuantity(m_request.quantity).value_or(0);
        set("stock_num", double(quelt::serialMovement(m_kind, quantity)));
    };
    // The field handlers are attached only when the open succeeds, since the fields exist only
    // then.
    if (qui::openOrReport(serials)) {
        qdb::Field &serial = serials.fieldByName(kSerial);
        serial.onSetText = [this](qdb::Field &f, const QString &text) { return typeSerial(f, text); };
        // Always accepts; it only fills in the in-date, and only for kinds that take one.
        serial.onValidate = [this](qdb::Field &, const QVariant &value) {
            if (quelt::serialKindTakesInDate(m_kind))
                takeInDate(value.toString());
            return true;
        };
    }

    qui::DBGrid *grid = rowGrid();
    qui::GridColumn serialColumn(kSerial, QStringLiteral("產品序號"), 200);
    // The edit button appears only when the picker is offered.
    serialColumn.button = picker;
    qui::GridColumn itemColumn(QStringLiteral("item_no"), QStringLiteral("產品編號"), 100);
    itemColumn.visible = false;
    qui::GridColumn inDateColumn(kInDate, QStringLiteral("進貨日期"), 100);
    // Read only because the code fills it, from today or from the stock lookup.
    inDateColumn.readOnly = true;
    grid->setColumns({serialColumn, inDateColumn, itemColumn});
    grid->setDataset(&serials);
    // The column index is ignored; the button only exists on the serial column.
    grid->onEditButtonClick = [this](int) { pickSerial(); };
}

void SerialEntryDialog::editSerials(QWidget *owner, const SerialEntryRequest &request)
{
    main_stock_no = request.stockNo;
    main_stock_type = request.stockType;
    main_item_no = request.itemNo;
    checkitemsn_item_q = request.quantity;
    checkitemsn_stock_date = request.stockDate;
    checkitemsn_stock_store = request.store;
    SerialEntryDialog dialog(owner, request);
    qui::execModal(dialog);
}

// Each call that finds no number shows the message again, and callers then stop.
std::optional<double> SerialEntryDialog::lineQuantity()
{
    const std::optional<double> quantity = quelt::serialLineQuantity(m_request.quantity);
    if (!quantity)
        refuse(QStringLiteral("數量「%1」不是正確的數字!").arg(m_request.quantity));
    return quantity;
}

void SerialEntryDialog::takeInDate(const QString &serial)
{
    // Looks up the serial's in-date by company, item, serial and warehouse.
    rows().fieldByName(kInDate).setValue(
        quelt::serialInDate(Connections::instance()->main, main_comp, m_request.itemNo, serial, m_request.store));
}

bool SerialEntryDialog::typeSerial(qdb::Field &field, const QString &text)
{
    // When the text is not taken, the in-date is left as it was.
    if (!field.setValue(text))
        return false;
    // Today is set first and stays unless a stock lookup replaces it, as happens for a blank
    // serial or a kind that does not check stock.
    rows().fieldByName(kInDate).setValue(qsys::dateText(qsys::today()));
    // A blank serial is only a blank row: "存檔" drops it.
    if (text.isEmpty() || !quelt::serialKindChecksStock(m_kind))
        return true;
    // Three failures are told apart: the lookup failed (read false), the serial has no balance, or
    // the balance is 0 or below, meaning it has already left stock.
    bool read = false;
    const std::optional<double> balance =
        quelt::serialBalance(Connections::instance()->main, main_comp, m_request.itemNo, text, m_request.store, &read);
    if (!read)
        qui::showDataError(Connections::instance()->main.lastError());
    else if (!balance)
        refuse(QStringLiteral("序號資料錯誤!"));
    else if (*balance <= 0)
        refuse(QStringLiteral("序號已出貨請重新輸入!"));
    else {
        takeInDate(text);
        return true;
    }
    rows().remove(); // the row goes, typed or stored
    return false;
}

void SerialEntryDialog::prepareRows()
{
    // Blank rows are dropped before numbering, so the numbers run over the kept rows only.
    quelt::dropEmptyRows(rows(), kSerial);
    quelt::numberRowsAsText(rows(), QStringLiteral("sn"));
}

bool SerialEntryDialog::mayWrite()
{
    const std::optional<double> quantity = lineQuantity();
    if (!quantity)
        return false;
    // Only more serials than the line quantity are refused; fewer are fine.
    // The save writes the list only while it is stored as read, so this is
    // the count stored after it (another clerk's serials meanwhile refuse it).
    if (*quantity > 0 && rows().recordCount() > *quantity) {
        refuse(QStringLiteral("數量錯誤!"));
        return false;
    }
    return true;
}

QStringList SerialEntryDialog::heldKey() const
{
    // The serials of one line: table, company, stored kind, document number and item.
    return {QStringLiteral("stock_itemsn"), main_comp, m_kind, m_request.stockNo, m_request.itemNo};
}

void SerialEntryDialog::pickSerial()
{
    qdb::Dataset &serials = rows();
    if (!serials.isActive())
        return;
    const SerialChoice choice = SerialPicker::pick(this, m_request.itemNo, m_request.store);
    if (!choice.chosen)
        return;
    // An empty list gets a new row; otherwise the picked serial overwrites the current row's
    // serial.
    if (!serials.isEditing()) {
        const bool editing = serials.isEmpty() ? serials.append() : serials.edit();
        if (!editing)
            return;
    }
    // A picked serial is in stock: it is not tested again.
    if (choice.serial)
        serials.fieldByName(kSerial).setValue(*choice.serial);
}

// "搜尋" opens the picker, and the keyword is ignored.
void SerialEntryDialog::search(const QString &)
{
    pickSerial();
}

void SerialEntryDialog::leave()
{
    qdb::Dataset &serials = rows();
    // Posted rows not yet written are asked about too, not only a row being typed.
    if (quelt::hasUnsaved(serials)
        && qui::messageBox(QStringLiteral("尚未存檔確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    if (serials.isActive()) {
        // The row being typed is cancelled first, then the posted rows not yet written.
        serials.cancel();
        serials.cancelBatch();
    }
    closeUnasked();
}
