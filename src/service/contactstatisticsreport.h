#pragma once

// "洽談統計" (Name "cushis", C01): the talks of the company's customers or
// suppliers by period, talk kind, party range and classification; one
// label or SMS per talk, the SMS carrying the talk's text.

#include "service/partyhandoverreport.h"

class ContactStatisticsReport final : public PartyHandOverReport {
public:
    explicit ContactStatisticsReport(QWidget *owner = nullptr);
};
