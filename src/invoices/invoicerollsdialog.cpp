/*
 * Maintains a company's invoice number rolls in a modal dialog. build lays out the year, period
 * and kind boxes, the start and count edits, the buttons and a grid bound to the m_roll dataset.
 * openOn then fills the year list from inv_set and reads the roll for the requested year and
 * month. Each button handler either re-reads m_roll through readRoll or closes it, so the grid
 * shows the current year, period and kind or nothing at all. Generating and clearing go through
 * the quelt invoice functions on the main connection, while voiding edits the current grid row
 * directly.
 */
#include "invoices/invoicerollsdialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "invoices/invoicedates.h"
#include "invoices/invoicerolls.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"

// Year and month last passed to editRolls, read by the owner-only constructor; before the first
// call both are empty, and the period box then keeps its first entry unless month 0 has a period
// name.
QString inv_rep_year;
QString inv_rep_month;

QUELT_REGISTER_WINDOW(InvoiceRollsDialog, "inv_set");

namespace {

// Shared by openOn and listRoll, and shown only after a read that opened with no rows.
const QString NoRoll = QStringLiteral("此月份尚未產生發票，請先設定發票!");

} // namespace

// build must run first because openOn fills the widgets it creates; m_roll is bound to the main
// connection before either runs.
InvoiceRollsDialog::InvoiceRollsDialog(const QString &year, const QString &month, QWidget *owner, bool sayEmptyRoll)
    : QDialog(owner), m_roll(&mainDb())
{
    build();
    openOn(year, month, sayEmptyRoll);
}

InvoiceRollsDialog::InvoiceRollsDialog(QWidget *owner) : InvoiceRollsDialog(inv_rep_year, inv_rep_month, owner) {}

// The year and month are stored before the dialog is made, so a later dialog opened by the
// owner-only constructor starts on the same period; this dialog lives only for the modal run.
void InvoiceRollsDialog::editRolls(QWidget *owner, const QString &year, const QString &month, bool sayEmptyRoll)
{
    inv_rep_year = year;
    inv_rep_month = month;
    InvoiceRollsDialog dialog(year, month, owner, sayEmptyRoll);
    qui::execModal(dialog);
}

void InvoiceRollsDialog::build()
{
    setObjectName(QStringLiteral("inv_set"));
    setWindowTitle(QStringLiteral("發票設定"));
    m_roll.setName(QStringLiteral("inv_setQuery"));
    m_roll.setCachedUpdates(false); // each change is written as it is made
    // New rows take the current company, matching the comp condition readRoll filters on.
    m_roll.onNewRecord = [](qdb::Dataset &ds) { ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp); };

    auto *title = new QLabel(QStringLiteral("可用發票設定"), this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(qui::mingFont(20));
    title->setStyleSheet(QStringLiteral("color: red"));

    m_yearBox = new QComboBox(this);
    m_yearBox->setObjectName(QStringLiteral("yearBox"));
    m_yearBox->setEditable(true);
    m_periodBox = new QComboBox(this);
    m_periodBox->setObjectName(QStringLiteral("periodBox"));
    m_periodBox->addItems(quelt::invoicePeriodNames());
    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    m_kindBox->addItems({quelt::InvoiceTwoPart, quelt::InvoiceThreePart});
    // The three-part kind is the starting kind, and openOn sets it again.
    m_kindBox->setCurrentText(quelt::InvoiceThreePart);
    m_startEdit = new QLineEdit(this);
    m_startEdit->setObjectName(QStringLiteral("startEdit"));
    // 50 is only a starting count; generate reads whatever is in the box.
    m_countEdit = new QLineEdit(QStringLiteral("50"), this);
    m_countEdit->setObjectName(QStringLiteral("countEdit"));

    m_generateButton = new QPushButton(QStringLiteral("產生發票"), this);
    m_listButton = new QPushButton(QStringLiteral("發票查詢"), this);
    m_clearButton = new QPushButton(QStringLiteral("清除發票"), this);
    m_voidButton = new QPushButton(QStringLiteral("發票作廢"), this);
    m_closeButton = new QPushButton(QStringLiteral("離開"), this);
    // With auto-default off, pressing Enter in an edit clicks none of these buttons.
    for (QPushButton *b : {m_generateButton, m_listButton, m_clearButton, m_voidButton, m_closeButton})
        b->setAutoDefault(false);

    auto *list = new StripedGrid(this);
    m_grid = list->grid();
    m_grid->setColumns({{QStringLiteral("inv_type"), QStringLiteral("類別"), 70},
                        {QStringLiteral("stock_type"), QStringLiteral("單據類別"), 80},
                        {QStringLiteral("inv_year"), QStringLiteral("年份"), 50},
                        {QStringLiteral("inv_mon"), QStringLiteral("月份"), 50},
                        {QStringLiteral("inv_date"), QStringLiteral("發票日期"), 90},
                        {QStringLiteral("inv_no"), QStringLiteral("發票編號"), 120},
                        {QStringLiteral("inv_memo"), QStringLiteral("備註"), 130}});
    m_grid->setDataset(&m_roll);

    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("發票年份"), this), 0, 0);
    fields->addWidget(m_yearBox, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("發票月份"), this), 0, 2);
    fields->addWidget(m_periodBox, 0, 3);
    fields->addWidget(m_kindBox, 0, 4);
    fields->addWidget(new QLabel(QStringLiteral("起始號碼"), this), 1, 0);
    fields->addWidget(m_startEdit, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("發票張數"), this), 1, 2);
    fields->addWidget(m_countEdit, 1, 3);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_generateButton, m_listButton, m_clearButton, m_voidButton, m_closeButton})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(list, 1);
    // Wide enough for every column, the whole invoice number included.
    resize(760, 480);
    qui::setBackground(this, 0xF0CAA6);

    connect(m_generateButton, &QPushButton::clicked, this, [this] { generate(); });
    connect(m_listButton, &QPushButton::clicked, this, [this] { listRoll(); });
    connect(m_clearButton, &QPushButton::clicked, this, [this] { clearPeriod(); });
    connect(m_voidButton, &QPushButton::clicked, this, [this] { voidNumber(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { accept(); });
    // A new period closes the list until it is read again.
    connect(m_periodBox, &QComboBox::currentIndexChanged, this, [this] { m_roll.close(); });
}

void InvoiceRollsDialog::openOn(const QString &year, const QString &month, bool sayEmptyRoll)
{
    // The year box is editable, so setEditText can show a year that has no rows yet and so is not
    // in this list.
    const std::vector<QVariantList> years =
        mainDb().rows(QStringLiteral("select distinct inv_year from inv_set where comp = ?"), {main_comp});
    for (const QVariantList &row : years)
        m_yearBox->addItem(row.value(0).toString());
    m_yearBox->setEditText(year);
    // Months are converted with toInt, so "01" and "1" both give 1; a month with no period name
    // leaves the current period unchanged.
    const QString name = quelt::invoicePeriodName(month.toInt());
    {
        // Blocking signals keeps the period handler from closing m_roll while the dialog is being
        // set up.
        const QSignalBlocker quiet(m_periodBox);
        if (!name.isEmpty())
            m_periodBox->setCurrentText(name);
    }
    m_kindBox->setCurrentText(quelt::InvoiceThreePart);
    readRoll();
    // The isActive check keeps the empty-roll warning from following a read that did not open.
    if (m_roll.isActive() && m_roll.isEmpty()) {
        if (sayEmptyRoll)
            warn(NoRoll, m_startEdit);
        else
            m_startEdit->setFocus();
    }
}

QString InvoiceRollsDialog::period() const
{
    // inv_mon is stored and queried as these two characters, so each period name must begin with
    // its two-character code.
    return m_periodBox->currentText().left(2);
}

bool InvoiceRollsDialog::readRoll()
{
    m_roll.close();
    m_roll.setSql(QStringLiteral("select * from inv_set where inv_year = ? and inv_mon = ? and comp = ? "
                                 "and inv_type = ? order by inv_no"));
    // Values follow the placeholders in order: year, period, company, kind.
    m_roll.setParams({m_yearBox->currentText(), period(), main_comp, m_kindBox->currentText()});
    // True only when the dataset opened; callers use it before moving to the first row or testing
    // for emptiness.
    return qui::openOrReport(m_roll);
}

void InvoiceRollsDialog::warn(const QString &text, QWidget *focus)
{
    qui::messageBox(text, QStringLiteral("注意"), QMessageBox::Warning);
    // focus may be null, as clearPeriod passes, and then focus stays where it was.
    if (focus)
        focus->setFocus();
}

void InvoiceRollsDialog::generate()
{
    // Fields are checked top to bottom, and the first empty one is warned about and focused;
    // return warn(...) works because both are void.
    if (m_yearBox->currentText().isEmpty())
        return warn(QStringLiteral("請選擇發票年份!"), m_yearBox);
    if (m_periodBox->currentText().isEmpty())
        return warn(QStringLiteral("請選擇發票月份!"), m_periodBox);
    if (m_startEdit->text().isEmpty())
        return warn(QStringLiteral("請輸入起始號碼!"), m_startEdit);
    if (m_countEdit->text().isEmpty())
        return warn(QStringLiteral("請輸入發票張數!"), m_countEdit);
    bool countOk = false;
    // Trimmed before parsing, so " 12 " gives 12 and "12a" fails; zero or a negative count passes
    // here to generateInvoiceRun.
    const int count = m_countEdit->text().trimmed().toInt(&countOk);
    if (!countOk) {
        qui::messageBox(QStringLiteral("「%1」不是正確的數字，請重新輸入!").arg(m_countEdit->text().trimmed()),
                        QStringLiteral("資料錯誤"), QMessageBox::Critical);
        m_countEdit->setFocus();
        return;
    }
    const quelt::InvoiceRoll roll{main_comp, m_kindBox->currentText(), m_yearBox->currentText(), period()};
    const quelt::Result generated = quelt::generateInvoiceRun(mainDb(), roll, m_startEdit->text(), count);
    // The roll is re-read even on failure, so the grid matches what is stored before the message
    // appears.
    if (!generated) {
        readRoll();
        return warn(generated.message(), m_startEdit);
    }
    // After a successful run the roll is re-read and the cursor moves to its first number.
    if (readRoll())
        m_roll.first();
}

void InvoiceRollsDialog::listRoll()
{
    if (readRoll() && m_roll.isEmpty())
        warn(NoRoll, m_startEdit);
}

void InvoiceRollsDialog::clearPeriod()
{
    // Only company, year and period are passed, so the kind box plays no part in what is cleared.
    const quelt::Result cleared = quelt::clearInvoicePeriod(mainDb(), main_comp, m_yearBox->currentText(), period());
    if (!cleared) {
        warn(cleared.message(), nullptr);
        return;
    }
    // Closing m_roll empties the grid rather than leaving deleted rows on show.
    m_roll.close();
}

void InvoiceRollsDialog::voidNumber()
{
    // Voiding needs an open roll with a current row.
    if (!m_roll.isActive() || m_roll.isEmpty())
        return;
    if (!m_roll.edit())
        return;
    // The current grid row is marked; with cached updates off, post writes it at once, and a
    // failed post is shown through showDataError.
    m_roll.fieldByName(QStringLiteral("inv_memo")).setAsString(quelt::InvoiceVoided);
    if (!m_roll.post())
        qui::showDataError(m_roll.lastError());
}
