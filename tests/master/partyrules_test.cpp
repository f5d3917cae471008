// Party rules without a window: short names, number characters, document
// groups and editors, the web-map address.

#include <gtest/gtest.h>

#include "master/documenteditors.h"
#include "master/partyrules.h"

using namespace quelt;

// Each case is counted in Big5 bytes, two per Chinese character and one per ASCII letter:
// "ABC公司貨運" keeps 3 + 2 + 2 = 7 bytes, and the next character would make 9, so it is dropped whole
// rather than split in half.
TEST(PartyRules, ShortNameIsEightBig5BytesWithoutHalfCharacters)
{
    struct Case {
        const char *full;
        const char *shortName;
    } cases[] = {
        {"和平文具有限公司", "和平文具"},
        {"AB文具行", "AB文具行"},
        {"ABCDEFGH五金", "ABCDEFGH"},
        {"ABC公司貨運", "ABC公司"},
        {"ABCDEFGHIJ", "ABCDEFGH"},
        {"大同", "大同"},
        {"", ""},
        {"A𠀋BC", "A𠀋BC"},
    };
    // The empty name must give an empty short name, not a failure.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(partyShortName(QString::fromUtf8(c.full)), QString::fromUtf8(c.shortName));
    }
}

// Only the characters of the second call survive: "A 1" loses its space, and the third call loses
// its Chinese letter, quote, semicolon, percent sign and tab, leaving "A1".
TEST(PartyRules, NumberKeepsOnlyItsCharacters)
{
    EXPECT_EQ(partyNumberText(QStringLiteral("A 1")), QStringLiteral("A1"));
    EXPECT_EQ(partyNumberText(QStringLiteral("#+-./09@AZaz_")), QStringLiteral("#+-./09@AZaz_"));
    EXPECT_EQ(partyNumberText(QStringLiteral("客A'1;%\t")), QStringLiteral("A1"));
}

TEST(PartyRules, DocumentGroupsByKind)
{
    EXPECT_EQ(documentGroups(PartyKind::Customer), (QStringList{"全部", "報價訂單", "銷/退貨", "寄賣歸還"}));
    EXPECT_EQ(documentGroups(PartyKind::Supplier), (QStringList{"全部", "詢價採購", "進/退貨", "託售歸還"}));
    // A group name that is not listed yields no condition text at all.
    EXPECT_TRUE(documentGroupCondition(QStringLiteral("其他")).text.isEmpty());
    const SqlPiece all = documentGroupCondition(QStringLiteral("全部"));
    // The 全部 condition must carry exactly one bound value per `?` placeholder, so it can be bound
    // as it stands.
    EXPECT_EQ(all.values.size(), all.text.count(QLatin1Char('?')));
}

// Each lookup goes by the document kind's name; a kind with no editor gives null rather than a
// default editor.
TEST(PartyRules, EveryListedKindHasItsEditor)
{
    const DocumentEditor *e = documentEditorFor(QStringLiteral("託售歸還"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->formName, QStringLiteral("bstock_2_1"));
    EXPECT_EQ(e->programCode, QStringLiteral("D10"));
    EXPECT_TRUE(e->ownedByOpener);
    const DocumentEditor *repair = documentEditorFor(QStringLiteral("維修"));
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->formName, QStringLiteral("service")); // the repair order editor
    const DocumentEditor *production = documentEditorFor(QStringLiteral("製令"));
    ASSERT_NE(production, nullptr);
    EXPECT_EQ(production->formName, QStringLiteral("indus_3")); // the production order, under "P03"
    EXPECT_EQ(production->programCode, QStringLiteral("P03"));
    const DocumentEditor *requisition = documentEditorFor(QStringLiteral("領料"));
    ASSERT_NE(requisition, nullptr);
    EXPECT_EQ(requisition->formName, QStringLiteral("manuf_2"));
    EXPECT_EQ(requisition->programCode, QStringLiteral("P05"));
    EXPECT_EQ(documentEditorFor(QStringLiteral("沒有的類別")), nullptr);
}

// Each Chinese character becomes its three UTF-8 bytes in percent form, and the space, & and # are
// encoded too, so they cannot end or split the query; fixed parameters surround the encoded
// address.
TEST(PartyRules, WebMapAddressIsPercentEncodedUtf8)
{
    EXPECT_EQ(webMapAddress(QStringLiteral("https://maps.example/"), QStringLiteral("台北市 A&B #3")),
              QStringLiteral("https://maps.example/maps?f=q&hl=zh-TW&geocode=&q="
                             "%E5%8F%B0%E5%8C%97%E5%B8%82%20A%26B%20%233&ie=UTF"));
}
