/*
 * Edits the documents of the manufacturing family, with one class registered under each kind's
 * Name. It builds on OrderWindow. buildEditor replaces the line hooks, keeps the components view
 * open, adds the progress tab, and rearranges the header for kinds that have a production
 * department. A progress query fills the locally defined m_progress from manufacturing::progress.
 * closeProgress clears it whenever a document is shown, so the results never belong to another
 * document, and the detail button follows the last query that succeeded. Removing a line is
 * refused while its product has components, shown or stored.
 */
#include "manufacturing/manufacturingorderwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/linerules.h"
#include "documents/documenteditor.h"
#include "lookups/linehistorydialog.h"
#include "manufacturing/departmentbox.h"
#include "manufacturing/manufacturingrules.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

namespace {

// One class, a Name per kind of the family.
const bool registeredManufacturingKinds = [] {
    // Each kind's factory captures its own Name by value, so every window is created under the
    // Name it was opened by.
    for (const quelt::DocKind *kind : quelt::editorKinds(quelt::EditorFamily::Manufacturing)) {
        const QString name = kind->formName;
        quelt::WindowRegistry::instance().add(name, [name](QWidget *owner) -> QWidget * {
            return DocumentEditorWindow::create<ManufacturingOrderWindow>(owner, name);
        });
    }
    return true;
}();

const quelt::DocKind &kindFor(const QString &formName)
{
    // A Name the kind table does not know falls back to the first kind of the family. Otherwise
    // the kind comes from the Name together with main_stock_type.
    if (!quelt::findDocKindByName(formName))
        return *quelt::editorKinds(quelt::EditorFamily::Manufacturing).front();
    return quelt::kindForWindow(formName, main_stock_type);
}

} // namespace

ManufacturingOrderWindow::ManufacturingOrderWindow(QWidget *owner, const QString &formName)
    : OrderWindow(owner, formName, kindFor(formName)), m_departments(&mainDb()), m_progress(&mainDb())
{
    Q_UNUSED(registeredManufacturingKinds);
}

void ManufacturingOrderWindow::buildEditor()
{
    // The base builds everything first; the hooks set below replace the ones it installed.
    OrderWindow::buildEditor();
    // A line without a product stays until the next line is asked for (the
    // guard) or the totals drop it.
    lines().afterPost = nullptr;
    // A false return from mayAddLine refuses the new line.
    lines().beforeInsert = [this](qdb::Dataset &rows) { return mayAddLine(rows); };
    deposits().onNewRecord = [this](qdb::Dataset &deposit) { depositDefaults(deposit); };
    // The components of the current line are always in view.
    componentsButton()->hide();
    setComponentCaptions(QStringLiteral("產品料件明細"), QStringLiteral("變更料件後記得按右邊存檔"));
    // With its button hidden, this call is the only toggle, made once while building.
    toggleComponents();
    buildProgressPage();
    if (kind().productionDepartment)
        arrangeProductionOrder();
}

void ManufacturingOrderWindow::arrangeProductionOrder()
{
    // The header keeps its first two rows (project code; date, number and
    // saved-by); the party's rows make way for the department's.
    auto *grid = static_cast<QGridLayout *>(headerArea()->layout());
    // The loop walks backwards because takeAt shifts the items after the index. Controls are
    // hidden, not deleted: they stay children of headerArea so that `named` can find them and put
    // them back.
    for (int i = grid->count() - 1; i >= 0; --i) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (row < 2)
            continue;
        QLayoutItem *item = grid->takeAt(i);
        if (QWidget *control = item->widget())
            control->hide();
        if (QLayout *inner = item->layout())
            for (int j = 0; j < inner->count(); ++j)
                if (QWidget *control = inner->itemAt(j)->widget())
                    control->hide();
        // Deleting the layout item leaves its widgets alone; they are still owned by headerArea.
        delete item;
    }
    // place also shows each control, since the loop above hid every control it took out.
    auto place = [grid](QWidget *control, int row, int column, int columnSpan = 1) {
        grid->addWidget(control, row, column, 1, columnSpan);
        control->show();
    };
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), headerArea()); };
    // Looks up by object name controls that the base built and that were hidden above.
    auto named = [this](const char *name) { return headerArea()->findChild<QWidget *>(QLatin1String(name)); };

    m_departmentBox = quelt::manufacturing::makeDepartmentBox(headerArea(), m_departments, header());
    m_memoEdit = headerEdit(headerArea(), "stock_memo1", "memoEdit");

    // Row 2 holds department, person in charge and approval; row 3 holds delivery date and tax
    // rate; the memo spans eight columns of row 4.
    place(label("生產部門"), 2, 0);
    place(m_departmentBox, 2, 1, 2);
    place(label("負責人員"), 2, 3);
    place(salespersonBox(), 2, 4);
    place(label("覆核人"), 2, 6);
    place(named("approvedByEdit"), 2, 7);
    place(named("approvedOnEdit"), 2, 8);
    place(headerLabel(QStringLiteral("stock_date1")), 3, 0);
    place(named("deliveryDateEdit"), 3, 1);
    place(deliveryDateButton(), 3, 2);
    place(label("稅率"), 3, 3);
    place(taxRateEdit(), 3, 4);
    place(label("備註"), 4, 0);
    place(m_memoEdit, 4, 1, 8);

    // Prices, amounts and totals are kept, not shown.
    qui::DBGrid *lineColumns = lineGrid();
    // Only the grid columns are hidden; the fields stay in the dataset and keep their values.
    for (int i = 0; i < lineColumns->gridColumnCount(); ++i) {
        const QString field = lineColumns->gridColumn(i).fieldName;
        if (QStringList{QStringLiteral("item_p0"), QStringLiteral("item_dis"), QStringLiteral("item_p"),
                        QStringLiteral("item_ms"), QStringLiteral("item_s")}
                .contains(field))
            lineColumns->column(i).visible = false;
    }
    lineColumns->refresh();
    footerArea()->hide();
    lineHistoryButton()->hide();

    // A component row stored without a component goes at once.
    components().afterPost = [this](qdb::Dataset &rows) {
        // busy() skips this while the window itself is working on rows; a component that is blank
        // after trimming counts as none.
        if (!busy() && rows.fieldByName(QStringLiteral("item_ano")).asString().trimmed().isEmpty())
            rows.remove();
    };
}

void ManufacturingOrderWindow::depositDefaults(qdb::Dataset &deposit)
{
    // The deposit carries the document's number and the kind's word as both stock_type and
    // acct_type; it takes its currency from the header, its rate from the session, and starts with
    // 0 for stock_re.
    auto set = [&deposit](const char *field, const QVariant &value) {
        deposit.fieldByName(QLatin1String(field)).setValue(value);
    };
    set("comp", main_comp);
    set("stock_no", session().number());
    set("stock_type", kind().word);
    set("acct_type", kind().word);
    set("stock_cash", header().fieldByName(QStringLiteral("stock_cash")).value());
    set("stock_cash1", session().rate());
    set("acct_date", quelt::editor::today());
    set("stock_re", 0.0);
    set("acct_memo", QStringLiteral("訂金"));
    set("acct_sale", main_user_name);
}

void ManufacturingOrderWindow::documentShown()
{
    // The base shows the document first; the progress left from the previous document is then
    // cleared.
    OrderWindow::documentShown();
    closeProgress();
}

// ---------------------------------------------------------------- progress

void ManufacturingOrderWindow::buildProgressPage()
{
    using quelt::manufacturing::Progress;
    m_progressPage = new QWidget;
    m_progressPage->setObjectName(QStringLiteral("progressPage"));
    auto *layout = new QVBoxLayout(m_progressPage);
    auto *buttons = new QHBoxLayout;
    const std::pair<Progress, const char *> queries[] = {{Progress::Undelivered, "未交貨查詢"},
                                                         {Progress::Unrequisitioned, "未領料查詢"},
                                                         {Progress::NotReceived, "未入庫查詢"}};
    // Each button is stored at the integer value of its query, which is the index progressButton
    // reads.
    for (const auto &[query, caption] : queries) {
        auto *b = new QPushButton(QString::fromUtf8(caption), m_progressPage);
        // A kind nothing delivers (the production order) has no delivery query.
        if (quelt::manufacturing::followingKind(kind().word, query).isEmpty())
            b->hide();
        // The query is copied into the lambda because a structured binding cannot be captured
        // directly here.
        QObject::connect(b, &QPushButton::clicked, this, [this, query = query] { queryProgress(query); });
        m_progressButtons[int(query)] = b;
        buttons->addWidget(b);
    }
    m_progressDetailButton = new QPushButton(QStringLiteral("明細查詢"), m_progressPage);
    m_progressDetailButton->setObjectName(QStringLiteral("progressDetailButton"));
    QObject::connect(m_progressDetailButton, &QPushButton::clicked, this, [this] { showProgressDetails(); });
    buttons->addWidget(m_progressDetailButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_progressGrid = new StripedGrid(m_progressPage);
    m_progressGrid->setObjectName(QStringLiteral("progressGrid"));
    m_progressGrid->grid()->setReadOnly(true);
    layout->addWidget(m_progressGrid, 1);
    // m_progress is a local table defined here; createDataset builds it anew for each query.
    for (const char *name : {"item_no", "item_name"})
        m_progress.defineField(QLatin1String(name), qdb::FieldType::String, 50);
    m_progress.defineField(QStringLiteral("item_q"), qdb::FieldType::Float);
    pages()->addTab(m_progressPage, QStringLiteral("進度查詢"));
    closeProgress();
}

QPushButton *ManufacturingOrderWindow::progressButton(quelt::manufacturing::Progress query) const
{
    return m_progressButtons[int(query)];
}

void ManufacturingOrderWindow::closeProgress()
{
    // Nothing can be cleared until buildProgressPage has built the page.
    if (!m_progressGrid)
        return;
    // The grid is detached before the dataset closes, so it never shows a closed dataset.
    m_progressGrid->grid()->setDataset(nullptr);
    m_progress.close();
    m_lastProgress.reset();
    m_progressDetailButton->setEnabled(false);
}

void ManufacturingOrderWindow::queryProgress(quelt::manufacturing::Progress query)
{
    closeProgress();
    const QString number = session().number();
    // An unsaved or unnumbered document has nothing to follow, so the page stays empty.
    if (number.isEmpty() || session().isNew())
        return;
    const auto rows = quelt::manufacturing::progress(mainDb(), main_comp, kind().word, number, query);
    // When the read fails, the message is shown and the page stays cleared.
    if (!rows) {
        tell(rows.result());
        return;
    }
    m_progress.createDataset();
    for (const quelt::manufacturing::ProgressRow &row : *rows) {
        m_progress.append();
        m_progress.fieldByName(QStringLiteral("item_no")).setValue(row.itemNo);
        m_progress.fieldByName(QStringLiteral("item_name")).setValue(row.itemName);
        m_progress.fieldByName(QStringLiteral("item_q")).setValue(row.outstanding);
        m_progress.post();
    }
    m_progress.first();
    qui::DBGrid *grid = m_progressGrid->grid();
    grid->setColumns({{QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
                      {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160},
                      {QStringLiteral("item_q"), quelt::manufacturing::outstandingTitle(query), 90}});
    grid->setDataset(&m_progress);
    // The query is remembered only after a successful fill, which is when the detail button
    // becomes usable.
    m_lastProgress = query;
    m_progressDetailButton->setEnabled(true);
}

void ManufacturingOrderWindow::showProgressDetails()
{
    // Details need a remembered query and a current row to take the product from.
    if (!m_lastProgress || !m_progress.isActive() || m_progress.isEmpty())
        return;
    LineHistoryRequest request;
    request.kind = kind().word;
    request.itemNo = m_progress.fieldByName(QStringLiteral("item_no")).asString();
    request.refNo = session().number();
    request.followUpKind = quelt::manufacturing::followUpKind(*m_lastProgress);
    LineHistoryDialog::showHistory(this, request);
}

bool ManufacturingOrderWindow::mayAddLine(qdb::Dataset &rows)
{
    // A new line is let through while busy, when there are no rows, when the current line has a
    // product, or while there are at most two rows. Example: with three rows and a current line
    // without a product, the line is removed, the totals and actions are refreshed, and the insert
    // is refused.
    if (busy() || rows.isEmpty() || !rows.fieldByName(QStringLiteral("item_no")).asString().isEmpty()
        || rows.recordCount() <= 2)
        return true;
    quelt::editor::showNotice(quelt::Notice::refusal(QStringLiteral("產品編號不可以為空!")));
    rows.remove();
    recomputeTotals();
    updateActions();
    return false;
}

void ManufacturingOrderWindow::pickProducts()
{
    if (!lines().isActive() || !session().hasDocument())
        return;
    setColourSizeChoice(true);
    // Products are added in list order; products already on a line are skipped, and adding stops
    // at the first refusal.
    addPickedLines({.listOrder = true, .skipProductsOnLines = true, .stopAtRefused = true});
}

bool ManufacturingOrderWindow::typeLineValue(const char *column, const QString &text)
{
    // Only the discount column is handled here; every other column goes to the base.
    if (QLatin1String(column) != QLatin1String("item_dis"))
        return OrderWindow::typeLineValue(column, text);
    // The price from the list price through "%.1f"; the percent then follows
    // the price (a list price of 0 keeps the price and gives 0).
    quelt::LineValues line = quelt::readLine(lines());
    // typeDiscount changes the local copy of the line. Its notice is shown either way, and the
    // line is written back only when the notice does not refuse.
    const quelt::Notice notice = quelt::typeDiscount(line, session().lineRules(), text);
    quelt::editor::showNotice(notice);
    if (notice.refused())
        return false;
    return quelt::writeLine(lines(), line);
}

bool ManufacturingOrderWindow::lineHasComponents()
{
    const QString product = lines().fieldByName(QStringLiteral("item_no")).asString();
    if (product.isEmpty())
        return false;
    // Those shown, saved or not, and those stored under the order.
    qdb::Dataset &parts = components();
    // Rows are 1-based. A row counts only when it has this product and a component that is not
    // empty.
    if (parts.isActive())
        for (int row = 1; row <= parts.recordCount(); ++row)
            if (parts.valueAt(row, QStringLiteral("item_no")).toString() == product
                && !parts.valueAt(row, QStringLiteral("item_ano")).toString().isEmpty())
                return true;
    // A new document has nothing stored yet, so only the rows shown count.
    if (session().isNew())
        return false;
    const quelt::Expected<bool> stored =
        quelt::manufacturing::storedComponents(mainDb(), main_comp, kind().word, session().number(), product);
    // When the read fails, the answer is true, so removeLine refuses rather than removing a line
    // that may still have components.
    if (!stored) {
        tell(stored.result());
        return true;
    }
    return *stored;
}

void ManufacturingOrderWindow::removeLine()
{
    if (!lines().isActive() || lines().isEmpty())
        return;
    // The refusal leaves the line and its components as they are.
    if (lineHasComponents()) {
        quelt::editor::showNotice(quelt::Notice::refusal(QStringLiteral("產品料件不為空無法刪除!")));
        return;
    }
    OrderWindow::removeLine();
}
