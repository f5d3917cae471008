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
#include "output/linehistorydialog.h"
#include "output/webshopimportdialog.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

/// The kind of the lines that deliver an order: sales deliver customer
/// orders, purchase receipts deliver purchase orders.
QString deliveryKindOf(const QString &orderKind)
{
    return orderKind == quelt::kind::purchaseOrder ? quelt::kind::purchase : quelt::kind::sale;
}

} // namespace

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
    grid->setColumns({{QStringLiteral("item_no"), QStringLiteral("產品編號"), 110},
                      {QStringLiteral("item_name"), QStringLiteral("產品名稱"), 160},
                      {QStringLiteral("item_sp"), QStringLiteral("顏色"), 40},
                      {QStringLiteral("item_sp1"), QStringLiteral("尺寸"), 40},
                      {QStringLiteral("comp"), QStringLiteral("未交貨數量"), 90}});
    page->addWidget(m_undeliveredGrid, 1);
    pages()->addTab(m_undeliveredPage, QStringLiteral("未交貨查詢"));

    // The list's rows: the ordered quantity is kept, not shown; `comp`
    // holds the undelivered quantity as text.
    for (const char *name : {"item_no", "item_name", "item_sp", "item_sp1", "comp"})
        m_undelivered.defineField(QLatin1String(name), qdb::FieldType::String, 50);
    m_undelivered.defineField(QStringLiteral("item_q"), qdb::FieldType::Float);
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

// One row per product, colour and size (the name is the first line's and
// no part of the key), so a delivery line whose name was edited still
// counts. An absent colour or size and an empty one are the same.
void OrderWindow::queryUndelivered()
{
    if (!kind().undeliveredTab)
        return;
    closeUndelivered();
    const QString number = session().number();
    if (number.isEmpty())
        return;
    bool ok = false;
    const auto ordered = mainDb().rows(
        QStringLiteral("select item_no, item_name, coalesce(item_sp, ''), coalesce(item_sp1, ''), item_q "
                       "from stock_item where stock_no = ? and comp = ? and stock_type = ? order by stock_sn"),
        {number, main_comp, kind().word}, &ok);
    if (!ok) {
        qui::showDataError(mainDb().lastError());
        return;
    }
    const auto delivered = mainDb().rows(
        QStringLiteral("select item_no, coalesce(item_sp, ''), coalesce(item_sp1, ''), sum(item_q) from stock_item "
                       "where comp = ? and srec_type = ? and srec_no = ? and stock_type = ? "
                       "group by item_no, coalesce(item_sp, ''), coalesce(item_sp1, '')"),
        {main_comp, kind().word, number, deliveryKindOf(kind().word)}, &ok);
    if (!ok) {
        qui::showDataError(mainDb().lastError());
        return;
    }
    auto keyOf = [](const QVariantList &row, int at) {
        return QStringList{row.value(at).toString(), row.value(at + 1).toString(), row.value(at + 2).toString()}.join(
            QChar(1));
    };
    QHash<QString, double> deliveredBy;
    for (const QVariantList &row : delivered)
        deliveredBy[keyOf(row, 0)] += row.value(3).toDouble();

    struct Group {
        QString itemNo, name, colour, size;
        double quantity = 0;
    };
    std::vector<Group> groups;
    QHash<QString, size_t> groupOf;
    for (const QVariantList &row : ordered) {
        const QString key = QStringList{row.value(0).toString(), row.value(2).toString(), row.value(3).toString()}.join(
            QChar(1));
        auto at = groupOf.constFind(key);
        if (at == groupOf.constEnd()) {
            at = groupOf.insert(key, groups.size());
            groups.push_back({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                              row.value(3).toString(), 0});
        }
        groups[*at].quantity += row.value(4).toDouble();
    }

    m_undelivered.createDataset();
    for (const Group &g : groups) {
        const double undelivered = g.quantity - deliveredBy.value(QStringList{g.itemNo, g.colour, g.size}.join(QChar(1)));
        m_undelivered.append();
        m_undelivered.fieldByName(QStringLiteral("item_no")).setValue(g.itemNo);
        m_undelivered.fieldByName(QStringLiteral("item_name")).setValue(g.name);
        m_undelivered.fieldByName(QStringLiteral("item_sp")).setValue(g.colour);
        m_undelivered.fieldByName(QStringLiteral("item_sp1")).setValue(g.size);
        m_undelivered.fieldByName(QStringLiteral("item_q")).setValue(g.quantity);
        m_undelivered.fieldByName(QStringLiteral("comp")).setValue(numberText(undelivered));
        m_undelivered.post();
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
    const QList<SourceLine> chosen = DocumentCopyPicker::pick(this);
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
        qui::messageBox(QStringLiteral("單據尚未存檔, 請先存檔再加入相關文件!"), QStringLiteral("操作提示"), QMessageBox::Information);
        return;
    }
    AttachmentDialog::editAttachments(this, headerText("stock_type"), session().number());
}
