// The page "結帳明細" of the sale and purchase editor: on the left the
// amounts later settlements applied to the document (read only, with the
// settlement behind a row), on the right the payments taken on the
// document itself, written by the document's save.

#include "documents/tradedocumentwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/numfmt.h"
#include "documents/settlementopener.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "shell/mainwindow.h"

// Lays the page out in two columns. The left holds the settlements grid with "調閱沖帳單" under it. The
// right holds the editable payments grid, with its buttons, the window's extra payment tools and
// the open amount beneath. The right column gets twice the stretch of the left.
QWidget *TradeDocumentWindow::buildPaymentsPage()
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);

    auto *settledHeading = new QLabel(QStringLiteral("已沖帳明細查詢"), page);
    m_settlementGrid = new StripedGrid(page);
    m_settlementGrid->setObjectName(QStringLiteral("settlementGrid"));
    qui::DBGrid *sgrid = m_settlementGrid->grid();
    sgrid->setColumns({{QStringLiteral("acct_date"), QStringLiteral("日期"), 90},
                       {QStringLiteral("acct_no"), QStringLiteral("沖帳單號"), 110},
                       {QStringLiteral("stock_re"), QStringLiteral("已結金額"), 90}});
    // Only the payment grid below is set editable.
    sgrid->setDataset(&settlements());
    m_openSettlementButton = new QPushButton(QStringLiteral("調閱沖帳單"), page);
    m_openSettlementButton->setObjectName(QStringLiteral("openSettlementButton"));
    QObject::connect(m_openSettlementButton, &QPushButton::clicked, [this] { openSettlement(); });

    // A purchase gets the heading 付款查詢; every other kind gets 收款查詢.
    const bool purchase = kind().word == quelt::kind::purchase;
    m_paymentsHeading = new QLabel(purchase ? QStringLiteral("付款查詢") : QStringLiteral("收款查詢"), page);
    m_paymentsHeading->setObjectName(QStringLiteral("paymentsHeading"));
    m_paymentGrid = new StripedGrid(page);
    m_paymentGrid->setObjectName(QStringLiteral("paymentGrid"));
    qui::DBGrid *pgrid = m_paymentGrid->grid();
    pgrid->setReadOnly(false);
    qui::GridColumn date(QStringLiteral("acct_date"), QStringLiteral("日期"), 90);
    // The date column carries an edit button; its click opens the payment calendar through
    // onEditButtonClick below.
    date.button = true;
    pgrid->setColumns({date,
                       {QStringLiteral("acct_sale"), QStringLiteral("經辦人"), 90},
                       {QStringLiteral("stock_re"), QStringLiteral("結帳金額"), 90},
                       qui::GridColumn::picked(QStringLiteral("acct_retype"), QStringLiteral("收款類別"), 80,
                                               {QStringLiteral("現金"), QStringLiteral("支票"), QStringLiteral("匯款"),
                                                QStringLiteral("刷卡"), QStringLiteral("其他")}),
                       {QStringLiteral("acct_memo"), QStringLiteral("備註"), 160}});
    pgrid->setDataset(&payments());
    pgrid->onEditButtonClick = [this](int) { showPaymentCalendar(); };
    m_addPaymentButton = new QPushButton(QStringLiteral("結帳"), page);
    m_addPaymentButton->setObjectName(QStringLiteral("addPaymentButton"));
    m_addPaymentButton->setToolTip(QStringLiteral("ALT+A"));
    QObject::connect(m_addPaymentButton, &QPushButton::clicked, [this] { addPayment(); });
    m_removePaymentButton = new QPushButton(QStringLiteral("刪除"), page);
    m_removePaymentButton->setObjectName(QStringLiteral("removePaymentButton"));
    QObject::connect(m_removePaymentButton, &QPushButton::clicked, [this] { removePayment(); });

    // Shows stock_ar, read only, beside the payment buttons.
    m_openAmountPageEdit = headerEdit(page, "stock_ar", "openAmountPageEdit");
    m_openAmountPageEdit->setReadOnly(true);

    layout->addWidget(settledHeading, 0, 0);
    layout->addWidget(m_settlementGrid, 1, 0);
    layout->addWidget(m_openSettlementButton, 2, 0, Qt::AlignLeft);
    layout->addWidget(m_paymentsHeading, 0, 1);
    layout->addWidget(m_paymentGrid, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_addPaymentButton);
    buttons->addWidget(m_removePaymentButton);
    // addPaymentTools may put more buttons after "刪除" and before the stretch.
    addPaymentTools(page, buttons);
    buttons->addStretch(1);
    buttons->addWidget(new QLabel(QStringLiteral("未結金額"), page));
    buttons->addWidget(m_openAmountPageEdit);
    layout->addLayout(buttons, 2, 1);
    layout->setColumnStretch(1, 2);
    layout->setColumnStretch(0, 1);
    return page;
}

void TradeDocumentWindow::newPaymentDefaults(qdb::Dataset &ds)
{
    // Fields missing from the dataset are skipped. The row is tied to the session's document
    // number under the document's kind and copies stock_cash and stock_cash1 from the header. It
    // proposes stock_ar as stock_re, e.g. 1200 open gives a payment of 1200.
    auto set = [&ds](const char *name, const QVariant &value) {
        if (qdb::Field *f = ds.findField(QLatin1String(name)))
            f->setValue(value);
    };
    auto headerValue = [this](const char *name) { return header().fieldByName(QLatin1String(name)).value(); };
    set("stock_no", session().number());
    set("acct_type", kind().word);
    set("stock_type", kind().word);
    set("stock_cash", headerValue("stock_cash"));
    set("stock_cash1", headerValue("stock_cash1"));
    set("acct_date", qsys::today().toString(QStringLiteral("yyyy/MM/dd")));
    set("comp", main_comp);
    set("acct_retype", QStringLiteral("現金"));
    // One press of "結帳" proposes paying the whole open amount.
    set("stock_re", header().fieldByName(QStringLiteral("stock_ar")).asDouble());
    set("acct_sale", main_user_name);
}

// Does nothing until payments() is open. After that it formats the amounts of both grids and fills
// the pick list of the handler column.
void TradeDocumentWindow::preparePaymentFields()
{
    if (!payments().isActive())
        return;
    qdb::Field &amount = payments().fieldByName(QStringLiteral("stock_re"));
    amount.setDisplayFormat(main_amt_mask);
    // A typed amount that is no number counts as 0.
    amount.onSetText = [](qdb::Field &f, const QString &text) {
        bool ok = false;
        double value = quelt::typedNumber(text, &ok);
        if (!ok)
            value = 0;
        // The number is rounded by main_amt_fmt before it is stored; typed text such as "abc"
        // stores 0.
        return f.setValue(quelt::roundFmt(main_amt_fmt, value));
    };
    if (settlements().isActive())
        settlements().fieldByName(QStringLiteral("stock_re")).setDisplayFormat(main_amt_mask);
    // The handler is one of the company's users.
    qui::DBGrid *grid = m_paymentGrid->grid();
    for (int i = 0; i < grid->gridColumnCount(); ++i) {
        if (grid->gridColumn(i).fieldName != QLatin1String("acct_sale") || !users().isActive())
            continue;
        // The list is filled only when users() is open; it holds every user_name in record order,
        // counting rows from 1, and goes to each column showing acct_sale.
        QStringList names;
        for (int r = 1; r <= users().recordCount(); ++r)
            names << users().valueAt(r, QStringLiteral("user_name")).toString();
        grid->column(i).pickList = names;
    }
}

void TradeDocumentWindow::addPayment()
{
    // Checking the button's enabled state makes any other caller obey the same rule as a press of
    // the button.
    if (!payments().isActive() || !m_addPaymentButton->isEnabled())
        return;
    pages()->setCurrentIndex(2);
    payments().append();
    updateActions();
}

void TradeDocumentWindow::removePayment()
{
    if (!payments().isActive() || payments().isEmpty())
        return;
    // A new row not yet posted is simply cancelled; a stored row first drops any pending edits and
    // is then removed.
    if (payments().state() == qdb::DatasetState::Insert) {
        payments().cancel();
    } else {
        if (payments().isEditing())
            payments().cancel();
        payments().remove();
    }
    // The removal reaches the database with the next save.
    if (!header().isEditing())
        header().edit();
    updateActions();
}

void TradeDocumentWindow::showPaymentCalendar()
{
    // Without a payment row, the calendar opens with no current date.
    const QString current = payments().isActive() && !payments().isEmpty()
                                ? payments().fieldByName(QStringLiteral("acct_date")).asString()
                                : QString();
    showCalendar(m_paymentGrid, current, [this](const QString &date) {
        // The callback checks again, since the rows may change while the calendar is open; the
        // date is written only when a row exists and is, or can be put, in edit.
        if (payments().isActive() && !payments().isEmpty() && (payments().isEditing() || payments().edit()))
            payments().fieldByName(QStringLiteral("acct_date")).setValue(date);
    });
}

quelt::WindowRequest TradeDocumentWindow::settlementRequest() const
{
    QString number;
    // With no settled row, the request carries an empty number.
    if (settlements().isActive() && !settlements().isEmpty())
        number = settlements().fieldByName(QStringLiteral("acct_no")).asString();
    return quelt::SettlementOpener::request(kind().word, number);
}

// The settlement window opens through the main window's one opening path
// (window limit, an open one brought forward, the rights of F02 or F03) and
// closes with this window.
void TradeDocumentWindow::openSettlement()
{
    if (!settlements().isActive() || settlements().isEmpty())
        return;
    // The number handed over is the acct_no of the settled row the cursor is on.
    m_settlementWindows.open(kind().word, settlements().fieldByName(QStringLiteral("acct_no")).asString());
}
