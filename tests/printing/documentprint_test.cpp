// The document print dialog and the picture-document dialog driven as a user
// drives them, rendering to text, PDF, RTF and pictures in place of a printer.

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <QAction>

#include "common/dockind.h"
#include "common/globals.h"
#include "documents/tradedocumentwindow.h"
#include "master/partypicker.h"
#include "orders/orderwindow.h"
#include "printing/documentprintdialog.h"
#include "lookups/documentsearchdialog.h"
#include "printing/mailcompose.h"
#include "printing/picturedocumentdialog.h"
#include "printing/sizesheetdialog.h"
#include "platform/report/designer.h"
#include "platform/report/export.h"
#include "platform/report/preview.h"
#include "printfixture.h"

namespace {

// Turns a UTF-8 literal into a QString for the Chinese kinds and texts.
QString S(const char *text)
{
    return QString::fromUtf8(text);
}

// Collects stock_no from rows 1 to recordCount. An inactive dataset, as before any search, yields
// an empty list instead of being read.
QStringList listed(DocumentOutputDialog &d)
{
    QStringList numbers;
    qdb::Dataset &ds = d.documents();
    for (int i = 1; ds.isActive() && i <= ds.recordCount(); ++i)
        numbers << ds.valueAt(i, QStringLiteral("stock_no")).toString();
    return numbers;
}

// Joins every rendered page's text with a ---- separator, so a search for a string covers all
// pages while page breaks stay visible.
QString reportText(DocumentOutputDialog &d)
{
    QStringList pages;
    for (const qrep::RenderPage &p : d.report().document().pages)
        pages << p.text();
    return pages.join(QStringLiteral("\n----\n"));
}

// The dialog takes its kind and optional number from main_stock_type and main_stock_no, so both
// are set before it is built. An empty number opens the dialog with nothing listed.
std::unique_ptr<DocumentPrintDialog> openPrint(const QString &kind, const QString &number = {})
{
    main_stock_type = kind;
    main_stock_no = number;
    return std::make_unique<DocumentPrintDialog>();
}

// Sets the same globals before building the picture-document dialog.
std::unique_ptr<PictureDocumentDialog> openPictures(const QString &kind, const QString &number = {})
{
    main_stock_type = kind;
    main_stock_no = number;
    return std::make_unique<PictureDocumentDialog>();
}

// isVisibleTo tells whether the widget would show once the dialog is shown, so the check also
// works on a dialog that is never displayed.
bool shown(QWidget *w, QWidget *dialog)
{
    return w->isVisibleTo(dialog);
}

} // namespace

class DocumentPrintTest : public PrintTest {};

TEST_P(DocumentPrintTest, EditorCallListsExactlyItsDocument)
{
    storeDocument(S("銷貨"), QStringLiteral("D1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    storeDocument(S("銷貨"), QStringLiteral("D1130502001"), QStringLiteral("2024/05/02"), QStringLiteral("C001"));
    // A purchase with the same number must not be listed for a sale.
    storeDocument(S("進貨"), QStringLiteral("D1130502001"), QStringLiteral("2024/05/02"), QStringLiteral("S001"));
    // The same kind and number stored under another company must not be listed either.
    qtest::Document(S("銷貨"), QStringLiteral("D1130502001")).store(db(), S("別家"));

    auto d = openPrint(S("銷貨"), QStringLiteral("D1130502001"));
    EXPECT_EQ(listed(*d), QStringList{QStringLiteral("D1130502001")});
    EXPECT_EQ(d->numberFromEdit()->text(), QStringLiteral("D1130502001"));
    // Opening with a number fills both ends of the number range with it.
    EXPECT_EQ(d->numberToEdit()->text(), QStringLiteral("D1130502001"));
    EXPECT_TRUE(shown(d->previewButton(), d.get()));
    EXPECT_TRUE(d->removeButton()->isEnabled());
    d->reject();
    // Leaving the dialog clears main_stock_no, so a later opening starts without a number.
    EXPECT_TRUE(main_stock_no.isEmpty());

    // A number that was never stored lists nothing.
    auto never = openPrint(S("銷貨"), QStringLiteral("D1130509999"));
    EXPECT_TRUE(listed(*never).isEmpty());
}

TEST_P(DocumentPrintTest, RangesNarrowTheList)
{
    storeDocument(S("銷貨"), QStringLiteral("D1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    storeDocument(S("銷貨"), QStringLiteral("D1130503001"), QStringLiteral("2024/05/03"), QStringLiteral("C002"));
    storeDocument(S("銷貨"), QStringLiteral("D1130505001"), QStringLiteral("2024/05/05"), QStringLiteral("C003"));

    struct Case {
        const char *name;
        const char *dateFrom, *dateTo, *numberFrom, *numberTo, *partyFrom, *partyTo;
        QStringList expected;
    };
    // Every bound is inclusive: date to 2024/05/03 keeps the 05/03 document, and number to
    // D1130501001 keeps just that one. In the last case, party from and to C002 narrows the six
    // bounds to the single C002 document.
    const Case cases[] = {
        {"all empty: every document in number order",
         "",
         "",
         "",
         "",
         "",
         "",
         {"D1130501001", "D1130503001", "D1130505001"}},
        {"date from", "2024/05/02", "", "", "", "", "", {"D1130503001", "D1130505001"}},
        {"date to", "", "2024/05/03", "", "", "", "", {"D1130501001", "D1130503001"}},
        {"number from", "", "", "D1130503001", "", "", "", {"D1130503001", "D1130505001"}},
        {"number to", "", "", "", "D1130501001", "", "", {"D1130501001"}},
        {"party from", "", "", "", "", "C002", "", {"D1130503001", "D1130505001"}},
        {"party to", "", "", "", "", "", "C002", {"D1130501001", "D1130503001"}},
        {"all six", "2024/05/01", "2024/05/05", "D1130501001", "D1130505001", "C002", "C002", {"D1130503001"}},
    };
    auto d = openPrint(S("銷貨"));
    // Before any search, preview, print and RTF are hidden. Pictures and mail stay visible and
    // refuse an empty list with a message.
    EXPECT_FALSE(shown(d->previewButton(), d.get()));
    EXPECT_FALSE(shown(d->printButton(), d.get()));
    EXPECT_FALSE(shown(d->rtfButton(), d.get()));
    EXPECT_TRUE(shown(d->picturesButton(), d.get()));
    EXPECT_TRUE(shown(d->mailButton(), d.get()));
    EXPECT_FALSE(d->removeButton()->isEnabled());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets all six fields, so an empty value clears the bound left by the previous
        // case and leaves that end open.
        d->dateFromEdit()->setMaskedText(QString::fromUtf8(c.dateFrom));
        d->dateToEdit()->setMaskedText(QString::fromUtf8(c.dateTo));
        d->numberFromEdit()->setText(QString::fromUtf8(c.numberFrom));
        d->numberToEdit()->setText(QString::fromUtf8(c.numberTo));
        d->partyFromEdit()->setText(QString::fromUtf8(c.partyFrom));
        d->partyToEdit()->setText(QString::fromUtf8(c.partyTo));
        d->searchButton()->click();
        EXPECT_EQ(listed(*d), c.expected);
    }
    // Once a search has listed documents, preview and RTF are shown.
    EXPECT_TRUE(shown(d->previewButton(), d.get()));
    EXPECT_TRUE(shown(d->rtfButton(), d.get()));
}

TEST_P(DocumentPrintTest, PickersFillTheRangeFields)
{
    storeDocument(S("銷貨"), QStringLiteral("D1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    storeDocument(S("銷貨"), QStringLiteral("D1130502001"), QStringLiteral("2024/05/02"), QStringLiteral("C002"));
    auto d = openPrint(S("銷貨"));
    // Queues a handler for the search dialog that moves to the given row, counted from 1, and
    // picks it.
    auto pickDocument = [this](int row) {
        script->onModal([row](QDialog &dialog) {
            auto &search = static_cast<DocumentSearchDialog &>(dialog);
            search.documents().setRecNo(row);
            search.pickCurrent();
            return 1;
        });
    };
    pickDocument(2);
    d->numberFromButton()->click();
    EXPECT_EQ(d->numberFromEdit()->text(), QStringLiteral("D1130502001"));
    // A pick from the from-button also fills the to-field.
    EXPECT_EQ(d->numberToEdit()->text(), QStringLiteral("D1130502001"));
    pickDocument(1);
    d->numberToButton()->click();
    EXPECT_EQ(d->numberFromEdit()->text(), QStringLiteral("D1130502001"));
    // A pick from the to-button changes only the to-field, even when it falls before the
    // from-number.
    EXPECT_EQ(d->numberToEdit()->text(), QStringLiteral("D1130501001"));
    // Leaving the search takes nothing.
    script->onModal([](QDialog &dialog) {
        static_cast<DocumentSearchDialog &>(dialog).leave();
        return 0;
    });
    d->numberFromButton()->click();
    EXPECT_EQ(d->numberFromEdit()->text(), QStringLiteral("D1130502001"));

    // Also records main_cus_type as the picker sees it, which follows the dialog's kind: C for a
    // sale, S for a purchase.
    auto pickParty = [this](int row, QString *typeSeen) {
        script->onModal([row, typeSeen](QDialog &dialog) {
            auto &picker = static_cast<PartyPicker &>(dialog);
            *typeSeen = main_cus_type;
            picker.resultList().setRecNo(row);
            picker.choose();
            return 1;
        });
    };
    QString type;
    pickParty(2, &type);
    d->partyFromButton()->click();
    EXPECT_EQ(type, QStringLiteral("C"));
    EXPECT_EQ(d->partyFromEdit()->text(), QStringLiteral("C002"));
    // Unlike the number picker, the party from-button leaves the to-field empty.
    EXPECT_TRUE(d->partyToEdit()->text().isEmpty());
    pickParty(3, &type);
    d->partyToButton()->click();
    EXPECT_EQ(d->partyToEdit()->text(), QStringLiteral("C003"));

    // The picture documents' from-button limits the list to one party.
    auto p = openPictures(S("採購"));
    pickParty(1, &type);
    p->partyFromButton()->click();
    // 採購 makes the picker look for suppliers.
    EXPECT_EQ(type, QStringLiteral("S"));
    EXPECT_EQ(p->partyFromEdit()->text(), QStringLiteral("S001"));
    EXPECT_EQ(p->partyToEdit()->text(), QStringLiteral("S001"));
}

TEST_P(DocumentPrintTest, CalendarFillsTheDates)
{
    auto d = openPrint(S("銷貨"));
    // Choosing a date in the from-calendar fills both dates; the to-calendar changes only the end
    // date.
    d->dateFromButton()->click();
    d->calendar()->choose(QDate(2024, 5, 3));
    EXPECT_EQ(d->dateFromEdit()->maskedText(), QStringLiteral("2024/05/03"));
    EXPECT_EQ(d->dateToEdit()->maskedText(), QStringLiteral("2024/05/03"));
    d->dateToButton()->click();
    d->calendar()->choose(QDate(2024, 5, 9));
    EXPECT_EQ(d->dateFromEdit()->maskedText(), QStringLiteral("2024/05/03"));
    EXPECT_EQ(d->dateToEdit()->maskedText(), QStringLiteral("2024/05/09"));
}

TEST_P(DocumentPrintTest, RemovalStaysInTheList)
{
    storeDocument(S("訂購"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    storeDocument(S("訂購"), QStringLiteral("R1130502001"), QStringLiteral("2024/05/02"), QStringLiteral("C001"));
    auto d = openPrint(S("訂購"));
    d->searchButton()->click();
    // Removal acts on the current record, so row 1 is selected first.
    d->documents().setRecNo(1);
    d->removeButton()->click();
    EXPECT_EQ(listed(*d), QStringList{QStringLiteral("R1130502001")});
    // Both documents are still stored: removing a document only takes it off the list.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from stock_m where stock_type = ?"), {S("訂購")}).toInt(), 2);
    // The removed document does not print.
    script->onModal([](QDialog &) { return 0; });
    d->previewButton()->click();
    EXPECT_FALSE(reportText(*d).contains(QStringLiteral("R1130501001")));
    // A new search lists the removed document again.
    d->searchButton()->click();
    EXPECT_EQ(listed(*d).size(), 2);
}

TEST_P(DocumentPrintTest, EmptyListIsRefused)
{
    auto d = openPrint(S("銷貨"));
    // Before any search the picture and mail outputs find nothing listed.
    for (QPushButton *b : {d->picturesButton(), d->mailButton()}) {
        // clear empties the recorded messages, so lastText reads this button's message.
        script->clear();
        b->click();
        EXPECT_EQ(script->lastText(), S("沒有選取單據!"));
        EXPECT_EQ(script->lastCaption(), S("資料錯誤"));
    }
    // No documents were stored, so the search lists nothing and every output button must refuse.
    d->searchButton()->click();
    for (QPushButton *b :
         {d->previewButton(), d->printButton(), d->rtfButton(), d->picturesButton(), d->mailButton()}) {
        script->clear();
        b->click();
        EXPECT_EQ(script->lastText(), S("沒有選取單據!"));
        // The refusal comes before any preview, print or other modal dialog runs.
        EXPECT_EQ(script->modalCount(), 0);
    }
    // opened and mails come from the fixture and record the files opened and the mails composed.
    // Both must stay empty, and no RTF file may be written.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(mails.empty());
    EXPECT_FALSE(QFileInfo::exists(appFile(QStringLiteral("temp/單據.rtf"))));
    // The picture documents' mail on an empty list says nothing.
    auto p = openPictures(S("報價"));
    p->searchButton()->click();
    script->clear();
    p->mailButton()->click();
    EXPECT_TRUE(script->messages().empty());
    EXPECT_TRUE(mails.empty());
}

TEST_P(DocumentPrintTest, ColourSizeBoxDecidesThePaper)
{
    storeDocument(S("銷貨"), QStringLiteral("D1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    auto d = openPrint(S("銷貨"), QStringLiteral("D1130501001"));
    // With colour and size ticked, the paper box reads half sheet and is disabled; unticking
    // enables it.
    EXPECT_TRUE(d->colourSizeBox()->isChecked());
    EXPECT_EQ(d->paperBox()->currentText(), S("半張"));
    EXPECT_FALSE(d->paperBox()->isEnabled());
    d->colourSizeBox()->setChecked(false);
    EXPECT_TRUE(d->paperBox()->isEnabled());

    struct Case {
        bool colourSize;
        const char *paper;
        const char *layout;
    };
    // When ticked, the layout is cstock1 whatever the paper. When unticked, half sheet gives
    // stock1 and full page gives stock1-f.
    const Case cases[] = {{true, "全頁", "rep/cstock1.frf"},
                          {false, "半張", "rep/stock1.frf"},
                          {false, "全頁", "rep/stock1-f.frf"},
                          {false, "其他", "rep/stock1-f.frf"}}; // a typed text keeps the last layout
    for (const Case &c : cases) {
        SCOPED_TRACE(c.layout);
        // Each case unticks the box, types the paper and only then applies its own tick.
        d->colourSizeBox()->setChecked(false);
        d->paperBox()->setEditText(QString::fromUtf8(c.paper));
        d->colourSizeBox()->setChecked(c.colourSize);
        script->onModal([](QDialog &) { return 0; });
        d->previewButton()->click();
        // runState is reached through the class rather than the dialog, and holds the layout the
        // last preview used.
        EXPECT_EQ(DocumentPrintDialog::runState().layoutPath, QString::fromUtf8(c.layout));
        EXPECT_GT(d->report().pageCount(), 0);
    }

    // The transfer keeps its paper choice enabled with the box ticked.
    auto transfer = openPrint(S("轉貨調撥"));
    EXPECT_TRUE(transfer->colourSizeBox()->isChecked());
    EXPECT_TRUE(transfer->paperBox()->isEnabled());
    EXPECT_TRUE(shown(transfer->paperBox(), transfer.get()));
}

TEST_P(DocumentPrintTest, TwoDocumentPreviewShowsLinesAmountsAndFooter)
{
    storeDocument(S("銷貨"), QStringLiteral("D1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"), 2);
    storeDocument(S("銷貨"), QStringLiteral("D1130502001"), QStringLiteral("2024/05/02"), QStringLiteral("C002"), 1);
    auto d = openPrint(S("銷貨"));
    d->footerEdit()->setPlainText(QStringLiteral("貨品售出概不退換"));
    d->searchButton()->click();
    int previewPages = -1;
    QString suggested;
    // The hook replaces the save-file dialog: it captures the suggested name and returns an empty
    // path, so nothing is saved. It is cleared right after this preview.
    qrep::setSaveFileHook([&suggested](QWidget *, const QString &name, const QString &) {
        suggested = name;
        return QString();
    });
    script->onModal([&previewPages](QDialog &dialog) {
        previewPages = static_cast<qrep::PreviewWindow &>(dialog).pageCount();
        // The handler triggers the preview's PDF action so that the export reaches the save hook.
        for (QAction *action : dialog.findChildren<QAction *>()) {
            if (action->text() == QStringLiteral("PDF 檔"))
                action->trigger();
        }
        return 0;
    });
    d->previewButton()->click();
    qrep::setSaveFileHook({});
    EXPECT_EQ(previewPages, 2);
    // An export is offered under the documents' numbers.
    EXPECT_EQ(suggested, QStringLiteral("D1130501001-D1130502001.pdf"));
    const QString text = reportText(*d);
    for (const char *expected : {"銷貨單", "D1130501001", "D1130502001", "螺絲1", "螺帽2", "名稱C002", "總計:", "200",
                                 "貨品售出概不退換", "加扣款:"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // Each document starts on its own page, so the first page carries no text of the second.
    EXPECT_FALSE(d->report().document().pages[0].text().contains(QStringLiteral("D1130502001")));

    // Without amounts, the totals and the unit price drop out, while the lines and the footer
    // remain.
    d->amountsBox()->setChecked(false);
    script->onModal([](QDialog &) { return 0; });
    d->previewButton()->click();
    const QString without = reportText(*d);
    EXPECT_TRUE(without.contains(S("螺絲1")));
    EXPECT_FALSE(without.contains(S("總計:")));
    EXPECT_FALSE(without.contains(S("單價")));
    EXPECT_TRUE(without.contains(S("貨品售出概不退換")));

    // "列印" renders the same pages to the printer (a PDF here).
    d->printButton()->click();
    QFile pdf(printedPdf);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
}

TEST_P(DocumentPrintTest, OptionsShowTheirBands)
{
    storeDocument(S("銷貨"), QStringLiteral("D1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    exec(QStringLiteral("insert into stock_itemspec (comp, stock_type, stock_no, item_no, sn, item_spec) "
                        "values (?, ?, 'D1130501001', 'A001', '1', '不鏽鋼材質')"),
         {kComp, S("銷貨")});
    exec(QStringLiteral("insert into stock_itembom (comp, stock_type, stock_no, item_no, sn, item_ano, item_name, "
                        "item_q) values (?, ?, 'D1130501001', 'A001', '1', 'B001', '墊片', 3)"),
         {kComp, S("銷貨")});
    // Rows of another document never print under this one.
    exec(QStringLiteral("insert into stock_itemspec (comp, stock_type, stock_no, item_no, sn, item_spec) "
                        "values (?, ?, 'D1130509999', 'A001', '1', '別張描述')"),
         {kComp, S("銷貨")});
    auto d = openPrint(S("銷貨"), QStringLiteral("D1130501001"));
    // Counts the Line objects on the first page; preprinted paper must draw none.
    auto lines = [&d] {
        int n = 0;
        for (const qrep::RenderBand &b : d->report().document().pages[0].bands)
            for (const qrep::RenderItem &it : b.items)
                n += it.type == qrep::ObjectType::Line;
        return n;
    };
    struct Case {
        bool descriptions, components, preprinted;
    };
    for (const Case c :
         {Case{false, false, false}, Case{true, false, false}, Case{false, true, true}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.descriptions << c.components << c.preprinted);
        d->descriptionsBox()->setChecked(c.descriptions);
        d->componentsBox()->setChecked(c.components);
        d->preprintedBox()->setChecked(c.preprinted);
        script->onModal([](QDialog &) { return 0; });
        d->previewButton()->click();
        const QString text = reportText(*d);
        EXPECT_EQ(text.contains(S("不鏽鋼材質")), c.descriptions);
        EXPECT_EQ(text.contains(S("墊片")), c.components);
        EXPECT_FALSE(text.contains(S("別張描述")));
        // Only the preprinted choice decides whether lines are drawn.
        EXPECT_EQ(lines() == 0, c.preprinted);
    }
}

TEST_P(DocumentPrintTest, OneFooterPerCompanyForEveryKind)
{
    // These rows for another report type and another company must survive the footer saves
    // unchanged.
    exec(QStringLiteral("insert into report (comp, rep_type, rep_memo) values (?, '支票', 'cheque layout')"), {kComp});
    exec(QStringLiteral("insert into report (comp, rep_type, rep_memo) values ('別家', ?, '別家表尾')"), {S("銷貨")});
    auto purchase = openPrint(S("進貨"));
    EXPECT_TRUE(purchase->footerEdit()->toPlainText().isEmpty());
    purchase->footerEdit()->setPlainText(QStringLiteral("第一版"));
    // The purchase dialog saves under the sale type, and a second save overwrites the first, so
    // exactly one row remains for this company.
    purchase->saveFooterButton()->click();
    purchase->footerEdit()->setPlainText(QStringLiteral("第二版"));
    purchase->saveFooterButton()->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from report where comp = ? and rep_type = ?"), {kComp, S("銷貨")})
                  .toInt(),
              1);

    // The sale, consignment and consignment-return dialogs all read that one saved footer.
    for (const char *kind : {"銷貨", "寄賣", "託售歸還"}) {
        SCOPED_TRACE(kind);
        auto d = openPrint(S(kind));
        EXPECT_EQ(d->footerEdit()->toPlainText(), S("第二版"));
        EXPECT_EQ(d->reportValue(QStringLiteral("rep_foot")).toString(), S("第二版"));
    }
    EXPECT_EQ(scalar(QStringLiteral("select rep_memo from report where comp = ? and rep_type = ?"), {kComp, S("支票")})
                  .toString(),
              QStringLiteral("cheque layout"));
    EXPECT_EQ(scalar(QStringLiteral("select rep_memo from report where comp = '別家'")).toString(), S("別家表尾"));
}

TEST_P(DocumentPrintTest, VariablesAnswerTheOptions)
{
    auto d = openPrint(S("銷貨"));
    // By default amounts and descriptions read Y, components read N, and noline is true.
    EXPECT_EQ(d->reportValue(QStringLiteral("smoney")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(d->reportValue(QStringLiteral("sp")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(d->reportValue(QStringLiteral("bom")).toString(), QStringLiteral("N"));
    EXPECT_EQ(d->reportValue(QStringLiteral("noline")).toBool(), true);
    d->preprintedBox()->setChecked(true);
    d->componentsBox()->setChecked(true);
    d->amountsBox()->setChecked(false);
    // Ticking preprinted turns noline false.
    EXPECT_EQ(d->reportValue(QStringLiteral("noline")).toBool(), false);
    EXPECT_EQ(d->reportValue(QStringLiteral("bom")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(d->reportValue(QStringLiteral("smoney")).toString(), QStringLiteral("N"));
    EXPECT_EQ(d->reportValue(QStringLiteral("title")).toString(), S("銷貨單"));
    EXPECT_EQ(d->reportValue(QStringLiteral("sfor1")).toString(), QStringLiteral("#,##0"));
    EXPECT_EQ(d->reportValue(QStringLiteral("stock_option")).toString(), S("加扣款"));
    // Only the picture dialog sets dbimage, so here the value is an invalid QVariant.
    EXPECT_FALSE(d->reportValue(QStringLiteral("dbimage")).isValid());
}

TEST_P(DocumentPrintTest, LetterheadFollowsThePictureFile)
{
    storeDocument(S("銷貨"), QStringLiteral("D1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    // A picture named after the company with .1.jpg in the application folder becomes the
    // letterhead: pichead reads 1 and the company name is not printed.
    QImage head(300, 60, QImage::Format_RGB32);
    head.fill(Qt::blue);
    ASSERT_TRUE(head.save(appFile(kComp + QStringLiteral(".1.jpg"))));
    auto d = openPrint(S("銷貨"), QStringLiteral("D1130501001"));
    script->onModal([](QDialog &) { return 0; });
    d->previewButton()->click();
    EXPECT_EQ(d->reportValue(QStringLiteral("pichead")).toString(), QStringLiteral("1"));
    bool picture = false;
    for (const qrep::RenderBand &b : d->report().document().pages[0].bands)
        for (const qrep::RenderItem &it : b.items)
            picture = picture || (it.type == qrep::ObjectType::Picture && !it.image.isNull());
    EXPECT_TRUE(picture);
    EXPECT_FALSE(reportText(*d).contains(S("測試股份有限公司")));

    // Once the file is gone, the next preview sets pichead to 0 and prints the company name again.
    QFile::remove(appFile(kComp + QStringLiteral(".1.jpg")));
    script->onModal([](QDialog &) { return 0; });
    d->previewButton()->click();
    EXPECT_EQ(d->reportValue(QStringLiteral("pichead")).toString(), QStringLiteral("0"));
    EXPECT_TRUE(reportText(*d).contains(S("測試股份有限公司")));
}

TEST_P(DocumentPrintTest, RtfAndPicturesWriteTheNamedFiles)
{
    storeDocument(S("銷貨"), QStringLiteral("D1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"), 30);
    auto d = openPrint(S("銷貨"), QStringLiteral("D1130501001"));
    d->rtfButton()->click();
    const QString rtf = appFile(QStringLiteral("temp/單據.rtf"));
    ASSERT_TRUE(QFileInfo::exists(rtf));
    // The written RTF is the one file handed over to be opened.
    EXPECT_EQ(opened, QStringList{rtf});
    QFile rtfFile(rtf);
    ASSERT_TRUE(rtfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(rtfFile.read(5) == "{\\rtf");

    opened.clear();
    d->picturesButton()->click();
    ASSERT_EQ(d->report().pageCount(), 2); // thirty lines fill two half sheets
    const QString first = appFile(QStringLiteral("temp/D1130501001_1.jpg"));
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(appFile(QStringLiteral("temp/D1130501001_2.jpg"))));
    EXPECT_FALSE(QFileInfo::exists(appFile(QStringLiteral("temp/D1130501001_3.jpg"))));
    // One picture is written per page, named by number and page counted from 1, but only the first
    // is opened.
    EXPECT_EQ(opened, QStringList{first});
}

TEST_P(DocumentPrintTest, MailComposesOneMessagePerDocumentWithItsOwnPages)
{
    storeDocument(S("銷貨"), QStringLiteral("D1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"), 1);
    storeDocument(S("銷貨"), QStringLiteral("D1130502001"), QStringLiteral("2024/05/02"), QStringLiteral("C002"), 30);
    storeDocument(S("銷貨"), QStringLiteral("D1130503001"), QStringLiteral("2024/05/03"), QStringLiteral("C003"), 1);
    storeDocument(S("銷貨"), QStringLiteral("D1130504001"), QStringLiteral("2024/05/04"), QStringLiteral("S001"), 1);
    auto d = openPrint(S("銷貨"));
    d->searchButton()->click();
    // The current record is the third, yet mail goes through all four listed documents.
    d->documents().setRecNo(3);
    d->mailButton()->click();

    ASSERT_EQ(mails.size(), 4u);
    struct Expected {
        const char *number;
        const char *address;
        const char *name;
        int pages;
    };
    const Expected expected[] = {
        {"D1130501001", "c001@example.tw", "大同", 1},
        {"D1130502001", "c002@example.tw", "c002@example.tw", 2}, // no short name: the address
        {"D1130503001", nullptr, nullptr, 1},                     // no address
        {"D1130504001", nullptr, nullptr, 1},                     // a supplier's number on a sale
    };
    for (size_t i = 0; i < mails.size(); ++i) {
        const Expected &e = expected[i];
        SCOPED_TRACE(e.number);
        const qnet::MailMessage &m = mails[i];
        EXPECT_EQ(m.subject, S("銷貨") + QString::fromUtf8(e.number));
        EXPECT_EQ(m.text, m.subject);
        if (e.address) {
            ASSERT_EQ(m.to.size(), 1);
            EXPECT_EQ(m.to[0].address, QString::fromUtf8(e.address));
            EXPECT_EQ(m.to[0].name, QString::fromUtf8(e.name));
        } else {
            EXPECT_TRUE(m.to.isEmpty());
        }
        EXPECT_TRUE(m.from.address.isEmpty());
        // Each message attaches one picture per page of its own document, so the thirty-line
        // document attaches two.
        ASSERT_EQ(m.attachments.size(), e.pages);
        for (int p = 0; p < e.pages; ++p) {
            const QString file = appFile(QStringLiteral("temp/%1_%2.jpg").arg(QString::fromUtf8(e.number)).arg(p + 1));
            EXPECT_EQ(QFileInfo(m.attachments[p].path), QFileInfo(file));
            EXPECT_TRUE(QFileInfo::exists(file));
        }
    }
    // Mailing leaves the current record on the last document, and a full success shows no message.
    EXPECT_EQ(d->documents().recNo(), 4);
    EXPECT_TRUE(script->messages().empty());

    // Without a mail program every document is still tried, and the user
    // is told once.
    mails.clear();
    int tries = 0;
    // This composer refuses every message with the text the user should see.
    quelt::setMailComposer([&tries](const qnet::MailMessage &) {
        ++tries;
        return quelt::Result::refused(QStringLiteral("無法開啟郵件程式，請自行以郵件程式寄出。"));
    });
    d->mailButton()->click();
    EXPECT_EQ(tries, 4);
    // The refusal is shown once, not once per document.
    ASSERT_EQ(script->messages().size(), 1u);
    EXPECT_EQ(script->lastText(), QStringLiteral("無法開啟郵件程式，請自行以郵件程式寄出。"));
}

TEST_P(DocumentPrintTest, PictureDocumentsPrintProductPictures)
{
    storeDocument(S("報價"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"), 2);
    auto d = openPictures(S("報價"), QStringLiteral("R1130501001"));
    EXPECT_EQ(d->titleLabel()->text(), S("圖片報價單"));
    EXPECT_EQ(listed(*d), QStringList{QStringLiteral("R1130501001")});
    for (QPushButton *b : {d->previewButton(), d->printButton(), d->rtfButton(), d->picturesButton(), d->mailButton()})
        EXPECT_TRUE(shown(b, d.get()));
    // dbimage points at the image folder under the application directory, and smoney is not set at
    // all.
    EXPECT_EQ(d->reportValue(QStringLiteral("dbimage")).toString(), appFile(QStringLiteral("image/")));
    EXPECT_FALSE(d->reportValue(QStringLiteral("smoney")).isValid());

    script->onModal([](QDialog &) { return 0; });
    d->previewButton()->click();
    EXPECT_EQ(PictureDocumentDialog::runState().layoutPath, QStringLiteral("rep/orderpic.frf"));
    int pictures = 0;
    for (const qrep::RenderBand &b : d->report().document().pages[0].bands)
        for (const qrep::RenderItem &it : b.items)
            if (it.type == qrep::ObjectType::Picture && !it.image.isNull() && it.image.width() == 40)
                ++pictures;
    // Only pictures 40 pixels wide are counted.
    EXPECT_EQ(pictures, 1); // A001 has a picture, A002 none
    EXPECT_TRUE(reportText(*d).contains(S("圖片報價單")));

    // Its mail needs no preview first and tests the letterhead itself.
    PictureDocumentDialog::forgetRunState();
    auto fresh = openPictures(S("報價"), QStringLiteral("R1130501001"));
    fresh->mailButton()->click();
    // Mailing sets pichead itself; with no letterhead file it reads 0.
    EXPECT_EQ(fresh->reportValue(QStringLiteral("pichead")).toString(), QStringLiteral("0"));
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, S("報價R1130501001"));
    EXPECT_EQ(mails[0].attachments.size(), 1);

    auto inquiry = openPictures(S("詢價"));
    EXPECT_EQ(inquiry->titleLabel()->text(), S("詢價單"));
    auto proposal = openPictures(S("提案"));
    // A kind without a title row keeps the label's own text.
    EXPECT_EQ(proposal->titleLabel()->text(), QStringLiteral("title"));
}

TEST_P(DocumentPrintTest, OtherKindsRenderFromFixtureDocuments)
{
    struct Case {
        const char *kind;
        const char *title;
        const char *layout;
    };
    const Case cases[] = {
        {"寄賣", "寄賣單", "rep/cbstock1.frf"},       {"託售歸還", "託售歸還單", "rep/cbstock1.frf"},
        {"組合", "產品組合單", "rep/bstore1.frf"},    {"拆解", "產品拆解單", "rep/bstore1.frf"},
        {"轉貨調撥", "轉貨調撥單", "rep/store1.frf"}, {"庫存調整", "庫存調整單", "rep/store1.frf"},
        {"庫存盤點", "庫存盤點單", "rep/store2.frf"}, {"進料", "代工進料單", "rep/manuf1.frf"},
        {"出料", "託工出料單", "rep/manuf1.frf"},     {"領料", "生產領料單", "rep/manuf2.frf"},
        {"入庫", "生產入庫單", "rep/manuf2.frf"},     {"採購", "採購單", "rep/order2.frf"},
        {"詢價", "詢價單", "rep/order2.frf"},         {"報價", "報價單", "rep/order1.frf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        storeDocument(S(c.kind), QStringLiteral("X1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
        if (quelt::findDocKind(S(c.kind))->isAssembly()) // its line a finished one, as the editor saves it
            exec(S("update stock_item set indus_no = '母件成品' where stock_type = ?"), {S(c.kind)});
        auto d = openPrint(S(c.kind), QStringLiteral("X1130501001"));
        script->onModal([](QDialog &) { return 0; });
        d->previewButton()->click();
        EXPECT_EQ(DocumentPrintDialog::runState().layoutPath, QString::fromUtf8(c.layout));
        const QString text = reportText(*d);
        EXPECT_TRUE(text.contains(S(c.title)));
        EXPECT_TRUE(text.contains(S("螺絲1")));
    }
    // Components print under their assembled product.
    qtest::Document(S("組合"), QStringLiteral("X1130501001"))
        .firstLine(2)
        .line(qtest::Line(QStringLiteral("A002"), 4, 0)
                  .name(S("零件螺帽"))
                  .set(QStringLiteral("indus_no"), QStringLiteral("A001")))
        .storeLines(db(), kComp);
    auto assembly = openPrint(S("組合"), QStringLiteral("X1130501001"));
    script->onModal([](QDialog &) { return 0; });
    assembly->previewButton()->click();
    // The component name must appear after the product line, and only once.
    const QStringList lines = reportText(*assembly).split(u'\n');
    const qsizetype product = lines.indexOf(S("螺絲1"));
    ASSERT_GE(product, 0);
    EXPECT_TRUE(lines.mid(product).join(u'\n').contains(S("零件螺帽")));
    EXPECT_EQ(lines.filter(S("零件螺帽")).size(), 1);
    // The stock count asks for colour and size by its own flag.
    EXPECT_EQ(DocumentPrintDialog::runState().stockCountFlag, QStringLiteral("1"));
}

QUELT_INSTANTIATE_ENGINES(DocumentPrintTest);

class EditorPrintTest : public PrintTest {};

TEST_P(EditorPrintTest, EditorsHandOverTheDocumentOnScreen)
{
    // The editors read the number prefix, the formats and the tax rate from these globals.
    main_no_prefix = QStringLiteral("R");
    main_qty_fmt = QStringLiteral("%.0f");
    main_price_fmt = QStringLiteral("%.2f");
    main_amt_fmt = QStringLiteral("%.0f");
    main_tax_rate = QStringLiteral("0.05");
    storeDocument(S("銷貨"), QStringLiteral("D1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    storeDocument(S("銷貨"), QStringLiteral("D1130502001"), QStringLiteral("2024/05/02"), QStringLiteral("C001"));
    storeDocument(S("訂購"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("C001"));
    storeDocument(S("訂購"), QStringLiteral("R1130502001"), QStringLiteral("2024/05/02"), QStringLiteral("C001"));

    struct Seen {
        QString formName, kind, title;
        QStringList numbers;
    } seen;
    // Queues a handler that records what the editor handed over and then leaves the dialog.
    // dynamic_cast reports a failure if some other dialog arrives.
    auto record = [this, &seen] {
        script->onModal([&seen](QDialog &dialog) {
            auto *d = dynamic_cast<DocumentOutputDialog *>(&dialog);
            EXPECT_NE(d, nullptr);
            if (d) {
                seen = {d->objectName(), d->kind(), d->titleLabel()->text(), listed(*d)};
                d->leaveButton()->click();
            }
            return 0;
        });
    };

    main_stock_type = S("銷貨");
    TradeDocumentWindow sale(nullptr, QStringLiteral("stock"));
    sale.setUp();
    ASSERT_TRUE(sale.showNumber(QStringLiteral("D1130501001")));
    record();
    sale.printDocument();
    EXPECT_EQ(seen.formName, QStringLiteral("stockrep"));
    EXPECT_EQ(seen.kind, S("銷貨"));
    EXPECT_EQ(seen.numbers, QStringList{QStringLiteral("D1130501001")});
    // Leaving the print dialog clears the number again.
    EXPECT_TRUE(main_stock_no.isEmpty());

    main_stock_type = S("訂購");
    std::unique_ptr<OrderWindow> order(DocumentEditorWindow::create<OrderWindow>(nullptr, QStringLiteral("order_2")));
    ASSERT_TRUE(order->showNumber(QStringLiteral("R1130502001")));
    const QList<QAction *> items = order->printMenu()->actions();
    ASSERT_GE(items.size(), 2);
    record();
    items[0]->trigger(); // "列印&單據"
    EXPECT_EQ(seen.formName, QStringLiteral("stockrep"));
    EXPECT_EQ(seen.title, S("訂購單"));
    EXPECT_EQ(seen.numbers, QStringList{QStringLiteral("R1130502001")});
    record();
    items[1]->trigger(); // "列印&圖片單據"
    EXPECT_EQ(seen.formName, QStringLiteral("picrep"));
    EXPECT_EQ(seen.title, S("圖片訂購單"));
    EXPECT_EQ(seen.numbers, QStringList{QStringLiteral("R1130502001")});

    // "列印&尺寸單據": the size sheet of the same document, its sizes heading the columns.
    ASSERT_EQ(items.size(), 3);
    // The order's lines get XL as their first size, which the size sheet must show in its first
    // size field.
    exec(QStringLiteral("update stock_item set item_sp1 = 'XL' where stock_type = ? and stock_no = 'R1130502001'"),
         {S("訂購")});
    QString sizeSheet;
    script->onModal([&sizeSheet](QDialog &dialog) {
        auto *d = dynamic_cast<SizeSheetDialog *>(&dialog);
        EXPECT_NE(d, nullptr);
        if (d)
            sizeSheet = d->title() + QLatin1Char(':') + d->sizeEdit(0)->text();
        return 0;
    });
    items[2]->trigger();
    EXPECT_EQ(sizeSheet, S("訂購單:XL"));
}

TEST_P(EditorPrintTest, TitleOpensTheLayoutChosenLastInTheDesigner)
{
    storeDocument(S("採購"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"), QStringLiteral("S001"));
    auto d = openPrint(S("採購"), QStringLiteral("R1130501001"));
    // Releasing the left button over the title asks for the designer.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Nothing chosen yet in this run: nothing opens.
    QApplication::sendEvent(d->titleLabel(), &release);
    // No layout has been chosen yet in this run, so no modal dialog runs.
    EXPECT_EQ(script->modalCount(), 0);

    script->onModal([](QDialog &) { return 0; });
    d->previewButton()->click();
    QString designed;
    script->onModal([&designed](QDialog &dialog) {
        if (auto *designer = dynamic_cast<qrep::DesignerWindow *>(&dialog))
            designed = designer->path();
        return 0;
    });
    QApplication::sendEvent(d->titleLabel(), &release);
    // After the purchase preview chose order2.frf, the title opens that layout in the designer.
    EXPECT_EQ(QFileInfo(designed), QFileInfo(appFile(QStringLiteral("rep/order2.frf"))));

    // Another dialog of the run opens the same layout until it chooses one.
    auto sale = openPrint(S("銷貨"));
    designed.clear();
    script->onModal([&designed](QDialog &dialog) {
        if (auto *designer = dynamic_cast<qrep::DesignerWindow *>(&dialog))
            designed = designer->path();
        return 0;
    });
    QApplication::sendEvent(sale->titleLabel(), &release);
    EXPECT_EQ(QFileInfo(designed), QFileInfo(appFile(QStringLiteral("rep/order2.frf"))));
    // A kind without a row keeps the plain title.
    EXPECT_EQ(openPrint(S("提案"))->titleLabel()->text(), QStringLiteral("title"));
}

QUELT_INSTANTIATE_ENGINES(EditorPrintTest);
