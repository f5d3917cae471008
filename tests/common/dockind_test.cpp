#include <gtest/gtest.h>

#include "common/dockind.h"

using namespace quelt;

TEST(DocKind, Vocabulary)
{
    struct Case {
        const char *word, *code, *rec, *party, *side;
        int qty, money;
        const char *style;
        PriceBasis basis;
    };
    const Case cases[] = {
        {"銷貨", "D01", "S", "C", "ar", -1, +1, "1", PriceBasis::Sale},
        {"銷貨退回", "D02", "S", "C", "ar", +1, -1, "-1", PriceBasis::Sale},
        {"進貨", "D03", "S", "S", "ap", +1, +1, "1", PriceBasis::Cost},
        {"進貨退回", "D04", "S", "S", "ap", -1, -1, "-1", PriceBasis::Cost},
        {"報價", "R01", "O", "C", "", 0, 0, "0", PriceBasis::Sale},
        {"訂購", "R02", "O", "C", "", 0, 0, "0", PriceBasis::Sale},
        {"採購", "R03", "O", "S", "", 0, 0, "0", PriceBasis::Cost},
        {"詢價", "R04", "O", "S", "", 0, 0, "0", PriceBasis::Cost},
        {"提案", "R08", "O", "C", "", 0, 0, "0", PriceBasis::Sale},
        {"寄賣", "D05", "S", "C", "", -1, +1, "1", PriceBasis::Sale},
        {"歸還", "D06", "S", "C", "", +1, -1, "-1", PriceBasis::Sale},
        {"託售", "D09", "S", "S", "", +1, -1, "-1", PriceBasis::Cost},
        {"託售歸還", "D10", "S", "S", "", -1, +1, "1", PriceBasis::Cost},
        {"庫存調整", "S01", "S", "", "", 0, 0, "0", PriceBasis::None},
        {"轉貨調撥", "S02", "S", "", "", 0, 0, "0", PriceBasis::None},
        {"庫存盤點", "S03", "S", "", "", 0, 0, "0", PriceBasis::None},
        {"組合", "S04", "S", "", "", +1, 0, "0", PriceBasis::None},   // the finished lines' sign
        {"拆解", "S05", "S", "", "", -1, 0, "0", PriceBasis::None},
        {"維修", "M02", "S", "C", "ar", -1, 0, "0", PriceBasis::Sale},
        {"代工", "P01", "O", "C", "", 0, 0, "0", PriceBasis::Sale},
        {"託工", "P02", "O", "S", "", 0, 0, "0", PriceBasis::Cost},
        {"製令", "P04", "O", "", "", 0, 0, "0", PriceBasis::None},
        {"進料", "P04", "S", "", "", +1, 0, "0", PriceBasis::None},
        {"出料", "P041", "S", "", "", -1, 0, "0", PriceBasis::None},
        {"領料", "P05", "S", "", "", -1, 0, "0", PriceBasis::None},
        {"入庫", "P06", "S", "", "", +1, 0, "0", PriceBasis::None},
    };
    // One row more than words: the new-goods receipt writes "進貨" too.
    ASSERT_EQ(docKinds().size(), std::size(cases) + 1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.word);
        const DocKind *k = findDocKind(QString::fromUtf8(c.word));
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->progCode, QString::fromUtf8(c.code));
        EXPECT_EQ(k->recType, QString::fromUtf8(c.rec));
        EXPECT_EQ(k->partyType, QString::fromUtf8(c.party));
        EXPECT_EQ(k->side, QString::fromUtf8(c.side));
        EXPECT_EQ(k->qtySign, c.qty);
        EXPECT_EQ(k->moneySign, c.money);
        EXPECT_EQ(k->acctStyle(), QString::fromUtf8(c.style));
        EXPECT_EQ(k->priceBasis(), c.basis);
        EXPECT_EQ(k->movesStock(), std::string(c.rec) == "S");
    }
}

TEST(DocKind, TradeKindsAndLookups)
{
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
    ASSERT_NE(findDocKindByProgram(QStringLiteral("D07")), nullptr);
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("D07"))->word, QStringLiteral("進貨"));
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("D07"))->formName, QStringLiteral("stock_5"));
    EXPECT_EQ(findDocKind(kind::purchase)->formName, QStringLiteral("stock_3"));
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("D02"))->word, QStringLiteral("銷貨退回"));
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("P04"))->word, QStringLiteral("製令"));
    EXPECT_EQ(findDocKindByProgram(QStringLiteral("X99")), nullptr);
    EXPECT_EQ(findDocKind(QStringLiteral("進退單")), nullptr);
    const std::pair<QString, const char *> captions[] = {
        {kind::sale, "銷貨單"}, {kind::saleReturn, "銷退單"},
        {kind::purchase, "進貨單"}, {kind::purchaseReturn, "進退單"},
    };
    for (const auto &[word, caption] : captions)
        EXPECT_EQ(findDocKind(word)->caption, QString::fromUtf8(caption));
}

TEST(DocKind, WindowsTakeTheirFamilysHandedOverKind)
{
    struct Case {
        const char *name, *handedOver, *shown;
    };
    const Case cases[] = {
        {"stock", "進貨退回", "stock_4"},   // the sale window shows the kind handed over
        {"stock_3", "", "stock_3"},         // nothing handed over: the Name's own
        {"stock", "報價", "stock"},          // another family's kind is no trade kind
        {"stock_5", "銷貨", "stock_5"},      // the new-goods receipt is always itself
        {"stock_3", "進貨", "stock_3"},      // "進貨" is the purchase receipt's, not the new-goods receipt's
        {"order", "提案", "order_5"},
        {"order_2", "銷貨", "order_2"},
        {"bstoremg1", "拆解", "bstoremg1"},   // each assembly Name shows its own kind
        {"bstoremg2", "組合", "bstoremg2"},
        {"storemg1", "組合", "storemg1"},     // and the adjustment's Name takes neither
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kindForWindow(QString::fromUtf8(c.name), QString::fromUtf8(c.handedOver)).formName,
                  QString::fromUtf8(c.shown));
    }
    for (const DocKind *k : editorKinds(EditorFamily::Order))
        EXPECT_FALSE(k->setsCost);
    EXPECT_TRUE(findDocKind(kind::purchaseReturn)->setsCost);
    EXPECT_FALSE(findDocKind(kind::sale)->setsCost);
}

TEST(DocKind, AssemblyKindsEnterByTheirRole)
{
    const DocKind *assembly = findDocKind(kind::assembly);
    const DocKind *disassembly = findDocKind(kind::disassembly);
    for (const DocKind *k : {assembly, disassembly}) {
        SCOPED_TRACE(k->word.toStdString());
        EXPECT_TRUE(k->isStockKind());
        EXPECT_TRUE(k->isAssembly());
        EXPECT_TRUE(k->setsCost);
        EXPECT_FALSE(k->tradeHeader);
    }
    EXPECT_EQ(assembly->caption, QStringLiteral("產品組合"));
    EXPECT_EQ(disassembly->caption, QStringLiteral("產品拆解"));
    // What enters stock carries its cost: an assembly's finished products,
    // a disassembly's components.
    EXPECT_TRUE(assembly->finishedLinesEnter());
    EXPECT_FALSE(disassembly->finishedLinesEnter());
    EXPECT_FALSE(findDocKind(kind::stockAdjustment)->isAssembly());
}
