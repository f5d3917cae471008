/*
 * The opening-balance window is a fixed-voucher window tied to the opening voucher number. Its new
 * voucher, its save and its locked refusal come from the opening-entry rules, always on the main
 * connection. The post, load-chart and unlock buttons each call one rule function, pass the result
 * to dataError, and then re-read the voucher with showVoucher so the screen matches what is
 * stored. updateOwnActions enables the buttons from the lock and the header's state, and print
 * previews a layout over the header, its lines and the company's row.
 */
#include "ledger/openingentrywindow.h"

#include <QDir>
#include <QFileInfo>

#include "common/dbread.h"
#include "common/globals.h"
#include "ledger/openingentry.h"
#include "master/listrules.h"
#include "platform/sys/clock.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

// The window is registered under the same name its constructor passes to FixedVoucherWindow.
QUELT_REGISTER_WINDOW(OpeningEntryWindow, "finc_setF");

namespace {

// Every read and write of this window, including the company dataset made in the constructor, goes
// through this one shared main connection.
qdb::Connection &db()
{
    return Connections::instance()->main;
}

QString todayText()
{
    return qsys::dateText(qsys::today());
}

} // namespace

OpeningEntryWindow::OpeningEntryWindow(QWidget *owner)
    : FixedVoucherWindow(QStringLiteral("finc_setF"), QStringLiteral("會計開帳作業"), false, false, owner),
      m_company(&db())
{
    m_dateField = makeDateField(QStringLiteral("finm_dat"));
    m_postButton = makeButton(QStringLiteral("開帳"), QStringLiteral("postButton"), client());
    m_loadChartButton = makeButton(QStringLiteral("載入會計科目"), QStringLiteral("loadChartButton"), client());
    m_unlockButton = makeButton(QStringLiteral("取消"), QStringLiteral("unlockButton"), client());

    addVoucherFields(0, QStringLiteral("開帳月份"), m_dateField, QStringLiteral("開帳人"));
    buttonRow()->addWidget(m_postButton);
    buttonRow()->addWidget(m_loadChartButton);
    buttonRow()->addWidget(m_unlockButton);
    buttonRow()->addStretch(1);

    connect(m_postButton, &QPushButton::clicked, this, [this] { postOpening(); });
    connect(m_loadChartButton, &QPushButton::clicked, this, [this] { loadChart(); });
    connect(m_unlockButton, &QPushButton::clicked, this, [this] { unlock(); });
    showVoucher();
}

QString OpeningEntryWindow::voucherNumber() const
{
    return quelt::kOpeningVoucherNumber;
}

quelt::Voucher OpeningEntryWindow::newVoucher() const
{
    // A fresh voucher is dated today, in the company's home currency as homeCurrency reads it, and
    // entered by the signed-in user.
    return quelt::newOpeningVoucher(main_comp, quelt::homeCurrency(db(), main_comp), main_user_name, todayText());
}

void OpeningEntryWindow::loadChart()
{
    // A locked voucher takes no chart lines; the button is disabled then, and this guard also
    // stops a direct call.
    if (isLocked())
        return;
    const quelt::Expected<std::vector<quelt::VoucherLine>> lines = quelt::chartOpeningLines(db(), main_comp);
    if (quelt::dataError(lines.result()))
        appendLines(*lines);
}

quelt::Result OpeningEntryWindow::writeVoucher(quelt::Voucher &voucher, const quelt::ShownVoucher &shown)
{
    return quelt::saveOpening(db(), voucher, shown);
}

QString OpeningEntryWindow::lockedRefusal() const
{
    return quelt::kOpeningLocked; // "開帳" of another clerk meanwhile
}

VoucherEditorWindow::Offers OpeningEntryWindow::offers() const
{
    // Printing is offered on top of whatever the base window offers.
    Offers o = FixedVoucherWindow::offers();
    o.print = true;
    return o;
}

void OpeningEntryWindow::postOpening()
{
    // Only what is stored is posted: edits waiting on screen are saved first.
    if (hasUnsavedChanges()) {
        quelt::dataError(QStringLiteral("尚未存檔，請先存檔再開帳！"));
        return;
    }
    // Success and refusal alike go through dataError, and the voucher is re-read either way.
    quelt::dataError(quelt::postOpening(db(), main_comp));
    showVoucher(); // posted, or as another clerk left it
}

void OpeningEntryWindow::unlock()
{
    // A refused unlock, such as a voucher already unlocked by someone else, still ends with the
    // stored state shown.
    quelt::dataError(quelt::unlockOpening(db(), main_comp));
    showVoucher();
}

void OpeningEntryWindow::print()
{
    // An unsaved voucher or a missing layout file ends the print silently, with no message.
    const QString layout = QDir(main_app_path).filePath(QStringLiteral("rep/fincno-1.frf"));
    if (!isStored() || !QFileInfo::exists(layout))
        return;
    if (!m_report.loadLayout(layout)) {
        quelt::dataError(QStringLiteral("報表格式讀取失敗!"));
        return;
    }
    // The company row is re-read on each print, so the preview shows its current data for
    // main_comp.
    m_company.close();
    m_company.setSql(QStringLiteral("select * from company where comp_name = ?"));
    m_company.setParams({main_comp});
    if (!m_company.open()) {
        quelt::dataError(m_company.lastError());
        return;
    }
    // Sources are cleared first so that a second print does not add the three datasets again;
    // their names are the ones the layout reads.
    m_report.clearSources();
    m_report.addDataset(QStringLiteral("frDBDataSet1"), &header());
    m_report.addDataset(QStringLiteral("frDBDataSet2"), &lines());
    m_report.addDataset(QStringLiteral("frDBDataSet3"), &m_company);
    m_report.showPreview(this);
}

void OpeningEntryWindow::updateOwnActions()
{
    FixedVoucherWindow::updateOwnActions();
    // Until the constructor has made the buttons, only the base window's actions are updated.
    if (!m_postButton)
        return;
    const bool locked = isLocked();
    // Browse means the header is open and not being edited or inserted, which matches the
    // unsaved-changes refusal in postOpening.
    const bool browsing = header().isActive() && header().state() == qdb::DatasetState::Browse;
    // Posting needs an unlocked voucher; unlocking needs a locked one; while locked, neither the
    // chart load nor the date can change.
    m_postButton->setEnabled(!locked && browsing);
    m_unlockButton->setEnabled(locked);
    m_loadChartButton->setEnabled(!locked);
    m_dateField->setEnabled(!locked);
}
