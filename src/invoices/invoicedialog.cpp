/*
 * A modal dialog that issues, saves, deletes and prints the uniform invoice for one document,
 * identified by kind, company and number. It works on three datasets on the main connection: the
 * inv_m row, which uses cached updates and is bound to the edit widgets; the stock_m document,
 * which supplies the default values; and the stock_item lines used by the reports. The constructor
 * calls build and then load. When the document has no invoice yet, load starts a new three-part
 * one carrying the next unused roll number. save applies the cached row, claims the number from
 * the rolls and updates the document, all in one transaction. Both print actions save first and
 * then preview a layout from the rep folder.
 */
#include "invoices/invoicedialog.h"

#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/numfmt.h"
#include "invoices/invoicedates.h"
#include "invoices/invoicerolls.h"
#include "invoices/invoicerollsdialog.h"
#include "common/printoutput.h"
#include "platform/report/report.h"
#include "platform/sys/settings.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(InvoiceDialog, "inv_rep");

namespace {

const QString Caution = QStringLiteral("注意");
const QString NoFreeNumber = QStringLiteral("此月份無可用發票，請先設定發票!");
// Used with roundFmt to round an amount to whole units.
const QString WholeNumber = QStringLiteral("%0.0f");
constexpr double InvoiceTaxFactor = 1.05; // uniform invoices: always 5 %

// The layout the title opens, kept for the whole run.
QString &lastLayout()
{
    // The last layout previewed, so that a click on the title opens the designer on it.
    static QString path;
    return path;
}

void caution(const QString &text)
{
    qui::messageBox(text, Caution, QMessageBox::Warning);
}

} // namespace

InvoiceDialog::InvoiceDialog(const QString &kind, const QString &number, QWidget *owner)
    : QDialog(owner), m_kind(kind), m_number(number), m_invoice(&mainDb()), m_document(&mainDb()), m_lines(&mainDb())
{
    build();
    load();
}

InvoiceDialog::InvoiceDialog(QWidget *owner) : InvoiceDialog(main_stock_type, main_stock_no, owner) {}

void InvoiceDialog::issueFor(QWidget *owner, const QString &kind, const QString &number)
{
    // The globals are set as well, so any code that reads the current document sees this one.
    main_stock_type = kind;
    main_stock_no = number;
    InvoiceDialog dialog(kind, number, owner);
    qui::execModal(dialog);
}

void InvoiceDialog::build()
{
    setObjectName(QStringLiteral("inv_rep"));
    setWindowTitle(QStringLiteral("發票列印"));
    // The title bar has no system buttons, so leaving goes through reject and its unsaved-changes
    // prompt.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_invoice.setName(QStringLiteral("invQuery1"));
    // Edits are held in the cache until save applies them with updateBatches inside its
    // transaction.
    m_invoice.setCachedUpdates(true);
    m_document.setName(QStringLiteral("stockQuery"));
    m_lines.setName(QStringLiteral("stock_itemQuery"));

    m_title = new QLabel(QStringLiteral("發票列印"), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(qui::mingFont(20));
    m_title->setStyleSheet(QStringLiteral("color: red"));
    m_title->installEventFilter(this);

    auto edit = [this](const char *name) {
        auto *e = new qui::DBEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_dateEdit = edit("dateEdit");
    m_kindBox = new qui::DBComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    m_kindBox->addItems({quelt::InvoiceTwoPart, quelt::InvoiceThreePart});
    m_kindBox->setDropDownList(true);
    m_numberEdit = edit("numberEdit");
    m_titleEdit = edit("titleEdit");
    m_addressEdit = edit("addressEdit");
    m_phoneEdit = edit("phoneEdit");
    m_taxNumberEdit = edit("taxNumberEdit");
    m_goodsEdit = edit("goodsEdit");
    m_quantityEdit = edit("quantityEdit");
    m_priceEdit = edit("priceEdit");
    m_netEdit = edit("netEdit");
    m_taxEdit = edit("taxEdit");
    m_totalEdit = edit("totalEdit");
    m_memoEdit = new qui::DBMemo(this);
    m_memoEdit->setObjectName(QStringLiteral("memoEdit"));
    m_machineEdit = new QLineEdit(this);
    m_machineEdit->setObjectName(QStringLiteral("machineEdit"));

    m_deleteButton = new QPushButton(QStringLiteral("刪除"), this);
    m_saveButton = new QPushButton(QStringLiteral("存檔"), this);
    m_printButton = new QPushButton(QStringLiteral("列印"), this);
    m_rollsButton = new QPushButton(QStringLiteral("發票設定"), this);
    m_leaveButton = new QPushButton(QStringLiteral("離開"), this);
    // No button reacts to Enter; keyPressEvent uses Enter to move the focus instead.
    for (QPushButton *b : {m_deleteButton, m_saveButton, m_printButton, m_rollsButton, m_leaveButton})
        b->setAutoDefault(false);
    m_printMenu = new QMenu(this);
    QAction *threePart = m_printMenu->addAction(QStringLiteral("三&聯式發票"));
    QAction *cashRegister = m_printMenu->addAction(QStringLiteral("電子&計算機發票"));
    m_printButton->setMenu(m_printMenu);

    auto *fields = new QGridLayout;
    auto row = [&](int r, int c, const QString &label, QWidget *w, int span = 1) {
        fields->addWidget(new QLabel(label, this), r, c);
        fields->addWidget(w, r, c + 1, 1, span);
    };
    row(0, 0, QStringLiteral("日期"), m_dateEdit);
    row(0, 2, QStringLiteral("聯式"), m_kindBox);
    row(0, 4, QStringLiteral("發票號碼"), m_numberEdit);
    row(1, 0, QStringLiteral("對象"), m_titleEdit, 3);
    row(1, 4, QStringLiteral("統編"), m_taxNumberEdit);
    row(2, 0, QStringLiteral("地址"), m_addressEdit, 3);
    row(2, 4, QStringLiteral("電話"), m_phoneEdit);
    row(3, 0, QStringLiteral("品名"), m_goodsEdit, 3);
    row(3, 4, QStringLiteral("數量"), m_quantityEdit);
    row(4, 0, QStringLiteral("單價"), m_priceEdit);
    row(4, 2, QStringLiteral("銷售額"), m_netEdit);
    row(4, 4, QStringLiteral("營業稅"), m_taxEdit);
    row(5, 4, QStringLiteral("總計"), m_totalEdit);
    row(5, 0, QStringLiteral("機碼"), m_machineEdit);
    row(6, 0, QStringLiteral("備註"), m_memoEdit, 5);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_deleteButton, m_saveButton, m_printButton, m_rollsButton, m_leaveButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    qui::setBackground(this, 0xF0CAA6);

    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteInvoice(); });
    connect(m_rollsButton, &QPushButton::clicked, this, [this] { editRolls(); });
    connect(m_leaveButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(threePart, &QAction::triggered, this, [this] { printThreePart(); });
    connect(cashRegister, &QAction::triggered, this, [this] { printCashRegister(); });
}

QString InvoiceDialog::documentText(const char *field) const
{
    return m_document.fieldByName(QLatin1String(field)).asString();
}

double InvoiceDialog::documentNumber(const char *field) const
{
    return m_document.fieldByName(QLatin1String(field)).asDouble();
}

void InvoiceDialog::load()
{
    // The machine number comes from the settings; editRolls writes it back.
    m_machineNumber = qsys::readSetting(QStringLiteral("inv_prtno"));
    m_machineEdit->setText(m_machineNumber);

    m_invoice.setSql(QStringLiteral("select * from inv_m where inv_stocktype = ? and comp = ? and stock_no = ?"));
    m_invoice.setParams({m_kind, main_comp, m_number});
    m_document.setSql(QStringLiteral("select * from stock_m where stock_type = ? and comp = ? and stock_no = ?"));
    m_document.setParams({m_kind, main_comp, m_number});
    // Only the first line is fetched for the three-part layout. printCashRegister reopens this
    // query with every line.
    m_lines.setSql(QStringLiteral("select top 1 * from stock_item where stock_type = ? and comp = ? "
                                  "and stock_no = ? order by item_no"));
    m_lines.setParams({m_kind, main_comp, m_number});
    if (!qui::openOrReport(m_invoice) || !qui::openOrReport(m_document) || !qui::openOrReport(m_lines))
        return;
    // Display formats and field handlers are put in place before the widgets are bound to the
    // fields.
    prepareFields();
    for (auto [control, field] :
         std::initializer_list<std::pair<qui::DBEdit *, const char *>>{{m_dateEdit, "inv_date"},
                                                                       {m_numberEdit, "inv_no"},
                                                                       {m_titleEdit, "inv_title"},
                                                                       {m_addressEdit, "inv_add"},
                                                                       {m_phoneEdit, "inv_tel"},
                                                                       {m_taxNumberEdit, "inv_invno"},
                                                                       {m_goodsEdit, "stock_item"},
                                                                       {m_quantityEdit, "stock_num"},
                                                                       {m_priceEdit, "stock_p"},
                                                                       {m_netEdit, "inv_sum"},
                                                                       {m_taxEdit, "inv_text"},
                                                                       {m_totalEdit, "inv_total"}})
        control->setDataField(&m_invoice, QLatin1String(field));
    m_kindBox->setDataField(&m_invoice, QStringLiteral("inv_type"));
    m_memoEdit->setDataField(&m_invoice, QStringLiteral("inv_memo"));

    m_documentFound = !m_document.isEmpty();
    if (!m_documentFound) {
        // A register row whose document is gone: nothing can be issued.
        caution(QStringLiteral("單據不存在!"));
        for (QPushButton *b : {m_saveButton, m_deleteButton, m_printButton, m_rollsButton})
            b->setEnabled(false);
        setEditableNumber(false);
        return;
    }
    // The document's date sets m_year and m_month, which choose the roll the numbers are taken
    // from.
    takePeriodFrom(documentText("stock_date"));
    // A document with no inv_m row gets a new invoice; only a new invoice may change its number or
    // kind.
    m_newInvoice = m_invoice.isEmpty();
    setEditableNumber(m_newInvoice);
    if (m_newInvoice)
        prepareInvoice();

    if (m_invoice.fieldByName(QStringLiteral("inv_memo")).asString().isEmpty()) {
        // An empty memo takes the first payment type recorded for the document, by sn. That puts
        // the row into edit mode, so leaving without saving asks for confirmation.
        const std::vector<QVariantList> payments = mainDb().rows(
            QStringLiteral("select acct_retype from acct_stock where comp = ? and stock_no = ? and stock_type = ? "
                           "and acct_type = ? order by sn"),
            {main_comp, m_number, m_kind, m_kind});
        if (!payments.empty()) {
            if (!m_invoice.isEditing())
                m_invoice.edit();
            m_invoice.fieldByName(QStringLiteral("inv_memo")).setAsString(payments.front().value(0).toString());
        }
    }
}

void InvoiceDialog::prepareFields()
{
    qdb::Field &quantity = m_invoice.fieldByName(QStringLiteral("stock_num"));
    quantity.setDisplayFormat(main_qty_mask);
    // Each quantity typed goes through quantityTyped, which recomputes the price and the amounts.
    quantity.onSetText = [this](qdb::Field &f, const QString &text) { return quantityTyped(f, text); };
    m_invoice.fieldByName(QStringLiteral("stock_p")).setDisplayFormat(main_price_mask);
    for (const char *name : {"inv_sum", "inv_text", "inv_total"})
        m_invoice.fieldByName(QLatin1String(name)).setDisplayFormat(main_amt_mask);
    m_invoice.fieldByName(QStringLiteral("inv_type")).onChange = [this](qdb::Field &) {
        // Only a new invoice reacts. The check on m_preparing stops prepareInvoice's own setting
        // of inv_type from triggering a second number lookup.
        if (m_newInvoice && !m_preparing)
            kindChanged();
    };
}

void InvoiceDialog::takePeriodFrom(const QString &date)
{
    // An invalid date clears the year and month, and the global inv_rep_year and inv_rep_month
    // follow them.
    quelt::invoiceYearMonth(date, &m_year, &m_month);
    inv_rep_year = m_year;
    inv_rep_month = m_month;
}

QString InvoiceDialog::rollPeriod() const
{
    // An empty month reads as 0, and the period is then empty.
    return quelt::invoicePeriod(m_month.toInt());
}

QString InvoiceDialog::nextNumber(const QString &kind) const
{
    return quelt::nextUnusedInvoice(mainDb(), {main_comp, kind, m_year, rollPeriod()});
}

void InvoiceDialog::prepareInvoice()
{
    m_preparing = true;
    // A new invoice starts as three-part, so its number is drawn from the three-part roll.
    const QString number = nextNumber(quelt::InvoiceThreePart);
    m_toldNoFreeNumber = number.isEmpty();
    // m_toldNoFreeNumber records that the warning was shown; editRolls relies on it.
    if (m_toldNoFreeNumber)
        caution(NoFreeNumber);
    m_invoice.append();
    auto set = [this](const char *name, const QVariant &value) {
        m_invoice.fieldByName(QLatin1String(name)).setValue(value);
    };
    const double total = quelt::roundFmt(WholeNumber, documentNumber("stock_total"));
    // Worked example: a stock_total of 1050 gives a total of 1050, a net of 1000 (1050 / 1.05) and
    // a tax of 50; a total of 100 gives a net of 95 (95.24 rounded) and a tax of 5.
    const double net = quelt::roundFmt(WholeNumber, documentNumber("stock_total") / InvoiceTaxFactor);
    set("inv_no", number);
    set("inv_type", quelt::InvoiceThreePart);
    set("inv_total", total);
    set("inv_sum", net);
    set("inv_text", total - net);
    set("inv_date", documentText("stock_date"));
    set("inv_mon", m_month);
    // A document without an invoice title or delivery address is invoiced
    // to its party's name and address.
    auto either = [this](const char *first, const char *second) {
        const QString value = documentText(first);
        return value.isEmpty() ? documentText(second) : value;
    };
    set("inv_title", either("stock_title", "stock_name"));
    set("inv_invno", documentText("stock_invname"));
    set("inv_stocktype", documentText("stock_type"));
    set("inv_cus", documentText("stock_name"));
    set("comp", main_comp);
    set("stock_no", m_number);
    set("inv_add", either("stock_add1", "stock_add"));
    set("inv_tel", documentText("stock_tel1"));
    set("stock_item", quelt::invoiceGoodsNames(mainDb(), main_comp, m_kind, m_number));
    set("stock_num", 1.0);
    set("stock_p", quelt::roundFmt(WholeNumber, documentNumber("stock_sum")));
    m_preparing = false;
}

void InvoiceDialog::setEditableNumber(bool editable)
{
    // The number and the kind can be changed only while the invoice is new; after a successful
    // save both are locked.
    m_numberEdit->setReadOnly(!editable);
    m_kindBox->setEnabled(editable);
}

void InvoiceDialog::kindChanged()
{
    // The period is taken again from the invoice date, which the user may have edited, and inv_no
    // is overwritten even when no number is free.
    takePeriodFrom(m_invoice.fieldByName(QStringLiteral("inv_date")).asString());
    const QString number = nextNumber(m_invoice.fieldByName(QStringLiteral("inv_type")).asString());
    if (!m_invoice.isEditing())
        m_invoice.edit();
    m_invoice.fieldByName(QStringLiteral("inv_no")).setAsString(number);
}

bool InvoiceDialog::quantityTyped(qdb::Field &field, const QString &text)
{
    // Returning false rejects the typed text. A lone 0, +, -, * or / counts as 1.
    QString typed = text.trimmed();
    if (typed.isEmpty())
        return false;
    static const QStringList meaningOne = {QStringLiteral("0"), QStringLiteral("+"), QStringLiteral("-"),
                                           QStringLiteral("*"), QStringLiteral("/")};
    if (meaningOne.contains(typed))
        typed = QStringLiteral("1");
    bool ok = false;
    double quantity = quelt::typedNumber(typed, &ok, true);
    if (!ok) {
        qui::messageBox(QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(typed), QStringLiteral("資料錯誤"),
                        QMessageBox::Critical);
        return false;
    }
    if (quantity == 0) // "0.0" as "0": never a division by zero
        quantity = 1;
    if (!field.setValue(quantity))
        return false;
    // Worked example: with a stock_sum of 1000 and a quantity of 3, the price is 333 (333.33
    // rounded), the net is 999 and the total is the unchanged tax plus 999.
    const double price = quelt::roundFmt(WholeNumber, documentNumber("stock_sum") / quantity);
    m_invoice.fieldByName(QStringLiteral("stock_p")).setValue(price);
    const double net = quantity * price;
    m_invoice.fieldByName(QStringLiteral("inv_sum")).setValue(net);
    m_invoice.fieldByName(QStringLiteral("inv_total"))
        .setValue(m_invoice.fieldByName(QStringLiteral("inv_text")).asDouble() + net);
    return true;
}

bool InvoiceDialog::save()
{
    // Nothing is saved when the document was missing or a query failed to open.
    if (!m_documentFound || !m_invoice.isActive())
        return false;
    if (m_invoice.isEmpty() && !m_invoice.isEditing())
        return false;
    // The text still being typed in each widget is written into its field before the checks read
    // it.
    for (qui::DBEdit *e : {m_dateEdit, m_numberEdit, m_titleEdit, m_addressEdit, m_phoneEdit, m_taxNumberEdit,
                           m_goodsEdit, m_quantityEdit, m_priceEdit, m_netEdit, m_taxEdit, m_totalEdit})
        e->commit();
    m_memoEdit->commit();
    if (m_invoice.fieldByName(QStringLiteral("inv_no")).asString().trimmed().isEmpty()) {
        caution(QStringLiteral("請填入發票號碼!"));
        m_numberEdit->setFocus();
        return false;
    }
    // A three-part invoice is the buyer's tax document: it names the buyer's number.
    if (m_invoice.fieldByName(QStringLiteral("inv_type")).asString() == quelt::InvoiceThreePart
        && m_invoice.fieldByName(QStringLiteral("inv_invno")).asString().trimmed().isEmpty()) {
        caution(QStringLiteral("三聯式發票的統編不可以為空!"));
        m_taxNumberEdit->setFocus();
        return false;
    }
    // The edit is posted into the cache first, and the cache is applied to the database inside the
    // transaction below.
    if (m_invoice.isEditing() && !m_invoice.post()) {
        qui::showDataError(m_invoice.lastError());
        return false;
    }
    auto text = [this](const char *name) { return m_invoice.fieldByName(QLatin1String(name)).asString(); };
    const QString kind = text("inv_type");
    const QString date = text("inv_date");
    const QString typedNumber = text("inv_no");

    qdb::Connection &conn = mainDb();
    qdb::Transaction transaction(conn);
    // If the typed number is already taken, the rolls may hand over another one, and the outcome
    // is then Replaced.
    const quelt::TakenInvoice taken = quelt::takeInvoiceNumber(conn, {main_comp, kind, m_year, rollPeriod()},
                                                               typedNumber, m_kind, m_number, date, m_newInvoice);
    if (taken.outcome == quelt::TakenInvoice::Failed) {
        transaction.rollback();
        qui::showDataError(taken.error);
        return false;
    }
    if (taken.outcome == quelt::TakenInvoice::NoneFree) {
        transaction.rollback();
        caution(NoFreeNumber);
        return false;
    }
    const QString number = taken.number;
    // The number actually taken is written into the cached row before updateBatches writes that
    // row out.
    if (number != typedNumber) {
        m_invoice.edit();
        m_invoice.fieldByName(QStringLiteral("inv_no")).setAsString(number);
        m_invoice.post();
    }
    QString error;
    // The calls run in order and stop at the first failure: numbers this document held before are
    // released, the cached invoice is written, and the document takes the invoice number, date,
    // tax number, kind and title.
    bool ok = quelt::releaseOtherInvoiceNumbers(conn, main_comp, m_kind, m_number, number)
              && qdb::updateBatches(conn, {&m_invoice}, &error)
              // The title invoiced becomes the document's, so the register
              // shows what was typed here.
              && conn.exec(QStringLiteral("update stock_m set stock_ivno = ?, stock_invdate = ?, stock_invname = ?, "
                                          "stock_invtype1 = ?, stock_title = ? "
                                          "where comp = ? and stock_type = ? and stock_no = ?"),
                           {number, date, text("inv_invno"), kind, text("inv_title"), main_comp, m_kind, m_number});
    // A document deleted while the dialog was open gets no invoice.
    if (ok && conn.affectedRows() == 0) {
        ok = false;
        error = QStringLiteral("單據不存在!");
    }
    ok = ok && transaction.commit();
    if (!ok) {
        transaction.rollback();
        if (error.isEmpty())
            error = conn.lastError();
        qui::showDataError(error);
        return false;
    }
    // Once saved, the invoice is no longer new, so reject no longer asks and the number stays
    // fixed.
    m_newInvoice = false;
    setEditableNumber(false);
    // The user is told about a replaced number only after the commit has succeeded.
    if (taken.outcome == quelt::TakenInvoice::Replaced)
        caution(QStringLiteral("發票號碼 %1 已被使用，改用 %2!").arg(typedNumber, number));
    return true;
}

void InvoiceDialog::deleteInvoice()
{
    if (!m_documentFound || !m_invoice.isActive())
        return;
    auto text = [this](const char *name) { return m_invoice.fieldByName(QLatin1String(name)).asString(); };
    qdb::Connection &conn = mainDb();
    qdb::Transaction transaction(conn);
    // The number is released, the document's invoice fields are cleared and the inv_m rows are
    // deleted, all in one transaction.
    const bool ok =
        quelt::releaseInvoiceNumber(conn, main_comp, text("inv_type"), text("inv_no"), m_number)
        && conn.exec(QStringLiteral("update stock_m set stock_ivno = '', stock_invdate = '', stock_invtype1 = '' "
                                    "where comp = ? and stock_type = ? and stock_no = ?"),
                     {main_comp, m_kind, m_number})
        && conn.exec(QStringLiteral("delete from inv_m where comp = ? and inv_stocktype = ? and stock_no = ?"),
                     {main_comp, m_kind, m_number})
        && transaction.commit();
    if (!ok) {
        qui::showDataError(conn.lastError());
        return;
    }
    // The local edits and the cache are dropped so that nothing pending remains; done closes the
    // dialog without going through reject.
    m_invoice.cancel();
    m_invoice.cancelBatch();
    done(QDialog::Accepted);
}

void InvoiceDialog::editRolls()
{
    // The user was told at opening that the period has no number: the
    // rolls open without saying it again.
    InvoiceRollsDialog::editRolls(this, m_year, m_month, !m_toldNoFreeNumber);
    // If the invoice still has no number, the rolls that were just edited may now supply one.
    if (m_invoice.isActive() && m_invoice.fieldByName(QStringLiteral("inv_no")).asString().isEmpty()
        && (m_invoice.isEditing() || !m_invoice.isEmpty())) {
        takePeriodFrom(m_invoice.fieldByName(QStringLiteral("inv_date")).asString());
        const QString number = nextNumber(m_invoice.fieldByName(QStringLiteral("inv_type")).asString());
        if (!number.isEmpty()) {
            if (!m_invoice.isEditing())
                m_invoice.edit();
            m_invoice.fieldByName(QStringLiteral("inv_no")).setAsString(number);
        }
    }
    // The machine number typed is kept in the settings each time the rolls dialog closes.
    qsys::writeSetting(QStringLiteral("inv_prtno"), m_machineEdit->text());
}

QString InvoiceDialog::layoutPath(const QString &file) const
{
    // Layouts are found under rep/, in the application path or, when that is empty, in the current
    // folder.
    const QString folder = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    return QDir(folder).filePath(QStringLiteral("rep/") + file);
}

void InvoiceDialog::preview(const QString &file)
{
    qrep::Report report;
    // The path is stored before loading, so a click on the title opens this layout even when
    // loading it fails.
    lastLayout() = layoutPath(file);
    if (!report.loadLayout(lastLayout())) {
        qui::showDataError(report.lastError());
        return;
    }
    // The layouts refer to the datasets by these names.
    report.addDataset(QStringLiteral("frDBDataSet1"), &m_invoice);
    report.addDataset(QStringLiteral("frDBDataSet2"), &m_lines);
    report.setVariableHandler([this](const QString &name) { return reportVariable(name); });
    report.showPreview(this);
}

void InvoiceDialog::printThreePart()
{
    // A layout is printed only after a successful save, so the printed number is the stored one.
    if (!save())
        return;
    preview(QStringLiteral("inv_gf.frf"));
}

void InvoiceDialog::printCashRegister()
{
    if (!save())
        return;
    // m_digits feeds the report variables m1 to m8.
    m_digits = quelt::invoiceAmountDigits(m_invoice.fieldByName(QStringLiteral("inv_total")).asDouble());
    QString year, month;
    const QString date = m_invoice.fieldByName(QStringLiteral("inv_date")).asString();
    quelt::invoiceYearMonth(date, &year, &month);
    // d1 is the Taiwanese year; d2 and d3 are cut from the month and day positions of
    // "yyyy/mm/dd".
    m_d1 = year;
    m_d2 = date.mid(5, 2);
    m_d3 = date.mid(8, 2);
    // The cash-register layout lists every line, not just the first.
    m_lines.close();
    m_lines.setSql(QStringLiteral("select * from stock_item where stock_type = ? and comp = ? and stock_no = ? "
                                  "order by item_no"));
    m_lines.setParams({m_kind, main_comp, m_number});
    if (!qui::openOrReport(m_lines))
        return;
    preview(QStringLiteral("inv_stock.frf"));
}

QVariant InvoiceDialog::reportVariable(const QString &name) const
{
    const QString key = name.toLower();
    // Variable names are matched without regard to case: "M3" becomes "m3", which reads
    // m_digits[2].
    if (key.size() == 2 && key.at(0) == QLatin1Char('m') && key.at(1) >= QLatin1Char('1')
        && key.at(1) <= QLatin1Char('8'))
        return m_digits[key.at(1).digitValue() - 1];
    if (key == QLatin1String("d1"))
        return m_d1;
    if (key == QLatin1String("d2"))
        return m_d2;
    if (key == QLatin1String("d3"))
        return m_d3;
    // The number-mask variables come from numberMaskValue.
    if (QVariant mask = quelt::numberMaskValue(key); mask.isValid())
        return mask;
    if (key == QLatin1String("inv_prtno"))
        return m_machineNumber;
    return QVariant();
}

void InvoiceDialog::reject()
{
    // A new invoice counts as unsaved even when nothing was typed, since it exists only in the
    // cache.
    const bool unsaved = m_documentFound && m_invoice.isActive()
                         && (m_newInvoice || m_invoice.isEditing() || m_invoice.hasPendingChanges());
    if (unsaved
        && !qui::confirm(QStringLiteral("尚未存檔確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning))
        return;
    QDialog::reject();
}

bool InvoiceDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the title opens the report designer on the last layout previewed, or on the
    // three-part layout, and the click is consumed.
    if (watched == m_title && event->type() == QEvent::MouseButtonPress) {
        qrep::openDesigner(lastLayout().isEmpty() ? layoutPath(QStringLiteral("inv_gf.frf")) : lastLayout(), this);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void InvoiceDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter and Return move the focus to the next field, as Tab does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
