// The document tools of the order editor: the undelivered quantities of a
// customer or purchase order with their delivery lines, the copy of lines
// from other documents, the web-shop import and the attached files.

#include "orders/orderwindow.h"

#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>

#include "common/dockind.h"
#include "common/globals.h"
#include "documents/documentcopypicker.h"
#include "master/attachmentdialog.h"
#include "orders/undeliveredlist.h"
#include "lookups/linehistorydialog.h"
#include "imports/webshopimportdialog.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

// ---------------------------------------------------------------- layout

void OrderWindow::buildUndeliveredPage()
{
    m_undeliveredPage = new QWidget;
    m_undeliveredPage->setObjectName(QStringLiteral("undeliveredPage"));
    auto *page = new QVBoxLayout(m_undeliveredPage);
    m_undeliveredQueryButton = new QPushButton(QStringLiteral("查詢"), m_undeliveredPage);
    m_undeliveredQueryButton->setObjectName(QStringLiteral("undeliveredQueryButton"));
    QObject::connect(m_undeliveredQueryButton, &QPushButton::clicked, this, [this] { queryUndelivered(); });
    m_deliveryDetailButton = new QPushButton(QStringLiteral("交貨明細查詢"), m_undeliveredPage);
    m_deliveryDetailButton->setObjectName(QStringLiteral("deliveryDetailButton"));
    m_deliveryDetailButton->setEnabled(false);
    QObject::connect(m_deliveryDetailButton, &QPushButton::clicked, this, [this] { showDeliveryDetails(); });
    auto *top = new QHBoxLayout;
    top->addWidget(m_undeliveredQueryButton);
    top->addWidget(m_deliveryDetailButton);
    top->addStretch(1);
    page->addLayout(top);
    m_undeliveredGrid = new StripedGrid(m_undeliveredPage);
    m_undeliveredGrid->setObjectName(QStringLiteral("undeliveredGrid"));
    qui::DBGrid *grid = m_undeliveredGrid->grid();
    grid->setReadOnly(true);
    std::vector<qui::GridColumn> columns;
    for (const quelt::ReportColumn &c : quelt::undeliveredDefinition().columns)
        columns.emplace_back(c.field, c.title, c.width);
    grid->setColumns(std::move(columns));
    page->addWidget(m_undeliveredGrid, 1);
    pages()->addTab(m_undeliveredPage, QStringLiteral("未交貨查詢"));

    m_undelivered.setName(QStringLiteral("undelivered"));
    m_undelivered.setCachedUpdates(true);
}

void OrderWindow::buildDocumentTools(QHBoxLayout *buttons)
{
    m_copyButton = new QPushButton(QStringLiteral("單據拷貝"), m_linesPage);
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    QObject::connect(m_copyButton, &QPushButton::clicked, this, [this] { copyFromDocuments(); });
    buttons->addWidget(m_copyButton);
}

// ---------------------------------------------------------------- undelivered quantities

void OrderWindow::closeUndelivered()
{
    if (qui::DBGrid *grid = undeliveredGrid())
        grid->setDataset(nullptr);
    m_undelivered.close();
    if (m_deliveryDetailButton)
        m_deliveryDetailButton->setEnabled(false);
}

void OrderWindow::queryUndelivered()
{
    if (!kind().undeliveredTab)
        return;
    closeUndelivered();
    const QString number = session().number();
    if (number.isEmpty())
        return;
    quelt::ReportInput in;
    in.texts = {{QStringLiteral("kind"), kind().word}, {QStringLiteral("number"), number}};
    const quelt::ReportResult result = quelt::undeliveredDefinition().run(mainDb(), in, m_undelivered);
    if (!result.ok()) {
        qui::showDataError(result.error);
        return;
    }
    m_undelivered.first();
    undeliveredGrid()->setDataset(&m_undelivered);
    m_deliveryDetailButton->setEnabled(true);
}

void OrderWindow::showDeliveryDetails()
{
    if (!m_undelivered.isActive() || m_undelivered.isEmpty())
        return;
    LineHistoryRequest request;
    request.kind = kind().word;
    request.itemNo = m_undelivered.fieldByName(QStringLiteral("item_no")).asString();
    request.colour = m_undelivered.fieldByName(QStringLiteral("item_sp")).asString();
    request.size = m_undelivered.fieldByName(QStringLiteral("item_sp1")).asString();
    request.refNo = session().currentNumber().isEmpty() ? session().number() : session().currentNumber();
    LineHistoryDialog::showHistory(this, request);
}

// ---------------------------------------------------------------- copy from other documents

void OrderWindow::copyFromDocuments()
{
    if (!header().isActive() || header().isEmpty() || !lines().isActive())
        return;
    setColourSizeChoice(false);
    // Only a customer order filters the picker by its party; the others
    // leave whatever party was handed over last.
    if (kind().word == quelt::kind::customerOrder)
        main_stock_ip = headerText("stock_ip");
    const QList<SourceLine> chosen = DocumentCopyPicker::pick(this, kind().word);
    if (!chosen.isEmpty()) {
        if (lines().isEditing())
            lines().post();
        // An empty current line gives way to the copied ones.
        if (!lines().isEmpty() && lines().fieldByName(QStringLiteral("item_no")).asString().isEmpty())
            lines().remove();
        // In list order at the current position: each next line goes
        // before the row that followed the one just copied.
        bool atEnd = lines().isEmpty();
        for (const SourceLine &line : chosen) {
            if (!enterSourceLine(line, {.quantity = line.quantity, .atEnd = atEnd}))
                break;
            atEnd = lines().recNo() >= lines().recordCount();
            if (!atEnd)
                lines().next();
        }
    }
    recomputeTotals();
    updateActions();
}

// ---------------------------------------------------------------- import and attachments

void OrderWindow::importWebShopOrders()
{
    const std::optional<QString> number = WebShopImportDialog::importOrders(this, kind().word);
    // A document being edited stays on screen rather than losing its changes.
    if (number && !hasUnsavedChanges())
        showNumber(*number);
}

// Attachments belong to the stored document's number, so an unsaved one
// has none to keep yet.
void OrderWindow::showAttachments()
{
    if (!header().isActive() || header().isEmpty())
        return;
    if (session().isNew() || header().state() == qdb::DatasetState::Insert) {
        qui::messageBox(QStringLiteral("單據尚未存檔, 請先存檔再加入相關文件!"), QStringLiteral("操作提示"),
                        QMessageBox::Information);
        return;
    }
    AttachmentDialog::editAttachments(this, headerText("stock_type"), session().number());
}
