// A new database holds the first company's chart: the accounts the system
// names, every account in the tree (its class row there, a detail account
// under its parent), system codes equal to the class codes, and the contra
// accounts marked.

#include "ledger/chartrules.h"
#include "ledgerfixture.h"

#include <functional>

namespace {

const QString kFirst = QStringLiteral("範例公司");

} // namespace

class DeliveredChartTest : public LedgerTest {};

TEST_P(DeliveredChartTest, TheFirstCompanyHasItsChart)
{
    const QStringList named = {"1101 庫存現金", "1141 應收票據", "1256 暫付款",  "2141 應付票據",
                               "2251 暫收款",   "3211 累計盈虧", "3229 本期損益"};
    const QStringList all =
        column(QStringLiteral("select acct_4 || ' ' || acct_CN from acct where comp = ? order by acct_4"), {kFirst});
    for (const QString &account : named)
        EXPECT_TRUE(all.contains(account)) << account.toStdString();

    // Every account sits in the tree, a detail account under its parent.
    quelt::ChartNode tree;
    ASSERT_TRUE(quelt::readAccountTree(db(), kFirst, tree));
    QStringList inTree;
    std::function<void(const quelt::ChartNode &, const QString &)> walk = [&](const quelt::ChartNode &node,
                                                                              const QString &above) {
        if (node.code.size() >= 4) {
            inTree << node.code;
            if (node.code.size() == 7) {
                EXPECT_EQ(above, node.code.left(4)) << node.code.toStdString();
            }
        }
        for (const quelt::ChartNode &child : node.children)
            walk(child, node.code);
    };
    walk(tree, QString());
    inTree.sort();
    EXPECT_EQ(inTree, column(QStringLiteral("select acct_4 from acct where comp = ? order by acct_4"), {kFirst}));

    EXPECT_EQ(column(QStringLiteral("select acc_2 from acc_type where comp = ? and length(acc_2) = 1 order by acc_2"),
                     {kFirst}),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from acc_type where comp = ? and (acc_sys <> acc_2 "
                                   "or acc_1 <> substr(acc_2, 1, 1))"),
                    {kFirst}),
              0);
    EXPECT_EQ(column(QStringLiteral("select acc_sys from acc_type where comp = ? and acc_CN = '保留盈餘'"), {kFirst}),
              QStringList{"32"});
    const QStringList contra =
        column(QStringLiteral("select acct_4 from acct where comp = ? and acct_rep = '是' order by acct_4"), {kFirst});
    for (const char *code : {"1144", "1432", "4171", "5123"})
        EXPECT_TRUE(contra.contains(QString::fromUtf8(code))) << code;
}

QUELT_INSTANTIATE_ENGINES(DeliveredChartTest);
