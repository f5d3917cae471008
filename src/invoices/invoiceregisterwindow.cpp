/*
 * Lists, edits and totals the invoice rows of table inv for the current company in an editable
 * grid, filtered by date range, invoice kind, direction (進/銷) and issuing company. Edits stay in
 * the dataset's cache until save() or deleteRecord() writes the batch, and the totals are
 * refreshed after each query and each write. New rows get their defaults from newRowDefaults,
 * which uses m_entryCounter and the shared lastNumber() to give the next entry number and invoice
 * number. loadFromDocuments appends invoices from stock_m documents whose numbers are not yet
 * listed, and print() opens InvoiceDialog on a row's source document.
 */
#include "invoices/invoiceregisterwindow.h"
#include "common/likepattern.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
#include <QVBoxLayout>

#include <functional>

#include "common/globals.h"
#include "common/numfmt.h"
#include "master/listexport.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "invoices/invoicedates.h"
#include "invoices/invoicedialog.h"
#include "invoices/invoicerolls.h"
#include "platform/office/xlsxwriter.h"
#include "platform/sys/clock.h"
#include "platform/ui/refreshingcombobox.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/systools.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(InvoiceRegisterWindow, "inv");

namespace {

// These texts are matched against the direction box, the inv_st column and the pick list.
// WholeNumber is the format that makes roundFmt round to a whole number.
const QString Issued = QStringLiteral("銷");
const QString Received = QStringLiteral("進");
const QString WholeNumber = QStringLiteral("%.0f");
constexpr double RegisterTaxRate = 0.05; // uniform invoices: always 5 %
constexpr int ExportedColumns = 12;      // "進/銷" .. the entry number

// Today in the register's "999/99/99" form, e.g. "113/05/17". The constructor and newRowDefaults
// both use it.
QString today()
{
    return quelt::registerDate(qsys::dateText(qsys::today()));
}

// The number after `last`: its two letters and its eight digits plus one;
// nothing unless it is ten characters with digits after the letters.
QString numberAfter(const QString &last)
{
    if (last.size() != 10)
        return {};
    // The second number of a run of two that starts at `last`, so "AB12345678" gives "AB12345679".
    // It is empty when no run can be formed.
    const std::optional<QStringList> next = quelt::invoiceRunNumbers(last, 2);
    return next ? next->at(1) : QString();
}

} // namespace

namespace quelt {

// Sums records 1..recordCount() as whole numbers under the keys amount, tax and total. An empty
// dataset gives three zeros.
QHash<QString, double> invoiceTotals(const qdb::Dataset &rows)
{
    qint64 amount = 0, tax = 0, total = 0;
    for (int r = 1; r <= rows.recordCount(); ++r) {
        amount += rows.valueAt(r, QStringLiteral("inv_amou")).toLongLong();
        tax += rows.valueAt(r, QStringLiteral("inv_tax")).toLongLong();
        total += rows.valueAt(r, QStringLiteral("inv_total")).toLongLong();
    }
    return {{QStringLiteral("amount"), double(amount)},
            {QStringLiteral("tax"), double(tax)},
            {QStringLiteral("total"), double(total)}};
}

namespace {

// Builds the query from placeholders. A date bound is added only when it is filled. Each text
// filter becomes a contains match through literalContainsPattern, with '!' as the escape
// character, so a typed % or _ is matched literally.
ReportResult runInvoiceRegister(qdb::Connection &, const ReportInput &in, qdb::Dataset &rows)
{
    QString sql = QStringLiteral("select * from inv where comp = ?");
    QVariantList params{main_comp};
    if (!in.filter.dateFrom.isEmpty()) {
        sql += QStringLiteral(" and inv_dat >= ?");
        params << in.filter.dateFrom;
    }
    if (!in.filter.dateTo.isEmpty()) {
        sql += QStringLiteral(" and inv_dat <= ?");
        params << in.filter.dateTo;
    }
    // "company" is not a filter of the definition; input() adds it from m_companyBox.
    for (const char *filter : {"direction", "kind", "company"}) {
        static const QHash<QString, QString> columns{{QStringLiteral("direction"), QStringLiteral("inv_st")},
                                                     {QStringLiteral("kind"), QStringLiteral("inv_type")},
                                                     {QStringLiteral("company"), QStringLiteral("inv_comp")}};
        const QString text = in.text(QLatin1String(filter));
        if (text.isEmpty())
            continue;
        sql += QStringLiteral(" and %1 like ? escape '!'").arg(columns.value(QLatin1String(filter)));
        params << quelt::literalContainsPattern(text);
    }
    sql += QStringLiteral(" order by inv_dat asc, inv_no asc");
    // On failure the rows dataset's error message is handed back, and no totals are set.
    if (const Result opened = reopen(rows, sql, params); !opened)
        return ReportResult::failed(opened.message());
    ReportResult result;
    result.totals = invoiceTotals(rows);
    // Received invoices carry no buyer's number or title of ours.
    if (in.text(QStringLiteral("direction")) == Received)
        result.hiddenFields << QStringLiteral("cus_inv") << QStringLiteral("cus_title");
    return result;
}

} // namespace

// The filter keys date1, date2, kind and direction are the names the accessor methods below look
// up with filterControl.
ReportDefinition invoiceRegisterDefinition()
{
    ReportDefinition d(QStringLiteral("inv"), QStringLiteral("發票管理"), QStringLiteral("發票管理"));
    const QString dateMask = QStringLiteral("!999/99/99;1;_");
    ReportFilter from(FilterRole::DateFrom, QStringLiteral("日期"), QStringLiteral("date1"));
    from.mask = dateMask;
    ReportFilter to(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2"));
    to.mask = dateMask;
    ReportFilter kind(FilterRole::Choice, QStringLiteral("發票聯式"), QStringLiteral("kind"));
    kind.choices = QStringList{InvoiceTwoPart, InvoiceThreePart};
    ReportFilter direction(FilterRole::Choice, QStringLiteral("發票類別"), QStringLiteral("direction"));
    direction.choices = QStringList{Received, Issued};
    d.filters = {from, to, kind, direction};
    d.columns = {
        {QStringLiteral("inv_st"), QStringLiteral("進/銷"), 45},
        {QStringLiteral("inv_type"), QStringLiteral("發票聯式"), 70},
        {QStringLiteral("inv_no"), QStringLiteral("發票號碼"), 100},
        {QStringLiteral("inv_dat"), QStringLiteral("發票日期"), 80},
        {QStringLiteral("cus_no"), QStringLiteral("對象編號"), 90},
        {QStringLiteral("cus_inv"), QStringLiteral("統一編號"), 80},
        {QStringLiteral("cus_title"), QStringLiteral("發票抬頭"), 150},
        {QStringLiteral("inv_amou"), QStringLiteral("金額"), 80},
        {QStringLiteral("inv_tax"), QStringLiteral("稅額"), 70},
        {QStringLiteral("inv_total"), QStringLiteral("總額"), 80},
        {QStringLiteral("inv_comp"), QStringLiteral("發票公司"), 100},
        ReportColumn(QStringLiteral("inv_sn"), QStringLiteral("inv_sn"), 50).hidden(),
        ReportColumn(QStringLiteral("comp"), QStringLiteral("公司"), 80).hidden(),
        ReportColumn(QStringLiteral("inv_cus"), QStringLiteral("客戶"), 80).hidden(),
        {QStringLiteral("inv_source"), QStringLiteral("來源單號"), 110},
    };
    d.rowsSource = QStringLiteral("inv_ADOQ");
    d.layout.clear();
    d.askToPrint = false;
    // The first 12 columns, inv_st through inv_sn, are exported. Under "C:F", the number, date,
    // party number and tax number columns are marked as text.
    d.exportedColumns = ExportedColumns;
    d.textColumns = QStringLiteral("C:F");
    d.workbookName = QStringLiteral("發票明細.xls");
    d.csvName.clear();
    d.run = runInvoiceRegister;
    return d;
}

} // namespace quelt

// The kind and direction boxes are set before their change signals are connected at the end, so
// these settings do not start extra queries.
InvoiceRegisterWindow::InvoiceRegisterWindow(QWidget *owner) : ReportWindow(quelt::invoiceRegisterDefinition(), owner)
{
    build();
    kindBox()->setCurrentText(quelt::InvoiceThreePart);
    directionBox()->setCurrentText(Issued);
    // The entry counter goes on from the highest entry of the opening filter.
    const std::vector<QVariantList> top = mainDb().rows(
        QStringLiteral(
            "select top 1 inv_sn from inv where comp = ? and inv_st like ? escape '!' and inv_type like ? escape '!' "
            "order by inv_sn desc"),
        {main_comp, quelt::literalContainsPattern(directionBox()->currentText()),
         quelt::literalContainsPattern(kindBox()->currentText())});
    // With no rows, the counter starts at 0, so the first new row gets entry 1.
    m_entryCounter = top.empty() ? 0 : top.front().value(0).toLongLong();
    toEdit()->setMaskedText(today());
    // The same month as today, from its first day: "113/05/17" gives "113/05/01".
    fromEdit()->setMaskedText(today().left(6) + QStringLiteral("/01"));
    const QStringList companies = issuingCompanies(false);
    m_companyBox->addItems(companies);
    // issuingCompanies sorts its list, so the alphabetically last company is chosen. An empty list
    // leaves the box blank.
    m_companyBox->setCurrentText(companies.isEmpty() ? QString() : companies.last());
    refillCompanyPick();
    query();
    setPrimaryDataset(&invoices(), grid(), CancelScope::AllPending);
    // Changing the kind or direction reads the list again.
    connect(kindBox(), &QComboBox::currentTextChanged, this, [this] { query(); });
    connect(directionBox(), &QComboBox::currentTextChanged, this, [this] { query(); });
}

// A function-local static, so every window of this class shares one value for the life of the
// process. save() and rememberLatestNumber set it, and newRowDefaults reads it.
QString &InvoiceRegisterWindow::lastNumber()
{
    static QString number;
    return number;
}

// The static_casts assume the definition's filter controls for these keys are mask edits and combo
// boxes.
qui::MaskEdit *InvoiceRegisterWindow::fromEdit() const
{
    return static_cast<qui::MaskEdit *>(filterControl(QStringLiteral("date1")));
}

qui::MaskEdit *InvoiceRegisterWindow::toEdit() const
{
    return static_cast<qui::MaskEdit *>(filterControl(QStringLiteral("date2")));
}

QComboBox *InvoiceRegisterWindow::kindBox() const
{
    return static_cast<QComboBox *>(filterControl(QStringLiteral("kind")));
}

QComboBox *InvoiceRegisterWindow::directionBox() const
{
    return static_cast<QComboBox *>(filterControl(QStringLiteral("direction")));
}

QString InvoiceRegisterWindow::calendarText(const QString &date) const
{
    return quelt::registerDate(date);
}

QString InvoiceRegisterWindow::calendarDate(const QString &shown) const
{
    return quelt::dateFromRegister(shown);
}

// Adds the issuing company under the key that runInvoiceRegister reads as the "company" filter.
quelt::ReportInput InvoiceRegisterWindow::input() const
{
    quelt::ReportInput in = ReportWindow::input();
    in.texts.insert(QStringLiteral("company"), m_companyBox->currentText());
    return in;
}

void InvoiceRegisterWindow::build()
{
    title()->setStyleSheet(QStringLiteral("color: red"));
    // Cached updates keep appended, edited and deleted rows in memory until updateBatch() in
    // save() or deleteRecord().
    invoices().setCachedUpdates(true);

    auto *companyBox = new qui::RefreshingComboBox(client());
    // Before the list opens, it is read again from inv and the current text is put back. Because
    // the box is editable, a typed company not in the list is also kept.
    companyBox->beforePopup = [this] {
        const QString chosen = m_companyBox->currentText();
        m_companyBox->clear();
        m_companyBox->addItems(issuingCompanies(false));
        m_companyBox->setCurrentText(chosen);
    };
    m_companyBox = companyBox;
    m_companyBox->setObjectName(QStringLiteral("companyBox"));
    m_companyBox->setEditable(true);
    m_amountTotal = new QLineEdit(client());
    m_taxTotal = new QLineEdit(client());
    m_grandTotal = new QLineEdit(client());
    for (QLineEdit *e : {m_amountTotal, m_taxTotal, m_grandTotal}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    workbookButton()->setText(QStringLiteral("匯出至Excel"));
    m_loadButton = new QPushButton(QStringLiteral("載入銷貨發票"), client());

    qui::DBGrid *g = grid();
    // The cus_no column gets an edit button that calls searchParty. inv_st and inv_type are
    // limited to the same choices as the filters.
    g->setReadOnly(false);
    for (int c = 0; c < g->gridColumnCount(); ++c) {
        qui::GridColumn &column = g->column(c);
        if (column.fieldName == QLatin1String("cus_no"))
            column.button = true;
        else if (column.fieldName == QLatin1String("inv_st"))
            column.pickList = QStringList{Received, Issued};
        else if (column.fieldName == QLatin1String("inv_type"))
            column.pickList = QStringList{quelt::InvoiceTwoPart, quelt::InvoiceThreePart};
    }
    quelt::addRowKeys(g);
    g->onEditButtonClick = [this](int column) {
        if (grid()->gridColumn(column).fieldName == QLatin1String("cus_no"))
            searchParty();
    };

    // The issuing company beside "查詢", the totals and the tools after it.
    QHBoxLayout *row = actionRow();
    row->insertWidget(0, new QLabel(QStringLiteral("發票公司"), client()));
    row->insertWidget(1, m_companyBox);
    // The totals go right after the query button, in the order label, amount, +tax, =total.
    int at = row->indexOf(queryButton()) + 1;
    for (QWidget *w : std::initializer_list<QWidget *>{new QLabel(QStringLiteral("合計："), client()),
                                                       new QLabel(QStringLiteral("金額"), client()), m_amountTotal,
                                                       new QLabel(QStringLiteral("+ 稅額"), client()), m_taxTotal,
                                                       new QLabel(QStringLiteral("= 總額"), client()), m_grandTotal})
        row->insertWidget(at++, w);
    row->insertWidget(row->indexOf(workbookButton()) + 1, m_loadButton);

    // A new row is filled by newRowDefaults. Moving between rows updates the print button through
    // updateActions.
    invoices().onNewRecord = [this](qdb::Dataset &ds) { newRowDefaults(ds); };
    invoices().afterScroll = [this](qdb::Dataset &) { updateActions(); };

    connect(m_loadButton, &QPushButton::clicked, this, [this] { loadFromDocuments(); });
    for (qui::MaskEdit *edit : {fromEdit(), toEdit()})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { checkDate(edit); });
}

void InvoiceRegisterWindow::prepareFields()
{
    // The fields exist only once a query has opened the dataset, so query() calls this after each
    // run.
    if (!invoices().isActive())
        return;
    invoices().fieldByName(QStringLiteral("inv_dat")).setEditMask(QStringLiteral("999/99/99;1;_"));
    // When the amount changes, tax and total are worked out again at 5 %: an amount of 1234 gives
    // a tax of 61.7, rounded to 62, and a total of 1296.
    invoices().fieldByName(QStringLiteral("inv_amou")).onChange = [](qdb::Field &f) {
        qdb::Dataset &ds = f.dataset();
        const double amount = f.asDouble();
        const double tax = quelt::roundFmt(WholeNumber, amount * RegisterTaxRate);
        ds.fieldByName(QStringLiteral("inv_tax")).setValue(qint64(tax));
        ds.fieldByName(QStringLiteral("inv_total")).setValue(qint64(amount + tax));
    };
}

// Reads the saved invoice with the latest date, and the highest number on that date, for the
// chosen direction and kind. With no match, lastNumber() keeps its old value.
void InvoiceRegisterWindow::rememberLatestNumber()
{
    const std::vector<QVariantList> latest = mainDb().rows(
        QStringLiteral(
            "select top 1 inv_no from inv where comp = ? and inv_st like ? escape '!' and inv_type like ? escape '!' "
            "order by inv_dat desc, inv_no desc"),
        {main_comp, quelt::literalContainsPattern(directionBox()->currentText()),
         quelt::literalContainsPattern(kindBox()->currentText())});
    if (!latest.empty())
        lastNumber() = latest.front().value(0).toString();
}

void InvoiceRegisterWindow::newRowDefaults(qdb::Dataset &ds)
{
    // While loading, the latest number is read once before the loop and the pick list is refilled
    // once after it, instead of for every appended row.
    if (!m_loading)
        rememberLatestNumber();
    auto set = [&ds](const char *name, const QVariant &value) { ds.fieldByName(QLatin1String(name)).setValue(value); };
    set("comp", main_comp);
    set("inv_st", directionBox()->currentText());
    set("inv_sn", ++m_entryCounter);
    set("inv_no", numberAfter(lastNumber()));
    set("inv_amou", 0);
    set("inv_dat", today());
    if (!m_loading)
        refillCompanyPick();
}

// With withEmpty, a blank company is kept. The grid's pick list includes it, but the company box
// does not.
QStringList InvoiceRegisterWindow::issuingCompanies(bool withEmpty)
{
    QStringList names;
    for (const QVariantList &row : mainDb().rows(
             QStringLiteral("select distinct inv_comp from inv where comp = ? order by inv_comp"), {main_comp})) {
        const QString name = row.value(0).toString();
        if (withEmpty || !name.isEmpty())
            names << name;
    }
    return names;
}

void InvoiceRegisterWindow::refillCompanyPick()
{
    for (int c = 0; c < grid()->gridColumnCount(); ++c)
        if (grid()->gridColumn(c).fieldName == QLatin1String("inv_comp"))
            grid()->column(c).pickList = issuingCompanies(true);
}

bool InvoiceRegisterWindow::query()
{
    // Totals come from the run's result, worked out when the rows were read.
    if (!ReportWindow::query())
        return false;
    prepareFields();
    showTotals(result().totals);
    return true;
}

void InvoiceRegisterWindow::computeTotals()
{
    // Unlike query(), this sums the dataset as it now stands, including cached rows that are not
    // yet written.
    showTotals(quelt::invoiceTotals(invoices()));
}

void InvoiceRegisterWindow::showTotals(const QHash<QString, double> &totals)
{
    // Each total is cut to a whole number before it is shown.
    m_amountTotal->setText(QString::number(qint64(totals.value(QStringLiteral("amount")))));
    m_taxTotal->setText(QString::number(qint64(totals.value(QStringLiteral("tax")))));
    m_grandTotal->setText(QString::number(qint64(totals.value(QStringLiteral("total")))));
}

void InvoiceRegisterWindow::addRecord()
{
    if (!invoices().isActive())
        return;
    RecordWindow::addRecord();
    // If the base class did not put the dataset into insert state, the filter values are not
    // copied into the row.
    if (invoices().state() != qdb::DatasetState::Insert)
        return;
    invoices().fieldByName(QStringLiteral("inv_st")).setAsString(directionBox()->currentText());
    invoices().fieldByName(QStringLiteral("inv_comp")).setAsString(m_companyBox->currentText());
    invoices().fieldByName(QStringLiteral("inv_type")).setAsString(kindBox()->currentText());
}

void InvoiceRegisterWindow::save()
{
    if (!invoices().isActive())
        return;
    // A pending edit is posted first. If posting is refused, nothing is written.
    if (invoices().isEditing() && !invoices().post()) {
        updateActions();
        return;
    }
    // Rows without an invoice number are dropped before the batch is written.
    quelt::dropEmptyRows(invoices(), QStringLiteral("inv_no"));
    if (!invoices().updateBatch())
        saveFailed(invoices().lastError());
    updateActions();
    computeTotals();
    // The last row's number becomes the base for the next new row's number.
    invoices().last();
    if (!invoices().isEmpty())
        lastNumber() = invoices().fieldByName(QStringLiteral("inv_no")).asString();
}

void InvoiceRegisterWindow::deleteRecord()
{
    if (!invoices().isActive() || invoices().isEmpty())
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question))
        return;
    RecordWindow::deleteRecord();
    // With cached updates, the deletion is written at once instead of waiting for save().
    if (!invoices().updateBatch())
        saveFailed(invoices().lastError());
    computeTotals();
    updateActions();
}

void InvoiceRegisterWindow::updateActions()
{
    ReportWindow::updateActions();
    // The print button opens the invoice of the row's source document; a
    // row typed by hand has none.
    const bool browsing = invoices().isActive() && invoices().state() == qdb::DatasetState::Browse;
    // The print button is enabled only when no row is being edited or inserted, the current row
    // has a source document and the user has print rights.
    const bool hasSource =
        browsing && !invoices().isEmpty() && !invoices().fieldByName(QStringLiteral("inv_source")).asString().isEmpty();
    toolbar()->printButton()->setEnabled(hasSource && rights().print);
}

void InvoiceRegisterWindow::print()
{
    if (!invoices().isActive() || invoices().isEmpty())
        return;
    const QString source = invoices().fieldByName(QStringLiteral("inv_source")).asString();
    if (source.isEmpty())
        return;
    const QString direction = invoices().fieldByName(QStringLiteral("inv_st")).asString();
    // These texts are the stock_type values that loadFromDocuments filters on.
    const QString kind = direction == Received ? QStringLiteral("進貨") : QStringLiteral("銷貨");
    InvoiceDialog::issueFor(this, kind, source);
}

void InvoiceRegisterWindow::searchParty()
{
    if (!invoices().isActive())
        return;
    // The row must be in edit state before the picked party can be written into it.
    if (!invoices().isEditing() && !invoices().edit())
        return;
    // Issued invoices pick a customer ("C") and received ones a supplier ("S").
    const QString partyType = directionBox()->currentText() == Issued ? QStringLiteral("C") : QStringLiteral("S");
    const std::optional<PickedParty> party = PartyPicker::pick(this, partyType);
    if (!party)
        return;
    invoices().fieldByName(QStringLiteral("inv_cus")).setAsString(party->shortName);
    invoices().fieldByName(QStringLiteral("cus_no")).setAsString(party->number);
    const std::vector<QVariantList> rows =
        mainDb().rows(QStringLiteral("select cus_inv, cus_name from custom where cus_no = ? and comp = ?"),
                      {party->number, main_comp});
    // When the party has no custom row, the tax number and title are left as they were.
    if (!rows.empty()) {
        invoices().fieldByName(QStringLiteral("cus_inv")).setAsString(rows.front().value(0).toString());
        invoices().fieldByName(QStringLiteral("cus_title")).setAsString(rows.front().value(1).toString());
    }
}

void InvoiceRegisterWindow::checkDate(qui::MaskEdit *edit)
{
    // A blank date is allowed and means no bound. Any other text must be a valid register date, or
    // it is cleared and focus goes back to it.
    if (edit->isBlank() || quelt::isRegisterDate(edit->maskedText()))
        return;
    qui::messageBox(QStringLiteral("「%1」不是正確的日期，請重新輸入!").arg(edit->maskedText().trimmed()),
                    QStringLiteral("資料錯誤"), QMessageBox::Critical);
    edit->setMaskedText(QString());
    edit->setFocus();
}

void InvoiceRegisterWindow::loadFromDocuments()
{
    // The list is read again first, so the numbers already listed come from the current filter.
    query();
    const QString from = quelt::dateFromRegister(fromEdit()->maskedText());
    const QString to = quelt::dateFromRegister(toEdit()->maskedText());
    // An empty result means the shown date could not be converted, and nothing is loaded.
    if (from.isEmpty() || to.isEmpty()) {
        qui::messageBox(QStringLiteral("請輸入正確的起訖日期!"), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    QString sql = QStringLiteral(
        "select stock_no, stock_ip, stock_sname, stock_invdate, stock_ivno, stock_invtype1, stock_title, "
        "stock_invname, stock_sum, stock_text, stock_total, stock_cash1 from stock_m where comp = ? "
        "and stock_invdate >= ? and stock_invdate <= ? and stock_ivno <> '' and stock_ivno is not null "
        "and stock_invtype1 = ?");
    QVariantList params{main_comp, from, to, kindBox()->currentText()};
    const QString direction = directionBox()->currentText();
    // A direction that is neither text adds no stock_type condition, so sales and purchases are
    // both loaded.
    if (direction == Issued)
        sql += QStringLiteral(" and stock_type = '銷貨'");
    else if (direction == Received)
        sql += QStringLiteral(" and stock_type = '進貨'");
    sql += QStringLiteral(" order by stock_ivno asc");
    bool ok = false;
    const std::vector<QVariantList> documents = mainDb().rows(sql, params, &ok, qdb::Prepare::ForValues);
    if (!ok) {
        qui::showDataError(mainDb().lastError());
        return;
    }
    // Holds both listed numbers and numbers appended in this run, so a number repeated among the
    // documents is added once.
    QSet<QString> listed;
    for (int r = 1; r <= invoices().recordCount(); ++r)
        listed.insert(invoices().valueAt(r, QStringLiteral("inv_no")).toString());
    rememberLatestNumber();
    m_loading = true;
    invoices().disableControls();
    for (const QVariantList &doc : documents) {
        const QString number = doc.value(4).toString();
        if (listed.contains(number))
            continue;
        listed.insert(number);
        // Amounts are converted by the document's rate and rounded: a sum of 120 at a rate of 30.5
        // gives 3660.
        double rate = doc.value(11).toDouble();
        if (doc.value(11).isNull())
            rate = 1; // a document without a rate is in the company's currency
        // append runs newRowDefaults, which fills comp, inv_st, inv_sn and a number. The number is
        // then replaced by the document's number. If append fails, loading stops, and the rows
        // added so far stay.
        if (!invoices().append())
            break;
        // inv_amou is set before inv_tax and inv_total. Its change handler from prepareFields
        // works out a 5 % tax, and the two later values replace it with the document's own
        // converted figures.
        auto set = [this](const char *name, const QVariant &value) {
            invoices().fieldByName(QLatin1String(name)).setValue(value);
        };
        set("inv_comp", main_comp);
        set("inv_dat", quelt::registerDate(doc.value(3).toString()));
        set("inv_no", number);
        set("inv_source", doc.value(0));
        set("cus_no", doc.value(1));
        set("inv_cus", doc.value(2));
        set("inv_type", doc.value(5));
        set("cus_title", doc.value(6));
        set("cus_inv", doc.value(7));
        set("inv_amou", qint64(quelt::roundFmt(WholeNumber, doc.value(8).toDouble() * rate)));
        set("inv_tax", qint64(quelt::roundFmt(WholeNumber, doc.value(9).toDouble() * rate)));
        set("inv_total", qint64(quelt::roundFmt(WholeNumber, doc.value(10).toDouble() * rate)));
        // The posted rows stay in the cache until save() writes the batch.
        invoices().post();
    }
    // The flag and the controls are restored before the single pick list refill, totals and button
    // update.
    m_loading = false;
    invoices().enableControls();
    refillCompanyPick();
    computeTotals();
    updateActions();
}

QString InvoiceRegisterWindow::exportPath()
{
    return quelt::exportFilePath(QStringLiteral("發票明細.xls"));
}
