/*
 * Builds the appointment window: a striped grid and a form bound to one cached `schedule` dataset,
 * a calendar, look-ahead buttons and record buttons. Each change of view reloads the dataset
 * through a diary view and then goes through showOpened, which reports any error and refreshes the
 * actions. Edits stay cached until save, which runs the diary's title check before the base save.
 * During static initialization the file also hands the home page a reminder source, which reads
 * the user's marked appointments through a dataset of its own.
 */
#include "service/diarywindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/addresswizard.h"
#include "master/listrules.h"
#include "master/partypicker.h"
#include "platform/sys/clock.h"
#include "platform/ui/style.h"
#include "service/diary.h"
#include "shell/connections.h"
#include "shell/homepage.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(DiaryWindow, "schudle");

using quelt::dataError;

DiaryWindow::DiaryWindow(QWidget *owner) : RecordWindow(owner), m_appointments(&mainDb())
{
    setObjectName(QStringLiteral("schudle"));
    setWindowTitle(QStringLiteral("約會行程"));
    m_appointments.setName(QStringLiteral("schedule"));
    // With cached updates, edits are held in memory until the base save writes them.
    m_appointments.setCachedUpdates(true);

    auto *title = new QLabel(QStringLiteral("約會行程管理"), client());
    title->setFont(qui::mingFont(20));
    title->setAutoFillBackground(true);
    qui::setBackground(title, main_title_color);

    // The striped grid must exist before grid() is called, because grid() reads it through m_list.
    m_list = new StripedGrid(client());
    grid()->setColumns({qui::GridColumn(QStringLiteral("sch_date"), QStringLiteral("日期"), 80),
                        qui::GridColumn(QStringLiteral("sch_time"), QStringLiteral("時間"), 50),
                        qui::GridColumn(QStringLiteral("sch_cus"), QStringLiteral("對象"), 140),
                        qui::GridColumn(QStringLiteral("sch_title"), QStringLiteral("標題"), 200)});
    grid()->setDataset(&m_appointments);

    m_calendar = new QCalendarWidget(client());
    // The selected date starts at today. New records take whatever date is selected, even while
    // the list shows another view.
    m_calendar->setSelectedDate(qsys::today());
    auto *ahead = new QHBoxLayout;
    for (const auto &[days, caption] :
         {std::pair{7, "最近七日內"}, std::pair{15, "最近15日內"}, std::pair{30, "最近30日內"}}) {
        // The captions are plain char literals and are read as UTF-8.
        auto *button = new QPushButton(QString::fromUtf8(caption), client());
        // The buttons are keyed by their day count, so aheadButton returns null for any other
        // count.
        m_aheadButtons.insert(days, button);
        ahead->addWidget(button);
        // The init-capture copies the structured binding, which a lambda cannot name directly
        // before C++20.
        connect(button, &QPushButton::clicked, this, [this, days = days] { showAhead(days); });
    }

    m_newButton = new QPushButton(QStringLiteral("新增"), client());
    m_saveButton = new QPushButton(QStringLiteral("存檔"), client());
    m_deleteButton = new QPushButton(QStringLiteral("刪除"), client());
    m_cancelButton = new QPushButton(QStringLiteral("取消"), client());
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_newButton, m_saveButton, m_deleteButton, m_cancelButton})
        buttons->addWidget(b);

    auto *form = new QGridLayout;
    int row = 0;
    // Each call puts a caption and a bound edit on the next form row, records the edit by field
    // name for edit(), and advances row.
    auto addEdit = [&](const char *field, const char *caption) {
        auto *e = new qui::DBEdit(client());
        e->setObjectName(QString::fromLatin1(field));
        e->setDataField(&m_appointments, QString::fromLatin1(field));
        m_edits.insert(QString::fromLatin1(field), e);
        form->addWidget(new QLabel(QString::fromUtf8(caption), client()), row, 0);
        form->addWidget(e, row, 1);
        ++row;
        return e;
    };
    addEdit("sch_date", "日期");
    addEdit("sch_time", "時間");
    m_remindBox = new qui::DBComboBox(client());
    m_remindBox->addItems({QStringLiteral("Y"), QStringLiteral("N")});
    m_remindBox->setDataField(&m_appointments, QStringLiteral("sch_hit"));
    form->addWidget(new QLabel(QStringLiteral("提醒否"), client()), row, 0);
    // The reminder box is placed by hand, so row is advanced here as well.
    form->addWidget(m_remindBox, row++, 1);
    addEdit("sch_cus", "對象");
    m_partyButton = new QPushButton(QStringLiteral("從客戶資料載入"), client());
    // row - 1 is the row just filled, which puts this button beside the party edit. The address
    // button below sits beside the place edit in the same way.
    form->addWidget(m_partyButton, row - 1, 2);
    addEdit("sch_tel", "電話");
    addEdit("sch_att", "聯絡人");
    addEdit("sch_add", "地點");
    m_addressButton = new QPushButton(QStringLiteral("地址精靈"), client());
    form->addWidget(m_addressButton, row - 1, 2);
    addEdit("sch_title", "標題");
    m_memoEdit = new qui::DBMemo(client());
    m_memoEdit->setDataField(&m_appointments, QStringLiteral("sch_memo"));
    form->addWidget(new QLabel(QStringLiteral("內容"), client()), row, 0, Qt::AlignTop);
    // The memo spans both the edit column and the button column on the last row.
    form->addWidget(m_memoEdit, row, 1, 1, 2);

    auto *right = new QVBoxLayout;
    right->addWidget(m_calendar);
    right->addLayout(ahead);
    right->addLayout(buttons);
    right->addLayout(form, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(m_list, 3);
    body->addLayout(right, 2);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addLayout(body, 1);

    // Every new row gets the company, the signed-in user and the calendar's selected date. A
    // single click changes that date, but only activation reloads the list, so a new appointment
    // can fall outside the view shown.
    m_appointments.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("sch_user")).setAsString(main_user_name);
        ds.fieldByName(QStringLiteral("sch_date")).setAsString(qsys::dateText(m_calendar->selectedDate()));
    };
    // activated fires on a double-click or on Enter, not on a mere change of selection.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) { showDay(date); });
    connect(m_newButton, &QPushButton::clicked, this, [this] { addRecord(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteRecord(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelEdits(); });
    connect(m_partyButton, &QPushButton::clicked, this, [this] { takeParty(); });
    connect(m_addressButton, &QPushButton::clicked, this, [this] { takeAddress(); });

    // The opening view passes the user name, so only the user's own appointments of today appear.
    // The dataset is opened before it is made primary.
    dataError(quelt::diary::openDay(m_appointments, main_comp, qsys::dateText(qsys::today()), main_user_name));
    setPrimaryDataset(&m_appointments, grid(), CancelScope::AllPending);
}

QPushButton *DiaryWindow::aheadButton(int days) const
{
    return m_aheadButtons.value(days);
}

void DiaryWindow::showOpened(const quelt::Result &opened)
{
    dataError(opened);
    updateActions();
}

void DiaryWindow::showDay(const QDate &date)
{
    // No user is passed, so every user's appointments of that day are listed.
    showOpened(quelt::diary::openDay(m_appointments, main_comp, qsys::dateText(date)));
}

void DiaryWindow::showAhead(int days)
{
    showOpened(quelt::diary::openAhead(m_appointments, main_comp, qsys::today(), days));
}

void DiaryWindow::search(const QString &text)
{
    showOpened(quelt::diary::search(m_appointments, main_comp, text));
}

void DiaryWindow::setField(const char *name, const QString &value)
{
    // An empty list gets a new record first, so picking a party or an address on an empty list
    // starts an appointment. If the append or edit is refused, the field is left unset without any
    // message.
    if (m_appointments.isEmpty() && !m_appointments.append())
        return;
    if (!m_appointments.isEditing() && !m_appointments.edit())
        return;
    m_appointments.fieldByName(QString::fromLatin1(name)).setAsString(value);
}

void DiaryWindow::takeParty()
{
    // A cancelled pick changes nothing.
    const std::optional<PickedParty> party = PartyPicker::pick(this, QStringLiteral("C"));
    if (!party)
        return;
    // The full name goes into the party field. Each later setField finds the record already
    // appended and in edit.
    setField("sch_cus", party->fullName);
    setField("sch_tel", party->phone1);
    setField("sch_att", party->contact);
    setField("sch_add", party->address);
}

void DiaryWindow::takeAddress()
{
    const std::optional<QString> address = AddressWizard::pick(this);
    // An empty address is ignored, so a wizard that returns nothing leaves the place as it was.
    if (address && !address->isEmpty())
        setField("sch_add", *address);
}

void DiaryWindow::deleteRecord()
{
    // There is nothing to delete on a closed or empty list.
    if (!m_appointments.isActive() || m_appointments.isEmpty())
        return;
    // Deleted at once, without a question.
    dataError(quelt::removeAtOnce(m_appointments));
    updateActions();
}

void DiaryWindow::save()
{
    // A refused check shows its message and stops before anything is posted or written.
    if (const quelt::Result checked = quelt::diary::checkSave(m_appointments); !checked) {
        dataError(checked.message());
        return;
    }
    RecordWindow::save();
}

namespace {

/// The home page's reminder: "date time title (party)" for each of the
/// user's marked appointments from today on.
QStringList reminderLines()
{
    // This local dataset is separate from any open diary window, so reading reminders moves no
    // window's current row.
    qdb::Dataset appointments(&mainDb());
    // If the open fails, the reminder gets no lines rather than an error.
    if (!quelt::diary::openReminders(appointments, main_comp, main_user_name, qsys::today()))
        return {};
    QStringList lines;
    for (appointments.first(); !appointments.eof(); appointments.next()) {
        const auto text = [&](const char *name) {
            return appointments.fieldByName(QString::fromLatin1(name)).asString();
        };
        // An empty time leaves two spaces in a row, which simplified() then collapses, so a date,
        // an empty time and a title give "date title".
        QString line = text("sch_date") + QLatin1Char(' ') + text("sch_time") + QLatin1Char(' ') + text("sch_title");
        if (!text("sch_cus").isEmpty())
            line += QStringLiteral("（%1）").arg(text("sch_cus"));
        lines << line.simplified();
    }
    return lines;
}

// The initializer runs once, at static initialization, and makes reminderLines the home page's
// reminder source. Nothing reads the bool.
const bool kReminderHooked = [] {
    HomePage::reminderSource() = reminderLines;
    return true;
}();

} // namespace
