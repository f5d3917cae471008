// The asset and slip lookups: the company's rows, keywords taken literally
// (numbers as the slip list shows them), a choice handed back, "離開"
// handing back nothing.

#include <gtest/gtest.h>

#include "assetfixture.h"
#include "assets/assetpicker.h"
#include "assets/depreciationrunwindow.h"
#include "assets/depreciationslippicker.h"
#include "common/globals.h"
#include "support/dialogscript.h"
#include "support/testdb.h"

namespace {

// The asset fixture, plus a helper that writes depreciation slips.
class AssetLookupTest : public AssetTest {
protected:
    // Writes one for_brlist row. The period text goes into both brlist_data and brlist_data1.
    // Style is 月攤提 and for_count1 is 1. The company defaults to kComp.
    void storeSlip(const QString &number, const QString &date, const QString &first, double count, double total,
                   const QString &comp = kComp)
    {
        exec(QStringLiteral("insert into for_brlist (comp, brlist_no, brlist_data2, brlist_data, brlist_data1, "
                            "for_count, for_brsum, for_style, for_count1) values (?, ?, ?, ?, ?, ?, ?, '月攤提', 1)"),
             {comp, number, date, first, first, count, total});
    }
};

TEST_P(AssetLookupTest, AssetsOfTheCompanyByAnyOfTheirWords)
{
    // A2 is found by its custodian and A1 by its state. B1 has the same custodian in kOtherComp
    // and must never be listed.
    ASSERT_TRUE(Asset(QStringLiteral("A2")).set(QStringLiteral("for_care"), QStringLiteral("王小明")).store(db()));
    ASSERT_TRUE(Asset(QStringLiteral("A1")).set(QStringLiteral("for_state"), QStringLiteral("閒置")).store(db()));
    ASSERT_TRUE(
        Asset(QStringLiteral("B1")).set(QStringLiteral("for_care"), QStringLiteral("王小明")).store(db(), kOtherComp));
    AssetPicker picker;
    EXPECT_EQ(qtest::valuesOf(picker.resultList(), "for_no"), (QStringList{"A1", "A2"}));
    // The list is read-only, so a row can only be chosen, not edited.
    EXPECT_TRUE(picker.listGrid()->isReadOnly());
    const struct {
        const char *keyword;
        QStringList found;
    } searches[] = {{"小明", {"A2"}}, {"閒置", {"A1"}}, {"_", {}}, {"", {"A1", "A2"}}};
    for (const auto &s : searches) {
        SCOPED_TRACE(s.keyword);
        picker.search(QString::fromUtf8(s.keyword));
        EXPECT_EQ(qtest::valuesOf(picker.resultList(), "for_no"), s.found);
    }

    // Moves to the last result, A2, and chooses it. pick returns the chosen row's number,
    // custodian and cost.
    qtest::onDialog<AssetPicker>(*script, [](AssetPicker &p) {
        p.resultList().last();
        p.chooseButton()->click();
        return 0;
    });
    const auto picked = AssetPicker::pick(nullptr);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->number, QStringLiteral("A2"));
    EXPECT_EQ(picked->custodian, QStringLiteral("王小明"));
    EXPECT_EQ(picked->cost, 130000);
    qtest::onDialog<AssetPicker>(*script, [](AssetPicker &p) {
        p.leaveButton()->click();
        return 0;
    });
    // Leaving hands back an empty optional.
    EXPECT_FALSE(AssetPicker::pick(nullptr).has_value());
}

TEST_P(AssetLookupTest, SlipsByTheirTextsAndNumbersAlikeOnBothEngines)
{
    storeSlip(QStringLiteral("B981101"), QStringLiteral("2009/11/05"), QStringLiteral("2009/11"), 12, 9996);
    storeSlip(QStringLiteral("B981201"), QStringLiteral("2009/12/03"), QStringLiteral("2009/12"), 3, 2499);
    storeSlip(QStringLiteral("B981101"), QStringLiteral("2009/11/05"), QStringLiteral("2009/11"), 1, 833, kOtherComp);
    DepreciationSlipPicker picker;
    // The other company's B981101 is not listed, so the number shows once.
    EXPECT_EQ(qtest::valuesOf(picker.resultList(), "brlist_no"), (QStringList{"B981101", "B981201"}));
    const struct {
        const char *keyword;
        QStringList found;
    } searches[] = {{"2009/11", {"B981101"}},
                    {"12", {"B981101", "B981201"}},
                    {"2499", {"B981201"}},
                    {"9996", {"B981101"}},
                    {".0", {}},
                    {"833", {}}};
    for (const auto &s : searches) {
        SCOPED_TRACE(s.keyword);
        picker.search(QString::fromUtf8(s.keyword));
        EXPECT_EQ(qtest::valuesOf(picker.resultList(), "brlist_no"), s.found);
    }

    // The run window's "瀏覽" goes to the slip chosen.
    DepreciationRunWindow w;
    // The run window starts on B981201.
    ASSERT_EQ(w.slips().fieldByName(QStringLiteral("brlist_no")).asString(), QStringLiteral("B981201"));
    qtest::onDialog<DepreciationSlipPicker>(*script, [](DepreciationSlipPicker &p) {
        p.search(QStringLiteral("2009/11"));
        // Double-clicking a row chooses it, just as the choose button does.
        p.listGrid()->onDoubleClicked();
        return 0;
    });
    w.browseButton()->click();
    EXPECT_EQ(w.slips().fieldByName(QStringLiteral("brlist_no")).asString(), QStringLiteral("B981101"));
    qtest::onDialog<DepreciationSlipPicker>(*script, [](DepreciationSlipPicker &p) {
        p.leaveButton()->click();
        return 0;
    });
    // Leaving the picker keeps the slip chosen last, B981101.
    w.browseButton()->click();
    EXPECT_EQ(w.slips().fieldByName(QStringLiteral("brlist_no")).asString(), QStringLiteral("B981101"));
}

} // namespace

QUELT_INSTANTIATE_ENGINES(AssetLookupTest);
