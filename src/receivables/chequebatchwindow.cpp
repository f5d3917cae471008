/*
 * Runs the cheque processing batch window: the company's batches from che_dep in a list, the
 * current batch's header fields and its cheque lines from che_det. Adding a record starts entry
 * mode (m_entering, read through fresh()), in which the header is filled in, cheques are picked
 * into cached lines and dep_tol follows them; save passes header and lines to postBatch and
 * rereads, while cancelEdits drops both cached datasets. Outside entry mode a batch can't be
 * edited, only approved or have its approval withdrawn. Each scroll reruns showRow, so lines,
 * lists and buttons follow the current row.
 */
#include "receivables/chequebatchwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/currencyrows.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "receivables/bankaccountpicker.h"
#include "receivables/cashierfields.h"
#include "receivables/chequebatchlookup.h"
#include "receivables/chequepicker.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(ChequeBatchWindow, "che_depF");

namespace ch = quelt::cheque;
using quelt::dataError;
using quelt::cashier::db;
using quelt::cashier::todayText;
constexpr auto text = quelt::cashier::fieldText;
constexpr auto set = quelt::cashier::setField;

namespace {

// Replaces a box's items without emitting signals and keeps the shown text selected if it is among
// the new items; otherwise indexOf gives -1 and the box shows nothing.
void setItems(QComboBox *box, const QStringList &items)
{
    const QSignalBlocker quiet(box);
    const QString shown = box->currentText();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(items.indexOf(shown));
}

} // namespace

ChequeBatchWindow::ChequeBatchWindow(QWidget *owner)
    : RecordWindow(owner), m_batches(&Connections::instance()->main), m_lines(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("che_depF"));
    setWindowTitle(QStringLiteral("票據處理作業"));
    m_batches.setName(QStringLiteral("batches"));
    // Cached updates keep a new batch and its lines in memory; save writes them through postBatch
    // and then discards the cache, and cancelEdits discards it too.
    m_batches.setCachedUpdates(true);
    m_lines.setName(QStringLiteral("lines"));
    m_lines.setCachedUpdates(true);

    QLabel *title = quelt::titleBand(QStringLiteral("票據處理作業"), client());
    QLabel *hint = quelt::cashier::redHint(QStringLiteral("提示: 票據處理存檔後不能刪除或修改"), client());
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->grid()->setColumns({{QStringLiteral("dep_no"), QStringLiteral("處理單號"), 100},
                                {QStringLiteral("dep_dat"), QStringLiteral("處理日期"), 80},
                                {QStringLiteral("dep_type"), QStringLiteral("票據類別"), 70},
                                {QStringLiteral("dep_stat2"), QStringLiteral("作業類別"), 70},
                                {QStringLiteral("dep_stat1"), QStringLiteral("原始狀態"), 70},
                                {QStringLiteral("dep_bank"), QStringLiteral("銀行編號"), 70},
                                {QStringLiteral("dep_cur"), QStringLiteral("幣別"), 45},
                                {QStringLiteral("dep_tol"), QStringLiteral("處理總額"), 90}});
    m_list->grid()->setDataset(&m_batches);
    m_list->grid()->setReadOnly(true);

    m_header = new QWidget(client());
    m_header->setObjectName(QStringLiteral("header"));
    auto *form = new QGridLayout(m_header);
    // Header text fields are bound to m_batches and read-only; their values come from onNewRecord,
    // renumber and the bank picker.
    auto bound = [&](const char *field) {
        auto *e = quelt::cashier::fieldEdit(m_batches, field, m_header);
        e->setReadOnly(true);
        return e;
    };
    auto combo = [&](const char *field, const QStringList &items) {
        return quelt::cashier::fieldChoice(m_batches, field, items, m_header);
    };
    m_date = new DateField(m_header);
    m_date->setObjectName(QStringLiteral("dep_dat"));
    m_date->setDataField(&m_batches, QStringLiteral("dep_dat"));
    // The date can't be typed; a date entered through the calendar button, enabled only in entry
    // mode, renumbers the batch.
    m_date->edit()->setReadOnly(true);
    m_kindBox = combo("dep_type", {ch::kReceivable, ch::kPayable});
    m_operationBox = combo("dep_stat2", ch::displayStatuses());
    m_fromBox = combo("dep_stat1", ch::displayStatuses());
    m_bankButton = new QPushButton(QStringLiteral("瀏覽"), m_header);
    m_bankButton->setObjectName(QStringLiteral("bankButton"));
    m_lookupButton = new QPushButton(QStringLiteral("瀏覽"), m_header);
    m_lookupButton->setObjectName(QStringLiteral("lookupButton"));
    auto label = [&](const char *t) { return new QLabel(QString::fromUtf8(t), m_header); };
    form->addWidget(label("處理日期"), 0, 0);
    form->addWidget(m_date, 0, 1);
    form->addWidget(label("處理單號"), 0, 2);
    form->addWidget(bound("dep_no"), 0, 3);
    form->addWidget(m_lookupButton, 0, 4);
    form->addWidget(label("票據類別"), 1, 0);
    form->addWidget(m_kindBox, 1, 1);
    form->addWidget(label("銀行編號"), 1, 2);
    form->addWidget(bound("dep_bank"), 1, 3);
    form->addWidget(m_bankButton, 1, 4);
    form->addWidget(bound("dep_bname"), 1, 5);
    form->addWidget(bound("dep_acc"), 1, 6);
    form->addWidget(label("作業類別"), 2, 0);
    form->addWidget(m_operationBox, 2, 1);
    form->addWidget(label("原始狀態"), 2, 2);
    form->addWidget(m_fromBox, 2, 3);
    form->addWidget(label("幣別"), 2, 5);
    form->addWidget(bound("dep_cur"), 2, 6);
    form->addWidget(label("登錄人"), 3, 0);
    form->addWidget(bound("dep_user"), 3, 1);
    form->addWidget(bound("dep_usertime"), 3, 2);
    form->addWidget(label("覆核人"), 3, 3);
    form->addWidget(bound("dep_lock"), 3, 4);
    form->addWidget(bound("dep_locktime"), 3, 5);
    form->addWidget(label("票據處理總額"), 4, 0);
    form->addWidget(bound("dep_tol"), 4, 1);

    m_addCheques = new QPushButton(QStringLiteral("新增票據"), client());
    m_addCheques->setObjectName(QStringLiteral("addChequesButton"));
    m_removeCheque = new QPushButton(QStringLiteral("刪除票據"), client());
    m_removeCheque->setObjectName(QStringLiteral("removeChequeButton"));
    m_headerFixed = quelt::cashier::redHint(QStringLiteral("已選取票據表頭資料不可修改"), client());
    m_headerFixed->hide();
    auto *lineButtons = new QHBoxLayout;
    lineButtons->addWidget(m_addCheques);
    lineButtons->addWidget(m_removeCheque);
    lineButtons->addWidget(m_headerFixed);
    lineButtons->addStretch(1);
    m_lineList = new StripedGrid(client());
    m_lineList->setObjectName(QStringLiteral("lineList"));
    m_lineList->grid()->setColumns({{QStringLiteral("det_type"), QStringLiteral("票據類別"), 80},
                                    {QStringLiteral("det_chno"), QStringLiteral("票據號碼"), 110},
                                    {QStringLiteral("det_chno2"), QStringLiteral("管理號碼"), 110},
                                    {QStringLiteral("det_chamou"), QStringLiteral("金額"), 100}});
    m_lineList->grid()->setDataset(&m_lines);
    m_lineList->grid()->setReadOnly(true);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_header);
    layout->addLayout(lineButtons);
    layout->addWidget(m_lineList, 1);

    // A new batch is dated today in its date, entry-time and registration-date fields, with the
    // current user and a zero total.
    m_batches.onNewRecord = [](qdb::Dataset &rows) {
        const QString today = todayText();
        set(rows, "comp", main_comp);
        for (const char *field : {"dep_dat", "dep_usertime", "dep_datn"})
            set(rows, field, today);
        set(rows, "dep_user", main_user_name);
        set(rows, "dep_tol", 0);
    };
    // A posted batch is never changed.
    m_batches.beforeEdit = [this](qdb::Dataset &) { return fresh(); };
    // Each scroll refreshes the lines, lists and buttons for the new current row.
    m_batches.afterScroll = [this](qdb::Dataset &) { showRow(); };
    m_date->onDateEntered = [this](const QString &, DateField::Entry) { renumber(); };
    connect(m_bankButton, &QPushButton::clicked, this, [this] { pickBank(); });
    connect(m_lookupButton, &QPushButton::clicked, this, [this] { lookUpBatch(); });
    connect(m_addCheques, &QPushButton::clicked, this, [this] { addCheques(); });
    connect(m_removeCheque, &QPushButton::clicked, this, [this] { removeCheque(); });

    watchForLeave(&m_lines);
    setPrimaryDataset(&m_batches, m_list->grid(), CancelScope::AllPending);
    runQuery();
    // After the first query the last batch, the latest by date and number, is current.
    m_batches.last();
}

void ChequeBatchWindow::runQuery()
{
    // Entry mode ends before reloading, so the rows read are browsed, not entered; prepareFields
    // needs an open dataset's fields, while showRow runs either way.
    m_entering = false;
    m_batches.close();
    m_batches.setSql(QStringLiteral("select * from che_dep where comp = ? order by dep_dat, dep_no"));
    m_batches.setParams({main_comp});
    if (qui::openOrReport(m_batches))
        prepareFields();
    showRow();
}

void ChequeBatchWindow::prepareFields()
{
    // Another kind or operation empties the lists that depend on it.
    m_batches.fieldByName(QStringLiteral("dep_type")).onChange = [this](qdb::Field &) {
        // Outside entry mode a change leaves the dependent fields and lists alone.
        if (!fresh())
            return;
        set(m_batches, "dep_stat2", QString());
        set(m_batches, "dep_stat1", QString());
        fillLists();
    };
    m_batches.fieldByName(QStringLiteral("dep_stat2")).onChange = [this](qdb::Field &) {
        if (!fresh())
            return;
        set(m_batches, "dep_stat1", QString());
        fillLists();
    };
}

void ChequeBatchWindow::fillLists()
{
    // Outside entry mode both boxes list every display status so any stored value can be shown; in
    // entry mode the operation box offers the kind's operations and the starting-status box those
    // of that kind and operation.
    if (!fresh()) {
        setItems(m_operationBox, ch::displayStatuses());
        setItems(m_fromBox, ch::displayStatuses());
        return;
    }
    const QString kind = text(m_batches, "dep_type");
    setItems(m_operationBox, ch::operations(kind));
    setItems(m_fromBox, ch::startingStatuses(kind, text(m_batches, "dep_stat2")));
}

void ChequeBatchWindow::openLines()
{
    m_lines.close();
    m_lines.setSql(QStringLiteral("select * from che_det where comp = ? and det_depno = ? and det_pro = ? "
                                  "order by det_chno2"));
    m_lines.setParams(
        {main_comp, fresh() || m_batches.isEmpty() ? QString() : text(m_batches, "dep_no"), ch::kProcessing});
    qui::openOrReport(m_lines);
}

void ChequeBatchWindow::showRow()
{
    // In entry mode the lines are the cached ones being built, so they are not reread.
    if (!fresh())
        openLines();
    fillLists();
    // The fixed-header notice shows only in entry mode once at least one cheque is listed.
    m_headerFixed->setVisible(fresh() && m_lines.isActive() && !m_lines.isEmpty());
    // The amount column takes the display format of the current batch's currency.
    if (m_batches.isActive() && !m_batches.isEmpty())
        m_lines.fieldByName(QStringLiteral("det_chamou"))
            .setDisplayFormat(quelt::currencyDisplayFormat(db(), main_comp, text(m_batches, "dep_cur")));
    updateActions();
}

void ChequeBatchWindow::renumber()
{
    if (!fresh())
        return;
    // The next number depends on the batch date; if the rules fail, dep_no keeps its value and no
    // message is shown.
    const quelt::Expected<QString> next = ch::nextBatchNumber(db(), text(m_batches, "dep_dat"), main_comp);
    if (next)
        set(m_batches, "dep_no", *next);
}

bool ChequeBatchWindow::fresh() const
{
    return m_batches.isActive() && m_entering;
}

ch::BatchHeader ChequeBatchWindow::entered() const
{
    // Brace initialisation fills BatchHeader's members in order, so this field order has to follow
    // theirs.
    return {main_comp,
            text(m_batches, "dep_no"),
            text(m_batches, "dep_dat"),
            text(m_batches, "dep_type"),
            text(m_batches, "dep_bank"),
            text(m_batches, "dep_bname"),
            text(m_batches, "dep_acc"),
            text(m_batches, "dep_cur"),
            text(m_batches, "dep_stat1"),
            text(m_batches, "dep_stat2"),
            text(m_batches, "dep_datn"),
            text(m_batches, "dep_user")};
}

void ChequeBatchWindow::addRecord()
{
    // Nothing starts while anything is unsaved, an unfinished new batch included; entry mode
    // begins only if the base class actually put m_batches into insert state.
    if (hasUnsavedChanges())
        return;
    RecordWindow::addRecord();
    if (m_batches.state() != qdb::DatasetState::Insert)
        return;
    m_entering = true;
    m_lines.close();
    // The lines are reopened on a query that returns no rows (1 = 0), so cheques can be appended
    // before the batch exists.
    m_lines.setSql(QStringLiteral("select * from che_det where 1 = 0"));
    m_lines.setParams({});
    qui::openOrReport(m_lines);
    renumber();
    fillLists();
    m_kindBox->setFocus();
    updateActions();
}

void ChequeBatchWindow::pickBank()
{
    if (!fresh())
        return;
    // Cancelling the picker changes nothing; a chosen account fills bank number, account, name and
    // currency together, so the batch currency comes from the bank account.
    const auto bank = BankAccountPicker::pick(this);
    if (!bank)
        return;
    set(m_batches, "dep_bank", bank->number);
    set(m_batches, "dep_acc", bank->account);
    set(m_batches, "dep_bname", bank->name);
    set(m_batches, "dep_cur", bank->currency);
    updateActions();
}

void ChequeBatchWindow::addCheques()
{
    if (!fresh())
        return;
    const ch::BatchHeader header = entered();
    // The header is checked before the picker opens; dataError reports a failed check and its
    // false return stops here.
    if (!dataError(ch::checkBatchHeader(header)))
        return;
    // The header is locked once picking starts, because each line copies its kind, operation and
    // date.
    m_header->setEnabled(false);
    m_headerFixed->show();
    double total = m_batches.fieldByName(QStringLiteral("dep_tol")).asDouble();
    for (const ch::BatchLine &line : ChequePicker::pick(this, header)) {
        // A cheque whose management number is already listed is skipped, so it is neither
        // duplicated nor counted twice: a total of 1000 with picks of 500 and an already listed
        // 300 becomes 1500.
        if (m_lines.locate(QStringLiteral("det_chno2"), {line.managementNumber}))
            continue;
        m_lines.append();
        set(m_lines, "comp", main_comp);
        set(m_lines, "det_chno", line.number);
        set(m_lines, "det_chno2", line.managementNumber);
        set(m_lines, "det_chamou", line.amount);
        set(m_lines, "det_type", header.kind);
        set(m_lines, "det_stat2", header.operation);
        set(m_lines, "det_dat", header.date);
        set(m_lines, "det_pro", ch::kProcessing);
        m_lines.post();
        total += line.amount;
    }
    set(m_batches, "dep_tol", total);
    m_headerFixed->setVisible(!m_lines.isEmpty());
    // If nothing was added to an empty list, the header is freed again.
    m_header->setEnabled(m_lines.isEmpty());
    updateActions();
}

void ChequeBatchWindow::removeCheque()
{
    // The current line's amount is subtracted before that line goes, e.g. 1500 less a 500 cheque
    // leaves 1000; removing the last line frees the header.
    if (!fresh() || !m_lines.isActive() || m_lines.isEmpty())
        return;
    set(m_batches, "dep_tol",
        m_batches.fieldByName(QStringLiteral("dep_tol")).asDouble()
            - m_lines.fieldByName(QStringLiteral("det_chamou")).asDouble());
    m_lines.remove();
    m_header->setEnabled(m_lines.isEmpty());
    m_headerFixed->setVisible(!m_lines.isEmpty());
    updateActions();
}

void ChequeBatchWindow::save()
{
    if (!fresh())
        return;
    ch::BatchHeader header = entered();
    std::vector<ch::BatchLine> lines;
    // The cached lines are collected in order as number, management number and amount.
    if (m_lines.isActive()) {
        for (m_lines.first(); !m_lines.eof(); m_lines.next())
            lines.push_back({text(m_lines, "det_chno"), text(m_lines, "det_chno2"),
                             m_lines.fieldByName(QStringLiteral("det_chamou")).asDouble()});
    }
    // Posting stops if the lookup fails or the clerk declines the post-dated warning.
    if (!confirmPostDated(header, lines))
        return;
    bool renumbered = false;
    // postBatch reports through renumbered whether the batch number clashed; after a successful
    // post that flag brings up the clash notice.
    const quelt::Result posted = ch::postBatch(db(), header, lines, &renumbered);
    if (!posted) {
        // When refusedAsShownNoMore recognises the refusal, the lines show the amounts read by
        // storedAmounts before the error is reported.
        if (quelt::refusedAsShownNoMore(posted))
            showStoredAmounts(lines);
        dataError(posted);
        return;
    }
    if (renumbered)
        qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
    // The posted rows are already in the database, so the cached insert and lines are discarded,
    // the list is reread and the posted batch located by number.
    m_batches.cancel();
    m_batches.cancelBatch();
    m_lines.cancelBatch();
    m_header->setEnabled(true);
    runQuery();
    m_batches.locate(QStringLiteral("dep_no"), {header.number});
}

void ChequeBatchWindow::showStoredAmounts(const std::vector<ch::BatchLine> &lines)
{
    const auto amounts = ch::storedAmounts(db(), main_comp, lines);
    if (!amounts || !m_lines.isActive())
        return;
    double total = 0;
    size_t i = 0;
    // Amounts are matched to lines by position in the order save collected them; lines or amounts
    // past the shorter list stay untouched, and dep_tol becomes the sum of the amounts written.
    for (m_lines.first(); !m_lines.eof() && i < amounts->size(); m_lines.next(), ++i) {
        m_lines.edit();
        set(m_lines, "det_chamou", (*amounts)[i]);
        m_lines.post();
        total += (*amounts)[i];
    }
    m_lines.first();
    set(m_batches, "dep_tol", total);
}

bool ChequeBatchWindow::confirmPostDated(const ch::BatchHeader &header, const std::vector<ch::BatchLine> &lines)
{
    const quelt::Expected<QStringList> early = ch::postDatedCheques(db(), header, lines);
    // A failed lookup is reported through dataError and its return is passed on; no early cheques
    // means no question.
    if (!early)
        return dataError(early.result());
    if (early->isEmpty())
        return true;
    // The money of a cheque not yet due is not in the bank yet: the clerk
    // confirms, warned, or the batch stays open.
    return qui::confirm(QStringLiteral("下列票據尚未到期，%1日 %2 早於到期日：\n%3\n\n確定要%1嗎?")
                            .arg(header.operation, header.date, early->join(QLatin1Char('\n'))),
                        QStringLiteral("票據未到期"), QMessageBox::Warning);
}

void ChequeBatchWindow::cancelEdits()
{
    // Entry mode ends and the header is re-enabled before showRow, which must see fresh() false to
    // reread the current batch's stored lines.
    m_lines.cancelBatch();
    RecordWindow::cancelEdits();
    m_batches.cancelBatch();
    m_entering = false;
    m_header->setEnabled(true);
    showRow();
}

void ChequeBatchWindow::approve()
{
    // Only a stored batch without a reviewer can be approved; the reviewer is the current user
    // with today's date, and after rereading the same batch is made current again.
    if (fresh() || m_batches.isEmpty() || !text(m_batches, "dep_lock").isEmpty())
        return;
    const QString number = text(m_batches, "dep_no");
    if (!dataError(ch::setBatchReview(db(), main_comp, number, main_user_name, todayText())))
        return;
    runQuery();
    m_batches.locate(QStringLiteral("dep_no"), {number});
}

void ChequeBatchWindow::withdrawApproval()
{
    if (fresh() || m_batches.isEmpty() || text(m_batches, "dep_lock").isEmpty())
        return;
    const QString number = text(m_batches, "dep_no");
    // Empty strings clear both the reviewer and the review time.
    if (!dataError(ch::setBatchReview(db(), main_comp, number, QString(), QString())))
        return;
    runQuery();
    m_batches.locate(QStringLiteral("dep_no"), {number});
}

void ChequeBatchWindow::reload()
{
    // The list is reread only when dropUnsavedWork allows it.
    if (!dropUnsavedWork())
        return;
    runQuery();
}

void ChequeBatchWindow::lookUpBatch()
{
    // Lookup is off while a batch is being entered; a chosen number is located in the list.
    if (fresh())
        return;
    if (const auto number = ChequeBatchLookup::pick(this))
        m_batches.locate(QStringLiteral("dep_no"), {*number});
}

bool ChequeBatchWindow::hasUnsavedChanges() const
{
    // An open entry counts as unsaved even before any field changes.
    return fresh() || (m_batches.isActive() && quelt::hasUnsaved(m_batches));
}

void ChequeBatchWindow::updateActions()
{
    RecordWindow::updateActions();
    RecordToolbar *bar = toolbar();
    const bool isNew = fresh();
    const bool any = m_batches.isActive() && !m_batches.isEmpty();
    // Entry mode decides the buttons: add only outside it, save and cancel only inside it, delete
    // and print never, approve for an unreviewed stored batch and withdraw for a reviewed one,
    // both needing approve rights.
    const bool reviewed = any && !isNew && !text(m_batches, "dep_lock").isEmpty();
    const bool hasLines = m_lines.isActive() && !m_lines.isEmpty();
    bar->addButton()->setEnabled(!isNew && rights().add);
    bar->saveButton()->setEnabled(isNew && rights().save);
    bar->cancelButton()->setEnabled(isNew);
    bar->deleteButton()->setEnabled(false);
    bar->printButton()->setEnabled(false);
    bar->approveButton()->setEnabled(any && !isNew && !reviewed && rights().approve);
    bar->withdrawButton()->setEnabled(reviewed && rights().approve);
    for (QWidget *w : {static_cast<QWidget *>(m_bankButton), static_cast<QWidget *>(m_date->calendarButton()),
                       static_cast<QWidget *>(m_addCheques), static_cast<QWidget *>(m_operationBox),
                       static_cast<QWidget *>(m_fromBox)})
        w->setEnabled(isNew);
    // The kind is fixed once lines exist, since each line carries it.
    m_kindBox->setEnabled(isNew && !hasLines);
    m_removeCheque->setEnabled(isNew && hasLines);
    m_lookupButton->setEnabled(!isNew);
    // The batch list is disabled during entry so no other batch can be chosen while the new one is
    // open.
    m_list->grid()->setEnabled(!isNew);
}
