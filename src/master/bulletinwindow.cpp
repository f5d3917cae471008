/*
 * Runs the bulletin window: the company's board rows in a grid with an edit page, a recipient
 * filter and a pop-up calendar, plus the free functions that work out bulletin numbers. Rows are
 * edited in memory until save. A new row first takes its date from the calendar date, then a
 * number from nextBulletinNumber, which counts the numbers in the database and the numbers of rows
 * already loaded. Each number given is kept in m_given until save hands the set to
 * saveNumberedList, or until cancelEdits drops it. Search, filter and show-all all reopen the same
 * dataset with new SQL and parameters.
 */
#include "master/bulletinwindow.h"
#include "common/likepattern.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/numbering.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(BulletinWindow, "boardset");

namespace quelt {

QString bulletinPrefix(const QString &date)
{
    // Only the first ten characters are read, so anything after the date is ignored. For
    // 2024/05/17 the year gives 2024 - 1911 = 113 and the month is padded to "05", giving "11305".
    // Years up to 1911, and text that is no date, give an empty prefix.
    const QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy/MM/dd"));
    if (!d.isValid() || d.year() <= 1911)
        return {};
    return QString::number(d.year() - 1911) + QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
}

QString nextBulletinNumber(qdb::Connection &connection, const QString &comp, const QString &date,
                           const QStringList &pending)
{
    return nextBulletinNumberFor(connection, comp, bulletinPrefix(date), pending);
}

QString nextBulletinNumberFor(qdb::Connection &connection, const QString &comp, const QString &prefix,
                              const QStringList &pending)
{
    // With no prefix there is no number, and assignNextNumber then writes an empty bo_no.
    if (prefix.isEmpty())
        return {};
    // Only numbers made of this prefix and six digits count: a prefix found
    // inside another number ("9912" in "1109912...") is no predecessor.
    QStringList numbers = pending;
    // The pattern is the prefix plus a wildcard, so every company number starting with it comes
    // back, including longer ones the loop below skips. Pending numbers join the same list, so a
    // row loaded but not saved still holds its number.
    for (const QVariantList &r :
         connection.rows(QStringLiteral("select bo_no from board where bo_no like ? and comp = ?"),
                         QVariantList{QString(prefix + QLatin1Char('%')), comp}))
        numbers << r.value(0).toString();
    // For example, with prefix "11305", "11305000007" gives 7 and "1130500007" (only five digits
    // after the prefix) is skipped, so the result is "11305000008". With no match, highest stays 0
    // and the first number is "11305000001".
    qint64 highest = 0;
    for (const QString &no : numbers) {
        if (!no.startsWith(prefix) || no.size() != prefix.size() + 6)
            continue;
        bool ok = false;
        // A tail that is not a number fails toLongLong and is ignored rather than counted as zero.
        const qint64 seq = no.mid(prefix.size()).toLongLong(&ok);
        if (ok && seq > highest)
            highest = seq;
    }
    return prefix + QStringLiteral("%1").arg(highest + 1, 6, 10, QLatin1Char('0'));
}

} // namespace quelt

using quelt::dataError;

// Widgets and callbacks are set up first, then the bulletins are opened newest first. The
// primary-dataset setup, the empty-list check and the locate come after the open, so they see its
// rows.
BulletinWindow::BulletinWindow(QWidget *owner)
    : RecordWindow(owner), m_bulletins(&Connections::instance()->main), m_departments(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("boardset"));
    setWindowTitle(QStringLiteral("公告設定"));
    setWindowState(Qt::WindowMaximized);
    m_bulletins.setName(QStringLiteral("bulletins"));
    m_departments.setName(QStringLiteral("departments"));
    // Cached updates keep new rows in memory, which is how listNumbers and m_given can see numbers
    // that are not yet saved.
    m_bulletins.setCachedUpdates(true);

    m_title = new QLabel(QStringLiteral("公告設定"), client());
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(qui::mingFont(20));
    m_title->setAutoFillBackground(true);
    m_recipientFilter = new QComboBox(client());
    m_recipientFilter->setObjectName(QStringLiteral("recipientFilter"));
    m_recipientFilter->setEditable(true);
    m_recipientFilter->setMinimumWidth(140);
    m_filterButton = new QPushButton(QStringLiteral("查詢"), client());
    m_filterButton->setObjectName(QStringLiteral("filterButton"));
    m_showAllButton = new QPushButton(QStringLiteral("重新載入全部"), client());
    m_showAllButton->setObjectName(QStringLiteral("showAllButton"));
    auto *query = new QHBoxLayout;
    query->addWidget(m_title);
    query->addStretch();
    query->addWidget(new QLabel(QStringLiteral("受文者"), client()));
    query->addWidget(m_recipientFilter);
    query->addWidget(m_filterButton);
    query->addWidget(m_showAllButton);

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    qui::DBGrid *grid = m_list->grid();
    grid->setReadOnly(false);
    grid->setColumns({qui::GridColumn(QStringLiteral("bo_no"), QStringLiteral("單號"), 110),
                      {QStringLiteral("bo_date"), QStringLiteral("輸入日期"), 100},
                      {QStringLiteral("bo_date1"), QStringLiteral("有效日期"), 100},
                      {QStringLiteral("bo_att"), QStringLiteral("受文者"), 120},
                      {QStringLiteral("bo_title"), QStringLiteral("標題"), 400}});
    // The number column cannot be typed in, matching the read-only number edit, because numbers
    // come from assignNextNumber.
    grid->column(0).readOnly = true;
    grid->setDataset(&m_bulletins);

    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("contentPage"));
    m_pages->addTab(page, QStringLiteral("內容"));
    auto edit = [this, page](const char *name, const char *field) {
        auto *e = new qui::DBEdit(page);
        e->setObjectName(QString::fromUtf8(name));
        e->setDataField(&m_bulletins, QString::fromUtf8(field));
        return e;
    };
    m_numberEdit = edit("numberEdit", "bo_no");
    m_numberEdit->setReadOnly(true);
    qui::setBackground(m_numberEdit, 0xC0C0C0);
    m_dateEdit = edit("dateEdit", "bo_date");
    m_validUntilEdit = edit("validUntilEdit", "bo_date1");
    m_subjectEdit = edit("subjectEdit", "bo_title");
    m_dateButton = new QPushButton(QStringLiteral("日期"), page);
    m_dateButton->setObjectName(QStringLiteral("dateButton"));
    m_validUntilButton = new QPushButton(QStringLiteral("日期"), page);
    m_validUntilButton->setObjectName(QStringLiteral("validUntilButton"));
    m_recipientBox = new qui::DBComboBox(page);
    m_recipientBox->setObjectName(QStringLiteral("recipientBox"));
    m_recipientBox->setDataField(&m_bulletins, QStringLiteral("bo_att"));
    m_approvedBox = new qui::DBComboBox(page);
    m_approvedBox->setObjectName(QStringLiteral("approvedBox"));
    // The approval flag takes 是 or 否; filterByRecipient lists only rows whose bo_check is 是.
    m_approvedBox->addItems({QStringLiteral("是"), QStringLiteral("否")});
    m_approvedBox->setDataField(&m_bulletins, QStringLiteral("bo_check"));
    m_contentEdit = new qui::DBMemo(page);
    m_contentEdit->setObjectName(QStringLiteral("contentEdit"));
    m_contentEdit->setDataField(&m_bulletins, QStringLiteral("bo_memo"));

    auto *form = new QGridLayout(page);
    form->addWidget(new QLabel(QStringLiteral("單號"), page), 0, 0);
    form->addWidget(m_numberEdit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("輸入日期"), page), 0, 2);
    form->addWidget(m_dateEdit, 0, 3);
    form->addWidget(m_dateButton, 0, 4);
    form->addWidget(new QLabel(QStringLiteral("有效日期"), page), 0, 5);
    form->addWidget(m_validUntilEdit, 0, 6);
    form->addWidget(m_validUntilButton, 0, 7);
    form->addWidget(new QLabel(QStringLiteral("通知對象"), page), 1, 0);
    form->addWidget(m_recipientBox, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("審核"), page), 1, 2);
    form->addWidget(m_approvedBox, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("主旨"), page), 2, 0);
    form->addWidget(m_subjectEdit, 2, 1, 1, 7);
    form->addWidget(new QLabel(QStringLiteral("內容"), page), 3, 0, Qt::AlignTop);
    form->addWidget(m_contentEdit, 3, 1, 1, 7);
    form->setRowStretch(3, 1);

    auto *layout = new QVBoxLayout(client());
    layout->addLayout(query);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_pages, 1);

    m_calendar = new qui::MonthCalendar(client());
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->hide();
    m_calendar->onDateChosen = [this](const QDate &date, const QString &) { applyPickedDate(date); };

    // New rows get the company and an empty recipient, so save refuses them until a recipient is
    // chosen.
    m_bulletins.onNewRecord = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("bo_att")).setAsString(QString());
    };
    connect(m_filterButton, &QPushButton::clicked, this, [this] { filterByRecipient(); });
    connect(m_showAllButton, &QPushButton::clicked, this, [this] { showAll(); });
    connect(m_dateButton, &QPushButton::clicked, this, [this] { showCalendarFor(QStringLiteral("bo_date")); });
    connect(m_validUntilButton, &QPushButton::clicked, this, [this] { showCalendarFor(QStringLiteral("bo_date1")); });
    qui::setBackground(m_title, main_title_color);
    // Until a day is picked in the calendar, new bulletins are dated today.
    m_calendarDate = qsys::today();
    openBulletins(QStringLiteral("select * from board where comp = ? order by bo_no desc"), {main_comp});

    m_departments.setSql(QStringLiteral("select * from catlog where comp = ? and cat_type = 'part'"));
    m_departments.setParams({main_comp});
    if (m_departments.open()) {
        // Each department name goes into both the filter box and the recipient box, so the filter
        // compares against the same names that are stored in bo_att.
        for (m_departments.first(); !m_departments.eof(); m_departments.next()) {
            const QString part = m_departments.fieldByName(QStringLiteral("cat_name")).asString();
            m_recipientFilter->addItem(part);
            m_recipientBox->addItem(part);
        }
    } else {
        dataError(m_departments.lastError());
    }
    // No department is preselected, so the filter box starts blank.
    m_recipientFilter->setCurrentIndex(-1);

    setPrimaryDataset(&m_bulletins, grid, CancelScope::AllPending);
    // An empty list opens straight on a new row; if the open failed, the dataset is not active and
    // this is skipped.
    if (m_bulletins.isActive() && m_bulletins.isEmpty())
        addRowReadyForInput();
    // A number left in main_stock_no is located once and then cleared, so it affects only this
    // opening.
    if (!main_stock_no.isEmpty()) {
        m_bulletins.locate(QStringLiteral("bo_no"), {main_stock_no});
        main_stock_no.clear();
    }
    updateActions();
}

void BulletinWindow::openBulletins(const QString &sql, const QVariantList &params)
{
    // The dataset is closed before the new SQL and parameters are set; a failed open goes to
    // dataError.
    m_bulletins.close();
    m_bulletins.setSql(sql);
    m_bulletins.setParams(params);
    if (!m_bulletins.open())
        dataError(m_bulletins.lastError());
}

// Record positions run from 1 to recordCount. The row at `except` is left out, so a row being
// numbered does not count its own old number as taken. The default 0 matches no row, so every row
// is listed.
QStringList BulletinWindow::listNumbers(int except) const
{
    QStringList numbers;
    for (int i = 1; i <= m_bulletins.recordCount(); ++i)
        if (i != except)
            numbers << m_bulletins.valueAt(i, QStringLiteral("bo_no")).toString();
    return numbers;
}

void BulletinWindow::assignNextNumber()
{
    // Numbers given to bulletins not yet saved count as taken.
    const QString date = m_bulletins.fieldByName(QStringLiteral("bo_date")).asString();
    // The date must already be in bo_date because the prefix comes from it: a row dated 2024/05/17
    // gets an 11305 number.
    const QString number =
        quelt::nextBulletinNumber(Connections::instance()->main, main_comp, date, listNumbers(m_bulletins.recNo()));
    m_bulletins.fieldByName(QStringLiteral("bo_no")).setAsString(number);
    // Kept so that save can pass the numbers this window gave to saveNumberedList.
    m_given.insert(number);
}

void BulletinWindow::addRecord()
{
    // The base may refuse the insert, so only a row really in Insert state is dated and numbered.
    // The date goes in before the number because the number's prefix is read from it.
    RecordWindow::addRecord();
    if (m_bulletins.state() != qdb::DatasetState::Insert)
        return;
    m_bulletins.fieldByName(QStringLiteral("bo_date")).setAsString(qsys::dateText(m_calendarDate));
    assignNextNumber();
}

void BulletinWindow::deleteRecord()
{
    if (!m_bulletins.isActive() || m_bulletins.isEmpty())
        return;
    // Removes the row from the database at once instead of waiting for save, and hands the outcome
    // to dataError.
    dataError(quelt::removeAtOnce(m_bulletins));
    updateActions();
}

void BulletinWindow::save()
{
    if (!m_bulletins.isActive() || m_bulletins.isEmpty())
        return;
    if (m_bulletins.fieldByName(QStringLiteral("bo_att")).asString().isEmpty()
        || m_bulletins.fieldByName(QStringLiteral("bo_title")).asString().isEmpty()) {
        dataError(QStringLiteral("對象及標題不可以為空!"));
        return;
    }
    // An open edit is posted into the cache first so its values are part of the write; a refused
    // post stops the save.
    if (m_bulletins.isEditing() && !m_bulletins.post())
        return;
    // New bulletins claim their numbers under the numbering lock, in the
    // save's transaction; one taken meanwhile by another user's save gets
    // the next free number of its month.
    const quelt::Result saved =
        quelt::saveNumberedList(Connections::instance()->main, quelt::NumberSource::bulletin(main_comp), m_bulletins,
                                QStringLiteral("bo_no"), m_given);
    // On failure m_given is kept, so a save tried again still treats these numbers as given by
    // this window.
    if (!saved)
        dataError(saved.message());
    else
        m_given.clear(); // saved: the numbers are theirs now
    updateActions();
}

void BulletinWindow::cancelEdits()
{
    RecordWindow::cancelEdits();
    // The unsaved new rows are gone, so the numbers given to them are no longer held.
    m_given.clear();
}

void BulletinWindow::search(const QString &text)
{
    // The same pattern goes into all four likes, each with '!' as escape, so a row matches when
    // its recipient, valid-until date, title or content matches.
    const QString t = quelt::literalContainsPattern(text);
    openBulletins(
        QStringLiteral("select * from board where comp = ? and (bo_att like ? escape '!' or bo_date1 like ? escape '!'"
                       " or bo_title like ? escape '!' or bo_memo like ? escape '!')"),
        {main_comp, t, t, t, t});
    updateActions();
}

void BulletinWindow::filterByRecipient()
{
    // Takes the box text as it stands, so a typed name works too; only approved (是) rows are
    // listed, in no set order.
    openBulletins(QStringLiteral("select * from board where comp = ? and bo_att = ? and bo_check = ?"),
                  {main_comp, m_recipientFilter->currentText(), QStringLiteral("是")});
    updateActions();
}

void BulletinWindow::showAll()
{
    // Reloads all the company's bulletins, but without the newest-first order of the first load.
    openBulletins(QStringLiteral("select * from board where comp = ?"), {main_comp});
    updateActions();
}

void BulletinWindow::showCalendarFor(const QString &field)
{
    // The field is remembered so the picked day goes back to the edit whose button opened the
    // calendar. The calendar opens beside that button at the last date picked.
    m_calendarField = field;
    QWidget *button = field == QLatin1String("bo_date") ? m_dateButton : m_validUntilButton;
    m_calendar->showBeside(button, m_calendarDate);
}

void BulletinWindow::applyPickedDate(const QDate &date)
{
    // The day becomes calendarDate even when no row can take it, so the next new bulletin is dated
    // with it.
    m_calendarDate = date;
    m_calendar->hide();
    if (m_calendarField.isEmpty() || !m_bulletins.isActive() || m_bulletins.isEmpty())
        return;
    // A row not yet in edit is put into edit; if that is refused, nothing is written.
    if (!m_bulletins.isEditing() && !m_bulletins.edit())
        return;
    m_bulletins.fieldByName(m_calendarField).setAsString(qsys::dateText(date));
}
