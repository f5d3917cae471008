/*
 * Builds the entertainment expense window: one cached dataset of the company's `social` rows, a
 * header form, a tab of items and amounts, and buttons to browse, load a party and pick an
 * address. A record gets a number when it is added, and again when its date moves to another day.
 * The numbers given to unsaved records are kept in a set and counted as taken; the set is emptied
 * after a save and on cancel. Amount changes recompute the total through hooks installed on each
 * open, and rows posted in edit are remembered by bookmark. Save and delete run inside a write
 * that first sets each affected stored row against the row as read, and they reopen the list at
 * the stored number when that check refuses.
 */
#include "service/entertainmentexpensewindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "master/addresswizard.h"
#include "master/datefield.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "service/activities.h"
#include "service/entertainmentexpenses.h"
#include "service/expenselookup.h"
#include "service/marketinglists.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(EntertainmentExpenseWindow, "social");

namespace expense = quelt::expense;
using quelt::dataError;

namespace {

const QString kCaption = QStringLiteral("應酬支出管理");
// These are the four amount fields, shared by the amount edits and the total hooks; recordTotal
// sums the same four.
const char *const kAmounts[] = {"soc_money1", "soc_money2", "soc_money3", "soc_money4"};

QPushButton *namedButton(QWidget *parent, const char *caption, const char *name)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

qui::DBComboBox *listBox(QWidget *parent, qdb::Dataset *rows, const char *field, const QStringList &items)
{
    auto *box = new qui::DBComboBox(parent);
    box->setObjectName(QString::fromLatin1(field));
    box->addItems(items);
    box->setDataField(rows, QString::fromLatin1(field));
    return box;
}

} // namespace

EntertainmentExpenseWindow::EntertainmentExpenseWindow(QWidget *owner) : RecordWindow(owner), m_expenses(&mainDb())
{
    setObjectName(QStringLiteral("social"));
    setWindowTitle(kCaption);
    m_expenses.setName(QStringLiteral("social"));
    m_expenses.setCachedUpdates(true);
    // New records are dated from this date, which changes only when a date is chosen from the
    // calendar, not when one is typed.
    m_calendarDate = qsys::today();

    auto *title = new QLabel(kCaption, client());
    title->setFont(qui::mingFont(20));
    title->setAutoFillBackground(true);
    qui::setBackground(title, main_title_color);

    auto *header = new QWidget(client());
    auto *form = new QGridLayout(header);
    // place puts a caption in the given column and the control in the next one, spanning span
    // columns.
    auto place = [&](const char *caption, QWidget *control, int row, int column, int span = 1) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), header), row, column);
        form->addWidget(control, row, column + 1, 1, span);
    };
    // Each edit is bound to the expense dataset and recorded in m_edits by field name.
    auto addEdit = [&](QWidget *parent, const char *field) {
        auto *e = new qui::DBEdit(parent);
        e->setObjectName(QString::fromLatin1(field));
        e->setDataField(&m_expenses, QString::fromLatin1(field));
        m_edits.insert(QString::fromLatin1(field), e);
        return e;
    };
    m_dateField = new DateField(header);
    m_dateField->setObjectName(QStringLiteral("soc_date"));
    m_dateField->calendarButton()->setText(QStringLiteral("日期"));
    m_dateField->setDataField(&m_expenses, QStringLiteral("soc_date"));
    // Both typed and chosen dates go to applyDate; only a choice from the calendar moves
    // m_calendarDate.
    m_dateField->onDateEntered = [this](const QString &date, DateField::Entry how) {
        applyDate(date, how == DateField::Entry::Chosen);
    };
    place("日期", m_dateField, 0, 0);
    qui::DBEdit *number = addEdit(header, "soc_no");
    // The number cannot be typed; in this file it is set only by renumber.
    number->setReadOnly(true);
    qui::setBackground(number, 0xC0C0C0);
    place("單號", number, 0, 2);
    m_browseButton = namedButton(header, "瀏覽", "browseButton");
    form->addWidget(m_browseButton, 0, 4);
    place("對象編號", addEdit(header, "soc_ip"), 1, 0);
    m_partyButton = namedButton(header, "載入客戶", "partyButton");
    form->addWidget(m_partyButton, 1, 4);
    place("時間", addEdit(header, "soc_time"), 1, 2);
    place("對象名稱", addEdit(header, "soc_name"), 2, 0);
    place("代表人", addEdit(header, "soc_sale"), 2, 2);
    place("手機", addEdit(header, "soc_moible"), 3, 0);
    place("聯絡人", addEdit(header, "soc_att"), 3, 2);
    place("電話", addEdit(header, "soc_tel"), 4, 0);
    // The user list is limited to this company, unlike the category lists below.
    m_userBox = listBox(header, &m_expenses, "soc_user", quelt::activity::userNames(mainDb(), main_comp));
    m_userBox->setDropDownList(true);
    place("負責業務", m_userBox, 4, 2);
    place("地址", addEdit(header, "soc_add"), 5, 0, 3);
    m_addressButton = namedButton(header, "地址精靈", "addressButton");
    form->addWidget(m_addressButton, 5, 4);
    // The lists of every company, as the code lists of these windows are shared.
    m_categoryBox = listBox(header, &m_expenses, "soc_type1", quelt::categoryNames(mainDb(), QStringLiteral("soc1")));
    m_natureBox = listBox(header, &m_expenses, "soc_type2", quelt::categoryNames(mainDb(), QStringLiteral("soc2")));
    place("應酬類別", m_categoryBox, 6, 0);
    place("應酬性質", m_natureBox, 6, 2);

    auto *pages = new QTabWidget(client());
    auto *lines = new QWidget(pages);
    pages->addTab(lines, QStringLiteral("支出明細"));
    auto *lineForm = new QGridLayout(lines);
    const char *const items[] = {"ssoc_item1", "soc_item2", "soc_itme3", "soc_item4"};
    // Each of the four rows pairs an item edit with its amount edit from kAmounts.
    for (int i = 0; i < 4; ++i) {
        lineForm->addWidget(new QLabel(QStringLiteral("明細%1").arg(i + 1), lines), i, 0);
        lineForm->addWidget(addEdit(lines, items[i]), i, 1);
        lineForm->addWidget(new QLabel(QStringLiteral("金額"), lines), i, 2);
        lineForm->addWidget(addEdit(lines, kAmounts[i]), i, 3);
    }
    // The total is read-only; the amount hooks write it, and save writes it again.
    qui::DBEdit *total = addEdit(lines, "soc_total");
    total->setReadOnly(true);
    lineForm->addWidget(new QLabel(QStringLiteral("總金額"), lines), 4, 2);
    lineForm->addWidget(total, 4, 3);
    m_memoEdit = new qui::DBMemo(lines);
    m_memoEdit->setObjectName(QStringLiteral("soc_memo"));
    m_memoEdit->setDataField(&m_expenses, QStringLiteral("soc_memo"));
    lineForm->addWidget(new QLabel(QStringLiteral("備註"), lines), 5, 0, Qt::AlignTop);
    lineForm->addWidget(m_memoEdit, 5, 1, 1, 3);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addWidget(header);
    layout->addWidget(pages, 1);

    // Only the company is set here; addRecord fills the date, user and number after the base add.
    m_expenses.onNewRecord = [](qdb::Dataset &ds) { ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp); };
    // Any amount changed makes the total again.
    m_expenses.afterOpen = [](qdb::Dataset &ds) {
        // This hook runs on each open, including every reopen after a save, a delete or a refused
        // write, so the amount fields are hooked again each time.
        for (const char *amount : kAmounts)
            ds.fieldByName(QLatin1String(amount)).onChange = [&ds](qdb::Field &) {
                // The total follows each amount edit at once, before any save.
                ds.fieldByName(QStringLiteral("soc_total")).setAsDouble(expense::recordTotal(ds));
            };
    };
    // The rows a save writes over: each is decided on as it was read.
    m_expenses.beforePost = [this](qdb::Dataset &ds) {
        // Inserted rows are not recorded, since they have no stored row to check. rememberShown
        // and cancelEdits drop these bookmarks. Returning true lets every post go on.
        if (ds.state() == qdb::DatasetState::Edit && ds.modified())
            m_changedRows.insert(ds.bookmark());
        return true;
    };
    connect(m_browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_partyButton, &QPushButton::clicked, this, [this] { takeParty(); });
    connect(m_addressButton, &QPushButton::clicked, this, [this] { takeAddress(); });

    dataError(expense::openExpenses(m_expenses, main_comp));
    rememberShown();
    // Opened from the statistics: the record listed there.
    const QString handedOver = main_stock_no;
    // The global is cleared before use, so the number is used once and does not carry into a later
    // opening.
    main_stock_no.clear();
    if (!handedOver.isEmpty())
        showNumber(handedOver);
    // No grid is passed, because this window has none.
    setPrimaryDataset(&m_expenses, nullptr, CancelScope::AllPending);
    if (m_expenses.isActive() && m_expenses.isEmpty())
        addRowReadyForInput();
    updateActions();
}

QPushButton *EntertainmentExpenseWindow::dateButton() const
{
    return m_dateField->calendarButton();
}

QString EntertainmentExpenseWindow::field(const char *name) const
{
    // With no record, the result is an empty text, which callers treat as no number or no date.
    if (!m_expenses.isActive() || m_expenses.isEmpty())
        return {};
    return m_expenses.fieldByName(QString::fromLatin1(name)).asString();
}

void EntertainmentExpenseWindow::setField(const char *name, const QString &value)
{
    // Unlike the diary, an empty list is left alone, and no record is appended for the value.
    if (!m_expenses.isActive() || m_expenses.isEmpty())
        return;
    if (!m_expenses.isEditing() && !m_expenses.edit())
        return;
    m_expenses.fieldByName(QString::fromLatin1(name)).setAsString(value);
    // Actions are refreshed because edit() may have moved the dataset out of the browse state.
    updateActions();
}

QStringList EntertainmentExpenseWindow::reservedNumbers() const
{
    // The current record's own number is left out, so renumbering it does not count its old number
    // as taken. With given numbers {A, B} and B current, only A is reserved.
    QStringList numbers(m_given.cbegin(), m_given.cend());
    numbers.removeAll(field("soc_no"));
    return numbers;
}

void EntertainmentExpenseWindow::renumber()
{
    const QString old = field("soc_no");
    const quelt::Expected<QString> number =
        expense::nextNumber(mainDb(), main_comp, field("soc_date"), reservedNumbers());
    // A refusal, such as for an unreadable date, leaves the old number and the given set
    // unchanged.
    if (!number) {
        dataError(number.message());
        return;
    }
    // The old number is released before the new one is recorded, so each unsaved record holds one
    // given number.
    m_given.remove(old);
    m_given.insert(*number);
    setField("soc_no", *number);
}

void EntertainmentExpenseWindow::applyDate(const QString &date, bool chosen)
{
    // Only a date chosen from the calendar becomes the date of later new records.
    if (chosen)
        m_calendarDate = QDate::fromString(date, QStringLiteral("yyyy/MM/dd"));
    // A date entered while no record is in edit gives no number.
    if (!m_expenses.isActive() || m_expenses.isEmpty() || !m_expenses.isEditing())
        return;
    // A record of that day already keeps its number.
    const QString stem = expense::numberStem(date);
    const QString number = field("soc_no");
    // The number is kept only when it starts with the new date's stem and the rest reads as a
    // sequence. An empty stem goes on to renumber, which refuses it with "日期格式錯誤".
    if (!stem.isEmpty() && number.startsWith(stem) && quelt::numberSequence(number, stem) >= 0)
        return;
    renumber();
}

void EntertainmentExpenseWindow::addRecord()
{
    RecordWindow::addRecord();
    // The base add may be refused; without an inserted row there is nothing to fill.
    if (m_expenses.state() != qdb::DatasetState::Insert)
        return;
    // The date is set before renumber, which reads it back through field().
    m_expenses.fieldByName(QStringLiteral("soc_date")).setAsString(qsys::dateText(m_calendarDate));
    m_expenses.fieldByName(QStringLiteral("soc_user")).setAsString(main_user_name);
    renumber();
    m_dateField->setFocus();
}

void EntertainmentExpenseWindow::deleteRecord()
{
    if (!m_expenses.isActive() || m_expenses.isEmpty())
        return;
    // An unsaved record has nothing stored, so its number is released and it is deleted without a
    // question.
    if (m_expenses.state() == qdb::DatasetState::Insert) {
        m_given.remove(field("soc_no"));
        RecordWindow::deleteRecord();
        return;
    }
    // No is the default button, so pressing Enter does not delete.
    if (qui::messageBox(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    qdb::Connection &db = *m_expenses.connection();
    // The stored number is read before the write, for the reopen below.
    const QString stored = m_storedNumbers.current();
    // Inside the write, the stored row is first set against the row as read. A refused hold is
    // returned unchanged, and nothing is removed.
    const quelt::Result removed = quelt::writeDecided(db, [&] {
        quelt::Result held = holdCurrentAsShown(db);
        return held ? quelt::removeAtOnce(m_expenses) : held;
    });
    dataError(removed);
    // When the stored row no longer matches what was read, the given numbers are dropped and the
    // list is reopened at the stored number.
    if (quelt::refusedAsShownNoMore(removed)) {
        m_given.clear();
        reopen(stored);
        return;
    }
    updateActions();
}

void EntertainmentExpenseWindow::save()
{
    if (!m_expenses.isActive() || m_expenses.isEmpty())
        return;
    // Both the party number and the party name must be filled before anything is posted.
    if (const quelt::Result party = expense::checkParty(field("soc_ip"), field("soc_name")); !party) {
        qui::messageBox(party.message(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    const double total = expense::recordTotal(m_expenses);
    // The total is rewritten when it is null or differs from the four amounts summed. For example,
    // amounts 100 and 50 with a stored total of 120 become a total of 150.
    if (m_expenses.fieldByName(QStringLiteral("soc_total")).isNull()
        || m_expenses.fieldByName(QStringLiteral("soc_total")).asDouble() != total) {
        if (!m_expenses.isEditing() && !m_expenses.edit())
            return;
        m_expenses.fieldByName(QStringLiteral("soc_total")).setAsDouble(total);
    }
    // A pending edit is posted first; if the post fails, the dataset's error is shown and nothing
    // is written.
    if (m_expenses.isEditing() && !m_expenses.post()) {
        dataError(m_expenses.lastError());
        updateActions();
        return;
    }
    // Every number given here is claimed in the save's transaction; one
    // taken meanwhile becomes the next free number of its day. A stored
    // record changed here is first set against its stored row as read.
    qdb::Connection &db = *m_expenses.connection();
    // The stored number is read before the save, because the reopen after a refusal needs it.
    const QString stored = m_storedNumbers.current();
    const quelt::Result saved =
        quelt::saveNumberedList(db, expense::numberSource(main_comp), m_expenses, QStringLiteral("soc_no"), m_given,
                                [this, &db] { return holdChangedAsShown(db); });
    if (!saved) {
        dataError(saved.message());
        if (quelt::refusedAsShownNoMore(saved)) {
            // The edits go: the record is shown as stored now.
            m_given.clear();
            // A record that was never stored has no stored number, so the list reopens at the
            // number now shown.
            reopen(stored.isEmpty() ? field("soc_no") : stored);
            return;
        }
        updateActions();
        return;
    }
    // After a save nothing is pending, so the given set empties and the list reopens at the saved
    // record.
    m_given.clear();
    reopen(field("soc_no"));
}

void EntertainmentExpenseWindow::reopen(const QString &number)
{
    dataError(expense::openExpenses(m_expenses, main_comp));
    // In this file every open is followed by rememberShown, so the changed-row bookmarks and the
    // remembered numbers belong to the rows now read.
    rememberShown();
    showNumber(number);
    updateActions();
}

void EntertainmentExpenseWindow::rememberShown()
{
    // Bookmarks from the earlier open are dropped, since they refer to rows of a list that is no
    // longer shown.
    m_changedRows.clear();
    m_storedNumbers.remember();
}

// Inside a write's transaction: the stored record of the current row held
// and set against the row as this window read it (under the number it was
// read with); a record not yet stored has none.
quelt::Result EntertainmentExpenseWindow::holdCurrentAsShown(qdb::Connection &db)
{
    // The number comes from what was remembered at open, not from the form, so a record renumbered
    // while editing is still found under its stored number. An empty number means the row was
    // never stored.
    const QString number = m_storedNumbers.current();
    if (number.isEmpty())
        return {};
    const QString table = QStringLiteral("social");
    const QStringList keyColumns{QStringLiteral("soc_no")};
    // The stored record is keyed by `soc_no` within the company and is held against the current
    // row as the window read it.
    return quelt::holdAsShown(db,
                              quelt::storedRecord({table, main_comp, number}, table, keyColumns, main_comp, {number}),
                              {quelt::storedRow(m_expenses, table, keyColumns, main_comp, {number})});
}

// The same for every row changed since read, before anything is written;
// the current row stays.
quelt::Result EntertainmentExpenseWindow::holdChangedAsShown(qdb::Connection &db)
{
    quelt::Result held;
    // The current position is saved and restored, if still valid, after the walk over the changed
    // rows.
    const qdb::Bookmark here = m_expenses.bookmark();
    // Controls are disabled for the walk and enabled again on every path, since nothing returns
    // early.
    m_expenses.disableControls();
    // Once a hold fails, the remaining rows are skipped and that failure is returned.
    for (const qdb::Bookmark row : m_changedRows)
        if (held && m_expenses.gotoBookmark(row))
            held = holdCurrentAsShown(db);
    if (m_expenses.bookmarkValid(here))
        m_expenses.gotoBookmark(here);
    m_expenses.enableControls();
    return held;
}

void EntertainmentExpenseWindow::cancelEdits()
{
    // The shown number is taken before cancelling. A new record's number disappears with the
    // cancel, so the locate then finds nothing.
    const QString shown = field("soc_no");
    m_expenses.cancel();
    // cancel drops the current edit and cancelBatch drops every cached change; the given numbers
    // and the changed-row bookmarks are cleared with them.
    m_expenses.cancelBatch();
    m_given.clear();
    m_changedRows.clear();
    showNumber(shown);
    updateActions();
}

void EntertainmentExpenseWindow::showNumber(const QString &number)
{
    // Nothing happens for an empty number or a closed list.
    if (m_expenses.isActive() && !number.isEmpty())
        m_expenses.locate(QStringLiteral("soc_no"), {number});
}

void EntertainmentExpenseWindow::browse()
{
    if (const std::optional<QString> number = ExpenseLookup::pick(this))
        showNumber(*number);
    // Actions are refreshed even when the lookup is cancelled.
    updateActions();
}

void EntertainmentExpenseWindow::takeParty()
{
    const std::optional<PickedParty> party = PartyPicker::pick(this, QStringLiteral("C"));
    if (!party)
        return;
    // Unlike the diary, the party's number fills `soc_ip` and the short name is used as the party
    // name. Each setField does nothing on an empty list.
    setField("soc_ip", party->number);
    setField("soc_att", party->contact);
    setField("soc_name", party->shortName);
    setField("soc_add", party->address);
    setField("soc_tel", party->phone1);
}

void EntertainmentExpenseWindow::takeAddress()
{
    const std::optional<QString> address = AddressWizard::pick(this);
    if (address && !address->isEmpty())
        setField("soc_add", *address);
}

void EntertainmentExpenseWindow::updateActions()
{
    RecordWindow::updateActions();
    const bool active = m_expenses.isActive();
    const bool editing = active && m_expenses.isEditing();
    const bool browsing = active && m_expenses.state() == qdb::DatasetState::Browse;
    // The date button, the date text and the party button work only while editing. Browsing is
    // offered only in the browse state, so not in the middle of an edit.
    dateButton()->setEnabled(editing);
    m_dateField->edit()->setReadOnly(!editing);
    m_partyButton->setEnabled(editing);
    m_browseButton->setEnabled(browsing);
}
