/*
 * Builds the voucher transfer window: one shared date range above a tab widget that holds one
 * TransferTab per record family, each tab bound to a VoucherTransfer over that family. The window
 * owns the families and the transfers. transferOver() creates each transfer and routes its
 * afterWrite hook through the window's own afterWrite, so one hook set on the window reaches every
 * tab. The bank, cheque and deposit tabs add account edits, and each tab's beforeTransfer hands
 * their trimmed text to the family. updateActions() passes the add and delete rights to every tab
 * that was built.
 */
#include "ledger/vouchertransferwindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/sys/clock.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(VoucherTransferWindow, "finc_tranf");

namespace {

// Every family and transfer of the window is built on the shell's main connection.
qdb::Connection &db()
{
    return Connections::instance()->main;
}

// The document kind for which the document tab hides the columns marked hidden in
// kDocumentColumns.
const QString kCountKind = QStringLiteral("庫存盤點");

// A column of a list; `hidden` ones are kept out of sight.
struct ListColumn {
    const char *field;
    const char *title;
    int width;
    bool hidden = false;
};

// Turns a column table into grid columns in table order. A marked column is made invisible only
// when hideMarked is true, so one table serves both a full and a reduced view. For example,
// kDocumentColumns has 12 columns, 5 of them marked: with hideMarked true the grid shows 7, and
// with false it shows all 12. Tables built with the default value always hide their marked
// columns.
template <std::size_t N>
std::vector<qui::GridColumn> gridColumns(const ListColumn (&columns)[N], bool hideMarked = true)
{
    std::vector<qui::GridColumn> out;
    for (const ListColumn &c : columns) {
        qui::GridColumn column(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        column.visible = !(hideMarked && c.hidden);
        out.push_back(column);
    }
    return out;
}

// Marked: hidden for stock counts.
const ListColumn kDocumentColumns[] = {
    {"stock_type", "單別", 70},
    {"stock_date", "日期", 80},
    {"stock_no", "單號", 100},
    {"stock_ip", "編號", 70, true},
    {"stock_cash", "幣別", 50},
    {"stock_cash1", "匯率", 60},
    {"stock_sname", "對象名稱", 100, true},
    {"stock_sum", "未稅金額", 80, true},
    {"stock_text", "稅額", 70, true},
    {"stock_option", "費用", 70, true},
    {"stock_total", "總計", 80},
    {"finc_no", "傳票編號", 100},
};
const ListColumn kSettlementColumns[] = {
    {"acct_type", "類別", 50},     {"acct_date", "日期", 80},       {"acct_no", "單號", 100},
    {"acct_ip", "對象編號", 70},   {"acct_sname", "對象名稱", 100}, {"acct_cuery", "幣別", 50},
    {"acct_cuery1", "匯率", 50},   {"acct_money", "沖帳金額", 80},  {"acct_cash", "現金", 70},
    {"acct_checknum", "支票", 70}, {"acct_bank", "匯款", 70},       {"acct_other", "折讓", 60},
    {"acct_over", "累入溢收", 70}, {"acct_tover", "取用溢收", 70},  {"finc_no", "傳票編號", 100},
};
const ListColumn kRepairChargeColumns[] = {
    {"ser_date", "日期", 100}, {"ser_no", "單號", 100},  {"ser_cash", "幣別", 50},  {"ser_cash1", "匯率", 60},
    {"ser_sum", "金額", 80},   {"ser_text", "稅金", 80}, {"ser_total", "總計", 80}, {"finc_no", "傳票編號", 100},
};
const ListColumn kRepairPaymentColumns[] = {
    {"sn", "序號", 50},        {"ser_date", "日期", 100}, {"ser_no", "單號", 100},      {"ser_cash", "幣別", 50},
    {"ser_cash1", "匯率", 60}, {"ser_num", "總計", 80},   {"finc_no", "傳票編號", 100},
};
const ListColumn kBankColumns[] = {
    {"cop_type", "類別", 70},      {"cop_dat", "日期", 80},        {"cop_no", "單號", 100}, {"cop_bid", "銀行編號", 70},
    {"cop_bacc", "銀行帳號", 110}, {"cop_bname", "銀行名稱", 110}, {"cop_cur", "幣別", 50}, {"cop_num", "匯率", 50},
    {"cop_amou", "金額", 80},      {"finc_no", "傳票號碼", 100},
};
// det_depno is marked, and buildChequeTab uses the default hideMarked, so it stays in the grid but
// is never visible.
const ListColumn kChequeColumns[] = {
    {"det_type", "票據類別", 70},         {"det_stat2", "作業類別", 70},  {"det_dat", "處理時間", 80},
    {"det_chno", "票據號碼", 100},        {"det_chamou", "處理金額", 80}, {"finc_no", "傳票號碼", 100},
    {"det_depno", "處理單號", 100, true},
};
// The marked sn column is likewise always present and always hidden, because buildDepositTab uses
// the default hideMarked.
const ListColumn kDepositColumns[] = {
    {"stock_type", "單別", 50},   {"acct_date", "日期", 80},   {"rec_no", "單號", 100},   {"acct_ip", "對象", 70},
    {"acct_cuery", "幣別", 50},   {"acct_cuery1", "匯率", 50}, {"acct_over", "金額", 80}, {"acct_memo", "說明", 150},
    {"finc_no", "傳票號碼", 100}, {"sn", "序", 30, true},
};

} // namespace

// The families are members built before the body runs, because every transfer and tab lambda made
// in buildControls() keeps a reference to one of them. The two RepairFamily members differ only in
// their Kind.
VoucherTransferWindow::VoucherTransferWindow(QWidget *owner)
    : RecordWindow(owner), m_documentFamily(db(), main_comp), m_settlementFamily(db(), main_comp),
      m_repairCharges(db(), main_comp, quelt::RepairFamily::Kind::Charges),
      m_repairPayments(db(), main_comp, quelt::RepairFamily::Kind::Payments), m_bankFamily(db(), main_comp),
      m_chequeFamily(db(), main_comp), m_depositFamily(db(), main_comp)
{
    setObjectName(QStringLiteral("finc_tranf"));
    setWindowTitle(QStringLiteral("傳票轉入作業"));
    buildControls();
    updateActions();
}

// Transfers live behind unique_ptr, so the reference returned here stays valid when the vector
// grows. The hook reads the window's afterWrite at call time, so a hook set after construction
// still applies. With no hook set, it returns a default Result.
quelt::VoucherTransfer &VoucherTransferWindow::transferOver(quelt::TransferFamily &family)
{
    m_transfers.push_back(std::make_unique<quelt::VoucherTransfer>(db(), family, main_comp));
    quelt::VoucherTransfer &transfer = *m_transfers.back();
    transfer.afterWrite = [this](const QString &number) { return afterWrite ? afterWrite(number) : quelt::Result(); };
    return transfer;
}

// m_dates must exist before the tabs, because addTab() passes it to each TransferTab; this is how
// every tab shares one range. The range starts with today at both ends.
void VoucherTransferWindow::buildControls()
{
    m_title = quelt::titleBand(QStringLiteral("傳票轉入作業"), client());

    auto *filter = new QFrame(client());
    filter->setAutoFillBackground(true);
    qui::setBackground(filter, main_panel_color);
    m_dates = new DateRangeField(DateRangeField::Rule::StartSetsEnd, filter);
    const QString today = qsys::dateText(qsys::today());
    m_dates->setRange(today, today);
    auto *filterLayout = new QHBoxLayout(filter);
    m_dates->addTo(filterLayout, QStringLiteral("日期從"), filter);
    filterLayout->addStretch(1);

    m_tabs = new QTabWidget(client());
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // The tabs are added in the same order as the Tab enum, which tab() and the tab widget both
    // rely on.
    buildDocumentTab();
    buildSettlementTab();
    buildRepairTab();
    buildBankTab();
    buildChequeTab();
    buildDepositTab();

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(filter);
    layout->addWidget(m_tabs, 1);
    // Records are loaded through each tab's own load button, not the toolbar search, so the search
    // button is disabled.
    toolbar()->searchButton()->setEnabled(false);
}

// The page is stored by its Tab index, which tab() and updateActions() read. transferOf picks
// which transfer the tab uses for a given choice.
TransferTab *VoucherTransferWindow::addTab(Tab which, const QString &caption, const QString &listName,
                                           const QStringList &choices,
                                           std::function<quelt::VoucherTransfer &(const QString &)> transferOf)
{
    auto *page = new TransferTab(listName, choices, m_dates, m_tabs);
    page->transferOf = std::move(transferOf);
    m_pages[which] = page;
    m_tabs->addTab(page, caption);
    return page;
}

// The choices are the word of each trade voucher kind. All of them share one transfer, and the
// lambda ignores the choice.
void VoucherTransferWindow::buildDocumentTab()
{
    QStringList kinds;
    for (const quelt::TradeVoucherKind &kind : quelt::tradeVoucherKinds())
        kinds << kind.word;
    quelt::VoucherTransfer &transfer = transferOver(m_documentFamily);
    TransferTab *page = addTab(Documents, QStringLiteral("庫存單據"), QStringLiteral("tmpQuery"), kinds,
                               [&transfer](const QString &) -> quelt::VoucherTransfer & { return transfer; });
    // A stock count hides the party and amount columns.
    page->columnsOf = [](const QString &choice) { return gridColumns(kDocumentColumns, choice == kCountKind); };
    page->showColumns();
}

// The columns are copied into the lambda by value, so the list shows the same columns whatever
// choice is made.
TransferTab *VoucherTransferWindow::addFamilyTab(Tab which, const QString &caption, const QString &listName,
                                                 const QStringList &choices, quelt::TransferFamily &family,
                                                 const std::vector<qui::GridColumn> &columns)
{
    quelt::VoucherTransfer &transfer = transferOver(family);
    TransferTab *page = addTab(which, caption, listName, choices,
                               [&transfer](const QString &) -> quelt::VoucherTransfer & { return transfer; });
    page->columnsOf = [columns](const QString &) { return columns; };
    page->showColumns();
    return page;
}

void VoucherTransferWindow::buildSettlementTab()
{
    addFamilyTab(Settlements, QStringLiteral("帳款單據"), QStringLiteral("tmpQuery1"),
                 quelt::SettlementFamily::choices(), m_settlementFamily, gridColumns(kSettlementColumns));
}

// Two transfers share one tab. A choice equal to the charges family's choice picks the charges
// transfer, and every other choice picks the payments transfer. The column table is split the same
// way.
void VoucherTransferWindow::buildRepairTab()
{
    quelt::VoucherTransfer &charges = transferOver(m_repairCharges);
    quelt::VoucherTransfer &payments = transferOver(m_repairPayments);
    const QString chargeChoice = m_repairCharges.choice();
    TransferTab *page =
        addTab(Repairs, QStringLiteral("維修帳款"), QStringLiteral("tmpQuery2"), quelt::RepairFamily::choices(),
               [&charges, &payments, chargeChoice](const QString &choice) -> quelt::VoucherTransfer & {
                   return choice == chargeChoice ? charges : payments;
               });
    page->choicesReadOtherTables = true;
    page->columnsOf = [chargeChoice](const QString &choice) {
        return choice == chargeChoice ? gridColumns(kRepairChargeColumns) : gridColumns(kRepairPaymentColumns);
    };
    page->showColumns();
}

void VoucherTransferWindow::buildBankTab()
{
    TransferTab *page = addFamilyTab(BankOperations, QStringLiteral("銀行作業"), QStringLiteral("tmpQuery4"),
                                     quelt::BankOperationFamily::choices(), m_bankFamily, gridColumns(kBankColumns));
    // The cash account edit starts at "1101".
    m_cashAccount =
        page->addAccountEdit(QStringLiteral("現金科目"), QStringLiteral("1101"), QStringLiteral("cashAccountEdit"));
    // Each time the tab calls beforeTransfer, the family gets the edit's current trimmed text, so
    // an account typed after the window opened is the one a run uses.
    page->beforeTransfer = [this] { m_bankFamily.setCashAccount(m_cashAccount->text().trimmed()); };
}

void VoucherTransferWindow::buildChequeTab()
{
    TransferTab *page =
        addFamilyTab(ChequeMovements, QStringLiteral("票據作業"), QStringLiteral("tmpQuery3"),
                     quelt::ChequeMovementFamily::choices(), m_chequeFamily, gridColumns(kChequeColumns));
    // The receivable and payable note edits start at "1141" and "2141". Both texts are handed to
    // the family before a transfer.
    m_notesReceivable =
        page->addAccountEdit(QStringLiteral("應收票據"), QStringLiteral("1141"), QStringLiteral("notesReceivableEdit"));
    m_notesPayable =
        page->addAccountEdit(QStringLiteral("應付票據"), QStringLiteral("2141"), QStringLiteral("notesPayableEdit"));
    page->beforeTransfer = [this] {
        m_chequeFamily.setNoteAccounts(m_notesReceivable->text().trimmed(), m_notesPayable->text().trimmed());
    };
}

void VoucherTransferWindow::buildDepositTab()
{
    TransferTab *page =
        addFamilyTab(OrderDeposits, QStringLiteral("訂金管理"), QStringLiteral("tmpQuery5"),
                     quelt::OrderDepositFamily::choices(), m_depositFamily, gridColumns(kDepositColumns));
    // The advances edits start at "2251" received and "1256" paid. Both are handed to the deposit
    // family before a transfer.
    m_advancesReceived =
        page->addAccountEdit(QStringLiteral("暫收款"), QStringLiteral("2251"), QStringLiteral("advancesReceivedEdit"));
    m_advancesPaid =
        page->addAccountEdit(QStringLiteral("暫付款"), QStringLiteral("1256"), QStringLiteral("advancesPaidEdit"));
    page->beforeTransfer = [this] {
        m_depositFamily.setAdvanceAccounts(m_advancesReceived->text().trimmed(), m_advancesPaid->text().trimmed());
    };
}

// Empty slots of m_pages are skipped. Every built tab gets the add right for transferring and the
// remove right for clearing voucher numbers.
void VoucherTransferWindow::updateActions()
{
    RecordWindow::updateActions();
    for (TransferTab *page : m_pages)
        if (page)
            page->setWriteRights(rights().add, rights().remove);
}
