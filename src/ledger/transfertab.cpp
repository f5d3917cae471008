/*
 * Builds one tab of the voucher transfer: a kind combo, five action buttons, a row for account
 * edits and a read-only list bound to `m_list`. Loading asks `transferOf` for the chosen kind's
 * transfer, which fills the list over the date range, and keeps the kind in `m_loadedChoice`.
 * Transfer and clear then use that kept kind. Every change of the dataset, including a move to
 * another row, recomputes which buttons are enabled.
 */
#include "ledger/transfertab.h"

#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/daterangefield.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/stripedgrid.h"

namespace {

const QString kVoucherNumber = QStringLiteral("finc_no");

} // namespace

TransferTab::TransferTab(const QString &listName, const QStringList &choices, const DateRangeField *dates,
                         QWidget *parent)
    : QWidget(parent), m_list(&Connections::instance()->main), m_dates(dates)
{
    m_list.setName(listName);
    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    m_kindBox->addItems(choices);
    auto button = [this](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_loadButton = button("載入", "loadButton");
    m_transferButton = button("拋轉", "transferButton");
    m_dropButton = button("刪除", "dropButton");
    m_clearButton = button("清除傳票編號", "clearButton");
    m_openVoucherButton = button("調閱傳票", "openVoucherButton");

    m_grid = new StripedGrid(this);
    grid()->setObjectName(QStringLiteral("listGrid"));
    grid()->setReadOnly(true);
    grid()->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid()->setDataset(&m_list);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("單據別"), this));
    buttons->addWidget(m_kindBox);
    for (QPushButton *b : {m_loadButton, m_transferButton, m_dropButton, m_clearButton, m_openVoucherButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    m_accountRow = new QHBoxLayout;
    m_accountRow->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(m_accountRow);
    layout->addWidget(m_grid, 1);

    connect(m_kindBox, &QComboBox::currentIndexChanged, this, [this] { kindChosen(); });
    connect(m_loadButton, &QPushButton::clicked, this, [this] { load(); });
    connect(m_transferButton, &QPushButton::clicked, this, [this] { transfer(); });
    connect(m_dropButton, &QPushButton::clicked, this, [this] { dropRow(); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearVoucherNumber(); });
    connect(m_openVoucherButton, &QPushButton::clicked, this, [this] { openVoucher(); });
    // This keeps "調閱傳票" in step with the current row's voucher number as the user moves through
    // the list.
    m_list.addListener(this, [this](qdb::Dataset &, qdb::DatasetChange, qdb::Field *) { updateButtons(); });
    updateButtons();
}

qui::DBGrid *TransferTab::grid() const
{
    return m_grid->grid();
}

QLineEdit *TransferTab::addAccountEdit(const QString &label, const QString &code, const QString &objectName)
{
    auto *edit = new QLineEdit(code, this);
    edit->setObjectName(objectName);
    edit->setMaxLength(7);
    // Before the row's closing stretch.
    m_accountRow->insertWidget(m_accountRow->count() - 1, new QLabel(label, this));
    m_accountRow->insertWidget(m_accountRow->count() - 1, edit);
    return edit;
}

void TransferTab::showColumns()
{
    if (columnsOf)
        grid()->setColumns(columnsOf(m_kindBox->currentText()));
}

void TransferTab::kindChosen()
{
    // When all kinds read the same table, the list stays loaded and `m_loadedChoice` keeps its
    // kind. Otherwise the list closes, and transfer and clear stay off until the next load.
    if (choicesReadOtherTables && m_list.isActive()) {
        m_list.close();
        m_loadedChoice.clear();
    }
    showColumns();
    updateButtons();
}

void TransferTab::setWriteRights(bool mayTransfer, bool mayClear)
{
    m_mayTransfer = mayTransfer;
    m_mayClear = mayClear;
    updateButtons();
}

void TransferTab::updateButtons()
{
    // Transfer and clear also need their right from setWriteRights. Opening a voucher needs a
    // current row that has a voucher number.
    const bool loaded = !m_loadedChoice.isEmpty();
    m_transferButton->setEnabled(loaded && m_mayTransfer);
    m_dropButton->setEnabled(loaded); // only the list loses the row
    m_clearButton->setEnabled(loaded && m_mayClear);
    m_openVoucherButton->setEnabled(loaded && !shownVoucher().isEmpty());
}

QString TransferTab::shownVoucher() const
{
    // An empty result means there is no voucher: the list is closed or empty, or the row has no
    // `finc_no`.
    if (!m_list.isActive() || m_list.isEmpty())
        return QString();
    return m_list.fieldByName(kVoucherNumber).asString();
}

void TransferTab::load()
{
    const QString choice = m_kindBox->currentText();
    // The columns are set for the choice before loading, so the grid shows that kind's fields.
    showColumns();
    const quelt::Result loaded = transferOf(choice).load(m_list, choice, m_dates->dateFrom(), m_dates->dateTo());
    // A failed load clears the loaded kind, which turns transfer and clear off even after an
    // earlier successful load.
    m_loadedChoice = loaded ? choice : QString();
    quelt::dataError(loaded);
    updateButtons();
}

void TransferTab::transfer()
{
    if (m_loadedChoice.isEmpty() || !m_mayTransfer)
        return;
    if (beforeTransfer)
        beforeTransfer();
    quelt::TransferOutcome done;
    {
        // The wait cursor covers only the run, so it is gone before any message box appears.
        const qui::WaitCursor waiting;
        done = transferOf(m_loadedChoice).run(m_list, m_loadedChoice, main_user_name);
    }
    // Buttons are updated after success and failure alike, since the run may have changed the
    // current row's voucher number.
    updateButtons();
    if (!done.result) {
        quelt::dataError(done.message());
        return;
    }
    qui::messageBox(done.message(), QStringLiteral("資料完成"), QMessageBox::Information);
}

void TransferTab::dropRow()
{
    // Only the list loses the row; a later load shows it again.
    if (m_list.isActive() && !m_list.isEmpty())
        m_list.remove();
    updateButtons();
}

void TransferTab::clearVoucherNumber()
{
    // Nothing happens without a loaded kind or the delete right. A failed clear shows its error
    // and leaves the list as it is.
    if (m_loadedChoice.isEmpty() || !m_mayClear
        || !quelt::dataError(transferOf(m_loadedChoice).clearVoucherNumber(m_list)))
        return;
    // Loads the kind the list holds again.
    m_kindBox->setCurrentText(m_loadedChoice);
    // load reads the combo, so the combo is set back to the loaded kind first. If that changes the
    // choice, kindChosen may close the list before it is loaded again.
    load();
}

void TransferTab::openVoucher()
{
    const QString number = shownVoucher();
    if (number.isEmpty() || !MainWindow::instance())
        return;
    // Opens voucher entry ("fincF", program AC04) on the row's voucher number, with `replace` set.
    MainWindow::instance()->openWindow(
        {.name = QStringLiteral("fincF"), .programCode = QStringLiteral("AC04"), .replace = true, .stockNo = number});
}
