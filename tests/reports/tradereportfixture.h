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
#include <vector>

#include "reportfixture.h"

class ReportWindow;

class TradeReportTest : public ReportTest {
protected:
    void SetUp() override;

    /// A run's input as the panel gives it: kind "銷貨", the period
    /// 2024/05/01 to 2024/05/17 and NT$, with `texts` (by variable) in
    /// place; dates, warehouse and product range reach the filter too.
    static quelt::ReportInput input(std::initializer_list<std::pair<const char *, QString>> texts = {});
    /// The layouts of rep/ the windows here print.
    void copyLayouts();
    /// Clicks "查詢" and answers "是否要列印?" with Yes: the text of every
    /// page of the one preview expected.
    QString queryAndPrint(ReportWindow &w);
    /// Each of `expected` found in `text` after the one before it.
    static void expectInOrder(const QString &text, const std::vector<const char *> &expected);
    /// The lines of the window's comma-separated export, read as Big5.
    static QList<QStringList> csvRows(const ReportWindow &w);
};

/// Users, by name: "測試員" (tester), "王小明", "李大華", "張三".
inline const QString kWang = QStringLiteral("王小明");
inline const QString kLi = QStringLiteral("李大華");
inline const QString kZhang = QStringLiteral("張三");
