// A document kind added as a row: a sample issue ("樣品") that moves stock
// out like a sale but leaves no open amount, shown by the sale and purchase
// editor through a subclass that only hands over its row.

#include "common/globals.h"
#include "documentfixture.h"
#include "shell/recordtoolbar.h"
#include "shell/windowregistry.h"

namespace {

// Builds the sample kind once, on the first call. It copies the sale kind that findDocKind returns
// and overrides the word, program code, form name, caption, side, money sign, money rows and
// invoice button. Later calls return the same static object, so every SampleWindow shares one
// kind.
const quelt::DocKind &sampleKind()
{
    static const quelt::DocKind kind = [] {
        quelt::DocKind k = *quelt::findDocKind(quelt::kind::sale); // the editor's facts of a sale
        k.word = QStringLiteral("樣品");
        k.progCode = QStringLiteral("T01");
        k.formName = QStringLiteral("sample");
        k.caption = QStringLiteral("樣品單");
        // Clearing side, money sign and money rows is what sets this kind apart from the sale it
        // copies. The fields left untouched stay as the sale's, and the test below shows a save
        // still moves stock out.
        k.side = QString();
        k.moneySign = 0;
        k.money = quelt::MoneyRows::None;
        k.invoiceButton = false;
        return k;
    }();
    return kind;
}

class SampleWindow : public TradeDocumentWindow {
public:
    // Hands TradeDocumentWindow the form name "sample" and the shared kind, and adds nothing else.
    explicit SampleWindow(QWidget *owner) : TradeDocumentWindow(owner, QStringLiteral("sample"), sampleKind()) {}
};

} // namespace

class NewKindTest : public DocumentTest {};

TEST_P(NewKindTest, ARowAndASmallSubclassMakeAWorkingEditor)
{
    // Registers a factory under "sample", creates the window through it at once, and removes the
    // entry right after, so the registry holds it only inside this test.
    quelt::WindowRegistry::instance().add(QStringLiteral("sample"), [](QWidget *owner) -> QWidget * {
        return DocumentEditorWindow::create<SampleWindow>(owner);
    });
    // No owner is passed, so the unique_ptr alone owns the window and deletes it when the test
    // ends.
    std::unique_ptr<QWidget> made(quelt::WindowRegistry::instance().create(QStringLiteral("sample"), nullptr));
    quelt::WindowRegistry::instance().remove(QStringLiteral("sample"));
    auto *w = dynamic_cast<SampleWindow *>(made.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("樣品單"));
    EXPECT_EQ(w->mode(), SampleWindow::Mode::Add);
    w->header().fieldByName("stock_ip").setText(QStringLiteral("C001"));
    pickProducts(*w, {1});
    typeLine(*w, "item_q", QStringLiteral("4"));
    w->toolbar()->saveButton()->click();
    ASSERT_EQ(w->mode(), SampleWindow::Mode::Save);
    const QString number = w->session().number();
    EXPECT_EQ(number, QStringLiteral("R1130517001"));
    // Issuing 4 with nothing on hand leaves -4. The delete below brings it back to 0 and removes
    // the stock_m row.
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), -4);
    EXPECT_EQ(scalar("select stock_type from stock_m where stock_no = ?", {number}).toString(), QStringLiteral("樣品"));
    EXPECT_EQ(scalar("select acct_style from stock_m where stock_no = ?", {number}).toString(), QStringLiteral("0"));
    // The Yes answer is queued before the click that raises the delete confirmation.
    script->answer(QMessageBox::Yes);
    w->toolbar()->deleteButton()->click();
    EXPECT_DOUBLE_EQ(onHand(QStringLiteral("A001")), 0);
    EXPECT_EQ(count("select count(*) from stock_m where stock_type = '樣品'"), 0);
}

// Instantiates the parameterised suite, so each TEST_P runs once per parameter the macro supplies.
QUELT_INSTANTIATE_ENGINES(NewKindTest);
