/*
 * Builds the adjusting-entry transfer window: a date range and four buttons over a read-only grid
 * of the `finp_adoq` dataset. That same dataset is what `VoucherTransfer` lists into, transfers
 * from and clears numbers on, so the grid shows each step's result. The transfer and clear buttons
 * stay disabled until a query has succeeded once. Each change to the dataset re-runs
 * `updateActions`, so the buttons follow the current row. The `afterWrite` hook is passed through
 * to the transfer and runs inside each row's transaction.
 */
#include "ledger/adjustingentrytransferwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/globals.h"
#include "ledger/standardentries.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "platform/ui/waitcursor.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

// Opens this class under the window name "finc_stranF".
QUELT_REGISTER_WINDOW(AdjustingEntryTransferWindow, "finc_stranF");

namespace {

// Every query, transfer and number clearing here runs on the shell's main connection.
qdb::Connection &db()
{
    return Connections::instance()->main;
}

const QString &adjusting()
{
    return quelt::adjustingEntryKind().word;
}

} // namespace

// `m_family` is built before `m_transfer` because it is declared first, and the transfer holds a
// reference to it. Changing the member order would hand the transfer an unbuilt family.
AdjustingEntryTransferWindow::AdjustingEntryTransferWindow(QWidget *owner)
    : RecordWindow(owner), m_rows(&db()), m_family(db(), main_comp, main_user_name, qsys::dateText(qsys::today())),
      m_transfer(db(), m_family, main_comp)
{
    setObjectName(QStringLiteral("finc_stranF"));
    setWindowTitle(QStringLiteral("調整分錄拋轉"));
    m_rows.setName(QStringLiteral("finp_adoq"));
    // The window's `afterWrite` is read at call time, so a hook set after construction still runs.
    // With no hook, an empty `Result` lets the row's transaction go on.
    m_transfer.afterWrite = [this](const QString &number) { return afterWrite ? afterWrite(number) : quelt::Result(); };

    auto *title = quelt::titleBand(QStringLiteral("調整分錄拋轉傳票"), client());

    // The two dates are independent and either may be left blank. The range starts as the current
    // month.
    m_dates = new DateRangeField(DateRangeField::Rule::Independent, client());
    m_dates->from()->setBlankAllowed(true);
    m_dates->to()->setBlankAllowed(true);
    m_dates->setThisMonth();
    auto button = [this](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), client());
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_queryButton = button("查詢", "queryButton");
    m_transferButton = button("拋轉傳票", "transferButton");
    m_openVoucherButton = button("調閱傳票", "openVoucherButton");
    m_clearButton = button("清除傳票編號", "clearButton");

    m_list = new StripedGrid(client());
    qui::DBGrid *list = m_list->grid();
    list->setObjectName(QStringLiteral("scheduleGrid"));
    list->setReadOnly(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumns({{QStringLiteral("sam_date"), QStringLiteral("日期"), 90},
                      {QStringLiteral("sam_cur"), QStringLiteral("幣別"), 60},
                      {QStringLiteral("sam_num"), QStringLiteral("金額"), 90},
                      {QStringLiteral("sam_memo"), QStringLiteral("說明"), 200},
                      {QStringLiteral("finc_no"), QStringLiteral("傳票編號"), 100}});
    list->setDataset(&m_rows);

    auto *filter = new QHBoxLayout;
    m_dates->addTo(filter, QStringLiteral("起始日期"), client());
    for (QPushButton *b : {m_queryButton, m_transferButton, m_openVoucherButton, m_clearButton})
        filter->addWidget(b);
    filter->addStretch(1);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addLayout(filter);
    layout->addWidget(m_list, 1);

    connect(m_queryButton, &QPushButton::clicked, this, [this] { query(); });
    connect(m_transferButton, &QPushButton::clicked, this, [this] { transfer(); });
    connect(m_openVoucherButton, &QPushButton::clicked, this, [this] { openVoucher(); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearVoucherNumber(); });
    // Any change to the dataset (new list, moved row, rows cleared) refreshes the buttons.
    m_rows.addListener(this, [this](qdb::Dataset &, qdb::DatasetChange, qdb::Field *) { updateActions(); });
    updateActions();
}

qui::DBGrid *AdjustingEntryTransferWindow::grid() const
{
    return m_list->grid();
}

void AdjustingEntryTransferWindow::updateActions()
{
    // None of the record toolbar's buttons applies to this window, so all eight are disabled on
    // every call.
    RecordToolbar *t = toolbar();
    for (QToolButton *b : {t->addButton(), t->deleteButton(), t->saveButton(), t->cancelButton(), t->searchButton(),
                           t->printButton(), t->approveButton(), t->withdrawButton()})
        b->setEnabled(false);
    // If this runs before the constructor has created the buttons, only the toolbar is handled.
    if (!m_transferButton)
        return;
    // Vouchers are written under the add right, numbers cleared under the delete right.
    m_transferButton->setEnabled(m_queried && rights().add);
    m_openVoucherButton->setEnabled(m_queried);
    // Clearing needs a current row, so an empty or closed list keeps it disabled even after a
    // query.
    m_clearButton->setEnabled(m_queried && m_rows.isActive() && !m_rows.isEmpty() && rights().remove);
}

void AdjustingEntryTransferWindow::query()
{
    const quelt::Result listed = m_transfer.load(m_rows, adjusting(), m_dates->dateFrom(), m_dates->dateTo());
    // Once one query has succeeded, `m_queried` stays true; a later failed query keeps the buttons
    // as they were.
    m_queried = m_queried || listed.ok();
    quelt::dataError(listed);
    updateActions();
}

void AdjustingEntryTransferWindow::transfer()
{
    // The add right is checked again here, so a transfer cannot start without it.
    if (!rights().add)
        return;
    quelt::TransferOutcome done;
    {
        // The wait cursor lives only for the run, so the result box appears with the normal
        // cursor.
        const qui::WaitCursor waiting;
        done = m_transfer.run(m_rows, adjusting(), main_user_name);
    }
    updateActions();
    if (!done.result) {
        quelt::dataError(done.message());
        return;
    }
    qui::messageBox(done.message(), QStringLiteral("資料完成"), QMessageBox::Information);
}

void AdjustingEntryTransferWindow::openVoucher()
{
    if (!MainWindow::instance())
        return;
    // A row without voucher opens voucher entry on its latest voucher.
    const QString number =
        m_rows.isActive() && !m_rows.isEmpty() ? m_rows.fieldByName(QStringLiteral("finc_no")).asString() : QString();
    MainWindow::instance()->openWindow(
        {.name = QStringLiteral("fincF"), .programCode = QStringLiteral("AC04"), .replace = true, .stockNo = number});
}

void AdjustingEntryTransferWindow::clearVoucherNumber()
{
    // `dataError` returns true when the clearing succeeded. Only then is the list queried again,
    // so it shows the emptied number.
    if (!rights().remove || !quelt::dataError(m_transfer.clearVoucherNumber(m_rows)))
        return;
    query();
}
