// The lines of an order document: product entry with the order price rule,
// the colour and size choice, the typed values of a line, the document
// discount, the typed total, the currency rate, the totals, the line
// lookups and the component grid of a line.

#include "orders/orderwindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "common/documenttotals.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "documents/documenteditor.h"
#include "documents/documentlookups.h"
#include "master/coloursizepicker.h"
#include "master/listrules.h"
#include "master/pickedrows.h"
#include "orders/orderrules.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

using quelt::editor::columnOf;

} // namespace

// ---------------------------------------------------------------- layout

void OrderWindow::buildLineTools(QHBoxLayout *buttons)
{
    // Each button is parented to the lines page and connected with this window as context, so Qt
    // drops the connection when the window is destroyed.
    auto button = [this](const char *caption, const char *name, std::function<void()> action) {
        auto *b = new QPushButton(QString::fromUtf8(caption), m_linesPage);
        b->setObjectName(QLatin1String(name));
        QObject::connect(b, &QPushButton::clicked, this, std::move(action));
        return b;
    };
    m_lineDescriptionButton = button("多行描述", "lineDescriptionButton", [this] { editLineDescriptions(); });
    m_stockLookupButton = button("庫存查詢", "stockLookupButton", [this] { lookUpStock(); });
    m_lineHistoryButton = button("交易查詢", "lineHistoryButton", [this] { lookUpLineHistory(); });
    // The row shows these buttons in the loop's order: picking, removal, the three buttons built
    // above, then components.
    for (QPushButton *b : {pickProductsButton(), removeLineButton(), m_lineDescriptionButton, m_stockLookupButton,
                           m_lineHistoryButton, componentsButton()})
        buttons->addWidget(b);
}

// Adds one row under whatever the layout already holds. The trailing stretch keeps the add and
// remove deposit buttons at the left. The tooltip only shows the text ALT+A; no shortcut is set
// here.
void OrderWindow::buildDepositTools(QVBoxLayout *layout)
{
    auto *row = new QHBoxLayout;
    m_addDepositButton = new QPushButton(QStringLiteral("結帳"), m_depositPage);
    m_addDepositButton->setObjectName(QStringLiteral("addDepositButton"));
    m_addDepositButton->setToolTip(QStringLiteral("ALT+A"));
    QObject::connect(m_addDepositButton, &QPushButton::clicked, this, [this] { addDeposit(); });
    m_removeDepositButton = new QPushButton(QStringLiteral("刪除"), m_depositPage);
    m_removeDepositButton->setObjectName(QStringLiteral("removeDepositButton"));
    QObject::connect(m_removeDepositButton, &QPushButton::clicked, this, [this] { removeDeposit(); });
    row->addWidget(m_addDepositButton);
    row->addWidget(m_removeDepositButton);
    row->addStretch(1);
    layout->addLayout(row);
}

// ---------------------------------------------------------------- set-up

void OrderWindow::prepareLineEntry()
{
    // The kind's rule is stored in m_priceRule, which enterProduct passes on for every product
    // entered. A kind marked costWithoutHistory overrides the chosen basis with cost.
    m_priceRule = quelt::PriceRule::forKind(kind());
    if (kind().costWithoutHistory)
        m_priceRule.basis = quelt::PriceBasis::Cost;

    qui::DBGrid *grid = lineGrid();
    grid->setReadOnly(false);
    // Both product columns show an edit button. Either one opens the product picker; the column
    // index handed to onEditButtonClick is ignored.
    for (const char *field : {"item_no", "item_name"})
        grid->column(columnOf(grid, field)).button = true;
    grid->onEditButtonClick = [this](int) { pickProducts(); };
    // Returning true consumes Return and Enter, so they move through the line grid by way of
    // enterInLines. Any other key returns false and the grid handles it.
    grid->onKeyPress = [this](QKeyEvent *event) {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            return false;
        enterInLines();
        return true;
    };

    // The session's line defaults, then what an order line starts with.
    lines().onNewRecord = [this, sessionDefaults = lines().onNewRecord](qdb::Dataset &ds) {
        // The previous handler is captured by value before it is replaced, so the session's
        // defaults still run, and run first. The zeros below then override anything those defaults
        // put in stock_num or stock_acct. A field that the dataset lacks is skipped through
        // findField.
        if (sessionDefaults)
            sessionDefaults(ds);
        for (const char *zero : {"stock_num", "stock_acct"})
            if (qdb::Field *f = ds.findField(QLatin1String(zero)))
                f->setValue(0.0);
        // Descriptions cannot be edited while a new line is being entered. afterOpen turns the
        // button back on. The null check covers windows whose line tools were never built.
        if (m_lineDescriptionButton)
            m_lineDescriptionButton->setEnabled(false);
    };
    lines().afterOpen = [this](qdb::Dataset &) {
        prepareLineFields();
        if (m_lineDescriptionButton)
            m_lineDescriptionButton->setEnabled(true);
        // The first line is the current one: its lists and components.
        if (components().isActive()) {
            components().cancel();
            components().cancelBatch();
        }
        loadColourSizeLists(currentProduct());
        showLineComponents();
    };
    // Scrolling only reloads the colour and size lists. currentLineChanged ignores scrolls made
    // while busy or during rewriteLines.
    lines().afterScroll = [this](qdb::Dataset &) { currentLineChanged(); };
    lines().afterPost = [this](qdb::Dataset &ds) {
        // A line left without a product goes when the document has more
        // than two lines; the totals drop the others.
        if (busy() || m_lineWalk)
            return;
        // m_lineWalk is raised around the removal so its own scroll and post events do not
        // re-enter this handler or currentLineChanged. Example: with three lines, a line posted
        // with no item_no is removed. With two lines it stays.
        if (ds.fieldByName(QStringLiteral("item_no")).asString().isEmpty() && ds.recordCount() > 2) {
            m_lineWalk = true;
            ds.remove();
            m_lineWalk = false;
        }
    };

    // Every kind formats its money rows on open. Only kinds with deposits also get defaults, zero
    // removal and the calendar.
    deposits().afterOpen = [this](qdb::Dataset &) { prepareMoneyFields(); };
    if (kind().hasDeposits()) {
        deposits().onNewRecord = [this](qdb::Dataset &ds) { depositDefaults(ds); };
        deposits().afterPost = [this](qdb::Dataset &ds) {
            // A row posted at 0 is no deposit.
            const qdb::Field &amount = ds.fieldByName(QStringLiteral("acct_over"));
            // Only a posted amount of exactly 0 removes the row. A null amount, or any other
            // value, keeps it.
            if (!busy() && !amount.isNull() && amount.asDouble() == 0)
                ds.remove();
        };
        qui::DBGrid *dgrid = depositGrid();
        dgrid->setReadOnly(false);
        // The date column's button opens the calendar. A right click anywhere in the grid removes
        // the current deposit at once, with no menu.
        dgrid->column(columnOf(dgrid, "acct_date")).button = true;
        dgrid->onEditButtonClick = [this](int) { showDepositCalendar(); };
        dgrid->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(dgrid, &QWidget::customContextMenuRequested, this,
                         [this](const QPoint &) { removeDeposit(); });
    }
}

void OrderWindow::prepareLineFields()
{
    // Nothing is formatted until the line dataset is open, and afterOpen calls this again each
    // time it opens.
    if (!lines().isActive())
        return;
    routeLineEntry();
    // The session-wide masks are applied by role: quantities, including item_K and item_H, take
    // the quantity mask, prices take the price mask, and the allowance and amount take the amount
    // mask.
    for (const char *q : {"item_q", "stock_num", "item_K", "item_H", "item_q2"})
        lines().fieldByName(QLatin1String(q)).setDisplayFormat(main_qty_mask);
    for (const char *p : {"item_p", "item_p0"})
        lines().fieldByName(QLatin1String(p)).setDisplayFormat(main_price_mask);
    for (const char *a : {"item_ms", "item_s"})
        lines().fieldByName(QLatin1String(a)).setDisplayFormat(main_amt_mask);
}

// For kinds with deposits, typing an amount mirrors it into acct_tover1: typing 500 sets
// acct_tover1 to 500. Kinds with payment rows only format stock_re. Other kinds leave the money
// rows alone.
void OrderWindow::prepareMoneyFields()
{
    qdb::Dataset &money = session().moneyRows();
    if (kind().hasDeposits()) {
        money.fieldByName(QStringLiteral("acct_over")).setDisplayFormat(main_amt_mask);
        money.fieldByName(QStringLiteral("acct_over")).onChange = [](qdb::Field &f) {
            // The row's effect on its balance follows the amount.
            f.dataset().fieldByName(QStringLiteral("acct_tover1")).setValue(f.asDouble());
        };
    } else if (kind().paymentRows()) {
        money.fieldByName(QStringLiteral("stock_re")).setDisplayFormat(main_amt_mask);
    }
}

void OrderWindow::prepareTotalFields()
{
    header().fieldByName(QStringLiteral("stock_cash")).onChange = [this](qdb::Field &f) {
        // While busy, or before the currency list is open, choosing a currency leaves the rate as
        // it is.
        if (busy() || !currencies().isActive())
            return;
        // The list follows the currency chosen; its rate reprices the lines.
        if (currencies().locate(QStringLiteral("cuery_no"), {f.asString()})) {
            // The rate goes in through setText, so it passes through typeRate and reprices every
            // line. Formatting with 15 significant digits keeps what a double holds. A currency
            // code not in the list changes nothing.
            const double rate = currencies().fieldByName(QStringLiteral("cuery_num")).asDouble();
            header().fieldByName(QStringLiteral("stock_cash1")).setText(QString::number(rate, 'g', 15));
        }
    };
    // Each handler's return tells the field whether the typed text was accepted. A refused text
    // leaves the field's old value in place.
    header().fieldByName(QStringLiteral("stock_cash1")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeRate(f, text);
    };
    header().fieldByName(QStringLiteral("stock_dis")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeDocumentDiscount(f, text);
    };
    header().fieldByName(QStringLiteral("stock_total")).onSetText = [this](qdb::Field &, const QString &text) {
        return typeTotal(text);
    };
    header().fieldByName(QStringLiteral("stock_option")).onSetText = [this](qdb::Field &f, const QString &text) {
        // The typed number is rounded to the amount format. Totals are recomputed even when
        // setValue fails, and the return reports only setValue.
        const bool ok = f.setValue(quelt::roundFmt(main_amt_fmt, quelt::typedNumber(text, nullptr, true)));
        recomputeTotals();
        return ok;
    };
}

// ---------------------------------------------------------------- entering lines

void OrderWindow::showNotice(const quelt::Notice &notice)
{
    quelt::editor::showNotice(notice);
}

void OrderWindow::setColourSizeChoice(bool ask)
{
    // enterProduct skips the picker only on "N". pickProducts turns asking on, and copying from
    // documents turns it off.
    m_askColourSize = ask ? QStringLiteral("Y") : QStringLiteral("N");
}

bool OrderWindow::enterProduct(const QString &typed)
{
    // The party as typed, every party alike; the document's own saved line
    // counts as history too.
    quelt::ProductRow product;
    std::optional<quelt::LineValues> entered =
        enterProductOnLine(typed, session().lineRules(), m_priceRule, m_customerLevel, &product);
    // If the text gives no product or the write fails, nothing else happens: no lists are loaded
    // and no picker is shown.
    if (!entered)
        return false;
    quelt::LineValues &line = *entered;
    // The stock fields are zeroed just as the new-record handler does, so that an entered product
    // starts from zero.
    line.stock_num = 0;
    line.stock_acct = 0;
    if (!quelt::writeLine(lines(), line))
        return false;
    loadColourSizeLists(product.item_no);
    // The picker opens only for a product that has colours or sizes. Each of colour and size is
    // written only when the picker returns one.
    if ((product.colours > 0 || product.sizes > 0) && m_askColourSize != QLatin1String("N")) {
        const ColourSizePicker::Choice choice = ColourSizePicker::pick(this, product.item_no, product.item_name);
        if (choice.colour)
            lines().fieldByName(QStringLiteral("item_sp")).setValue(*choice.colour);
        if (choice.size)
            lines().fieldByName(QStringLiteral("item_sp1")).setValue(*choice.size);
    }
    return true;
}

bool OrderWindow::typeLineValue(const char *column, const QString &text)
{
    const QString name = QLatin1String(column);
    // The whole line is read, changed in this copy and written once at the end. A refused notice
    // therefore leaves the dataset untouched.
    quelt::LineValues line = quelt::readLine(lines());
    quelt::Notice notice;
    if (name == QLatin1String("item_q")) {
        notice = quelt::typeQuantity(line, session().lineRules(), text);
    } else if (name == QLatin1String("item_p")) {
        notice = quelt::typePrice(line, session().lineRules(), text);
    } else if (name == QLatin1String("item_dis")) {
        notice = quelt::typeDiscount(line, session().lineRules(), text);
        // Only accepted text overrides the percent the discount rule computed.
        if (!notice.refused())
            line.item_dis = quelt::typedNumber(text); // the typed percent stays
    } else if (name == QLatin1String("item_ms")) {
        notice = quelt::typeAllowance(line, session().lineRules(), text);
    } else if (name == QLatin1String("item_s")) {
        notice = quelt::typeAmount(line, session().lineRules(), text);
    } else {
        // Any column not named above is treated as width or length. The flag says whether it was
        // item_K, and the volume divisor comes from the company.
        notice = quelt::typeWidthLength(line, session().lineRules(), name == QLatin1String("item_K"), text,
                                        quelt::volumeDivisor(mainDb(), main_comp));
    }
    // The notice is shown whether or not it refuses, so accepted text can still produce a message.
    showNotice(notice);
    if (notice.refused())
        return false;
    line.stock_num = 0;
    line.stock_acct = 0;
    return quelt::writeLine(lines(), line);
}

bool OrderWindow::addLine(const QString &itemNo)
{
    return quelt::editor::addProductLine(lines(), itemNo);
}

void OrderWindow::pickProducts()
{
    if (!lines().isActive() || !header().isActive() || header().isEmpty())
        return;
    setColourSizeChoice(true);
    addPickedLines();
}

void OrderWindow::removeLine()
{
    if (!lines().isActive() || lines().isEmpty())
        return;
    lines().remove();
    recomputeTotals();
    updateActions();
}

void OrderWindow::enterInLines()
{
    qui::DBGrid *grid = lineGrid();
    // Reaching the name starts the next line at its product number.
    if (quelt::editor::stepLineGrid(grid, lines(), [this] { recomputeTotals(); })) {
        if (lines().isEditing() && !lines().post())
            return;
        lines().append();
        grid->setSelectedColumn(columnOf(grid, "item_no"));
    }
}

// Copies every line into values, lets change edit them through pointers, then writes each back at
// its bookmark, posting after each write. Controls are off and m_lineWalk is up for the whole
// walk, so the scroll and post handlers stay quiet. Writing stops at the first failed write or
// post, which leaves the later lines as they were and returns false. With lines closed it returns
// true and does nothing. If the pending edit cannot be posted it returns false.
bool OrderWindow::rewriteLines(const std::function<void(std::vector<quelt::LineValues *> &)> &change)
{
    if (!lines().isActive())
        return true;
    if (lines().isEditing() && !lines().post())
        return false;
    std::vector<quelt::LineValues> values;
    std::vector<qdb::Bookmark> marks;
    const qdb::Bookmark current = lines().bookmark();
    m_lineWalk = true;
    lines().disableControls();
    for (lines().first(); !lines().eof(); lines().next()) {
        values.push_back(quelt::readLine(lines()));
        marks.push_back(lines().bookmark());
    }
    // The pointers stay valid because values is not resized after this loop.
    std::vector<quelt::LineValues *> pointers;
    for (auto &v : values)
        pointers.push_back(&v);
    change(pointers);
    bool ok = true;
    for (size_t i = 0; ok && i < marks.size(); ++i) {
        lines().gotoBookmark(marks[i]);
        ok = quelt::writeLine(lines(), values[i]) && (!lines().isEditing() || lines().post());
    }
    // The user returns to the line they were on, or to the first line if that bookmark no longer
    // holds.
    if (!lines().bookmarkValid(current) || !lines().gotoBookmark(current))
        lines().first();
    lines().enableControls();
    m_lineWalk = false;
    return ok;
}

bool OrderWindow::typeDocumentDiscount(qdb::Field &field, const QString &text)
{
    // Refused before any line changes.
    quelt::Notice notice;
    std::vector<quelt::LineValues *> none;
    // This first call gets an empty list, so text that is not a number is refused with its notice
    // before any line is read.
    if (!quelt::orderDocumentDiscount(none, session().lineRules(), text, &notice)) {
        showNotice(notice);
        return false;
    }
    std::optional<double> percent;
    rewriteLines([&](std::vector<quelt::LineValues *> &lines) {
        percent = quelt::orderDocumentDiscount(lines, session().lineRules(), text);
    });
    // The header field keeps the percent returned by the pass over the real lines.
    const bool ok = field.setValue(*percent);
    recomputeTotals();
    return ok;
}

bool OrderWindow::typeTotal(const QString &text)
{
    // The current total is read before any price changes, and both passes scale against this same
    // value.
    const double current = header().fieldByName(QStringLiteral("stock_total")).asDouble();
    std::vector<quelt::LineValues *> none;
    // This check pass over no lines catches text that is not a number, and a current total of 0,
    // before the walk.
    const quelt::Notice check = quelt::rescaleOrderToTotal(none, session().lineRules(), current, text);
    if (check.refused()) {
        showNotice(check);
        return false;
    }
    rewriteLines([&](std::vector<quelt::LineValues *> &lines) {
        // Example: a current total of 1000 and a typed 900 multiply every price by 0.9.
        quelt::rescaleOrderToTotal(lines, session().lineRules(), current, text);
    });
    recomputeTotals();
    return true;
}

bool OrderWindow::typeRate(qdb::Field &field, const QString &text)
{
    const std::optional<double> rate = takeTypedRate(text);
    if (!rate)
        return false;
    // The check pass works on a copy, and changeOrderRate sets that copy to the new rate on
    // success.
    float remembered = m_rememberedRate;
    std::vector<quelt::LineValues *> none;
    const quelt::Notice notice = quelt::changeOrderRate(none, session().lineRules(), remembered, *rate);
    if (notice.refused()) {
        showNotice(notice);
        return false;
    }
    rewriteLines([&](std::vector<quelt::LineValues *> &lines) {
        // The walk takes its own copy of the member, which is still the old rate, so lines scale
        // by old / new. Example: 30 then 32 reprices 100 to 93.75.
        float old = m_rememberedRate;
        quelt::changeOrderRate(lines, session().lineRules(), old, *rate);
    });
    // The member takes the new rate only after the lines are repriced. The first rate typed, when
    // the remembered rate is 0, reprices nothing.
    m_rememberedRate = remembered;
    const bool ok = field.setValue(*rate);
    recomputeTotals();
    return ok;
}

bool OrderWindow::recomputeTotals()
{
    return session().recomputeTotals();
}

// ---------------------------------------------------------------- the current line

void OrderWindow::loadColourSizeLists(const QString &itemNo)
{
    quelt::editor::loadColourSizeLists(lineGrid(), itemNo);
}

void OrderWindow::currentLineChanged()
{
    // Only the colour and size lists follow the current line here. This is skipped while busy,
    // during rewriteLines, or when followLineComponents is false.
    if (busy() || m_lineWalk || !followLineComponents())
        return;
    loadColourSizeLists(currentProduct());
}

// ---------------------------------------------------------------- line lookups

QString OrderWindow::currentProduct() const
{
    // No open line, or no line at all, gives an empty product number.
    if (!lines().isActive() || lines().isEmpty())
        return QString();
    return lines().fieldByName(QStringLiteral("item_no")).asString();
}

void OrderWindow::lookUpStock()
{
    // The global must hold the product before the dialog opens. With no line, an empty product is
    // handed over.
    main_item_no = currentProduct();
    // By Name: the stock lookup reads the product from the hand-over.
    quelt::openHandOverDialog(QStringLiteral("checkstock"), QStringLiteral("庫存查詢"), this);
}

void OrderWindow::lookUpLineHistory()
{
    // The history dialog reads the document type word, the product and the party from stock_ip
    // through these globals.
    main_stock_type = QStringLiteral("銷貨");
    main_item_no = currentProduct();
    main_ref_no = headerText("stock_ip");
    quelt::openHandOverDialog(QStringLiteral("showitem"), QStringLiteral("單據查詢"), this);
}

void OrderWindow::showProductPicture()
{
    quelt::editor::showProductPicture(this, currentProduct());
}

void OrderWindow::editLineDescriptions()
{
    quelt::editor::editLineDescriptions(this, lines(), currentProduct());
}

// ---------------------------------------------------------------- components

// ---------------------------------------------------------------- button states

void OrderWindow::updateLineActions()
{
    if (!m_lineDescriptionButton)
        return;
    // Removing lines and deposits needs a shown document that is new or that the user may save.
    // Picking products and adding deposits need only a shown document.
    const bool shown = header().isActive() && !header().isEmpty();
    const bool mayEditLines = session().isNew() || rights().save;
    removeLineButton()->setEnabled(shown && mayEditLines);
    pickProductsButton()->setEnabled(shown);
    const bool headerBrowsed = shown && !header().isEditing() && !header().hasPendingChanges();
    Q_UNUSED(headerBrowsed);
    updateComponentActions();
    // Both deposit buttons are built together in buildDepositTools, so checking one covers the
    // other.
    if (m_removeDepositButton) {
        m_removeDepositButton->setEnabled(shown && mayEditLines);
        m_addDepositButton->setEnabled(shown);
    }
}
