/*
 * Builds the monthly posting window: a masked month edit, a calendar, query and post buttons, and
 * a read-only grid over `finpos`. The grid's dataset holds one parameterised query; showMonth
 * closes it, binds the company, the month text and the posted kind, and reopens it. Every path
 * that changes the month (finished editing, a calendar pick, the query button) ends in showMonth,
 * as does a successful posting. postMonth hands the work to quelt::postMonth and refreshes only
 * after it succeeds, and updateActions keeps the toolbar's editing buttons off and ties the post
 * button to the save right.
 */
#include "ledger/monthlypostingwindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(MonthlyPostingWindow, "fin_posF");

MonthlyPostingWindow::MonthlyPostingWindow(QWidget *owner) : RecordWindow(owner), m_rows(&mainDb())
{
    setObjectName(QStringLiteral("fin_posF"));
    setWindowTitle(QStringLiteral("財務過帳"));
    auto *title = new QLabel(QStringLiteral("財務過帳"), client());
    title->setFont(qui::mingFont(20));
    qui::setBackground(title, main_title_color);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    auto *panel = new QWidget(client());
    qui::setBackground(panel, main_panel_color);
    auto *row = new QHBoxLayout(panel);
    row->addWidget(new QLabel(QStringLiteral("過帳月份"), panel));
    m_monthEdit = new qui::MaskEdit(QStringLiteral("!9999/99;1;_"), panel);
    m_monthEdit->setObjectName(QStringLiteral("month"));
    // Starts on the current month: the first seven characters of today's date text, the same month
    // form that the grid's query and the calendar's "/01" suffix expect.
    m_monthEdit->setMaskedText(qsys::dateText(qsys::today()).left(7));
    row->addWidget(m_monthEdit);
    auto *calendarButton = new QPushButton(QStringLiteral("日曆"), panel);
    m_queryButton = new QPushButton(QStringLiteral("查詢"), panel);
    m_postButton = new QPushButton(QStringLiteral("開始過帳"), panel);
    row->addWidget(calendarButton);
    row->addWidget(m_queryButton);
    row->addWidget(m_postButton);
    row->addStretch(1);
    layout->addWidget(panel);

    m_calendar = new qui::MonthCalendar(client());
    m_calendar->hide();
    // The callback is installed again on each click; a chosen date's text, cut to its month,
    // replaces the field and reloads the grid at once. The calendar opens on day 1 of the month
    // typed.
    connect(calendarButton, &QPushButton::clicked, this, [this, calendarButton] {
        m_calendar->onDateChosen = [this](const QDate &, const QString &text) {
            m_monthEdit->setMaskedText(text.left(7));
            showMonth();
        };
        m_calendar->showBeside(calendarButton, QDate::fromString(m_monthEdit->maskedText() + QStringLiteral("/01"),
                                                                 QStringLiteral("yyyy/MM/dd")));
    });
    connect(m_queryButton, &QPushButton::clicked, this, [this] { showMonth(); });
    connect(m_postButton, &QPushButton::clicked, this, [this] { postMonth(); });
    // Leaving the field also reloads, so a typed month shows without pressing the query button.
    connect(m_monthEdit, &QLineEdit::editingFinished, this, [this] { showMonth(); });

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->grid()->setColumns({
        {QStringLiteral("finp_dat"), QStringLiteral("過帳月份"), 70},
        {QStringLiteral("finp_acct"), QStringLiteral("科目類別"), 70},
        {QStringLiteral("finp_acc"), QStringLiteral("科目"), 80},
        {QStringLiteral("finp_accN"), QStringLiteral("科目名稱"), 160},
        {QStringLiteral("finp_dec"), QStringLiteral("借方金額"), 100},
        // Wide enough for the whole title, not only its last characters.
        {QStringLiteral("finp_dcou"), QStringLiteral("借方筆數"), 80},
        {QStringLiteral("finp_cre"), QStringLiteral("貸方金額"), 100},
        {QStringLiteral("finp_ccou"), QStringLiteral("貸方筆數"), 80},
        {QStringLiteral("finp_dep"), QStringLiteral("部門"), 70},
    });
    m_list->grid()->setReadOnly(true);
    layout->addWidget(m_list, 1);

    m_rows.setName(QStringLiteral("finp1_ADOQ"));
    // The three placeholders are bound in showMonth as company, month text and posting kind, in
    // that order.
    m_rows.setSql(QStringLiteral("select * from finpos where comp = ? and finp_dat = ? and finp_temp = ? "
                                 "order by finp_acc, finp_accN, finp_dep"));
    m_list->grid()->setDataset(&m_rows);
    // The search controls are switched off once here; updateActions does not list them.
    for (QWidget *unused : std::initializer_list<QWidget *>{toolbar()->searchEdit(), toolbar()->searchButton()})
        unused->setEnabled(false);
    // The window opens already showing the starting month's posted rows.
    showMonth();
}

MonthlyPostingWindow::~MonthlyPostingWindow()
{
    // The grid is a child widget and outlives the m_rows member, which is destroyed right after
    // this body, so it is detached first to avoid holding a destroyed dataset.
    m_list->grid()->setDataset(nullptr);
}

void MonthlyPostingWindow::showMonth()
{
    // The dataset is closed before its parameters change, then reopened with the current month
    // text.
    m_rows.close();
    m_rows.setParams({main_comp, m_monthEdit->maskedText(), quelt::kPostedKind});
    qui::openOrReport(m_rows);
    updateActions();
}

void MonthlyPostingWindow::postMonth()
{
    // Without the save right a click does nothing, even though updateActions already disables the
    // button in that case.
    if (!rights().save)
        return;
    const quelt::Result posted = quelt::postMonth(mainDb(), main_comp, m_monthEdit->maskedText());
    if (!posted) {
        quelt::dataError(posted.message());
        // Focus moves back to the field only when the month text itself is malformed; a database
        // refusal leaves the focus where it is.
        if (!quelt::isPostingMonth(m_monthEdit->maskedText()))
            m_monthEdit->setFocus();
        return;
    }
    // The grid is reloaded before the message box, so the rows just written are visible behind it.
    showMonth();
    qui::messageBox(QStringLiteral("過帳完畢!"), QStringLiteral("資料完成"), QMessageBox::Information);
}

void MonthlyPostingWindow::updateActions()
{
    RecordWindow::updateActions();
    // The posting edits nothing through the toolbar.
    for (QWidget *button :
         {toolbar()->addButton(), toolbar()->deleteButton(), toolbar()->saveButton(), toolbar()->cancelButton(),
          toolbar()->approveButton(), toolbar()->withdrawButton(), toolbar()->reloadButton()})
        button->setEnabled(false);
    // m_postButton starts out null and is set in the constructor, so a call made before then skips
    // it.
    if (m_postButton)
        m_postButton->setEnabled(rights().save);
}
