/*
 * Stock count editor. It lays out the header (bin, colour/size box, memo, cost total, terminal
 * file path) and a line tab whose buttons fill lines with book quantities from bookStock(), set
 * counted quantities equal to the book, or add a terminal file's counts. Every product whose book
 * is read is kept in m_booksRead with its scope and groups. At save, checkHeldStock runs
 * recheckBooksRead(), which reads those books again, plus the stored lines' books of a count moved
 * to another date or warehouse, at the header's warehouse and date. Bulk fills set m_busy around
 * their loops and recompute totals once afterwards.
 */
#include "stock/stockcountwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/numfmt.h"
#include "common/pricing.h"
#include "documents/documenteditor.h"
#include "master/datefield.h"
#include "master/productbrowser.h"
#include "master/warehousebox.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"
#include "stock/stockbook.h"

namespace {

const quelt::DocKind &countKind()
{
    // The count's kind supplies the form name that registers and titles this editor and the
    // document word that marks its own stored lines.
    return *quelt::findDocKind(quelt::kind::stockCount);
}

// Runs when the program's statics are set up and registers a factory for the count editor under
// its form name. The constructor names it only through Q_UNUSED.
const bool registeredCount = [] {
    quelt::WindowRegistry::instance().add(countKind().formName, [](QWidget *owner) -> QWidget * {
        return DocumentEditorWindow::create<StockCountWindow>(owner);
    });
    return true;
}();

// Up to 15 significant digits, so a book of 12.5 becomes "12.5". countAsBooked() passes the text
// through typeLineValue(), which parses it back and rounds it with main_qty_fmt.
QString quantityText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

// Opens a dialog for .txt files in `folder` and gives an empty path when it is cancelled.
std::function<QString(QWidget *, const QString &)> StockCountWindow::chooseFileIn = [](QWidget *parent,
                                                                                       const QString &folder) {
    return QFileDialog::getOpenFileName(parent, QString(), folder, QStringLiteral("text (*.txt)"));
};

StockCountWindow::StockCountWindow(QWidget *owner)
    : StockDocumentWindow(owner, countKind().formName, countKind()),
      m_programFolder(main_app_path.isEmpty() ? QDir::currentPath() : main_app_path)
{
    Q_UNUSED(registeredCount);
}

void StockCountWindow::buildEditor()
{
    QGridLayout *grid = makeStockHeader(QStringLiteral("盤點日期"), QStringLiteral("單號"), QStringLiteral("盤點倉庫"));
    m_binEdit = new QLineEdit(headerArea());
    m_binEdit->setObjectName(QStringLiteral("binEdit"));
    grid->addWidget(label(QStringLiteral("指定儲位")), 1, 2);
    grid->addWidget(m_binEdit, 1, 3);
    salespersonBox()->hide(); // a count names no salesperson
    m_colourSizeBox = new QCheckBox(QStringLiteral("顯示顏色尺寸"), headerArea());
    m_colourSizeBox->setObjectName(QStringLiteral("colourSizeBox"));
    m_colourSizeBox->setChecked(true);
    QObject::connect(m_colourSizeBox, &QCheckBox::toggled, this, [this](bool) { showColourSizeColumns(); });
    grid->addWidget(m_colourSizeBox, 1, 4);
    grid->addWidget(label(QStringLiteral("備註")), 2, 0);
    qui::DBEdit *memo = headerEdit(headerArea(), "stock_memo1", "memoEdit");
    memo->setMaxLength(50);
    grid->addWidget(memo, 2, 1, 1, 3);
    // Without the cost right m_totalEdit stays null, and updateLineActions() checks for that.
    if (rights().cost) {
        m_totalEdit = headerEdit(headerArea(), "stock_total", "totalEdit");
        m_totalEdit->setReadOnly(true);
        grid->addWidget(label(QStringLiteral("盤差金額")), 2, 4);
        grid->addWidget(m_totalEdit, 2, 5);
    }
    m_fileEdit = new QLineEdit(headerArea());
    m_fileEdit->setObjectName(QStringLiteral("fileEdit"));
    grid->addWidget(label(QStringLiteral("選取檔案")), 3, 0);
    grid->addWidget(m_fileEdit, 3, 1, 1, 3);
    // Buttons made here start in the header area. The line tab's buttons are moved onto the page
    // by the loop below.
    auto headerButton = [this](const QString &caption, const char *name, void (StockCountWindow::*action)()) {
        auto *b = new QPushButton(caption, headerArea());
        b->setObjectName(QLatin1String(name));
        QObject::connect(b, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
        return b;
    };
    m_fileButton = headerButton(QStringLiteral("瀏覽"), "fileButton", &StockCountWindow::chooseFile);
    m_loadFileButton =
        headerButton(QStringLiteral("載入盤點機"), "loadFileButton", &StockCountWindow::loadTerminalFile);
    grid->addWidget(m_fileButton, 3, 4);
    grid->addWidget(m_loadFileButton, 3, 5);

    auto *page = new QWidget(pages());
    auto *layout = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pickProductsButton());
    m_loadAllButton = headerButton(QStringLiteral("載入全部產品"), "loadAllButton", &StockCountWindow::loadAllProducts);
    m_countedAsBookButton =
        headerButton(QStringLiteral("實盤數等於帳面數"), "countedAsBookButton", &StockCountWindow::countAsBooked);
    for (QPushButton *b : {m_loadAllButton, m_countedAsBookButton, removeLineButton(), stockLookupButton()}) {
        b->setParent(page);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(linePanel(), 1);
    pages()->addTab(page, QStringLiteral("明細"));
    colourSizeButton()->setParent(page); // the check box shows the columns here
    // The colour/size check box in the header controls those columns, so this button is kept
    // disabled.
    colourSizeButton()->setEnabled(false);
    buttons->addWidget(colourSizeButton());
    lineGrid()->setReadOnly(false);
    lineGrid()->setColumns(lineColumns());
    // The difference at cost follows each typed quantity, not only the save.
    lines().addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *field) {
        static const QStringList priced{QStringLiteral("item_q"), QStringLiteral("item_q2"),
                                        QStringLiteral("stock_num"), QStringLiteral("item_p")};
        const bool moved =
            (change == qdb::DatasetChange::FieldChanged && field && priced.contains(field->name(), Qt::CaseInsensitive))
            || change == qdb::DatasetChange::RowsChanged;
        const bool changed = lines().isEditing() || lines().hasPendingChanges();
        if (moved && changed && !busy() && session().hasDocument())
            session().recomputeTotals();
    });
    // A book read before another clerk's movement saved meanwhile is not stored.
    session().checkHeldStock = [this] { return recheckBooksRead(); };
}

std::vector<qui::GridColumn> StockCountWindow::lineColumns() const
{
    // Serial, product number and name are read-only, and number and name also show a button. The
    // cost column is hidden without the cost right.
    auto readOnly = [](qui::GridColumn c) {
        c.readOnly = true;
        return c;
    };
    auto picked = [&readOnly](qui::GridColumn c) {
        c.button = true;
        return readOnly(c);
    };
    qui::GridColumn cost(QStringLiteral("item_p"), QStringLiteral("成本"), 70);
    cost.visible = rights().cost;
    return {
        readOnly({QStringLiteral("stock_sn"), QStringLiteral("序號"), 38}),
        picked({QStringLiteral("item_no"), QStringLiteral("產品編號"), 110}),
        picked({QStringLiteral("item_name"), QStringLiteral("產品名稱"), 180}),
        {QStringLiteral("item_ps"), QStringLiteral("單位"), 40},
        {QStringLiteral("stock_area"), QStringLiteral("儲位"), 60},
        {QStringLiteral("item_sp"), QStringLiteral("顏色"), 75},
        {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 75},
        {QStringLiteral("item_q"), QStringLiteral("帳面數"), 70},
        {QStringLiteral("item_q2"), QStringLiteral("實盤數"), 70},
        {QStringLiteral("stock_num"), QStringLiteral("庫存異動"), 70},
        cost,
        {QStringLiteral("item_memo"), QStringLiteral("備註"), 160},
    };
}

bool StockCountWindow::byColourSize() const
{
    return m_colourSizeBox->isChecked();
}

// Matches columns by field name, so it works whatever the column order. It shows or hides colour
// and size according to the check box and restores their width of 75.
void StockCountWindow::showColourSizeColumns()
{
    qui::DBGrid *grid = lineGrid();
    for (int i = 0; i < grid->gridColumnCount(); ++i) {
        const QString field = grid->gridColumn(i).fieldName;
        if (field == QLatin1String("item_sp") || field == QLatin1String("item_sp1")) {
            grid->column(i).visible = byColourSize();
            grid->column(i).width = 75;
        }
    }
    grid->refresh();
}

void StockCountWindow::documentShown()
{
    // Runs after the base has set its number, date and afterPost hooks. The hooks below are
    // attached only while lines are open.
    StockDocumentWindow::documentShown();
    m_booksRead.clear(); // a stored count keeps the books it was saved with
    if (!lines().isActive())
        return;
    routeLineEntry();
    for (const char *column : {"item_q", "item_q2", "stock_num"})
        lines().fieldByName(QLatin1String(column)).setDisplayFormat(main_qty_mask);
    lines().fieldByName(QStringLiteral("item_p")).setDisplayFormat(main_price_mask);
    // Only a typed counted quantity or difference goes through typeLineValue(). A book quantity
    // typed in the grid keeps the field's own handling.
    for (const char *column : {"item_q2", "stock_num"})
        lines().fieldByName(QLatin1String(column)).onSetText = [this, column](qdb::Field &, const QString &text) {
            return typeLineValue(column, text);
        };
    // A new line takes the assigned bin.
    lines().afterInsert = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("stock_area")).setValue(m_binEdit->text());
    };
}

// ---------------------------------------------------------------- lines

bool StockCountWindow::enterProduct(const QString &typed)
{
    // True only when the typed text names a product whose fields were written onto the current
    // line.
    return enterStockProduct(typed).has_value();
}

// A counted quantity also sets the difference. With item_q 10, typing "7" gives item_q2 7 and
// stock_num 7 − 10 = −3. A typed difference or book is stored rounded with nothing derived from
// it. Other columns are stored unrounded.
bool StockCountWindow::typeLineValue(const char *column, const QString &text)
{
    const QString name = QLatin1String(column);
    const double value = quelt::roundFmt(main_qty_fmt, quelt::typedNumber(text));
    if (name == QLatin1String("item_q2")) {
        lines().fieldByName(QStringLiteral("item_q2")).setValue(value);
        lines()
            .fieldByName(QStringLiteral("stock_num"))
            .setValue(value - lines().fieldByName(QStringLiteral("item_q")).asDouble());
        return true;
    }
    if (name == QLatin1String("item_q") || name == QLatin1String("stock_num"))
        return lines().fieldByName(name).setValue(value); // the difference waits for the counted quantity
    return lines().fieldByName(name).setValue(quelt::typedNumber(text));
}

// The count's warehouse up to its date, of the assigned bin when one is typed.
quelt::stock::StockScope StockCountWindow::bookScope() const
{
    quelt::stock::StockScope scope;
    scope.comp = main_comp;
    scope.store = headerText("stock_store");
    scope.date = headerText("stock_date");
    scope.area = m_binEdit->text();
    scope.byColourSize = byColourSize();
    // A new count has no stored lines, so only a stored one names itself for bookStock to leave
    // out.
    if (!session().isNew()) { // a stored count's own lines are no book of it
        scope.ownKind = countKind().word;
        scope.ownNumber = session().currentNumber();
    }
    return scope;
}

bool StockCountWindow::appendBookLine(const QString &itemNo, double book, bool counted, const QString &colour,
                                      const QString &size)
{
    // A product that cannot be added leaves no line.
    if (!quelt::editor::addProductLine(lines(), itemNo))
        return false;
    lines().edit();
    lines().fieldByName(QStringLiteral("item_q")).setValue(book);
    // An uncounted product is booked as missing: a book of 12 gives counted 0 and difference −12.
    // When `counted` is false, item_q2 and stock_num stay as the added line had them.
    if (counted) {
        lines().fieldByName(QStringLiteral("item_q2")).setValue(0.0);
        lines().fieldByName(QStringLiteral("stock_num")).setValue(-book);
    }
    if (byColourSize()) {
        lines().fieldByName(QStringLiteral("item_sp")).setValue(colour);
        lines().fieldByName(QStringLiteral("item_sp1")).setValue(size);
    }
    return lines().post();
}

void StockCountWindow::pickProducts()
{
    if (!session().hasDocument())
        return;
    // A pending edit is posted first so the locate below sees the typed line's product.
    if (lines().isEditing())
        lines().post();
    const QList<PickedProduct> chosen = ProductBrowser::pickMany(this);
    quelt::stock::StockScope scope = bookScope();
    m_busy = true;
    for (const PickedProduct &product : chosen) {
        if (lines().locate(QStringLiteral("item_no"), {product.number}))
            continue; // counted already
        scope.itemNo = product.number;
        const auto groups = quelt::stock::bookStock(mainDb(), scope);
        if (!groups) {
            // A failed read stops here. Lines already added stay, and m_busy is reset after the
            // loop.
            qui::showDataError(groups.message());
            break;
        }
        // Kept even when no groups came back, so the save can confirm the product still has no
        // movement.
        m_booksRead[product.number] = {scope, *groups};
        // A product without movements gets one line with book 0 and no counted quantity.
        if (groups->empty())
            appendBookLine(product.number, 0, false, QString(), QString());
        for (const quelt::stock::StockGroup &g : *groups)
            appendBookLine(product.number, g.quantity, true, g.colour, g.size);
    }
    m_busy = false;
    session().recomputeTotals();
    updateActions();
}

void StockCountWindow::loadAllProducts()
{
    // Only an empty count loads everything. mayLoadAll() posts a pending edit and warns otherwise.
    if (!mayLoadAll())
        return;
    const quelt::stock::StockScope scope = bookScope();
    const auto groups = quelt::stock::bookStock(mainDb(), scope);
    if (!groups) {
        qui::showDataError(groups.message());
        return;
    }
    // One read covers the whole warehouse. Each group is filed under its product with the scope
    // narrowed to that product, as a per-product read would give it.
    for (const quelt::stock::StockGroup &g : *groups) {
        quelt::stock::BookRead &read = m_booksRead[g.itemNo];
        read.scope = scope;
        read.scope.itemNo = g.itemNo;
        read.groups.push_back(g);
    }
    m_busy = true;
    // Controls are detached while many lines are appended and reattached before moving to the
    // first line.
    lines().disableControls();
    for (const quelt::stock::StockGroup &g : *groups)
        appendBookLine(g.itemNo, g.quantity, true, g.colour, g.size);
    lines().enableControls();
    m_busy = false;
    lines().first();
    session().recomputeTotals();
    updateActions();
}

quelt::Result StockCountWindow::recheckBooksRead()
{
    QSet<QString> counted;
    // Rows are numbered from 1. Only the products still on the count have their reads rechecked.
    for (int row = 1; row <= lines().recordCount(); ++row)
        counted.insert(lines().valueAt(row, QStringLiteral("item_no")).toString());
    std::vector<quelt::stock::BookRead> reads;
    for (const auto &[itemNo, read] : m_booksRead) {
        if (!counted.contains(itemNo))
            continue; // taken off the count
        reads.push_back(read);
    }
    const quelt::Expected<std::vector<quelt::stock::BookRead>> stored = storedBooksMoved();
    if (!stored)
        return stored.result();
    reads.insert(reads.end(), stored->begin(), stored->end());
    // Every scope takes the header's current warehouse and date. A new count whose warehouse was
    // changed after products were picked is therefore compared at the new warehouse, and is
    // refused if the books differ.
    for (quelt::stock::BookRead &read : reads) {
        // The warehouse and date the lines are saved with.
        read.scope.store = headerText("stock_store");
        read.scope.date = headerText("stock_date");
    }
    return quelt::stock::recheckBooks(session().connection(), reads);
}

quelt::Expected<std::vector<quelt::stock::BookRead>> StockCountWindow::storedBooksMoved()
{
    std::vector<quelt::stock::BookRead> out;
    // A new count has nothing stored, and a stored one saved at its stored date and warehouse was
    // booked there already.
    if (session().isNew())
        return out;
    const quelt::Expected<bool> inPlace =
        quelt::stock::storedAt(session().connection(), main_comp, countKind().word, session().currentNumber(),
                               headerText("stock_date"), headerText("stock_store"));
    if (!inPlace)
        return inPlace.result();
    if (*inPlace)
        return out; // booked where it is saved
    // By product, its lines' books as stored, read as 選擇產品 would read
    // them now: by colour and size when the box says so or a line has one.
    std::map<QString, quelt::stock::BookRead> books;
    for (int row = 1; row <= lines().recordCount(); ++row) {
        auto value = [this, row](const char *field) { return lines().valueAt(row, QLatin1String(field)); };
        const QString itemNo = value("item_no").toString();
        // Products read again since the count was shown are rechecked from m_booksRead instead.
        if (m_booksRead.contains(itemNo))
            continue; // read since the count was shown
        quelt::stock::StockGroup group{itemNo, value("item_sp").toString(), value("item_sp1").toString(), QString(),
                                       value("item_q").toDouble()};
        // The first line of a product fixes its bin. Later lines of that product only add groups
        // and may switch on grouping by colour and size. For example, A001 red/M book 5 and red/L
        // book 3 become one read with two groups, grouped by colour and size.
        auto [book, first] = books.try_emplace(itemNo);
        if (first) {
            book->second.scope = bookScope();
            book->second.scope.itemNo = itemNo;
            book->second.scope.area = value("stock_area").toString();
        }
        book->second.scope.byColourSize =
            book->second.scope.byColourSize || !group.colour.isEmpty() || !group.size.isEmpty();
        book->second.groups.push_back(group);
    }
    // The map yields the reads in product-number order.
    for (auto &[itemNo, book] : books)
        out.push_back(std::move(book));
    return out;
}

void StockCountWindow::countAsBooked()
{
    if (!lines().isActive())
        return;
    m_busy = true;
    // Each line's counted quantity becomes its book, so every difference becomes 0.
    for (lines().first(); !lines().eof(); lines().next()) {
        lines().edit();
        typeLineValue("item_q2", quantityText(lines().fieldByName(QStringLiteral("item_q")).asDouble()));
        lines().post();
    }
    m_busy = false;
    lines().first();
    session().recomputeTotals();
    updateActions();
}

void StockCountWindow::removeLine()
{
    // Totals and buttons follow the removal at once.
    dropCurrentLine();
    session().recomputeTotals();
    updateActions();
}

// ---------------------------------------------------------------- the terminal file

void StockCountWindow::chooseFile()
{
    // With no dialog function set, the path is empty and the box keeps its text. The working
    // directory is set back to the program folder whatever the dialog did.
    const QString path = chooseFileIn ? chooseFileIn(this, m_programFolder) : QString();
    if (!path.isEmpty())
        m_fileEdit->setText(path);
    QDir::setCurrent(m_programFolder);
}

void StockCountWindow::loadTerminalFile()
{
    if (!session().hasDocument())
        return;
    if (m_fileEdit->text().trimmed().isEmpty()) {
        qui::showDataError(QStringLiteral("請選取檔案!"));
        m_fileEdit->setFocus();
        return;
    }
    // The warehouse's store_ip is the code a terminal record carries. Records with another code
    // add nothing. A warehouse without a row gives an empty code.
    const QString code = mainDb()
                             .scalar(QStringLiteral("select store_ip from store where store_no = ? and comp = ?"),
                                     {headerText("stock_store"), main_comp})
                             .toString();
    // A relative path in the box is taken from the program folder, and error.txt is written there.
    const QString path = QDir(m_programFolder).absoluteFilePath(m_fileEdit->text().trimmed());
    const QString errorPath = QDir(m_programFolder).absoluteFilePath(QStringLiteral("error.txt"));
    m_busy = true;
    const quelt::stock::TerminalLoad load = quelt::stock::loadTerminalFile(
        lines(), path, errorPath, code, main_qty_fmt, [](const quelt::stock::TerminalRecord &) {
            qui::messageBox(QStringLiteral("盤點機產品不存在!"), QStringLiteral("警告"), QMessageBox::Warning);
        });
    m_busy = false;
    // Totals are recomputed before the outcome is shown, whether the load completed or stopped.
    session().recomputeTotals();
    updateActions();
    if (!load.completed) {
        qui::showDataError(load.error);
        return;
    }
    qui::messageBox(QStringLiteral("轉檔完成!"), QStringLiteral("資料轉入"), QMessageBox::Information);
}

void StockCountWindow::updateLineActions(bool)
{
    // The date of a count being entered or edited may change (and its number with it).
    const bool dated = session().isNew() || session().headerEditing();
    // The date can be changed only on a new count or while the header is being edited. The total
    // stays read-only in every state.
    dateEdit()->setReadOnly(!dated);
    dateButton()->setEnabled(dated);
    if (m_totalEdit)
        m_totalEdit->setReadOnly(true);
}
