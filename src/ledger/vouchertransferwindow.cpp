#include "ledger/vouchertransferwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "platform/ui/waitcursor.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/placeholder.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(VoucherTransferWindow, "finc_tranf");

namespace {

qdb::Connection &db()
{
    return Connections::instance()->main;
}

const QString kVoucherNumber = QStringLiteral("finc_no");
const QString kCountKind = QStringLiteral("庫存盤點");

// The families still to come, by tab.
const char *const kLaterTabs[] = {"帳款單據", "維修帳款", "銀行作業", "票據作業", "訂金管理"};

// The columns of the document list; `countHides` are hidden for stock counts.
struct ListColumn {
    const char *field;
    const char *title;
    int width;
    bool countHides;
};
const ListColumn kColumns[] = {
    {"stock_type", "單別", 70, false},      {"stock_date", "日期", 80, false},   {"stock_no", "單號", 100, false},
    {"stock_ip", "編號", 70, true},         {"stock_cash", "幣別", 50, false},   {"stock_cash1", "匯率", 60, false},
    {"stock_sname", "對象名稱", 100, true}, {"stock_sum", "未稅金額", 80, true}, {"stock_text", "稅額", 70, true},
    {"stock_option", "費用", 70, true},     {"stock_total", "總計", 80, false},  {"finc_no", "傳票編號", 100, false},
};

} // namespace

VoucherTransferWindow::VoucherTransferWindow(QWidget *owner)
    : RecordWindow(owner), m_documents(&db()), m_family(db(), main_comp), m_transfer(db(), m_family, main_comp)
{
    setObjectName(QStringLiteral("finc_tranf"));
    setWindowTitle(QStringLiteral("拋轉檢查"));
    m_documents.setName(QStringLiteral("tmpQuery"));
    m_transfer.afterWrite = [this](const QString &number) { return afterWrite ? afterWrite(number) : quelt::Result(); };
    buildControls();
    updateActions();
}

qui::DBGrid *VoucherTransferWindow::grid() const
{
    return m_list->grid();
}

void VoucherTransferWindow::buildControls()
{
    m_title = new QLabel(QStringLiteral("傳票轉入作業"), client());
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(qui::mingFont(20));
    m_title->setAutoFillBackground(true);
    qui::setBackground(m_title, main_title_color);

    auto *filter = new QFrame(client());
    filter->setAutoFillBackground(true);
    qui::setBackground(filter, main_panel_color);
    m_dates = new DateRangeField(DateRangeField::Rule::StartSetsEnd, filter);
    const QString today = qsys::dateText(qsys::today());
    m_dates->setRange(today, today);
    auto *filterLayout = new QHBoxLayout(filter);
    filterLayout->addWidget(new QLabel(QStringLiteral("日期從"), filter));
    filterLayout->addWidget(m_dates->from());
    filterLayout->addWidget(new QLabel(QStringLiteral("到"), filter));
    filterLayout->addWidget(m_dates->to());
    filterLayout->addStretch(1);

    m_tabs = new QTabWidget(client());
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(buildDocumentTab(), QStringLiteral("庫存單據"));
    for (const char *caption : kLaterTabs) {
        auto *notice = new QLabel(quelt::placeholderText(QString::fromUtf8(caption)), m_tabs);
        notice->setAlignment(Qt::AlignCenter);
        m_tabs->addTab(notice, QString::fromUtf8(caption));
    }

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(filter);
    layout->addWidget(m_tabs, 1);
    toolbar()->searchButton()->setEnabled(false);
}

QWidget *VoucherTransferWindow::buildDocumentTab()
{
    auto *page = new QWidget(m_tabs);
    m_kindBox = new QComboBox(page);
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    for (const quelt::TradeVoucherKind &kind : quelt::tradeVoucherKinds())
        m_kindBox->addItem(kind.word);
    auto button = [page](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), page);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    m_loadButton = button("載入", "loadButton");
    m_transferButton = button("拋轉", "transferButton");
    m_dropButton = button("刪除", "dropButton");
    m_clearButton = button("清除傳票編號", "clearButton");
    m_openVoucherButton = button("調閱傳票", "openVoucherButton");

    m_list = new StripedGrid(page);
    qui::DBGrid *list = m_list->grid();
    list->setObjectName(QStringLiteral("documentGrid"));
    list->setReadOnly(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setDataset(&m_documents);
    showColumnsOfKind();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("單據別"), page));
    buttons->addWidget(m_kindBox);
    for (QPushButton *b : {m_loadButton, m_transferButton, m_dropButton, m_clearButton, m_openVoucherButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(buttons);
    pageLayout->addWidget(m_list, 1);

    connect(m_kindBox, &QComboBox::currentIndexChanged, this, [this] { showColumnsOfKind(); });
    connect(m_loadButton, &QPushButton::clicked, this, [this] { load(); });
    connect(m_transferButton, &QPushButton::clicked, this, [this] { transfer(); });
    connect(m_dropButton, &QPushButton::clicked, this, [this] { dropRow(); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearVoucherNumber(); });
    connect(m_openVoucherButton, &QPushButton::clicked, this, [this] { openVoucher(); });
    m_documents.addListener(this, [this](qdb::Dataset &, qdb::DatasetChange, qdb::Field *) { updateActions(); });
    return page;
}

void VoucherTransferWindow::showColumnsOfKind()
{
    const bool count = m_kindBox->currentText() == kCountKind;
    std::vector<qui::GridColumn> columns;
    for (const ListColumn &c : kColumns) {
        qui::GridColumn column(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        column.visible = !(count && c.countHides);
        columns.push_back(column);
    }
    grid()->setColumns(columns);
}

void VoucherTransferWindow::updateActions()
{
    RecordWindow::updateActions();
    if (!m_transferButton)
        return;
    for (QPushButton *b : {m_transferButton, m_dropButton, m_clearButton})
        b->setEnabled(m_loaded);
    m_openVoucherButton->setEnabled(m_loaded && !shownVoucher().isEmpty());
}

QString VoucherTransferWindow::shownVoucher() const
{
    if (!m_documents.isActive() || m_documents.isEmpty())
        return QString();
    return m_documents.fieldByName(kVoucherNumber).asString();
}

void VoucherTransferWindow::load()
{
    const quelt::Result loaded =
        m_transfer.load(m_documents, m_kindBox->currentText(), m_dates->dateFrom(), m_dates->dateTo());
    m_loaded = loaded.ok();
    quelt::dataError(loaded);
    updateActions();
}

void VoucherTransferWindow::transfer()
{
    quelt::TransferOutcome done;
    {
        const qui::WaitCursor waiting;
        done = m_transfer.run(m_documents, m_kindBox->currentText(), main_user_name);
    }
    updateActions();
    if (!done.result) {
        quelt::dataError(done.message());
        return;
    }
    qui::messageBox(done.message(), QStringLiteral("資料完成"), QMessageBox::Information);
}

void VoucherTransferWindow::dropRow()
{
    // Only the list loses the row; a later load shows it again.
    if (m_documents.isActive() && !m_documents.isEmpty())
        m_documents.remove();
    updateActions();
}

void VoucherTransferWindow::clearVoucherNumber()
{
    if (!quelt::dataError(m_transfer.clearVoucherNumber(m_documents)))
        return;
    load();
}

void VoucherTransferWindow::openVoucher()
{
    const QString number = shownVoucher();
    if (number.isEmpty() || !MainWindow::instance())
        return;
    MainWindow::instance()->openWindow(
        {.name = QStringLiteral("fincF"), .programCode = QStringLiteral("AC04"), .replace = true, .stockNo = number});
}
