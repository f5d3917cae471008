/*
 * Builds the import window for web-shop order sheets: a form picks the layout, file, party,
 * currency and warehouse, and a grid shows this login's scratch rows for correction. importSheet
 * checks the form, streams the file into the scratch rows through loadOrderSheetFile and reloads
 * the grid. transfer posts any pending grid edit, then hands the rows and the form's choices to
 * transferOrders and reports what was written or skipped. The grid's dataset hooks stamp added
 * rows with the owner's values, check each posted row's product again and drop rows left without
 * an order number. run stores the kind in main_stock_type before building the dialog, and after it
 * closes returns the current row's number only when a document of that kind has it.
 */
#include "imports/orderimportdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/dockind.h"
#include "common/globals.h"
#include "master/partypicker.h"
#include "platform/office/sheetreader.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "platform/ui/waitcursor.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

// Registers the dialog under the same window name that the constructor gives as its object name.
QUELT_REGISTER_WINDOW(OrderImportDialog, "excel_stock");

namespace {

// Every query in this file goes through the shared main connection.
qdb::Connection &db()
{
    return Connections::instance()->main;
}

// Binds the login's company to the query's one placeholder and returns the first column of each
// row as text, in the query's order. It fills the currency and warehouse lists.
QStringList companyValues(const QString &sql)
{
    QStringList values;
    for (const QVariantList &r : db().rows(sql, {main_comp}))
        values << r.value(0).toString();
    return values;
}

} // namespace

OrderImportDialog::OrderImportDialog(QWidget *owner) : SpreadsheetImportDialog(owner)
{
    setObjectName(QStringLiteral("excel_stock"));
    m_layoutBox = new QComboBox(this);
    m_layoutBox->setObjectName(QStringLiteral("layoutBox"));
    // The layout box is editable, so any word can be typed. orderSheetLayout treats every word
    // other than "YAHOO" and "網站" as the number-only layout.
    m_layoutBox->setEditable(true);
    m_layoutBox->addItem(QStringLiteral("網站"));
    m_layoutBox->setEditText(QStringLiteral("網站"));
    m_partyEdit = new QLineEdit(this);
    m_partyEdit->setObjectName(QStringLiteral("partyEdit"));
    qui::setReadOnlyLook(m_partyEdit); // filled by 瀏覽 only
    m_browsePartyButton = newButton(QStringLiteral("瀏覽"), QStringLiteral("browsePartyButton"));
    m_currencyBox = new QComboBox(this);
    m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
    m_currencyBox->setEditable(true);
    m_currencyBox->addItems(
        companyValues(QStringLiteral("select cuery_no from cuery where comp = ? order by cuery_no")));
    m_storeBox = new QComboBox(this);
    m_storeBox->setObjectName(QStringLiteral("storeBox"));
    m_storeBox->setEditable(true);
    m_storeBox->addItems(companyValues(QStringLiteral("select store_no from store where comp = ? order by store_no")));
    // The warehouse starts at the login's own store even when that store is not among the listed
    // ones, which the editable box allows.
    m_storeBox->setEditText(main_user_store);
    m_importButton = newButton(QStringLiteral("匯入"), QStringLiteral("importButton"));
    m_transferButton = newButton(QStringLiteral("拋轉"), QStringLiteral("transferButton"));

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("選取類別"), this), 0, 0);
    form->addWidget(m_layoutBox, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("選取檔案"), this), 1, 0);
    form->addWidget(m_fileEdit, 1, 1);
    form->addWidget(m_browseFileButton, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("選取對象"), this), 2, 0);
    form->addWidget(m_partyEdit, 2, 1);
    form->addWidget(m_browsePartyButton, 2, 2);
    form->addWidget(new QLabel(QStringLiteral("幣別"), this), 3, 0);
    form->addWidget(m_currencyBox, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("倉庫"), this), 4, 0);
    form->addWidget(m_storeBox, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_transferButton);
    buttons->addStretch(1);
    buttons->addWidget(m_closeButton);
    // The shop's sheet calls the row's amount 單價; the grid shows it as 小計.
    m_subtotalNote =
        new QLabel(QStringLiteral("「網站」格式的「單價」欄為該列的小計 (數量 × 單價)，列於「小計」欄。"), this);
    m_subtotalNote->setObjectName(QStringLiteral("subtotalNote"));
    // The note follows the typed text, so it is hidden for "YAHOO" and for any other word.
    auto showNote = [this](const QString &layoutWord) {
        m_subtotalNote->setVisible(layoutWord == QStringLiteral("網站"));
    };
    connect(m_layoutBox, &QComboBox::currentTextChanged, this, showNote);
    // Called once so the note's visibility matches the starting text before any change signal
    // arrives.
    showNote(m_layoutBox->currentText());
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_subtotalNote);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    // Each grid column is keyed by its scratch column. The order here is only the display order:
    // P13, the date, comes first and P15, the check mark, comes last.
    m_grid->setColumns({{QStringLiteral("P13"), QStringLiteral("日期"), 80},
                        {QStringLiteral("P01"), QStringLiteral("訂單號碼"), 100},
                        {QStringLiteral("P02"), QStringLiteral("聯絡電話"), 90},
                        {QStringLiteral("P03"), QStringLiteral("姓名"), 70},
                        {QStringLiteral("P10"), QStringLiteral("區號"), 50},
                        {QStringLiteral("P04"), QStringLiteral("地址"), 180},
                        {QStringLiteral("P05"), QStringLiteral("料號"), 90},
                        {QStringLiteral("P06"), QStringLiteral("數量"), 50},
                        {QStringLiteral("P07"), QStringLiteral("小計"), 60},
                        {QStringLiteral("P14"), QStringLiteral("運費"), 50},
                        {QStringLiteral("P08"), QStringLiteral("顏色"), 60},
                        {QStringLiteral("P11"), QStringLiteral("尺寸"), 60},
                        {QStringLiteral("P12"), QStringLiteral("發票號碼"), 80},
                        {QStringLiteral("P09"), QStringLiteral("備註"), 120},
                        {QStringLiteral("P15"), QStringLiteral("檢查"), 50}});
    // A row added in the grid belongs to this login like the loaded ones.
    m_rows.onNewRecord = [this](qdb::Dataset &rows) {
        // The owner's values come in the order comp, account, login_host, type, which is the order
        // of the fields array and of ScratchOwner::values.
        const QVariantList owner = m_owner.values();
        const char *fields[] = {"comp", "account", "login_host", "type"};
        for (int i = 0; i < 4; ++i)
            rows.fieldByName(QLatin1String(fields[i])).setValue(owner.at(i));
    };
    // A corrected row is checked again; a row without an order number goes.
    m_rows.beforePost = [](qdb::Dataset &rows) {
        // Looks up the possibly edited P05 in the company's items. If nothing is found, P15 gets
        // kUnknownProductMark; if the item is found, P15 is cleared. This way transferOrders'
        // refusal follows the corrected item number. Returning true means the hook never blocks
        // the post.
        const bool known = !db().rows(QStringLiteral("select item_no from item where comp = ? and item_no = ?"),
                                      {main_comp, rows.fieldByName(QStringLiteral("P05")).asString()})
                                .empty();
        rows.fieldByName(QStringLiteral("P15")).setAsString(known ? QString() : quelt::kUnknownProductMark);
        return true;
    };
    // Runs after the row is stored, so a row whose order number was erased in the grid is deleted
    // from the scratch rows, not just hidden.
    m_rows.afterPost = [](qdb::Dataset &rows) {
        if (rows.fieldByName(QStringLiteral("P01")).asString().isEmpty())
            rows.remove();
    };

    connect(m_browsePartyButton, &QPushButton::clicked, this, [this] { chooseParty(); });
    connect(m_importButton, &QPushButton::clicked, this, [this] { importSheet(); });
    connect(m_transferButton, &QPushButton::clicked, this, [this] { transfer(); });
    // Shows the scratch rows this login left from an earlier load, so a transfer can run without
    // importing again.
    reloadRows();
}

std::optional<QString> OrderImportDialog::run(QWidget *owner, const QString &kind)
{
    // Set before construction so the dialog is built while this kind is current.
    main_stock_type = kind;
    OrderImportDialog dialog(owner);
    qui::execModal(dialog);
    // Read after the modal loop ends while the dialog still exists, so the grid's current row is
    // the one the user left.
    return dialog.numberToShow();
}

void OrderImportDialog::done(int result)
{
    // A pending grid edit is posted before closing, so its hooks run and numberToShow reads the
    // stored row.
    if (m_rows.isEditing())
        m_rows.post();
    SpreadsheetImportDialog::done(result);
}

void OrderImportDialog::chooseParty()
{
    const quelt::DocKind *kind = quelt::findDocKind(m_kind);
    // Sale kinds pick customers ("C"). Every other kind, and an unknown one, picks suppliers
    // ("S").
    const QString partyType = kind && kind->isSaleKind() ? QStringLiteral("C") : QStringLiteral("S");
    if (const std::optional<PickedParty> party = PartyPicker::pick(this, partyType))
        m_partyEdit->setText(party->number);
}

void OrderImportDialog::importSheet()
{
    // Each refusal puts the focus back on the layout box, whichever field was missing.
    const auto stop = [this](const QString &text) {
        refuse(text);
        m_layoutBox->setFocus();
    };
    // The fields are checked in the order layout, file, party, so only the first missing one is
    // named.
    if (m_layoutBox->currentText().isEmpty())
        return stop(QStringLiteral("請選擇轉入類別!"));
    if (m_fileEdit->text().isEmpty())
        return stop(QStringLiteral("請選擇轉入檔案!"));
    if (m_partyEdit->text().isEmpty())
        return stop(QStringLiteral("請選擇轉對象!"));
    quelt::Result loaded;
    {
        // The wait cursor covers only the load, so it is restored before any refusal message is
        // shown.
        qui::WaitCursor wait;
        // read as it is stored: a sheet of a million rows is never held
        loaded =
            quelt::loadOrderSheetFile(db(), m_owner, m_fileEdit->text(), m_layoutBox->currentText(), qsys::today());
    }
    // The grid is reloaded even after a refusal. The writer commits only on success, so the grid
    // then shows the old rows.
    if (!loaded)
        refuse(loaded.message());
    reloadRows();
}

void OrderImportDialog::transfer()
{
    // An edit that fails to post stops the transfer, so the documents are never written from rows
    // that differ from what the grid shows.
    if (m_rows.isEditing() && !m_rows.post())
        return;
    quelt::Result written;
    quelt::TransferReport report;
    {
        qui::WaitCursor wait;
        // The transfer fields are, in order: kind, party, currency, warehouse, user name, amount
        // pattern, today.
        written = quelt::transferOrders(db(), m_owner,
                                        {m_kind, m_partyEdit->text(), m_currencyBox->currentText(),
                                         m_storeBox->currentText(), main_user_name, main_amt_fmt, qsys::today()},
                                        &report);
    }
    // What was written before a refusal stays written: say so with it.
    if (!written)
        return refuse(report.written.isEmpty() ? written.message()
                                               : written.message() + u'\n' + quelt::transferSummary(report));
    // Success can still mean nothing was written, when every order number already existed; the
    // summary says so.
    reportDone(quelt::transferSummary(report));
}

std::optional<QString> OrderImportDialog::numberToShow()
{
    // An inactive or empty grid gives no number.
    if (!m_rows.isActive() || m_rows.isEmpty())
        return std::nullopt;
    // Only the grid's current row is considered, not the first row or the last one written.
    const QString number = m_rows.fieldByName(QStringLiteral("P01")).asString();
    // The number is shown only if a stock_m row of this dialog's kind and the login's company has
    // it. That is false for a number that was skipped because of another kind or was never
    // transferred.
    if (number.isEmpty()
        || db().scalar(
                   QStringLiteral("select count(*) from stock_m where comp = ? and stock_type = ? and stock_no = ?"),
                   {main_comp, m_kind, number})
                   .toInt()
               == 0)
        return std::nullopt;
    return number;
}
