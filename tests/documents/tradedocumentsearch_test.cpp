// The sale and purchase editor's "瀏覽": the document search of its kind,
// the document picked, and "前筆"/"後筆" kept inside the search's selection.

#include "common/globals.h"
#include "documentfixture.h"
#include "output/documentsearchdialog.h"
#include "shell/recordtoolbar.h"

// Checks the purchase editor's document search and how "前筆"/"後筆" behave after a pick. Four
// purchases are stored, and stock_lock is set on the first and last. A scripted search dialog
// filters on "未覆核" and picks 0503. The editor then keeps a browse filter, so previous and next
// stay on 0503 and 0504. Leaving the dialog without a pick drops that filter, and next reaches
// 0505 again.
class TradeDocumentSearchTest : public DocumentTest {};

TEST_P(TradeDocumentSearchTest, SearchPicksAndBrowsingStaysInTheSelection)
{
    // The day comes from the number's character at index 7: "R1130503001".mid(7, 1) is "3", so the
    // date is "2024/05/03".
    for (const char *n : {"R1130502001", "R1130503001", "R1130504001", "R1130505001"})
        storeDocument(QStringLiteral("進貨"), QString::fromUtf8(n),
                      QStringLiteral("2024/05/0") + QString::fromUtf8(n).mid(7, 1), QStringLiteral("A001"), 1, 10, 1);
    // With these two locked, only 0503 and 0504 pass the "未覆核" filter, which is why the dialog
    // below expects two records.
    exec(QStringLiteral("update stock_m set stock_lock = '主管' where stock_no in ('R1130502001', 'R1130505001')"));
    auto w = openEditor(QStringLiteral("進貨"));
    // With no search yet, the editor opens on the latest stored purchase.
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130505001"));

    // The handler is registered before the click that opens the dialog, and 0 is returned as the
    // dialog's result.
    script->onModal([](QDialog &d) {
        auto &search = dynamic_cast<DocumentSearchDialog &>(d);
        EXPECT_EQ(search.kind(), QStringLiteral("進貨"));
        search.approvalBox()->setCurrentText(QStringLiteral("未覆核"));
        EXPECT_EQ(search.documents().recordCount(), 2);
        // setRecNo(1) followed by pickCurrent must land on 0503, as the check after the click
        // shows.
        search.documents().setRecNo(1);
        search.pickCurrent();
        return 0;
    });
    w->documentSearchButton()->click();
    // A pick leaves a browse filter on the editor, and the toolbar's previous and next move within
    // it.
    ASSERT_TRUE(w->browseFilter().has_value());
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130503001"));
    w->toolbar()->previousButton()->click();   // R1130502001 is approved: outside the selection
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130503001"));
    w->toolbar()->nextButton()->click();
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130504001"));
    // 0505 is locked, so a second next stays on 0504.
    w->toolbar()->nextButton()->click();
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130504001"));

    // Left without a pick or a search: the document stays, the filter goes.
    script->onModal([](QDialog &d) {
        dynamic_cast<DocumentSearchDialog &>(d).leaveButton()->click();
        return 0;
    });
    w->documentSearchButton()->click();
    // With the filter gone, the shown document is kept and browsing covers every stored purchase.
    EXPECT_FALSE(w->browseFilter().has_value());
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130504001"));
    w->toolbar()->nextButton()->click();
    EXPECT_EQ(w->header().fieldByName("stock_no").asString(), QStringLiteral("R1130505001"));
}

QUELT_INSTANTIATE_ENGINES(TradeDocumentSearchTest);
