// The consignment count window offscreen, for both Names: a new sheet,
// the party through the picker with its previous count, load-all and its
// refusal, the save, and review locking save, delete and load.

#include <QPushButton>

#include <gtest/gtest.h>

#include "lookups/documentsearchdialog.h"
#include "master/datefield.h"
#include "master/partypicker.h"
#include "platform/ui/dbcontrols.h"
#include "platform/db/dataset.h"
#include "shell/recordtoolbar.h"
#include "stock/consignmentcountwindow.h"
#include "support/pickerinput.h"
#include "support/sessiontest.h"
#include "support/typing.h"

namespace {

const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");

} // namespace

class ConsignmentCountWindowTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        logIn(kComp, kStore);
        ASSERT_TRUE(qtest::Warehouse(kStore).store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A001"))
                        .name(QStringLiteral("襯衫"))
                        .listPrice(100)
                        .cost(60)
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Product(QStringLiteral("A002"))
                        .name(QStringLiteral("長褲"))
                        .listPrice(200)
                        .cost(120)
                        .store(db(), kComp));
        ASSERT_TRUE(qtest::Party::customer(QStringLiteral("C001")).fullName(QStringLiteral("甲客")).store(db(), kComp));
        ASSERT_TRUE(qtest::Party::supplier(QStringLiteral("S001")).fullName(QStringLiteral("甲廠")).store(db(), kComp));
    }
};

TEST_P(ConsignmentCountWindowTest, ASheetIsCountedSavedAndReviewed)
{
    struct Case {
        const char *word, *placed, *party, *q2Title;
    } cases[] = {
        {"寄賣盤點", "寄賣", "C001", "本期寄賣"},
        {"託售盤點", "託售", "S001", "本期託售"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        const QString party = QString::fromUtf8(c.party);
        ASSERT_TRUE(qtest::Document(QString::fromUtf8(c.placed), party + QStringLiteral("1130501001"))
                        .date(QStringLiteral("2024/05/01"))
                        .party(party)
                        .line(qtest::Line(QStringLiteral("A001"), 5, 90))
                        .store(db(), kComp));
        main_stock_type = QString::fromUtf8(c.word);
        ConsignmentCountWindow window;
        EXPECT_EQ(window.lineGrid()->gridColumn(7).title, QString::fromUtf8(c.q2Title));
        // No sheet of the kind yet: a new one, numbered by today.
        ASSERT_TRUE(window.sheet().isNew());
        EXPECT_EQ(window.sheet().number(), QStringLiteral("R1130517001"));
        window.loadAllButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("客戶編號不可以為空!"));

        script->onModal([&](QDialog &d) {
            auto &picker = static_cast<PartyPicker &>(d);
            EXPECT_TRUE(picker.resultList().locate(QStringLiteral("cus_no"), {party}));
            picker.choose();
            return 0;
        });
        window.partyButton()->click();
        qdb::Dataset &header = window.sheet().header();
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_ip")).asString(), party);
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_date1")).asString(), QStringLiteral("0001/01/01"));

        // A count date typed before the previous count takes the previous
        // count's, and the new sheet its number.
        header.edit();
        header.fieldByName(QStringLiteral("stock_date1")).setValue(QStringLiteral("2024/05/10"));
        qtest::typeInto(window.dateField()->edit(), QStringLiteral("20240502"));
        ASSERT_TRUE(window.dateField()->commit());
        EXPECT_EQ(header.fieldByName(QStringLiteral("stock_date")).asString(), QStringLiteral("2024/05/10"));
        EXPECT_EQ(window.sheet().number(), QStringLiteral("R1130510001"));
        header.fieldByName(QStringLiteral("stock_date1")).setValue(QStringLiteral("0001/01/01"));
        qtest::typeInto(window.dateField()->edit(), QStringLiteral("20240517"));
        ASSERT_TRUE(window.dateField()->commit());

        window.loadAllButton()->click();
        ASSERT_EQ(window.sheet().lines().recordCount(), 1);
        EXPECT_DOUBLE_EQ(window.sheet().lines().fieldByName(QStringLiteral("item_q4")).asDouble(), 5);
        window.loadAllButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("已有產品不可以再載入!"));

        // Picked: A001 is on the sheet already, A002 held by nobody comes once at cost.
        qtest::chooseProducts(*script, window.pickProductsButton(), {1, 2});
        ASSERT_EQ(window.sheet().lines().recordCount(), 2);
        window.sheet().lines().last();
        EXPECT_EQ(window.sheet().lines().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A002"));
        EXPECT_DOUBLE_EQ(window.sheet().lines().fieldByName(QStringLiteral("item_p")).asDouble(), 120);

        ASSERT_TRUE(window.toolbar()->saveButton()->isEnabled());
        window.toolbar()->saveButton()->click();
        EXPECT_FALSE(window.sheet().isNew());
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item2 where stock_type = ? and stock_no = ?"),
                        {main_stock_type, QStringLiteral("R1130517001")}),
                  2);

        ASSERT_TRUE(window.toolbar()->approveButton()->isEnabled());
        window.toolbar()->approveButton()->click();
        EXPECT_TRUE(window.sheet().isReviewed());
        EXPECT_FALSE(window.toolbar()->saveButton()->isEnabled());
        EXPECT_FALSE(window.toolbar()->deleteButton()->isEnabled());
        EXPECT_FALSE(window.loadAllButton()->isEnabled());
        EXPECT_TRUE(window.toolbar()->withdrawButton()->isEnabled());

        // A new sheet given up; the saved one found through the search.
        window.toolbar()->addButton()->click();
        ASSERT_TRUE(window.sheet().isNew());
        EXPECT_FALSE(window.numberSearchButton()->isEnabled());
        window.toolbar()->cancelButton()->click();
        ASSERT_FALSE(window.sheet().isNew());
        script->onModal([](QDialog &d) {
            auto &search = static_cast<DocumentSearchDialog &>(d);
            EXPECT_TRUE(search.documents().locate(QStringLiteral("stock_no"), {QStringLiteral("R1130517001")}));
            search.pickCurrent();
            return 0;
        });
        window.numberSearchButton()->click();
        EXPECT_EQ(window.sheet().number(), QStringLiteral("R1130517001"));
        EXPECT_EQ(window.sheet().lines().recordCount(), 2);
    }
}

QUELT_INSTANTIATE_ENGINES(ConsignmentCountWindowTest);
