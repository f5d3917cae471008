/*
 * Shared base of the stock document editors. makeStockHeader(), called from a subclass's
 * buildEditor(), lays out date, number, search, saved and approved stamps and the warehouse box.
 * documentShown() must come after it, because it uses the warehouse box. documentShown() ties
 * number and date typing to the session and removes posted lines without a product unless a bulk
 * fill is running. Subclasses call it first and then add their own hooks. updateActions() enables
 * the toolbar from session state and rights, then passes whether saving is open to
 * updateLineActions().
 */
#include "stock/stockdocumentwindow.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "common/globals.h"
#include "documents/documenteditor.h"
#include "master/datefield.h"
#include "master/warehousebox.h"
#include "printing/documentprintdialog.h"
#include "lookups/stocklookupdialog.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/recordtoolbar.h"
#include "shell/placeholder.h"

StockDocumentWindow::StockDocumentWindow(QWidget *owner, const QString &formName, const quelt::DocKind &kind)
    : DocumentEditorWindow(owner, formName, kind)
{
    setWindowTitle(kind.caption);
}

QGridLayout *StockDocumentWindow::makeStockHeader(const QString &dateCaption, const QString &numberCaption,
                                                  const QString &warehouseCaption)
{
    m_warehouseBox = new WarehouseBox(headerArea());
    m_warehouseBox->setObjectName(QStringLiteral("warehouseBox"));
    m_warehouseBox->setDataField(&header(), QStringLiteral("stock_store"));
    // Made in the client area so that a subclass can move it onto its line tab.
    m_stockLookupButton = new QPushButton(QStringLiteral("庫存查詢"), client());
    m_stockLookupButton->setObjectName(QStringLiteral("stockLookupButton"));
    QObject::connect(m_stockLookupButton, &QPushButton::clicked, this, [this] { showStock(); });

    auto *grid = new QGridLayout(headerArea());
    grid->addWidget(label(dateCaption), 0, 0);
    grid->addWidget(dateField(), 0, 1);
    grid->addWidget(label(numberCaption), 0, 2);
    grid->addWidget(numberEdit(), 0, 3);
    grid->addWidget(documentSearchButton(), 0, 4);
    auto stamp = [this](const char *field, const char *name) {
        qui::DBEdit *edit = headerEdit(headerArea(), field, name);
        edit->setReadOnly(true);
        return edit;
    };
    grid->addWidget(label(QStringLiteral("登錄人")), 0, 5);
    grid->addWidget(stamp("stock_save", "savedByEdit"), 0, 6);
    grid->addWidget(stamp("stock_savetime", "savedOnEdit"), 0, 7);
    grid->addWidget(label(QStringLiteral("覆核人")), 1, 5);
    grid->addWidget(stamp("stock_lock", "approvedByEdit"), 1, 6);
    grid->addWidget(stamp("stock_locktime", "approvedOnEdit"), 1, 7);
    grid->addWidget(label(warehouseCaption), 1, 0);
    grid->addWidget(m_warehouseBox, 1, 1);
    return grid;
}

QLabel *StockDocumentWindow::label(const QString &caption) const
{
    return new QLabel(caption, headerArea());
}

// Reads the current line. It gives an empty text when no lines are open or there are none, so the
// stock lookup then opens without a product.
QString StockDocumentWindow::lineText(const char *field) const
{
    if (!lines().isActive() || lines().isEmpty())
        return QString();
    return lines().fieldByName(QLatin1String(field)).asString();
}

QString StockDocumentWindow::headerText(const char *field) const
{
    if (!session().hasDocument())
        return QString();
    return header().fieldByName(QLatin1String(field)).asString();
}

// The pending edit is posted first so a just-typed line counts. Only a count without lines may
// load all products.
bool StockDocumentWindow::mayLoadAll()
{
    if (!session().hasDocument())
        return false;
    if (lines().isEditing())
        lines().post();
    if (lines().isEmpty())
        return true;
    qui::messageBox(QStringLiteral("已有產品不可以再載入!"), QStringLiteral("警告"), QMessageBox::Warning);
    return false;
}

qui::GridColumn StockDocumentWindow::readOnlyColumn(qui::GridColumn column)
{
    column.readOnly = true;
    return column;
}

qui::GridColumn StockDocumentWindow::pickedColumn(qui::GridColumn column)
{
    column.button = true;
    return column;
}

void StockDocumentWindow::dropCurrentLine()
{
    if (!lines().isActive() || lines().isEmpty())
        return;
    // A line still being inserted is cancelled, since it has no stored row to remove.
    if (lines().state() == qdb::DatasetState::Insert)
        lines().cancel();
    else
        lines().remove();
}

std::optional<quelt::ProductRow> StockDocumentWindow::enterStockProduct(const QString &typed)
{
    return enterStockProduct(lines(), typed);
}

std::optional<quelt::ProductRow> StockDocumentWindow::enterStockProduct(qdb::Dataset &rows, const QString &typed)
{
    // A typed text that names no product writes nothing and gives nullopt.
    const std::optional<quelt::ProductRow> found = readTypedProduct(typed);
    if (!found)
        return std::nullopt;
    const quelt::ProductRow &product = *found;
    auto set = [&rows](const char *field, const QVariant &value) {
        rows.fieldByName(QLatin1String(field)).setValue(value);
    };
    set("item_no", product.item_no);
    set("item_name", product.item_name);
    set("item_ps", product.item_ps);
    set("item_p", product.item_cost);
    set("item_cost", product.item_cost);
    set("item_sp", QString());
    set("item_sp1", QString());
    return product;
}

// The number and the date follow the session's rules; the warehouses of a
// stored document never change; a line left without a product goes when
// it is posted.
void StockDocumentWindow::documentShown()
{
    if (header().isActive()) {
        header().fieldByName(QStringLiteral("stock_no")).onSetText = [this](qdb::Field &, const QString &text) {
            return typeNumber(text);
        };
        header().fieldByName(QStringLiteral("stock_date")).onSetText = [this](qdb::Field &, const QString &text) {
            return typeDate(text);
        };
    }
    // Only a new document may choose its warehouse.
    m_warehouseBox->setEnabled(session().isNew());
    if (lines().isActive())
        lines().afterPost = [this](qdb::Dataset &ds) {
            // A line posted without a product number is removed, except while busy() holds during
            // a bulk fill.
            if (!busy() && ds.fieldByName(QStringLiteral("item_no")).asString().trimmed().isEmpty())
                ds.remove();
        };
}

void StockDocumentWindow::updateActions()
{
    RecordToolbar &bar = *toolbar();
    const bool active = header().isActive();
    const bool hasRow = session().hasDocument();
    const bool isNew = session().isNew();
    const bool approved = session().isApproved();
    const bool headerBrowsed = active && !session().headerEditing();
    const bool linesBrowsed = !session().linesEditing();
    const bool editing = session().headerEditing() || session().linesEditing();
    bar.addButton()->setEnabled(active && !isNew && rights().add);
    bar.deleteButton()->setEnabled(hasRow && !isNew && rights().remove && !approved);
    // A new document can always be saved. A stored one can be saved only while being edited, with
    // the save right, and before approval. An approved stored document also cannot be deleted.
    const bool saveOpen = isNew || (editing && rights().save && !approved);
    bar.saveButton()->setEnabled(saveOpen);
    bar.cancelButton()->setEnabled(isNew || editing);
    bar.printButton()->setEnabled(rights().print);
    // Approve and withdraw need a stored document with nothing being edited. Approved state
    // decides which of the two is enabled.
    const bool reviewable = headerBrowsed && linesBrowsed && hasRow && !isNew && rights().approve;
    bar.approveButton()->setEnabled(reviewable && !approved);
    bar.withdrawButton()->setEnabled(reviewable && approved);
    bar.previousButton()->setEnabled(active);
    bar.nextButton()->setEnabled(active);
    bar.searchButton()->setEnabled(false);
    removeLineButton()->setEnabled(isNew || rights().save);
    updateLineActions(saveOpen);
}

void StockDocumentWindow::showStock()
{
    StockLookupDialog::showStock(this, lineText("item_no"));
}

void StockDocumentWindow::handOverDocument()
{
    // The kind word and number go into globals for the print dialog to read.
    main_stock_type = kind().word;
    main_stock_no = session().number();
}

// The print dialog reads the kind and number handed over when it is made.
void StockDocumentWindow::print()
{
    // Must come before the dialog is made, since the dialog reads the globals then.
    handOverDocument();
    quelt::showModalWindow(new DocumentPrintDialog(this));
}
