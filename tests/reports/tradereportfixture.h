#pragma once

// The report fixture with trade documents around the fixed today
// 2024/05/17 for the document, line and party reports: salespersons whose
// names sort otherwise by stroke count than by code point, customers, a
// supplier numbered with a leading zero, sales, returns, purchases and
// their returns in NT$ and US$, one document whose lines carry other
// copies of the header's date, party, warehouse and currency, and a sale
// and a return that share a number.

#include <initializer_list>
#include <utility>

#include "reportfixture.h"

class TradeReportTest : public ReportTest {
protected:
    void SetUp() override;

    /// A run's input as the panel gives it: kind "銷貨", the period
    /// 2024/05/01 to 2024/05/17 and NT$, with `texts` (by variable) in
    /// place; dates, warehouse and product range reach the filter too.
    static quelt::ReportInput input(std::initializer_list<std::pair<const char *, QString>> texts = {});
    /// The layouts of rep/ the windows here print.
    void copyLayouts();
};

/// Users, by name: "測試員" (tester), "王小明", "李大華", "張三".
inline const QString kWang = QStringLiteral("王小明");
inline const QString kLi = QStringLiteral("李大華");
inline const QString kZhang = QStringLiteral("張三");
