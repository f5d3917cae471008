// The assembly and disassembly editor ("bstoremg1", "bstoremg2") driven
// offscreen, each case for both kinds: the bill loaded times the finished
// quantity, the refusals, signed rows in both warehouses and the finished
// unit cost, components set to 0, the finished line's removal question,
// the question before leaving a finished line with unsaved components,
// dates and numbers, review, delete, and printing through the print dialog.

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>

#include "common/globals.h"
#include "common/numbering.h"
#include "documents/documenteditor.h"
#include "master/warehousebox.h"
#include "printing/documentprintdialog.h"
#include "shell/recordtoolbar.h"
#include "stock/assemblywindow.h"
#include "stockfixture.h"
#include "support/celltyping.h"
#include "support/pickerinput.h"
#include "support/typing.h"
#include "support/printtopdf.h"
#include "support/testdb.h"

namespace {

// One editor Name per case, with the document kind it must open, its window title, and the sign of
// its finished rows; component rows in the components' warehouse carry the opposite sign, so one
// set of assertions covers both kinds.
struct KindCase {
    const char *formName;
    QString kind;
    int sign; // of the finished lines
    QString title;
};

// Assembly comes first and disassembly second; the colour-and-size test uses front(), so it runs
// on the assembly Name only.
std::vector<KindCase> kindCases()
{
    return {{"bstoremg1", quelt::kind::assembly, +1, QStringLiteral("產品組合")},
            {"bstoremg2", quelt::kind::disassembly, -1, QStringLiteral("產品拆解")}};
}

} // namespace

// A001 is made of A002 x 3 and A003 x 1 (its bill also names A001 itself).
class AssemblyWindowTest : public StockTest {
protected:
    void SetUp() override
    {
        // If the base set-up fails fatally, the test stops here, before any bill rows are inserted
        // into a database that may not be ready.
        ASSERT_NO_FATAL_FAILURE(StockTest::SetUp());
        // With a finished quantity of 2, the loaded components become A002 x 3 x 2 = 6 and A003 x
        // 1 x 2 = 2. The A001 row names the product itself and must not come back as a component
        // of itself.
        const std::pair<const char *, int> bill[] = {{"A002", 3}, {"A003", 1}, {"A001", 1}};
        for (const auto &[component, quantity] : bill) {
            const QString item = QString::fromUtf8(component);
            // Each component's bill name is "零件" followed by its number. The grid and the printout
            // are checked against these names.
            exec(QStringLiteral("insert into item_bom (comp, item_no, item_ano, item_name, item_q) "
                                "values (?, 'A001', ?, ?, ?)"),
                 {kComp, item, QString(QStringLiteral("零件") + item), quantity});
        }
    }
    /// The editor of the case's Name on a new document: finished goods in
    /// "總倉", components in "門市", finished A001 x 2 with its bill loaded.
    std::unique_ptr<AssemblyWindow> startWithBill(const KindCase &c)
    {
        // open may hand back a null window. The null goes straight back to the caller, which stops
        // on ASSERT_TRUE(w).
        auto w = open<AssemblyWindow>(c.formName, c.kind);
        if (!w)
            return w;
        // The components' warehouse is set before the finished line is picked. The test of the
        // refusals clears it again to show which check runs first.
        w->header().fieldByName(QStringLiteral("stock_store1")).setValue(kShop);
        pickProducts(*w, {1});
        // The quantity is typed before the bill is loaded, because the load multiplies each bill
        // quantity by the quantity already on the line.
        typeLine(*w, "item_q", QStringLiteral("2"));
        w->loadBillButton()->click();
        return w;
    }
    /// The next case starts without documents.
    void forgetDocuments()
    {
        // Each looping test calls this at the end of an iteration. The second kind's row counts,
        // on-hand sums and document numbers then start from an empty table.
        exec(QStringLiteral("delete from stock_item"));
        exec(QStringLiteral("delete from stock_m"));
    }
    double stored(const QString &kind, const char *item, const char *field)
    {
        // A column name cannot be a bound parameter, so the field is spliced into the SQL text.
        // Callers pass only literal column names.
        return scalar(QStringLiteral("select %1 from stock_item where stock_type = ? and item_no = ?")
                          .arg(QLatin1String(field)),
                      {kind, QString::fromUtf8(item)})
            .toDouble();
    }
};

// The window title, the kind and the missing party field all come from the Name, whichever kind
// word is passed in.
TEST_P(AssemblyWindowTest, EachNameOpensItsOwnKind)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.formName);
        // The other kind handed over does not change the Name's own.
        auto w = open<AssemblyWindow>(c.formName, c.sign > 0 ? quelt::kind::disassembly : quelt::kind::assembly);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->kind().word, c.kind);
        EXPECT_EQ(w->windowTitle(), c.title);
        EXPECT_TRUE(w->session().isNew());
        EXPECT_TRUE(w->partsWarehouseBox()->isEnabled());
        // A new document starts with no components' warehouse, which is why startWithBill has to
        // set one.
        EXPECT_EQ(w->header().fieldByName(QStringLiteral("stock_store1")).asString(), QString());
        EXPECT_EQ(w->partyField(), nullptr);
    }
}

TEST_P(AssemblyWindowTest, BillTimesTheFinishedQuantityThenSignedRowsAndTheUnitCost)
{
    // For each kind this follows one document: bill loaded, two refused saves, an accepted save,
    // and then the rows, on-hand quantities and cost it wrote.
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.formName);
        auto w = startWithBill(c);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->shownFinishedProduct(), QStringLiteral("A001"));
        EXPECT_EQ(qtest::valuesOf(w->partLines(), "item_no"), (QStringList{"A002", "A003"})); // not A001 itself
        EXPECT_EQ(qtest::valuesOf(w->partLines(), "item_q"), (QStringList{"6", "2"}));
        EXPECT_EQ(qtest::valuesOf(w->partLines(), "item_name"), (QStringList{"零件A002", "零件A003"}));
        w->loadBillButton()->click(); // a second load adds nothing
        EXPECT_EQ(w->partLines().recordCount(), 2);

        // Refusals: the component warehouse first, then the finished-goods one.
        struct Refusal {
            const char *field;
            const char *message;
        };
        // The order is the one the save checks. Clearing stock_store1 while stock_store is still
        // set shows the components' warehouse message first. Each pass puts its field back, so the
        // next pass sees only its own field empty.
        for (const Refusal &r :
             {Refusal{"stock_store1", "零件倉庫不可以為空!"}, Refusal{"stock_store", "成品倉庫不可以為空!"}}) {
            const QVariant kept = w->header().fieldByName(QLatin1String(r.field)).value();
            w->header().fieldByName(QLatin1String(r.field)).setValue(QString());
            w->toolbar()->saveButton()->click();
            EXPECT_EQ(lastText(), QString::fromUtf8(r.message));
            EXPECT_EQ(w->partLines().recordCount(), 2); // still the finished line's only
            w->header().fieldByName(QLatin1String(r.field)).setValue(kept);
        }
        // Neither refused save wrote a document header.
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m")), 0);

        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        // Assembly: A001 +2 in the finished-goods warehouse, A002 -6 and A003 -2 in the shop.
        // Disassembly reverses every sign.
        EXPECT_DOUBLE_EQ(onHand("A001", kStore), 2 * c.sign);
        EXPECT_DOUBLE_EQ(onHand("A002", kShop), -6 * c.sign);
        EXPECT_DOUBLE_EQ(onHand("A003", kShop), -2 * c.sign);
        // A003 is the second component, and its serial is "02". Components are therefore numbered
        // in their own sequence and not after the finished line.
        EXPECT_EQ(scalar(QStringLiteral("select stock_sn from stock_item where stock_type = ? and item_no = 'A003'"),
                         {c.kind})
                      .toString(),
                  QStringLiteral("02"));
        // An assembly's finished piece costs its components: (6 x 20 + 2 x 2) / 2.
        if (c.sign > 0) {
            EXPECT_DOUBLE_EQ(stored(c.kind, "A001", "item_cost"), 62.0);
        }
        EXPECT_EQ(w->shownFinishedProduct(), QStringLiteral("A001"));
        EXPECT_EQ(w->partLines().recordCount(), 2);
        // Once the document is saved, its components' warehouse can no longer be changed in the
        // box.
        EXPECT_FALSE(w->partsWarehouseBox()->isEnabled());
        forgetDocuments();
    }
}

TEST_P(AssemblyWindowTest, AQuantityThatIsNoFiniteNumberIsRefusedAsTypedInEitherGrid)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.formName);
        auto w = startWithBill(c);
        ASSERT_TRUE(w);
        w->partLines().first(); // A002 x 6
        // Each unreadable text is tried in both grids, and the message is cleared first so that
        // lastText reports only this typing. The quantity must stay at its value from before, 6 or
        // 2.
        for (const QString &typed : qtest::unreadableNumbers()) {
            SCOPED_TRACE(typed.toStdString());
            script->clear();
            ASSERT_TRUE(qtest::typeIntoCell(w->partGrid(), "item_q", typed));
            EXPECT_EQ(lastText(), QStringLiteral("輸入格式錯誤"));
            EXPECT_DOUBLE_EQ(w->partLines().fieldByName(QStringLiteral("item_q")).asDouble(), 6);
            script->clear();
            ASSERT_TRUE(qtest::typeIntoCell(w->lineGrid(), "item_q", typed));
            EXPECT_EQ(lastText(), QStringLiteral("輸入格式錯誤"));
            EXPECT_DOUBLE_EQ(w->lines().fieldByName(QStringLiteral("item_q")).asDouble(), 2);
        }
        // After every refused typing, the save still writes the quantities that were there before.
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        EXPECT_DOUBLE_EQ(onHand("A001", kStore), 2 * c.sign);
        EXPECT_DOUBLE_EQ(onHand("A002", kShop), -6 * c.sign);
        EXPECT_DOUBLE_EQ(stored(c.kind, "A002", "item_q"), 6);
        forgetDocuments();
    }
}

TEST_P(AssemblyWindowTest, EachGridOffersTheColoursAndSizesOfItsLinesProduct)
{
    // The colour list comes from item_type1 (item_sp) and the size list from item_type2
    // (item_sp1). A002 has a colour but no size.
    exec(QStringLiteral("insert into item_type1 (comp, item_no, item_type) values (?, 'A001', '紅')"), {kComp});
    exec(QStringLiteral("insert into item_type2 (comp, item_no, item_type) values (?, 'A001', 'L')"), {kComp});
    exec(QStringLiteral("insert into item_type1 (comp, item_no, item_type) values (?, 'A002', '藍')"), {kComp});
    const KindCase c = kindCases().front();
    auto w = startWithBill(c);
    ASSERT_TRUE(w);
    auto pickList = [](qui::DBGrid *grid, const char *field) {
        return grid->gridColumn(quelt::editor::columnOf(grid, field)).pickList;
    };
    // The lists follow the product of the current row, so each grid is moved onto the row under
    // test before its column is read.
    w->lines().first();
    EXPECT_EQ(pickList(w->lineGrid(), "item_sp"), QStringList{QStringLiteral("紅")});
    EXPECT_EQ(pickList(w->lineGrid(), "item_sp1"), QStringList{QStringLiteral("L")});
    ASSERT_TRUE(w->partLines().locate(QStringLiteral("item_no"), {QStringLiteral("A002")}));
    EXPECT_EQ(pickList(w->partGrid(), "item_sp"), QStringList{QStringLiteral("藍")});
    EXPECT_TRUE(pickList(w->partGrid(), "item_sp1").isEmpty());
}

TEST_P(AssemblyWindowTest, ComponentsNeedAFinishedProductAndGoAtZero)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.formName);
        auto w = open<AssemblyWindow>(c.formName, c.kind);
        ASSERT_TRUE(w);
        // Neither way of adding components works until a finished product is on the line, and
        // neither one adds a row.
        for (QPushButton *b : {w->pickPartsButton(), w->loadBillButton()}) {
            script->clear();
            b->click();
            EXPECT_EQ(lastText(), QStringLiteral("成品不可以為空!"));
        }
        EXPECT_EQ(w->partLines().recordCount(), 0);
        // The reassignment drops the first window. The test goes on with a fresh document that has
        // the bill loaded and is then saved.
        w = startWithBill(c);
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();

        // Picked components skip the finished product and those listed.
        qtest::chooseProducts(*script, w->pickPartsButton(), {1, 2});
        // The count is still 2, so the pick added no row.
        EXPECT_EQ(w->partLines().recordCount(), 2);
        w->partLines().last();
        w->removePartButton()->click(); // A003 to 0: gone at the save
        w->toolbar()->saveButton()->click();
        // Only A001 and A002 remain; the A003 row set to 0 was deleted by the save.
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_type = ?"), {c.kind}), 2);
        EXPECT_DOUBLE_EQ(onHand("A003", kShop), 0);

        // The finished line's "刪除產品" asks first; No changes nothing.
        script->answer(QMessageBox::No);
        w->removeLineButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("刪除會清除零件明細喔!確定要刪除嗎?"));
        EXPECT_EQ(script->lastCaption(), QStringLiteral("刪除確認"));
        EXPECT_FALSE(w->session().linesEditing());
        script->answer(QMessageBox::Yes);
        w->removeLineButton()->click();
        // Yes does not remove the rows. It sets the finished line and its components to 0, and the
        // next save deletes every stock row but keeps the document header.
        EXPECT_EQ(qtest::valuesOf(w->lines(), "item_q"), (QStringList{"0"}));
        EXPECT_EQ(qtest::valuesOf(w->partLines(), "item_q"), (QStringList{"0"}));
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_type = ?"), {c.kind}), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_m where stock_type = ?"), {c.kind}), 1);
    }
}

// A clerk at the keys: a finished product and its quantity typed on a new
// document, then components typed into the component grid, then 存檔.
TEST_P(AssemblyWindowTest, ComponentsTypedAfterATypedFinishedProductAreKept)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.formName);
        auto w = open<AssemblyWindow>(c.formName, c.kind);
        ASSERT_TRUE(w);
        w->header().fieldByName(QStringLiteral("stock_store1")).setValue(kShop);
        // The window is shown and made active so that the key presses reach the grid holding
        // focus.
        w->resize(1280, 900);
        w->show();
        QApplication::setActiveWindow(w.get());

        // No finished product yet: the component grid's new row is refused, aloud.
        w->pages()->setCurrentIndex(1);
        w->partGrid()->setFocus();
        script->clear();
        // In this grid Down on an empty grid would add a row. With no finished product the row is
        // refused, and the refusal message is shown.
        qtest::pressKey(Qt::Key_Down);
        EXPECT_EQ(lastText(), QStringLiteral("成品不可以為空!"));
        EXPECT_EQ(w->partLines().recordCount(), 0);

        w->pages()->setCurrentIndex(0);
        w->lineGrid()->setFocus();
        qtest::pressKey(Qt::Key_Down);
        ASSERT_EQ(w->lines().recordCount(), 1);
        // Row 0, opened by the first key typed and committed with Tab, as a clerk would type it.
        ASSERT_TRUE(qtest::typeIntoCell(w->lineGrid(), 0, "item_no", QStringLiteral("A001"),
                                        qtest::CellOpening::FirstKey, Qt::Key_Tab));
        ASSERT_TRUE(qtest::typeIntoCell(w->lineGrid(), 0, "item_q", QStringLiteral("2"), qtest::CellOpening::FirstKey,
                                        Qt::Key_Tab));
        EXPECT_EQ(w->shownFinishedProduct(), QStringLiteral("A001"));

        w->pages()->setCurrentIndex(1);
        w->partGrid()->setFocus();
        script->clear();
        const std::pair<const char *, const char *> typed[] = {{"A002", "6"}, {"A003", "2"}};
        for (int row = 0; row < 2; ++row) {
            qtest::pressKey(Qt::Key_Down);
            // Each Down must add exactly one component row. If it does not, the assertion prints
            // the refusal message.
            ASSERT_EQ(w->partLines().recordCount(), row + 1) << lastText().toStdString();
            ASSERT_TRUE(qtest::typeIntoCell(w->partGrid(), row, "item_no", QString::fromUtf8(typed[row].first),
                                            qtest::CellOpening::FirstKey, Qt::Key_Tab));
            ASSERT_TRUE(qtest::typeIntoCell(w->partGrid(), row, "item_q", QString::fromUtf8(typed[row].second),
                                            qtest::CellOpening::FirstKey, Qt::Key_Tab));
        }
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        // The finished product typed over: its components go with the line.
        w->pages()->setCurrentIndex(0);
        // Typing another product over the finished line keeps its components and moves their
        // indus_no to the new product. Typing A001 back restores the original link.
        for (const char *finished : {"A003", "A001"}) {
            ASSERT_TRUE(qtest::typeIntoCell(w->lineGrid(), 0, "item_no", QString::fromLatin1(finished),
                                            qtest::CellOpening::FirstKey, Qt::Key_Tab));
            EXPECT_EQ(w->shownFinishedProduct(), QString::fromLatin1(finished));
            EXPECT_EQ(qtest::valuesOf(w->partLines(), "item_no"), (QStringList{"A002", "A003"}));
            EXPECT_EQ(qtest::valuesOf(w->partLines(), "indus_no"), QStringList(2, QString::fromLatin1(finished)));
        }
        ASSERT_TRUE(qtest::typeIntoCell(w->lineGrid(), 0, "item_q", QStringLiteral("2"), qtest::CellOpening::FirstKey,
                                        Qt::Key_Tab)); // a typed product starts at 1
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        // Both typed components were saved under A001.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from stock_item where stock_type = ? and indus_no = 'A001'"),
                         {c.kind})
                      .toInt(),
                  2);
        EXPECT_DOUBLE_EQ(onHand("A001", kStore), 2 * c.sign);
        EXPECT_DOUBLE_EQ(onHand("A002", kShop), -6 * c.sign);
        EXPECT_DOUBLE_EQ(onHand("A003", kShop), -2 * c.sign);
        if (c.sign > 0) {
            EXPECT_DOUBLE_EQ(stored(c.kind, "A001", "item_cost"), 62.0); // (6 x 20 + 2 x 2) / 2
        }
        forgetDocuments();
    }
}

// Two finished lines: leaving the first with unsaved components asks; No
// stays on it, Yes shows the second's components and drops the edits.
TEST_P(AssemblyWindowTest, LeavingAFinishedLineWithUnsavedComponentsAsks)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.formName);
        auto w = startWithBill(c);
        ASSERT_TRUE(w);
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        script->clear();
        pickProducts(*w, {3}); // A003 as a second finished line: nothing unsaved to ask about
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        w->toolbar()->saveButton()->click();
        ASSERT_EQ(qtest::valuesOf(w->lines(), "item_no"), (QStringList{"A001", "A003"}));
        w->lines().first();
        w->partLines().first();
        // Changing A002 to 9 and posting it leaves component edits that are not saved. These edits
        // trigger the question when the cursor leaves the line.
        ASSERT_TRUE(w->partLines().edit());
        w->partLines().fieldByName(QStringLiteral("item_q")).setText(QStringLiteral("9"));
        w->partLines().post();

        script->answer(QMessageBox::No);
        // With No, the move is cancelled: the cursor stays on A001 and the edit to 9 is still
        // there.
        w->lines().next();
        EXPECT_EQ(lastText(), QStringLiteral("零件明細尚未存檔喔!確定要離開嗎?"));
        EXPECT_EQ(w->lines().fieldByName(QStringLiteral("item_no")).asString(), QStringLiteral("A001"));
        EXPECT_EQ(w->shownFinishedProduct(), QStringLiteral("A001"));
        EXPECT_EQ(qtest::valuesOf(w->partLines(), "item_q"), (QStringList{"9", "2"}));

        script->answer(QMessageBox::Yes);
        // With Yes, the cursor moves to A003, which has no components.
        w->lines().next();
        EXPECT_EQ(w->shownFinishedProduct(), QStringLiteral("A003"));
        EXPECT_EQ(w->partLines().recordCount(), 0);
        w->lines().first();
        // Coming back reloads A001's components as they were saved, so the unsaved 9 is lost.
        EXPECT_EQ(qtest::valuesOf(w->partLines(), "item_q"), (QStringList{"6", "2"})); // as saved
        forgetDocuments();
    }
}

TEST_P(AssemblyWindowTest, DatesNumbersReviewAndDelete)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.formName);
        auto w = open<AssemblyWindow>(c.formName, c.kind);
        ASSERT_TRUE(w);
        qdb::Dataset &h = w->header();
        const QString first = w->session().number();
        h.edit();
        // An impossible date is refused, and the field keeps its old value.
        EXPECT_FALSE(h.fieldByName(QStringLiteral("stock_date")).setText(QStringLiteral("2024/13/40")));
        EXPECT_EQ(lastText(), QStringLiteral("日期格式錯誤"));
        // Re-dating the document gives it a new number based on the new date.
        EXPECT_TRUE(h.fieldByName(QStringLiteral("stock_date")).setText(QStringLiteral("2024/05/18")));
        const QString redated = w->session().number();
        EXPECT_NE(redated, first);
        EXPECT_TRUE(redated.endsWith(QStringLiteral("1130518001"))) << redated.toStdString();

        // The number taken meanwhile: told, and saved under the next one.
        qtest::Document(c.kind, redated).date(QStringLiteral("2024/05/18")).store(db(), kComp);
        h.fieldByName(QStringLiteral("stock_store1")).setValue(kShop);
        pickProducts(*w, {1});
        w->toolbar()->saveButton()->click();
        EXPECT_EQ(lastText(), quelt::clashNotice().text);
        EXPECT_TRUE(w->session().number().endsWith(QStringLiteral("1130518002")));

        // An approved document cannot be saved or deleted until it is withdrawn.
        w->toolbar()->approveButton()->click();
        EXPECT_FALSE(w->toolbar()->saveButton()->isEnabled());
        EXPECT_FALSE(w->toolbar()->deleteButton()->isEnabled());
        w->toolbar()->withdrawButton()->click();
        EXPECT_TRUE(w->toolbar()->deleteButton()->isEnabled());
        // Deleting asks for confirmation first. After the delete the session shows the document
        // stored under the re-dated number.
        script->answer(QMessageBox::Yes);
        w->toolbar()->deleteButton()->click();
        EXPECT_EQ(count(QStringLiteral("select count(*) from stock_item where stock_type = ?"), {c.kind}), 0);
        EXPECT_EQ(w->session().number(), redated); // the one before it
        forgetDocuments();
    }
}

// "列印": the print dialog on the kind and number shown, its preview from
// rep/bstore1 titled by the kind, and a PDF from its "列印".
TEST_P(AssemblyWindowTest, PrintsThroughThePrintDialog)
{
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.formName);
        auto w = startWithBill(c);
        ASSERT_TRUE(w);
        w->toolbar()->saveButton()->click();
        ASSERT_FALSE(w->session().isNew()) << lastText().toStdString();
        // printed returns the kind handed to the print dialog and the text of its preview.
        const auto [kind, text] = printed(*w);
        EXPECT_EQ(kind, c.kind);
        // The finished line with its components under it, from the bill's names.
        for (const QString &expected : {QString(c.title + QStringLiteral("單")), w->session().number(), kStore,
                                        QStringLiteral("螺絲"), QStringLiteral("零件A002"), QStringLiteral("零件A003")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("A002")), 2) << text.toStdString(); // once, as a component

        const QString pdf = qtest::tempDir() + QStringLiteral("/assembly.pdf");
        // The old file is removed first, so a PDF left by an earlier run cannot pass the check.
        QFile::remove(pdf);
        qtest::printToPdf(pdf);
        // When the print dialog opens modally, the handler clicks the dialog's own print button
        // and returns 0 as the dialog's result.
        script->onModal([](QDialog &d) {
            dynamic_cast<DocumentPrintDialog &>(d).printButton()->click();
            return 0;
        });
        w->toolbar()->printButton()->click();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file written must begin with the PDF signature.
        EXPECT_TRUE(file.read(4) == "%PDF");
    }
}

// Registers the TEST_P cases of this fixture with the parameter values that the macro supplies.
QUELT_INSTANTIATE_ENGINES(AssemblyWindowTest);
