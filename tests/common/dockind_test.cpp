/*
 * Checks the document kind table: which program codes count as trade and sale kinds, the lookups
 * by word, program code and form name, and the captions. The second test checks which form a
 * window opens when it is handed a kind, and which kinds set cost. Lookups that find nothing
 * return nullptr.
 */
#include <gtest/gtest.h>

#include "common/dockind.h"

using namespace quelt;

TEST(DocKind, TradeKindsAndLookups)
{
    // Exactly D01, D02, D03, D04 and D07 are trade kinds, and only D01 and D02 are sale kinds.
    for (const DocKind &k : docKinds()) {
        SCOPED_TRACE(k.word.toStdString());
        const bool trade = k.progCode == QLatin1String("D01") || k.progCode == QLatin1String("D02")
                           || k.progCode == QLatin1String("D03") || k.progCode == QLatin1String("D04")
                           || k.progCode == QLatin1String("D07");
        EXPECT_EQ(k.isTradeKind(), trade);
        EXPECT_EQ(k.isSaleKind(), k.progCode == QLatin1String("D01") || k.progCode == QLatin1String("D02"));
    }
    EXPECT_EQ(findDocKind(QStringLiteral("寄賣盤點")), nullptr);
    EXPECT_EQ(findDocKind(QString()), nullptr);
    // Asserted first, since the lines below dereference this result.
    ASSERT_NE(findDocKindByProgram(QStringLiteral("D07")), nullptr);
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("D07"))->word, QStringLiteral("進貨"));
    // Program D07 carries the word 進貨 but its form is stock_5, while the purchase kind looks up to
    // stock_3.
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("D07"))->formName, QStringLiteral("stock_5"));
    EXPECT_EQ(findDocKind(kind::purchase)->formName, QStringLiteral("stock_3"));
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("D02"))->word, QStringLiteral("銷貨退回"));
    // The production order under the code its menu item and print item check.
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("P03"))->word, QStringLiteral("製令"));
    // Its editor is the manufacturing one, made for a department.
    const DocKind *production = findDocKind(kind::productionOrder);
    EXPECT_EQ(production->formName, QStringLiteral("indus_3"));
    EXPECT_TRUE(production->isManufacturingKind());
    EXPECT_TRUE(production->productionDepartment && production->singlePrecision && !production->partyHistory);
    EXPECT_EQ(production->partyType, QStringLiteral("C"));
    // A lookup by form name returns the very same entry, so pointers can be compared.
    EXPECT_EQ(findDocKindByName(QStringLiteral("indus_3")), production);
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("P04"))->word, QStringLiteral("進料"));
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("X99")), nullptr);
    // 進退單 is only a caption, so a lookup by word finds nothing.
    EXPECT_EQ(findDocKind(QStringLiteral("進退單")), nullptr);
    const std::pair<QString, const char *> captions[] = {
        {kind::sale, "銷貨單"},
        {kind::saleReturn, "銷退單"},
        {kind::purchase, "進貨單"},
        {kind::purchaseReturn, "進退單"},
    };
    for (const auto &[word, caption] : captions)
        EXPECT_EQ(findDocKind(word)->caption, QString::fromUtf8(caption));
}

TEST(DocKind, WindowsTakeTheirFamilysHandedOverKind)
{
    struct Case {
        const char *name, *handedOver, *shown;
    };
    // A handed-over kind counts only if it belongs to the window's family. 提案 turns order into
    // order_5 and 託工 turns indus into indus_2, while 銷貨 leaves order_2 and 訂購 leaves indus_2 as
    // they are.
    const Case cases[] = {
        {"stock", "進貨退回", "stock_4"}, // the sale window shows the kind handed over
        {"stock_3", "", "stock_3"},       // nothing handed over: the Name's own
        {"stock", "報價", "stock"},       // another family's kind is no trade kind
        {"stock_5", "銷貨", "stock_5"},   // the new-goods receipt is always itself
        {"stock_3", "進貨", "stock_3"},   // "進貨" is the purchase receipt's, not the new-goods receipt's
        {"order", "提案", "order_5"},     {"order_2", "銷貨", "order_2"},
        {"indus", "託工", "indus_2"},     {"indus_2", "訂購", "indus_2"}, // the manufacturing orders
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kindForWindow(QString::fromUtf8(c.name), QString::fromUtf8(c.handedOver)).formName,
                  QString::fromUtf8(c.shown));
    }
    // No order-family kind sets cost. Of the trade kinds, the purchase return sets cost and the
    // sale does not.
    for (const DocKind *k : editorKinds(EditorFamily::Order))
        EXPECT_FALSE(k->setsCost);
    EXPECT_TRUE(findDocKind(kind::purchaseReturn)->setsCost);
    EXPECT_FALSE(findDocKind(kind::sale)->setsCost);
}
