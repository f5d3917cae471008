/*
 * Runs the cheque register window for one kind, received or issued: a read-only list of the
 * company's `che` rows of that kind, an entry tab bound to the same cached-update dataset, and a
 * history tab of `che_det` lines for the current row. Field hooks, installed after each successful
 * open, check a typed cheque number for duplicates, look up parties and drawee banks, and round
 * amounts to the currency. `m_entering` marks a row being added, so `stored()` stays false until
 * it is saved. Saving posts the dataset's edits, passes the collected `Cheque` to `saveCheque`,
 * drops the cached rows and reopens the query. Editing and deleting are refused once
 * `checkUntouched` finds batch history.
 */
#include "receivables/chequewindow.h"
#include "common/likepattern.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/currencyrows.h"
#include "common/globals.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "platform/ui/messages.h"
#include "receivables/bankaccountpicker.h"
#include "receivables/cashierfields.h"
#include "receivables/chequeprintdialog.h"
#include "receivables/notebankpicker.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

namespace ch = quelt::cheque;
using quelt::dataError;
using quelt::cashier::db;
using quelt::cashier::todayText;
// Shorthands that read and write a dataset field as text; every field access below goes through
// them.
constexpr auto text = quelt::cashier::fieldText;
constexpr auto set = quelt::cashier::setField;

namespace {

// Window ids mapped to a constructor per kind; the constructor gives the window the same object
// name, chosen by `m_kind.receivable`.
const quelt::WindowRegistrar receivableRegister("note1F", [](QWidget *owner) -> QWidget * {
    return new ChequeWindow(owner, ch::kReceivable);
});
const quelt::WindowRegistrar payableRegister("note2F", [](QWidget *owner) -> QWidget * {
    return new ChequeWindow(owner, ch::kPayable);
});

// Statuses a register may still change.
bool statusOpen(const QString &status)
{
    // The received kind's registration statuses are checked whatever kind the window shows; an
    // empty status, passed when the list has no row, counts as open.
    return status.isEmpty() || ch::chequeKind(ch::kReceivable).registrationStatuses.contains(status);
}

} // namespace

// `chequeKind` treats any kind other than "應付票據" as received, so `m_kind` decides every per-kind
// difference below.
ChequeWindow::ChequeWindow(QWidget *owner, const QString &kind)
    : RecordWindow(owner), m_kind(ch::chequeKind(kind)), m_cheques(&Connections::instance()->main),
      m_history(&Connections::instance()->main)
{
    setObjectName(m_kind.receivable ? QStringLiteral("note1F") : QStringLiteral("note2F"));
    setWindowTitle(m_kind.kind + QStringLiteral("管理"));
    m_cheques.setName(QStringLiteral("cheques"));
    // With cached updates the dataset never writes rows itself: `saveCheque` writes them, and
    // `save` and `cancelEdits` then discard the cache with `cancelBatch`.
    m_cheques.setCachedUpdates(true);
    m_history.setName(QStringLiteral("history"));

    QLabel *title = quelt::titleBand(m_kind.kind + QStringLiteral("管理"), client());
    m_transferNote = quelt::cashier::redHint(QString(), client());
    m_transferNote->setObjectName(QStringLiteral("transferNote"));
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->grid()->setColumns({{QStringLiteral("ch_no"), QStringLiteral("票據號碼"), 90},
                                {QStringLiteral("ch_no2"), QStringLiteral("管理編號"), 90},
                                {QStringLiteral("ch_qu"), QStringLiteral("票據性質"), 60},
                                {QStringLiteral("ch_dat1"), m_kind.dateLabel, 80},
                                {QStringLiteral("ch_ip"), m_kind.partyLabel, 70},
                                {QStringLiteral("ch_att"), m_kind.nameLabel, 100},
                                {QStringLiteral("ch_cur"), QStringLiteral("幣別"), 45},
                                {QStringLiteral("ch_amou"), QStringLiteral("票面金額"), 80},
                                {QStringLiteral("ch_dat2"), QStringLiteral("票據到期日"), 80},
                                {QStringLiteral("ch_nbid"), QStringLiteral("票面銀行"), 60},
                                {QStringLiteral("ch_nbname"), QStringLiteral("票面銀行名稱"), 100},
                                {QStringLiteral("ch_nbacc"), QStringLiteral("帳號"), 90},
                                {QStringLiteral("ch_cbid"), QStringLiteral("託收銀行"), 60},
                                {QStringLiteral("ch_cbname"), QStringLiteral("託收銀行名稱"), 100},
                                {QStringLiteral("ch_cbdat"), QStringLiteral("託收日"), 80},
                                {QStringLiteral("ch_stat"), QStringLiteral("目前狀態"), 60},
                                {QStringLiteral("ch_dat3"), QStringLiteral("狀態處理日"), 80},
                                {QStringLiteral("ch_dat4"), QStringLiteral("預計入帳日"), 80},
                                {QStringLiteral("ch_dat5"), QStringLiteral("兌現日"), 80},
                                {QStringLiteral("ch_user"), QStringLiteral("登錄人"), 70}});
    m_list->grid()->setDataset(&m_cheques);
    m_list->grid()->setReadOnly(true);

    m_tabs = new QTabWidget(client());
    auto *page = new QWidget;
    auto *form = new QGridLayout(page);
    // Each bound edit is recorded in `m_edits` by field name so that `edit()` can find it later,
    // as `updateActions` does for "ch_no".
    auto bound = [&](const char *field, bool readOnly, QWidget *parent) {
        auto *e = quelt::cashier::fieldEdit(m_cheques, field, parent);
        e->setReadOnly(readOnly);
        m_edits.insert(QString::fromLatin1(field), e);
        return e;
    };
    auto combo = [&](const char *field, const QStringList &items) {
        return quelt::cashier::fieldChoice(m_cheques, field, items, page);
    };
    // A date's text cannot be typed, only picked, so `onDateEntered` runs for every change and
    // keeps the dependent fields in step.
    auto date = [&](const char *field) {
        auto *d = new DateField(page);
        d->setObjectName(QString::fromLatin1(field));
        d->setDataField(&m_cheques, QString::fromLatin1(field));
        d->edit()->setReadOnly(true);
        return d;
    };
    // The company's currencies in code order; the first one becomes a new cheque's default
    // currency.
    QStringList currencies;
    for (const QVariantList &r :
         db().rows(QStringLiteral("select cuery_no from cuery where comp = ? order by cuery_no"), {main_comp}))
        currencies << r.value(0).toString();
    m_currencyBox = combo("ch_cur", currencies);
    m_formBox = combo("ch_qu", m_kind.forms);
    m_statusBox = combo("ch_stat", m_kind.registrationStatuses);
    m_received = date("ch_dat1");
    m_due = date("ch_dat2");
    m_expected = date("ch_dat4");
    m_partyButton = new QPushButton(QStringLiteral("瀏覽"), page);
    m_partyButton->setObjectName(QStringLiteral("partyButton"));
    m_bankButton = new QPushButton(QStringLiteral("瀏覽"), page);
    m_bankButton->setObjectName(QStringLiteral("bankButton"));
    m_partyLabel = new QLabel(m_kind.partyLabel, page);
    int row = 0;
    auto line = [&](const QString &label, QWidget *a, QWidget *b = nullptr, QWidget *c = nullptr) {
        form->addWidget(new QLabel(label, page), row, 0);
        form->addWidget(a, row, 1);
        if (b)
            form->addWidget(b, row, 2);
        if (c)
            form->addWidget(c, row, 3);
        ++row;
    };
    line(QStringLiteral("票據號碼"), bound("ch_no", false, page), new QLabel(QStringLiteral("管理編號"), page),
         bound("ch_no2", true, page));
    line(QStringLiteral("票據性質"), m_formBox, new QLabel(m_kind.dateLabel, page), m_received);
    form->addWidget(m_partyLabel, row, 0);
    form->addWidget(bound("ch_ip", false, page), row, 1);
    form->addWidget(bound("ch_att", false, page), row, 2);
    form->addWidget(m_partyButton, row++, 3);
    line(QStringLiteral("幣別"), m_currencyBox, new QLabel(QStringLiteral("票面金額"), page),
         bound("ch_amou", false, page));
    line(QStringLiteral("票據到期日"), m_due, new QLabel(QStringLiteral("預計入帳日"), page), m_expected);
    form->addWidget(new QLabel(QStringLiteral("票面銀行"), page), row, 0);
    form->addWidget(bound("ch_nbid", false, page), row, 1);
    form->addWidget(bound("ch_nbname", true, page), row, 2);
    form->addWidget(m_bankButton, row++, 3);
    // The drawee account is typed only for received cheques; issued ones take it from the company
    // bank chosen in `takeDraweeBank`.
    line(QStringLiteral("票面銀行帳號"), bound("ch_nbacc", !m_kind.receivable, page));
    m_collectingBox = new QWidget(page);
    auto *collecting = new QHBoxLayout(m_collectingBox);
    collecting->setContentsMargins(0, 0, 0, 0);
    collecting->addWidget(new QLabel(QStringLiteral("託收銀行"), m_collectingBox));
    // Collecting-bank fields are only shown, never typed, and the whole row is visible for
    // received cheques alone.
    for (const char *field : {"ch_cbid", "ch_cbname", "ch_cbacc", "ch_cbdat"})
        collecting->addWidget(bound(field, true, m_collectingBox));
    form->addWidget(m_collectingBox, row++, 0, 1, 4);
    m_collectingBox->setVisible(m_kind.receivable);
    line(QStringLiteral("目前狀態"), m_statusBox, new QLabel(QStringLiteral("狀態處理日"), page),
         bound("ch_dat3", true, page));
    line(QStringLiteral("兌現日"), bound("ch_dat5", true, page), new QLabel(QStringLiteral("登錄人"), page),
         bound("ch_user", true, page));
    m_tabs->addTab(page, m_kind.kind);

    auto *historyPage = new QWidget;
    auto *historyLayout = new QVBoxLayout(historyPage);
    auto *period = new QHBoxLayout;
    // Only the two period widgets are kept; the range object itself is used just to create them.
    const quelt::cashier::DateRange range(historyPage);
    m_historyFrom = range.from;
    m_historyTo = range.to;
    m_historyButton = new QPushButton(QStringLiteral("查詢"), historyPage);
    m_historyButton->setObjectName(QStringLiteral("historyButton"));
    period->addWidget(new QLabel(QStringLiteral("期間"), historyPage));
    period->addWidget(m_historyFrom);
    period->addWidget(new QLabel(QStringLiteral("到"), historyPage));
    period->addWidget(m_historyTo);
    period->addWidget(m_historyButton);
    period->addStretch(1);
    m_historyList = new StripedGrid(historyPage);
    m_historyList->grid()->setColumns({{QStringLiteral("det_dat"), QStringLiteral("處理日期"), 80},
                                       {QStringLiteral("det_depno"), QStringLiteral("處理單號"), 100},
                                       {QStringLiteral("det_pro"), QStringLiteral("登錄/票據處理"), 90},
                                       {QStringLiteral("det_stat2"), QStringLiteral("作業類別"), 70},
                                       {QStringLiteral("det_chamou"), QStringLiteral("金額"), 90}});
    m_historyList->grid()->setDataset(&m_history);
    m_historyList->grid()->setReadOnly(true);
    historyLayout->addLayout(period);
    historyLayout->addWidget(m_historyList, 1);
    m_tabs->addTab(historyPage, QStringLiteral("異動歷史"));

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addWidget(m_transferNote);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_tabs);

    // Defaults for a new row: today for the receipt, due, status and entry dates, and the expected
    // date three days past the due date through `expectedDate`.
    m_cheques.onNewRecord = [this](qdb::Dataset &rows) {
        const QString today = todayText();
        set(rows, "comp", main_comp);
        set(rows, "ch_type", m_kind.kind);
        set(rows, "ch_cur", m_currencyBox->count() > 0 ? m_currencyBox->itemText(0) : QString());
        set(rows, "ch_qu", m_kind.forms.value(0));
        set(rows, "ch_stat", m_kind.registrationStatuses.value(0));
        for (const char *field : {"ch_dat1", "ch_dat2", "ch_dat3", "ch_usertime"})
            set(rows, field, today);
        set(rows, "ch_dat4", ch::expectedDate(today));
        set(rows, "ch_user", main_user_name);
    };
    // A cheque a batch has touched is not edited.
    m_cheques.beforeEdit = [this](qdb::Dataset &rows) {
        // A row still being entered is always editable; a saved one only while no batch has
        // touched it.
        if (!stored())
            return true;
        return dataError(ch::checkUntouched(db(), main_comp, text(rows, "ch_no2")));
    };
    m_cheques.afterScroll = [this](qdb::Dataset &) { showRow(); };
    // The receipt date also sets the status date and previews a new management number, because
    // that number depends on the receipt date.
    m_received->onDateEntered = [this](const QString &date, DateField::Entry) {
        set(m_cheques, "ch_dat3", date);
        renumber();
    };
    // Moving the due date moves the expected date to three days later; an unreadable date leaves
    // it empty.
    m_due->onDateEntered = [this](const QString &date, DateField::Entry) {
        set(m_cheques, "ch_dat4", ch::expectedDate(date));
    };
    connect(m_partyButton, &QPushButton::clicked, this, [this] { pickParty(); });
    connect(m_bankButton, &QPushButton::clicked, this, [this] { pickBank(); });
    connect(m_historyButton, &QPushButton::clicked, this, [this] { queryHistory(); });

    setPrimaryDataset(&m_cheques, m_list->grid(), CancelScope::AllPending);
    // The first open has no keyword and is ordered by management number.
    runQuery(QString(), false);
}

qui::DBEdit *ChequeWindow::edit(const char *field) const
{
    return m_edits.value(QString::fromLatin1(field));
}

void ChequeWindow::runQuery(const QString &keyword, bool byDate)
{
    QString sql = QStringLiteral("select * from che where comp = ? and ch_type = ?");
    QVariantList params{main_comp, m_kind.kind};
    // One contains-pattern with '!' as its escape is bound to all six placeholders, so the loop
    // count must match the columns searched.
    if (!keyword.isEmpty()) {
        sql += QStringLiteral(" and (ch_no like ? escape '!' or ch_no2 like ? escape '!' or ch_nbid like ? escape '!' "
                              "or ch_nbname like ? escape '!' "
                              "or ch_ip like ? escape '!' or ch_att like ? escape '!')");
        const QString pattern = quelt::literalContainsPattern(keyword);
        for (int i = 0; i < 6; ++i)
            params << pattern;
    }
    // Reopening discards any row being entered, so the entering flag is cleared before the close.
    m_entering = false;
    m_cheques.close();
    m_cheques.setSql(sql + (byDate ? QStringLiteral(" order by ch_dat1, ch_no2") : QStringLiteral(" order by ch_no2")));
    m_cheques.setParams(params);
    // Field hooks are attached only after a successful open, as they work on the opened dataset's
    // fields.
    if (qui::openOrReport(m_cheques))
        prepareFields();
    showTransferNote();
    showRow();
}

void ChequeWindow::showTransferNote()
{
    // Settlement cheques are registered by the voucher transfer: until then
    // the list does not hold them, and says so.
    QString note = (m_kind.receivable ? QStringLiteral("收款管理收到") : QStringLiteral("付款管理開出"))
                   + QStringLiteral("的票據於「傳票轉入」後列入本表");
    // If the count fails, the note keeps just its base sentence without a number.
    const quelt::Expected<int> waiting = ch::chequesAwaitingTransfer(db(), main_comp, m_kind.kind);
    if (waiting && *waiting > 0)
        note += QStringLiteral("，目前尚有 %1 張未轉入").arg(*waiting);
    m_transferNote->setText(note + QStringLiteral("。"));
}

void ChequeWindow::prepareFields()
{
    m_cheques.fieldByName(QStringLiteral("ch_no")).onSetText = [this](qdb::Field &f, const QString &typed) {
        // The trimmed number is checked against the company's other cheques of the same kind, the
        // current management number excluded; a refusal keeps the old text.
        if (!dataError(ch::checkChequeNumber(db(), main_comp, m_kind.kind, typed.trimmed(), text(m_cheques, "ch_no2"))))
            return false;
        f.setValue(typed.trimmed());
        return true;
    };
    // A typed party or bank is looked up; an empty text keeps the stored one.
    m_cheques.fieldByName(QStringLiteral("ch_ip")).onSetText = [this](qdb::Field &, const QString &typed) {
        // Returning true without setting anything leaves the stored party; a party that is found
        // replaces the typed text with its number and short name.
        if (typed.trimmed().isEmpty())
            return true;
        const auto party = ch::findParty(db(), main_comp, m_kind.partyType, typed.trimmed());
        if (!dataError(party.result()))
            return false;
        set(m_cheques, "ch_ip", party->number);
        set(m_cheques, "ch_att", party->shortName);
        return true;
    };
    m_cheques.fieldByName(QStringLiteral("ch_nbid")).onSetText = [this](qdb::Field &, const QString &typed) {
        if (typed.trimmed().isEmpty())
            return true;
        // The lookup source follows the kind: the shared drawee-bank directory for received
        // cheques, the company's accounts for issued ones.
        const auto bank = ch::findDraweeBank(db(), main_comp, m_kind.kind, typed.trimmed());
        if (!dataError(bank.result()))
            return false;
        takeDraweeBank(*bank);
        return true;
    };
    m_cheques.fieldByName(QStringLiteral("ch_amou")).onSetText = [this](qdb::Field &f, const QString &typed) {
        // The typed text is parsed against the pattern of the row's current currency, which fixes
        // the decimals it accepts.
        return quelt::cashier::takeAmount(f, typed,
                                          quelt::storedCurrencyPattern(db(), main_comp, text(m_cheques, "ch_cur")));
    };
    // An amount typed before the currency takes the decimals of the one chosen.
    m_cheques.fieldByName(QStringLiteral("ch_cur")).onChange = [this](qdb::Field &f) {
        qdb::Field &amount = m_cheques.fieldByName(QStringLiteral("ch_amou"));
        // Both the display format and the stored value follow the new currency, so an amount
        // already entered is re-rounded.
        amount.setDisplayFormat(quelt::currencyDisplayFormat(db(), main_comp, f.asString()));
        quelt::cashier::roundToCurrency(amount, quelt::storedCurrencyPattern(db(), main_comp, f.asString()));
    };
}

void ChequeWindow::takeDraweeBank(const ch::DraweeBank &bank)
{
    set(m_cheques, "ch_nbid", bank.number);
    set(m_cheques, "ch_nbname", bank.name);
    // An issued cheque is drawn on a company account, so account and currency come from it; this
    // is why the currency box is disabled for payables.
    if (!m_kind.receivable) {
        set(m_cheques, "ch_nbacc", bank.account);
        set(m_cheques, "ch_cur", bank.currency);
    }
}

// Runs on every scroll: the amount format follows the row's currency, and the history and actions
// follow the row.
void ChequeWindow::showRow()
{
    if (m_cheques.isActive() && !m_cheques.isEmpty())
        m_cheques.fieldByName(QStringLiteral("ch_amou"))
            .setDisplayFormat(quelt::currencyDisplayFormat(db(), main_comp, text(m_cheques, "ch_cur")));
    queryHistory();
    updateActions();
}

void ChequeWindow::queryHistory()
{
    // The history follows the current row's management number and kind, narrowed by the optional
    // period.
    QString sql = QStringLiteral("select * from che_det where comp = ? and det_chno2 = ? and det_type = ?");
    QVariantList params{main_comp, m_cheques.isActive() && !m_cheques.isEmpty() ? text(m_cheques, "ch_no2") : QString(),
                        m_kind.kind};
    quelt::cashier::DateRange::restrictTo(m_historyFrom, m_historyTo, QStringLiteral("det_dat"), sql, params);
    m_history.close();
    m_history.setSql(sql + QStringLiteral(" order by det_dat, det_depno"));
    m_history.setParams(params);
    qui::openOrReport(m_history);
}

void ChequeWindow::renumber()
{
    // Only a row being entered is renumbered; the number shown is a preview, and a failed lookup
    // leaves the previous one in place.
    if (stored() || !m_cheques.isEditing())
        return;
    const quelt::Expected<QString> next =
        ch::nextManagementNumber(db(), m_kind.kind, text(m_cheques, "ch_dat1"), main_comp);
    if (next)
        set(m_cheques, "ch_no2", *next);
}

bool ChequeWindow::stored() const
{
    // A row counts as stored when the dataset has rows and the current one is not the row being
    // added.
    return m_cheques.isActive() && !m_cheques.isEmpty() && !m_entering;
}

ch::Cheque ChequeWindow::entered() const
{
    ch::Cheque c;
    c.comp = main_comp;
    c.kind = m_kind.kind;
    c.number = text(m_cheques, "ch_no");
    // A new cheque is passed with an empty management number, so `saveCheque` claims its own and
    // the preview is dropped.
    c.managementNumber = stored() ? text(m_cheques, "ch_no2") : QString();
    c.form = text(m_cheques, "ch_qu");
    c.received = text(m_cheques, "ch_dat1");
    c.party = text(m_cheques, "ch_ip");
    c.partyName = text(m_cheques, "ch_att");
    c.currency = text(m_cheques, "ch_cur");
    // The amount is passed as its raw value so that `checkCheque` judges an empty or invalid entry
    // itself.
    c.amount = m_cheques.fieldByName(QStringLiteral("ch_amou")).value();
    c.due = text(m_cheques, "ch_dat2");
    c.expected = text(m_cheques, "ch_dat4");
    c.draweeBank = text(m_cheques, "ch_nbid");
    c.draweeName = text(m_cheques, "ch_nbname");
    c.draweeAccount = text(m_cheques, "ch_nbacc");
    c.status = text(m_cheques, "ch_stat");
    c.statusDate = text(m_cheques, "ch_dat3");
    c.user = text(m_cheques, "ch_user");
    c.enteredOn = text(m_cheques, "ch_usertime");
    return c;
}

void ChequeWindow::addRecord()
{
    if (hasUnsavedChanges())
        return;
    RecordWindow::addRecord();
    // The base class may leave the dataset out of Insert state, and then nothing is prepared.
    if (m_cheques.state() != qdb::DatasetState::Insert)
        return;
    // Set before `renumber`, which returns early while `stored()` is true, and `stored()` is true
    // until this flag is set.
    m_entering = true;
    renumber();
    m_tabs->setCurrentIndex(0);
    edit("ch_no")->setFocus();
    updateActions();
}

void ChequeWindow::save()
{
    if (!m_cheques.isActive() || m_cheques.isEmpty())
        return;
    // Pending edits are posted into the cached row first so that `entered()` reads them; a failed
    // post stops the save.
    if (m_cheques.isEditing() && !m_cheques.post())
        return;
    ch::Cheque cheque = entered();
    bool renumbered = false;
    if (!dataError(ch::saveCheque(db(), cheque, &renumbered)))
        return;
    // When `saveCheque` reports renumbered, the clash notice is shown before the list reloads.
    if (renumbered)
        qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
    // The row is already written by `saveCheque`; the cached copy is dropped before reopening, and
    // the reopened list is located by the number `saveCheque` wrote back into `cheque`.
    m_cheques.cancelBatch();
    runQuery(QString(), false);
    m_cheques.locate(QStringLiteral("ch_no2"), {cheque.managementNumber});
}

void ChequeWindow::deleteRecord()
{
    if (!stored() || hasUnsavedChanges())
        return;
    const QString number = text(m_cheques, "ch_no2");
    // The batch check is repeated here so a touched cheque is refused before the confirmation
    // appears.
    if (!dataError(ch::checkUntouched(db(), main_comp, number)))
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    const int here = m_cheques.recNo();
    if (!dataError(ch::deleteCheque(db(), main_comp, number)))
        return;
    runQuery(QString(), false);
    // The position is kept and clamped to the new count: deleting row 5 of 5 leaves 4 rows and
    // lands on row 4.
    m_cheques.setRecNo(std::min(here, m_cheques.recordCount()));
}

void ChequeWindow::cancelEdits()
{
    RecordWindow::cancelEdits();
    // Cached rows, including a new one, are dropped and the entering flag is cleared so `stored()`
    // again reflects the list.
    m_cheques.cancelBatch();
    m_entering = false;
    showRow();
}

void ChequeWindow::print()
{
    if (!m_cheques.isActive() || m_cheques.isEmpty())
        return;
    // The dialog receives the party name, the amount as displayed text, and the due date.
    ChequePrintDialog::run(this, text(m_cheques, "ch_att"), text(m_cheques, "ch_amou"), text(m_cheques, "ch_dat2"));
}

void ChequeWindow::search(const QString &keyword)
{
    if (hasUnsavedChanges())
        return;
    // A search is ordered by receipt date, while the other reopens order by management number.
    runQuery(keyword.trimmed(), true);
}

void ChequeWindow::reload()
{
    if (!dropUnsavedWork())
        return;
    // The current management number is remembered so the reopened list can return to the same
    // cheque.
    const QString here = m_cheques.isActive() && !m_cheques.isEmpty() ? text(m_cheques, "ch_no2") : QString();
    runQuery(QString(), false);
    m_cheques.locate(QStringLiteral("ch_no2"), {here});
}

void ChequeWindow::pickParty()
{
    const auto party = PartyPicker::pick(this, m_kind.partyType);
    // The picked party is applied only if the row is editing or can be put into edit, which
    // `beforeEdit` refuses for a touched cheque; the picker's full name is stored, not the short
    // name used when typed.
    if (!party || (!m_cheques.isEditing() && !m_cheques.edit()))
        return;
    set(m_cheques, "ch_ip", party->number);
    set(m_cheques, "ch_att", party->fullName);
    updateActions();
}

void ChequeWindow::pickBank()
{
    std::optional<ch::DraweeBank> chosen;
    // Received cheques pick from the drawee-bank directory; issued ones pick a company account,
    // converted to a `DraweeBank`.
    if (m_kind.receivable) {
        chosen = NoteBankPicker::pick(this);
    } else if (const auto bank = BankAccountPicker::pick(this)) {
        chosen = ch::DraweeBank{bank->number, bank->name, bank->account, bank->currency};
    }
    if (!chosen || (!m_cheques.isEditing() && !m_cheques.edit()))
        return;
    takeDraweeBank(*chosen);
    updateActions();
}

void ChequeWindow::updateActions()
{
    RecordWindow::updateActions();
    const bool editing = hasUnsavedChanges();
    const bool fresh = m_cheques.isActive() && m_entering;
    RecordToolbar *bar = toolbar();
    bar->printButton()->setEnabled(rights().print && m_cheques.isActive() && !m_cheques.isEmpty());
    // Approval and withdrawal are never offered in this window.
    bar->approveButton()->setEnabled(false);
    bar->withdrawButton()->setEnabled(false);
    // The cheque number and receipt date can be changed only on a new row, because the receipt
    // date drives its management number.
    edit("ch_no")->setReadOnly(!fresh);
    m_received->calendarButton()->setEnabled(fresh);
    m_currencyBox->setEnabled(m_kind.receivable);
    // The status can be chosen only while the row's status is still one a register may change.
    m_statusBox->setEnabled(m_cheques.isActive()
                            && statusOpen(m_cheques.isEmpty() ? QString() : text(m_cheques, "ch_stat")));
    // The list is locked while edits are unsaved so that scrolling cannot move away from them.
    m_list->grid()->setEnabled(!editing);
}
