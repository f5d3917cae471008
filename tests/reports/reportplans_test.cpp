// The stock and trade reports' statements that sum or list a range of lines
// are planned for the values of each run: on a PostgreSQL session none of
// them stays prepared, where from its sixth run one plan made for any
// values would serve every range.

#include "tradereportfixture.h"

#include "reports/batchstockreport.h"
#include "reports/consignmentcountreport.h"
#include "reports/consignmentreturnstatisticsreport.h"
#include "reports/openordersreport.h"
#include "reports/serialqueryreport.h"
#include "reports/stockledgerreport.h"
#include "reports/stockonhandreport.h"
#include "reports/variantmovementreport.h"
#include "reports/yearlystatisticsreport.h"

class ReportPlansTest : public TradeReportTest {};

TEST_P(ReportPlansTest, RangeStatementsArePlannedForTheValuesOfEachRun)
{
    if (db().engine() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file's planner takes each run's values itself";
    const QString consigned = QStringLiteral("寄賣");
    struct Case {
        const char *name;
        quelt::ReportDefinition definition;
        quelt::ReportInput in;
    };
    const Case cases[] = {
        {"stock on hand", quelt::stockOnHandDefinition(), input()},
        {"stock distribution", quelt::stockDistributionDefinition(), input()},
        {"batch stock", quelt::batchStockDefinition(), input()},
        {"stock ledger", quelt::stockLedgerDefinition(), input({{"item1", QStringLiteral("A")}})},
        {"colour and size movements", quelt::colourSizeMovementDefinition(),
         input({{"itemno", QStringLiteral("A001")}})},
        {"batch movements", quelt::batchMovementDefinition(), input({{"itemno", QStringLiteral("A001")}})},
        {"serials in stock", quelt::serialQueryDefinition(), input({{"itemno", QStringLiteral("A001")}})},
        {"a serial's history", quelt::serialQueryDefinition(),
         input({{"mode", QStringLiteral("history")}, {"itemno", QStringLiteral("A001")}})},
        {"open customer orders", quelt::openOrdersDefinition(QStringLiteral("訂購")), input()},
        {"yearly statistics", quelt::yearlyStatisticsDefinition(), input({{"date1", QStringLiteral("2023/06/01")}})},
        {"consignment count", quelt::consignmentCountDefinition(consigned), input()},
        {"consignment return statistics", quelt::consignmentReturnStatisticsDefinition(consigned), input()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::ReportResult result = run(c.definition, c.in);
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        if (c.definition.beforePrint) {
            const quelt::Result written = c.definition.beforePrint(db(), c.in);
            ASSERT_TRUE(written.ok()) << written.message().toStdString();
        }
        EXPECT_EQ(qtest::keptStatementsReading(
                      db(), {QStringLiteral("stock_item"), QStringLiteral("stock_m"), QStringLiteral("stock_itemsn")}),
                  std::vector<std::string>());
    }
}

QUELT_INSTANTIATE_ENGINES(ReportPlansTest);
