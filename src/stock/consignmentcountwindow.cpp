/*
 * Runs a `ConsignmentCountSheet` of either kind in a record window. The kind taken from
 * `main_stock_type` sets the object name, title, and the captions of buttons and columns, with a
 * negative sign meaning consigned in. Header controls bind to header fields and the grid to the
 * lines. Each sheet action passes through `show`, which reports a refusal and rebinds. Listeners
 * on both datasets call `updateActions` for any change except a single field's value. That method
 * enables the toolbar and buttons from the new, changed and reviewed state and the user's rights.
 * Converting and printing both work on the stored sheet.
 */
#include "stock/consignmentcountwindow.h"

#include "common/dbread.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/printoutput.h"
#include "lookups/documentsearchdialog.h"
#include "lookups/stocklookupdialog.h"
#include "master/datefield.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "master/productbrowser.h"
#include "master/warehousebox.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "platform/sys/clock.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/titleclick.h"
#include "shell/windowregistry.h"

namespace stock = quelt::stock;

// Registers the window under "bstock_3".
QUELT_REGISTER_WINDOW(ConsignmentCountWindow, "bstock_3");
// Both kinds are one window; the kind comes from main_stock_type.
static const quelt::WindowRegistrar consignmentInCountRegistrar("bstock_3_1", [](QWidget *owner) -> QWidget * {
    return new ConsignmentCountWindow(owner);
});

namespace {

const stock::CountKind &handedOverKind()
{
    // The menu row of each Name hands over its kind; a window opened
    // without one counts consignment out.
    return stock::countKind(main_stock_type);
}

} // namespace

ConsignmentCountWindow::ConsignmentCountWindow(QWidget *owner)
    : RecordWindow(owner), m_sheet(Connections::instance()->main, handedOverKind())
{
    const bool consignedIn = m_sheet.kind().sign < 0;
    setObjectName(consignedIn ? QStringLiteral("bstock_3_1") : QStringLiteral("bstock_3"));
    setWindowTitle(m_sheet.kind().word);

    m_title = quelt::titleBand(m_sheet.kind().word, client());

    auto *headerArea = new QWidget(client());
    auto edit = [headerArea](const char *name) {
        auto *e = new qui::DBEdit(headerArea);
        e->setObjectName(QString::fromUtf8(name));
        return e;
    };
    m_numberEdit = edit("numberEdit");
    // The number comes only from numbering, the previous date from `setParty`, and the party from
    // the picker button.
    m_numberEdit->setReadOnly(true);
    m_dateField = new DateField(headerArea);
    m_dateField->setObjectName(QStringLiteral("dateField"));
    // However taken, the count date is kept at or after the previous count.
    m_dateField->onDateEntered = [this](const QString &date, DateField::Entry) { show(m_sheet.setDate(date)); };
    m_previousDateEdit = edit("previousDateEdit");
    m_previousDateEdit->setReadOnly(true);
    m_partyEdit = edit("partyEdit");
    m_partyEdit->setReadOnly(true);
    m_partyNameEdit = edit("partyNameEdit");
    m_memoEdit = edit("memoEdit");
    m_warehouseBox = new WarehouseBox(headerArea);
    m_warehouseBox->setObjectName(QStringLiteral("warehouseBox"));
    m_numberSearchButton = new QPushButton(QStringLiteral("瀏覽"), headerArea);
    m_numberSearchButton->setObjectName(QStringLiteral("numberSearchButton"));
    m_partyButton = new QPushButton(QStringLiteral("瀏覽"), headerArea);
    m_partyButton->setObjectName(QStringLiteral("partyButton"));
    m_loadAllButton = new QPushButton(QStringLiteral("載入全部產品"), headerArea);
    m_loadAllButton->setObjectName(QStringLiteral("loadAllButton"));
    m_pickProductsButton = new QPushButton(QStringLiteral("選擇產品"), headerArea);
    m_pickProductsButton->setObjectName(QStringLiteral("pickProductsButton"));
    m_removeLineButton = new QPushButton(QStringLiteral("刪除產品"), headerArea);
    m_removeLineButton->setObjectName(QStringLiteral("removeLineButton"));
    m_stockLookupButton = new QPushButton(QStringLiteral("庫存查詢"), headerArea);
    m_stockLookupButton->setObjectName(QStringLiteral("stockLookupButton"));
    m_convertDifferencesButton =
        new QPushButton(consignedIn ? QStringLiteral("盤點轉進貨") : QStringLiteral("盤點轉銷貨"), headerArea);
    m_convertDifferencesButton->setObjectName(QStringLiteral("convertDifferencesButton"));
    m_convertReturnsButton = new QPushButton(QStringLiteral("盤存轉歸還"), headerArea);
    m_convertReturnsButton->setObjectName(QStringLiteral("convertReturnsButton"));

    auto *form = new QGridLayout(headerArea);
    const std::pair<const char *, QWidget *> rows[] = {
        {"單號", m_numberEdit},    {"盤點日期", m_dateField},     {"上次盤點", m_previousDateEdit},
        {"對象編號", m_partyEdit}, {"對象名稱", m_partyNameEdit}, {"盤點倉庫", m_warehouseBox},
        {"備註", m_memoEdit}};
    int r = 0;
    for (const auto &[label, w] : rows) {
        // Seven fields are laid out three to a row, each as a label and control pair: r=4 lands in
        // row 1, columns 2 and 3, and r=6 in row 2, columns 0 and 1. Buttons take rows 3 and 4.
        form->addWidget(new QLabel(QString::fromUtf8(label), headerArea), r / 3, (r % 3) * 2);
        form->addWidget(w, r / 3, (r % 3) * 2 + 1);
        ++r;
    }
    form->addWidget(m_numberSearchButton, 3, 4);
    form->addWidget(m_partyButton, 3, 0);
    form->addWidget(m_loadAllButton, 3, 1);
    form->addWidget(m_pickProductsButton, 3, 2);
    form->addWidget(m_removeLineButton, 3, 3);
    form->addWidget(m_stockLookupButton, 4, 1);
    form->addWidget(m_convertDifferencesButton, 4, 2);
    form->addWidget(m_convertReturnsButton, 4, 3);
    qui::setBackground(headerArea, main_panel_color);

    m_grid = new qui::DBGrid(client());
    m_grid->setObjectName(QStringLiteral("lineGrid"));
    m_grid->setReadOnly(false);
    std::vector<qui::GridColumn> columns{
        {QStringLiteral("stock_sn"), QStringLiteral("序號"), 40},
        {QStringLiteral("item_no"), QStringLiteral("產品編號"), 100},
        {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160},
        {QStringLiteral("item_ps"), QStringLiteral("單位"), 40},
        {QStringLiteral("item_sp"), QStringLiteral("顏色"), 60},
        {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 60},
        {QStringLiteral("item_q1"), QStringLiteral("前期存貨"), 70},
        {QStringLiteral("item_q2"), consignedIn ? QStringLiteral("本期託售") : QStringLiteral("本期寄賣"), 70},
        {QStringLiteral("item_q3"), QStringLiteral("本期歸還"), 70},
        {QStringLiteral("item_q4"), QStringLiteral("本期存貨"), 70},
        {QStringLiteral("item_q5"), QStringLiteral("盤點數量"), 70},
        {QStringLiteral("item_q6"), consignedIn ? QStringLiteral("進貨") : QStringLiteral("銷貨"), 70},
        {QStringLiteral("item_p"), QStringLiteral("單價"), 80}};
    // Lines come from loading and picking; the book and the difference are read-only.
    for (qui::GridColumn &column : columns) {
        column.readOnly = !QStringList{QStringLiteral("item_name"), QStringLiteral("item_ps"),
                                       QStringLiteral("item_q5"), QStringLiteral("item_p")}
                               .contains(column.fieldName);
        // The product name cell gets an edit button that opens product picking, the same as the
        // pick button.
        column.button = column.fieldName == QStringLiteral("item_name");
    }
    m_grid->setColumns(std::move(columns));

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(headerArea);
    layout->addWidget(m_grid, 1);

    // Sheets are found through the number search button beside the number instead.
    toolbar()->searchButton()->setEnabled(false);
    connect(m_partyButton, &QPushButton::clicked, this, [this] {
        if (const auto party = PartyPicker::pick(this, m_sheet.kind().partyKind))
            takeParty(party->number, party->fullName);
    });
    connect(m_numberSearchButton, &QPushButton::clicked, this, [this] {
        const DocumentSearch found = DocumentSearchDialog::run(this, m_sheet.kind().word);
        if (found.picked)
            show(m_sheet.openNumber(found.number));
    });
    connect(m_loadAllButton, &QPushButton::clicked, this, [this] { loadAll(); });
    connect(m_pickProductsButton, &QPushButton::clicked, this, [this] { pickProducts(); });
    m_grid->onEditButtonClick = [this](int) { pickProducts(); };
    connect(m_removeLineButton, &QPushButton::clicked, this, [this] { removeLine(); });
    connect(m_stockLookupButton, &QPushButton::clicked, this, [this] { lookUpStock(); });
    connect(m_convertDifferencesButton, &QPushButton::clicked, this,
            [this] { convert(stock::CountConversionWay::Differences); });
    connect(m_convertReturnsButton, &QPushButton::clicked, this,
            [this] { convert(stock::CountConversionWay::Returns); });
    quelt::runOnTitleClick(m_title, [this] { design(); });
    watchForLeave(&m_sheet.header());
    watchForLeave(&m_sheet.lines());
    for (qdb::Dataset *ds : {&m_sheet.header(), &m_sheet.lines()})
        ds->addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
            // Changes to a single field's value are skipped; other dataset changes refresh what is
            // enabled.
            if (change != qdb::DatasetChange::FieldChanged)
                updateActions();
        });
    // When no sheet is stored yet, opening starts a new one.
    show(m_sheet.openLatest(main_user_store));
    bindSheet();
}

void ConsignmentCountWindow::bindSheet()
{
    qdb::Dataset *header = &m_sheet.header();
    m_numberEdit->setDataField(header, QStringLiteral("stock_no"));
    m_dateField->setDataField(header, QStringLiteral("stock_date"));
    m_previousDateEdit->setDataField(header, QStringLiteral("stock_date1"));
    m_partyEdit->setDataField(header, QStringLiteral("stock_ip"));
    m_partyNameEdit->setDataField(header, QStringLiteral("stock_name"));
    m_memoEdit->setDataField(header, QStringLiteral("stock_memo1"));
    m_warehouseBox->setDataField(header, QStringLiteral("stock_store"));
    // Rebinds after every sheet action, so the controls follow the datasets as reopened.
    m_grid->setDataset(&m_sheet.lines());
    updateActions();
}

void ConsignmentCountWindow::show(const quelt::Result &result)
{
    // Rebinding happens even after a refusal, because a refused action may still have reopened the
    // sheet as stored.
    if (!result)
        quelt::dataError(result.message());
    bindSheet();
}

void ConsignmentCountWindow::takeParty(const QString &code, const QString &fullName)
{
    show(m_sheet.setParty(code, fullName));
}

void ConsignmentCountWindow::loadAll()
{
    show(m_sheet.loadAll());
}

void ConsignmentCountWindow::pickProducts()
{
    // Each product at its cost; one already on the sheet is skipped.
    for (const PickedProduct &product : ProductBrowser::pickMany(this)) {
        // Stops at the first refusal, and the products added before it stay on the sheet.
        if (const quelt::Result added = m_sheet.addPicked(product.number, product.cost); !added) {
            quelt::dataError(added.message());
            break;
        }
    }
    bindSheet();
}

void ConsignmentCountWindow::removeLine()
{
    if (m_sheet.lines().isEmpty())
        return;
    // Removes the current row from the cached lines only; the row is deleted from storage at the
    // next save.
    m_sheet.lines().remove();
    updateActions();
}

void ConsignmentCountWindow::lookUpStock()
{
    if (m_sheet.lines().isEmpty())
        return;
    StockLookupDialog::showStock(this, m_sheet.lines().fieldByName(QStringLiteral("item_no")).asString());
}

void ConsignmentCountWindow::convert(stock::CountConversionWay way)
{
    // Conversions write new documents, so they are allowed only with the add right.
    if (!rights().add)
        return;
    const quelt::Expected<stock::CountConversion> done =
        stock::convertCount(Connections::instance()->main, m_sheet.kind(), m_sheet.number(), way);
    if (!done) {
        quelt::dataError(done.message());
        return;
    }
    // An earlier conversion gets a plain message; a fresh one gets an information box.
    if (done->convertedBefore())
        qui::showMessage(done->message());
    else
        qui::messageBox(done->message(), QStringLiteral("資料拋轉"), QMessageBox::Information);
}

bool ConsignmentCountWindow::loadReport()
{
    // The layout is read from `rep/bstock3.frf` under `main_app_path`, or under the current
    // directory when the path is empty.
    const QString folder = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    const QString layout = QDir(folder).filePath(QStringLiteral("rep/bstock3.frf"));
    const bool loaded = m_report.loadLayout(layout);
    // Sources are attached whether or not the layout loaded, so the designer still gets the header
    // and lines.
    m_report.clearSources();
    m_report.addDataset(QStringLiteral("frDBDataSet1"), &m_sheet.header());
    m_report.addDataset(QStringLiteral("frDBDataSet2"), &m_sheet.lines());
    // Report variables are resolved by `numberMaskValue` using the lowercased name.
    m_report.setVariableHandler([](const QString &name) { return quelt::numberMaskValue(name.toLower()); });
    return loaded;
}

void ConsignmentCountWindow::print()
{
    if (!loadReport()) {
        quelt::dataError(m_report.lastError());
        return;
    }
    m_report.showPreview(this);
    // After the preview, the main window's bar is refreshed.
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

void ConsignmentCountWindow::design()
{
    loadReport(); // a missing layout is started in the designer
    m_report.design(this);
}

void ConsignmentCountWindow::addRecord()
{
    // Unsaved work is settled first; declining leaves the current sheet open.
    if (!dropUnsavedWork())
        return;
    // The new sheet uses the warehouse shown, or the user's own when none is chosen.
    const QString store = m_warehouseBox->warehouse().isEmpty() ? main_user_store : m_warehouseBox->warehouse();
    show(m_sheet.addNew(qsys::dateText(qsys::today()), store));
}

void ConsignmentCountWindow::save()
{
    // Values still held in the date and memo editors are committed to the header before it is
    // saved.
    m_dateField->commit();
    m_memoEdit->commit();
    const quelt::Expected<quelt::NumberClaim> saved = m_sheet.save();
    if (!saved) {
        // Shown again as stored when another clerk changed it meanwhile.
        if (quelt::refusedAsShownNoMore(saved.result()))
            show(saved.result());
        else
            quelt::dataError(saved.message());
        return;
    }
    // A renumbered claim means the sheet was stored under a number other than the one shown, and
    // the user is told.
    if (saved->renumbered)
        qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
    bindSheet();
}

void ConsignmentCountWindow::deleteRecord()
{
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    show(m_sheet.remove());
}

void ConsignmentCountWindow::cancelEdits()
{
    // A new sheet is dropped by opening the latest stored one; a stored sheet is reopened by its
    // number, which discards the cached edits.
    if (m_sheet.isNew()) {
        show(m_sheet.openLatest(main_user_store));
        return;
    }
    show(m_sheet.openNumber(m_sheet.number()));
}

void ConsignmentCountWindow::previousRecord()
{
    const auto moved = m_sheet.browse(false);
    // At either end the browse returns false without an error, so nothing is reported and the
    // sheet stays as it was.
    show(moved.result());
}

void ConsignmentCountWindow::nextRecord()
{
    const auto moved = m_sheet.browse(true);
    show(moved.result());
}

void ConsignmentCountWindow::approve()
{
    show(m_sheet.review(true));
}

void ConsignmentCountWindow::withdrawApproval()
{
    show(m_sheet.review(false));
}

bool ConsignmentCountWindow::hasUnsavedChanges() const
{
    // A new sheet counts as unsaved even without edits, so leaving it asks first.
    return m_sheet.isNew() || RecordWindow::hasUnsavedChanges();
}

void ConsignmentCountWindow::updateActions()
{
    RecordToolbar *bar = toolbar();
    const bool isNew = m_sheet.isNew();
    const bool reviewed = m_sheet.isReviewed();
    // "Changed" includes a new sheet, so add, previous, next, approve and both conversions are
    // disabled until it is saved or cancelled.
    const bool changed = isNew || RecordWindow::hasUnsavedChanges();
    bar->addButton()->setEnabled(rights().add && !changed);
    bar->saveButton()->setEnabled(rights().save && changed && !reviewed);
    bar->cancelButton()->setEnabled(changed);
    // Deleting needs a stored, unchanged, unreviewed sheet with a number.
    bar->deleteButton()->setEnabled(rights().remove && !isNew && !changed && !reviewed && !m_sheet.number().isEmpty());
    bar->previousButton()->setEnabled(!changed);
    bar->nextButton()->setEnabled(!changed);
    bar->approveButton()->setEnabled(rights().approve && !changed && !reviewed);
    bar->withdrawButton()->setEnabled(rights().approve && !changed && reviewed);
    m_partyButton->setEnabled(isNew);
    m_numberSearchButton->setEnabled(!isNew);
    m_warehouseBox->setEnabled(isNew);
    m_loadAllButton->setEnabled(!reviewed);
    m_pickProductsButton->setEnabled(!reviewed);
    // A line can be removed from a new sheet without the save right; on a stored sheet the save
    // right is needed.
    m_removeLineButton->setEnabled(!reviewed && (isNew || rights().save));
    bar->printButton()->setEnabled(rights().print && !m_sheet.number().isEmpty());
    m_stockLookupButton->setEnabled(!m_sheet.lines().isEmpty());
    // Only what was reviewed is converted, as it is stored; the conversions
    // write new documents, under the add right.
    for (QPushButton *convert : {m_convertDifferencesButton, m_convertReturnsButton}) {
        convert->setEnabled(reviewed && !changed && rights().add);
        convert->setToolTip(reviewed ? QString() : QStringLiteral("審核後才可以拋轉"));
    }
    // A reviewed sheet makes the whole grid read-only, whatever each column allows.
    m_grid->setReadOnly(reviewed);
}
