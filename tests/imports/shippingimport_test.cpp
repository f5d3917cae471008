// The shipping-number import ("excel_exp"): shipping numbers and methods
// written onto documents of the caller's kind, the later of two rows
// winning, also as the sale and purchase editor opens it.

#include "importfixture.h"

#include "common/globals.h"
#include "documents/tradedocumentwindow.h"
#include "imports/orderimportdialog.h"
#include "imports/shippingimportdialog.h"

namespace {

// Header row for the sheets. The dialog finds its columns by these titles, so a sheet without the
// order-number title fails with a message naming that title.
const QStringList kTitles{QStringLiteral("訂單編號"), QStringLiteral("貨運單號"), QStringLiteral("出貨方式"),
                          QStringLiteral("收件人姓名"), QStringLiteral("收件人地址")};

class ShippingImportTest : public ImportTest {
protected:
    // The kind goes into the global main_stock_type before the dialog is built, so the dialog
    // takes up that kind; the editor test reads it back through kind().
    std::unique_ptr<ShippingImportDialog> openDialog(const QString &kind)
    {
        main_stock_type = kind;
        return std::make_unique<ShippingImportDialog>();
    }
    // Reads the shipping number and method of one header of the given kind; a header the import
    // never touched gives two empty strings.
    QStringList shipping(const QString &kind, const QString &number)
    {
        return row(QStringLiteral("select stock_expno, stock_express from stock_m where comp = ? and stock_type = ? "
                                  "and stock_no = ?"),
                   {kComp, kind, number});
    }
};

TEST_P(ShippingImportTest, WritesTheCallersKindOnlyAndTheLaterRowWins)
{
    storeHeader(QStringLiteral("銷貨"), QStringLiteral("W001"));
    storeHeader(QStringLiteral("銷貨"), QStringLiteral("W002"));
    // A purchase header shares the number W001, so a write that ignored the caller's kind would
    // show up on it.
    storeHeader(QStringLiteral("進貨"), QStringLiteral("W001"));
    // Row 3 has no order number, row 4 repeats W002 with T201, and W404 matches no header.
    const QString path = writeSheet(QStringLiteral("ship.xlsx"), kTitles,
                                    {{"W001", "T100", "黑貓", "王小明", "台北市"},
                                     {"W002", "T200", "郵局", "李四", "台中市"},
                                     {"", "T300", "郵局", "無號碼", ""},
                                     {"W002", "T201", "新竹", "李四", "台中市"},
                                     {"W404", "T404", "黑貓", "", ""}});
    auto d = openDialog(QStringLiteral("銷貨"));
    d->fileEdit()->setText(path);
    d->importButton()->click();
    // Three writes are counted, not two: W001, W002, then W002 again. The blank row is skipped and
    // W404 is reported as missing.
    EXPECT_EQ(script->lastText(), QStringLiteral("拋轉完畢!\n寫入 3 筆貨運單號\n找不到單據 1 張：W404"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料完成"));
    EXPECT_EQ(script->messages().back().icon, QMessageBox::Information);

    EXPECT_EQ(shipping(QStringLiteral("銷貨"), QStringLiteral("W001")), (QStringList{"T100", "黑貓"}));
    EXPECT_EQ(shipping(QStringLiteral("銷貨"), QStringLiteral("W002")), (QStringList{"T201", "新竹"}));
    EXPECT_EQ(shipping(QStringLiteral("進貨"), QStringLiteral("W001")), (QStringList{"", ""}));
    // Still three headers, so the unknown W404 did not create one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 3);

    // Every sheet row is kept and shown, the one without a number too.
    const QList<QStringList> rows = scratchRows();
    // All five sheet rows reach the scratch table, the blank one and the unknown one included.
    ASSERT_EQ(rows.size(), 5);
    // A scratch row has 15 fields: order number at 0, recipient name at 2, address at 3, shipping
    // number at 10 and method at 11.
    EXPECT_EQ(rows.at(0),
              (QStringList{"W001", "", "王小明", "台北市", "", "", "", "", "", "", "T100", "黑貓", "", "", ""}));
    EXPECT_EQ(rows.at(2).at(0), QString());
    // The dialog's grid holds the same five rows as the scratch table.
    EXPECT_EQ(d->rows().recordCount(), 5);
}

TEST_P(ShippingImportTest, MissingFileOrNumberColumnChangesNothing)
{
    storeHeader(QStringLiteral("銷貨"), QStringLiteral("W001"));
    auto d = openDialog(QStringLiteral("銷貨"));
    // Importing with an empty file path stops before any sheet is read.
    d->importButton()->click();
    EXPECT_EQ(script->lastText(), QStringLiteral("請選擇轉入檔案!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));

    // Rows an earlier order import left stay when the sheet has no number.
    exec(QStringLiteral("insert into report1 (comp, account, login_host, type, P01) "
                        "values (?, 'tester', 'PC1', 'EXCEL', 'W001')"),
         {kComp});
    // A sheet with only the number title lacks the order-number column, so the import fails,
    // leaving the earlier scratch row and the header as they were.
    const QString path = writeSheet(QStringLiteral("ship.xlsx"), {QStringLiteral("貨運單號")}, {{"T100"}});
    d->fileEdit()->setText(path);
    d->importButton()->click();
    EXPECT_TRUE(script->lastText().contains(QStringLiteral("訂單編號"))) << script->lastText().toStdString();
    EXPECT_EQ(scratchRows().size(), 1);
    EXPECT_EQ(shipping(QStringLiteral("銷貨"), QStringLiteral("W001")), (QStringList{"", ""}));
}

// A shipping number longer than its column stops the import naming its row
// and title: no document changes, the rows loaded before stay. A sheet with
// thousands of numbers no document has names the first of them only.
TEST_P(ShippingImportTest, ALongShippingNumberChangesNothingAndManyMissingAreNamedInAFewWords)
{
    storeHeader(QStringLiteral("銷貨"), QStringLiteral("W001"));
    auto d = openDialog(QStringLiteral("銷貨"));
    // A first import gives W001 the number T100, which the rejected import below must leave in
    // place.
    d->fileEdit()->setText(writeSheet(QStringLiteral("ship.xlsx"), kTitles, {{"W001", "T100", "黑貓", "", ""}}));
    d->importButton()->click();
    ASSERT_EQ(shipping(QStringLiteral("銷貨"), QStringLiteral("W001")), (QStringList{"T100", "黑貓"}));

    // Row 2 is valid but row 3 holds 51 characters. The title line is sheet row 1, so the message
    // says row 3.
    d->fileEdit()->setText(writeSheet(QStringLiteral("long.xlsx"), kTitles,
                                      {{"W001", "T200", "郵局", "", ""}, {"W001", QString(51, u'T'), "郵局", "", ""}}));
    d->importButton()->click();
    // The message shows the first 30 characters, the full length of 51 and the limit of 50.
    EXPECT_EQ(script->lastText(),
              QStringLiteral("第 3 列的貨運單號「") + QString(30, u'T') + QStringLiteral("…(共 51 字)」超過 50 個字!"));
    EXPECT_EQ(script->lastCaption(), QStringLiteral("資料錯誤"));
    // Even the valid T200 row was not written, so the length check rejects the whole sheet before
    // any document is updated.
    EXPECT_EQ(shipping(QStringLiteral("銷貨"), QStringLiteral("W001")), (QStringList{"T100", "黑貓"}));
    ASSERT_EQ(scratchRows().size(), 1);
    // The scratch table still holds the first import's single row, with T100 at index 10.
    EXPECT_EQ(scratchRows().front().at(10), QStringLiteral("T100"));

    QList<QStringList> unknown;
    // Numbers N0000 to N4999, none of which has a header.
    for (int i = 0; i < 5000; ++i)
        unknown << QStringList{QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("T1")};
    d->fileEdit()->setText(writeSheet(QStringLiteral("unknown.xlsx"), kTitles, unknown));
    d->importButton()->click();
    QStringList first;
    for (int i = 0; i < 20; ++i)
        first << QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
    // The message gives the full count of 5000 but lists only the first 20 numbers, joined with 、
    // and followed by 等.
    EXPECT_EQ(script->lastText(), QStringLiteral("沒有寫入任何貨運單號!\n找不到單據 5000 張：")
                                      + first.join(QStringLiteral("、")) + QStringLiteral(" 等"));
}

TEST_P(ShippingImportTest, ReplacesTheOrderImportsRows)
{
    storeHeader(QStringLiteral("銷貨"), QStringLiteral("W001"));
    // A scratch row left by an order import, which this import must replace.
    exec(QStringLiteral("insert into report1 (comp, account, login_host, type, P01, P05) "
                        "values (?, 'tester', 'PC1', 'EXCEL', 'OLD', 'A001')"),
         {kComp});
    // Only the order-number and number titles are present, so there is no method column.
    const QString path = writeSheet(QStringLiteral("ship.xlsx"),
                                    {QStringLiteral("訂單編號"), QStringLiteral("貨運單號")}, {{"W001", "T100"}});
    auto d = openDialog(QStringLiteral("銷貨"));
    d->fileEdit()->setText(path);
    d->importButton()->click();
    const QList<QStringList> rows = scratchRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().at(0), QStringLiteral("W001"));
    // A missing method column writes an empty method.
    EXPECT_EQ(shipping(QStringLiteral("銷貨"), QStringLiteral("W001")), (QStringList{"T100", ""}));

    // The order import's grid then shows these rows.
    main_stock_type = QStringLiteral("銷貨");
    // Built after the shipping import, the order-import dialog finds the replaced row in its grid.
    OrderImportDialog orders;
    EXPECT_EQ(orders.rows().recordCount(), 1);
}

TEST_P(ShippingImportTest, TheEditorShowsTheNewShippingNumber)
{
    // A sales-return header, so the editor passes a kind other than the default sale.
    storeHeader(QStringLiteral("銷貨退回"), QStringLiteral("W001"));
    const QString path = writeSheet(QStringLiteral("ship.xlsx"), kTitles, {{"W001", "T100", "黑貓", "", ""}});
    main_stock_type = QStringLiteral("銷貨退回");
    TradeDocumentWindow editor(nullptr, QStringLiteral("stock_2"));
    editor.setUp();
    // setUp has loaded W001 as the editor's current header.
    ASSERT_EQ(editor.header().fieldByName(QStringLiteral("stock_no")).asString(), QStringLiteral("W001"));
    QString kindSeen;
    // Runs when the editor opens the dialog modally: it records the kind, runs an import and
    // returns 0 as the dialog result.
    script->onModal([&](QDialog &dialog) {
        auto &d = dynamic_cast<ShippingImportDialog &>(dialog);
        kindSeen = d.kind();
        d.fileEdit()->setText(path);
        d.importButton()->click();
        return 0;
    });
    // After the dialog closes, the editor's header fields show the newly written number and
    // method.
    editor.freightImportButton()->click();
    EXPECT_EQ(kindSeen, QStringLiteral("銷貨退回"));
    EXPECT_EQ(editor.header().fieldByName(QStringLiteral("stock_expno")).asString(), QStringLiteral("T100"));
    EXPECT_EQ(editor.header().fieldByName(QStringLiteral("stock_express")).asString(), QStringLiteral("黑貓"));
}

} // namespace

// Runs every test in this fixture once for each database engine.
QUELT_INSTANTIATE_ENGINES(ShippingImportTest);
