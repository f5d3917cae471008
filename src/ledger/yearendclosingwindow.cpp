/*
 * Hosts the closing voucher of the year chosen in the year box. m_shownYear records the year whose
 * voucher is on screen, and the number, the new voucher, the build, the save and the delete all
 * use it, so one screen never mixes years. The inherited voucher window calls voucherNumber,
 * newVoucher, writeVoucher and removeRecord, and this class fills them with the closing functions.
 */
#include "ledger/yearendclosingwindow.h"

#include "common/globals.h"
#include "ledger/yearendclosing.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(YearEndClosingWindow, "finc_closeF");

namespace {

qdb::Connection &db()
{
    return Connections::instance()->main;
}

} // namespace

YearEndClosingWindow::YearEndClosingWindow(QWidget *owner)
    : FixedVoucherWindow(QStringLiteral("finc_closeF"), QStringLiteral("會計結轉作業"), true, true, owner)
{
    // The box offers eleven years, from five before the current year to five after it.
    const int thisYear = qsys::today().year();
    m_yearBox = new QComboBox(client());
    m_yearBox->setObjectName(QStringLiteral("yearBox"));
    for (int y = thisYear - 5; y <= thisYear + 5; ++y)
        m_yearBox->addItem(QString::number(y));
    // This is set before the signal is connected, so it opens nothing; the first year opens at the
    // end of the constructor.
    m_yearBox->setCurrentText(QString::number(thisYear));
    m_queryButton = new QPushButton(QStringLiteral("查詢"), client());
    m_queryButton->setObjectName(QStringLiteral("queryButton"));
    m_closeButton = new QPushButton(QStringLiteral("結轉"), client());
    m_closeButton->setObjectName(QStringLiteral("closeButton"));

    QGridLayout *head = headerLayout();
    head->addWidget(new QLabel(QStringLiteral("結轉年度"), client()), 0, 0);
    head->addWidget(m_yearBox, 0, 1);
    head->addWidget(m_queryButton, 0, 2);
    head->addWidget(m_closeButton, 0, 3);
    addVoucherFields(1, QStringLiteral("結轉日期"), readOnlyEdit(QStringLiteral("finm_dat")), QStringLiteral("登錄人"));

    connect(m_queryButton, &QPushButton::clicked, this, [this] { openYear(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { buildLines(); });
    connect(m_yearBox, &QComboBox::currentTextChanged, this, [this] { openYear(); });
    openYear();
}

int YearEndClosingWindow::year() const
{
    return m_yearBox->currentText().toInt();
}

QString YearEndClosingWindow::voucherNumber() const
{
    return quelt::closingVoucherNumber(m_shownYear);
}

quelt::Voucher YearEndClosingWindow::newVoucher() const
{
    return quelt::newClosingVoucher(main_comp, m_shownYear, main_user_name);
}

void YearEndClosingWindow::openYear()
{
    // m_shownYear is 0 only on the first opening, which asks nothing. When the user refuses to
    // leave, the box returns to the shown year with its signal blocked, so openYear is not entered
    // again.
    if (year() != m_shownYear && m_shownYear != 0 && !confirmLeave()) {
        const QSignalBlocker blocker(m_yearBox);
        m_yearBox->setCurrentText(QString::number(m_shownYear)); // the user keeps the work
        return;
    }
    m_shownYear = year();
    showVoucher();
}

void YearEndClosingWindow::buildLines()
{
    if (isLocked())
        return;
    const quelt::Expected<std::vector<quelt::VoucherLine>> lines =
        quelt::buildClosingLines(db(), main_comp, m_shownYear);
    // A refused build returns before replaceLines, so the lines on screen stay as they were.
    if (!quelt::dataError(lines.result()))
        return;
    replaceLines(*lines);
}

quelt::Result YearEndClosingWindow::writeVoucher(quelt::Voucher &voucher, const quelt::ShownVoucher &shown)
{
    return quelt::saveClosing(db(), voucher, shown);
}

// The delete uses what the window showed, so a voucher that another clerk changed meanwhile is
// refused rather than removed.
quelt::Result YearEndClosingWindow::removeRecord()
{
    return quelt::deleteClosing(db(), main_comp, m_shownYear, shownVoucher());
}
