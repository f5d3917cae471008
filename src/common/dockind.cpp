#include "common/dockind.h"

namespace quelt {

namespace {

DocKind make(const char *word, const char *code, const char *rec, const char *party,
             const char *side, int qty, int money, const char *caption)
{
    return DocKind{QString::fromUtf8(word), QString::fromUtf8(code), QString::fromUtf8(rec),
                   QString::fromUtf8(party), QString::fromUtf8(side), qty, money,
                   QString::fromUtf8(caption)};
}

} // namespace

QString DocKind::acctStyle() const
{
    return QString::number(moneySign);
}

PriceBasis DocKind::priceBasis() const
{
    if (partyType == QLatin1String("C"))
        return PriceBasis::Sale;
    if (partyType == QLatin1String("S"))
        return PriceBasis::Cost;
    return PriceBasis::None;
}

bool DocKind::isTradeKind() const
{
    return word == kind::sale || word == kind::saleReturn || word == kind::purchase
           || word == kind::purchaseReturn;
}

bool DocKind::isSaleKind() const
{
    return word == kind::sale || word == kind::saleReturn;
}

const std::vector<DocKind> &docKinds()
{
    // Signs the families fix per line (stock adjustment as typed, transfer
    // mirrored, count = counted - book, assembly by line role) are 0 here.
    static const std::vector<DocKind> kinds = {
        make("銷貨", "D01", "S", "C", "ar", -1, +1, "銷貨單"),
        make("銷貨退回", "D02", "S", "C", "ar", +1, -1, "銷退單"),
        make("進貨", "D03", "S", "S", "ap", +1, +1, "進貨單"),
        make("進貨退回", "D04", "S", "S", "ap", -1, -1, "進退單"),
        make("報價", "R01", "O", "C", "", 0, 0, "報價單"),
        make("訂購", "R02", "O", "C", "", 0, 0, "訂購單"),
        make("採購", "R03", "O", "S", "", 0, 0, "採購單"),
        make("詢價", "R04", "O", "S", "", 0, 0, "詢價單"),
        make("提案", "R08", "O", "C", "", 0, 0, ""),
        make("寄賣", "D05", "S", "C", "", -1, +1, "寄賣單"),
        make("歸還", "D06", "S", "C", "", +1, -1, "歸還單"),
        make("託售", "D09", "S", "S", "", +1, -1, "託售單"),
        make("託售歸還", "D10", "S", "S", "", -1, +1, "託售歸還單"),
        make("庫存調整", "S01", "S", "", "", 0, 0, ""),
        make("轉貨調撥", "S02", "S", "", "", 0, 0, ""),
        make("庫存盤點", "S03", "S", "", "", 0, 0, ""),
        make("組合", "S04", "S", "", "", 0, 0, ""),
        make("拆解", "S05", "S", "", "", 0, 0, ""),
        make("維修", "M02", "S", "C", "ar", -1, 0, ""),
        make("代工", "P01", "O", "C", "", 0, 0, ""),
        make("託工", "P02", "O", "S", "", 0, 0, ""),
        make("製令", "P04", "O", "", "", 0, 0, ""),
        make("進料", "P04", "S", "", "", +1, 0, ""),
        make("出料", "P041", "S", "", "", -1, 0, ""),
        make("領料", "P05", "S", "", "", -1, 0, ""),
        make("入庫", "P06", "S", "", "", +1, 0, ""),
    };
    return kinds;
}

const DocKind *findDocKind(const QString &word)
{
    for (const DocKind &k : docKinds())
        if (k.word == word)
            return &k;
    return nullptr;
}

const DocKind *findDocKindByProgram(const QString &progCode)
{
    if (progCode == QLatin1String("D07"))
        return findDocKind(kind::purchase);
    for (const DocKind &k : docKinds())
        if (k.progCode == progCode)
            return &k;
    return nullptr;
}

} // namespace quelt
