/*
 * Gives the consignment editor tests their shared setup and helpers. SetUp adds P1 and two parties
 * on top of the stock fixture. The line and header readers, and rowTexts, turn editor fields and
 * query rows into values a test can compare. expectNewLinePrices resets the documents and the
 * party level for each case, may store an earlier document, then opens the editor and checks the
 * prices of a typed P1 line. printDocument copies both layouts into a temporary application
 * directory and scripts the print dialog and its preview. Each modal handler has to be registered
 * before the click that opens its dialog.
 */
#include "consignmentfixture.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>

#include "common/globals.h"
#include "printing/documentprintdialog.h"
#include "platform/report/report.h"
#include "shell/recordtoolbar.h"
#include "support/printtopdf.h"
#include "support/testdb.h"

void ConsignmentTest::SetUp()
{
    // The base SetUp must finish without a fatal failure first, because the records below are
    // stored in its db() under kComp.
    ASSERT_NO_FATAL_FAILURE(StockTest::SetUp());
    qtest::Product(QStringLiteral("P1"))
        .name(QStringLiteral("襯衫"))
        .listPrice(125)
        .levelPrices({100, 90, 80, 70})
        .cost(60)
        .store(db(), kComp);
    qtest::Party::customer(QStringLiteral("C001")).name(QStringLiteral("甲店")).store(db(), kComp);
    qtest::Party::supplier(QStringLiteral("S001")).name(QStringLiteral("乙廠")).store(db(), kComp);
}

// A word that findDocKind does not know (null) gives C001, and so does any kind whose partyType is
// not "S".
QString ConsignmentTest::partyOf(const QString &word)
{
    const quelt::DocKind *kind = quelt::findDocKind(word);
    return kind && kind->partyType == QLatin1String("S") ? QStringLiteral("S001") : QStringLiteral("C001");
}

void ConsignmentTest::typeProduct(ConsignmentWindow &w, const QString &item)
{
    // append must succeed before item_no is typed, and post ends the line's edit before line()
    // reads its values.
    ASSERT_TRUE(w.lines().append());
    EXPECT_TRUE(w.lines().fieldByName(QStringLiteral("item_no")).setText(item));
    w.lines().post();
}

double ConsignmentTest::line(ConsignmentWindow &w, const char *field)
{
    return w.lines().fieldByName(QLatin1String(field)).asDouble();
}

double ConsignmentTest::head(ConsignmentWindow &w, const char *field)
{
    return w.header().fieldByName(QLatin1String(field)).asDouble();
}

QStringList ConsignmentTest::rowTexts(const QString &sql, const QVariantList &values)
{
    QStringList out;
    for (const QVariantList &row : db().rows(sql, values)) {
        QStringList cells;
        for (const QVariant &v : row) {
            bool isNumber = false;
            const double n = v.toDouble(&isNumber);
            cells << (isNumber && v.typeId() != QMetaType::QString ? QString::number(n) : v.toString());
        }
        out << cells.join(u'/');
    }
    return out;
}

void ConsignmentTest::expectNewLinePrices(const char *formNameOut, const char *formNameIn,
                                          const std::vector<PriceCase> &cases)
{
    // Each case starts with no documents, with every party on the case's level, and with P1's
    // promotion flag "N" when promotion is 0 and "Y" otherwise.
    for (const PriceCase &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("delete from stock_item"));
        exec(QStringLiteral("delete from stock_m"));
        exec(QStringLiteral("update custom set cus_level = ?"), {QString::fromUtf8(c.level)});
        exec(QStringLiteral("update item set item_pts = ?, item_pt = ? where item_no = 'P1'"),
             {c.promotion != 0 ? QStringLiteral("Y") : QStringLiteral("N"), c.promotion});
        // The earlier document is stored only for a nonzero historyPrice: one P1 at that price in
        // US$ at historyRate, for the same party as the case.
        if (c.historyPrice != 0) {
            qtest::Document(c.word, QStringLiteral("R1130401001"))
                .date(QStringLiteral("2024/04/01"))
                .party(partyOf(c.word))
                .currency(QStringLiteral("US$"), c.historyRate)
                .line(QStringLiteral("P1"), 1, c.historyPrice)
                .store(db(), kComp);
        }
        // Supplier kinds open formNameIn and every other kind opens formNameOut.
        const bool supplier = partyOf(c.word) == QStringLiteral("S001");
        auto w = open<ConsignmentWindow>(supplier ? formNameIn : formNameOut, c.word);
        ASSERT_TRUE(w);
        // A new document is started, then the party and the rate are typed before the line, so the
        // proposed price is worked out at the case's rate.
        w->toolbar()->addButton()->click();
        ASSERT_TRUE(w->header().fieldByName(QStringLiteral("stock_ip")).setText(partyOf(c.word)));
        ASSERT_TRUE(w->header().fieldByName(QStringLiteral("stock_cash1")).setText(QString::number(c.rate)));
        typeProduct(*w, QStringLiteral("P1"));
        EXPECT_DOUBLE_EQ(line(*w, "item_p"), c.price);
        // The list price 125 is rescaled by the document rate, e.g. 125 / 2 = 62.5.
        EXPECT_DOUBLE_EQ(line(*w, "item_p0"), 125 / c.rate);
        EXPECT_DOUBLE_EQ(line(*w, "item_q"), 1);
        EXPECT_DOUBLE_EQ(line(*w, "item_q2"), 0);
    }
}

ConsignmentTest::Printed ConsignmentTest::printDocument(ConsignmentWindow &w, bool colourSize)
{
    // Both layouts are copied under rep/ of a temporary main_app_path, which is why the layout the
    // dialog reports reads "rep/bstock1.frf" or "rep/cbstock1.frf".
    main_app_path = qtest::tempDir();
    QDir app(main_app_path);
    app.mkpath(QStringLiteral("rep"));
    const QDir rep(QStringLiteral(QUELT_SOURCE_DIR "/rep"));
    for (const char *file : {"bstock1.frf", "cbstock1.frf"})
        QFile::copy(rep.filePath(QString::fromUtf8(file)),
                    app.filePath(QStringLiteral("rep/") + QString::fromUtf8(file)));
    // Printing is pointed at pdfPath and any earlier file there is removed, so out.pdf reflects
    // only this print.
    const QString pdfPath = app.filePath(QStringLiteral("printed.pdf"));
    qtest::printToPdf(pdfPath);
    QFile::remove(pdfPath);
    Printed out;
    // The handler records the kind, sets the colour/size box, previews, reads the layout from
    // runState and the rendered page text, and then prints.
    script->onModal([&](QDialog &d) {
        auto &print = dynamic_cast<DocumentPrintDialog &>(d);
        out.kind = print.kind();
        print.colourSizeBox()->setChecked(colourSize);
        // Registered before the preview click, because the preview opens modally from inside this
        // handler; returning 0 closes it.
        script->onModal([](QDialog &) { return 0; }); // the preview
        print.previewButton()->click();
        out.layout = DocumentPrintDialog::runState().layoutPath;
        QStringList pages;
        for (const qrep::RenderPage &p : print.report().document().pages)
            pages << p.text();
        out.text = pages.join(u'\n');
        print.printButton()->click();
        return 0;
    });
    w.toolbar()->printButton()->click();
    // Without a print menu, out holds only what the handler recorded, and pdf stays false.
    if (!w.printMenu())
        return out;
    w.printMenu()->actions().front()->trigger();
    QFile pdf(pdfPath);
    // The PDF counts as written only if the file opens and starts with the four bytes "%PDF".
    out.pdf = pdf.open(QIODevice::ReadOnly) && pdf.read(4) == "%PDF";
    return out;
}
