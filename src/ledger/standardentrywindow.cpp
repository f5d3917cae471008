/*
 * Edits one standard or adjusting entry at a time: a header from finsam_m, its lines from finsam_d
 * and, for the adjusting kind, a schedule from finsam_p, all held in cached datasets until a save
 * writes them together. A registrar for each kind creates the window under that kind's registered
 * name. openHeader reads one header by a condition and order, then readDetails reloads lines and
 * schedule, snapshots all three as m_shown and resets the number box, stamps and actions.
 * writeRecord validates the rows, then inside one transaction claims the number or holds the shown
 * entry against m_shown before posting the header and applying the batches. Removal, approval and
 * browsing go through the functions of standardentries and the picker.
 */
#include "ledger/standardentrywindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSet>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "ledger/chartrules.h"
#include "ledger/standardentrypicker.h"
#include "ledger/voucherentry.h"
#include "ledger/voucherlines.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

namespace {

const quelt::WindowRegistrar registerStandardEntries("finc_samF", [](QWidget *owner) -> QWidget * {
    return new StandardEntryWindow(quelt::standardEntryKind(), owner);
});
const quelt::WindowRegistrar registerAdjustingEntries("finc_samF1", [](QWidget *owner) -> QWidget * {
    return new StandardEntryWindow(quelt::adjustingEntryKind(), owner);
});

qdb::Connection &db()
{
    return Connections::instance()->main;
}

QString todayText()
{
    return qsys::dateText(qsys::today());
}

QString field(const qdb::Dataset &ds, const char *name)
{
    return ds.fieldByName(QString::fromLatin1(name)).asString();
}

void setField(qdb::Dataset &ds, const char *name, const QVariant &value)
{
    ds.fieldByName(QString::fromLatin1(name)).setValue(value);
}

// Sets `name` on every row of an open dataset that does not hold `value` yet.
void setOnEveryRow(qdb::Dataset &ds, const char *name, const QString &value)
{
    if (!ds.isActive())
        return;
    // The loop leaves the dataset's cursor past its last row.
    for (ds.first(); !ds.eof(); ds.next())
        if (field(ds, name) != value && ds.edit()) {
            setField(ds, name, value);
            ds.post();
        }
}

} // namespace

StandardEntryWindow::StandardEntryWindow(const quelt::EntryKind &kind, QWidget *owner)
    : VoucherEditorWindow(kind.windowName, kind.title, owner), m_kind(kind), m_header(&db()), m_lines(&db()),
      m_schedule(&db()), m_currencies(&db())
{
    m_header.setName(QStringLiteral("finm_adoq"));
    m_lines.setName(QStringLiteral("find_adoq"));
    m_schedule.setName(QStringLiteral("finp_adoq"));
    // Cached updates keep every edit in memory until writeRecord applies the three batches inside
    // its transaction.
    for (qdb::Dataset *ds : {&m_header, &m_lines, &m_schedule})
        ds->setCachedUpdates(true);
    // The currencies are read once per window and feed both the currency box and the amount
    // display mask.
    m_currencies.setSql(QStringLiteral("select * from cuery where comp = ?"));
    m_currencies.setParams({main_comp});
    if (!m_currencies.open())
        quelt::dataError(m_currencies.lastError());
    m_departments = quelt::departmentNames(db());
    bindRecord(m_header, m_lines, {&m_schedule});
    buildControls();
    // Opens the entry with the lowest number or, when the kind has none, starts a new one.
    showDefault();
}

void StandardEntryWindow::buildControls()
{
    m_numberEdit = new qui::DBEdit(client());
    m_numberEdit->setObjectName(QStringLiteral("numberEdit"));
    m_numberEdit->setDataField(&m_header, QStringLiteral("sam_no"));
    // A number is typed on a new entry only, and never one its kind has.
    m_numberEdit->checkTyped = [this](const QString &typed) -> std::optional<QString> {
        const QString number = typed.trimmed();
        const auto taken = quelt::entryNumberTaken(db(), main_comp, m_kind.word, number);
        if (!quelt::dataError(taken.result()))
            return std::nullopt;
        if (*taken) {
            quelt::dataError(QStringLiteral("分錄編號重複！"));
            return std::nullopt;
        }
        return number;
    };
    m_browseButton = makeButton(QStringLiteral("瀏覽"), QStringLiteral("browseButton"), client());
    m_memoEdit = new qui::DBEdit(client());
    m_memoEdit->setObjectName(QStringLiteral("memoEdit"));
    m_memoEdit->setDataField(&m_header, QStringLiteral("sam_memo"));
    m_savedBy = new QLabel(client());
    m_savedBy->setObjectName(QStringLiteral("savedBy"));
    m_approvedBy = new QLabel(client());
    m_approvedBy->setObjectName(QStringLiteral("approvedBy"));

    QGridLayout *head = headerLayout();
    head->addWidget(new QLabel(QStringLiteral("分錄編號"), client()), 0, 0);
    head->addWidget(m_numberEdit, 0, 1);
    head->addWidget(m_browseButton, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("分錄說明"), client()), 1, 0);
    head->addWidget(m_memoEdit, 1, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("登錄人"), client()), 2, 0);
    head->addWidget(m_savedBy, 2, 1);
    head->addWidget(new QLabel(QStringLiteral("覆核人"), client()), 2, 2);
    head->addWidget(m_approvedBy, 2, 3);
    if (m_kind.scheduled) {
        m_startField = makeDateField(QStringLiteral("sam_from"));
        m_startField->setObjectName(QStringLiteral("startField"));
        m_periodsEdit = new qui::DBEdit(client());
        m_periodsEdit->setObjectName(QStringLiteral("periodsEdit"));
        m_periodsEdit->setDataField(&m_header, QStringLiteral("sam_mon"));
        m_amountEdit = new qui::DBEdit(client());
        m_amountEdit->setObjectName(QStringLiteral("amountEdit"));
        m_amountEdit->setDataField(&m_header, QStringLiteral("sam_num"));
        m_currencyBox = new qui::DBComboBox(client());
        m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
        // The box lists the currencies read at construction; a currency added later shows only in
        // a window opened afterwards.
        for (m_currencies.first(); !m_currencies.eof(); m_currencies.next())
            m_currencyBox->addItem(field(m_currencies, "cuery_no"));
        m_currencyBox->setDropDownList(true);
        m_currencyBox->setDataField(&m_header, QStringLiteral("sam_cur"));
        head->addWidget(new QLabel(QStringLiteral("起始日期"), client()), 3, 0);
        head->addWidget(m_startField, 3, 1);
        head->addWidget(new QLabel(QStringLiteral("期數"), client()), 3, 2);
        head->addWidget(m_periodsEdit, 3, 3);
        head->addWidget(new QLabel(QStringLiteral("金額"), client()), 4, 0);
        head->addWidget(m_amountEdit, 4, 1);
        head->addWidget(new QLabel(QStringLiteral("幣別"), client()), 4, 2);
        head->addWidget(m_currencyBox, 4, 3);
    }

    m_pages = new QTabWidget(client());
    // Account and name columns come first, then side, percentage and a department picked from the
    // names read at construction.
    std::vector<qui::GridColumn> columns = accountColumns(QStringLiteral("sam_acc"), QStringLiteral("sam_name"), 140);
    columns.insert(columns.end(),
                   {qui::GridColumn::picked(QStringLiteral("sam_cd"), QStringLiteral("借/貸"), 50,
                                            {QStringLiteral("借"), QStringLiteral("貸")}),
                    {QStringLiteral("sam_num"), QStringLiteral("百分比"), 60},
                    qui::GridColumn::picked(QStringLiteral("sam_dep"), QStringLiteral("部門"), 80, m_departments)});
    makeLineGrid(client(), QStringLiteral("sam_acc"), columns);
    addLinesPage(m_pages);
    if (m_kind.scheduled)
        m_pages->addTab(buildSchedulePage(m_pages), QStringLiteral("分攤明細"));

    frameLayout()->addWidget(m_pages, 1);

    connect(m_browseButton, &QPushButton::clicked, this, [this] { browse(); });
}

QWidget *StandardEntryWindow::buildSchedulePage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    m_addScheduleButton = makeButton(QStringLiteral("新增"), QStringLiteral("addScheduleButton"), page);
    m_removeScheduleButton = makeButton(QStringLiteral("刪除"), QStringLiteral("removeScheduleButton"), page);
    m_generateButton = makeButton(QStringLiteral("產生分期"), QStringLiteral("generateButton"), page);
    m_scheduleGrid = new StripedGrid(page);
    qui::DBGrid *grid = m_scheduleGrid->grid();
    grid->setObjectName(QStringLiteral("scheduleGrid"));
    grid->setReadOnly(false);
    // Read-only: the voucher number is filled outside this window, and a row carrying one may not
    // be removed here.
    qui::GridColumn voucher(QStringLiteral("finc_no"), QStringLiteral("傳票編號"), 100);
    voucher.readOnly = true;
    grid->setColumns({{QStringLiteral("sam_date"), QStringLiteral("日期"), 90},
                      {QStringLiteral("sam_num"), QStringLiteral("金額"), 90},
                      {QStringLiteral("sam_memo"), QStringLiteral("說明"), 200},
                      voucher});
    grid->setDataset(&m_schedule);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_addScheduleButton, m_removeScheduleButton, m_generateButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_scheduleGrid, 1);
    connect(m_addScheduleButton, &QPushButton::clicked, this, [this] { addScheduleRow(); });
    connect(m_removeScheduleButton, &QPushButton::clicked, this, [this] { removeScheduleRow(); });
    connect(m_generateButton, &QPushButton::clicked, this, [this] { generateSchedule(); });
    return page;
}

QString StandardEntryWindow::headerText(const char *name) const
{
    // Empty when no header is open or it has no row, so callers may use it before anything is
    // read.
    return m_header.isActive() && !m_header.isEmpty() ? field(m_header, name) : QString();
}

QString StandardEntryWindow::shownNumber() const
{
    return headerText("sam_no");
}

bool StandardEntryWindow::isNewRecord() const
{
    // Only a header in insert state counts as new; posting it changes the state, which is why
    // writeRecord captures this before posting.
    return m_header.state() == qdb::DatasetState::Insert;
}

bool StandardEntryWindow::isApproved() const
{
    // A new header never counts as approved, whatever its lock field holds.
    return !isNewRecord() && !headerText("sam_lock").isEmpty();
}

bool StandardEntryWindow::openHeader(const QString &where, const QVariantList &values, const QString &order)
{
    // Details close before the header so neither outlives the entry it belongs to.
    m_lines.close();
    m_schedule.close();
    m_header.close();
    // "top 1" with the given order picks one neighbour, e.g. sam_no > ? ordered by sam_no gives
    // the next number, sam_no < ? ordered by sam_no desc the previous.
    m_header.setSql(QStringLiteral("select top 1 * from finsam_m where comp = ? and sam_type = ?") + where
                    + QStringLiteral(" order by ") + order);
    m_header.setParams(QVariantList{main_comp, m_kind.word} + values);
    if (!m_header.open()) {
        quelt::dataError(m_header.lastError());
        return false;
    }
    if (m_kind.scheduled)
        m_header.fieldByName(QStringLiteral("sam_cur")).onChange = [this](qdb::Field &) { applyAmountMask(); };
    readDetails();
    // False both on a failed read and when no header matches.
    return !m_header.isEmpty();
}

bool StandardEntryWindow::showEntry(const QString &number)
{
    return openHeader(QStringLiteral(" and sam_no = ?"), {number}, QStringLiteral("sam_no"));
}

void StandardEntryWindow::showDefault()
{
    if (!openHeader(QString(), {}, QStringLiteral("sam_no")))
        addRecord();
}

void StandardEntryWindow::readDetails()
{
    const QVariantList key{main_comp, m_kind.word, shownNumber()};
    m_lines.close();
    m_lines.setSql(
        QStringLiteral("select * from finsam_d where comp = ? and sam_type = ? and sam_no = ? order by sam_sn"));
    m_lines.setParams(key);
    if (!m_lines.open())
        quelt::dataError(m_lines.lastError());
    m_lineCounter = 0;
    for (m_lines.first(); !m_lines.eof(); m_lines.next())
        m_lineCounter = std::max(m_lineCounter, int(m_lines.fieldByName(QStringLiteral("sam_sn")).asInteger()));
    m_lines.first();
    if (m_lines.isActive())
        setUpLineRules();
    if (m_kind.scheduled) {
        m_schedule.close();
        m_schedule.setSql(
            QStringLiteral("select * from finsam_p where comp = ? and sam_type = ? and sam_no = ? order by sam_date"));
        m_schedule.setParams(key);
        if (!m_schedule.open())
            quelt::dataError(m_schedule.lastError());
        else
            setUpScheduleRules();
        applyAmountMask();
    }
    // Taken after every read, so a save or approval compares the stored rows with exactly what
    // this view loaded.
    m_shown = {quelt::ShownRows::of(m_header), quelt::ShownRows::of(m_lines), quelt::ShownRows::of(m_schedule)};
    // The number is editable only on a new entry, and the box's background follows the same state.
    m_numberEdit->setReadOnly(!isNewRecord());
    qui::setBackground(m_numberEdit, isNewRecord() ? 0xFFFFFFu : 0xC0C0C0u);
    showStamps();
    updateActions();
}

void StandardEntryWindow::setUpLineRules()
{
    // A new line takes the header's current number, a percentage of 100 and the next serial from
    // the counter.
    m_lines.onNewRecord = [this](qdb::Dataset &ds) {
        setField(ds, "comp", main_comp);
        setField(ds, "sam_no", headerText("sam_no"));
        setField(ds, "sam_type", m_kind.word);
        setField(ds, "sam_num", 100);
        setField(ds, "sam_sn", ++m_lineCounter);
    };
    // A percentage of zero or below stops the post with 需大於0！.
    m_lines.beforePost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("sam_num")).asDouble() > 0)
            return true;
        quelt::dataError(QStringLiteral("需大於0！"));
        return false;
    };
    // A line left without account goes at once.
    m_lines.afterPost = [](qdb::Dataset &ds) {
        if (field(ds, "sam_acc").isEmpty())
            ds.remove();
    };
    // Typed account codes are ruled with the account mask; the callback fills the line from the
    // chart.
    ruleTypedAccount(
        QStringLiteral("sam_acc"), QStringLiteral("資料錯誤"), [this](const QString &code) { putPickedAccount(code); },
        accountMask());
}

void StandardEntryWindow::setUpScheduleRules()
{
    // A new schedule row starts with the header's amount, memo and currency; its date is typed in
    // the grid or set by generateSchedule.
    m_schedule.onNewRecord = [this](qdb::Dataset &ds) {
        setField(ds, "comp", main_comp);
        setField(ds, "sam_type", m_kind.word);
        setField(ds, "sam_no", headerText("sam_no"));
        ds.fieldByName(QStringLiteral("sam_num")).setValue(m_header.fieldByName(QStringLiteral("sam_num")).value());
        setField(ds, "sam_memo", headerText("sam_memo"));
        setField(ds, "sam_cur", headerText("sam_cur"));
    };
    m_schedule.fieldByName(QStringLiteral("sam_date")).setEditMask(QStringLiteral("!9999/99/00;1;_"));
}

void StandardEntryWindow::applyAmountMask()
{
    QString mask;
    // The format comes from the currency's cuery_for2; an unknown currency leaves the format
    // empty. Header and schedule amounts both follow it.
    if (m_currencies.locate(QStringLiteral("cuery_no"), {headerText("sam_cur")}))
        mask = field(m_currencies, "cuery_for2");
    if (m_header.isActive())
        m_header.fieldByName(QStringLiteral("sam_num")).setDisplayFormat(mask);
    if (m_schedule.isActive())
        m_schedule.fieldByName(QStringLiteral("sam_num")).setDisplayFormat(mask);
}

void StandardEntryWindow::showStamps()
{
    // Name and date are joined by a space and trimmed, so a missing stamp shows as blank.
    m_savedBy->setText(QString(headerText("sam_save") + QLatin1Char(' ') + headerText("sam_savetime")).trimmed());
    m_approvedBy->setText(QString(headerText("sam_lock") + QLatin1Char(' ') + headerText("sam_locktime")).trimmed());
}

void StandardEntryWindow::putPickedAccount(const QString &code)
{
    const auto account = quelt::readChartAccount(db(), main_comp, code);
    // A failed read stops here, leaving the line as typed.
    if (!quelt::dataError(account.result()))
        return;
    // Enters edit only when the line is not already being edited; a refused edit changes nothing.
    if (!m_lines.isEditing() && !m_lines.edit())
        return;
    // An account absent from the chart still writes the code, with the empty name and side of a
    // default ChartAccount.
    const quelt::ChartAccount found = account->value_or(quelt::ChartAccount());
    setField(m_lines, "sam_acc", code);
    // sam_acct keeps the first four characters of the code.
    setField(m_lines, "sam_acct", code.left(4));
    setField(m_lines, "sam_name", found.name);
    setField(m_lines, "sam_cd", found.side);
}

void StandardEntryWindow::addRecord()
{
    // Unsaved changes stop a new entry.
    if (hasUnsavedChanges())
        return;
    rememberNumberBeforeNew();
    // A condition that matches nothing opens an empty header on the same query, so append gives a
    // fresh row.
    openHeader(QStringLiteral(" and 1 = 0"), {}, QStringLiteral("sam_no"));
    if (!m_header.append())
        return;
    setField(m_header, "comp", main_comp);
    setField(m_header, "sam_type", m_kind.word);
    if (m_kind.scheduled) {
        setField(m_header, "sam_from", todayText());
        setField(m_header, "sam_num", 0);
        setField(m_header, "sam_mon", 1);
    }
    readDetails();
    // The defaults are recorded so untouchedNew can tell a new entry nobody typed into.
    m_newEntryValues = quelt::rowValues(m_header);
    m_numberEdit->setFocus();
}

bool StandardEntryWindow::postDetails()
{
    // A pending line or schedule edit is posted first, so the checks and batches see it; a refused
    // post, e.g. a percentage of 0, stops the save.
    for (qdb::Dataset *ds : {&m_lines, &m_schedule})
        if (ds->isActive() && ds->isEditing() && !ds->post())
            return false;
    return true;
}

std::optional<QString> StandardEntryWindow::writeRecord()
{
    if (!postDetails() || !m_numberEdit->commit())
        return std::nullopt;
    const QString number = headerText("sam_no").trimmed();
    if (number.isEmpty()) {
        quelt::dataError(QStringLiteral("請輸入分錄編號類別！"));
        m_numberEdit->setFocus();
        return std::nullopt;
    }
    if (m_kind.scheduled && headerText("sam_cur").isEmpty()) {
        quelt::dataError(QStringLiteral("請輸入幣別！"));
        m_currencyBox->setFocus();
        return std::nullopt;
    }
    // A schedule row without a real date would make no voucher; two rows of
    // one date would be one instalment stored twice.
    if (m_schedule.isActive()) {
        QSet<QString> dates;
        for (m_schedule.first(); !m_schedule.eof(); m_schedule.next()) {
            const QString date = field(m_schedule, "sam_date");
            quelt::Result checked = quelt::checkDate(date);
            if (checked && dates.contains(date))
                checked = quelt::Result::refused(QStringLiteral("分期日期重複：%1").arg(date));
            if (!quelt::dataError(checked)) {
                m_pages->setCurrentIndex(1);
                return std::nullopt;
            }
            dates.insert(date);
        }
    }
    const bool adding = isNewRecord(); // no longer told once the header is posted
    if (adding) {
        const auto taken = quelt::entryNumberTaken(db(), main_comp, m_kind.word, number);
        if (!quelt::dataError(taken.result()))
            return std::nullopt;
        if (*taken) {
            quelt::dataError(QStringLiteral("分錄編號重複！"));
            m_numberEdit->setFocus();
            return std::nullopt;
        }
        setField(m_header, "sam_save", main_user_name);
        setField(m_header, "sam_savetime", todayText());
    }
    // Lines and schedule rows made before the number was typed carry the header number of that
    // moment; these loops give every row the final number, and the schedule rows the header's
    // currency.
    setOnEveryRow(m_lines, "sam_no", number);
    setOnEveryRow(m_schedule, "sam_no", number);
    setOnEveryRow(m_schedule, "sam_cur", headerText("sam_cur"));
    // Every date the window will store, so holdShownEntry refuses when a row transferred meanwhile
    // is no longer among them.
    QStringList keptDates;
    if (m_schedule.isActive())
        for (m_schedule.first(); !m_schedule.eof(); m_schedule.next())
            keptDates << field(m_schedule, "sam_date");
    // One transaction, ended before any message is shown (a message box
    // would hold other clerks' saves). Decided again on the stored entry,
    // held: another clerk may have stored the number, or changed, approved
    // or deleted the entry, since it was shown. Before the header is posted,
    // so a refused new entry stays new.
    const auto write = [&]() -> quelt::Result {
        qdb::Transaction transaction(db());
        quelt::Result held = adding ? quelt::claimEntryNumber(db(), main_comp, m_kind.word, number)
                                    : quelt::holdShownEntry(db(), main_comp, m_kind.word, number, m_shown, keptDates);
        if (!held)
            return held;
        if (m_header.isEditing() && !m_header.post())
            return quelt::Result::refused(m_header.lastError());
        // Schedule first, then lines, then header; an error from the batches is preferred over the
        // connection's last error.
        std::vector<qdb::Dataset *> batches;
        if (m_schedule.isActive())
            batches.push_back(&m_schedule);
        batches.push_back(&m_lines);
        batches.push_back(&m_header);
        QString error;
        if (!qdb::updateBatches(db(), batches, &error) || !transaction.commit())
            return quelt::Result::refused(error.isEmpty() ? db().lastError() : error);
        return {};
    };
    const quelt::Result written = write();
    if (!written) {
        tellRefusedWrite(written); // nothing written
        // Focus goes back to the number box only for the duplicate refusal.
        if (written.message() == QStringLiteral("分錄編號重複！"))
            m_numberEdit->setFocus();
        return std::nullopt;
    }
    return number;
}

quelt::Result StandardEntryWindow::checkRemovable() const
{
    // Checked on the rows as read; deleteEntry checks the stored schedule again inside its
    // transaction.
    if (m_schedule.isActive() && !m_schedule.isEmpty())
        return quelt::Result::refused(QStringLiteral("已有分攤明細不可以刪除！"));
    return {};
}

quelt::Result StandardEntryWindow::removeRecord()
{
    return quelt::deleteEntry(db(), main_comp, m_kind.word, shownNumber());
}

void StandardEntryWindow::showAfterRemoval(const QString &number)
{
    // Shows the next number after the removed one, else the previous, else starts a new entry.
    if (!openHeader(QStringLiteral(" and sam_no > ?"), {number}, QStringLiteral("sam_no"))
        && !openHeader(QStringLiteral(" and sam_no < ?"), {number}, QStringLiteral("sam_no desc")))
        addRecord();
}

bool StandardEntryWindow::showNeighbour(bool forward)
{
    const QString number = shownNumber();
    // Moves by sam_no order; false when no neighbour exists or the read fails.
    return forward ? openHeader(QStringLiteral(" and sam_no > ?"), {number}, QStringLiteral("sam_no"))
                   : openHeader(QStringLiteral(" and sam_no < ?"), {number}, QStringLiteral("sam_no desc"));
}

quelt::Result StandardEntryWindow::storeApproval(const QString &by, const QString &on)
{
    // m_shown is passed so the approval is stamped only on the entry as this window read it.
    return quelt::writeEntryApproval(db(), main_comp, m_kind.word, shownNumber(), by, on, &m_shown);
}

void StandardEntryWindow::browse()
{
    // Refused while there are edits; closing the picker without a choice keeps the current entry.
    if (isEdited())
        return;
    const std::optional<ChosenStandardEntry> chosen = StandardEntryPicker::pick(this, m_kind.word);
    if (chosen)
        showEntry(chosen->number);
}

void StandardEntryWindow::addScheduleRow()
{
    if (!m_schedule.isActive())
        return;
    // A pending edit is posted first; a refused post leaves no new row.
    if (m_schedule.isEditing() && !m_schedule.post())
        return;
    m_schedule.append();
}

void StandardEntryWindow::removeScheduleRow()
{
    if (!m_schedule.isActive() || m_schedule.isEmpty())
        return;
    // A row already turned into a voucher stays.
    if (!field(m_schedule, "finc_no").isEmpty()) {
        quelt::dataError(QStringLiteral("已拋轉傳票不刪除！"));
        return;
    }
    // A row still being inserted is cancelled; a stored one is removed in the cache and leaves the
    // table only when the save applies the batches.
    if (m_schedule.state() == qdb::DatasetState::Insert)
        m_schedule.cancel();
    else
        m_schedule.remove();
    updateActions();
}

void StandardEntryWindow::generateSchedule()
{
    if (!m_schedule.isActive())
        return;
    // Only into an empty schedule, so a second press cannot double the instalments.
    if (!m_schedule.isEmpty()) {
        quelt::dataError(QStringLiteral("已有紀錄不可重複產生!"));
        return;
    }
    // A start date still in its editor is committed first so the dates use it.
    if (m_startField->edit()->hasFocus() && !m_startField->commit())
        return;
    // Periods come from sam_mon; each row gets its amount, memo and currency from onNewRecord, and
    // only the date is set here.
    const auto dates =
        quelt::scheduleDates(headerText("sam_from"), m_header.fieldByName(QStringLiteral("sam_mon")).asInteger());
    if (!quelt::dataError(dates.result()))
        return;
    for (const QString &date : *dates) {
        if (!m_schedule.append())
            return;
        setField(m_schedule, "sam_date", date);
        if (!m_schedule.post())
            return;
    }
    m_schedule.first();
}

bool StandardEntryWindow::untouchedNew() const
{
    // A new entry with no lines, no schedule rows and a header still equal to the defaults
    // recorded in addRecord.
    return isNewRecord() && m_lines.isEmpty() && (!m_schedule.isActive() || m_schedule.isEmpty())
           && quelt::sameRowValues(m_header, m_newEntryValues);
}

VoucherEditorWindow::Offers StandardEntryWindow::offers() const
{
    Offers o;
    o.stepFromNew = false;
    o.freshLineNeedsRow = true;
    return o;
}

void StandardEntryWindow::updateOwnActions()
{
    // Browsing is offered only while nothing is edited, matching the check in browse.
    m_browseButton->setEnabled(!isEdited());
}
