#pragma once

// What the customer query and the contact statistics share on the report
// frame: the party kind box ("客戶", "廠商", or blank for both) and the code
// lists of their list filters, and the hand-over of the listed rows to the
// customer labels ("列印標籤") and the SMS wizard ("發送簡訊"), both offered
// from the first search on.

#include <QPushButton>

#include "reports/reportwindow.h"
#include "service/customerqueries.h"

/// Fills the party kind box ("客戶" chosen, "廠商") and each list filter
/// with the code list of its variable's kind (blank chosen).
void fillPartyLists(ReportWindow &window);

class PartyHandOverReport : public ReportWindow {
public:
    QPushButton *labelButton() const { return m_labelButton; }
    QPushButton *smsButton() const { return m_smsButton; }

    /// "列印標籤": one label per listed row in the customer label dialog.
    void printLabels();
    /// "發送簡訊": the listed rows with a mobile, handed to the SMS wizard.
    void sendSms();

protected:
    PartyHandOverReport(quelt::ReportDefinition definition, quelt::HandOverFields fields, QWidget *owner);
    void resultShown() override;

private:
    quelt::HandOverFields m_fields;
    QPushButton *m_labelButton;
    QPushButton *m_smsButton;
};
