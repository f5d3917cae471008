/*
 * Maintains the invoice register, which is the current company's inv rows, in a grid filtered by
 * date range, invoice kind, direction and issuing company, with totals shown below. Edits are held
 * in the dataset's cache and written with updateBatch only on save or delete. New rows get
 * defaults from newRowDefaults: the next entry number from m_entryCounter and a proposed invoice
 * number following the one held in the class-wide lastNumber. loadFromDocuments appends invoices
 * found on stock_m documents in the date range, skipping numbers already listed. exportList writes
 * the grid to a spreadsheet, and print opens the invoice dialog for a row's source document.
 */
#include "output/invoiceregisterwindow.h"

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
#include "master/listrules.h"
#include "master/partypicker.h"
#include "output/invoicedates.h"
#include "output/invoicedialog.h"
#include "output/invoicerolls.h"
#include "platform/office/xlsxwriter.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(InvoiceRegisterWindow, "inv");

namespace {

const QString Issued = QStringLiteral("銷");
const QString Received = QStringLiteral("進");
// Pattern passed to roundFmt for every amount stored as a whole number.
const QString WholeNumber = QStringLiteral("%.0f");
constexpr double RegisterTaxRate = 0.05;   // uniform invoices: always 5 %
constexpr int ExportedColumns = 12;        // "進/銷" .. the entry number

// A register date built from the system date; the date filters and new rows both use it.
QString today()
{
    return quelt::registerDate(qsys::dateText(qsys::today()));
}

QString likeAnywhere(const QString &text)
{
    // Wraps text for LIKE, so 銷 becomes %銷%. The text is not escaped, so a % or _ inside it also
    // acts as a wildcard.
    return QLatin1Char('%') + text + QLatin1Char('%');
}

// The number after `last`: its two letters and its eight digits plus one;
// nothing unless it is ten characters with digits after the letters.
QString numberAfter(const QString &last)
{
    if (last.size() != 10)
        return {};
    // Takes the second entry of the run that invoiceRunNumbers builds from last with a count of
    // two; a nullopt gives an empty number.
    const std::optional<QStringList> next = quelt::invoiceRunNumbers(last, 2);
    return next ? next->at(1) : QString();
}

// The issuing-company box, whose list is read again each time it drops down.
class CompanyBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Set by build; when it is empty, the popup opens without a refresh.
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

} // namespace

InvoiceRegisterWindow::InvoiceRegisterWindow(QWidget *owner) : RecordWindow(owner), m_invoices(&mainDb())
{
    build();
    // The entry counter goes on from the highest entry of the opening filter.
    const std::vector<QVariantList> top = mainDb().rows(
        QStringLiteral("select top 1 inv_sn from inv where comp = ? and inv_st like ? and inv_type like ? "
                       "order by inv_sn desc"),
        {main_comp, likeAnywhere(m_directionBox->currentText()), likeAnywhere(m_kindBox->currentText())});
    // Read under the filter that build set up (issued, three-part). An empty result starts the
    // counter at 0, so the first new row gets 1.
    m_entryCounter = top.empty() ? 0 : top.front().value(0).toLongLong();
    m_toEdit->setMaskedText(today());
    // left(6) keeps the year and month of the masked date, so the range opens on day 01 of the
    // current month.
    m_fromEdit->setMaskedText(today().left(6) + QStringLiteral("/01"));
    const QStringList companies = issuingCompanies(false);
    m_companyBox->addItems(companies);
    // The list is ordered by name, so the last name is chosen. With no companies the text is
    // empty, and query then adds no company filter.
    m_companyBox->setCurrentText(companies.isEmpty() ? QString() : companies.last());
    refillCompanyPick();
    query();
    setPrimaryDataset(&m_invoices, grid(), CancelScope::AllPending);
    // The register has no search, review or reload of its own.
    for (QWidget *unused : std::initializer_list<QWidget *>{toolbar()->searchEdit(), toolbar()->searchButton(),
                                                            toolbar()->reloadButton()})
        unused->setEnabled(false);
}

QString &InvoiceRegisterWindow::lastNumber()
{
    // One number shared by every register window. newRowDefaults proposes the number after it, and
    // rememberLatestNumber and save overwrite it.
    static QString number;
    return number;
}

void InvoiceRegisterWindow::build()
{
    setObjectName(QStringLiteral("inv"));
    setWindowTitle(QStringLiteral("發票管理"));
    m_invoices.setName(QStringLiteral("inv_ADOQ"));
    // Cached updates keep inserts, edits and deletes in memory until updateBatch runs in save or
    // deleteRecord.
    m_invoices.setCachedUpdates(true);

    auto *title = new QLabel(QStringLiteral("發票管理"), client());
    title->setObjectName(QStringLiteral("title"));
    title->setFont(qui::mingFont(20));
    title->setStyleSheet(QStringLiteral("color: red"));

    const QString dateMask = QStringLiteral("!999/99/99;1;_");
    m_fromEdit = new qui::MaskEdit(dateMask, client());
    m_fromEdit->setObjectName(QStringLiteral("fromEdit"));
    m_toEdit = new qui::MaskEdit(dateMask, client());
    m_toEdit->setObjectName(QStringLiteral("toEdit"));
    m_fromCalendarButton = new QPushButton(QStringLiteral("日曆"), client());
    m_toCalendarButton = new QPushButton(QStringLiteral("日曆"), client());
    m_calendar = new qui::MonthCalendar(client());
    m_calendar->hide();
    m_kindBox = new QComboBox(client());
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    m_kindBox->addItems({quelt::InvoiceTwoPart, quelt::InvoiceThreePart});
    m_kindBox->setCurrentText(quelt::InvoiceThreePart);
    m_directionBox = new QComboBox(client());
    m_directionBox->setObjectName(QStringLiteral("directionBox"));
    m_directionBox->addItems({Received, Issued});
    m_directionBox->setCurrentText(Issued);
    auto *companyBox = new CompanyBox(client());
    // Rebuilds the list from the table each time it drops down and puts back the text that was
    // there, so a typed name survives the refresh.
    companyBox->beforePopup = [this] {
        const QString chosen = m_companyBox->currentText();
        m_companyBox->clear();
        m_companyBox->addItems(issuingCompanies(false));
        m_companyBox->setCurrentText(chosen);
    };
    m_companyBox = companyBox;
    m_companyBox->setObjectName(QStringLiteral("companyBox"));
    m_companyBox->setEditable(true);
    m_queryButton = new QPushButton(QStringLiteral("查詢"), client());
    m_amountTotal = new QLineEdit(client());
    m_taxTotal = new QLineEdit(client());
    m_grandTotal = new QLineEdit(client());
    for (QLineEdit *e : {m_amountTotal, m_taxTotal, m_grandTotal}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    m_exportButton = new QPushButton(QStringLiteral("匯出至Excel"), client());
    m_loadButton = new QPushButton(QStringLiteral("載入銷貨發票"), client());

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    qui::DBGrid *g = grid();
    g->setReadOnly(false);
    qui::GridColumn party(QStringLiteral("cus_no"), QStringLiteral("對象編號"), 90);
    // The cell button reaches searchParty through onEditButtonClick below.
    party.button = true;
    // Hidden columns still count in the grid's column list, which matters for the twelve columns
    // exportList takes.
    qui::GridColumn entry(QStringLiteral("inv_sn"), QStringLiteral("inv_sn"), 50);
    entry.visible = false;
    qui::GridColumn company(QStringLiteral("comp"), QStringLiteral("公司"), 80);
    company.visible = false;
    qui::GridColumn partyName(QStringLiteral("inv_cus"), QStringLiteral("客戶"), 80);
    partyName.visible = false;
    // The issuing-company column starts with an empty pick list; refillCompanyPick fills it from
    // the table.
    g->setColumns({qui::GridColumn::picked(QStringLiteral("inv_st"), QStringLiteral("進/銷"), 45, {Received, Issued}),
                   qui::GridColumn::picked(QStringLiteral("inv_type"), QStringLiteral("發票聯式"), 70,
                                           {quelt::InvoiceTwoPart, quelt::InvoiceThreePart}),
                   {QStringLiteral("inv_no"), QStringLiteral("發票號碼"), 100},
                   {QStringLiteral("inv_dat"), QStringLiteral("發票日期"), 80},
                   party,
                   {QStringLiteral("cus_inv"), QStringLiteral("統一編號"), 80},
                   {QStringLiteral("cus_title"), QStringLiteral("發票抬頭"), 150},
                   {QStringLiteral("inv_amou"), QStringLiteral("金額"), 80},
                   {QStringLiteral("inv_tax"), QStringLiteral("稅額"), 70},
                   {QStringLiteral("inv_total"), QStringLiteral("總額"), 80},
                   qui::GridColumn::picked(QStringLiteral("inv_comp"), QStringLiteral("發票公司"), 100, {}),
                   entry,
                   company,
                   partyName,
                   {QStringLiteral("inv_source"), QStringLiteral("來源單號"), 110}});
    g->setDataset(&m_invoices);
    quelt::addRowKeys(g);
    g->onEditButtonClick = [this](int column) {
        if (grid()->gridColumn(column).fieldName == QLatin1String("cus_no"))
            searchParty();
    };

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("日期"), client()));
    filters->addWidget(m_fromEdit);
    filters->addWidget(m_fromCalendarButton);
    filters->addWidget(new QLabel(QStringLiteral("到"), client()));
    filters->addWidget(m_toEdit);
    filters->addWidget(m_toCalendarButton);
    filters->addWidget(new QLabel(QStringLiteral("發票聯式"), client()));
    filters->addWidget(m_kindBox);
    filters->addWidget(new QLabel(QStringLiteral("發票類別"), client()));
    filters->addWidget(m_directionBox);
    filters->addWidget(new QLabel(QStringLiteral("發票公司"), client()));
    filters->addWidget(m_companyBox);
    filters->addWidget(m_queryButton);
    filters->addStretch();
    auto *totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("合計："), client()));
    totals->addWidget(new QLabel(QStringLiteral("金額"), client()));
    totals->addWidget(m_amountTotal);
    totals->addWidget(new QLabel(QStringLiteral("+ 稅額"), client()));
    totals->addWidget(m_taxTotal);
    totals->addWidget(new QLabel(QStringLiteral("= 總額"), client()));
    totals->addWidget(m_grandTotal);
    totals->addStretch();
    totals->addWidget(m_exportButton);
    totals->addWidget(m_loadButton);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addLayout(filters);
    layout->addWidget(m_list, 1);
    layout->addLayout(totals);
    qui::setBackground(title, main_title_color);

    // onNewRecord fills defaults for every new row, whether typed or loaded; afterScroll keeps the
    // print button in step with the current row.
    m_invoices.onNewRecord = [this](qdb::Dataset &ds) { newRowDefaults(ds); };
    m_invoices.afterScroll = [this](qdb::Dataset &) { updateActions(); };

    connect(m_queryButton, &QPushButton::clicked, this, [this] { query(); });
    // A change of kind or direction requeries at once, while the dates and company take effect
    // only through the query button.
    connect(m_kindBox, &QComboBox::currentTextChanged, this, [this] { query(); });
    connect(m_directionBox, &QComboBox::currentTextChanged, this, [this] { query(); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportList(); });
    connect(m_loadButton, &QPushButton::clicked, this, [this] { loadFromDocuments(); });
    connect(m_fromEdit, &QLineEdit::editingFinished, this, [this] { checkDate(m_fromEdit); });
    connect(m_toEdit, &QLineEdit::editingFinished, this, [this] { checkDate(m_toEdit); });
    connect(m_fromCalendarButton, &QPushButton::clicked, this,
            [this] { showCalendarFor(m_fromEdit, m_fromCalendarButton); });
    connect(m_toCalendarButton, &QPushButton::clicked, this,
            [this] { showCalendarFor(m_toEdit, m_toCalendarButton); });
    // The chosen date goes to whichever edit last opened the calendar.
    m_calendar->onDateChosen = [this](const QDate &, const QString &text) {
        if (m_calendarTarget)
            m_calendarTarget->setMaskedText(quelt::registerDate(text));
    };
}

void InvoiceRegisterWindow::prepareFields()
{
    // Fields exist only on an open dataset, so query calls this after each successful open.
    if (!m_invoices.isActive())
        return;
    m_invoices.fieldByName(QStringLiteral("inv_dat")).setEditMask(QStringLiteral("999/99/99;1;_"));
    // Changing the amount recomputes the tax at 5 % and the total. For example, 1234 gives 61.7
    // before roundFmt, and the total is the amount plus the rounded tax, truncated to a whole
    // number.
    m_invoices.fieldByName(QStringLiteral("inv_amou")).onChange = [](qdb::Field &f) {
        qdb::Dataset &ds = f.dataset();
        const double amount = f.asFloat();
        const double tax = quelt::roundFmt(WholeNumber, amount * RegisterTaxRate);
        ds.fieldByName(QStringLiteral("inv_tax")).setValue(qint64(tax));
        ds.fieldByName(QStringLiteral("inv_total")).setValue(qint64(amount + tax));
    };
}

void InvoiceRegisterWindow::rememberLatestNumber()
{
    // Finds the newest invoice by date, then by number, within the current direction and kind; if
    // none is found, lastNumber keeps its earlier value.
    const std::vector<QVariantList> latest = mainDb().rows(
        QStringLiteral("select top 1 inv_no from inv where comp = ? and inv_st like ? and inv_type like ? "
                       "order by inv_dat desc, inv_no desc"),
        {main_comp, likeAnywhere(m_directionBox->currentText()), likeAnywhere(m_kindBox->currentText())});
    if (!latest.empty())
        lastNumber() = latest.front().value(0).toString();
}

void InvoiceRegisterWindow::newRowDefaults(qdb::Dataset &ds)
{
    // While loadFromDocuments runs, m_loading skips the per-row lookup and the pick-list refill,
    // because that method does each once itself.
    if (!m_loading)
        rememberLatestNumber();
    // Each new row, loaded ones included, takes the next entry number and a proposed invoice
    // number; loadFromDocuments then overwrites inv_no with the document's number.
    auto set = [&ds](const char *name, const QVariant &value) { ds.fieldByName(QLatin1String(name)).setValue(value); };
    set("comp", main_comp);
    set("inv_st", m_directionBox->currentText());
    set("inv_sn", ++m_entryCounter);
    set("inv_no", numberAfter(lastNumber()));
    set("inv_amou", 0);
    set("inv_dat", today());
    if (!m_loading)
        refillCompanyPick();
}

// withEmpty keeps blank names. Rows named A, blank and B give only A and B for the filter box, but
// also the blank entry for the grid's pick list.
QStringList InvoiceRegisterWindow::issuingCompanies(bool withEmpty)
{
    QStringList names;
    for (const QVariantList &row :
         mainDb().rows(QStringLiteral("select distinct inv_comp from inv where comp = ? order by inv_comp"), {main_comp})) {
        const QString name = row.value(0).toString();
        if (withEmpty || !name.isEmpty())
            names << name;
    }
    return names;
}

void InvoiceRegisterWindow::refillCompanyPick()
{
    // Finds the column by field name, so its position in the column list can change.
    for (int c = 0; c < grid()->gridColumnCount(); ++c)
        if (grid()->gridColumn(c).fieldName == QLatin1String("inv_comp"))
            grid()->column(c).pickList = issuingCompanies(true);
}

void InvoiceRegisterWindow::query()
{
    // Each filter adds its clause and its parameter together, so placeholders and values stay in
    // the same order; a blank edit or empty box drops that clause.
    QString sql = QStringLiteral("select * from inv where comp = ?");
    QVariantList params{main_comp};
    if (!m_fromEdit->isBlank()) {
        sql += QStringLiteral(" and inv_dat >= ?");
        params << m_fromEdit->maskedText();
    }
    if (!m_toEdit->isBlank()) {
        sql += QStringLiteral(" and inv_dat <= ?");
        params << m_toEdit->maskedText();
    }
    const QString direction = m_directionBox->currentText();
    if (!direction.isEmpty()) {
        sql += QStringLiteral(" and inv_st like ?");
        params << likeAnywhere(direction);
    }
    if (!m_kindBox->currentText().isEmpty()) {
        sql += QStringLiteral(" and inv_type like ?");
        params << likeAnywhere(m_kindBox->currentText());
    }
    if (!m_companyBox->currentText().isEmpty()) {
        sql += QStringLiteral(" and inv_comp like ?");
        params << likeAnywhere(m_companyBox->currentText());
    }
    sql += QStringLiteral(" order by inv_dat asc, inv_no asc");
    m_invoices.close();
    m_invoices.setSql(sql);
    m_invoices.setParams(params);
    // If the open fails, the method stops and leaves totals and actions as they were.
    if (!qui::openOrReport(m_invoices))
        return;
    prepareFields();
    // Received invoices carry no buyer's number or title of ours.
    for (int c = 0; c < grid()->gridColumnCount(); ++c) {
        const QString field = grid()->gridColumn(c).fieldName;
        if (field == QLatin1String("cus_inv") || field == QLatin1String("cus_title"))
            grid()->setColumnHidden(c, direction == Received);
    }
    computeTotals();
    updateActions();
}

void InvoiceRegisterWindow::computeTotals()
{
    qint64 amount = 0, tax = 0, total = 0;
    // Sums every record of the dataset, so unsaved cached rows count too; a null amount adds 0
    // through toLongLong.
    for (int r = 1; r <= m_invoices.recordCount(); ++r) {
        amount += m_invoices.valueAt(r, QStringLiteral("inv_amou")).toLongLong();
        tax += m_invoices.valueAt(r, QStringLiteral("inv_tax")).toLongLong();
        total += m_invoices.valueAt(r, QStringLiteral("inv_total")).toLongLong();
    }
    m_amountTotal->setText(QString::number(amount));
    m_taxTotal->setText(QString::number(tax));
    m_grandTotal->setText(QString::number(total));
}

void InvoiceRegisterWindow::addRecord()
{
    if (!m_invoices.isActive())
        return;
    RecordWindow::addRecord();
    // Stops when the base window did not enter insert mode.
    if (m_invoices.state() != qdb::DatasetState::Insert)
        return;
    // The new row copies the current filter values, so it matches the filters on screen.
    m_invoices.fieldByName(QStringLiteral("inv_st")).setAsString(m_directionBox->currentText());
    m_invoices.fieldByName(QStringLiteral("inv_comp")).setAsString(m_companyBox->currentText());
    m_invoices.fieldByName(QStringLiteral("inv_type")).setAsString(m_kindBox->currentText());
}

void InvoiceRegisterWindow::save()
{
    if (!m_invoices.isActive())
        return;
    // A failed post ends the save before any batch write.
    if (m_invoices.isEditing() && !m_invoices.post()) {
        updateActions();
        return;
    }
    // Rows go through dropEmptyRows keyed on inv_no before updateBatch sends the cached changes.
    quelt::dropEmptyRows(m_invoices, QStringLiteral("inv_no"));
    if (!m_invoices.updateBatch())
        saveFailed(m_invoices.lastError());
    updateActions();
    computeTotals();
    // After the write, the last row's number becomes the base for the next proposed number.
    m_invoices.last();
    if (!m_invoices.isEmpty())
        lastNumber() = m_invoices.fieldByName(QStringLiteral("inv_no")).asString();
}

void InvoiceRegisterWindow::deleteRecord()
{
    if (!m_invoices.isActive() || m_invoices.isEmpty())
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question))
        return;
    // The delete is written at once with updateBatch instead of waiting for save.
    RecordWindow::deleteRecord();
    if (!m_invoices.updateBatch())
        saveFailed(m_invoices.lastError());
    computeTotals();
    updateActions();
}

void InvoiceRegisterWindow::updateActions()
{
    RecordWindow::updateActions();
    // The print button opens the invoice of the row's source document; a
    // row typed by hand has none.
    const bool browsing = m_invoices.isActive() && m_invoices.state() == qdb::DatasetState::Browse;
    // Print is enabled only for a browsed row that has a source number, and only with print
    // rights.
    const bool hasSource = browsing && !m_invoices.isEmpty()
                           && !m_invoices.fieldByName(QStringLiteral("inv_source")).asString().isEmpty();
    toolbar()->printButton()->setEnabled(hasSource && rights().print);
}

void InvoiceRegisterWindow::print()
{
    if (!m_invoices.isActive() || m_invoices.isEmpty())
        return;
    const QString source = m_invoices.fieldByName(QStringLiteral("inv_source")).asString();
    if (source.isEmpty())
        return;
    const QString direction = m_invoices.fieldByName(QStringLiteral("inv_st")).asString();
    // The direction picks the document kind passed to InvoiceDialog, matching the stock_type
    // values that loadFromDocuments reads.
    const QString kind = direction == Received ? QStringLiteral("進貨") : QStringLiteral("銷貨");
    InvoiceDialog::issueFor(this, kind, source);
}

void InvoiceRegisterWindow::searchParty()
{
    if (!m_invoices.isActive())
        return;
    // The row is put into edit first; if that fails, no picker opens.
    if (!m_invoices.isEditing() && !m_invoices.edit())
        return;
    // Issued invoices pick customers (C) and received ones pick suppliers (S).
    const QString partyType = m_directionBox->currentText() == Issued ? QStringLiteral("C") : QStringLiteral("S");
    const std::optional<PickedParty> party = PartyPicker::pick(this, partyType);
    if (!party)
        return;
    m_invoices.fieldByName(QStringLiteral("inv_cus")).setAsString(party->shortName);
    m_invoices.fieldByName(QStringLiteral("cus_no")).setAsString(party->number);
    const std::vector<QVariantList> rows = mainDb().rows(
        QStringLiteral("select cus_inv, cus_name from custom where cus_no = ? and comp = ?"),
        {party->number, main_comp});
    // The tax number and title come from the custom table; a party missing there leaves both
    // fields as they were.
    if (!rows.empty()) {
        m_invoices.fieldByName(QStringLiteral("cus_inv")).setAsString(rows.front().value(0).toString());
        m_invoices.fieldByName(QStringLiteral("cus_title")).setAsString(rows.front().value(1).toString());
    }
}

void InvoiceRegisterWindow::checkDate(qui::MaskEdit *edit)
{
    // A blank date is allowed; a wrong one is reported, cleared and refocused.
    if (edit->isBlank() || quelt::isRegisterDate(edit->maskedText()))
        return;
    qui::messageBox(QStringLiteral("「%1」不是正確的日期，請重新輸入!").arg(edit->maskedText().trimmed()),
                    QStringLiteral("資料錯誤"), QMessageBox::Critical);
    edit->setMaskedText(QString());
    edit->setFocus();
}

void InvoiceRegisterWindow::showCalendarFor(qui::MaskEdit *edit, QPushButton *button)
{
    m_calendarTarget = edit;
    // The masked date is converted to yyyy/MM/dd for QDate; text that does not convert gives an
    // invalid QDate.
    const QString date = quelt::dateFromRegister(edit->maskedText());
    m_calendar->showBeside(button, QDate::fromString(date, QStringLiteral("yyyy/MM/dd")));
}

void InvoiceRegisterWindow::loadFromDocuments()
{
    // Requeries first so the duplicate check below sees the stored rows under the current filters.
    query();
    const QString from = quelt::dateFromRegister(m_fromEdit->maskedText());
    const QString to = quelt::dateFromRegister(m_toEdit->maskedText());
    // Both dates are needed here, unlike query, which allows either to be blank.
    if (from.isEmpty() || to.isEmpty()) {
        qui::messageBox(QStringLiteral("請輸入正確的起訖日期!"), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    QString sql = QStringLiteral(
        "select stock_no, stock_ip, stock_sname, stock_invdate, stock_ivno, stock_invtype1, stock_title, "
        "stock_invname, stock_sum, stock_text, stock_total, stock_cash1 from stock_m where comp = ? "
        "and stock_invdate >= ? and stock_invdate <= ? and stock_ivno <> '' and stock_ivno is not null "
        "and stock_invtype1 = ?");
    // The kind must match exactly here, whereas query uses LIKE.
    QVariantList params{main_comp, from, to, m_kindBox->currentText()};
    const QString direction = m_directionBox->currentText();
    if (direction == Issued)
        sql += QStringLiteral(" and stock_type = '銷貨'");
    else if (direction == Received)
        sql += QStringLiteral(" and stock_type = '進貨'");
    sql += QStringLiteral(" order by stock_ivno asc");
    bool ok = false;
    const std::vector<QVariantList> documents = mainDb().rows(sql, params, &ok);
    if (!ok) {
        qui::showDataError(mainDb().lastError());
        return;
    }
    // Numbers already listed, and numbers added during this loop, are skipped, so no number is
    // appended twice.
    QSet<QString> listed;
    for (int r = 1; r <= m_invoices.recordCount(); ++r)
        listed.insert(m_invoices.valueAt(r, QStringLiteral("inv_no")).toString());
    // Read once before the loop, since newRowDefaults skips this while m_loading is set.
    rememberLatestNumber();
    m_loading = true;
    // Controls are switched off while rows go in and switched back on after the loop.
    m_invoices.disableControls();
    for (const QVariantList &doc : documents) {
        const QString number = doc.value(4).toString();
        if (listed.contains(number))
            continue;
        listed.insert(number);
        double rate = doc.value(11).toDouble();
        if (doc.value(11).isNull())
            rate = 1;   // a document without a rate is in the company's currency
        // A failed append ends the loop; rows already appended stay cached until save.
        if (!m_invoices.append())
            break;
        // Amounts are scaled by the rate and rounded to whole numbers; for example, a sum of 100.4
        // at rate 30 gives 3012 before rounding.
        auto set = [this](const char *name, const QVariant &value) {
            m_invoices.fieldByName(QLatin1String(name)).setValue(value);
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
        // Each row is posted to the cache only; nothing reaches the table until save.
        m_invoices.post();
    }
    m_loading = false;
    m_invoices.enableControls();
    refillCompanyPick();
    computeTotals();
    updateActions();
}

QString InvoiceRegisterWindow::exportPath()
{
    // Without an application path the current folder is used, and the file goes into its temp
    // subfolder.
    const QString folder = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    return QDir(folder).filePath(QStringLiteral("temp/") + qoffice::spreadsheetFileName(QStringLiteral("發票明細.xls")));
}

void InvoiceRegisterWindow::exportList()
{
    if (!m_invoices.isActive())
        return;
    QStringList titles, fields;
    // Takes the first twelve grid columns, hidden ones included. This ends at inv_sn and leaves
    // out comp, inv_cus and inv_source.
    for (int c = 0; c < grid()->gridColumnCount() && fields.size() < ExportedColumns; ++c) {
        titles << grid()->gridColumn(c).title;
        fields << grid()->gridColumn(c).fieldName;
    }
    QList<QStringList> rows;
    // All rows are written as text, cached ones included.
    for (int r = 1; r <= m_invoices.recordCount(); ++r) {
        QStringList row;
        for (const QString &f : fields)
            row << m_invoices.valueAt(r, f).toString();
        rows << row;
    }
    const QString path = exportPath();
    // Creates the temp folder if it is missing, since the export writes straight to the path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    setCursor(Qt::WaitCursor);
    const qoffice::Result result = qoffice::exportSheet(path, titles, rows, QStringLiteral("C:F"));
    unsetCursor();
    if (!result.ok) {
        qui::messageBox(result.error, QStringLiteral("資料輸出發送"), QMessageBox::Critical);
        return;
    }
    // Said only once the workbook is on disk.
    qui::messageBox(QStringLiteral("轉檔完成!"), QStringLiteral("資料輸出發送"), QMessageBox::Information);
    quelt::sysToolHooks().openDocument(path);
}
