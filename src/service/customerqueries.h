#pragma once

// The customer query ("chislist", "客戶查詢"), the contact statistics
// ("cushis", "洽談統計") and the word mail merge's party list ("custoword")
// as report definitions, and what their rows hand to
// the customer labels and the SMS wizard. Typed filters are bound: a text
// filter matches anywhere as typed ("%" and "_" literally), a list filter
// exactly; "對象別" "客戶" or "廠商" chooses the party kind and a blank one
// lists both.

#include <QList>

#include "master/pickedrows.h"
#include "reports/reportdefinition.h"
#include "service/smsgateway.h"

namespace quelt {

/// Filters "type" (對象別), "att", "birth", "name", "addr" (texts) and
/// "ctype", "area", "biz", "source" (lists); the company's parties in
/// `custom`, 14 columns, exported to 客戶資料.xls with "G:H" as text.
ReportDefinition customerQueryDefinition();
/// Filters "type", "talk", "ctype", "area", "biz", "source" (lists),
/// "date1", "date2" (blank: open) and "cus1", "cus2" (party numbers in
/// byte order, picked among the parties of "type"); the talks of
/// `cushis` whose party exists in the company, 12 columns under Chinese
/// names, exported to 洽談紀錄.xls with "A:B" as text.
ReportDefinition contactStatisticsDefinition();

/// The word mail merge's parties ("custoword"): filters "type" (對象別),
/// "ctype", "area", "biz", "source" (lists), "date1", "date2" (the date
/// a party was entered; blank: open) and "cus1", "cus2" (party numbers);
/// the company's parties in `custom` by kind and number, no exports and
/// no layout.
ReportDefinition mailMergeDefinition();

/// The fields of a list row that a hand-over reads.
struct HandOverFields {
    QString number, labelName, contact, address, labelPhone; ///< label rows P01..P05
    QString smsName, mobile, smsText;                        ///< SMS rows P00, P01, P04 (text empty: none)
};
HandOverFields customerQueryFields();
HandOverFields contactStatisticsFields();

/// One label per row, in list order.
QList<PickedParty> labelParties(const qdb::Dataset &rows, const HandOverFields &fields);
/// One message per row with a mobile, in list order.
QList<sms::Message> smsRecipients(const qdb::Dataset &rows, const HandOverFields &fields);

} // namespace quelt
