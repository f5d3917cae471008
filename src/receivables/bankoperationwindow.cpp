/*
 * Lists the company's cash_op rows, filtered by bank and date range, and edits one bank operation:
 * a withdrawal, a deposit or a transfer. The current row of m_operations is the operation's first
 * side. For a transfer, the receiving side is a second row in m_other, which openOther loads by
 * the same kind and number at a different bank. Each scroll runs showRow, which reopens m_other,
 * relabels the two boxes and sets the amount formats. Save, delete and approval go through
 * cashbook functions that are given the operation as shown, and a refusal reloads the stored rows.
 */
#include "receivables/bankrules.h"
#include "receivables/bankoperationwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/currencyrows.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "receivables/bankaccountpicker.h"
#include "receivables/cashierfields.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(BankOperationWindow, "cash1F");

using quelt::dataError;
using quelt::cashier::db;
using quelt::cashier::todayText;
namespace cb = quelt::cashbook;

namespace {

// Reads a field by its Latin-1 name and returns its value as a string.
QString text(const qdb::Dataset &rows, const char *field)
{
    return rows.fieldByName(QString::fromLatin1(field)).asString();
}

// Every kind the list can show, including kinds other windows write, so a stored row of any kind
// can be displayed in the kind box while browsing.
const QStringList kAllKinds{
    cb::kWithdrawal,       cb::kDeposit, cb::kTransfer, QStringLiteral("應收-兌現"), QStringLiteral("應付-兌現"),
    QStringLiteral("匯款")};
// Only these kinds can be chosen for a new operation; addRecord narrows the kind box to this list.
const QStringList kEnteredKinds{cb::kWithdrawal, cb::kDeposit, cb::kTransfer};

// Refills the box but keeps its shown text; signals are blocked so the refill emits no change
// signals while the list is swapped.
void setKinds(QComboBox *box, const QStringList &kinds)
{
    const QSignalBlocker quiet(box);
    const QString shown = box->currentText();
    box->clear();
    box->addItems(kinds);
    box->setCurrentText(shown);
}

// Takes the bank `number` of the company into `rows`' current row; false
// when there is none.
bool takeBank(qdb::Dataset &rows, const BankAccount &bank)
{
    auto set = [&](const char *field, const QVariant &value) {
        rows.fieldByName(QString::fromLatin1(field)).setValue(value);
    };
    set("cop_bid", bank.number);
    set("cop_bacc", bank.account);
    set("cop_bname", bank.name);
    set("cop_cur", bank.currency);
    // The rate and rounding pattern come from the bank's currency for the main company, and
    // cop_for keeps that pattern so later amounts typed into this row round the same way.
    const quelt::CurrencyTerms currency = quelt::currencyTerms(db(), main_comp, bank.currency);
    set("cop_num", currency.rate);
    set("cop_for", currency.pattern);
    // An amount typed before the bank takes the decimals of its currency.
    quelt::cashier::roundToCurrency(rows.fieldByName(QStringLiteral("cop_amou")), currency.pattern.toString());
    return true;
}

} // namespace

// Both datasets use the main connection with cached updates, so edits stay in them until save()
// builds an operation from their fields.
BankOperationWindow::BankOperationWindow(QWidget *owner)
    : RecordWindow(owner), m_operations(&Connections::instance()->main), m_other(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("cash1F"));
    setWindowTitle(QStringLiteral("銀行作業"));
    m_operations.setName(QStringLiteral("operations"));
    m_operations.setCachedUpdates(true);
    m_other.setName(QStringLiteral("otherRow"));
    m_other.setCachedUpdates(true);

    QLabel *title = quelt::titleBand(QStringLiteral("銀行作業"), client());

    auto *filter = new QHBoxLayout;
    m_bankFilter = new QComboBox(client());
    m_bankFilter->setObjectName(QStringLiteral("bankFilter"));
    m_bankFilter->setEditable(true);
    m_bankFilterName = new QLabel(client());
    m_bankFilterName->setObjectName(QStringLiteral("bankFilterName"));
    // DateRange builds the from/to date fields; runQuery turns them into conditions on cop_dat.
    const quelt::cashier::DateRange range(client());
    m_from = range.from;
    m_to = range.to;
    m_queryButton = new QPushButton(QStringLiteral("查詢"), client());
    m_queryButton->setObjectName(QStringLiteral("queryButton"));
    filter->addWidget(new QLabel(QStringLiteral("銀行編號"), client()));
    filter->addWidget(m_bankFilter);
    filter->addWidget(m_bankFilterName, 1);
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("到"), client()));
    filter->addWidget(m_to);
    filter->addWidget(m_queryButton);

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->grid()->setColumns({{QStringLiteral("cop_type"), QStringLiteral("類別"), 75},
                                {QStringLiteral("cop_no"), QStringLiteral("管理編號"), 110},
                                {QStringLiteral("cop_dat"), QStringLiteral("日期"), 84},
                                {QStringLiteral("cop_bid"), QStringLiteral("銀行編號"), 74},
                                {QStringLiteral("cop_bname"), QStringLiteral("銀行名稱"), 170},
                                {QStringLiteral("cop_bacc"), QStringLiteral("銀行帳號"), 145},
                                {QStringLiteral("cop_cur"), QStringLiteral("幣別"), 48},
                                {QStringLiteral("cop_amou"), QStringLiteral("金額"), 81},
                                {QStringLiteral("cop_lamou"), QStringLiteral("異動金額"), 100}});
    m_list->grid()->setDataset(&m_operations);

    // The group box takes main_stock_type as its title, or the window title when that is empty.
    auto *page = new QGroupBox(main_stock_type.isEmpty() ? QStringLiteral("銀行作業") : main_stock_type, client());
    auto *form = new QGridLayout(page);
    // Shown fields default to read-only; only the bank number, the amount and the memo pass false
    // and can be typed.
    auto bound = [&](qdb::Dataset &rows, const char *field, QWidget *parent, bool readOnly = true) {
        auto *e = quelt::cashier::fieldEdit(rows, field, parent);
        e->setReadOnly(readOnly);
        // Tab goes from one typed field to the next; shown values are clicked.
        if (readOnly)
            e->setFocusPolicy(Qt::ClickFocus);
        return e;
    };
    // A drop-down list bound to cop_type; it is enabled only for a new row.
    m_kindBox = new qui::DBComboBox(page);
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    m_kindBox->setDropDownList(true);
    m_kindBox->addItems(kAllKinds);
    m_kindBox->setDataField(&m_operations, QStringLiteral("cop_type"));
    m_dateField = new DateField(page);
    m_dateField->setObjectName(QStringLiteral("operationDate"));
    m_dateField->setDataField(&m_operations, QStringLiteral("cop_dat"));
    // The date can't be typed; it changes only through the calendar button, which updateActions
    // enables only for a new row.
    m_dateField->edit()->setReadOnly(true);
    m_dateField->edit()->setFocusPolicy(Qt::ClickFocus);
    form->addWidget(new QLabel(QStringLiteral("類別"), page), 0, 0);
    form->addWidget(m_kindBox, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("日期"), page), 0, 2);
    form->addWidget(m_dateField, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("管理編號"), page), 0, 4);
    form->addWidget(bound(m_operations, "cop_no", page), 0, 5);
    form->addWidget(new QLabel(QStringLiteral("登錄人"), page), 1, 0);
    form->addWidget(bound(m_operations, "cop_save", page), 1, 1);
    form->addWidget(bound(m_operations, "cop_savetime", page), 1, 2);
    form->addWidget(new QLabel(QStringLiteral("覆核人"), page), 1, 3);
    form->addWidget(bound(m_operations, "cop_lock", page), 1, 4);
    form->addWidget(bound(m_operations, "cop_locktime", page), 1, 5);
    // Builds one side's box; the same layout serves the first side (m_operations) and a transfer's
    // receiving side (m_other).
    auto makeBox = [&](BankBox &b, qdb::Dataset &rows, const char *name, int row) {
        b.box = new QGroupBox(page);
        b.box->setObjectName(QString::fromLatin1(name));
        auto *g = new QGridLayout(b.box);
        // Made in the order of the form, which is the order of Tab.
        b.bankLabel = new QLabel(QStringLiteral("往來銀行"), b.box);
        g->addWidget(b.bankLabel, 0, 0);
        b.bankEdit = bound(rows, "cop_bid", b.box, false);
        g->addWidget(b.bankEdit, 0, 1);
        g->addWidget(bound(rows, "cop_bname", b.box), 0, 2);
        b.browseButton = new QPushButton(QStringLiteral("瀏覽"), b.box);
        g->addWidget(b.browseButton, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("帳號"), b.box), 1, 0);
        g->addWidget(bound(rows, "cop_bacc", b.box), 1, 1);
        g->addWidget(new QLabel(QStringLiteral("幣別"), b.box), 1, 2);
        g->addWidget(bound(rows, "cop_cur", b.box), 1, 3);
        g->addWidget(new QLabel(QStringLiteral("匯率"), b.box), 2, 0);
        g->addWidget(bound(rows, "cop_num", b.box), 2, 1);
        b.amountLabel = new QLabel(QStringLiteral("金額"), b.box);
        g->addWidget(b.amountLabel, 2, 2);
        b.amountEdit = bound(rows, "cop_amou", b.box, false);
        g->addWidget(b.amountEdit, 2, 3);
        // Each side's box spans all six columns of the form.
        form->addWidget(b.box, row, 0, 1, 6);
    };
    makeBox(m_first, m_operations, "firstBox", 2);
    makeBox(m_second, m_other, "secondBox", 3);
    form->addWidget(new QLabel(QStringLiteral("備註"), page), 4, 0);
    m_memoEdit = bound(m_operations, "cop_memo", page, false);
    form->addWidget(m_memoEdit, 4, 1, 1, 5);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addLayout(filter);
    layout->addWidget(m_list, 1);
    layout->addWidget(page);

    // A new row defaults to a withdrawal for the main company, entered by the current user, with
    // both cop_dat and the entry day cop_dat2 set to today.
    m_operations.onNewRecord = [](qdb::Dataset &ds) {
        auto set = [&](const char *field, const QString &value) {
            ds.fieldByName(QString::fromLatin1(field)).setAsString(value);
        };
        set("comp", main_comp);
        set("cop_dat", todayText());
        set("cop_dat2", todayText());
        set("cop_user", main_user_name);
        set("cop_type", cb::kWithdrawal);
    };
    // Rows other windows wrote are only listed.
    m_operations.beforeEdit = [this](qdb::Dataset &) {
        // stored() means the row already has a qrowid, so an unsaved new row of any kind can still
        // be edited.
        if (stored() && !cb::enteredByBankWindow(text(m_operations, "cop_type"))) {
            dataError(cb::writtenElsewhere());
            return false;
        }
        // An approved row (cop_lock set) refuses editing.
        return !locked();
    };
    // The receiving side follows the first side's lock, since locked() reads only m_operations.
    m_other.beforeEdit = [this](qdb::Dataset &) { return !locked(); };
    // Every move in the list reloads the receiving side, the captions and the formats.
    m_operations.afterScroll = [this](qdb::Dataset &) { showRow(); };
    // The receiving row's amount is shown in its own currency's format, which can differ from the
    // first side's.
    m_other.afterScroll = [this](qdb::Dataset &ds) {
        if (ds.isActive() && !ds.isEmpty())
            ds.fieldByName(QStringLiteral("cop_amou")).setDisplayFormat(displayFormat(text(ds, "cop_cur")));
    };
    // The number depends on the kind and the date, so a newly entered date renumbers an unsaved
    // row.
    m_dateField->onDateEntered = [this](const QString &, DateField::Entry) { renumber(); };
    connect(m_queryButton, &QPushButton::clicked, this, [this] { runQuery(); });
    // Picking a bank from the list and finishing typing in the box both filter the list.
    connect(m_bankFilter, &QComboBox::textActivated, this, [this](const QString &t) { filterByBank(t); });
    connect(m_bankFilter->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { filterByBank(m_bankFilter->currentText()); });
    connect(m_first.browseButton, &QPushButton::clicked, this, [this] { pickBank(0); });
    connect(m_second.browseButton, &QPushButton::clicked, this, [this] { pickBank(1); });

    {
        // Filled with signals blocked, so no filtering runs while the items are added; the first
        // bank is applied explicitly below.
        const QSignalBlocker quiet(m_bankFilter);
        for (const QVariantList &r :
             db().rows(QStringLiteral("select bank_no from bank where comp = ? order by bank_no"), {main_comp}))
            m_bankFilter->addItem(r.value(0).toString());
    }
    watchForLeave(&m_other);
    setPrimaryDataset(&m_operations, m_list->grid(), CancelScope::AllPending);
    // Starts on the lowest bank number; if the company has no banks, the empty text gives an
    // unfiltered list.
    filterByBank(m_bankFilter->count() > 0 ? m_bankFilter->itemText(0) : QString());
}

void BankOperationWindow::filterByBank(const QString &number)
{
    // Refused while either dataset holds unsaved work, so changing the filter can't discard edits.
    if (m_operations.isActive() && hasUnsavedChanges())
        return;
    m_lastFilterBank = number;
    // A bank name is looked up only for a non-empty number; an unknown number shows an empty name,
    // but the query still filters by the typed text.
    const auto bank = number.isEmpty() ? std::nullopt : quelt::bank::findAccount(db(), main_comp, number);
    m_bankFilterName->setText(bank ? bank->name : QString());
    runQuery();
}

// Builds the query from the bank box's trimmed text and the date range. Ordering by date, number
// and qrowid keeps both rows of a transfer, which share cop_no, next to each other.
void BankOperationWindow::runQuery()
{
    QString sql = QStringLiteral("select * from cash_op where comp = ?");
    QVariantList params{main_comp};
    if (const QString bank = m_bankFilter->currentText().trimmed(); !bank.isEmpty()) {
        sql += QStringLiteral(" and cop_bid = ?");
        params << bank;
    }
    // Appends the cop_dat conditions of the from/to fields to sql and their values to params.
    quelt::cashier::DateRange::restrictTo(m_from, m_to, QStringLiteral("cop_dat"), sql, params);
    m_operations.close();
    m_operations.setSql(sql + QStringLiteral(" order by cop_dat, cop_no, qrowid"));
    m_operations.setParams(params);
    // The field hooks are set on each fresh open; if the open fails, it is reported and the hooks
    // are skipped.
    if (qui::openOrReport(m_operations))
        prepareFields(m_operations);
    // Runs even when the open failed, so the receiving side and the buttons follow the list's
    // state.
    showRow();
}

// Used for both datasets; the hooks capture `rows` by reference, so each one acts on the dataset
// whose field it is set on.
void BankOperationWindow::prepareFields(qdb::Dataset &rows)
{
    // A typed bank number takes the bank; an empty text keeps the old one.
    rows.fieldByName(QStringLiteral("cop_bid")).onSetText = [&rows](qdb::Field &, const QString &typed) {
        const QString number = typed.trimmed();
        if (number.isEmpty())
            return true;
        const auto bank = quelt::bank::findAccount(db(), main_comp, number);
        // Returning false refuses the typed number and keeps the field as it was.
        if (!bank) {
            dataError(QStringLiteral("無此銀行！請重新輸入銀行！"));
            return false;
        }
        // A known number fills the rest of the side: account, name, currency, rate, pattern and a
        // re-rounded amount.
        return takeBank(rows, *bank);
    };
    // Amounts are rounded by the bank currency's pattern; before a bank by
    // the company's currency, and by the bank's once it is chosen.
    rows.fieldByName(QStringLiteral("cop_amou")).onSetText = [&rows](qdb::Field &f, const QString &typed) {
        return quelt::cashier::takeAmount(f, typed, text(rows, "cop_for"));
    };
    rows.fieldByName(QStringLiteral("cop_type")).onChange = [this](qdb::Field &kind) {
        // A new transfer has its receiving row ready for typing.
        if (kind.asString() == cb::kTransfer && m_operations.state() == qdb::DatasetState::Insert && m_other.isActive()
            && m_other.isEmpty())
            m_other.append();
        // Relabels the boxes, because captions depend on the kind.
        setCaptions();
    };
}

// Reopens the receiving side. While there is no stored row, `where 1 = 0` gives an open but empty
// dataset with cash_op's fields, so a new transfer can append its receiving row. Otherwise it
// loads the row with the same kind and number at another bank.
void BankOperationWindow::openOther()
{
    m_other.close();
    if (!m_operations.isActive() || m_operations.isEmpty() || !stored()) {
        m_other.setSql(QStringLiteral("select * from cash_op where 1 = 0"));
        m_other.setParams({});
    } else {
        m_other.setSql(QStringLiteral("select * from cash_op where comp = ? and cop_type = ? and cop_no = ? "
                                      "and cop_bid <> ?"));
        m_other.setParams(
            {main_comp, text(m_operations, "cop_type"), text(m_operations, "cop_no"), text(m_operations, "cop_bid")});
    }
    if (qui::openOrReport(m_other))
        prepareFields(m_other);
}

void BankOperationWindow::showRow()
{
    // While browsing, the box holds every kind so any stored row shows; during editing, the
    // narrowed list set by addRecord stays.
    if (!m_operations.isEditing())
        setKinds(m_kindBox, kAllKinds);
    openOther();
    setCaptions();
    if (m_operations.isActive() && !m_operations.isEmpty()) {
        // The first side's amount and movement use the display format of the row's own currency.
        const QString format = displayFormat(text(m_operations, "cop_cur"));
        m_operations.fieldByName(QStringLiteral("cop_amou")).setDisplayFormat(format);
        m_operations.fieldByName(QStringLiteral("cop_lamou")).setDisplayFormat(format);
    }
    updateActions();
}

QString BankOperationWindow::displayFormat(const QString &currency) const
{
    return quelt::currencyDisplayFormat(db(), main_comp, currency);
}

void BankOperationWindow::setCaptions()
{
    if (!m_operations.isActive() || m_operations.isEmpty())
        return;
    const QString kind = text(m_operations, "cop_type");
    // Kinds ending in "兌現調整" keep whatever captions are already shown.
    if (kind.endsWith(QStringLiteral("兌現調整")))
        return;
    const bool transfer = kind == cb::kTransfer;
    m_second.box->setVisible(transfer);
    m_second.box->setTitle(QStringLiteral("轉入"));
    if (transfer) {
        m_first.box->setTitle(QStringLiteral("轉出"));
        m_first.bankLabel->setText(QStringLiteral("轉出銀行"));
        m_first.amountLabel->setText(QStringLiteral("轉出金額"));
        return;
    }
    // A deposit goes into the account and a withdrawal out of it, whatever
    // amount is typed yet; other kinds by the sign of their movement.
    const bool intoAccount =
        kind == cb::kDeposit
        || (kind != cb::kWithdrawal && m_operations.fieldByName(QStringLiteral("cop_lamou")).asDouble() >= 0);
    m_first.box->setTitle(intoAccount ? QStringLiteral("轉入") : QStringLiteral("轉出"));
    m_first.bankLabel->setText(QStringLiteral("往來銀行"));
    if (kind == cb::kDeposit)
        m_first.amountLabel->setText(QStringLiteral("存款金額"));
    else if (kind == cb::kWithdrawal)
        m_first.amountLabel->setText(QStringLiteral("提款金額"));
}

void BankOperationWindow::renumber()
{
    // Only an unsaved row in edit mode gets a number; a stored row keeps its own.
    if (stored() || !m_operations.isEditing())
        return;
    // The next number comes from the kind, the date and the company; on failure a message shows
    // and cop_no is left unchanged.
    const quelt::Expected<QString> next =
        cb::nextBankNumber(db(), text(m_operations, "cop_type"), text(m_operations, "cop_dat"), main_comp);
    if (!next) {
        dataError(next.message());
        return;
    }
    m_operations.fieldByName(QStringLiteral("cop_no")).setAsString(*next);
}

// A row with a null qrowid is treated as not yet stored.
bool BankOperationWindow::stored() const
{
    return m_operations.isActive() && !m_operations.isEmpty()
           && !m_operations.fieldByName(QStringLiteral("qrowid")).isNull();
}

// Approval is marked by a non-empty cop_lock on a stored row.
bool BankOperationWindow::locked() const
{
    return stored() && !text(m_operations, "cop_lock").isEmpty();
}

// Collects one side of the operation; an inactive or empty dataset gives a default BankSide.
cb::BankSide BankOperationWindow::side(qdb::Dataset &rows) const
{
    cb::BankSide s;
    if (!rows.isActive() || rows.isEmpty())
        return s;
    s.row = rows.fieldByName(QStringLiteral("qrowid")).asInteger();
    s.bank = text(rows, "cop_bid");
    s.bankName = text(rows, "cop_bname");
    s.account = text(rows, "cop_bacc");
    s.currency = text(rows, "cop_cur");
    s.pattern = text(rows, "cop_for");
    s.memo = text(rows, "cop_memo");
    s.rate = rows.fieldByName(QStringLiteral("cop_num")).asDouble();
    s.amount = rows.fieldByName(QStringLiteral("cop_amou")).value();
    // When qrowid reads as 0, the stored movement is taken as 0, so a side not yet stored starts
    // from nothing.
    s.storedMovement = s.row == 0 ? 0 : rows.fieldByName(QStringLiteral("cop_lamou")).asDouble();
    return s;
}

void BankOperationWindow::addRecord()
{
    // Refused while either side holds unsaved work.
    if (hasUnsavedChanges())
        return;
    RecordWindow::addRecord();
    // If the base class didn't move into Insert, nothing else is prepared.
    if (m_operations.state() != qdb::DatasetState::Insert)
        return;
    // A new row may only be a withdrawal, a deposit or a transfer.
    setKinds(m_kindBox, kEnteredKinds);
    // The new row isn't stored, so this gives the empty receiving dataset that a transfer appends
    // into.
    openOther();
    renumber();
    setCaptions();
    m_kindBox->setFocus();
    updateActions();
}

void BankOperationWindow::save()
{
    if (!m_operations.isActive() || m_operations.isEmpty() || locked())
        return;
    // Both sides are posted into their caches first; a failing post stops the save before anything
    // is written.
    if (m_operations.isEditing() && !m_operations.post())
        return;
    if (m_other.isEditing() && !m_other.post())
        return;
    cb::BankOperation op = shownOperation();
    // Remembered before saving, so a refused save can find the same stored row again.
    const qint64 row = op.first.row;
    bool renumbered = false;
    const quelt::Result saved =
        cb::saveBankOperation(*m_operations.connection(), op, main_user_name, todayText(), &renumbered);
    if (!dataError(saved)) {
        // Nothing was written: the operation as stored now.
        if (quelt::refusedAsShownNoMore(saved))
            showStored(row);
        return;
    }
    // renumbered reports that the shown number was replaced while saving; the user is told with
    // the clash notice.
    if (renumbered)
        qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
    {
        // The filter jumps to the first side's bank, with signals blocked so filterByBank doesn't
        // run. Its unsaved-work check would otherwise still see m_other's batch, which is dropped
        // next.
        const QSignalBlocker quiet(m_bankFilter);
        m_bankFilter->setCurrentText(op.first.bank);
        m_bankFilterName->setText(op.first.bankName);
    }
    // The receiving side's cached edits were written by saveBankOperation and are dropped before
    // the reload.
    m_other.cancelBatch();
    runQuery();
    // After the reload, the list moves to the saved operation by its number.
    m_operations.locate(QStringLiteral("cop_no"), {op.number});
}

// Builds the operation from the fields on screen; the second side is filled only for a transfer.
cb::BankOperation BankOperationWindow::shownOperation()
{
    cb::BankOperation op;
    op.comp = main_comp;
    op.kind = text(m_operations, "cop_type");
    op.number = text(m_operations, "cop_no");
    op.date = text(m_operations, "cop_dat");
    op.enteredOn = text(m_operations, "cop_dat2");
    op.user = text(m_operations, "cop_user");
    op.first = side(m_operations);
    if (op.kind == cb::kTransfer)
        op.second = side(m_other);
    // For a stored operation, op.shown carries the rows as loaded, with the receiving row re-read
    // through m_other's own query. This lets the cashbook refuse an operation that changed since
    // it was shown.
    if (stored()) {
        op.shown.push_back(quelt::storedRow(m_operations, QStringLiteral("cash_op"), {QStringLiteral("qrowid")},
                                            main_comp, {op.first.row}));
        if (op.kind == cb::kTransfer)
            op.shown.push_back({&m_other, m_other.sql(), m_other.params()});
    }
    return op;
}

void BankOperationWindow::showStored(qint64 row)
{
    // Drops the cached edits on both sides, reloads, and returns to the row by its qrowid.
    m_other.cancelBatch();
    m_operations.cancelBatch();
    runQuery();
    m_operations.locate(QStringLiteral("qrowid"), {row});
}

void BankOperationWindow::deleteRecord()
{
    if (!m_operations.isActive() || m_operations.isEmpty() || locked() || hasUnsavedChanges())
        return;
    const QString kind = text(m_operations, "cop_type");
    // Only kinds this window enters can be deleted here; others are reported as written elsewhere.
    if (!cb::enteredByBankWindow(kind)) {
        dataError(cb::writtenElsewhere());
        return;
    }
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    // The position is kept and then clamped to the new count; for example, deleting the last of
    // five rows gives min(5, 4) = 4.
    const int here = m_operations.recNo();
    if (!dataError(cb::deleteBankOperation(db(), main_comp, kind, text(m_operations, "cop_no"),
                                           m_operations.fieldByName(QStringLiteral("qrowid")).asInteger())))
        return;
    runQuery();
    m_operations.setRecNo(std::min(here, m_operations.recordCount()));
}

void BankOperationWindow::cancelEdits()
{
    // The receiving side is cancelled first, then the base cancels the primary dataset, and
    // showRow relabels from the restored row.
    m_other.cancel();
    m_other.cancelBatch();
    RecordWindow::cancelEdits();
    showRow();
}

void BankOperationWindow::approve()
{
    // Only a stored row that isn't yet approved can be approved; it is stamped with the current
    // user and today.
    if (!stored() || locked())
        return;
    setApproval(main_user_name, todayText());
}

void BankOperationWindow::withdrawApproval()
{
    // Withdrawing clears the approver and the day.
    if (!locked())
        return;
    setApproval(QString(), QString());
}

// Decided on the operation as shown: one changed, approved, withdrawn or
// deleted meanwhile is refused, nothing written, and shown as stored.
void BankOperationWindow::setApproval(const QString &user, const QString &day)
{
    const cb::BankOperation shown = shownOperation();
    const quelt::Result set = cb::setBankApproval(*m_operations.connection(), shown, user, day);
    // Both success and refusal reload the stored row so the new approval state shows; any other
    // failure leaves the screen as it was.
    if (!dataError(set) && !quelt::refusedAsShownNoMore(set))
        return;
    showStored(shown.first.row);
}

void BankOperationWindow::reload()
{
    // The list reloads only when dropUnsavedWork() allows it.
    if (!dropUnsavedWork())
        return;
    runQuery();
}

void BankOperationWindow::pickBank(int sideIndex)
{
    const auto bank = BankAccountPicker::pick(this);
    if (!bank)
        return;
    qdb::Dataset &rows = sideIndex == 0 ? m_operations : m_other;
    // The receiving side takes a bank only for a transfer: an empty side appends its row, and
    // otherwise the existing row goes into edit.
    if (sideIndex == 1) {
        if (text(m_operations, "cop_type") != cb::kTransfer)
            return;
        if (m_other.isEmpty() ? !m_other.append() : (!m_other.isEditing() && !m_other.edit()))
            return;
    } else if (!m_operations.isEditing() && !m_operations.edit()) {
        return;
    }
    // The picker's account is taken directly, without the number lookup in cop_bid's onSetText.
    takeBank(rows, *bank);
    updateActions();
}

bool BankOperationWindow::hasUnsavedChanges() const
{
    // Both datasets cache updates, so work is unsaved if either one holds pending changes.
    return (m_operations.isActive() && quelt::hasUnsaved(m_operations))
           || (m_other.isActive() && quelt::hasUnsaved(m_other));
}

void BankOperationWindow::updateActions()
{
    RecordWindow::updateActions();
    RecordToolbar *bar = toolbar();
    const bool editing = hasUnsavedChanges();
    const bool fresh = m_operations.isActive() && m_operations.state() == qdb::DatasetState::Insert;
    const bool isLocked = locked();
    // Saving a new row needs no save right, but changing a stored row does; an approved row is
    // never saved.
    bar->saveButton()->setEnabled(editing && !isLocked && (fresh || rights().save));
    bar->cancelButton()->setEnabled(editing);
    bar->deleteButton()->setEnabled(!editing && m_operations.isActive() && !m_operations.isEmpty() && !isLocked
                                    && rights().remove);
    bar->addButton()->setEnabled(!editing && rights().add);
    bar->approveButton()->setEnabled(!editing && stored() && !isLocked && rights().approve);
    bar->withdrawButton()->setEnabled(!editing && isLocked && rights().approve);
    // The kind and the calendar are open only for a new row, because both feed into its number.
    m_kindBox->setEnabled(fresh);
    m_dateField->calendarButton()->setEnabled(fresh);
    // The filter, the query controls and the grid are disabled while editing, so the list can't
    // move away from unsaved work.
    for (QWidget *w : {static_cast<QWidget *>(m_bankFilter), static_cast<QWidget *>(m_from),
                       static_cast<QWidget *>(m_to), static_cast<QWidget *>(m_queryButton)})
        w->setEnabled(!editing);
    grid()->setEnabled(!editing);
}
