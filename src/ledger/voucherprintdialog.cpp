/*
 * Lists the main company's vouchers for printing and prints them with their lines and the company
 * row. The constructor builds the filters, opens the company row, runs search once, copies the
 * first listed voucher's currency into the currency box and reads the footer. search builds two
 * queries from the same conditions: the headers go into a cached dataset and their lines into
 * another, and removeCurrent drops rows only from the cached one. print reads the lines again,
 * reads the amount mask, loads the layout and binds the three datasets and a variable handler
 * before the preview. The footer row's id is kept from readFooter for saveFooter, so once a row
 * exists, saving updates it.
 */
#include "ledger/voucherprintdialog.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/printoutput.h"
#include "ledger/vouchersearchdialog.h"
#include "ledger/voucherwriter.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "platform/ui/waitcursor.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/titleclick.h"

namespace {

qdb::Connection &db()
{
    // Every query of the dialog goes through the main connection.
    return Connections::instance()->main;
}

const QString kFooterType = QStringLiteral("傳票");

QString programFolder()
{
    // Layouts are looked up under the program path, or under the current directory when that path
    // is empty.
    return main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
}

} // namespace

VoucherPrintDialog::VoucherPrintDialog(QWidget *owner, const QString &number)
    : QDialog(owner), m_vouchers(&db()), m_lines(&db()), m_company(&db())
{
    setObjectName(QStringLiteral("finc_repF"));
    setWindowTitle(QStringLiteral("傳票列印"));
    m_vouchers.setCachedUpdates(true); // a copy: never written

    m_title = new QLabel(QStringLiteral("傳票列印"), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(qui::mingFont(20));
    m_designFr3Button = new QPushButton(this);
    m_designFr3Button->setObjectName(QStringLiteral("designFr3Button"));
    m_designFr3Button->setFlat(true);
    m_designFr3Button->setFixedSize(16, 16);
    m_dates = new DateRangeField(DateRangeField::Rule::StartSetsEnd, this);
    m_dates->from()->setBlankAllowed(true);
    m_dates->to()->setBlankAllowed(true);
    // Both dates start empty, so the first search has no date condition.
    m_dates->setRange(QString(), QString());
    // The given number fills both bounds, so the first search lists that one voucher. An empty
    // number leaves the range open.
    m_numberFrom = new QLineEdit(number, this);
    m_numberFrom->setObjectName(QStringLiteral("numberFromEdit"));
    m_numberTo = new QLineEdit(number, this);
    m_numberTo->setObjectName(QStringLiteral("numberToEdit"));
    m_browseFrom = new QPushButton(QStringLiteral("瀏覽"), this);
    m_browseTo = new QPushButton(QStringLiteral("瀏覽"), this);
    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    // The empty first item means any kind, because search adds no condition for empty text.
    m_kindBox->addItem(QString());
    m_kindBox->addItems(quelt::voucherKinds());
    m_currencyBox = new QComboBox(this);
    m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
    // The box is editable so a currency outside the list can be typed; the empty first item means
    // any currency.
    m_currencyBox->setEditable(true);
    m_currencyBox->addItem(QString());
    if (const auto currencies = quelt::readRows(db(), QStringLiteral("select cuery_no from cuery where comp = ?"),
                                                {main_comp}, QStringLiteral("幣別讀取失敗!")))
        for (const QVariantList &row : *currencies)
            m_currencyBox->addItem(row.value(0).toString());
    m_footerEdit = new QPlainTextEdit(this);
    m_footerEdit->setObjectName(QStringLiteral("footerEdit"));
    m_footerEdit->setMaximumHeight(60);
    m_searchButton = new QPushButton(QStringLiteral("查詢"), this);
    m_removeButton = new QPushButton(QStringLiteral("刪除"), this);
    m_saveFooterButton = new QPushButton(QStringLiteral("儲存"), this);
    m_printButton = new QPushButton(QStringLiteral("列印"), this);
    m_leaveButton = new QPushButton(QStringLiteral("離開"), this);
    m_list = new StripedGrid(this);
    m_list->grid()->setColumns({{QStringLiteral("finm_no"), QStringLiteral("傳票編號"), 100},
                                {QStringLiteral("finm_dat"), QStringLiteral("傳票日期"), 80},
                                {QStringLiteral("finm_type"), QStringLiteral("傳票類別"), 80},
                                {QStringLiteral("finm_cur"), QStringLiteral("幣別"), 50},
                                {QStringLiteral("finm_deb"), QStringLiteral("傳票金額"), 90},
                                {QStringLiteral("finm_pre"), QStringLiteral("傳票摘要"), 200},
                                {QStringLiteral("finm_user"), QStringLiteral("登錄人"), 70}});
    m_list->grid()->setReadOnly(true);
    m_list->grid()->setDataset(&m_vouchers);

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("傳票日期"), this), 0, 0);
    filters->addWidget(m_dates->from(), 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("到"), this), 0, 2);
    filters->addWidget(m_dates->to(), 0, 3);
    filters->addWidget(new QLabel(QStringLiteral("傳票編號"), this), 1, 0);
    filters->addWidget(m_numberFrom, 1, 1);
    filters->addWidget(m_browseFrom, 1, 2);
    filters->addWidget(m_numberTo, 1, 3);
    filters->addWidget(m_browseTo, 1, 4);
    filters->addWidget(new QLabel(QStringLiteral("傳票類別"), this), 2, 0);
    filters->addWidget(m_kindBox, 2, 1);
    filters->addWidget(new QLabel(QStringLiteral("幣別"), this), 2, 2);
    filters->addWidget(m_currencyBox, 2, 3);
    filters->addWidget(new QLabel(QStringLiteral("表尾"), this), 3, 0);
    filters->addWidget(m_footerEdit, 3, 1, 1, 3);
    filters->addWidget(m_saveFooterButton, 3, 4);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_searchButton, m_removeButton, m_printButton, m_leaveButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(m_designFr3Button);
    layout->addLayout(top);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(m_list, 1);

    connect(m_searchButton, &QPushButton::clicked, this, [this] { search(); });
    connect(m_removeButton, &QPushButton::clicked, this, [this] { removeCurrent(); });
    connect(m_saveFooterButton, &QPushButton::clicked, this, [this] { saveFooter(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(m_leaveButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_browseFrom, &QPushButton::clicked, this, [this] {
        // A voucher picked for the lower bound also sets the upper bound, which narrows the range
        // to that voucher. The upper button moves only the upper bound.
        if (const auto chosen = VoucherSearchDialog::pick(this)) {
            m_numberFrom->setText(chosen->number);
            m_numberTo->setText(chosen->number);
        }
    });
    connect(m_browseTo, &QPushButton::clicked, this, [this] {
        if (const auto chosen = VoucherSearchDialog::pick(this))
            m_numberTo->setText(chosen->number);
    });
    // The title opens the .frf layout in the designer, the flat button beside it the .fr3 one.
    quelt::runOnTitleClick(m_title, [this] {
        qrep::openDesigner(QDir(programFolder()).filePath(QStringLiteral("rep/fincno.frf")), this);
    });
    connect(m_designFr3Button, &QPushButton::clicked, this,
            [this] { qrep::openDesigner(QDir(programFolder()).filePath(QStringLiteral("rep/fincno.fr3")), this); });

    m_company.setSql(QStringLiteral("select * from company where comp_name = ?"));
    m_company.setParams({main_comp});
    // A failure shows the error, but the dialog still opens and the company dataset is bound to
    // the print as it is.
    if (!m_company.open())
        quelt::dataError(m_company.lastError());
    search();
    // Only the box changes here. The list stays as it was searched, and the next search will
    // filter on this currency.
    if (m_vouchers.isActive() && !m_vouchers.isEmpty())
        m_currencyBox->setCurrentText(m_vouchers.fieldByName(QStringLiteral("finm_cur")).asString());
    readFooter();
}

void VoucherPrintDialog::run(QWidget *owner, const QString &number)
{
    VoucherPrintDialog dialog(owner, number);
    qui::execModal(dialog);
}

QString VoucherPrintDialog::layoutPath()
{
    // The .fr3 layout is used whenever its file exists.
    const QDir folder(programFolder());
    const QString fr3 = folder.filePath(QStringLiteral("rep/fincno.fr3"));
    return QFile::exists(fr3) ? fr3 : folder.filePath(QStringLiteral("rep/fincno.frf"));
}

void VoucherPrintDialog::search()
{
    QString conditions;
    QVariantList values{main_comp};
    // An empty value adds neither a condition nor a value, so the conditions and values stay in
    // step.
    const auto bound = [&](const QString &condition, const QString &value) {
        if (value.isEmpty())
            return;
        conditions += condition;
        values << value;
    };
    bound(QStringLiteral(" and finm_dat >= ?"), m_dates->dateFrom());
    bound(QStringLiteral(" and finm_dat <= ?"), m_dates->dateTo());
    bound(QStringLiteral(" and finm_no >= ?"), m_numberFrom->text().trimmed());
    bound(QStringLiteral(" and finm_no <= ?"), m_numberTo->text().trimmed());
    // The kind is taken as shown, so the empty first item adds no condition.
    bound(QStringLiteral(" and finm_type = ?"), m_kindBox->currentText());
    bound(QStringLiteral(" and finm_cur = ?"), m_currencyBox->currentText().trimmed());

    m_vouchers.close();
    // For example, numbers "A001" to "A005" give " and finm_no >= ? and finm_no <= ?" with values
    // {company, "A001", "A005"}.
    m_vouchers.setSql(QStringLiteral("select * from fincm where comp = ?") + conditions
                      + QStringLiteral(" order by finm_dat, finm_no"));
    m_vouchers.setParams(values);
    if (!m_vouchers.open())
        quelt::dataError(m_vouchers.lastError());
    // The lines of every listed voucher in one statement; the layout links
    // them to their voucher, so a voucher taken out of the list prints none.
    m_lines.close();
    // Seven-character accounts are shown split, so "1101001" appears as "1101-001"; other accounts
    // are shown as stored.
    m_lines.setSql(QStringLiteral("select fincd.*, case when length(find_acc) = 7 then substr(find_acc, 1, 4) || '-' "
                                  "|| substr(find_acc, 5, 3) else find_acc end as acc_shown from fincd "
                                  "where comp = ? and find_no in (select finm_no from fincm where comp = ?")
                   + conditions + QStringLiteral(") order by comp, find_no, find_sn"));
    // The lines' own company comes first, then the subquery's values. For the example above this
    // gives {company, company, "A001", "A005"}.
    m_lines.setParams(QVariantList{main_comp} + values);
    if (!m_lines.open())
        quelt::dataError(m_lines.lastError());
    // The buttons follow the result and are disabled when the query failed or found nothing.
    updateButtons();
}

void VoucherPrintDialog::updateButtons()
{
    const bool listed = m_vouchers.isActive() && !m_vouchers.isEmpty();
    m_printButton->setEnabled(listed);
    m_removeButton->setEnabled(listed);
}

void VoucherPrintDialog::removeCurrent()
{
    // remove works on the cached copy, so the stored voucher is untouched.
    if (m_vouchers.isActive() && !m_vouchers.isEmpty())
        m_vouchers.remove();
    updateButtons();
}

void VoucherPrintDialog::readFooter()
{
    const auto rows =
        quelt::readRows(db(),
                        QStringLiteral("select qrowid, rep_memo from report where comp = ? and rep_type = ? "
                                       "order by qrowid"),
                        {main_comp, kFooterType}, QStringLiteral("表尾讀取失敗!"));
    // With no footer row the edit stays empty and m_footerRow stays invalid, so the first save
    // inserts a row.
    if (!rows || rows->empty())
        return;
    // When several rows exist, only the first by qrowid is used.
    m_footerRow = rows->front().value(0);
    m_footerEdit->setPlainText(rows->front().value(1).toString());
}

void VoucherPrintDialog::saveFooter()
{
    const QString text = m_footerEdit->toPlainText();
    bool ok;
    if (m_footerRow.isValid()) {
        // Once a row is known, every later save updates that row.
        ok = db().exec(QStringLiteral("update report set rep_memo = ? where qrowid = ?"), {text, m_footerRow});
    } else {
        QVariant id;
        ok = db().insertReturningId(QStringLiteral("insert into report (comp, rep_no, rep_file, rep_type, rep_memo) "
                                                   "values (?, '', '', ?, ?)"),
                                    {main_comp, kFooterType, text}, QStringLiteral("qrowid"), &id);
        // The returned id is kept so the next save updates the row instead of inserting another.
        if (ok)
            m_footerRow = id;
    }
    if (!ok)
        quelt::dataError(db().lastError());
}

QVariant VoucherPrintDialog::reportValue(const QString &name) const
{
    // Names are matched without regard to case.
    const QString n = name.toLower();
    if (n == QLatin1String("rep_foot"))
        return m_footerEdit->toPlainText();
    if (n == QLatin1String("sfor1"))
        return m_amountMask;
    // Every other name is passed to numberMaskValue.
    return quelt::numberMaskValue(n);
}

void VoucherPrintDialog::print()
{
    // Printing needs a listed voucher, and the print button is disabled without one.
    if (!m_vouchers.isActive() || m_vouchers.isEmpty())
        return;
    {
        qui::WaitCursor wait;
        // The lines are queried again before each print, so they match what is stored at that
        // moment.
        if (!m_lines.requery()) {
            quelt::dataError(m_lines.lastError());
            return;
        }
        // Every amount prints with the mask of the current voucher's currency.
        const auto mask =
            quelt::readRows(db(), QStringLiteral("select cuery_for2 from cuery where comp = ? and cuery_no = ?"),
                            {main_comp, m_vouchers.fieldByName(QStringLiteral("finm_cur")).asString()},
                            QStringLiteral("幣別讀取失敗!"));
        // The mask is empty when the currency has no row or the read fails.
        m_amountMask = mask && !mask->empty() ? mask->front().value(0).toString() : QString();
        // Sources from an earlier print are cleared before the layout and datasets are bound
        // again.
        m_report.clearSources();
        if (!m_report.loadLayout(layoutPath())) {
            quelt::dataError(m_report.lastError());
            return;
        }
        // The layout reaches the headers, lines and company row through these three names.
        m_report.addDataset(QStringLiteral("frDBDataSet1"), &m_vouchers);
        m_report.addDataset(QStringLiteral("frDBDataSet2"), &m_lines);
        m_report.addDataset(QStringLiteral("frDBDataSet3"), &m_company);
        // Variables in the layout are resolved through reportValue while the report runs.
        m_report.setVariableHandler([this](const QString &name) { return reportValue(name); });
    }
    // The wait cursor's scope has already ended, so the normal cursor is back during the preview.
    m_report.showPreview(this);
    // The window bar is refreshed once the preview returns.
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}
