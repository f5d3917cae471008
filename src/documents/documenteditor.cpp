/*
 * Holds the helpers the document editors share. They write a picked party, contact or carrier into
 * the header, ask the usual yes/no questions, and route typing in the line cells. They also step
 * through the line grid, add picked products as lines, and snapshot lines so values can be
 * recomputed and written back. The rest keep a line's component rows: prepareComponentRows() once,
 * openComponents() for each line, then appends from the bill or the product browser, and finally
 * writeComponents(), which numbers the rows before writing them under the document's lock. Most
 * helpers change a qdb::Dataset in place and read the shared globals such as main_comp.
 */
#include "documents/documenteditor.h"

#include "documents/posting.h"
#include "documents/typednumbers.h"

#include <QHBoxLayout>
#include <QLabel>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "master/addresswizard.h"
#include "master/carrierpicker.h"
#include "master/linedescriptiondialog.h"
#include "master/listrules.h"
#include "master/pickedrows.h"
#include "master/pictureviewer.h"
#include "master/productbrowser.h"
#include "lookups/documentsearchdialog.h"
#include "platform/sys/clock.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"

namespace quelt::editor {

namespace {

// Looks the field up by name on each call; a name the dataset lacks goes to the dataset's own
// lookup.
void setField(qdb::Dataset &ds, const char *name, const QVariant &value)
{
    ds.fieldByName(QLatin1String(name)).setValue(value);
}

} // namespace

QString today()
{
    return qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
}

// ---------------------------------------------------------------- layout

qui::DBEdit *addAmountEdit(QWidget *area, QHBoxLayout *row, qdb::Dataset &header, const char *caption,
                           const char *field, const char *name)
{
    // Adds a caption label and then a read-only edit bound to the header field, so the amount is
    // shown but never typed.
    row->addWidget(new QLabel(QString::fromUtf8(caption), area));
    auto *e = new qui::DBEdit(area);
    e->setObjectName(QLatin1String(name));
    e->setDataField(&header, QLatin1String(field));
    e->setReadOnly(true);
    row->addWidget(e);
    return e;
}

// ---------------------------------------------------------------- rows

bool putInEdit(qdb::Dataset &ds)
{
    // A closed or empty dataset gives false without trying; a row already being edited is used as
    // it is.
    return ds.isActive() && !ds.isEmpty() && (ds.isEditing() || ds.edit());
}

// ---------------------------------------------------------------- header

void writeParty(qdb::Dataset &header, const PickedParty &party, bool receiver)
{
    // Overwrites every party field of the header, including those the pick leaves empty.
    auto set = [&header](const char *name, const QVariant &value) {
        header.fieldByName(QLatin1String(name)).setValue(value);
    };
    set("stock_ip", party.number);
    set("stock_name", party.fullName);
    set("stock_sname", party.shortName);
    set("stock_tel1", party.phone1);
    set("stock_add", party.address);
    set("stock_att", party.contact);
    set("stock_tel2", party.phone2);
    set("stock_fax", party.fax);
    set("stock_add1", party.address2);
    set("stock_mobile", party.mobile);
    set("stock_invname", party.taxNumber);
    set("stock_title", party.title);
    set("stock_sale", party.salesman);
    // A receiving party's phone and contact also fill the receiver fields.
    if (receiver) {
        set("stock_retel", party.phone1);
        set("stock_reatt", party.contact);
    }
    set("stock_cuslevel", party.level);
    set("stock_rate", party.rate ? QVariant(*party.rate) : QVariant());
    // An empty note leaves `stock_invtype` as it was.
    if (!party.note.isEmpty())
        set("stock_invtype", party.note);
}

bool typeTaxRate(qdb::Field &rate, const QString &text)
{
    // Blank text clears the rate to null, and anything else goes through typedNumber(). The result
    // is whatever the field's setValue() returns.
    return rate.setValue(text.trimmed().isEmpty() ? QVariant() : QVariant(typedNumber(text)));
}

void carryRemarks(qdb::Dataset &header, const DocKind &kind, const QString &party)
{
    // Copies the memos of the same party's document of this kind with the highest number. When
    // there is no such document the header is left untouched.
    const std::vector<QVariantList> rows = mainDb().rows(
        QStringLiteral("select top 1 stock_memo1, stock_memo2, stock_memo3 from ") + kind.headerTable
            + QStringLiteral(" where stock_type = ? and comp = ? and stock_ip = ? order by stock_no desc"),
        {kind.word, main_comp, party});
    if (rows.empty())
        return;
    setField(header, "stock_memo1", rows.front().value(0).toString());
    setField(header, "stock_memo2", rows.front().value(1).toString());
    setField(header, "stock_memo3", rows.front().value(2).toString());
}

void writeContact(qdb::Dataset &header, const PartyContact &contact, ContactPicker::Mode mode)
{
    // Each mode writes only its own fields: the contact's name and phone, the invoice number and
    // title, or the delivery address, name and phone.
    switch (mode) {
    case ContactPicker::Mode::Contact:
        setField(header, "stock_att", contact.name);
        setField(header, "stock_tel1", contact.phone);
        break;
    case ContactPicker::Mode::Invoice:
        setField(header, "stock_invname", contact.invoiceNumber);
        setField(header, "stock_title", contact.invoiceTitle);
        break;
    case ContactPicker::Mode::Delivery:
        setField(header, "stock_add1", contact.address);
        setField(header, "stock_reatt", contact.name);
        setField(header, "stock_retel", contact.phone);
        break;
    }
}

void writeCarrier(qdb::Dataset &header, const Carrier &carrier)
{
    setField(header, "stock_express", carrier.company);
    setField(header, "stock_extel", carrier.phone);
    setField(header, "stock_exatt", carrier.driver);
}

bool composeAddress(QWidget *owner, qdb::Dataset &header, const QString &field)
{
    // Gives false without touching the header when the wizard is cancelled, returns an empty
    // address, or the header cannot be put in edit.
    const std::optional<QString> address = AddressWizard::pick(owner);
    if (!address || address->isEmpty() || !putInEdit(header))
        return false;
    header.fieldByName(field).setValue(*address);
    return true;
}

// ---------------------------------------------------------------- questions

bool confirmLeave(bool unsaved)
{
    // The question is asked only when there are unsaved changes, and No is the default button.
    if (!unsaved)
        return true;
    return qui::messageBox(QStringLiteral("尚未存檔確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool wantsSaveFirst()
{
    return qui::messageBox(QStringLiteral("目前修改中, 要先存檔嗎?!"), QStringLiteral("操作提示"),
                           QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void showNotice(const Notice &notice)
{
    // A notice with nothing to say shows no box; any icon other than Question shows as Critical.
    if (notice.isNone())
        return;
    qui::messageBox(notice.text, notice.caption,
                    notice.icon == Notice::Icon::Question ? QMessageBox::Question : QMessageBox::Critical);
}

// ---------------------------------------------------------------- lines

bool acceptTypedNumber(const QString &text)
{
    // Blank text passes, so a cell can be cleared; only text that typedNumber() cannot read is
    // refused, with a message.
    bool readable = false;
    typedNumber(text, &readable);
    if (readable || text.trimmed().isEmpty())
        return true;
    qui::messageBox(QStringLiteral("輸入格式錯誤"), QStringLiteral("資料錯誤"), QMessageBox::Critical);
    return false;
}

// A quantity, price, allowance, width or length that is no finite number is
// refused before the window's rule sees it; the discount and the amount
// have their own messages.
void routeLineTyping(qdb::Dataset &lines, const std::function<bool(const QString &typed)> &enterProduct,
                     const std::function<bool(const char *column, const QString &text)> &typeValue)
{
    // The product number is trimmed before the window's rule sees it.
    lines.fieldByName(QStringLiteral("item_no")).onSetText = [enterProduct](qdb::Field &, const QString &text) {
        return enterProduct(text.trimmed());
    };
    // The column name is captured by pointer to a string literal, which lives for the whole
    // program.
    for (const char *column : {"item_q", "item_p", "item_dis", "item_ms", "item_s", "item_K", "item_H"}) {
        const bool ownMessage = qstrcmp(column, "item_dis") == 0 || qstrcmp(column, "item_s") == 0;
        lines.fieldByName(QLatin1String(column)).onSetText = [typeValue, column, ownMessage](qdb::Field &,
                                                                                             const QString &text) {
            // The `&&` means typeValue is never called for text the check refused.
            return (ownMessage || acceptTypedNumber(text)) && typeValue(column, text);
        };
    }
}

// Gives -1 when no grid column is bound to `field`.
int columnOf(const qui::DBGrid *grid, const char *field)
{
    for (int i = 0; i < grid->gridColumnCount(); ++i)
        if (grid->gridColumn(i).fieldName == QLatin1String(field))
            return i;
    return -1;
}

void toggleColourSizeColumns(qui::DBGrid *grid)
{
    // The colour column's visibility decides for both columns. When it is missing or hidden, both
    // colour and size are shown; when it is visible, both are hidden. Either way their width is
    // reset to 40.
    const int colour = columnOf(grid, "item_sp");
    const bool shown = colour >= 0 && grid->gridColumn(colour).visible;
    for (int i = 0; i < grid->gridColumnCount(); ++i) {
        const QString field = grid->gridColumn(i).fieldName;
        if (field == QLatin1String("item_sp") || field == QLatin1String("item_sp1")) {
            grid->column(i).visible = !shown;
            grid->column(i).width = 40;
        }
    }
    grid->refresh();
}

void loadColourSizeLists(qui::DBGrid *grid, const QString &itemNo)
{
    // An empty product number gives empty lists. Colours come from `item_type1` and sizes from
    // `item_type2`.
    auto values = [&itemNo](const char *table) {
        QStringList list;
        if (itemNo.isEmpty())
            return list;
        for (const QVariantList &r : Connections::instance()->main.rows(
                 QStringLiteral("select item_type from %1 where item_no = ? and comp = ?").arg(QLatin1String(table)),
                 {itemNo, main_comp}))
            list << r.value(0).toString();
        return list;
    };
    if (const int colour = columnOf(grid, "item_sp"); colour >= 0)
        grid->column(colour).pickList = values("item_type1");
    if (const int size = columnOf(grid, "item_sp1"); size >= 0)
        grid->column(size).pickList = values("item_type2");
}

bool stepLineGrid(qui::DBGrid *grid, qdb::Dataset &lines, const std::function<void()> &totals)
{
    // The column is noted before posting, because recomputing the totals walks the lines and moves
    // the grid.
    const int at = grid->selectedColumn();
    const QString column = grid->gridColumn(at).fieldName;
    if (lines.isEditing())
        lines.post();
    // The columns whose typing changes the line's amount (a typed list
    // price is the unit price too, where the window takes it).
    if (column == QLatin1String("item_q") || column == QLatin1String("item_p") || column == QLatin1String("item_p0")
        || column == QLatin1String("item_dis"))
        totals();
    // The totals walk the lines: back to the cell the key was pressed in.
    grid->setSelectedColumn(at);
    grid->moveToNextColumn();
    // True when the step lands on the name column; the caller acts on that.
    return grid->gridColumn(grid->selectedColumn()).fieldName == QLatin1String("item_name");
}

bool addProductLine(qdb::Dataset &lines, const QString &itemNo)
{
    // Setting the text goes through the field's onSetText, the product rule routeLineTyping()
    // installs. If that rule refuses, the new row is cancelled so no blank line stays.
    if (!lines.isActive() || !lines.append())
        return false;
    if (!lines.fieldByName(QStringLiteral("item_no")).setText(itemNo)) {
        if (lines.isEditing())
            lines.cancel();
        return false;
    }
    return lines.post();
}

void addPickedProducts(QWidget *owner, qdb::Dataset &lines, const ProductPicking &how)
{
    // A pending edit is posted first; a current line with no product name, such as a blank one, is
    // then removed before the new lines go in.
    if (lines.isEditing())
        lines.post();
    if (!lines.isEmpty() && lines.fieldByName(QStringLiteral("item_name")).asString().isEmpty())
        lines.remove();
    const QList<PickedProduct> chosen = ProductBrowser::pickMany(
        owner, how.listOrder ? ProductBrowser::ChoiceOrder::Listed : ProductBrowser::ChoiceOrder::Clicked);
    auto onLines = [&lines](const QString &itemNo) {
        // Rows are numbered from 1 up to recordCount().
        for (int row = 1; row <= lines.recordCount(); ++row)
            if (lines.valueAt(row, QStringLiteral("item_no")).toString() == itemNo)
                return true;
        return false;
    };
    for (const PickedProduct &product : chosen) {
        // With skipProductsOnLines, a product already on any line is passed over.
        if (how.skipProductsOnLines && onLines(product.number))
            continue;
        if (!addProductLine(lines, product.number)) {
            // A product the rule refuses either stops the whole pick or is skipped, as `how` says.
            if (how.stopAtRefused)
                break;
            continue;
        }
        // The browser's name replaces whatever name the product rule wrote.
        lines.edit();
        lines.fieldByName(QStringLiteral("item_name")).setValue(product.name);
        lines.post();
    }
}

LineSnapshot LineSnapshot::read(qdb::Dataset &lines)
{
    LineSnapshot snapshot;
    // Walks the whole dataset, leaving it at eof. values[i] and marks[i] describe the same line.
    for (lines.first(); !lines.eof(); lines.next()) {
        snapshot.values.push_back(readLine(lines));
        snapshot.marks.push_back(lines.bookmark());
    }
    return snapshot;
}

// The pointers point into `values`, so they stay valid only while that vector is not resized.
std::vector<LineValues *> LineSnapshot::pointers()
{
    std::vector<LineValues *> pointers;
    for (auto &v : values)
        pointers.push_back(&v);
    return pointers;
}

void LineSnapshot::write(qdb::Dataset &lines) const
{
    // Goes back to each line by its bookmark and posts it, so a line the snapshot did not read is
    // never written.
    for (size_t i = 0; i < marks.size(); ++i) {
        lines.gotoBookmark(marks[i]);
        writeLine(lines, values[i]);
        lines.post();
    }
}

void showProductPicture(QWidget *owner, const QString &itemNo)
{
    QString picture;
    // The picture path is empty when the product is not found. It is also stored in the global
    // checkimage_item_pic before the viewer opens.
    const std::vector<QVariantList> rows =
        mainDb().rows(QStringLiteral("select item_pic from item where item_no = ? and comp = ?"), {itemNo, main_comp});
    if (!rows.empty())
        picture = rows.front().value(0).toString();
    checkimage_item_pic = picture;
    PictureViewer::showPicture(owner, picture);
}

void editLineDescriptions(QWidget *owner, const qdb::Dataset &lines, const QString &itemNo)
{
    // Type and number come from the current line. main_stock_no is cleared after the dialog
    // closes.
    if (!lines.isActive() || lines.isEmpty())
        return;
    LineDescriptionDialog::editDescriptions(owner, lines.fieldByName(QStringLiteral("stock_type")).asString(),
                                            lines.fieldByName(QStringLiteral("stock_no")).asString(), itemNo);
    main_stock_no.clear();
}

// ---------------------------------------------------------------- components

void prepareComponentRows(qdb::Dataset &components, const QString &kind, std::function<QString()> number,
                          std::function<QString()> itemNo)
{
    // Cached updates keep component edits local until writeComponents(). onNewRecord calls the
    // number and product callbacks at the moment a row is made, so it gets the values current
    // then.
    components.setConnection(&mainDb());
    components.setName(QStringLiteral("bomQuery"));
    components.setCachedUpdates(true);
    components.onNewRecord = [kind, number = std::move(number), itemNo = std::move(itemNo)](qdb::Dataset &ds) {
        setField(ds, "stock_no", number());
        setField(ds, "stock_type", kind);
        setField(ds, "comp", main_comp);
        setField(ds, "item_no", itemNo());
    };
}

void prepareComponentGrid(qui::DBGrid *grid, qdb::Dataset &components, int nameWidth, int quantityWidth,
                          bool unitAndCost, bool costRight)
{
    // The first column gets an edit button. When unitAndCost is set, a read-only unit column and a
    // cost column are added; the cost column is hidden unless costRight.
    grid->setReadOnly(false);
    qui::GridColumn component(QStringLiteral("item_ano"), QStringLiteral("產品編號"), 110);
    component.button = true;
    std::vector<qui::GridColumn> columns{component,
                                         {QStringLiteral("item_name"), QStringLiteral("產品名稱"), nameWidth},
                                         {QStringLiteral("item_q"), QStringLiteral("數量"), quantityWidth}};
    if (unitAndCost) {
        qui::GridColumn unit(QStringLiteral("item_ps"), QStringLiteral("單位"), 40);
        unit.readOnly = true;
        qui::GridColumn cost(QStringLiteral("item_cost"), QStringLiteral("成本"), 60);
        cost.visible = costRight;
        columns.push_back(unit);
        columns.push_back(cost);
    }
    grid->setColumns(columns);
    grid->setDataset(&components);
}

bool openComponents(qdb::Dataset &components, const QString &number, const QString &kind, const QString &itemNo)
{
    // Closed and opened again with the given document and product, with rows in `sn` order; a
    // failed open is reported and gives false.
    components.close();
    components.setSql(QStringLiteral("select * from stock_itembom where stock_no = ? and stock_type = ? "
                                     "and comp = ? and item_no = ? order by sn"));
    components.setParams({number, kind, main_comp, itemNo});
    return qui::openOrReport(components);
}

bool hasComponent(const qdb::Dataset &components, const QString &itemNo)
{
    // Compares against every row, 1 to recordCount(), including rows not yet written.
    for (int i = 1; i <= components.recordCount(); ++i) {
        if (components.valueAt(i, QStringLiteral("item_ano")).toString() == itemNo)
            return true;
    }
    return false;
}

void appendComponent(qdb::Dataset &components, const BillComponent &component, bool unitAndCost)
{
    // A failed append adds nothing. The cost is written only when the component has one.
    if (!components.append())
        return;
    setField(components, "item_ano", component.itemNo);
    setField(components, "item_name", component.name);
    setField(components, "item_q", component.quantity);
    if (unitAndCost) {
        setField(components, "item_ps", component.unit);
        if (component.cost)
            setField(components, "item_cost", *component.cost);
    }
    components.post();
}

std::optional<std::vector<BillComponent>> billComponents(const QString &itemNo, double quantity,
                                                         const std::function<bool(const QString &)> &listed)
{
    // A failed read of the bill shows its refusal and gives nullopt, so no rows are added.
    const Expected<std::vector<posting::BillRow>> bill = posting::readBill(mainDb(), main_comp, itemNo);
    if (!bill) {
        qui::showDataError(bill.message());
        return std::nullopt;
    }
    std::vector<BillComponent> out;
    for (const posting::BillRow &row : *bill) {
        // Skips the product itself and any component `listed` already has. Quantities scale with
        // the line: 3 on the line times 2 per unit gives 6. The cost is rounded to main_price_fmt.
        if (row.component == itemNo || listed(row.component))
            continue;
        out.push_back({row.component, row.name, quantity * row.quantity, row.unit, roundFmt(main_price_fmt, row.cost)});
    }
    return out;
}

bool appendBillComponents(qdb::Dataset &components, const QString &itemNo, double lineQuantity, bool unitAndCost)
{
    // Components already in the rows are treated as listed, so adding the bill twice adds nothing
    // new.
    const auto bill = billComponents(itemNo, lineQuantity,
                                     [&components](const QString &item) { return hasComponent(components, item); });
    if (!bill)
        return false;
    for (const BillComponent &c : *bill)
        appendComponent(components, c, unitAndCost);
    return true;
}

void appendPickedComponents(QWidget *owner, qdb::Dataset &components, const QString &itemNo, bool unitAndCost)
{
    if (components.isEditing())
        components.post();
    // Each picked product goes in with quantity 1 and no cost; the product itself and products
    // already listed are skipped.
    for (const PickedProduct &product : ProductBrowser::pickMany(owner)) {
        if (product.number == itemNo || hasComponent(components, product.number))
            continue;
        appendComponent(components, {product.number, product.name, 1, product.unit, std::nullopt}, unitAndCost);
    }
}

bool numberComponents(qdb::Dataset &components, const QString &number, const QString &itemNo)
{
    // A pending row that fails to post stops the numbering. Rows with no component number are
    // dropped first.
    if (components.isEditing() && !components.post())
        return false;
    dropEmptyRows(components, QStringLiteral("item_ano"));
    int counter = 0;
    components.first();
    // Rows are renumbered 1, 2, 3… in their current order, and each row is given the current
    // document number and product, including rows made before the number was known.
    while (!components.eof()) {
        components.edit();
        setField(components, "sn", rowNumberText(++counter));
        setField(components, "stock_no", number);
        setField(components, "item_no", itemNo);
        components.post();
        components.next();
    }
    return true;
}

Result writeComponents(qdb::Dataset &components, const DocKind &kind, const QString &number, const QString &itemNo)
{
    // A failed post refuses with an empty message, and nothing is shown here.
    if (!numberComponents(components, number, itemNo))
        return Result::refused(QString());
    // Decided on the rows as read, under the lock a save of the document
    // takes, so that another clerk's list written meanwhile is never
    // written over.
    qdb::Connection &db = *components.connection();
    // The hold names the document's header row, the query of its `stock_lock`, and the components'
    // own query and parameters, so the write is decided against the rows as this window read them.
    Result written = writeDecided(db,
                                  [&] {
                                      return holdAsShown(
                                          db,
                                          {{kind.headerTable, main_comp, kind.word, number},
                                           QStringLiteral("select stock_lock from ") + kind.headerTable
                                               + QStringLiteral(" where stock_type = ? and comp = ? and stock_no = ?"),
                                           {kind.word, main_comp, number},
                                           QString()},
                                          {{&components, components.sql(), components.params()}});
                                  },
                                  {&components});
    // A refusal is shown here and also returned to the caller.
    if (!written)
        qui::showDataError(written.message());
    return written;
}

// ---------------------------------------------------------------- saving

} // namespace quelt::editor
