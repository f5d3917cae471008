// The tools of the sale and purchase editor around its lines and header:
// the component list, batch and serial numbers of a line; colour and size
// columns, descriptions, picture, stock and transaction lookups; contacts,
// addresses, invoice titles and carriers from the party's records; the web
// map; the two header calendars; the keyboard flow of the line grid; and
// the hand-overs to printing, labels, the invoice and the imports.

#include "documents/tradedocumentwindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QUrl>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/numfmt.h"
#include "documents/documenteditor.h"
#include "documents/documentlookups.h"
#include "master/carrierpicker.h"
#include "master/listrules.h"
#include "master/partyrules.h"
#include "master/addresswizard.h"
#include "printing/documentprintdialog.h"
#include "invoices/invoicedialog.h"
#include "lookups/linehistorydialog.h"
#include "imports/shippingimportdialog.h"
#include "printing/productlabeldialog.h"
#include "printing/sizesheetdialog.h"
#include "lookups/stocklookupdialog.h"
#include "platform/sys/desktop.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/placeholder.h"

namespace {

// autoDefault is off so that Return does not press the button that has focus.
QPushButton *toolButton(const char *caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---------------------------------------------------------------- layout

void TradeDocumentWindow::buildLineTools(QWidget *page, QHBoxLayout *buttons, QHBoxLayout *gridRow)
{
    // Each button is connected through a member-function pointer, and the button is returned so
    // callers can keep it and set its visibility.
    auto add = [this, page, buttons](const char *caption, const char *name, void (TradeDocumentWindow::*action)()) {
        QPushButton *b = toolButton(caption, name, page);
        QObject::connect(b, &QPushButton::clicked, [this, action] { (this->*action)(); });
        buttons->addWidget(b);
        return b;
    };
    m_mergeButton = add("數量加總", "mergeButton", &TradeDocumentWindow::mergeLines);
    buttons->addWidget(colourSizeButton());
    m_descriptionButton = add("多行描述", "descriptionButton", &TradeDocumentWindow::editLineDescriptions);
    m_stockButton = add("庫存查詢", "stockButton", &TradeDocumentWindow::showStock);
    m_transactionsButton = add("交易查詢", "transactionsButton", &TradeDocumentWindow::showTransactions);
    buttons->addWidget(componentsButton());
    m_batchButton = add("選取批號", "batchButton", &TradeDocumentWindow::chooseBatch);
    m_serialButton = add("輸入序號", "serialButton", &TradeDocumentWindow::enterSerials);
    m_labelsButton = add("列印標籤", "labelsButton", &TradeDocumentWindow::printLabels);
    m_pictureButton = add("產品圖片", "pictureButton", &TradeDocumentWindow::showProductPicture);
    m_pictureButton->setToolTip(QStringLiteral("ALT+P"));
    // Each button's visibility comes from the window kind's flags.
    m_batchButton->setVisible(kind().batchPicker);
    m_descriptionButton->setVisible(kind().lineExtras);
    m_pictureButton->setVisible(kind().lineExtras);

    gridRow->addWidget(componentPanel());

    // The component list follows the current line.
    lines().addListener([this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        // The components follow the current line only outside a save or delete. Those loops set
        // busy and disable controls while they walk the rows.
        if ((change == qdb::DatasetChange::Scrolled || change == qdb::DatasetChange::Opened) && !busy()
            && !lines().controlsDisabled())
            followLineComponents();
        // A newly inserted line sets m_lineInserted. This disables the batch and serial buttons
        // until documentToolsShown clears the flag.
        if (change == qdb::DatasetChange::StateChanged && lines().state() == qdb::DatasetState::Insert) {
            m_lineInserted = true;
            if (!busy())
                updateActions();
        }
    });

    // The grid's Return and Enter keys go to lineGridKey.
    lineGrid()->onKeyPress = [this](QKeyEvent *event) { return lineGridKey(event); };
}

void TradeDocumentWindow::buildHeaderTools(QWidget *area, QGridLayout *grid)
{
    m_copyButton = toolButton("單據拷貝", "copyButton", area);
    m_transferInButton = toolButton("單據轉入", "transferInButton", area);
    m_importButton = toolButton("EXCEL匯入", "importButton", area);
    QObject::connect(m_copyButton, &QPushButton::clicked, [this] { copyLines(); });
    QObject::connect(m_transferInButton, &QPushButton::clicked, [this] { transferIn(); });
    QObject::connect(m_importButton, &QPushButton::clicked, [this] { importLines(); });
    // The import button shares the documentCopy flag with the copy button.
    m_transferInButton->setVisible(kind().transferIn);
    m_copyButton->setVisible(kind().documentCopy);
    m_importButton->setVisible(kind().documentCopy);
    grid->addWidget(m_copyButton, 6, 3);
    grid->addWidget(m_transferInButton, 6, 4);
    grid->addWidget(m_importButton, 6, 5);
    // "開立發票" stands with the document's tools, in sight on every tab; the
    // new-goods receipt keeps it beside its invoice fields.
    if (kind().invoiceButton && !kind().newProducts) {
        // If this button is not created here, buildRemarkTools creates it. This method therefore
        // has to run first, or the button would be created twice.
        m_invoiceButton = toolButton("開立發票", "invoiceButton", area);
        grid->addWidget(m_invoiceButton, 6, 6);
    }

    // The address wizard composes either address.
    m_addressWizardButton = toolButton("...", "addressWizardButton", area);
    m_deliveryAddressWizardButton = toolButton("...", "deliveryAddressWizardButton", area);
    QObject::connect(m_addressWizardButton, &QPushButton::clicked,
                     [this] { composeAddress(QStringLiteral("stock_add")); });
    QObject::connect(m_deliveryAddressWizardButton, &QPushButton::clicked,
                     [this] { composeAddress(QStringLiteral("stock_add1")); });
    grid->addWidget(m_addressWizardButton, 2, 6);
    grid->addWidget(m_deliveryAddressWizardButton, 3, 6);

    // "類別": the company's document categories (code list "RT"); any text may be typed.
    m_categoryBox = new qui::DBComboBox(area);
    m_categoryBox->setObjectName(QStringLiteral("categoryBox"));
    m_categoryBox->setDataField(&header(), QStringLiteral("stock_rectype"));
    // The categories are read once, when the combo box is built. Documents opened later do not
    // reload the list.
    const std::vector<QVariantList> categories = mainDb().rows(
        QStringLiteral("select cat_name from catlog where comp = ? and cat_type = 'RT' order by cat_name"),
        {main_comp});
    for (const QVariantList &row : categories)
        m_categoryBox->addItem(row.value(0).toString());
    grid->addWidget(new QLabel(QStringLiteral("類別"), area), 7, 0);
    grid->addWidget(m_categoryBox, 7, 1);
}

void TradeDocumentWindow::buildRemarkTools(QWidget *page, QGridLayout *grid, int row)
{
    auto edit = [this, page](const char *field, const char *name) { return headerEdit(page, field, name); };
    auto label = [page](const char *text) { return new QLabel(QString::fromUtf8(text), page); };

    // The account-month calendar goes on the row above the first row given to this method, in
    // column 2.
    m_accountMonthButton = makeCalendarButton(page, "accountMonthButton", "stock_acctmon", true);
    grid->addWidget(m_accountMonthButton, row - 1, 2);

    grid->addWidget(label("連絡人"), row, 0);
    grid->addWidget(edit("stock_att", "contactEdit"), row, 1);
    m_contactButton = toolButton("選取", "contactButton", page);
    grid->addWidget(m_contactButton, row, 2);
    grid->addWidget(label("電話1"), row, 3);
    grid->addWidget(edit("stock_tel1", "phoneEdit"), row, 4);
    ++row;

    // The widgets collected here are shown or hidden together, according to the invoiceFields flag
    // of the kind.
    m_invoiceWidgets.clear();
    auto invoice = [this](QWidget *w) {
        m_invoiceWidgets << w;
        return w;
    };
    grid->addWidget(invoice(label("統一編號")), row, 0);
    grid->addWidget(invoice(edit("stock_invname", "taxNumberEdit")), row, 1);
    m_invoiceTitleButton = toolButton("選取", "invoiceTitleButton", page);
    grid->addWidget(invoice(m_invoiceTitleButton), row, 2);
    grid->addWidget(invoice(label("發票抬頭")), row, 3);
    grid->addWidget(invoice(edit("stock_title", "invoiceTitleEdit")), row, 4);
    ++row;
    grid->addWidget(label("發票號碼"), row, 0);
    grid->addWidget(edit("stock_ivno", "invoiceNumberEdit"), row, 1);
    grid->addWidget(label("發票日期"), row, 3);
    grid->addWidget(edit("stock_invdate", "invoiceDateEdit"), row, 4);
    m_invoiceDateButton = makeCalendarButton(page, "invoiceDateButton", "stock_invdate");
    grid->addWidget(m_invoiceDateButton, row, 5);
    // When buildHeaderTools made no invoice button, one is created here. Its visibility follows
    // only the invoiceButton flag.
    if (!m_invoiceButton) {
        m_invoiceButton = toolButton("開立發票", "invoiceButton", page);
        m_invoiceButton->setVisible(kind().invoiceButton);
        grid->addWidget(m_invoiceButton, row, 6);
    }
    ++row;

    m_receiverGroup = new QGroupBox(QStringLiteral("收件人資料"), page);
    auto *receiver = new QGridLayout(m_receiverGroup);
    addHeaderField(receiver, 0, 0, QStringLiteral("收件人"), "stock_reatt", "receiverEdit");
    addHeaderField(receiver, 0, 2, QStringLiteral("電話"), "stock_retel", "receiverPhoneEdit");
    m_deliveryContactButton = toolButton("選取", "deliveryContactButton", m_receiverGroup);
    receiver->addWidget(m_deliveryContactButton, 0, 4);
    m_mapButton = toolButton("地圖", "mapButton", m_receiverGroup);
    receiver->addWidget(m_mapButton, 0, 5);
    m_receiverGroup->setVisible(kind().receiverGroup);
    // Each group spans all seven columns and takes a row of its own.
    grid->addWidget(m_receiverGroup, row++, 0, 1, 7);

    auto *carrierGroup = new QGroupBox(QStringLiteral("貨運資料"), page);
    auto *carrier = new QGridLayout(carrierGroup);
    addHeaderField(carrier, 0, 0, QStringLiteral("貨運行"), "stock_express", "carrierEdit");
    addHeaderField(carrier, 0, 2, QStringLiteral("電話"), "stock_extel", "carrierPhoneEdit");
    addHeaderField(carrier, 0, 4, QStringLiteral("聯絡人"), "stock_exatt", "carrierContactEdit");
    m_carrierButton = toolButton("選取", "carrierButton", carrierGroup);
    carrier->addWidget(m_carrierButton, 0, 6);
    m_freightImportButton = toolButton("匯入貨運單", "freightImportButton", carrierGroup);
    carrier->addWidget(m_freightImportButton, 0, 7);
    grid->addWidget(carrierGroup, row++, 0, 1, 7);

    for (QWidget *w : m_invoiceWidgets)
        w->setVisible(kind().invoiceFields);
    // This overrides the loop above, because the title button is also in m_invoiceWidgets. The
    // button needs both flags to be visible.
    m_invoiceTitleButton->setVisible(kind().invoiceFields && kind().invoiceTitlePicker);
    m_contactButton->setVisible(kind().contactPicker);
    m_freightImportButton->setVisible(kind().documentCopy);
    // Kinds without the paymentMethod flag get no payment-method box, so m_paymentMethodBox is not
    // set for them.
    if (kind().paymentMethod) {
        m_paymentMethodBox = makePaymentMethodBox(page);
        grid->addWidget(label("收款方式"), row, 0);
        grid->addWidget(m_paymentMethodBox, row++, 1);
    }

    QObject::connect(m_contactButton, &QPushButton::clicked, [this] { chooseContact(); });
    QObject::connect(m_invoiceTitleButton, &QPushButton::clicked, [this] { chooseInvoiceContact(); });
    QObject::connect(m_deliveryContactButton, &QPushButton::clicked, [this] { chooseDeliveryContact(); });
    QObject::connect(m_mapButton, &QPushButton::clicked, [this] { showWebMap(); });
    // By this point m_invoiceButton exists in every case, made either by buildHeaderTools or
    // above.
    QObject::connect(m_invoiceButton, &QPushButton::clicked, [this] { issueInvoice(); });
    QObject::connect(m_carrierButton, &QPushButton::clicked, [this] { chooseCarrier(); });
    QObject::connect(m_freightImportButton, &QPushButton::clicked, [this] { importFreightBills(); });
}

// ---------------------------------------------------------------- states

// The tools' part of the button rule; runs at the end of updateActions().
void TradeDocumentWindow::updateToolActions()
{
    // Nothing happens until the payment buttons exist, so this can be called before the pages are
    // built.
    if (!m_addPaymentButton)
        return;
    const bool shown = header().isActive() && !header().isEmpty() && mode() != Mode::Add;
    const bool saveOn = toolbar()->saveButton()->isEnabled();
    // Adding a payment needs a shown, already saved document and a disabled save button.
    m_addPaymentButton->setEnabled(!saveOn && shown);
    m_removePaymentButton->setEnabled(mode() == Mode::Add || rights().save);
    m_openSettlementButton->setEnabled(settlements().isActive() && !settlements().isEmpty());
    updateComponentActions();
    // Merging needs the save button off and the approve button on.
    m_mergeButton->setEnabled(!saveOn && toolbar()->approveButton()->isEnabled());
    // Batch and serial entry stay off after a line insert, until the next document is shown.
    m_batchButton->setEnabled(shown && !m_lineInserted);
    m_serialButton->setEnabled(shown && !m_lineInserted);
    m_invoiceButton->setEnabled(shown);
}

// Runs each time a document is shown (also a new one).
void TradeDocumentWindow::documentToolsShown()
{
    preparePaymentFields();
    // Clearing the flag here re-enables the batch and serial buttons for the document just shown.
    m_lineInserted = false;
    showLineComponents();
}

// ---------------------------------------------------------------- components

QString TradeDocumentWindow::currentLineItem() const
{
    // Returns an empty item number when there are no lines, and the callers below pass it on
    // unchanged.
    if (!lines().isActive() || lines().isEmpty())
        return QString();
    return lines().fieldByName(QStringLiteral("item_no")).asString();
}

// ---------------------------------------------------------------- batch and serials

void TradeDocumentWindow::chooseBatch()
{
    if (!lines().isActive() || lines().isEmpty())
        return;
    // The batch is chosen for the line's own store, not the header's store.
    chooseLineBatch(currentLineItem(), lines().fieldByName(QStringLiteral("stock_store")).asString());
}

void TradeDocumentWindow::enterSerials()
{
    if (!lines().isActive() || lines().isEmpty())
        return;
    // The quantity is handed over as text. The globals let the serial editor find the line.
    quelt::SerialRequest line;
    line.stockNo = lines().fieldByName(QStringLiteral("stock_no")).asString();
    line.stockType = lines().fieldByName(QStringLiteral("stock_type")).asString();
    line.itemNo = currentLineItem();
    line.quantity = lines().fieldByName(QStringLiteral("item_q")).asString();
    line.stockDate = header().fieldByName(QStringLiteral("stock_date")).asString();
    line.store = header().fieldByName(QStringLiteral("stock_store")).asString();
    main_stock_no = line.stockNo;
    main_stock_type = line.stockType;
    main_item_no = line.itemNo;
    quelt::documentLookups().editSerials(this, line);
    // Only main_stock_no is cleared afterwards. The type and item globals keep their values.
    main_stock_no.clear();
}

// ---------------------------------------------------------------- line tools

bool TradeDocumentWindow::lineGridKey(QKeyEvent *event)
{
    // Keys other than Return and Enter go back to the grid. These two are always consumed, even
    // when no new line is added.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    qui::DBGrid *grid = lineGrid();
    // A new line is appended only when stepping past the last cell succeeds and prepareLineInsert
    // agrees. The cursor then moves to the item_no column of the new line.
    if (quelt::editor::stepLineGrid(grid, lines(), [this] { recomputeTotals(); }) && prepareLineInsert()
        && lines().append())
        grid->setSelectedColumn(quelt::editor::columnOf(grid, "item_no"));
    return true;
}

void TradeDocumentWindow::editLineDescriptions()
{
    quelt::editor::editLineDescriptions(this, lines(), currentLineItem());
}

void TradeDocumentWindow::showProductPicture()
{
    quelt::editor::showProductPicture(this, currentLineItem());
}

void TradeDocumentWindow::showStock()
{
    StockLookupDialog::showStock(this, currentLineItem());
}

void TradeDocumentWindow::showTransactions()
{
    // Every line of the product with this party, of any kind, in all four editors.
    LineHistoryRequest request;
    // The kind is always sale, whatever this window's kind is. refNo carries the party from
    // stock_ip.
    request.kind = quelt::kind::sale;
    request.itemNo = currentLineItem();
    request.refNo = header().fieldByName(QStringLiteral("stock_ip")).asString();
    LineHistoryDialog::showHistory(this, request);
}

// ---------------------------------------------------------------- header tools

bool TradeDocumentWindow::editHeader()
{
    return quelt::editor::putInEdit(header());
}

// ---------------------------------------------------------------- output

void TradeDocumentWindow::handOverDocument()
{
    // The number comes from the number edit, the one on screen, not from the header field.
    main_stock_type = kind().word;
    main_stock_no = numberEdit()->text();
}

void TradeDocumentWindow::print()
{
    // The menu is built on first use and reused after that. It pops up at the print button's
    // lower-left corner.
    if (!m_printMenu) {
        m_printMenu = new QMenu(this);
        m_printMenu->setObjectName(QStringLiteral("printMenu"));
        QObject::connect(m_printMenu->addAction(QStringLiteral("列印&單據")), &QAction::triggered,
                         [this] { printDocument(); });
        QObject::connect(m_printMenu->addAction(QStringLiteral("&列印尺寸單據")), &QAction::triggered,
                         [this] { printSizeSheet(); });
    }
    QWidget *button = toolbar()->printButton();
    m_printMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// The print dialogs read the kind and number handed over when they are made.
void TradeDocumentWindow::printDocument()
{
    handOverDocument();
    quelt::showModalWindow(new DocumentPrintDialog(this));
}

void TradeDocumentWindow::printSizeSheet()
{
    handOverDocument();
    quelt::showModalWindow(new SizeSheetDialog(this));
}

// The label queue holds only this login's rows: other users fill their
// own queues at the same time.
void TradeDocumentWindow::printLabels()
{
    // Never null, so the rows are found by the label dialog's own key.
    const QVariantList owner{quelt::emptyText(main_comp), quelt::emptyText(main_user_no),
                             quelt::emptyText(main_user_computer)};
    // The old rows are deleted and the new rows inserted in one transaction. Commit is reached
    // only if every statement succeeded.
    qdb::Transaction transaction(mainDb());
    bool ok =
        mainDb().exec(QStringLiteral("delete from ptemp where comp = ? and account = ? and login_host = ?"), owner);
    if (ok && lines().isActive() && !lines().isEmpty()) {
        // The bookmark brings the grid back to the line that was current before the loop.
        const qdb::Bookmark here = lines().bookmark();
        // The loop stops at the first failed insert, because ok is part of its condition.
        for (lines().first(); ok && !lines().eof(); lines().next()) {
            auto text = [this](const char *name) { return lines().fieldByName(QLatin1String(name)).asString(); };
            // The quantity is written with 15 significant digits, so 3 becomes "3" and 2.5 becomes
            // "2.5". The price uses the price format.
            ok = mainDb().exec(
                QStringLiteral("insert into ptemp (comp, account, login_host, P00, P01, P02, P03, P04, P05, P06) "
                               "values (?, ?, ?, 'O', ?, ?, ?, ?, ?, ?)"),
                owner
                    + QVariantList{
                        QString::number(lines().fieldByName(QStringLiteral("item_q")).asDouble(), 'g', 15),
                        text("item_no"), text("item_name"),
                        quelt::fmtText(main_price_fmt, lines().fieldByName(QStringLiteral("item_p0")).asDouble()),
                        text("item_sp"), text("item_sp1")});
        }
        lines().gotoBookmark(here);
    }
    // If anything fails, the error is shown and the label dialog is not opened.
    if (!ok || !transaction.commit()) {
        qui::showDataError(mainDb().lastError());
        return;
    }
    quelt::showModalWindow(new ProductLabelDialog(this));
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

void TradeDocumentWindow::issueInvoice()
{
    if (!header().isActive() || header().isEmpty())
        return;
    // A document whose stock_invtype is the none tax kind cannot be invoiced. A message box
    // reports this.
    if (header().fieldByName(QStringLiteral("stock_invtype")).asString() == quelt::taxkind::none) {
        qui::messageBox(QStringLiteral("稅別為免稅無法開立!"), quelt::Notice::captionDataError(),
                        QMessageBox::Critical);
        return;
    }
    // The document is reloaded after the dialog closes, so whatever the dialog wrote becomes
    // visible.
    InvoiceDialog::issueFor(this, kind().word, numberEdit()->text());
    reload();
}

void TradeDocumentWindow::importLines()
{
    // main_stock_type is set before the import. The window moves only when the import returns a
    // non-empty number.
    main_stock_type = kind().word;
    const std::optional<QString> number = quelt::documentLookups().importLines(this, kind().word);
    if (number && !number->isEmpty())
        showNumber(*number);
}

void TradeDocumentWindow::importFreightBills()
{
    // The document is reloaded afterwards to show what the import changed.
    ShippingImportDialog::run(this, kind().word);
    reload();
}
