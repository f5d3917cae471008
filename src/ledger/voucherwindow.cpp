#include "ledger/voucherwindow.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "ledger/accountpicker.h"
#include "ledger/standardentrypicker.h"
#include "ledger/voucherentry.h"
#include "ledger/voucherlines.h"
#include "ledger/voucherprintdialog.h"
#include "ledger/vouchersearchdialog.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "platform/db/format.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(VoucherWindow, "fincF");

namespace {

qdb::Connection &db()
{
    return Connections::instance()->main;
}

const QString kTransferKind = QStringLiteral("轉帳傳票");
const QString kCashAccount = QStringLiteral("1101");

QString todayText()
{
    return qsys::dateText(qsys::today());
}

void lineError(const QString &text)
{
    qui::messageBox(text, quelt::kLineErrorCaption, QMessageBox::Critical);
}

QString field(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QString::fromLatin1(name)).asString();
}

} // namespace

VoucherWindow::VoucherWindow(QWidget *owner) : RecordWindow(owner), m_header(&db()), m_lines(&db()), m_currencies(&db())
{
    setObjectName(QStringLiteral("fincF"));
    setWindowTitle(QStringLiteral("會計傳票登錄"));
    m_header.setName(QStringLiteral("finm_adoq"));
    m_header.setCachedUpdates(true);
    m_lines.setName(QStringLiteral("find_adoq"));
    m_lines.setCachedUpdates(true);
    readCurrencies();
    m_departments = quelt::departmentNames(db());
    buildControls();
    setUpRules();
    watchForLeave(&m_header);
    watchForLeave(&m_lines);
    for (qdb::Dataset *ds : {&m_header, &m_lines})
        ds->addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
            if (change != qdb::DatasetChange::FieldChanged)
                updateActions();
        });

    const QString handed = main_stock_no;
    main_stock_no.clear();
    if (!handed.isEmpty() && showVoucher(handed))
        return;
    if (!handed.isEmpty()) {
        // A number that does not exist: the highest voucher, the opening one included.
        if (openHeader(QString(), {}, QStringLiteral("finm_no desc")))
            return;
    }
    showLatest();
}

void VoucherWindow::readCurrencies()
{
    m_currencies.setSql(QStringLiteral("select * from cuery where comp = ?"));
    m_currencies.setParams({main_comp});
    if (!m_currencies.open())
        quelt::dataError(m_currencies.lastError());
}

void VoucherWindow::buildControls()
{
    m_title = new QLabel(QStringLiteral("會計傳票登錄"), client());
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(qui::mingFont(20));
    m_title->setAutoFillBackground(true);
    qui::setBackground(m_title, main_title_color);

    m_dateField = new DateField(client());
    m_dateField->setObjectName(QStringLiteral("dateField"));
    m_dateField->setDataField(&m_header, QStringLiteral("finm_dat"));
    m_numberEdit = new qui::DBEdit(client());
    m_numberEdit->setObjectName(QStringLiteral("numberEdit"));
    m_numberEdit->setDataField(&m_header, QStringLiteral("finm_no"));
    m_browseButton = new QPushButton(QStringLiteral("瀏覽"), client());
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_currencyBox = new qui::DBComboBox(client());
    m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
    for (m_currencies.first(); !m_currencies.eof(); m_currencies.next())
        m_currencyBox->addItem(field(m_currencies, "cuery_no"));
    m_currencyBox->setDropDownList(true);
    m_currencyBox->setDataField(&m_header, QStringLiteral("finm_cur"));
    m_rateEdit = new qui::DBEdit(client());
    m_rateEdit->setObjectName(QStringLiteral("rateEdit"));
    m_rateEdit->setDataField(&m_header, QStringLiteral("finm_num"));
    m_rateEdit->setReadOnly(true);
    m_kindBox = new qui::DBComboBox(client());
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    m_kindBox->addItems(quelt::voucherKinds());
    m_kindBox->setDropDownList(true);
    m_kindBox->setDataField(&m_header, QStringLiteral("finm_type"));
    m_summaryEdit = new qui::DBEdit(client());
    m_summaryEdit->setObjectName(QStringLiteral("summaryEdit"));
    m_summaryEdit->setDataField(&m_header, QStringLiteral("finm_pre"));
    m_savedBy = new QLabel(client());
    m_approvedBy = new QLabel(client());
    m_standardEntryButton = new QPushButton(QStringLiteral("載入常用分錄"), client());
    m_standardEntryButton->setObjectName(QStringLiteral("standardEntryButton"));

    auto *head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("傳票日期"), client()), 0, 0);
    head->addWidget(m_dateField, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("傳票編號"), client()), 0, 2);
    head->addWidget(m_numberEdit, 0, 3);
    head->addWidget(m_browseButton, 0, 4);
    head->addWidget(new QLabel(QStringLiteral("幣別"), client()), 1, 0);
    head->addWidget(m_currencyBox, 1, 1);
    head->addWidget(m_rateEdit, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("傳票類別"), client()), 1, 3);
    head->addWidget(m_kindBox, 1, 4);
    head->addWidget(new QLabel(QStringLiteral("傳票摘要"), client()), 2, 0);
    head->addWidget(m_summaryEdit, 2, 1, 1, 4);
    head->addWidget(new QLabel(QStringLiteral("登錄人"), client()), 3, 0);
    head->addWidget(m_savedBy, 3, 1);
    head->addWidget(new QLabel(QStringLiteral("覆核人"), client()), 3, 2);
    head->addWidget(m_approvedBy, 3, 3);
    head->addWidget(m_standardEntryButton, 3, 4);

    m_pages = new QTabWidget(client());
    auto *linesPage = new QWidget(m_pages);
    m_pickAccountButton = new QPushButton(QStringLiteral("選擇科目"), linesPage);
    m_pickAccountButton->setObjectName(QStringLiteral("pickAccountButton"));
    m_addLineButton = new QPushButton(QStringLiteral("新增"), linesPage);
    m_addLineButton->setObjectName(QStringLiteral("addLineButton"));
    m_removeLineButton = new QPushButton(QStringLiteral("刪除"), linesPage);
    m_removeLineButton->setObjectName(QStringLiteral("removeLineButton"));
    m_lineGrid = new StripedGrid(linesPage);
    qui::DBGrid *grid = m_lineGrid->grid();
    grid->setObjectName(QStringLiteral("lineGrid"));
    m_lineGrid->editLines(QStringLiteral("find_acc"));
    qui::GridColumn sn(QStringLiteral("find_sn"), QStringLiteral("序"), 40);
    sn.readOnly = true;
    qui::GridColumn account(QStringLiteral("find_acc"), QStringLiteral("會計科目"), 90);
    account.button = true;
    qui::GridColumn name(QStringLiteral("find_name"), QStringLiteral("科目名稱"), 120);
    name.readOnly = true;
    qui::GridColumn party(QStringLiteral("find_obj"), QStringLiteral("對象編號"), 80);
    party.button = true;
    qui::GridColumn origin(QStringLiteral("find_orgn"), QStringLiteral("原始單號"), 90);
    origin.readOnly = true;
    grid->setColumns({sn,
                      account,
                      name,
                      {QStringLiteral("find_pre"), QStringLiteral("科目摘要"), 150},
                      {QStringLiteral("find_dec"), QStringLiteral("借方金額"), 90},
                      {QStringLiteral("find_cre"), QStringLiteral("貸方金額"), 90},
                      qui::GridColumn::picked(QStringLiteral("find_dep"), QStringLiteral("部門"), 80, m_departments),
                      qui::GridColumn::picked(QStringLiteral("find_obj1"), QStringLiteral("對象"), 60,
                                              {QStringLiteral("客戶"), QStringLiteral("廠商")}),
                      party,
                      origin});
    grid->setDataset(&m_lines);
    auto *lineButtons = new QHBoxLayout;
    lineButtons->addWidget(m_pickAccountButton);
    lineButtons->addWidget(m_addLineButton);
    lineButtons->addWidget(m_removeLineButton);
    lineButtons->addStretch(1);
    auto *linesLayout = new QVBoxLayout(linesPage);
    linesLayout->addLayout(lineButtons);
    linesLayout->addWidget(m_lineGrid, 1);
    m_pages->addTab(linesPage, QStringLiteral("分錄明細"));

    auto *memoPage = new QWidget(m_pages);
    auto *memoLayout = new QFormLayout(memoPage);
    for (int i = 1; i <= 3; ++i) {
        auto *memo = new qui::DBEdit(memoPage);
        memo->setObjectName(QStringLiteral("memo%1Edit").arg(i));
        memo->setDataField(&m_header, QStringLiteral("finm_memo%1").arg(i));
        memoLayout->addRow(QStringLiteral("備註%1").arg(i), memo);
    }
    m_pages->addTab(memoPage, QStringLiteral("備註說明"));

    m_totals = new VoucherTotalsBar(client());

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addLayout(head);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_totals);

    connect(m_browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_pickAccountButton, &QPushButton::clicked, this, [this] { pickAccountForLine(); });
    connect(m_addLineButton, &QPushButton::clicked, this, [this] { addLineWithAccount(); });
    connect(m_removeLineButton, &QPushButton::clicked, this, [this] { removeLine(); });
    connect(m_standardEntryButton, &QPushButton::clicked, this, [this] { loadStandardEntry(); });
    grid->onEditButtonClick = [this, grid](int column) {
        const QString name = grid->column(column).fieldName;
        if (name == QStringLiteral("find_acc"))
            pickAccountForLine();
        else if (name == QStringLiteral("find_obj"))
            pickParty();
    };
}

void VoucherWindow::setUpRules()
{
    m_dateField->onDateEntered = [this](const QString &, DateField::Entry) {
        if (isNewVoucher())
            numberNewVoucher();
    };
    // A number typed on a stored voucher jumps to that voucher (after the
    // edit's own handling); on a new voucher it is its number as typed.
    m_numberEdit->checkTyped = [this](const QString &typed) -> std::optional<QString> {
        const QString number = typed.trimmed();
        if (isNewVoucher())
            return number;
        const bool jump = number != quelt::kOpeningVoucherNumber && number != shownNumber();
        QMetaObject::invokeMethod(
            this,
            [this, number, jump] {
                if (jump) {
                    showVoucher(number);
                } else if (m_header.state() == qdb::DatasetState::Edit && !m_header.modified()) {
                    m_header.cancel(); // the typing changed nothing
                    updateActions();
                }
            },
            Qt::QueuedConnection);
        return std::nullopt;
    };
}

QString VoucherWindow::shownNumber() const
{
    return m_header.isActive() && !m_header.isEmpty() ? field(m_header, "finm_no") : QString();
}

bool VoucherWindow::isNewVoucher() const
{
    return m_header.state() == qdb::DatasetState::Insert;
}

bool VoucherWindow::openHeader(const QString &where, const QVariantList &values, const QString &order)
{
    m_lines.close();
    m_header.close();
    m_header.setSql(QStringLiteral("select top 1 * from fincm where comp = ?") + where + QStringLiteral(" order by ")
                    + order);
    m_header.setParams(QVariantList{main_comp} + values);
    if (!m_header.open()) {
        quelt::dataError(m_header.lastError());
        return false;
    }
    // The currency and kind rules act on a user's choice, not on a read.
    m_header.fieldByName(QStringLiteral("finm_cur")).onChange = [this](qdb::Field &f) {
        if (m_header.isEditing())
            applyCurrency(f.asString());
    };
    m_header.fieldByName(QStringLiteral("finm_type")).onChange = [this](qdb::Field &f) {
        if (m_header.isEditing() && !f.asString().isEmpty() && f.asString() != kTransferKind && appendLine())
            putAccountOnLine(kCashAccount);
    };
    readLines();
    return !m_header.isEmpty();
}

bool VoucherWindow::showVoucher(const QString &number)
{
    return openHeader(QStringLiteral(" and finm_no = ?"), {number}, QStringLiteral("finm_no"));
}

void VoucherWindow::showLatest()
{
    if (!openHeader(QStringLiteral(" and finm_no <> ?"), {quelt::kOpeningVoucherNumber},
                    QStringLiteral("finm_no desc")))
        startNewVoucher();
}

void VoucherWindow::readLines()
{
    m_lines.close();
    m_lines.setSql(QStringLiteral("select * from fincd where comp = ? and find_no = ? order by find_sn"));
    m_lines.setParams({main_comp, shownNumber()});
    if (!m_lines.open()) {
        quelt::dataError(m_lines.lastError());
        return;
    }
    m_lineCounter = quelt::highestLineNumber(m_lines);
    m_lines.onNewRecord = [this](qdb::Dataset &ds) {
        quelt::startVoucherLine(ds, m_header, shownNumber(), ++m_lineCounter);
    };
    m_lines.beforePost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("find_dec")).asDouble() > 0
            || ds.fieldByName(QStringLiteral("find_cre")).asDouble() > 0)
            return true;
        lineError(QStringLiteral("金額需大於0！"));
        return false;
    };
    m_lines.fieldByName(QStringLiteral("find_acc")).setEditMask(QStringLiteral("9999-999;0;_"));
    m_lines.fieldByName(QStringLiteral("find_acc")).onSetText = [this](qdb::Field &, const QString &text) {
        const QString code = quelt::typedAccountCode(text);
        const quelt::Result checked = quelt::checkLineAccount(db(), main_comp, code);
        if (!checked) {
            lineError(checked.message());
            return false;
        }
        putAccountOnLine(code);
        return true;
    };
    m_lines.fieldByName(QStringLiteral("find_dec")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeAmount(f, text, "find_cre");
    };
    m_lines.fieldByName(QStringLiteral("find_cre")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeAmount(f, text, "find_dec");
    };
    m_lines.fieldByName(QStringLiteral("find_dec")).onChange = [this](qdb::Field &) {
        setLocalAmount("find_dec", "find_tdec");
    };
    m_lines.fieldByName(QStringLiteral("find_cre")).onChange = [this](qdb::Field &) {
        setLocalAmount("find_cre", "find_tcre");
    };
    m_lines.fieldByName(QStringLiteral("find_obj")).onSetText = [this](qdb::Field &f, const QString &text) {
        if (field(m_lines, "find_obj1").isEmpty()) {
            quelt::dataError(QStringLiteral("請先選取對象！"));
            return false;
        }
        return f.setValue(text);
    };
    applyCurrency(QString());
    showTotals();
    updateActions();
}

void VoucherWindow::applyCurrency(const QString &code)
{
    const QString currency = code.isEmpty() && m_header.isActive() ? field(m_header, "finm_cur") : code;
    QString mask;
    if (m_currencies.locate(QStringLiteral("cuery_no"), {currency})) {
        mask = field(m_currencies, "cuery_for2");
        if (!code.isEmpty() && m_header.isEditing()) {
            m_header.fieldByName(QStringLiteral("finm_num"))
                .setValue(m_currencies.fieldByName(QStringLiteral("cuery_num")).value());
            m_header.fieldByName(QStringLiteral("finm_for")).setAsString(field(m_currencies, "cuery_for"));
        }
    }
    m_amountMask = mask;
    if (m_lines.isActive())
        for (const char *name : {"find_dec", "find_cre"})
            m_lines.fieldByName(QString::fromLatin1(name)).setDisplayFormat(mask);
    showTotals();
}

void VoucherWindow::showTotals()
{
    m_totals->showTotals(m_header, m_amountMask);
    if (!m_header.isActive() || m_header.isEmpty()) {
        m_savedBy->clear();
        m_approvedBy->clear();
        return;
    }
    m_savedBy->setText(field(m_header, "finm_save") + QLatin1Char(' ') + field(m_header, "finm_savetime"));
    m_approvedBy->setText(field(m_header, "finm_lock") + QLatin1Char(' ') + field(m_header, "finm_locktime"));
}

void VoucherWindow::addRecord()
{
    if (!isEdited())
        startNewVoucher();
}

void VoucherWindow::startNewVoucher()
{
    m_numberBeforeNew = shownNumber();
    openHeader(QStringLiteral(" and 1 = 0"), {}, QStringLiteral("finm_no"));
    if (!m_header.append())
        return;
    const QString today = todayText();
    m_header.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
    m_header.fieldByName(QStringLiteral("finm_user")).setAsString(main_user_no);
    m_header.fieldByName(QStringLiteral("finm_dat")).setAsString(today);
    m_header.fieldByName(QStringLiteral("finm_dat2")).setAsString(today);
    m_header.fieldByName(QStringLiteral("finm_type")).setAsString(kTransferKind);
    m_currencies.first();
    if (!m_currencies.isEmpty())
        m_header.fieldByName(QStringLiteral("finm_cur")).setAsString(field(m_currencies, "cuery_no"));
    numberNewVoucher();
    readLines();
    m_newVoucherValues.clear();
    for (int i = 0; i < m_header.fieldCount(); ++i)
        m_newVoucherValues << m_header.field(i).value();
    m_dateField->edit()->setFocus();
}

void VoucherWindow::numberNewVoucher()
{
    const auto next = quelt::nextVoucherNumber(db(), main_comp, field(m_header, "finm_dat"));
    if (!next) {
        quelt::dataError(next.message());
        return;
    }
    // The lines take the header's number when they are written.
    m_header.fieldByName(QStringLiteral("finm_no")).setAsString(*next);
}

bool VoucherWindow::appendLine()
{
    if (!m_lines.isActive())
        return false;
    if (!m_lines.finishEdit())
        return false; // the edited line was refused and told
    return m_lines.append();
}

void VoucherWindow::putAccountOnLine(const QString &code)
{
    quelt::putAccountOnLine(db(), m_lines, code);
}

bool VoucherWindow::typeAmount(qdb::Field &amount, const QString &text, const char *otherSide)
{
    const quelt::Expected<double> value = quelt::typedVoucherAmount(db(), m_lines, field(m_header, "finm_for"), text);
    if (!quelt::dataError(value.result()) || !amount.setAsDouble(*value))
        return false;
    m_lines.fieldByName(QString::fromLatin1(otherSide)).setAsDouble(0);
    return true;
}

void VoucherWindow::setLocalAmount(const char *amountField, const char *localField)
{
    const double amount = m_lines.fieldByName(QString::fromLatin1(amountField)).asDouble();
    const double rate = m_header.fieldByName(QStringLiteral("finm_num")).asDouble();
    m_lines.fieldByName(QString::fromLatin1(localField)).setAsDouble(quelt::localAmount(amount, rate));
}

quelt::Voucher VoucherWindow::voucherFromScreen() const
{
    quelt::Voucher v;
    const qdb::Dataset &h = m_header;
    v.comp = main_comp;
    v.number = field(h, "finm_no");
    v.date = field(h, "finm_dat");
    v.kind = field(h, "finm_type");
    v.currency = field(h, "finm_cur");
    v.rate = h.fieldByName(QStringLiteral("finm_num")).asDouble();
    v.pattern = field(h, "finm_for");
    v.summary = field(h, "finm_pre");
    v.enteredOn = field(h, "finm_dat2");
    v.user = field(h, "finm_user");
    v.memo1 = field(h, "finm_memo1");
    v.memo2 = field(h, "finm_memo2");
    v.memo3 = field(h, "finm_memo3");
    v.temp = field(h, "finm_temp");
    v.savedBy = field(h, "finm_save");
    v.savedOn = field(h, "finm_savetime");
    v.approvedBy = field(h, "finm_lock");
    v.approvedOn = field(h, "finm_locktime");
    auto &lines = const_cast<qdb::Dataset &>(m_lines);
    for (lines.first(); !lines.eof(); lines.next())
        v.lines.push_back(quelt::voucherLineOf(lines));
    return v;
}

void VoucherWindow::save()
{
    if (!m_header.isActive() || m_header.isEmpty() || !field(m_header, "finm_lock").isEmpty())
        return;
    if (field(m_header, "finm_type").isEmpty()) {
        quelt::dataError(QStringLiteral("請輸入傳票類別！"));
        m_kindBox->setFocus();
        return;
    }
    if (field(m_header, "finm_cur").isEmpty()) {
        quelt::dataError(QStringLiteral("請輸入傳票幣別！"));
        m_currencyBox->setFocus();
        return;
    }
    if (!m_lines.finishEdit())
        return;
    quelt::Voucher voucher = voucherFromScreen();
    if (!quelt::dataError(quelt::prepareEnteredVoucher(voucher)))
        return;
    quelt::VoucherWriter writer(db());
    bool renumbered = false;
    quelt::Result written;
    if (isNewVoucher()) {
        voucher.savedBy = main_user_name;
        voucher.savedOn = todayText();
        written = writer.addVoucher(voucher, &renumbered);
    } else {
        written = writer.replaceVoucher(voucher);
    }
    if (!quelt::dataError(written))
        return; // nothing written; the edits stay
    if (renumbered)
        qui::messageBox(QStringLiteral("單號重複自動續編!"), QStringLiteral("警告"), QMessageBox::Warning);
    showVoucher(voucher.number);
}

void VoucherWindow::deleteRecord()
{
    const QString number = shownNumber();
    if (number.isEmpty() || isNewVoucher() || !field(m_header, "finm_lock").isEmpty())
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    if (!quelt::dataError(quelt::VoucherWriter(db()).deleteVoucher(main_comp, number)))
        return;
    showLatest();
}

void VoucherWindow::cancelEdits()
{
    if (isNewVoucher()) {
        if (m_numberBeforeNew.isEmpty() || !showVoucher(m_numberBeforeNew))
            showLatest();
        return;
    }
    showVoucher(shownNumber());
}

void VoucherWindow::previousRecord()
{
    const QString number = shownNumber();
    if (!openHeader(QStringLiteral(" and finm_no < ?"), {number}, QStringLiteral("finm_no desc")))
        showVoucher(number);
}

void VoucherWindow::nextRecord()
{
    const QString number = shownNumber();
    if (!openHeader(QStringLiteral(" and finm_no > ?"), {number}, QStringLiteral("finm_no")))
        showVoucher(number);
}

void VoucherWindow::approve()
{
    writeApproval(main_user_name, todayText());
}

void VoucherWindow::withdrawApproval()
{
    writeApproval(QStringLiteral(""), QStringLiteral("")); // empty text, not null
}

void VoucherWindow::writeApproval(const QString &by, const QString &on)
{
    const QString number = shownNumber();
    if (number.isEmpty() || isNewVoucher())
        return;
    if (!quelt::dataError(quelt::VoucherWriter(db()).setApproval(main_comp, number, by, on)))
        return;
    showVoucher(number);
}

void VoucherWindow::print()
{
    VoucherPrintDialog::run(this, m_numberEdit->text().trimmed());
}

void VoucherWindow::browse()
{
    const std::optional<ChosenVoucher> chosen = VoucherSearchDialog::pick(this);
    if (chosen)
        showVoucher(chosen->number);
}

void VoucherWindow::pickAccountForLine()
{
    if (!m_lines.isActive())
        return;
    const std::optional<PickedAccount> picked = AccountPicker::pick(this);
    if (!picked || !picked->isAccount())
        return;
    if (m_lines.isEmpty() && !appendLine())
        return;
    putAccountOnLine(picked->code);
}

void VoucherWindow::addLineWithAccount()
{
    const std::optional<PickedAccount> picked = AccountPicker::pick(this);
    if (!picked || !picked->isAccount())
        return;
    if (appendLine())
        putAccountOnLine(picked->code);
}

void VoucherWindow::removeLine()
{
    if (!m_lines.isActive() || m_lines.isEmpty())
        return;
    if (m_lines.state() == qdb::DatasetState::Insert)
        m_lines.cancel();
    else
        m_lines.remove();
    updateActions();
}

void VoucherWindow::loadStandardEntry()
{
    const std::optional<ChosenStandardEntry> chosen = StandardEntryPicker::pickWithAmount(this, QStringLiteral("常用"));
    if (!chosen)
        return;
    const auto entry = quelt::readStandardEntry(db(), main_comp, QStringLiteral("常用"), chosen->number);
    if (!entry) {
        quelt::dataError(entry.message());
        return;
    }
    const double amount = quelt::typedNumber(chosen->amount);
    for (const quelt::StandardEntryLine &row : *entry) {
        if (!appendLine())
            return; // the line before was refused ("金額需大於0！")
        putAccountOnLine(row.account);
        const quelt::VoucherLine line = quelt::standardEntryVoucherLine(row, amount);
        m_lines.fieldByName(QStringLiteral("find_dec")).setAsDouble(line.debit);
        m_lines.fieldByName(QStringLiteral("find_cre")).setAsDouble(line.credit);
        m_lines.fieldByName(QStringLiteral("find_dep")).setAsString(line.department);
    }
}

void VoucherWindow::pickParty()
{
    if (!m_lines.isActive() || m_lines.isEmpty())
        return;
    const QString kind = field(m_lines, "find_obj1");
    if (kind.isEmpty()) {
        quelt::dataError(QStringLiteral("請先選取對象！"));
        return;
    }
    const std::optional<PickedParty> picked =
        PartyPicker::pick(this, kind == QStringLiteral("客戶") ? QStringLiteral("C") : QStringLiteral("S"));
    if (!picked)
        return;
    if (m_lines.isEditing() || m_lines.edit())
        m_lines.fieldByName(QStringLiteral("find_obj")).setAsString(picked->number);
}

bool VoucherWindow::isEdited() const
{
    const bool headerEdited = m_header.isActive() && m_header.isEditing();
    const bool linesEdited = m_lines.isActive() && (m_lines.isEditing() || m_lines.hasPendingChanges());
    return headerEdited || linesEdited;
}

bool VoucherWindow::untouchedNewVoucher() const
{
    if (!isNewVoucher() || m_newVoucherValues.size() != m_header.fieldCount() || !m_lines.isActive()
        || !m_lines.isEmpty())
        return false;
    for (int i = 0; i < m_header.fieldCount(); ++i)
        if (m_header.field(i).value() != m_newVoucherValues.at(i))
            return false;
    return true;
}

bool VoucherWindow::hasUnsavedChanges() const
{
    return isEdited() && !untouchedNewVoucher();
}

void VoucherWindow::updateActions()
{
    RecordToolbar *t = toolbar();
    if (!m_lineGrid)
        return;
    const bool editing = isEdited();
    const bool stored = !shownNumber().isEmpty() && !isNewVoucher();
    const bool approved = stored && !field(m_header, "finm_lock").isEmpty();
    const bool headerBrowsing = m_header.isActive() && m_header.state() == qdb::DatasetState::Browse;
    const quelt::Rights &r = rights();
    t->searchButton()->setEnabled(false);
    t->addButton()->setEnabled(!editing && r.add);
    t->deleteButton()->setEnabled(!editing && stored && !approved && r.remove);
    t->saveButton()->setEnabled(editing && !approved && r.save);
    t->cancelButton()->setEnabled(editing);
    t->printButton()->setEnabled(!editing && stored && r.print);
    t->previousButton()->setEnabled(!editing);
    t->nextButton()->setEnabled(!editing);
    t->approveButton()->setEnabled(headerBrowsing && stored && !approved && r.approve && !editing);
    t->withdrawButton()->setEnabled(headerBrowsing && approved && r.approve && !editing);
    t->reloadButton()->setEnabled(true);
    m_dateField->calendarButton()->setEnabled(isNewVoucher());
    m_browseButton->setEnabled(!editing);
}
