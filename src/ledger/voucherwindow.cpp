/*
 * Voucher entry window that edits one voucher header and its lines through a session, which opens,
 * browses, numbers, saves and approves vouchers while the widgets stay bound to the session's
 * datasets. The constructor shows the number handed in main_stock_no. If that number is not found
 * it falls back to the highest voucher, otherwise to the latest one, and otherwise it starts a new
 * voucher. Each time a voucher is shown, setUpHeader() and setUpLines() attach the field handlers
 * again: a currency change fills the rate and amount format, a kind change adds a cash line, and a
 * typed amount empties the other side and sets the local amount. writeRecord() checks the kind and
 * currency, finishes the line edit, saves and warns when the number was changed.
 */
#include "ledger/voucherwindow.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QMetaObject>

#include "common/globals.h"
#include "common/numfmt.h"
#include "ledger/standardentrypicker.h"
#include "ledger/voucherentry.h"
#include "ledger/voucherlines.h"
#include "ledger/voucherprintdialog.h"
#include "ledger/vouchersearchdialog.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(VoucherWindow, "fincF");

namespace {

qdb::Connection &db()
{
    return Connections::instance()->main;
}

// The kind given to every new voucher. Any other non-empty kind chosen while editing adds a line
// on kCashAccount.
const QString kTransferKind = QStringLiteral("轉帳傳票");
const QString kCashAccount = QStringLiteral("1101");

QString todayText()
{
    return qsys::dateText(qsys::today());
}

// The text of column name on the current row of ds.
QString field(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QString::fromLatin1(name)).asString();
}

} // namespace

// The currencies are read before buildControls() because the currency box is filled from them.
// main_stock_no is cleared right after it is read, so the next window opened does not show the
// same voucher again.
VoucherWindow::VoucherWindow(QWidget *owner)
    : VoucherEditorWindow(QStringLiteral("fincF"), QStringLiteral("會計傳票登錄"), owner), m_session(db(), main_comp),
      m_currencies(&db())
{
    bindRecord(m_session.header(), m_session.lines());
    readCurrencies();
    m_departments = quelt::departmentNames(db());
    buildControls();
    setUpRules();

    const QString handed = main_stock_no;
    main_stock_no.clear();
    if (!handed.isEmpty() && showVoucher(handed))
        return;
    // A number that does not exist: the highest voucher, the opening one included.
    if (!handed.isEmpty() && shown(m_session.openHighest()))
        return;
    // This is reached when nothing was handed in or both lookups found nothing; showDefault()
    // opens the latest voucher or starts a new one.
    showDefault();
}

// Reads the company's currencies into m_currencies, which applyCurrency() and startNewVoucher()
// search later. If the read fails the error is shown and the list stays empty.
void VoucherWindow::readCurrencies()
{
    m_currencies.setSql(QStringLiteral("select * from cuery where comp = ?"));
    m_currencies.setParams({main_comp});
    if (!m_currencies.open())
        quelt::dataError(m_currencies.lastError());
}

void VoucherWindow::buildControls()
{
    m_dateField = makeDateField(QStringLiteral("finm_dat"));
    m_numberEdit = new qui::DBEdit(client());
    m_numberEdit->setObjectName(QStringLiteral("numberEdit"));
    m_numberEdit->setDataField(&header(), QStringLiteral("finm_no"));
    m_browseButton = makeButton(QStringLiteral("瀏覽"), QStringLiteral("browseButton"), client());
    m_currencyBox = new qui::DBComboBox(client());
    m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
    // The box lists currencies in dataset order. The first one is also what startNewVoucher()
    // gives a new voucher.
    for (m_currencies.first(); !m_currencies.eof(); m_currencies.next())
        m_currencyBox->addItem(field(m_currencies, "cuery_no"));
    m_currencyBox->setDropDownList(true);
    m_currencyBox->setDataField(&header(), QStringLiteral("finm_cur"));
    m_rateEdit = new qui::DBEdit(client());
    m_rateEdit->setObjectName(QStringLiteral("rateEdit"));
    m_rateEdit->setDataField(&header(), QStringLiteral("finm_num"));
    // The rate is never typed; applyCurrency() copies it from the chosen currency.
    m_rateEdit->setReadOnly(true);
    m_kindBox = new qui::DBComboBox(client());
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    m_kindBox->addItems(quelt::voucherKinds());
    m_kindBox->setDropDownList(true);
    m_kindBox->setDataField(&header(), QStringLiteral("finm_type"));
    m_summaryEdit = new qui::DBEdit(client());
    m_summaryEdit->setObjectName(QStringLiteral("summaryEdit"));
    m_summaryEdit->setDataField(&header(), QStringLiteral("finm_pre"));
    m_savedBy = new QLabel(client());
    m_approvedBy = new QLabel(client());
    m_standardEntryButton = makeButton(QStringLiteral("載入常用分錄"), QStringLiteral("standardEntryButton"), client());

    QGridLayout *head = headerLayout();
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
    m_pickAccountButton = makeButton(QStringLiteral("選擇科目"), QStringLiteral("pickAccountButton"), client());
    qui::GridColumn sn(QStringLiteral("find_sn"), QStringLiteral("序"), 40);
    sn.readOnly = true;
    qui::GridColumn party(QStringLiteral("find_obj"), QStringLiteral("對象編號"), 80);
    party.button = true;
    qui::GridColumn origin(QStringLiteral("find_orgn"), QStringLiteral("原始單號"), 90);
    origin.readOnly = true;
    std::vector<qui::GridColumn> columns{sn};
    for (const qui::GridColumn &c : accountColumns(QStringLiteral("find_acc"), QStringLiteral("find_name"), 120))
        columns.push_back(c);
    columns.insert(columns.end(),
                   {{QStringLiteral("find_pre"), QStringLiteral("科目摘要"), 150},
                    {QStringLiteral("find_dec"), QStringLiteral("借方金額"), 90},
                    {QStringLiteral("find_cre"), QStringLiteral("貸方金額"), 90},
                    qui::GridColumn::picked(QStringLiteral("find_dep"), QStringLiteral("部門"), 80, m_departments),
                    qui::GridColumn::picked(QStringLiteral("find_obj1"), QStringLiteral("對象"), 60,
                                            {QStringLiteral("客戶"), QStringLiteral("廠商")}),
                    party,
                    origin});
    // The grid calls this for a button column. Only the party number column acts, by opening the
    // party picker.
    makeLineGrid(client(), QStringLiteral("find_acc"), columns, [this](const QString &field) {
        if (field == QStringLiteral("find_obj"))
            pickParty();
    });
    addLinesPage(m_pages, {m_pickAccountButton});

    auto *memoPage = new QWidget(m_pages);
    auto *memoLayout = new QFormLayout(memoPage);
    // Three memo edits, bound to finm_memo1 to finm_memo3, fill the second tab.
    for (int i = 1; i <= 3; ++i) {
        auto *memo = new qui::DBEdit(memoPage);
        memo->setObjectName(QStringLiteral("memo%1Edit").arg(i));
        memo->setDataField(&header(), QStringLiteral("finm_memo%1").arg(i));
        memoLayout->addRow(QStringLiteral("備註%1").arg(i), memo);
    }
    m_pages->addTab(memoPage, QStringLiteral("備註說明"));
    frameLayout()->addWidget(m_pages, 1);
    addTotalsFooter();

    connect(m_browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_pickAccountButton, &QPushButton::clicked, this, [this] { pickAccountForLine(); });
    connect(m_standardEntryButton, &QPushButton::clicked, this, [this] { loadStandardEntry(); });
}

void VoucherWindow::setUpRules()
{
    // While the voucher is new, each date entered renumbers it through the session.
    m_dateField->onDateEntered = [this](const QString &, DateField::Entry) {
        if (isNewRecord())
            numberNewVoucher();
    };
    // A number typed on a stored voucher jumps to that voucher (after the
    // edit's own handling); on a new voucher it is its number as typed.
    m_numberEdit->checkTyped = [this](const QString &typed) -> std::optional<QString> {
        // On a new voucher the trimmed text becomes its number. On a stored voucher nothing is
        // returned here, and the queued call runs after the edit's handling. It jumps to the typed
        // voucher unless the text is the opening voucher number or the shown one. Otherwise, if
        // the typing put the header into Edit without changing any field, that edit is cancelled.
        const QString number = typed.trimmed();
        if (isNewRecord())
            return number;
        const bool jump = number != quelt::kOpeningVoucherNumber && number != shownNumber();
        QMetaObject::invokeMethod(
            this,
            [this, number, jump] {
                if (jump) {
                    showVoucher(number);
                } else if (header().state() == qdb::DatasetState::Edit && !header().modified()) {
                    header().cancel(); // the typing changed nothing
                    updateActions();
                }
            },
            Qt::QueuedConnection);
        return std::nullopt;
    };
}

QString VoucherWindow::shownNumber() const
{
    return m_session.shownNumber();
}

// A voucher counts as approved as soon as finm_lock holds any text.
bool VoucherWindow::isApproved() const
{
    return !m_session.headerText("finm_lock").isEmpty();
}

// Only printing is offered; every other offer keeps its default.
VoucherEditorWindow::Offers VoucherWindow::offers() const
{
    Offers o;
    o.print = true;
    return o;
}

// Returns false when the session reports an error, which dataError() shows. The handlers are
// attached again even when the voucher was not found, and the result then says whether it was
// found.
bool VoucherWindow::shown(const quelt::Expected<bool> &opened)
{
    if (!quelt::dataError(opened.result()))
        return false;
    setUpHeader();
    setUpLines();
    return *opened;
}

void VoucherWindow::setUpHeader()
{
    // The currency and kind rules act on a user's choice, not on a read.
    header().fieldByName(QStringLiteral("finm_cur")).onChange = [this](qdb::Field &f) {
        if (header().isEditing())
            applyCurrency(f.asString());
    };
    header().fieldByName(QStringLiteral("finm_type")).onChange = [this](qdb::Field &f) {
        // A line on kCashAccount is added only when the kind is non-empty, is not kTransferKind,
        // and appendLine() succeeds.
        if (header().isEditing() && !f.asString().isEmpty() && f.asString() != kTransferKind && appendLine())
            putPickedAccount(kCashAccount);
    };
}

bool VoucherWindow::showVoucher(const QString &number)
{
    return shown(m_session.open(number));
}

void VoucherWindow::showDefault()
{
    if (!shown(m_session.openLatest()))
        startNewVoucher();
}

bool VoucherWindow::showNeighbour(bool forward)
{
    return shown(m_session.browse(forward));
}

// Does nothing while the lines dataset is closed. These handlers are attached again each time a
// voucher is shown.
void VoucherWindow::setUpLines()
{
    qdb::Dataset &lines = this->lines();
    if (!lines.isActive())
        return;
    // Refuses to post a line unless one of its sides is above 0. For example, debit 0 and credit 0
    // is refused with "金額需大於0！".
    lines.beforePost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("find_dec")).asDouble() > 0
            || ds.fieldByName(QStringLiteral("find_cre")).asDouble() > 0)
            return true;
        qui::messageBox(QStringLiteral("金額需大於0！"), quelt::kLineErrorCaption, QMessageBox::Critical);
        return false;
    };
    ruleTypedAccount(
        QStringLiteral("find_acc"), quelt::kLineErrorCaption, [this](const QString &code) { putPickedAccount(code); },
        accountMask());
    // Typed amounts go through typeAmount(), which empties the other side on success. Each change
    // of an amount then sets its local amount, find_tdec or find_tcre.
    lines.fieldByName(QStringLiteral("find_dec")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeAmount(f, text, "find_cre");
    };
    lines.fieldByName(QStringLiteral("find_cre")).onSetText = [this](qdb::Field &f, const QString &text) {
        return typeAmount(f, text, "find_dec");
    };
    lines.fieldByName(QStringLiteral("find_dec")).onChange = [this](qdb::Field &) {
        setLocalAmount("find_dec", "find_tdec");
    };
    lines.fieldByName(QStringLiteral("find_cre")).onChange = [this](qdb::Field &) {
        setLocalAmount("find_cre", "find_tcre");
    };
    // A party number is refused until the line's party kind, find_obj1, is chosen.
    lines.fieldByName(QStringLiteral("find_obj")).onSetText = [this](qdb::Field &f, const QString &text) {
        if (field(this->lines(), "find_obj1").isEmpty()) {
            quelt::dataError(QStringLiteral("請先選取對象！"));
            return false;
        }
        return f.setValue(text);
    };
    // With an empty code, applyCurrency() only applies the header currency's amount format and
    // leaves the rate alone.
    applyCurrency(QString());
    updateActions();
}

// An empty code means the header's own currency, and only the format is refreshed. A code given
// while editing also copies cuery_num into finm_num and cuery_for into finm_for. A currency not
// found gives an empty mask. The mask formats both amount columns and the totals.
void VoucherWindow::applyCurrency(const QString &code)
{
    const QString currency = code.isEmpty() ? m_session.headerText("finm_cur") : code;
    QString mask;
    if (m_currencies.locate(QStringLiteral("cuery_no"), {currency})) {
        mask = field(m_currencies, "cuery_for2");
        if (!code.isEmpty() && header().isEditing()) {
            header()
                .fieldByName(QStringLiteral("finm_num"))
                .setValue(m_currencies.fieldByName(QStringLiteral("cuery_num")).value());
            header().fieldByName(QStringLiteral("finm_for")).setAsString(field(m_currencies, "cuery_for"));
        }
    }
    m_amountMask = mask;
    if (lines().isActive())
        for (const char *name : {"find_dec", "find_cre"})
            lines().fieldByName(QString::fromLatin1(name)).setDisplayFormat(mask);
    showStamps();
}

// Shows the totals in the current mask. The saver and approver labels each join a stored name and
// time with a space, and both are cleared when no header row is open.
void VoucherWindow::showStamps()
{
    showTotals(m_amountMask);
    if (!header().isActive() || header().isEmpty()) {
        m_savedBy->clear();
        m_approvedBy->clear();
        return;
    }
    m_savedBy->setText(field(header(), "finm_save") + QLatin1Char(' ') + field(header(), "finm_savetime"));
    m_approvedBy->setText(field(header(), "finm_lock") + QLatin1Char(' ') + field(header(), "finm_locktime"));
}

// Ignored while a voucher is being edited.
void VoucherWindow::addRecord()
{
    if (!isEdited())
        startNewVoucher();
}

void VoucherWindow::startNewVoucher()
{
    // The shown number is remembered before the session switches to a new voucher.
    rememberNumberBeforeNew();
    const quelt::Result started = m_session.startNew([this](qdb::Dataset &h) {
        // The header handlers are attached before the fields below are set. If the header is
        // editing here, setting finm_cur also fills the rate and format. finm_type is set to
        // kTransferKind, so no cash line is added.
        setUpHeader();
        const QString today = todayText();
        h.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        h.fieldByName(QStringLiteral("finm_user")).setAsString(main_user_no);
        h.fieldByName(QStringLiteral("finm_dat")).setAsString(today);
        h.fieldByName(QStringLiteral("finm_dat2")).setAsString(today);
        h.fieldByName(QStringLiteral("finm_type")).setAsString(kTransferKind);
        m_currencies.first();
        // With no currencies read, finm_cur stays empty, and writeRecord() will refuse to save.
        if (!m_currencies.isEmpty())
            h.fieldByName(QStringLiteral("finm_cur")).setAsString(field(m_currencies, "cuery_no"));
        numberNewVoucher();
    });
    // When the session refuses, the lines are not set up and focus is not moved.
    if (!quelt::dataError(started))
        return;
    setUpLines();
    m_dateField->edit()->setFocus();
}

// Any error from renumber is shown here and not returned.
void VoucherWindow::numberNewVoucher()
{
    quelt::dataError(m_session.renumber());
}

void VoucherWindow::putPickedAccount(const QString &code)
{
    quelt::putAccountOnLine(db(), lines(), code);
}

// Parses the text with typedVoucherAmount() using the header's finm_for. On refusal, or if the
// value cannot be set, it returns false and the other side is left as it was. On success the other
// side is set to 0, so a line keeps one side: typing 500 as debit on a line with credit 300 leaves
// credit 0.
bool VoucherWindow::typeAmount(qdb::Field &amount, const QString &text, const char *otherSide)
{
    const quelt::Expected<double> value =
        quelt::typedVoucherAmount(db(), lines(), m_session.headerText("finm_for"), text);
    if (!quelt::dataError(value.result()) || !amount.setAsDouble(*value))
        return false;
    lines().fieldByName(QString::fromLatin1(otherSide)).setAsDouble(0);
    return true;
}

// The local amount is localAmount() of the line amount and the header rate finm_num, stored in the
// matching local column.
void VoucherWindow::setLocalAmount(const char *amountField, const char *localField)
{
    const double amount = lines().fieldByName(QString::fromLatin1(amountField)).asDouble();
    const double rate = header().fieldByName(QStringLiteral("finm_num")).asDouble();
    lines().fieldByName(QString::fromLatin1(localField)).setAsDouble(quelt::localAmount(amount, rate));
}

// The kind and currency are checked before the line edit is finished. Any failure returns with
// nothing saved.
std::optional<QString> VoucherWindow::writeRecord()
{
    if (m_session.headerText("finm_type").isEmpty()) {
        quelt::dataError(QStringLiteral("請輸入傳票類別！"));
        m_kindBox->setFocus();
        return std::nullopt;
    }
    if (m_session.headerText("finm_cur").isEmpty()) {
        quelt::dataError(QStringLiteral("請輸入傳票幣別！"));
        m_currencyBox->setFocus();
        return std::nullopt;
    }
    if (!lines().finishEdit())
        return std::nullopt;
    quelt::Voucher voucher = m_session.voucher();
    // The saver and save date are stamped only on a new voucher; a stored voucher keeps its own.
    if (isNewRecord()) {
        voucher.savedBy = main_user_name;
        voucher.savedOn = todayText();
    }
    bool renumbered = false;
    if (const quelt::Result saved = m_session.save(voucher, &renumbered); !saved) {
        tellRefusedWrite(saved); // nothing written
        return std::nullopt;
    }
    // The session set renumbered while saving. The user is warned, and the number returned is the
    // one the voucher holds after the save.
    if (renumbered)
        qui::messageBox(QStringLiteral("單號重複自動續編!"), QStringLiteral("警告"), QMessageBox::Warning);
    return voucher.number;
}

quelt::Result VoucherWindow::storeApproval(const QString &by, const QString &on)
{
    return m_session.setApproval(by, on);
}

void VoucherWindow::print()
{
    // Prints the number as currently shown in the number edit, trimmed.
    VoucherPrintDialog::run(this, m_numberEdit->text().trimmed());
}

// Cancelling the search dialog leaves the shown voucher unchanged.
void VoucherWindow::browse()
{
    const std::optional<ChosenVoucher> chosen = VoucherSearchDialog::pick(this);
    if (chosen)
        showVoucher(chosen->number);
}

// Reads the chosen "常用" entry and adds one line per entry row. Each line gets the row's account,
// and its debit, credit and department come from standardEntryVoucherLine() on the typed amount.
// Lines added before a refused appendLine() stay.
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
        putPickedAccount(row.account);
        const quelt::VoucherLine line = quelt::standardEntryVoucherLine(row, amount);
        lines().fieldByName(QStringLiteral("find_dec")).setAsDouble(line.debit);
        lines().fieldByName(QStringLiteral("find_cre")).setAsDouble(line.credit);
        lines().fieldByName(QStringLiteral("find_dep")).setAsString(line.department);
    }
}

// The line's party kind selects the picker list: "客戶" opens customers ("C") and any other kind
// opens suppliers ("S"). The picked number is written only if the line is, or can be put, in edit.
void VoucherWindow::pickParty()
{
    if (!lines().isActive() || lines().isEmpty())
        return;
    const QString kind = field(lines(), "find_obj1");
    if (kind.isEmpty()) {
        quelt::dataError(QStringLiteral("請先選取對象！"));
        return;
    }
    const std::optional<PickedParty> picked =
        PartyPicker::pick(this, kind == QStringLiteral("客戶") ? QStringLiteral("C") : QStringLiteral("S"));
    if (!picked)
        return;
    if (lines().isEditing() || lines().edit())
        lines().fieldByName(QStringLiteral("find_obj")).setAsString(picked->number);
}

// The calendar button is enabled only for a new voucher, and browsing only while nothing is being
// edited. The stamps and totals are refreshed each time.
void VoucherWindow::updateOwnActions()
{
    m_dateField->calendarButton()->setEnabled(isNewRecord());
    m_browseButton->setEnabled(!isEdited());
    showStamps();
}
