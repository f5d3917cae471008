/*
 * Sets up the report frame that the party queries share. fillPartyLists fills the kind box and the
 * list filters once. The constructor renames the query and export buttons and adds a label button
 * and an SMS button, both disabled until resultShown runs after a search. Each hand-over reads the
 * rows currently listed and maps them through m_fields into customer labels or SMS recipients.
 * Both do nothing while there are no rows.
 */
#include "service/partyhandoverreport.h"

#include <QComboBox>

#include "platform/ui/messages.h"
#include "printing/customerlabeldialog.h"
#include "service/marketinglists.h"
#include "service/smswizard.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"

void fillPartyLists(ReportWindow &window)
{
    // The list filters' variables are the kinds of their code lists.
    for (const quelt::ReportFilter &f : window.definition().filters) {
        auto *box = qobject_cast<QComboBox *>(window.filterControl(f.variable));
        // Controls that are not combo boxes are skipped, and so are filters whose role is not
        // Listed. A variable with no control gives a null from qobject_cast and is skipped too.
        if (!box || f.role != quelt::FilterRole::Listed)
            continue;
        if (f.variable == QLatin1String("type")) {
            box->addItems({QStringLiteral("客戶"), QStringLiteral("廠商")});
            // Index 0 selects "客戶", so a fresh window starts on customers rather than on both
            // kinds.
            box->setCurrentIndex(0);
        } else {
            box->addItems(quelt::categoryNames(mainDb(), f.variable));
            // The other code lists start with no entry chosen and with blank text, so the box
            // shows nothing until the clerk picks.
            box->setCurrentIndex(-1);
            box->setCurrentText(QString());
        }
    }
}

PartyHandOverReport::PartyHandOverReport(quelt::ReportDefinition definition, quelt::HandOverFields fields,
                                         QWidget *owner)
    : ReportWindow(std::move(definition), owner), m_fields(std::move(fields))
{
    fillPartyLists(*this);
    // These two windows search and export in their own words.
    queryButton()->setText(QStringLiteral("開始搜尋"));
    workbookButton()->setText(QStringLiteral("匯出到 EXCEL"));
    m_labelButton = new QPushButton(QStringLiteral("列印標籤"), client());
    m_smsButton = new QPushButton(QStringLiteral("發送簡訊"), client());
    // Both buttons stay disabled until resultShown, because there are no rows to hand over before
    // the first search.
    m_labelButton->setEnabled(false);
    m_smsButton->setEnabled(false);
    actionRow()->addWidget(m_labelButton);
    actionRow()->addWidget(m_smsButton);
    connect(m_labelButton, &QPushButton::clicked, this, [this] { printLabels(); });
    connect(m_smsButton, &QPushButton::clicked, this, [this] { sendSms(); });
}

void PartyHandOverReport::resultShown()
{
    m_labelButton->setEnabled(true);
    m_smsButton->setEnabled(true);
}

void PartyHandOverReport::printLabels()
{
    // A null rows() means no result has been shown yet, so no dialog opens.
    if (!rows())
        return;
    CustomerLabelDialog dialog(this);
    dialog.addParties(quelt::labelParties(*rows(), m_fields));
    qui::execModal(dialog);
    // Once the modal dialog closes, the window bar is refreshed, but only when a main window
    // exists.
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

void PartyHandOverReport::sendSms()
{
    if (!rows())
        return;
    // The recipients are handed over before the wizard opens. If the hand-over fails, its message
    // is shown and the wizard never opens.
    if (const quelt::Result handed = quelt::sms::handOver(mainDb(), quelt::smsRecipients(*rows(), m_fields)); !handed) {
        qui::showDataError(handed.message());
        return;
    }
    SmsWizard wizard(this);
    qui::execModal(wizard);
}
