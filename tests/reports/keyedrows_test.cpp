// Keyed print sources: the rows of the key asked for in their order, none
// for a key not held, a made row for a key another source holds, and the
// rows of a detail following the row its master moves to.

#include <gtest/gtest.h>

#include "reports/keyedrows.h"

using namespace quelt;

namespace {

const QStringList kKeys = {QStringLiteral("P01"), QStringLiteral("P09")};

/// The shown rows' fields `fields`, each row joined by "|".
QString shown(const KeyedRows &rows, const QStringList &fields)
{
    QStringList texts;
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList values;
        for (const QString &field : fields)
            values << rows.value(row, rows.fieldIndex(field)).toString();
        texts << values.join(u'|');
    }
    return texts.join(u'/');
}

} // namespace

TEST(KeyedRows, ShowsTheRowsOfTheKeyAndMakesARowForAKeyOfAnother)
{
    // Lines ordered by key (an account under two counterparts, one
    // counterpart twice); openings of one key only.
    auto lines = std::make_shared<KeyedRows>(
        QStringList{QStringLiteral("p01"), QStringLiteral("P03"), QStringLiteral("P09")}, kKeys,
        std::vector<QVariantList>{{"1142", "2024/01/02", "C1"},
                                  {"1142", "2024/01/05", "C1"},
                                  {"1142", "2024/01/03", "C2"},
                                  {"2144", "2024/01/04", "C1"}});
    KeyedRows openings(QStringList{QStringLiteral("P01"), QStringLiteral("P06"), QStringLiteral("P09")}, kKeys,
                       std::vector<QVariantList>{{"1142", "700", "C2"}, {"9999", "5", "C9"}});
    openings.rowForEachKeyOf(lines, QStringLiteral("0"));
    const QStringList lineFields = {QStringLiteral("P01"), QStringLiteral("P03"), QStringLiteral("P09")};
    const QStringList openingFields = {QStringLiteral("P01"), QStringLiteral("P06"), QStringLiteral("P09")};
    struct Case {
        QVariantList key;
        const char *lines, *opening;
    } cases[] = {
        {{"1142", "C1"}, "1142|2024/01/02|C1/1142|2024/01/05|C1", "1142|0|C1"},
        {{"1142", "C2"}, "1142|2024/01/03|C2", "1142|700|C2"},
        {{"2144", "C1"}, "2144|2024/01/04|C1", "2144|0|C1"},
        {{"9999", "C9"}, "", "9999|5|C9"}, // an opening without lines still shows when asked
        {{"3000", "C1"}, "", ""},
        {{"1142", ""}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key.value(0).toString().toStdString() + " " + c.key.value(1).toString().toStdString());
        lines->show(c.key);
        openings.show(c.key);
        EXPECT_EQ(shown(*lines, lineFields).toStdString(), c.lines);
        EXPECT_EQ(shown(openings, openingFields).toStdString(), c.opening);
    }
}

TEST(KeyedRows, AMasterWithoutKeysShowsAllItsRowsAndMovingShowsTheDetailsOfTheRow)
{
    auto products =
        std::make_shared<KeyedRows>(QStringList{QStringLiteral("P01"), QStringLiteral("P04")}, QStringList{},
                                    std::vector<QVariantList>{{"A001", "10"}, {"B001", "0"}, {"C001", "0"}});
    auto lines = std::make_shared<KeyedRows>(QStringList{QStringLiteral("p01"), QStringLiteral("P05")},
                                             QStringList{QStringLiteral("P01")},
                                             std::vector<QVariantList>{{"A001", "S1"}, {"A001", "P2"}, {"B001", "S2"}});
    products->addDetail(lines);
    products->show({});
    EXPECT_EQ(shown(*products, {QStringLiteral("P01")}), QStringLiteral("A001/B001/C001"));
    const struct {
        int row;
        const char *lines;
    } cases[] = {{0, "S1/P2"}, {1, "S2"}, {2, ""}, {0, "S1/P2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        products->moveTo(c.row);
        EXPECT_EQ(shown(*lines, {QStringLiteral("P05")}), QString::fromUtf8(c.lines));
    }
}
