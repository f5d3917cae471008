/*
 * Runs the window "active_F". It shows the company's activities in a grid and, on tabs, the
 * current activity's form, its attached files and its tasks, each list being a cached-update
 * dataset. Scrolling the activities reloads both lists by the activity's number. A new activity
 * takes a number at once, which is kept in `m_given` until its save claims it. Files and tasks are
 * saved by their own buttons through writeList, which writes a list only while its activity is as
 * the window read it.
 */
#include "service/activitywindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/numbering.h"
#include "master/addresswizard.h"
#include "master/attachmentdialog.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "master/picturefolders.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "service/activities.h"
#include "shell/connections.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ActivityWindow, "active_F");

using quelt::dataError;

namespace quelt::activity {

// Copies the chosen file into the documents folder under its own file name, replacing any file
// there with that name, and returns that name.
Expected<QString> copyAttachment(const QString &source)
{
    const QString folder = documentsFolder();
    const QString name = QFileInfo(source).fileName();
    const QString target = QDir(folder).filePath(name);
    if (name.isEmpty() || !QFileInfo(source).isFile() || !QDir().mkpath(folder))
        return Expected<QString>::refused(QStringLiteral("檔案複製失敗!"));
    // A target that does not exist has an empty canonical path, so this matches only when the
    // source already is that file in the folder.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return name; // already in the folder
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return Expected<QString>::refused(QStringLiteral("檔案複製失敗!"));
    return name;
}

void openAttachment(const QString &name)
{
    const QString path = documentsFolder() + name;
    if (name.isEmpty() || !QFileInfo(path).isFile()) {
        qui::messageBox(QStringLiteral("檔案不存在!"), QStringLiteral("開啟失敗"), QMessageBox::Critical);
        return;
    }
    // Without an open-document hook, a file that exists opens nothing and shows no message.
    if (sysToolHooks().openDocument)
        sysToolHooks().openDocument(path);
}

} // namespace quelt::activity

namespace activity = quelt::activity;

namespace {

QPushButton *namedButton(QWidget *parent, const char *caption, const char *name)
{
    auto *b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// All three datasets use the main connection and cached updates, so edits stay local until a save
// writes them.
ActivityWindow::ActivityWindow(QWidget *owner)
    : RecordWindow(owner), m_activities(&mainDb()), m_files(&mainDb()), m_tasks(&mainDb())
{
    setObjectName(QStringLiteral("active_F"));
    setWindowTitle(QStringLiteral("活動管理"));
    m_activities.setName(QStringLiteral("activities"));
    m_files.setName(QStringLiteral("files"));
    m_tasks.setName(QStringLiteral("tasks"));
    for (qdb::Dataset *ds : {&m_activities, &m_files, &m_tasks})
        ds->setCachedUpdates(true);

    auto *title = new QLabel(QStringLiteral("活動管理"), client());
    title->setFont(qui::mingFont(20));
    title->setAutoFillBackground(true);
    qui::setBackground(title, main_title_color);

    m_list = new StripedGrid(client());
    grid()->setColumns({qui::GridColumn(QStringLiteral("act_date"), QStringLiteral("建檔日期"), 80),
                        {QStringLiteral("act_no"), QStringLiteral("活動單號"), 90},
                        {QStringLiteral("act_title"), QStringLiteral("活動名稱"), 200},
                        {QStringLiteral("act_from"), QStringLiteral("起始日期"), 80},
                        {QStringLiteral("act_to"), QStringLiteral("截止日期"), 80},
                        {QStringLiteral("act_ip"), QStringLiteral("客戶編號"), 80},
                        {QStringLiteral("act_name"), QStringLiteral("客戶名稱"), 160},
                        {QStringLiteral("act_tel"), QStringLiteral("連絡電話"), 100}});
    // Column 6 is the customer name, which stays in the dataset but is hidden from the grid.
    grid()->column(6).visible = false;
    grid()->setDataset(&m_activities);

    m_pages = new QTabWidget(client());
    auto *header = new QWidget(m_pages);
    m_pages->addTab(header, QStringLiteral("內容"));
    auto *form = new QGridLayout(header);
    // Each edit is also stored in `m_edits` under its field name, which is how save finds the
    // end-date box to focus.
    auto addEdit = [&](const char *field, const char *caption, int row, int col) {
        auto *e = new qui::DBEdit(header);
        e->setObjectName(QString::fromLatin1(field));
        e->setDataField(&m_activities, QString::fromLatin1(field));
        m_edits.insert(QString::fromLatin1(field), e);
        form->addWidget(new QLabel(QString::fromUtf8(caption), header), row, col);
        form->addWidget(e, row, col + 1);
        return e;
    };
    qui::DBEdit *number = addEdit("act_no", "單號", 0, 0);
    // The number is filled only by addRecord, never typed.
    number->setReadOnly(true);
    qui::setBackground(number, 0xC0C0C0);
    addEdit("act_date", "建檔日期", 0, 3);
    addEdit("act_from", "啟始日期", 1, 0);
    addEdit("act_to", "截止日期", 1, 3);
    // Each date button records which field it serves, then shows the calendar beside itself at the
    // last date picked; applyPickedDate writes the chosen date into that field.
    for (const auto &[field, col] : {std::pair{"act_from", 2}, std::pair{"act_to", 5}}) {
        auto *b = new QPushButton(QStringLiteral("日期"), header);
        m_dateButtons.insert(QString::fromLatin1(field), b);
        form->addWidget(b, 1, col);
        connect(b, &QPushButton::clicked, this, [this, b, field = QString::fromLatin1(field)] {
            m_calendarField = field;
            m_calendar->showBeside(b, m_calendarDate);
        });
    }
    addEdit("act_title", "活動名稱", 2, 0);
    addEdit("act_add", "活動地點", 2, 3);
    m_addressButton = namedButton(header, "地址精靈", "addressButton");
    form->addWidget(m_addressButton, 2, 5);
    addEdit("act_ip", "客戶編號", 3, 0);
    m_partyButton = namedButton(header, "選取", "partyButton");
    form->addWidget(m_partyButton, 3, 2);
    addEdit("act_name", "客戶名稱", 3, 3);
    addEdit("act_tel", "聯絡電話", 4, 0);
    addEdit("act_att", "聯絡人", 4, 3);
    m_stateBox = new qui::DBComboBox(header);
    m_stateBox->setEditable(true);
    m_stateBox->setDataField(&m_activities, QStringLiteral("act_state"));
    form->addWidget(new QLabel(QStringLiteral("目前狀態"), header), 5, 0);
    form->addWidget(m_stateBox, 5, 1);
    m_memoEdit = new qui::DBMemo(header);
    m_memoEdit->setDataField(&m_activities, QStringLiteral("act_memo"));
    form->addWidget(new QLabel(QStringLiteral("內容"), header), 6, 0, Qt::AlignTop);
    form->addWidget(m_memoEdit, 6, 1, 1, 5);
    form->addWidget(new QLabel(QStringLiteral("Ctrl+Enter 換行"), header), 7, 1);

    // Buttons and names are paired by position, so the two lists must have the same length.
    auto listPage = [this](const char *caption, StripedGrid *&list, std::initializer_list<QPushButton **> buttons,
                           std::initializer_list<std::pair<const char *, const char *>> names) {
        auto *page = new QWidget(m_pages);
        m_pages->addTab(page, QString::fromUtf8(caption));
        auto *row = new QHBoxLayout;
        auto name = names.begin();
        for (QPushButton **b : buttons) {
            *b = namedButton(page, name->first, name->second);
            row->addWidget(*b);
            ++name;
        }
        row->addStretch();
        list = new StripedGrid(page);
        auto *layout = new QVBoxLayout(page);
        layout->addLayout(row);
        layout->addWidget(list, 1);
    };
    listPage("相關文檔", m_fileList, {&m_fileAdd, &m_fileDelete, &m_fileSave, &m_selectFile, &m_openFile},
             {{"新增", "fileAdd"},
              {"刪除", "fileDelete"},
              {"存檔", "fileSave"},
              {"選取檔案", "selectFile"},
              {"開啟檔案", "openFile"}});
    listPage("任務分配", m_taskList, {&m_taskAdd, &m_taskDelete, &m_taskSave},
             {{"新增", "taskAdd"}, {"刪除", "taskDelete"}, {"存檔", "taskSave"}});
    // The task grid's columns are set in fillTaskColumns, because their pick lists change after a
    // task save.
    fileGrid()->setReadOnly(false);
    fileGrid()->setColumns({qui::GridColumn(QStringLiteral("doc_name"), QStringLiteral("檔案名稱"), 240),
                            {QStringLiteral("doc_memo"), QStringLiteral("說明"), 320}});
    fileGrid()->setDataset(&m_files);
    taskGrid()->setReadOnly(false);
    taskGrid()->setDataset(&m_tasks);

    m_calendar = new qui::MonthCalendar(client());
    m_calendar->hide();
    m_calendar->onDateChosen = [this](const QDate &date, const QString &) { applyPickedDate(date); };
    m_calendarDate = qsys::today();

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_pages, 1);

    m_activities.onNewRecord = [](qdb::Dataset &ds) { ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp); };
    m_activities.afterScroll = [this](qdb::Dataset &) { showActivity(); };
    // A new file row takes the current activity's number; for an activity not yet saved, that is
    // its reserved number.
    m_files.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("act_no"))
            .setAsString(m_activities.fieldByName(QStringLiteral("act_no")).asString());
        ds.fieldByName(QStringLiteral("rec_type")).setAsString(activity::kFileKind);
    };
    // A new task copies the activity's number, customer, customer name and title, the same fields
    // prepareTasks copies again before a save.
    m_tasks.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        for (const char *name : {"act_no", "act_ip", "act_name", "act_title"})
            ds.fieldByName(QString::fromLatin1(name))
                .setAsString(m_activities.fieldByName(QString::fromLatin1(name)).asString());
    };
    // A task posted without a responsible person goes at once.
    m_tasks.afterPost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("list_att")).asString().isEmpty())
            ds.remove();
    };

    connect(m_partyButton, &QPushButton::clicked, this, [this] { takeParty(); });
    connect(m_addressButton, &QPushButton::clicked, this, [this] { takeAddress(); });
    connect(m_fileAdd, &QPushButton::clicked, this, [this] {
        if (m_files.isActive())
            m_files.append();
    });
    connect(m_fileDelete, &QPushButton::clicked, this, [this] {
        if (m_files.isActive() && !m_files.isEmpty())
            m_files.remove();
    });
    connect(m_fileSave, &QPushButton::clicked, this, [this] { saveFiles(); });
    connect(m_selectFile, &QPushButton::clicked, this, [this] { selectFile(); });
    connect(m_openFile, &QPushButton::clicked, this, [this] { openFile(); });
    connect(m_taskAdd, &QPushButton::clicked, this, [this] { addTask(); });
    connect(m_taskDelete, &QPushButton::clicked, this, [this] {
        if (m_tasks.isActive() && !m_tasks.isEmpty())
            m_tasks.remove();
    });
    connect(m_taskSave, &QPushButton::clicked, this, [this] { saveTasks(); });

    // User names are read once, at construction; the responsible-person column offers only these.
    m_userNames = activity::userNames(mainDb(), main_comp);
    fillTaskColumns();
    dataError(activity::openActivities(m_activities, main_comp));
    showActivity();
    setPrimaryDataset(&m_activities, grid(), CancelScope::AllPending);
    watchForLeave(&m_files);
    watchForLeave(&m_tasks);
}

void ActivityWindow::fillTaskColumns()
{
    taskGrid()->setColumns(
        {qui::GridColumn::picked(QStringLiteral("list_att"), QStringLiteral("負責人員"), 90, m_userNames),
         {QStringLiteral("list_tdate"), QStringLiteral("預計完成日"), 90},
         qui::GridColumn::picked(QStringLiteral("list_type"), QStringLiteral("任務類別"), 90, m_taskKinds),
         {QStringLiteral("list_spec"), QStringLiteral("內容"), 240},
         {QStringLiteral("list_state"), QStringLiteral("目前狀態"), 90},
         {QStringLiteral("list_rdate"), QStringLiteral("回覆日期"), 90}});
    // Columns 4 and 5, state and reply date, are shown but cannot be typed into.
    taskGrid()->column(4).readOnly = true;
    taskGrid()->column(5).readOnly = true;
}

void ActivityWindow::showActivity()
{
    // With no current activity, both lists are opened for an empty number.
    const QString number = m_activities.isActive() && !m_activities.isEmpty()
                               ? m_activities.fieldByName(QStringLiteral("act_no")).asString()
                               : QString();
    dataError(activity::openFiles(m_files, main_comp, number));
    dataError(activity::openTasks(m_tasks, main_comp, number));
}

// Collects the numbers of every activity row except the current one, including rows not yet saved,
// so a new number avoids them all. Record numbers start at 1.
QStringList ActivityWindow::givenNumbers() const
{
    QStringList numbers;
    for (int i = 1; i <= m_activities.recordCount(); ++i)
        if (i != m_activities.recNo())
            numbers << m_activities.valueAt(i, QStringLiteral("act_no")).toString();
    return numbers;
}

void ActivityWindow::addRecord()
{
    RecordWindow::addRecord();
    // If the base class did not start an insert, no number is taken.
    if (m_activities.state() != qdb::DatasetState::Insert)
        return;
    // The creation date is the calendar's date (today, or the last one picked), so the number's
    // prefix is that month's.
    const QString date = qsys::dateText(m_calendarDate);
    m_activities.fieldByName(QStringLiteral("act_date")).setAsString(date);
    const quelt::Expected<QString> number = activity::nextNumber(mainDb(), main_comp, date, givenNumbers());
    if (!number) {
        dataError(number.message());
        return;
    }
    m_activities.fieldByName(QStringLiteral("act_no")).setAsString(*number);
    // The number stays reserved until a successful save or a cancel clears the set.
    m_given.insert(*number);
}

void ActivityWindow::save()
{
    if (!m_activities.isActive() || m_activities.isEmpty())
        return;
    // The period is checked before the pending edit is posted. A failure switches to the form page
    // and focuses the end date.
    const quelt::Result period = activity::checkPeriod(m_activities.fieldByName(QStringLiteral("act_from")).asString(),
                                                       m_activities.fieldByName(QStringLiteral("act_to")).asString());
    if (!period) {
        qui::messageBox(period.message(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        m_pages->setCurrentIndex(0);
        edit(QStringLiteral("act_to"))->setFocus();
        return;
    }
    if (m_activities.isEditing() && !m_activities.post())
        return;
    // New activities claim their numbers in the save's transaction; one
    // taken meanwhile gets the next free number of its month.
    const quelt::Result saved = quelt::saveNumberedList(mainDb(), activity::numberSource(main_comp), m_activities,
                                                        QStringLiteral("act_no"), m_given);
    // On failure the reservations stay, so the next save tries the same numbers again.
    if (!saved)
        dataError(saved.message());
    else
        m_given.clear();
    // The lists are reopened because a claimed number can differ from the one they were read with.
    showActivity();
    updateActions();
}

void ActivityWindow::cancelEdits()
{
    RecordWindow::cancelEdits();
    m_given.clear();
    showActivity();
}

void ActivityWindow::deleteRecord()
{
    if (!m_activities.isActive() || m_activities.isEmpty())
        return;
    // Deleted at once, without a question; its tasks and files stay.
    dataError(quelt::removeAtOnce(m_activities));
    showActivity();
    updateActions();
}

void ActivityWindow::search(const QString &text)
{
    dataError(activity::search(m_activities, main_comp, text));
    showActivity();
    updateActions();
}

// Puts the current activity into edit when needed. With no row, or when edit is refused, nothing
// is written.
void ActivityWindow::setField(const QString &name, const QString &value)
{
    if (!m_activities.isActive() || m_activities.isEmpty())
        return;
    if (!m_activities.isEditing() && !m_activities.edit())
        return;
    m_activities.fieldByName(name).setAsString(value);
    updateActions();
}

void ActivityWindow::takeParty()
{
    // Only customers ("C") are offered. The number, full name, first phone, address and contact
    // are copied into five fields.
    const std::optional<PickedParty> party = PartyPicker::pick(this, QStringLiteral("C"));
    if (!party)
        return;
    setField(QStringLiteral("act_ip"), party->number);
    setField(QStringLiteral("act_name"), party->fullName);
    setField(QStringLiteral("act_tel"), party->phone1);
    setField(QStringLiteral("act_add"), party->address);
    setField(QStringLiteral("act_att"), party->contact);
}

void ActivityWindow::takeAddress()
{
    const std::optional<QString> address = AddressWizard::pick(this);
    // A cancelled wizard and an empty address both leave the location unchanged.
    if (address && !address->isEmpty())
        setField(QStringLiteral("act_add"), *address);
}

void ActivityWindow::applyPickedDate(const QDate &date)
{
    m_calendarDate = date;
    m_calendar->hide();
    if (!m_calendarField.isEmpty())
        setField(m_calendarField, qsys::dateText(date));
}

void ActivityWindow::selectFile()
{
    // Needs an open file list and at least one activity.
    if (!m_files.isActive() || m_activities.isEmpty())
        return;
    const QString chosen =
        AttachmentDialog::chooseFile ? AttachmentDialog::chooseFile(this, quelt::documentsFolder()) : QString();
    if (chosen.isEmpty())
        return;
    const quelt::Expected<QString> name = activity::copyAttachment(chosen);
    if (!name) {
        qui::messageBox(name.message(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    // An empty list gets a new row. Otherwise the current row is edited, so its file name is
    // replaced.
    if (m_files.isEmpty() ? !m_files.append() : (!m_files.isEditing() && !m_files.edit()))
        return;
    m_files.fieldByName(QStringLiteral("doc_name")).setAsString(*name);
}

void ActivityWindow::openFile()
{
    activity::openAttachment(m_files.isActive() && !m_files.isEmpty()
                                 ? m_files.fieldByName(QStringLiteral("doc_name")).asString()
                                 : QString());
}

void ActivityWindow::saveFiles()
{
    // A pending edit is posted, then every row is numbered 1, 2, 3 in list order before the write.
    if (!m_files.isActive() || (m_files.isEditing() && !m_files.post()))
        return;
    int position = 0;
    for (m_files.first(); !m_files.eof(); m_files.next()) {
        if (m_files.edit()) {
            m_files.fieldByName(QStringLiteral("sn")).setValue(++position);
            m_files.post();
        }
    }
    // openFiles is passed so that a refused write can reread the list as stored.
    writeList(m_files, activity::openFiles);
}

void ActivityWindow::addTask()
{
    if (m_tasks.isActive() && !m_activities.isEmpty())
        m_tasks.append();
}

void ActivityWindow::saveTasks()
{
    if (!m_tasks.isActive() || m_activities.isEmpty())
        return;
    // Rows without a responsible person go and the rest are numbered before the write.
    activity::prepareTasks(m_tasks, m_activities);
    if (!writeList(m_tasks, activity::openTasks))
        return;
    // After a successful write, the task-kind choices are reread so that newly used kinds appear
    // in the column's pick list.
    m_taskKinds = activity::usedTaskValues(mainDb(), main_comp, QStringLiteral("list_type"));
    fillTaskColumns();
}

// A list is written by key from the rows shown, renumbered: another clerk's
// save of it meanwhile would be overwritten row by row. So the list is first
// decided on as the window read it, in the write's transaction: a stored
// activity's while the activity is still stored; one not yet saved has no
// stored row to be gone, its statement answers always.
bool ActivityWindow::writeList(qdb::Dataset &list,
                               quelt::Result (*read)(qdb::Dataset &, const QString &, const QString &))
{
    qdb::Connection &db = *list.connection();
    const QVariantList shown = list.params(); // company and activity number first
    const QString comp = shown.value(0).toString();
    const QString number = shown.value(1).toString();
    // The lambda decides, inside the write's transaction, whether this list may be written; the
    // write happens only when it answers ok.
    const quelt::Result written = quelt::writeDecided(
        db,
        [&] {
            // A list read before its new activity had a number holds no
            // stored rows of any activity: nothing to set it against.
            if (number.isEmpty())
                return quelt::Result();
            const QStringList lockName{QStringLiteral("active_m"), comp, number};
            // A reserved number, meaning an activity not yet saved, is held by a lock on its name.
            // A stored activity is held against its `active_m` row by `act_no`. Either way the
            // list's rows must still match its statement and values.
            return quelt::holdAsShown(db,
                                      m_given.contains(number)
                                          ? quelt::listLock(lockName)
                                          : quelt::storedRecord(lockName, QStringLiteral("active_m"),
                                                                {QStringLiteral("act_no")}, comp, {number}),
                                      {{&list, list.sql(), shown}});
        },
        {&list});
    dataError(written);
    // When the list no longer matches what was read, local edits are dropped and the list is
    // reread through `read`.
    if (quelt::refusedAsShownNoMore(written)) {
        // The edits go: the list is shown as stored now.
        list.cancelBatch();
        dataError(read(list, comp, number));
    }
    // saveTasks uses this to skip refreshing its columns when the write failed.
    return written.ok();
}
