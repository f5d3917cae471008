/*
 * Keeps the company's bank accounts in the bank table. A grid lists them, the 銀行基本資料 page edits
 * the current one, and the 異動歷史 page lists its cash_op movements within an optional date range.
 * m_banks holds edits as cached updates until save() posts them, checks the required fields and
 * writes the batch. openList remembers its query so that save, delete, search and reload all
 * reopen the same list, and after each open it installs the field hooks and reloads the history.
 * Moving to another row reloads the history and sets which boxes are editable: the number and
 * currency only on an account not yet saved.
 */
#include "receivables/bankaccountwindow.h"
#include "receivables/bankrules.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/currencyrows.h"
#include "common/globals.h"
#include "common/dbread.h"
#include "common/references.h"
#include "common/likepattern.h"
#include "ledger/accountpicker.h"
#include "master/addresswizard.h"
#include "platform/ui/messages.h"
#include "receivables/cashierfields.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(BankAccountWindow, "cur_bankF");

using quelt::dataError;
using quelt::cashier::db;
using quelt::cashier::todayText;

namespace {

// The phone and fax boxes share this mask.
const QString kPhoneMask = QStringLiteral("!(99)9999-9999;1;_");

} // namespace

BankAccountWindow::BankAccountWindow(QWidget *owner)
    : RecordWindow(owner), m_banks(&Connections::instance()->main), m_movements(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("cur_bankF"));
    setWindowTitle(QStringLiteral("往來銀行資料"));
    m_banks.setName(QStringLiteral("banks"));
    // Edits stay in the dataset until save() writes them with updateBatch.
    m_banks.setCachedUpdates(true);
    m_movements.setName(QStringLiteral("movements"));

    QLabel *title = quelt::titleBand(QStringLiteral("往來銀行資料"), client());
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    qui::DBGrid *g = m_list->grid();
    g->setColumns({{QStringLiteral("bank_no"), QStringLiteral("銀行編號"), 81},
                   {QStringLiteral("bank_name"), QStringLiteral("銀行名稱"), 170},
                   {QStringLiteral("bank_acc"), QStringLiteral("帳號"), 251},
                   {QStringLiteral("bank_type"), QStringLiteral("存款類別"), 114},
                   {QStringLiteral("bank_cur"), QStringLiteral("幣別"), 49},
                   {QStringLiteral("bank_att"), QStringLiteral("聯絡人"), 100},
                   {QStringLiteral("bank_tel"), QStringLiteral("電話"), 131},
                   {QStringLiteral("bank_fax"), QStringLiteral("傳真"), 139}});
    g->setDataset(&m_banks);

    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_pages, 1);

    // Page "銀行基本資料".
    auto *basics = new QWidget;
    auto *form = new QGridLayout(basics);
    int row = 0, column = 0;
    // place lays out label and box pairs three to a row. For example, 銀行編號, 建檔日期 and 存款類別 fill row
    // 0 at columns 0 to 5, and 銀行名稱 starts row 1 at column 0.
    auto place = [&](const char *caption, QWidget *w) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), basics), row, column);
        form->addWidget(w, row, column + 1);
        column += 2;
        if (column >= 6) {
            column = 0;
            ++row;
        }
    };
    auto edit = [&](const char *field, const char *name, const QString &mask = QString()) {
        // A mask gives a masked edit; without one the box takes plain text.
        auto *e = mask.isEmpty() ? new qui::DBEdit(basics) : new qui::DBMaskEdit(mask, basics);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataField(&m_banks, QString::fromLatin1(field));
        return e;
    };
    auto date = [&](const char *field, const char *name) {
        auto *d = new DateField(basics);
        d->setObjectName(QString::fromLatin1(name));
        d->setDataField(&m_banks, QString::fromLatin1(field));
        return d;
    };
    m_numberEdit = edit("bank_no", "numberEdit");
    place("銀行編號", m_numberEdit);
    DateField *recorded = date("bank_dat", "recordedDate");
    // The recording date is filled when the account is added and is never typed.
    recorded->edit()->setReadOnly(true);
    place("建檔日期", recorded);
    m_depositTypeBox = new qui::DBComboBox(basics);
    m_depositTypeBox->setObjectName(QStringLiteral("depositTypeBox"));
    m_depositTypeBox->setDropDownList(true);
    place("存款類別", m_depositTypeBox);
    place("銀行名稱", edit("bank_name", "nameEdit"));
    auto *address = new QWidget(basics);
    auto *addressRow = new QHBoxLayout(address);
    addressRow->setContentsMargins(0, 0, 0, 0);
    addressRow->addWidget(edit("bank_add", "addressEdit"), 1);
    m_addressButton = new QPushButton(QStringLiteral("..."), address);
    m_addressButton->setObjectName(QStringLiteral("addressButton"));
    addressRow->addWidget(m_addressButton);
    place("地址", address);
    place("帳號", edit("bank_acc", "accountEdit"));
    place("聯絡人", edit("bank_att", "contactEdit"));
    place("電話", edit("bank_tel", "phoneEdit", kPhoneMask));
    place("傳真", edit("bank_fax", "faxEdit", kPhoneMask));
    place("開帳日期", date("bank_bdat", "openingDate"));
    m_currencyBox = new qui::DBComboBox(basics);
    m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
    m_currencyBox->setDropDownList(true);
    place("幣別", m_currencyBox);
    place("安全餘額", edit("bank_sum1", "safetyBalanceEdit"));
    auto *ledger = new QWidget(basics);
    auto *ledgerRow = new QHBoxLayout(ledger);
    ledgerRow->setContentsMargins(0, 0, 0, 0);
    // The hyphen is shown, not stored.
    m_ledgerAccountEdit = edit("finc_acc", "ledgerAccountEdit", QStringLiteral("9999-999;0;_"));
    ledgerRow->addWidget(m_ledgerAccountEdit, 1);
    m_ledgerAccountButton = new QPushButton(QStringLiteral("瀏覽"), ledger);
    m_ledgerAccountButton->setObjectName(QStringLiteral("ledgerAccountButton"));
    ledgerRow->addWidget(m_ledgerAccountButton);
    place("會計科目", ledger);
    m_pages->addTab(basics, QStringLiteral("銀行基本資料"));

    // Page "異動歷史".
    auto *history = new QWidget;
    auto *historyLayout = new QVBoxLayout(history);
    auto *range = new QHBoxLayout;
    m_historyFrom = new DateField(history);
    m_historyFrom->setObjectName(QStringLiteral("historyFrom"));
    // A blank date adds no bound to the history query, so two blank dates list every movement of
    // the account.
    m_historyFrom->setBlankAllowed(true);
    m_historyTo = new DateField(history);
    m_historyTo->setObjectName(QStringLiteral("historyTo"));
    m_historyTo->setBlankAllowed(true);
    m_historyButton = new QPushButton(QStringLiteral("查詢"), history);
    m_historyButton->setObjectName(QStringLiteral("historyButton"));
    range->addWidget(new QLabel(QStringLiteral("期間"), history));
    range->addWidget(m_historyFrom);
    range->addWidget(new QLabel(QStringLiteral("到"), history));
    range->addWidget(m_historyTo);
    range->addWidget(m_historyButton);
    range->addStretch(1);
    historyLayout->addLayout(range);
    m_history = new StripedGrid(history);
    m_history->setObjectName(QStringLiteral("history"));
    m_history->grid()->setColumns({{QStringLiteral("cop_type"), QStringLiteral("作業類別"), 122},
                                   {QStringLiteral("cop_no"), QStringLiteral("單號"), 97},
                                   {QStringLiteral("cop_dat"), QStringLiteral("日期"), 90},
                                   {QStringLiteral("cop_cur"), QStringLiteral("幣別"), 40},
                                   {QStringLiteral("cop_num"), QStringLiteral("匯率"), 40},
                                   {QStringLiteral("cop_lamou"), QStringLiteral("異動金額"), 100},
                                   {QStringLiteral("cop_memo"), QStringLiteral("備註"), 316}});
    m_history->grid()->setDataset(&m_movements);
    historyLayout->addWidget(m_history, 1);
    m_pages->addTab(history, QStringLiteral("異動歷史"));

    // Deposit types and currencies as the lists offer them.
    for (const QVariantList &r :
         db().rows(QStringLiteral("select cat_name from catlog where cat_type = 'B_type' order by qrowid")))
        m_depositTypeBox->addItem(r.value(0).toString());
    for (const QVariantList &r :
         db().rows(QStringLiteral("select cuery_no from cuery where comp = ? order by cuery_no"), {main_comp}))
        m_currencyBox->addItem(r.value(0).toString());
    m_depositTypeBox->setDataField(&m_banks, QStringLiteral("bank_type"));
    m_currencyBox->setDataField(&m_banks, QStringLiteral("bank_cur"));

    // A new account starts with the company, today as both its recording and opening date, and the
    // first deposit type when the list has one. The currency stays blank, and save() refuses it
    // until one is chosen.
    m_banks.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("bank_dat")).setAsString(todayText());
        ds.fieldByName(QStringLiteral("bank_bdat")).setAsString(todayText());
        if (m_depositTypeBox->count() > 0)
            ds.fieldByName(QStringLiteral("bank_type")).setAsString(m_depositTypeBox->itemText(0));
    };
    // Each move to another row reloads that account's history and updates the actions, which
    // decide whether the number and currency are editable.
    m_banks.afterScroll = [this](qdb::Dataset &) {
        showHistory();
        updateActions();
    };
    // A day chosen for the from-date is also set as the to-date, so 查詢 then lists that single day.
    // Other entries leave the to-date alone.
    m_historyFrom->onDateEntered = [this](const QString &day, DateField::Entry how) {
        if (how == DateField::Entry::Chosen)
            m_historyTo->setDate(day);
    };
    connect(m_historyButton, &QPushButton::clicked, this, [this] { showHistory(); });
    connect(m_ledgerAccountButton, &QPushButton::clicked, this, [this] { pickLedgerAccount(); });
    connect(m_addressButton, &QPushButton::clicked, this, [this] { pickAddress(); });

    // The first list holds all of the company's accounts in number order.
    openList(QStringLiteral("select * from bank where comp = ? order by bank_no"), {main_comp});
    setPrimaryDataset(&m_banks, g);
}

void BankAccountWindow::openList(const QString &sql, const QVariantList &params)
{
    // The query is kept so that save, delete and reload reopen the same list, including one
    // produced by a search.
    m_lastSql = sql;
    m_lastParams = params;
    m_banks.close();
    m_banks.setSql(sql);
    m_banks.setParams(params);
    // A failed open stops here, before the hooks are installed and the history is read.
    if (!qui::openOrReport(m_banks))
        return;
    prepareFields();
    // isNew() treats the current row as new when m_stored.current() is empty.
    m_stored.remember();
    showHistory();
}

void BankAccountWindow::prepareFields()
{
    // A number is typed only while the account is new, and never twice.
    m_banks.fieldByName(QStringLiteral("bank_no")).onSetText = [this](qdb::Field &f, const QString &text) {
        // The number of a saved account is refused, which keeps its key fixed.
        if (!isNew())
            return false;
        // An empty number skips the duplicate check and is stored; save() then refuses it as
        // missing.
        if (!text.isEmpty() && quelt::bank::numberTaken(db(), main_comp, text)) {
            dataError(QStringLiteral("銀行編號重複！請重新輸入！"));
            return false;
        }
        return f.setAsString(text);
    };
    // Amounts are rounded to the currency's decimals; before a currency is
    // chosen to the company's, and to the account's once it is chosen.
    static const char *const kAmounts[] = {"bank_bam", "bank_sum1", "bank_sum2"};
    for (const char *name : kAmounts) {
        qdb::Field &amount = m_banks.fieldByName(QString::fromLatin1(name));
        amount.onSetText = [this](qdb::Field &f, const QString &text) {
            // The currency pattern is read afresh on each entry, so a currency chosen in the
            // meantime applies.
            return quelt::cashier::takeAmount(f, text, currencyPattern());
        };
    }
    m_banks.fieldByName(QStringLiteral("bank_cur")).onChange = [this](qdb::Field &) {
        for (const char *name : kAmounts)
            quelt::cashier::roundToCurrency(m_banks.fieldByName(QString::fromLatin1(name)), currencyPattern());
    };
    m_banks.fieldByName(QStringLiteral("finc_acc")).onSetText = [](qdb::Field &f, const QString &text) {
        // Text that is blank once hyphens are removed is accepted without writing, so the field
        // keeps its earlier value. Examples are "-" or "   -   ".
        if (QString(text).remove(QLatin1Char('-')).trimmed().isEmpty())
            return true;
        QString code;
        // checkLedgerAccount returns the code to store. A refused account shows its message and
        // leaves the field unchanged.
        if (!dataError(quelt::bank::checkLedgerAccount(db(), main_comp, text, &code)))
            return false;
        return f.setAsString(code);
    };
}

QString BankAccountWindow::currencyPattern() const
{
    // The pattern follows the current row's bank_cur, so it changes as soon as a currency is set.
    return quelt::storedCurrencyPattern(db(), main_comp, m_banks.fieldByName(QStringLiteral("bank_cur")).asString());
}

bool BankAccountWindow::isNew() const
{
    // An inactive or empty list has no new row.
    return m_banks.isActive() && !m_banks.isEmpty() && m_stored.current().isEmpty();
}

void BankAccountWindow::addRecord()
{
    // The basics page is shown first so the number box can take the focus.
    m_pages->setCurrentIndex(0);
    RecordWindow::addRecord();
    m_numberEdit->setFocus();
}

void BankAccountWindow::save()
{
    if (!m_banks.isActive())
        return;
    // Pending edits are posted first so the required checks read them, and a refused post stops
    // the save.
    if (m_banks.isEditing() && !m_banks.post())
        return;
    const struct {
        const char *field;
        const char *message;
    } required[] = {{"bank_no", "請輸入銀行編號！"},
                    {"bank_name", "請輸入銀行名稱！"},
                    {"bank_acc", "請輸入銀行帳號！"},
                    {"bank_cur", "請輸入銀行幣別！"}};
    // Only one account is edited at a time: the current one.
    for (const auto &r : required) {
        // Values that are blank after trimming count as missing. Only the first missing field's
        // message is shown, and nothing is written.
        if (m_banks.fieldByName(QString::fromLatin1(r.field)).asString().trimmed().isEmpty()) {
            dataError(QString::fromUtf8(r.message));
            return;
        }
    }
    // The number is read before the write so the same account can be found again in the reopened
    // list.
    const QString number = m_banks.fieldByName(QStringLiteral("bank_no")).asString();
    if (!m_banks.updateBatch()) {
        saveFailed(m_banks.lastError());
        return;
    }
    // The list is reread from the database with the remembered query. The cursor then returns to
    // the saved account if it is still listed.
    openList(m_lastSql, m_lastParams);
    if (!number.isEmpty())
        m_banks.locate(QStringLiteral("bank_no"), {number});
    updateActions();
}

void BankAccountWindow::deleteRecord()
{
    if (!m_banks.isActive() || m_banks.isEmpty())
        return;
    // m_movements holds the account's movements within the history range; any row there refuses
    // the delete before the question is asked.
    if (m_movements.isActive() && !m_movements.isEmpty()) {
        dataError(QStringLiteral("已有交易不可刪除!"));
        return;
    }
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    // Decided with the account held, inside the delete's write: a movement
    // or cheque another clerk saved while the question was up refuses it.
    const QString number = m_stored.current();
    // When there is no stored number, as on a row never saved, checkDeletable is not called.
    const quelt::Result removed = quelt::removeDecided(db(), m_banks, [this, &number] {
        return number.isEmpty() ? quelt::Result() : quelt::bank::checkDeletable(db(), main_comp, number);
    });
    if (!dataError(removed)) {
        // When someone else has already removed the account, reopening drops it from the list; any
        // other refusal leaves the list as it is.
        if (removed.message() == quelt::kGoneMeanwhile) {
            openList(m_lastSql, m_lastParams);
            updateActions();
        }
        return;
    }
    // After a removal the list is reread so the grid matches the table.
    openList(m_lastSql, m_lastParams);
    updateActions();
}

void BankAccountWindow::search(const QString &text)
{
    // When dropUnsavedWork refuses, the current list stays as it is.
    if (!dropUnsavedWork())
        return;
    QString sql = QStringLiteral("select * from bank where comp = ?");
    QVariantList params{main_comp};
    if (!text.isEmpty()) {
        // The typed text goes through literalContainsPattern and is matched with '!' as the escape
        // character, against the number or the name.
        sql += QStringLiteral(" and (bank_no like ? escape '!' or bank_name like ? escape '!')");
        params << quelt::literalContainsPattern(text) << quelt::literalContainsPattern(text);
    }
    openList(sql + QStringLiteral(" order by bank_no"), params);
    updateActions();
}

void BankAccountWindow::reload()
{
    if (!dropUnsavedWork())
        return;
    openList(m_lastSql, m_lastParams);
    updateActions();
}

void BankAccountWindow::showHistory()
{
    // The old movements are closed first, so with no current account the history stays empty.
    m_movements.close();
    if (!m_banks.isActive() || m_banks.isEmpty())
        return;
    QString sql = QStringLiteral("select * from cash_op where comp = ? and cop_bid = ?");
    // Movements are matched on the account's number in cop_bid.
    QVariantList params{main_comp, m_banks.fieldByName(QStringLiteral("bank_no")).asString()};
    if (const QString from = m_historyFrom->date(); !from.isEmpty()) {
        sql += QStringLiteral(" and cop_dat >= ?");
        params << from;
    }
    if (const QString to = m_historyTo->date(); !to.isEmpty()) {
        sql += QStringLiteral(" and cop_dat <= ?");
        params << to;
    }
    m_movements.setSql(sql + QStringLiteral(" order by cop_dat, cop_no"));
    m_movements.setParams(params);
    qui::openOrReport(m_movements);
}

void BankAccountWindow::pickLedgerAccount()
{
    const auto picked = AccountPicker::pick(this);
    // When nothing is picked, or the code is shorter than four characters, nothing changes.
    if (!picked || picked->code.size() < 4)
        return;
    // More than one account beginning with the code means it heads others. For example, a code
    // with two accounts under it counts 2 and is refused, since a detail account is required.
    if (quelt::bank::accountsBeginningWith(db(), main_comp, picked->code) > 1) {
        dataError(QStringLiteral("必須輸入明細科目！"));
        return;
    }
    // The row is put into edit mode first; if that fails nothing is written.
    if (!m_banks.isEditing() && !m_banks.edit())
        return;
    m_banks.fieldByName(QStringLiteral("finc_acc")).setAsString(picked->code);
}

void BankAccountWindow::pickAddress()
{
    const auto address = AddressWizard::pick(this);
    // A cancelled or empty address leaves bank_add alone.
    if (!address || address->isEmpty())
        return;
    if (!m_banks.isEditing() && !m_banks.edit())
        return;
    m_banks.fieldByName(QStringLiteral("bank_add")).setAsString(*address);
}

void BankAccountWindow::updateActions()
{
    RecordWindow::updateActions();
    // While the current account has unsaved changes the grid is locked, so the cursor cannot leave
    // that account.
    const bool editing = m_banks.isActive() && quelt::hasUnsaved(m_banks);
    grid()->setEnabled(!editing);
    const bool fresh = isNew();
    // The number and currency can be changed only on an account not yet saved.
    m_numberEdit->setReadOnly(!fresh);
    m_currencyBox->setEnabled(fresh);
}
