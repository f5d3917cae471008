// An imported web-shop order keeps the shop's line numbers "1" to "11": the
// undelivered list, the transfer-in picker that turns it into a sale and its
// print all take its lines in number order ("2" before "10"), not as text.

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include "common/globals.h"
#include "documents/transferinpicker.h"
#include "imports/webshopimportdialog.h"
#include "orders/undeliveredlist.h"
#include "platform/office/textcodec.h"
#include "platform/report/report.h"
#include "printfixture.h"
#include "printing/documentprintdialog.h"

namespace {

QString S(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class ImportedOrderLinesTest : public PrintTest {
protected:
    /// Imports order W001 for C001 with `count` lines as the shop exports
    /// them: line n of product "P" + (12 - n), so that neither the products'
    /// order nor the line numbers' text order is the file's. Returns the
    /// products in file order.
    QStringList importOrder(int count)
    {
        QStringList file{S("A|W001|20240517|C001|大同|1|x|台北|x|100|0|0|")};
        QStringList products;
        for (int n = 1; n <= count; ++n) {
            products << QStringLiteral("P%1").arg(12 - n, 2, 10, QLatin1Char('0'));
            file << S("C|W001|%1|%2|%1|x|10|10|無|").arg(n).arg(products.back());
        }
        const QString path = QDir(qtest::tempDir()).filePath(QStringLiteral("shop.txt"));
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(
            qoffice::encodeText(file.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), qoffice::Encoding::Big5));
        out.close();

        main_stock_type = S("訂購");
        WebShopImportDialog dialog;
        const auto chooser = WebShopImportDialog::chooseFile;
        WebShopImportDialog::chooseFile = [path](QWidget *) { return path; };
        dialog.browseButton()->click();
        dialog.importButton()->click();
        WebShopImportDialog::chooseFile = chooser;
        EXPECT_TRUE(script->lastText().startsWith(S("拋轉完畢!"))) << script->lastText().toStdString();
        return products;
    }

    QStringList undeliveredProducts()
    {
        quelt::ReportInput in;
        in.texts = {{QStringLiteral("kind"), S("訂購")}, {QStringLiteral("number"), QStringLiteral("W001")}};
        qdb::Dataset rows(&db());
        EXPECT_TRUE(quelt::undeliveredDefinition().run(db(), in, rows).ok());
        QStringList products;
        for (int i = 1; i <= rows.recordCount(); ++i)
            products << rows.valueAt(i, QStringLiteral("item_no")).toString();
        return products;
    }

    /// The lines a sale takes over with "全選" and "轉入", in the order it takes them.
    static QStringList pickedForSale()
    {
        TransferInPicker picker(S("銷貨"), QStringLiteral("C001"));
        picker.selectAllButton()->click();
        QStringList products;
        for (const SourceLine &line : picker.ticked())
            products << line.itemNo;
        return products;
    }

    /// The products as the order's print shows them, each on its own text line.
    QStringList printedProducts(const QStringList &products)
    {
        main_stock_type = S("訂購");
        main_stock_no = QStringLiteral("W001");
        DocumentPrintDialog dialog;
        script->onModal([](QDialog &) { return 0; });
        dialog.previewButton()->click();
        QStringList texts;
        for (const qrep::RenderPage &page : dialog.report().document().pages)
            texts << page.text().split(u'\n');
        QStringList printed;
        for (const QString &text : std::as_const(texts))
            if (products.contains(text))
                printed << text;
        return printed;
    }
};

TEST_P(ImportedOrderLinesTest, EveryViewTakesTheLinesInTheFilesOrder)
{
    const QStringList products = importOrder(11);
    ASSERT_EQ(products.size(), 11);
    EXPECT_EQ(column(QStringLiteral("select stock_sn from stock_item where stock_no = 'W001' and item_no = ?"),
                     {products.at(9)}),
              QStringList{QStringLiteral("10")});

    const struct {
        const char *view;
        std::function<QStringList()> read;
    } views[] = {
        {"undelivered list", [this] { return undeliveredProducts(); }},
        {"transfer-in picker of a sale", [] { return pickedForSale(); }},
        {"order print", [this, &products] { return printedProducts(products); }},
    };
    for (const auto &v : views) {
        SCOPED_TRACE(v.view);
        const QStringList shown = v.read();
        EXPECT_EQ(shown.join(u' ').toStdString(), products.join(u' ').toStdString());
        // Line "2" before line "10".
        EXPECT_LT(shown.indexOf(products.at(1)), shown.indexOf(products.at(9)));
    }
}

QUELT_INSTANTIATE_ENGINES(ImportedOrderLinesTest);
