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
#include "support/reportplans.h"

class ReportPlansTest : public TradeReportTest {};

TEST_P(ReportPlansTest, RangeStatementsArePlannedForTheValuesOfEachRun)
{
    if (db().engine() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the embedded file's planner takes each run's values itself";
    const QString consigned = QStringLiteral("寄賣");
    const QString product = QStringLiteral("A001");
    qtest::expectRangesPlannedForTheirValues(
        db(),
        {{"stock on hand", quelt::stockOnHandDefinition(), input()},
         {"stock distribution", quelt::stockDistributionDefinition(), input()},
         {"batch stock", quelt::batchStockDefinition(), input()},
         {"stock ledger", quelt::stockLedgerDefinition(), input({{"item1", QStringLiteral("A")}})},
         {"colour and size movements", quelt::colourSizeMovementDefinition(), input({{"itemno", product}})},
         {"batch movements", quelt::batchMovementDefinition(), input({{"itemno", product}})},
         {"serials in stock", quelt::serialQueryDefinition(), input({{"itemno", product}})},
         {"a serial's history", quelt::serialQueryDefinition(),
          input({{"mode", QStringLiteral("history")}, {"itemno", product}})},
         {"open customer orders", quelt::openOrdersDefinition(QStringLiteral("訂購")), input()},
         {"yearly statistics", quelt::yearlyStatisticsDefinition(), input({{"date1", QStringLiteral("2023/06/01")}})},
         {"consignment count", quelt::consignmentCountDefinition(consigned), input()},
         {"consignment return statistics", quelt::consignmentReturnStatisticsDefinition(consigned), input()}},
        {QStringLiteral("stock_item"), QStringLiteral("stock_m"), QStringLiteral("stock_itemsn")});
}

QUELT_INSTANTIATE_ENGINES(ReportPlansTest);
