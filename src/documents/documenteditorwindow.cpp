/*
 * Base window for the document editors. It builds the shared frame: a title, a header panel, tab
 * pages and a totals panel. It adds the date, number and salesperson controls, and for trade kinds
 * the party, tax kind, currency and rate controls, the line grid with its buttons and a components
 * side panel. A DocumentSession (m_session) holds the header, lines, part lines and money rows;
 * each toolbar action calls into the session, reports any failure and then refreshes the controls
 * with updateActions. setUp must run once after construction: it makes the controls, runs
 * buildEditor, hooks the session and the listeners, then opens the first document. The component
 * panel follows the current line's product, and m_busy and m_returningToLine keep the listeners
 * from reacting to the window's own record moves.
 */
#include "documents/documenteditorwindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/documenttotals.h"
#include "common/globals.h"
#include "common/linerules.h"
#include "common/numbering.h"
#include "common/numfmt.h"
#include "documents/documenteditor.h"
#include "documents/documentlookups.h"
#include "master/carrierpicker.h"
#include "master/coloursizepicker.h"
#include "master/contactpicker.h"
#include "master/datefield.h"
#include "master/partyfield.h"
#include "master/partyrules.h"
#include "lookups/documentsearchdialog.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/recordtoolbar.h"
#include "shell/stripedgrid.h"
#include "shell/systools.h"
#include "shell/titleclick.h"

#include <utility>

namespace {

// Whether a typed number's read found its product; a failed read or a
// number of no product is told.
bool typedProductFound(const quelt::Result &read, bool found)
{
    // A failed read is shown as a data error; a read that worked but found no product is shown as
    // the line rules' unknown-product notice instead.
    if (!read) {
        qui::showDataError(read.message());
        return false;
    }
    if (!found) {
        quelt::editor::showNotice(quelt::unknownProductNotice());
        return false;
    }
    return true;
}

} // namespace

// The session and every lookup list (currencies, users, payment methods, components) read the main
// database.
DocumentEditorWindow::DocumentEditorWindow(QWidget *owner, const QString &formName, const quelt::DocKind &kind)
    : RecordWindow(owner), m_session(mainDb(), kind), m_currencies(&mainDb()), m_users(&mainDb()),
      m_paymentMethods(&mainDb()), m_components(&mainDb())
{
    setObjectName(formName);
    // The party kind later pickers and lookups of this window read.
    main_cus_type = kind.partyType;
    // The toolbar's own search stays off; documents are reached through the number edit
    // (typeNumber) or the 瀏覽 button (searchDocuments).
    toolbar()->searchButton()->setEnabled(false);
    toolbar()->searchEdit()->setEnabled(false);
}

void DocumentEditorWindow::setUp()
{
    // setUp runs its body only once, so a second call neither rebuilds the controls nor adds the
    // listeners twice.
    if (m_setUp)
        return;
    m_setUp = true;
    makeCommonControls();
    buildEditor();
    // Each time the session shows a document, the controls are set for its state (new or stored)
    // first, then the documentShown hook runs.
    m_session.shown = [this] {
        showDocumentState();
        documentShown();
    };
    // Field edits are left out, so typing in a cell does not refresh every action; any other
    // change refreshes them unless busy() is true.
    auto refresh = [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged && !busy())
            updateActions();
    };
    m_session.header().addListener(this, refresh);
    m_session.lines().addListener(this, refresh);
    m_session.moneyRows().addListener(this, refresh);
    // The documents are the records; their lists change with the document.
    handRightsTo(m_session.header(), RightsRole::Records);
    // The line, part-line, money and component datasets all take the Details role of the rights,
    // following the header's record.
    for (qdb::Dataset *rows : {&m_session.lines(), &m_session.partLines(), &m_session.moneyRows(), &m_components})
        handRightsTo(*rows, RightsRole::Details);
    // The first document is opened only after the listeners and rights are in place; updateActions
    // runs once more in case opening fired no change.
    openFirstDocument();
    updateActions();
}

void DocumentEditorWindow::makeCommonControls()
{
    // The frame: title, header panel, pages, totals panel.
    auto *layout = new QVBoxLayout(client());
    // The title band shows the kind's titleText, or its caption when titleText is empty.
    m_title = quelt::titleBand(kind().titleText.isEmpty() ? kind().caption : kind().titleText, client());
    layout->addWidget(m_title);
    m_headerArea = new QWidget(client());
    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    m_footerArea = new QWidget(client());
    for (QWidget *panel : {m_headerArea, m_footerArea}) {
        panel->setAutoFillBackground(true);
        qui::setBackground(panel, main_panel_color);
    }
    layout->addWidget(m_headerArea);
    // Only the pages stretch (factor 1): the header and totals panels keep their own height.
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_footerArea);
    // One hidden calendar serves every date button. showCalendar stores where its next choice
    // goes.
    m_calendar = new qui::MonthCalendar(client());
    m_calendar->hide();
    m_calendar->onDateChosen = [this](const QDate &, const QString &text) {
        // std::exchange clears m_calendarTake as it takes it, so a target set by one button
        // receives one choice only. With no target, the choice becomes the document date through
        // typeDate.
        if (const auto take = std::exchange(m_calendarTake, nullptr))
            take(text);
        else
            typeDate(text);
        updateActions();
    };
    // openAddress is a member hook and can be replaced. By default it passes the address to the
    // system tools' openDocument.
    openAddress = [](const QString &url) { return quelt::sysToolHooks().openDocument(url); };

    m_dateField = new DateField(client());
    m_dateField->setObjectName(QStringLiteral("dateField"));
    m_dateField->edit()->setObjectName(QStringLiteral("dateEdit"));
    m_dateField->calendarButton()->setObjectName(QStringLiteral("dateButton"));
    m_dateField->calendarButton()->setText(QStringLiteral("日期"));
    m_dateField->setDataField(&header(), QStringLiteral("stock_date"));

    m_numberEdit = headerEdit(client(), "stock_no", "numberEdit");
    m_documentSearchButton = new QPushButton(QStringLiteral("瀏覽"), client());
    m_documentSearchButton->setObjectName(QStringLiteral("documentSearchButton"));
    QObject::connect(m_documentSearchButton, &QPushButton::clicked, this, [this] { searchDocuments(); });

    // Each lookup list is read for the company main_comp only.
    auto openList = [](qdb::Dataset &ds, const QString &sql) {
        ds.setSql(sql);
        ds.setParams({main_comp});
        qui::openOrReport(ds);
    };
    openList(m_users, QStringLiteral("select * from account where comp = ? order by user_no"));
    m_salespersonBox = new qui::DBLookupComboBox(client());
    m_salespersonBox->setObjectName(QStringLiteral("salespersonBox"));
    // The header's stock_sale holds the user's name, not user_no: the box's key and its shown
    // field are both user_name.
    m_salespersonBox->setListSource(&m_users, QStringLiteral("user_name"), QStringLiteral("user_name"));
    m_salespersonBox->setDataField(&header(), QStringLiteral("stock_sale"));
    // Only kinds with a trade header get the party, tax kind, currency and rate controls, and
    // later the component panel.
    if (kind().tradeHeader)
        makeTradeHeaderControls();

    m_linePanel = new StripedGrid(client());
    m_linePanel->setObjectName(QStringLiteral("lineGrid"));
    lineGrid()->setDataset(&lines());
    // The line grid's edit button opens the same product picker as 選擇產品.
    lineGrid()->onEditButtonClick = [this](int) { pickProducts(); };
    auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, client());
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_pickProductsButton = button(QStringLiteral("選擇產品"), "pickProductsButton");
    QObject::connect(m_pickProductsButton, &QPushButton::clicked, this, [this] { pickProducts(); });
    m_removeLineButton = button(QStringLiteral("刪除產品"), "removeLineButton");
    QObject::connect(m_removeLineButton, &QPushButton::clicked, this, [this] { removeLine(); });
    m_colourSizeButton = button(QStringLiteral("顏色尺寸"), "colourSizeButton");
    QObject::connect(m_colourSizeButton, &QPushButton::clicked, this, [this] { toggleColourSize(); });
    if (kind().tradeHeader)
        makeComponentPanel();
}

// The party, tax kind, currency and tax rate of a trading document.
void DocumentEditorWindow::makeTradeHeaderControls()
{
    m_partyField = new PartyField(kind().partyType, client());
    m_partyField->setObjectName(QStringLiteral("partyField"));
    m_partyField->codeEdit()->setObjectName(QStringLiteral("partyEdit"));
    m_partyField->browseButton()->setObjectName(QStringLiteral("partySearchButton"));
    m_partyField->setDataField(&header(), QStringLiteral("stock_ip"));

    m_taxKindBox = new QComboBox(client());
    m_taxKindBox->setObjectName(QStringLiteral("taxKindBox"));
    m_taxKindBox->addItems({quelt::taxkind::none, quelt::taxkind::included, quelt::taxkind::added});
    // A chosen tax kind is written only when a document is shown, it differs from the stored
    // stock_invtype and the header can go into edit. The totals are then recomputed, since they
    // depend on the tax kind.
    QObject::connect(m_taxKindBox, &QComboBox::activated, this, [this](int) {
        const QString taxKind = m_taxKindBox->currentText();
        if (!m_session.hasDocument() || header().fieldByName(QStringLiteral("stock_invtype")).asString() == taxKind
            || !quelt::editor::putInEdit(header()))
            return;
        header().fieldByName(QStringLiteral("stock_invtype")).setValue(taxKind);
        m_session.recomputeTotals();
    });
    // The box shows the tax kind the totals use, however it was set (a
    // party's default, a transfer, a copy).
    header().addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *field) {
        if (change == qdb::DatasetChange::FieldChanged && field
            && field->name().compare(QLatin1String("stock_invtype"), Qt::CaseInsensitive) == 0)
            m_taxKindBox->setCurrentText(field->asString());
    });
    // The currency box stores cuery_no into the header's stock_cash. Its change handler
    // (prepareTotalsFields) fills in the rate.
    m_currencies.setSql(QStringLiteral("select * from cuery where comp = ? order by cuery_no"));
    m_currencies.setParams({main_comp});
    qui::openOrReport(m_currencies);
    m_currencyBox = new qui::DBLookupComboBox(client());
    m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
    m_currencyBox->setListSource(&m_currencies, QStringLiteral("cuery_no"), QStringLiteral("cuery_no"));
    m_currencyBox->setDataField(&header(), QStringLiteral("stock_cash"));
    // What is typed in the tax rate edit goes through the stock_rate handler set in
    // prepareTotalsFields.
    m_taxRateEdit = headerEdit(client(), "stock_rate", "taxRateEdit");
}

void DocumentEditorWindow::makeComponentPanel()
{
    // The button opens and closes the side panel. toggleComponents switches its caption between
    // 展開組合 and 關閉組合.
    m_componentsButton = new QPushButton(QStringLiteral("展開組合"), client());
    m_componentsButton->setObjectName(QStringLiteral("componentsButton"));
    QObject::connect(m_componentsButton, &QPushButton::clicked, this, [this] { toggleComponents(); });
    m_componentPanel = new QWidget(client());
    m_componentPanel->setObjectName(QStringLiteral("componentPanel"));
    auto *layout = new QVBoxLayout(m_componentPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_componentCaption = new QLabel(m_componentPanel);
    m_componentCaption->setObjectName(QStringLiteral("componentCaption"));
    m_componentCaption->hide();
    layout->addWidget(m_componentCaption);
    auto *row = new QHBoxLayout;
    // Makes a panel button wired to a member function of this window and adds it to the button
    // row.
    auto button = [this, row](const QString &caption, const char *name, void (DocumentEditorWindow::*action)()) {
        auto *b = new QPushButton(caption, m_componentPanel);
        b->setObjectName(QLatin1String(name));
        QObject::connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        row->addWidget(b);
        return b;
    };
    m_loadComponentsButton =
        button(QStringLiteral("載入組合"), "loadComponentsButton", &DocumentEditorWindow::loadComponents);
    m_removeComponentButton =
        button(QStringLiteral("刪除"), "removeComponentButton", &DocumentEditorWindow::removeComponent);
    m_saveComponentsButton = new QPushButton(QStringLiteral("存檔"), m_componentPanel);
    m_saveComponentsButton->setObjectName(QStringLiteral("saveComponentsButton"));
    QObject::connect(m_saveComponentsButton, &QPushButton::clicked, this, [this] { saveComponents(); });
    row->addWidget(m_saveComponentsButton);
    row->addStretch(1);
    layout->addLayout(row);
    m_componentGrid = new StripedGrid(m_componentPanel);
    m_componentGrid->setObjectName(QStringLiteral("componentGrid"));
    // The name column is 160 wide and the quantity column 60. The unit and cost columns come with
    // the kind's componentCosts, and the cost shows only with the user's cost right.
    quelt::editor::prepareComponentGrid(m_componentGrid->grid(), m_components, 160, 60, kind().componentCosts,
                                        rights().cost);
    m_componentGrid->grid()->onEditButtonClick = [this](int) { pickComponents(); };
    layout->addWidget(m_componentGrid, 1);
    m_componentHint = new QLabel(QStringLiteral("變更組合後記得按右邊存檔"), m_componentPanel);
    m_componentHint->setObjectName(QStringLiteral("componentHint"));
    layout->addWidget(m_componentHint);
    // The panel is a fixed 380 wide and stays hidden until 展開組合.
    m_componentPanel->setFixedWidth(380);
    m_componentPanel->hide();

    // New component rows take the session's number and m_componentItem through these callbacks.
    // The callbacks are read when a row is added, so they always use the product the panel
    // currently shows.
    quelt::editor::prepareComponentRows(
        m_components, kind().word, [this] { return m_session.number(); }, [this] { return m_componentItem; });
    // The quantity and cost display formats are set again after each open, because every open of
    // the dataset brings fresh fields.
    m_components.afterOpen = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("item_q")).setDisplayFormat(main_qty_mask);
        ds.fieldByName(QStringLiteral("item_cost")).setDisplayFormat(main_price_mask);
    };
    // Only state changes (edit, insert, browse) refresh the actions here; plain field edits do
    // not.
    m_components.addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change == qdb::DatasetChange::StateChanged && !busy())
            updateActions();
    });
    // A component row needs the line's product; a refusal says so.
    m_components.beforeInsert = [this](qdb::Dataset &) {
        if (!currentLineProduct().isEmpty())
            return true;
        qui::showDataError(QStringLiteral("產品編號不可以為空!"));
        return false;
    };
    // A product typed on the current line: the list shows its components.
    lines().addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *field) {
        // The list follows a product only when it was typed on the line. It does nothing while
        // busy, while the lines' controls are disabled, or while the panel is closed.
        if (change == qdb::DatasetChange::FieldChanged && field
            && field->name().compare(QLatin1String("item_no"), Qt::CaseInsensitive) == 0 && !busy()
            && !lines().controlsDisabled() && !m_componentPanel->isHidden())
            followTypedProduct();
    });
}

// This does nothing for kinds without a component panel.
void DocumentEditorWindow::setComponentCaptions(const QString &caption, const QString &hint)
{
    if (!m_componentPanel)
        return;
    m_componentCaption->setText(caption);
    m_componentCaption->setVisible(!caption.isEmpty());
    m_componentHint->setText(hint);
}

qui::DBGrid *DocumentEditorWindow::componentGrid() const
{
    // Returns null for kinds without a component panel.
    return m_componentGrid ? m_componentGrid->grid() : nullptr;
}

// ---------------------------------------------------------------- components

void DocumentEditorWindow::openLineComponents()
{
    // The panel records which product and which line it shows. mayLeaveLine later compares
    // m_componentLine with the current line. Without a line, both are empty or invalid and the
    // components are selected for an empty product.
    const bool hasLine = lines().isActive() && !lines().isEmpty();
    m_componentItem = hasLine ? lines().fieldByName(QStringLiteral("item_no")).asString() : QString();
    m_componentLine = hasLine ? lines().bookmark() : qdb::InvalidBookmark;
    quelt::editor::openComponents(m_components, m_session.number(), kind().word, m_componentItem);
    // Only a new manufacturing order adds kept rows; a stored document shows just what
    // openComponents read.
    if (!keepsComponents() || !m_components.isActive())
        return;
    // A new order shows the list kept for the product, as unchanged.
    if (const auto *kept = m_session.keptComponents(m_componentItem)) {
        for (const quelt::DocumentSession::KeptComponent &row : *kept) {
            m_components.append();
            auto set = [this](const char *field, const QVariant &value) {
                m_components.fieldByName(QLatin1String(field)).setValue(value);
            };
            set("sn", row.sn);
            set("item_ano", row.component);
            set("item_name", row.name);
            set("item_ps", row.unit);
            set("item_q", row.quantity);
            set("item_cost", row.cost);
            m_components.post();
        }
        m_components.acceptBatch();
        m_components.first();
    }
}

// True only for a new document of a manufacturing kind. Its component list stays in the session
// until the order's own save writes it.
bool DocumentEditorWindow::keepsComponents() const
{
    return m_session.isNew() && kind().isManufacturingKind();
}

// Returns an empty string when the lines are closed or hold no row.
QString DocumentEditorWindow::currentLineProduct()
{
    if (!lines().isActive() || lines().isEmpty())
        return QString();
    return lines().fieldByName(QStringLiteral("item_no")).asString();
}

void DocumentEditorWindow::followTypedProduct()
{
    // The list is reopened only when it is closed or belongs to another product than the line's.
    // Typing the same number again therefore keeps unsaved component edits.
    if (!m_components.isActive() || currentLineProduct() != m_componentItem) {
        openLineComponents();
        updateActions();
    }
}

void DocumentEditorWindow::showLineComponents()
{
    // Nothing is read while the panel is closed or absent.
    if (!m_componentPanel || m_componentPanel->isHidden())
        return;
    openLineComponents();
    updateActions();
}

// Returning true lets the line move go ahead. While the window itself is stepping back to a line,
// or is busy, the panel is left as it is. Otherwise unsaved component edits may refuse the move,
// and the list is then reread for the new line.
bool DocumentEditorWindow::followLineComponents()
{
    if (m_returningToLine || busy())
        return true;
    if (!mayLeaveLine(m_components, m_componentLine))
        return false;
    showLineComponents();
    return true;
}

// Example: rows are edited while line A is shown (shownLine is A), and the user moves to line B.
// Edits are pending and B is not A, so the user is asked. No goes back to A and returns false; Yes
// drops the edits and returns true.
bool DocumentEditorWindow::mayLeaveLine(qdb::Dataset &parts, qdb::Bookmark shownLine)
{
    if (m_returningToLine)
        return true;
    const bool pending = parts.isActive() && (parts.isEditing() || parts.hasPendingChanges());
    // Nothing pending, no line recorded, or still on the shown line: there is nothing to lose.
    if (!pending || shownLine == qdb::InvalidBookmark || lines().bookmark() == shownLine)
        return true;
    // The question's default button is No, so pressing Enter keeps the edits.
    if (qui::messageBox(QStringLiteral("零件明細尚未存檔喔!確定要離開嗎?"), QStringLiteral("刪除確認"),
                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes) {
        // The flag makes both this check and followLineComponents let the move through during
        // gotoBookmark. Without it, moving back to line A would ask again.
        m_returningToLine = true;
        lines().gotoBookmark(shownLine);
        m_returningToLine = false;
        return false;
    }
    // Both the row being edited and the batch of unsaved rows are dropped before the move.
    parts.cancel();
    parts.cancelBatch();
    return true;
}

void DocumentEditorWindow::toggleComponents()
{
    if (!m_componentPanel)
        return;
    // A hidden panel means this call opens it. showLineComponents rereads the rows when opening
    // and does nothing when closing.
    const bool open = m_componentPanel->isHidden();
    m_componentPanel->setVisible(open);
    m_componentsButton->setText(open ? QStringLiteral("關閉組合") : QStringLiteral("展開組合"));
    showLineComponents();
}

bool DocumentEditorWindow::componentsOpenForProduct()
{
    // Makes sure the list belongs to the current line's product before rows are added. It fails
    // when the list cannot be opened or the line has no product.
    followTypedProduct();
    if (!m_components.isActive())
        return false;
    if (m_componentItem.isEmpty()) {
        qui::showDataError(QStringLiteral("產品編號不可以為空!"));
        return false;
    }
    return true;
}

void DocumentEditorWindow::loadComponents()
{
    if (!componentsOpenForProduct())
        return;
    // A row in edit is posted first, so it counts among the listed rows that the bill leaves out.
    if (m_components.isEditing())
        m_components.post();
    // Bill quantities are multiplied by the line's quantity. For example, a line quantity of 3 and
    // a bill quantity of 2 give a component quantity of 6.
    if (quelt::editor::appendBillComponents(m_components, m_componentItem,
                                            lines().fieldByName(QStringLiteral("item_q")).asDouble(),
                                            kind().componentCosts))
        updateActions();
}

void DocumentEditorWindow::pickComponents()
{
    if (!componentsOpenForProduct())
        return;
    quelt::editor::appendPickedComponents(this, m_components, m_componentItem, kind().componentCosts);
    updateActions();
}

void DocumentEditorWindow::removeComponent()
{
    if (!m_components.isActive())
        return;
    // An unposted new row is cancelled; a stored row is removed.
    if (m_components.state() == qdb::DatasetState::Insert)
        m_components.cancel();
    else if (!m_components.isEmpty())
        m_components.remove();
    // The list never stays empty while the line has a product: a blank row is appended for typing.
    // Otherwise the current row is put into edit.
    if (m_components.isEmpty() && !currentLineProduct().isEmpty())
        m_components.append();
    else
        m_components.edit();
    updateActions();
}

// Numbers the rows first (numberComponents drops rows without a product), then copies each row
// into a KeptComponent. A numbering failure gives none.
std::optional<std::vector<quelt::DocumentSession::KeptComponent>> DocumentEditorWindow::numberedComponents()
{
    if (!quelt::editor::numberComponents(m_components, m_session.number(), m_componentItem))
        return std::nullopt;
    std::vector<quelt::DocumentSession::KeptComponent> rows;
    // Records are read by number from 1 up to recordCount.
    for (int r = 1; r <= m_components.recordCount(); ++r) {
        auto value = [this, r](const char *field) { return m_components.valueAt(r, QLatin1String(field)); };
        rows.push_back({value("sn").toString(), value("item_ano").toString(), value("item_name").toString(),
                        value("item_ps").toString(), value("item_q").toDouble(), value("item_cost").toDouble()});
    }
    return rows;
}

bool DocumentEditorWindow::saveComponents()
{
    if (m_components.isActive() && keepsComponents()) {
        // Kept with the new order until its save writes them.
        std::optional<std::vector<quelt::DocumentSession::KeptComponent>> rows = numberedComponents();
        // A failed numbering leaves both the rows and the session as they were.
        if (!rows)
            return false;
        m_session.keepComponents(m_componentItem, std::move(*rows));
        m_components.acceptBatch();
        updateActions();
        return true;
    }
    // Every other case writes the rows under the stored document's number.
    if (!m_components.isActive())
        return false;
    const quelt::Result written =
        quelt::editor::writeComponents(m_components, kind(), m_session.number(), m_componentItem);
    // Refused as no longer stored as shown: the edits go, the stored list shows.
    if (written || quelt::refusedAsShownNoMore(written))
        openLineComponents();
    // Any other failure, already shown by writeComponents, keeps the edited rows on screen for
    // another try.
    updateActions();
    return written.ok();
}

// Called before the document's save. Pending component edits of a manufacturing kind are numbered
// and handed to the session together with the dataset, so the save includes them.
bool DocumentEditorWindow::carryComponentEdits()
{
    // Nothing to carry (another kind, no list, no product, no edits) lets the save go on.
    if (!kind().isManufacturingKind() || !m_components.isActive() || m_componentItem.isEmpty()
        || !(m_components.isEditing() || m_components.hasPendingChanges()))
        return true;
    std::optional<std::vector<quelt::DocumentSession::KeptComponent>> rows = numberedComponents();
    if (!rows)
        return false;
    // A false return from numbering stops the save in save().
    m_session.carryComponents(m_componentItem, std::move(*rows), m_components);
    return true;
}

void DocumentEditorWindow::updateComponentActions()
{
    if (!m_componentPanel)
        return;
    // The load button is always on for manufacturing kinds. Removing and saving need a document
    // that is new or that the user may save.
    if (kind().isManufacturingKind()) {
        // An order's list is edited whatever its header holds: a new order
        // keeps it until its save, a stored one writes it under its number.
        m_loadComponentsButton->setEnabled(true);
        const bool mayWrite = m_session.hasDocument() && (m_session.isNew() || rights().save);
        m_removeComponentButton->setEnabled(mayWrite);
        m_saveComponentsButton->setEnabled(mayWrite);
        return;
    }
    // Other kinds edit components only on a stored document whose header is not in edit. Removing
    // and saving also need the save right.
    const bool editable = m_session.hasDocument() && !m_session.isNew() && !m_session.headerEditing();
    const bool mayWrite = editable && rights().save;
    m_loadComponentsButton->setEnabled(editable);
    m_removeComponentButton->setEnabled(mayWrite);
    m_saveComponentsButton->setEnabled(mayWrite);
}

qui::DBGrid *DocumentEditorWindow::lineGrid() const
{
    return m_linePanel->grid();
}

void DocumentEditorWindow::toggleColourSize()
{
    quelt::editor::toggleColourSizeColumns(lineGrid());
}

qui::DBMaskEdit *DocumentEditorWindow::dateEdit() const
{
    return m_dateField->edit();
}

QPushButton *DocumentEditorWindow::dateButton() const
{
    return m_dateField->calendarButton();
}

qui::DBEdit *DocumentEditorWindow::partyEdit() const
{
    return m_partyField ? m_partyField->codeEdit() : nullptr;
}

QPushButton *DocumentEditorWindow::partySearchButton() const
{
    return m_partyField ? m_partyField->browseButton() : nullptr;
}

// The party and the date are chosen on a new document only; the number is
// searched on a stored one.
void DocumentEditorWindow::showDocumentState()
{
    const bool isNew = m_session.isNew();
    if (m_partyField) {
        // The box follows the stored tax kind; with no document it keeps what it showed.
        if (m_session.hasDocument())
            m_taxKindBox->setCurrentText(header().fieldByName(QStringLiteral("stock_invtype")).asString());
        partyEdit()->setReadOnly(!isNew);
        partySearchButton()->setEnabled(isNew);
    }
    dateButton()->setEnabled(isNew);
    m_documentSearchButton->setEnabled(!isNew);
    if (isNew) {
        // A new document opens on the first page with its number open to typing.
        m_numberEdit->setReadOnly(false);
        m_pages->setCurrentIndex(0);
    }
}

void DocumentEditorWindow::openFirstDocument()
{
    // The document handed over, else the latest of the kind (the lowest
    // number for kinds that open on it), else a new one.
    const QString handedOver = main_stock_no;
    // main_stock_no is a one-time hand-over. It is cleared before opening, so it is used only once
    // whether or not it opens.
    main_stock_no.clear();
    if (!handedOver.isEmpty() && m_session.openNumber(handedOver))
        return;
    // openWhere with no condition and ascending order gives the lowest number.
    if (kind().opensOnLowest ? m_session.openWhere(QString(), {}, QStringLiteral("asc")) : m_session.openLatest())
        return;
    // If nothing opened, any error is shown, and a new document is started when the user may add.
    reportOpenError();
    if (rights().add)
        addRecord();
}

void DocumentEditorWindow::tell(const quelt::Result &result)
{
    // A failure without a message shows nothing.
    if (!result && !result.message().isEmpty())
        qui::showDataError(result.message());
}

void DocumentEditorWindow::reportOpenError()
{
    if (!m_session.lastError().isEmpty())
        qui::showDataError(m_session.lastError());
}

bool DocumentEditorWindow::showNumber(const QString &number)
{
    // Returns whether the number was found; any open error has already been shown.
    const bool found = m_session.openNumber(number);
    reportOpenError();
    updateActions();
    return found;
}

// ---------------------------------------------------------------- toolbar

void DocumentEditorWindow::addRecord()
{
    // m_busy is set around the session's work so the window can tell its own dataset changes from
    // the user's. updateActions then runs once at the end.
    m_busy = true;
    const quelt::Result started = m_session.addNew();
    m_busy = false;
    tell(started);
    newDocumentStarted();
    updateActions();
}

void DocumentEditorWindow::save()
{
    // There is nothing to save without a document or on an approved one.
    if (!m_session.hasDocument() || m_session.isApproved())
        return;
    // Component edits go into the session before the save so that it writes them. If they cannot
    // be numbered, the document is not saved.
    if (!carryComponentEdits())
        return;
    const quelt::DocumentSession::Saved saved = m_session.save();
    if (!saved.result) {
        tell(saved.result);
        updateActions();
        return;
    }
    // The save used another number than the one shown, and the clash notice tells the user so.
    if (saved.renumbered)
        qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
    documentSaved();
    updateActions();
}

void DocumentEditorWindow::deleteRecord()
{
    // Only stored, unapproved documents can be deleted.
    if (!m_session.hasDocument() || m_session.isNew() || m_session.isApproved())
        return;
    // The session's own check runs before any question is asked.
    if (const quelt::Result removable = m_session.checkRemovable(); !removable) {
        tell(removable);
        return;
    }
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question))
        return;
    // After the user confirms, confirmRemoval has the last say.
    if (!confirmRemoval())
        return;
    m_busy = true;
    const quelt::Result removed = m_session.remove();
    m_busy = false;
    tell(removed);
    // If the removal left no document shown, a new one is started for users who may add.
    if (removed && !m_session.hasDocument() && rights().add)
        addRecord();
    updateActions();
}

void DocumentEditorWindow::cancelEdits()
{
    // The session's cancel runs while m_busy is set, so its changes refresh the actions only once,
    // after it.
    m_busy = true;
    m_session.cancel();
    m_busy = false;
    updateActions();
}

void DocumentEditorWindow::previousRecord()
{
    m_session.browse(false);
    reportOpenError();
    updateActions();
}

void DocumentEditorWindow::nextRecord()
{
    m_session.browse(true);
    reportOpenError();
    updateActions();
}

void DocumentEditorWindow::approve()
{
    tell(m_session.approve(main_user_name, quelt::editor::today()));
    updateActions();
}

void DocumentEditorWindow::withdrawApproval()
{
    tell(m_session.withdrawApproval());
    updateActions();
}

void DocumentEditorWindow::reload()
{
    // With edits pending (cancel enabled), a user who wants to save first keeps the document and
    // nothing is reread.
    if (toolbar()->cancelButton()->isEnabled() && quelt::editor::wantsSaveFirst())
        return;
    m_session.reopen();
    reportOpenError();
    updateActions();
}

bool DocumentEditorWindow::hasUnsavedChanges() const
{
    // Unsaved component rows are not counted here; the component panel checks them itself through
    // mayLeaveLine.
    return m_session.headerEditing() || m_session.linesEditing();
}

bool DocumentEditorWindow::confirmLeave()
{
    return quelt::editor::confirmLeave(hasUnsavedChanges());
}

void DocumentEditorWindow::searchDocuments()
{
    // The dialog's filter is handed to the session whether or not a number was picked. A number is
    // opened only when one was picked.
    const DocumentSearch found = DocumentSearchDialog::run(this, kind().word);
    m_session.setBrowseFilter(found.filter);
    if (found.picked && !found.number.isEmpty())
        showNumber(found.number);
}

// ---------------------------------------------------------------- lines

std::optional<quelt::LineValues>
DocumentEditorWindow::enterProductOnLine(const QString &itemNo, const quelt::LineRules &rules,
                                         const quelt::PriceRule &rule, const QString &level, quelt::ProductRow *product,
                                         quelt::BinInfo *bin)
{
    // Reads the typed product, then proposes a price from the product, the party's history, the
    // rule, the session's rate, the party and the level. applyProduct puts these into the current
    // line's values, which are returned for the caller to write. product must point to a row; it
    // is filled on success.
    const QString party = header().fieldByName(QStringLiteral("stock_ip")).asString();
    quelt::LineProductQuery query{kind().word, std::nullopt, std::nullopt};
    // Only kinds that use party history read the party's earlier lines.
    if (kind().partyHistory)
        query.party = party;
    // A bin pointer asks for the product's bin information in the header's store.
    if (bin)
        query.store = header().fieldByName(QStringLiteral("stock_store")).asString();
    const quelt::Expected<quelt::LineProduct> found = quelt::readLineProduct(mainDb(), main_comp, itemNo, query);
    // A failed read, or a number that matches no product, is told to the user and ends the entry.
    if (!typedProductFound(found.result(), found && found->product.found))
        return std::nullopt;
    *product = found->product.row;
    if (bin)
        *bin = found->bin;
    const quelt::PriceProposal proposal =
        quelt::proposePrice(*product, found->history, rule, m_session.rate(), party, level, main_price_fmt);
    quelt::LineValues line = quelt::readLine(lines());
    line.item_no = product->item_no;
    quelt::applyProduct(line, rules, rule, *product, proposal);
    return line;
}

void DocumentEditorWindow::prepareTotalsFields()
{
    // The hooks sit on the header's fields, so they need an open header; otherwise nothing is
    // hooked.
    if (!header().isActive())
        return;
    // The totals are recomputed after every typed rate, including a refused one, so they follow
    // whatever the field holds.
    header().fieldByName(QStringLiteral("stock_rate")).onSetText = [this](qdb::Field &f, const QString &text) {
        const bool ok = quelt::editor::typeTaxRate(f, text);
        m_session.recomputeTotals();
        return ok;
    };
    // The typed stock_option is read as a number and rounded to the amount format before it is
    // set; the totals then follow.
    header().fieldByName(QStringLiteral("stock_option")).onSetText = [this](qdb::Field &f, const QString &text) {
        const bool ok = f.setValue(quelt::roundFmt(main_amt_fmt, quelt::typedNumber(text, nullptr, true)));
        m_session.recomputeTotals();
        return ok;
    };
    // A currency change fills stock_cash1 with that currency's rate, written with up to 15
    // significant digits.
    header().fieldByName(QStringLiteral("stock_cash")).onChange = [this](qdb::Field &f) {
        if (busy())
            return;
        // A currency with no rate leaves stock_cash1 as it is. Nothing happens while busy, so the
        // window's own work keeps the stored rate.
        if (const std::optional<double> rate = quelt::currencyRate(mainDb(), main_comp, f.asString()))
            header().fieldByName(QStringLiteral("stock_cash1")).setText(QString::number(*rate, 'g', 15));
    };
}

void DocumentEditorWindow::chooseLineColourSize(const quelt::ProductRow &product)
{
    // Products with neither colours nor sizes skip the picker.
    if (product.colours <= 0 && product.sizes <= 0)
        return;
    const ColourSizePicker::Choice choice = ColourSizePicker::pick(this, product.item_no, product.item_name);
    // The line goes into edit only when something was chosen, so a picker left without a choice
    // changes nothing.
    if ((choice.colour || choice.size) && !lines().isEditing())
        lines().edit();
    if (choice.colour)
        lines().fieldByName(QStringLiteral("item_sp")).setValue(*choice.colour);
    if (choice.size)
        lines().fieldByName(QStringLiteral("item_sp1")).setValue(*choice.size);
}

void DocumentEditorWindow::stepToNextColumnOnEnter(const std::function<void()> &totals)
{
    stepColumnsOnEnter(lineGrid(), lines(), totals);
}

void DocumentEditorWindow::stepColumnsOnEnter(qui::DBGrid *grid, qdb::Dataset &rows,
                                              const std::function<void()> &totals)
{
    // rows is captured by reference, so the dataset must outlive the grid's key handler. Keys
    // other than Enter return false and go on to the grid.
    grid->onKeyPress = [grid, &rows, totals](QKeyEvent *event) {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            return false;
        // When stepLineGrid lands on the product name, a new line is appended and the cursor moves
        // to its product number column.
        if (quelt::editor::stepLineGrid(grid, rows, totals) && rows.append())
            grid->setSelectedColumn(quelt::editor::columnOf(grid, "item_no"));
        return true;
    };
}

std::optional<quelt::ProductRow> DocumentEditorWindow::readTypedProduct(const QString &itemNo)
{
    const quelt::Expected<quelt::ProductLookup> found = quelt::readProduct(mainDb(), main_comp, itemNo);
    if (!typedProductFound(found.result(), found && found->found))
        return std::nullopt;
    return found->row;
}

// The caption goes in `column` and the edit in the next column; both are children of the layout's
// widget.
qui::DBEdit *DocumentEditorWindow::addHeaderField(QGridLayout *grid, int row, int column, const QString &caption,
                                                  const char *field, const char *name)
{
    QWidget *parent = grid->parentWidget();
    grid->addWidget(new QLabel(caption, parent), row, column);
    qui::DBEdit *edit = headerEdit(parent, field, name);
    grid->addWidget(edit, row, column + 1);
    return edit;
}

std::optional<double> DocumentEditorWindow::takeTypedRate(const QString &text)
{
    // A rate that cannot be taken shows the notice explaining why and gives none.
    quelt::Notice notice;
    const std::optional<double> rate = quelt::typeRate(text, &notice);
    if (!rate)
        quelt::editor::showNotice(notice);
    return rate;
}

// ---------------------------------------------------------------- lines from pickers

qui::DBLookupComboBox *DocumentEditorWindow::makePaymentMethodBox(QWidget *parent)
{
    // The payment methods (catlog rows of type 'A') are read once, when the first box is made;
    // later boxes share that list.
    if (!m_paymentMethods.isActive()) {
        m_paymentMethods.setSql(
            QStringLiteral("select * from catlog where comp = ? and cat_type = 'A' order by sn, cat_name"));
        m_paymentMethods.setParams({main_comp});
        qui::openOrReport(m_paymentMethods);
    }
    auto *box = new qui::DBLookupComboBox(parent);
    box->setObjectName(QStringLiteral("paymentMethodBox"));
    box->setListSource(&m_paymentMethods, QStringLiteral("cat_name"), QStringLiteral("cat_name"));
    box->setDataField(&header(), QStringLiteral("stock_pay"));
    return box;
}

qui::DBEdit *DocumentEditorWindow::headerEdit(QWidget *parent, const char *field, const char *name)
{
    auto *edit = new qui::DBEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDataField(&header(), QLatin1String(field));
    return edit;
}

void DocumentEditorWindow::routeLineEntry()
{
    // Typed product numbers go to enterProduct, and the other line columns go to typeLineValue
    // with the column name.
    quelt::editor::routeLineTyping(
        lines(), [this](const QString &typed) { return enterProduct(typed); },
        [this](const char *column, const QString &text) { return typeLineValue(column, text); });
}

void DocumentEditorWindow::addPickedLines(const quelt::editor::ProductPicking &how)
{
    quelt::editor::addPickedProducts(this, lines(), how);
    // The totals are recomputed once after the whole picking, not after each product.
    m_session.recomputeTotals();
    updateActions();
}

bool DocumentEditorWindow::enterSourceLine(const SourceLine &source, const SourceEntry &entry)
{
    qdb::Dataset &rows = lines();
    // A copied line is appended at the end or inserted at the current row.
    if (!(entry.atEnd ? rows.append() : rows.insert()))
        return false;
    auto type = [&rows](const char *name, const QString &text) {
        return rows.fieldByName(QLatin1String(name)).setText(text);
    };
    auto set = [&rows](const char *name, const QVariant &value) {
        rows.fieldByName(QLatin1String(name)).setValue(value);
    };
    auto number = [](double value) { return QString::number(value, 'g', 15); };
    // Values go in through setText so each one runs the same handlers as typing. A product number
    // that is refused cancels the new row.
    if (!type("item_no", source.itemNo)) {
        rows.cancel();
        return false;
    }
    set("item_name", source.itemName);
    // The source price through its own rate into the document's currency.
    const double documentRate = m_session.rate() > 0 ? m_session.rate() : 1;
    // Example: a source rate of 30 and a document rate of 1 give a factor of 30, so a price of 10
    // becomes 300. A document rate of 0 or less is taken as 1.
    const double factor = source.rate() / documentRate;
    auto price = [&](double value) {
        return entry.roundPrices ? quelt::fmtText(main_price_fmt, value) : number(value);
    };
    // With roundPrices the price is formatted with the price format; otherwise it is written with
    // up to 15 significant digits.
    type("item_p", price(source.price * factor));
    type("item_ms", price(source.allowance * factor));
    // The entry decides whether the quantity is typed before or after the width and length, so the
    // handlers see them in that order.
    if (entry.quantityFirst)
        type("item_q", number(entry.quantity));
    type("item_K", number(source.width));
    type("item_H", number(source.length));
    if (!entry.quantityFirst)
        type("item_q", number(entry.quantity));
    set("item_sp", quelt::emptyText(source.colour));
    set("item_sp1", quelt::emptyText(source.size));
    set("srec_type", source.stockType);
    set("srec_no", source.stockNo);
    // The result is the post's own result.
    return rows.post();
}

// ---------------------------------------------------------------- header pickers

void DocumentEditorWindow::chooseCarrier()
{
    // A picker left without a choice changes nothing.
    const std::optional<Carrier> carrier = CarrierPicker::pick(this);
    // With no carrier chosen, or a header that cannot go into edit, nothing is written.
    if (!carrier || !quelt::editor::putInEdit(header()))
        return;
    quelt::editor::writeCarrier(header(), *carrier);
    updateActions();
}

void DocumentEditorWindow::showWebMap()
{
    // Without a document, the map opens with an empty address.
    const QString address =
        m_session.hasDocument() ? header().fieldByName(QStringLiteral("stock_add1")).asString() : QString();
    // openAddress can be replaced by an empty hook, so it is checked before use.
    if (openAddress)
        openAddress(quelt::webMapAddress(quelt::webMapService(), address));
}

QPushButton *DocumentEditorWindow::makeCalendarButton(QWidget *parent, const char *name, const char *field, bool month)
{
    auto *button = new QPushButton(QStringLiteral("日期"), parent);
    button->setObjectName(QLatin1String(name));
    const QString column = QLatin1String(field);
    // Each click opens the shared calendar at the field's current value. The choice is written
    // back to this button's field only.
    QObject::connect(button, &QPushButton::clicked, this, [this, button, column, month] {
        showCalendar(button, header().fieldByName(column).asString(), [this, column, month](const QString &date) {
            // With `month`, only the first seven characters ("yyyy/MM") are kept.
            if (quelt::editor::putInEdit(header()))
                header().fieldByName(column).setValue(month ? date.left(7) : date);
        });
    });
    return button;
}

void DocumentEditorWindow::showCalendar(QWidget *beside, const QString &current,
                                        std::function<void(const QString &date)> take)
{
    // Stores where the next choice goes, then opens the calendar at the current value read as
    // "yyyy/MM/dd".
    m_calendarTake = std::move(take);
    m_calendar->showBeside(beside, QDate::fromString(current, QStringLiteral("yyyy/MM/dd")));
}

void DocumentEditorWindow::composeAddress(const QString &field)
{
    if (quelt::editor::composeAddress(this, header(), field))
        updateActions();
}

void DocumentEditorWindow::pickContact(ContactPicker::Mode mode)
{
    // The picker lists the contacts of the header's party (stock_ip) for the kind's party type.
    const std::optional<PartyContact> contact =
        ContactPicker::pick(this, header().fieldByName(QStringLiteral("stock_ip")).asString(), kind().partyType, mode);
    if (!contact || !quelt::editor::putInEdit(header()))
        return;
    quelt::editor::writeContact(header(), *contact, mode);
    updateActions();
}

void DocumentEditorWindow::chooseContact()
{
    pickContact(ContactPicker::Mode::Contact);
}

void DocumentEditorWindow::chooseInvoiceContact()
{
    pickContact(ContactPicker::Mode::Invoice);
}

void DocumentEditorWindow::chooseDeliveryContact()
{
    pickContact(ContactPicker::Mode::Delivery);
}

// ---------------------------------------------------------------- typed header text

bool DocumentEditorWindow::typeNumber(const QString &text)
{
    // On a new document the trimmed number is simply stored as its number.
    if (m_session.isNew())
        return header().fieldByName(QStringLiteral("stock_no")).setValue(text.trimmed());
    // The document is replaced once the typing is over: the header cannot
    // reopen under the field that is being set.
    const QString number = text.trimmed();
    // On a stored document the typed number opens that document. If it is not found, the latest
    // document reopens.
    QMetaObject::invokeMethod(
        this,
        [this, number] {
            if (!showNumber(number)) {
                m_session.openLatest();
                updateActions();
            }
        },
        Qt::QueuedConnection);
    // False keeps the typed text out of the shown document's number field.
    return false;
}

bool DocumentEditorWindow::typeDate(const QString &text)
{
    // A refused date is shown as a plain message, and only when it carries words.
    const quelt::Result taken = m_session.typeDate(text);
    if (!taken && !taken.message().isEmpty())
        qui::showMessage(taken.message());
    return taken.ok();
}

void DocumentEditorWindow::chooseLineBatch(const QString &item, const QString &store)
{
    // The item and store are placed in the globals main_item_no and main_stock_store before the
    // lookup runs.
    main_item_no = item;
    main_stock_store = store;
    const std::optional<QString> batch = quelt::documentLookups().chooseBatch(this, item, store);
    if (!batch)
        return;
    // The line goes into edit only once a batch was chosen, so a cancelled lookup changes nothing.
    if (!lines().isEditing())
        lines().edit();
    lines().fieldByName(QStringLiteral("item_part")).setValue(*batch);
    updateActions();
}
