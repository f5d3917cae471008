/*
 * A record window for reporting on tasks: a filtered task grid on top and three tabs below for the
 * current task, its activity and that activity's files. m_tasks is the primary dataset, with
 * cached updates. Every scroll runs showTask(), which reopens m_activity and m_files for the
 * task's act_no, so the read-only tabs follow the grid. The filter bar feeds searchTasks(), the
 * calendar writes the reply date into the current task, and save() checks the shown activity's
 * period before passing to RecordWindow::save().
 */
#include "service/taskreportwindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "service/activities.h"
#include "service/activitywindow.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

// Registers the class under the key "active1_F", the same string set as its object name.
QUELT_REGISTER_WINDOW(TaskReportWindow, "active1_F");

using quelt::dataError;
namespace activity = quelt::activity;

namespace {

// Pairs of field name and caption for the activity tab. Laid out two to a row, the twelve entries
// fill six rows.
const char *const kActivityFields[][2] = {{"act_no", "單號"},     {"act_date", "建檔日期"},  {"act_from", "啟始日期"},
                                          {"act_to", "截止日期"}, {"act_title", "活動名稱"}, {"act_add", "活動地點"},
                                          {"act_ip", "客戶編號"}, {"act_name", "客戶名稱"},  {"act_tel", "聯絡電話"},
                                          {"act_att", "聯絡人"},  {"act_state", "目前狀態"}, {"act_memo", "內容"}};

} // namespace

TaskReportWindow::TaskReportWindow(QWidget *owner)
    : RecordWindow(owner), m_tasks(&mainDb()), m_activity(&mainDb()), m_files(&mainDb())
{
    setObjectName(QStringLiteral("active1_F"));
    setWindowTitle(QStringLiteral("任務回報"));
    m_tasks.setName(QStringLiteral("tasks"));
    m_activity.setName(QStringLiteral("activity"));
    m_files.setName(QStringLiteral("files"));
    m_tasks.setCachedUpdates(true);

    auto *title = new QLabel(QStringLiteral("任務回報"), client());
    title->setFont(qui::mingFont(20));
    title->setAutoFillBackground(true);
    qui::setBackground(title, main_title_color);

    // Both range edits start at today. They take effect only when 搜尋 is pressed, because the
    // opening list comes from openOwnTasks().
    const QString today = qsys::dateText(qsys::today());
    auto *filters = new QHBoxLayout;
    const auto label = [&](const char *caption) {
        filters->addWidget(new QLabel(QString::fromUtf8(caption), client()));
    };
    m_fromEdit = new QLineEdit(today, client());
    m_toEdit = new QLineEdit(today, client());
    for (QLineEdit *e : {m_fromEdit, m_toEdit})
        e->setInputMask(QStringLiteral("9999/99/99;_"));
    m_customerEdit = new QLineEdit(client());
    m_browseButton = new QPushButton(QStringLiteral("瀏覽"), client());
    m_personBox = new QComboBox(client());
    m_kindBox = new QComboBox(client());
    m_filterButton = new QPushButton(QStringLiteral("搜尋"), client());
    label("預計完成");
    filters->addWidget(m_fromEdit);
    label("到");
    filters->addWidget(m_toEdit);
    label("客戶編號");
    filters->addWidget(m_customerEdit);
    filters->addWidget(m_browseButton);
    label("負責人員");
    filters->addWidget(m_personBox);
    label("任務類別");
    filters->addWidget(m_kindBox);
    filters->addWidget(m_filterButton);
    filters->addStretch();
    const auto fill = [](QComboBox *box, const QStringList &items) {
        // The empty first item lets the box start blank. Empty values from the list are skipped,
        // so the blank appears only once.
        box->addItem(QString());
        for (const QString &item : items)
            if (!item.isEmpty())
                box->addItem(item);
    };
    fill(m_personBox, activity::usedTaskValues(mainDb(), main_comp, QStringLiteral("list_att")));
    fill(m_kindBox, activity::usedTaskValues(mainDb(), main_comp, QStringLiteral("list_type")));

    m_list = new StripedGrid(client());
    grid()->setColumns({qui::GridColumn(QStringLiteral("act_no"), QStringLiteral("活動單號"), 90),
                        {QStringLiteral("list_att"), QStringLiteral("負責人員"), 80},
                        {QStringLiteral("list_tdate"), QStringLiteral("預計完成日"), 80},
                        {QStringLiteral("list_type"), QStringLiteral("任務類別"), 80},
                        {QStringLiteral("list_spec"), QStringLiteral("任務內容"), 200},
                        {QStringLiteral("act_title"), QStringLiteral("活動名稱"), 160},
                        {QStringLiteral("act_name"), QStringLiteral("客戶名稱"), 160},
                        {QStringLiteral("list_rdate"), QStringLiteral("回報日期"), 80},
                        {QStringLiteral("list_state"), QStringLiteral("目前狀態"), 80}});
    grid()->setDataset(&m_tasks);

    m_pages = new QTabWidget(client());
    auto *taskPage = new QWidget(m_pages);
    m_pages->addTab(taskPage, QStringLiteral("任務資料"));
    auto *taskForm = new QGridLayout(taskPage);
    int row = 0;
    const auto taskRow = [&](const char *caption, QWidget *w, QWidget *extra = nullptr) {
        taskForm->addWidget(new QLabel(QString::fromUtf8(caption), taskPage), row, 0, Qt::AlignTop);
        taskForm->addWidget(w, row, 1);
        if (extra)
            taskForm->addWidget(extra, row, 2);
        ++row;
    };
    // Type and target date are shown read-only. Only the content, state and reply date are edited
    // here.
    for (const auto &[field, caption] : {std::pair{"list_type", "任務類別"}, std::pair{"list_tdate", "預計完成日"}}) {
        auto *e = new qui::DBEdit(taskPage);
        e->setDataField(&m_tasks, QString::fromLatin1(field));
        e->setReadOnly(true);
        taskRow(caption, e);
    }
    m_contentEdit = new qui::DBMemo(taskPage);
    m_contentEdit->setDataField(&m_tasks, QStringLiteral("list_spec"));
    taskRow("任務內容", m_contentEdit);
    m_stateBox = new qui::DBComboBox(taskPage);
    // The box is editable, so a state that is not yet among the used values can still be typed in.
    m_stateBox->setEditable(true);
    for (const QString &state : activity::usedTaskValues(mainDb(), main_comp, QStringLiteral("list_state")))
        if (!state.isEmpty())
            m_stateBox->addItem(state);
    m_stateBox->setDataField(&m_tasks, QStringLiteral("list_state"));
    taskRow("目前狀態", m_stateBox);
    m_replyDateEdit = new qui::DBEdit(taskPage);
    m_replyDateEdit->setDataField(&m_tasks, QStringLiteral("list_rdate"));
    m_replyDateButton = new QPushButton(QStringLiteral("日期"), taskPage);
    taskRow("回覆日期", m_replyDateEdit, m_replyDateButton);

    auto *activityPage = new QWidget(m_pages);
    m_pages->addTab(activityPage, QStringLiteral("活動內容"));
    auto *activityForm = new QGridLayout(activityPage);
    int index = 0;
    for (const auto &[field, caption] : kActivityFields) {
        auto *e = new qui::DBEdit(activityPage);
        e->setObjectName(QString::fromLatin1(field));
        e->setDataField(&m_activity, QString::fromLatin1(field));
        e->setReadOnly(true);
        e->setEnabled(false);
        // Entry i goes to row i / 2, with the label in column (i % 2) * 2 and the edit one column
        // to the right. act_title, i = 4, lands in row 2 at columns 0 and 1; act_add, i = 5, lands
        // in row 2 at columns 2 and 3.
        activityForm->addWidget(new QLabel(QString::fromUtf8(caption), activityPage), index / 2, (index % 2) * 2);
        activityForm->addWidget(e, index / 2, (index % 2) * 2 + 1);
        ++index;
    }

    auto *filePage = new QWidget(m_pages);
    m_pages->addTab(filePage, QStringLiteral("相關文檔"));
    m_openFile = new QPushButton(QStringLiteral("開啟檔案"), filePage);
    m_fileList = new StripedGrid(filePage);
    m_fileList->grid()->setColumns({qui::GridColumn(QStringLiteral("doc_name"), QStringLiteral("檔案名稱"), 240),
                                    {QStringLiteral("doc_memo"), QStringLiteral("說明"), 320}});
    m_fileList->grid()->setDataset(&m_files);
    auto *fileLayout = new QVBoxLayout(filePage);
    fileLayout->addWidget(m_openFile, 0, Qt::AlignLeft);
    fileLayout->addWidget(m_fileList, 1);

    m_calendar = new qui::MonthCalendar(client());
    m_calendar->hide();
    m_calendar->onDateChosen = [this](const QDate &date, const QString &) {
        // The calendar hides first. The date is written only when a task is current, entering edit
        // mode if it is not already; if edit() fails nothing is written. updateActions() then
        // refreshes the toolbar for the change.
        m_calendar->hide();
        if (m_tasks.isActive() && !m_tasks.isEmpty() && (m_tasks.isEditing() || m_tasks.edit()))
            m_tasks.fieldByName(QStringLiteral("list_rdate")).setAsString(qsys::dateText(date));
        updateActions();
    };

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addLayout(filters);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_pages, 1);

    // Every scroll of the task grid refreshes the activity and files tabs for the new row.
    m_tasks.afterScroll = [this](qdb::Dataset &) { showTask(); };
    connect(m_filterButton, &QPushButton::clicked, this, [this] { searchTasks(); });
    connect(m_browseButton, &QPushButton::clicked, this, [this] { pickCustomer(); });
    connect(m_openFile, &QPushButton::clicked, this, [this] { openFile(); });
    connect(m_replyDateButton, &QPushButton::clicked, this,
            [this] { m_calendar->showBeside(m_replyDateButton, qsys::today()); });

    // Opens the tasks of main_user_name. showTask() is then called directly so the tabs are filled
    // right after the open.
    dataError(activity::openOwnTasks(m_tasks, main_comp, main_user_name));
    showTask();
    setPrimaryDataset(&m_tasks, grid(), CancelScope::AllPending);
}

void TaskReportWindow::showTask()
{
    // With no current task an empty number is passed to both openers.
    const QString number =
        m_tasks.isActive() && !m_tasks.isEmpty() ? m_tasks.fieldByName(QStringLiteral("act_no")).asString() : QString();
    dataError(activity::openActivity(m_activity, main_comp, number));
    dataError(activity::openFiles(m_files, main_comp, number));
}

void TaskReportWindow::updateActions()
{
    // The base sets the toolbar state first, and then add and delete are forced off on top of it.
    RecordWindow::updateActions();
    // Tasks are made and removed in the activity window only.
    toolbar()->addButton()->setEnabled(false);
    toolbar()->deleteButton()->setEnabled(false);
}

void TaskReportWindow::searchTasks()
{
    // The customer number is trimmed. The dates and the two box choices go into the filter as they
    // stand.
    const activity::TaskFilter filter{m_customerEdit->text().trimmed(), m_fromEdit->text(), m_toEdit->text(),
                                      m_personBox->currentText(), m_kindBox->currentText()};
    dataError(activity::searchTasks(m_tasks, main_comp, filter));
    // After a search the tabs are refreshed for the new current task, and the toolbar for the new
    // dataset state.
    showTask();
    updateActions();
}

void TaskReportWindow::pickCustomer()
{
    // "C" is passed to the picker. The filter edit changes only when a party is actually chosen.
    if (const std::optional<PickedParty> party = PartyPicker::pick(this, QStringLiteral("C")))
        m_customerEdit->setText(party->number);
}

void TaskReportWindow::openFile()
{
    // With no file row, an empty name is passed.
    activity::openAttachment(m_files.isActive() && !m_files.isEmpty()
                                 ? m_files.fieldByName(QStringLiteral("doc_name")).asString()
                                 : QString());
}

void TaskReportWindow::save()
{
    const bool shown = m_activity.isActive() && !m_activity.isEmpty();
    // When no activity is shown, both dates go in empty. A failing check stops the save before
    // RecordWindow::save() runs.
    const quelt::Result period =
        activity::checkPeriod(shown ? m_activity.fieldByName(QStringLiteral("act_from")).asString() : QString(),
                              shown ? m_activity.fieldByName(QStringLiteral("act_to")).asString() : QString());
    if (!period) {
        qui::messageBox(period.message(), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        return;
    }
    RecordWindow::save();
}

void TaskReportWindow::search(const QString &text)
{
    // The activity page shows the first activity found; the files stay.
    dataError(activity::search(m_activity, main_comp, text));
}
