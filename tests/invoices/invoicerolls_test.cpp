// The invoice number rolls ("inv_set"): opening on a document's period,
// the generation's checks and runs, clearing a period and voiding a number;
// two clerks generating, clearing and taking numbers of one period at once.

#include "common/globals.h"
#include "invoicefixture.h"
#include "invoices/invoicerolls.h"
#include "invoices/invoicerollsdialog.h"
#include "shell/windowregistry.h"
#include "support/twoclerks.h"

// Adds two helpers: one reads a roll's numbers in order straight from inv_set, the other drives a
// generation through the dialog's fields.
class InvoiceRollsTest : public InvoiceTest {
protected:
    QStringList roll(const QString &kind = QStringLiteral("三聯式"), const QString &year = QStringLiteral("113"),
                     const QString &period = QStringLiteral("05"))
    {
        // Returns only the test company's rows of one kind, year and period, sorted as text; after
        // a wrap this puts XY00000000 before XY99999999.
        return column(QStringLiteral("select inv_no from inv_set where comp = ? and inv_type = ? and inv_year = ? "
                                     "and inv_mon = ? order by inv_no"),
                      {kComp, kind, year, period});
    }
    void generate(InvoiceRollsDialog &d, const QString &start, const QString &count)
    {
        d.startEdit()->setText(start);
        d.countEdit()->setText(count);
        // The click runs the dialog's checks and, when they pass, the generation; any messages go
        // to the scripted service.
        d.generateButton()->click();
    }
};

TEST_P(InvoiceRollsTest, RegisteredUnderItsName)
{
    EXPECT_TRUE(quelt::WindowRegistry::instance().contains(QStringLiteral("inv_set")));
}

TEST_P(InvoiceRollsTest, OpensOnThePeriodOfTheMonthAndSaysWhenTheRollIsEmpty)
{
    // The single roll is stored under period "11", the first month of the 11-12 period.
    storeRoll({QStringLiteral("AB00000001")}, QStringLiteral("97"), QStringLiteral("11"));
    struct Case {
        const char *month, *period;
        bool empty;
    } cases[] = {{"02", "01-02", true}, {"11", "11-12", false}, {"12", "11-12", false}, {"07", "07-08", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        script->clear();
        InvoiceRollsDialog d(QStringLiteral("97"), QString::fromUtf8(c.month));
        EXPECT_EQ(d.yearBox()->currentText(), QStringLiteral("97"));
        EXPECT_EQ(d.periodBox()->currentText(), QString::fromUtf8(c.period));
        EXPECT_EQ(d.kindBox()->currentText(), QStringLiteral("三聯式"));
        EXPECT_EQ(d.countEdit()->text(), QStringLiteral("50"));
        EXPECT_EQ(d.roll().recordCount(), c.empty ? 0 : 1);
        if (c.empty) {
            EXPECT_EQ(lastText(), QStringLiteral("此月份尚未產生發票，請先設定發票!"));
            EXPECT_EQ(lastCaption(), QStringLiteral("注意"));
        } else {
            EXPECT_TRUE(script->messages().empty());
        }
    }
    // The year list holds the years in the company's rolls.
    InvoiceRollsDialog d(QStringLiteral("113"), QStringLiteral("05"));
    EXPECT_GE(d.yearBox()->findText(QStringLiteral("97")), 0);
}

TEST_P(InvoiceRollsTest, GenerationChecksInOrder)
{
    struct Case {
        const char *name, *year, *start, *count, *message;
    } cases[] = {
        {"no year", "", "", "", "請選擇發票年份!"},
        {"no start", "113", "", "", "請輸入起始號碼!"},
        {"no count", "113", "XY12345678", "", "請輸入發票張數!"},
        {"bad digits", "113", "XY1234A678", "5", "請輸入起始號碼輸入錯誤!"},
        {"no letters only", "113", "XY", "5", "請輸入起始號碼輸入錯誤!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceRollsDialog d(QStringLiteral("113"), QStringLiteral("05"));
        script->clear();
        d.yearBox()->setEditText(QString::fromUtf8(c.year));
        generate(d, QString::fromUtf8(c.start), QString::fromUtf8(c.count));
        // The checks run in the order of the cases and stop at the first failure, so each attempt
        // gives exactly one message and writes nothing.
        ASSERT_EQ(script->messages().size(), 1u);
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(lastCaption(), QStringLiteral("注意"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from inv_set")), 0);
    }
}

TEST_P(InvoiceRollsTest, RunsSkipHeldNumbersWrapAndServeBothKinds)
{
    InvoiceRollsDialog d(QStringLiteral("113"), QStringLiteral("05"));
    // Fifty numbers from XY12345678 end at XY12345727 (12345678 + 49). Each new row is unused with
    // empty stock_type and inv_date, and the dialog shows them on the first row.
    generate(d, QStringLiteral("XY12345678"), QStringLiteral("50"));
    QStringList fifty = roll();
    ASSERT_EQ(fifty.size(), 50);
    EXPECT_EQ(fifty.first(), QStringLiteral("XY12345678"));
    EXPECT_EQ(fifty.last(), QStringLiteral("XY12345727"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_set where inv_memo = '未使用' and stock_type = '' "
                                   "and inv_date = ''")),
              50);
    EXPECT_EQ(d.roll().recordCount(), 50);
    EXPECT_EQ(d.roll().recNo(), 1);

    // The same run again adds nothing; an overlapping run adds only what
    // was missing, the held numbers counting towards the total.
    generate(d, QStringLiteral("XY12345678"), QStringLiteral("50"));
    EXPECT_EQ(roll().size(), 50);
    // XY12345720 for 10 covers 720 to 729. Since 720 to 727 are held, only 728 and 729 are added,
    // 52 in all.
    generate(d, QStringLiteral("XY12345720"), QStringLiteral("10"));
    EXPECT_EQ(roll().size(), 52);
    EXPECT_EQ(roll().last(), QStringLiteral("XY12345729"));

    // Past 99999999 the digits start again at 00000000.
    d.periodBox()->setCurrentText(QStringLiteral("07-08"));
    // The 07-08 period has no roll yet, so its dataset is closed.
    EXPECT_FALSE(d.roll().isActive());
    // Two numbers from XY99999999 are 99999999 and then 00000000, stored under period "07".
    generate(d, QStringLiteral("XY99999999"), QStringLiteral("2"));
    EXPECT_EQ(roll(QStringLiteral("三聯式"), QStringLiteral("113"), QStringLiteral("07")),
              (QStringList{QStringLiteral("XY00000000"), QStringLiteral("XY99999999")}));

    // The same run for the other kind is a roll of its own.
    d.kindBox()->setCurrentText(QStringLiteral("二聯式"));
    generate(d, QStringLiteral("XY99999999"), QStringLiteral("2"));
    EXPECT_EQ(roll(QStringLiteral("二聯式"), QStringLiteral("113"), QStringLiteral("07")).size(), 2);
    // The start at 99999999 was accepted: either no message came, or the last one was not the
    // format error.
    EXPECT_TRUE(script->messages().empty() || lastText() != QStringLiteral("請輸入起始號碼輸入錯誤!"));
}

TEST_P(InvoiceRollsTest, ACountThatIsNoNumberGeneratesNothing)
{
    InvoiceRollsDialog d(QStringLiteral("113"), QStringLiteral("05"));
    script->clear();
    // 五十 is no number, so a 資料錯誤 message appears and no run follows.
    generate(d, QStringLiteral("XY12345678"), QStringLiteral("五十"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    // A count of 0 writes no number either.
    generate(d, QStringLiteral("XY12345678"), QStringLiteral("0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_set")), 0);
}

TEST_P(InvoiceRollsTest, ClearingRefusedWhileANumberIsUsedOrVoided)
{
    struct Case {
        const char *name, *kind, *memo;
    } cases[] = {
        {"used three-part", "三聯式", "S1130517001"},
        {"voided two-part", "二聯式", "作廢"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The table is emptied for each case because the rows of the previous case are still
        // there.
        exec(QStringLiteral("delete from inv_set"));
        storeRoll({QStringLiteral("XY00000001"), QStringLiteral("XY00000002")}, QStringLiteral("113"),
                  QStringLiteral("05"), QStringLiteral("三聯式"));
        storeRoll({QStringLiteral("XY00000001"), QStringLiteral("XY00000002")}, QStringLiteral("113"),
                  QStringLiteral("05"), QStringLiteral("二聯式"));
        // One number of one kind is marked used (a document number) or voided. The clear covers
        // both kinds of the period, so either mark blocks it and all four rows stay.
        exec(QStringLiteral("update inv_set set inv_memo = ? where inv_type = ? and inv_no = 'XY00000002'"),
             {QString::fromUtf8(c.memo), QString::fromUtf8(c.kind)});
        InvoiceRollsDialog d(QStringLiteral("113"), QStringLiteral("05"));
        script->clear();
        d.clearButton()->click();
        EXPECT_EQ(lastText(), QStringLiteral("此月份發票已使用過，不得刪除!"));
        EXPECT_EQ(lastCaption(), QStringLiteral("注意"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from inv_set")), 4);
    }
}

TEST_P(InvoiceRollsTest, ClearingRemovesBothKindsOfThePeriodAndCompanyOnly)
{
    const QStringList numbers{QStringLiteral("XY00000001"), QStringLiteral("XY00000002")};
    storeRoll(numbers, QStringLiteral("113"), QStringLiteral("05"), QStringLiteral("三聯式"));
    storeRoll(numbers, QStringLiteral("113"), QStringLiteral("05"), QStringLiteral("二聯式"));
    storeRoll(numbers, QStringLiteral("113"), QStringLiteral("07"));
    storeRoll(numbers, QStringLiteral("113"), QStringLiteral("05"), QStringLiteral("三聯式"), QStringLiteral("他公司"));
    // The other company's rows are voided, which would block a clear of their own period. The
    // clear below still succeeds, so both the check and the delete look at the test company only.
    exec(QStringLiteral("update inv_set set inv_memo = '作廢' where comp = '他公司'"));
    InvoiceRollsDialog d(QStringLiteral("113"), QStringLiteral("05"));
    script->clear();
    d.clearButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_FALSE(d.roll().isActive());
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_set where comp = ? and inv_mon = '05'"), {kComp}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_set where comp = ? and inv_mon = '07'"), {kComp}), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from inv_set where comp = '他公司'")), 2);
}

TEST_P(InvoiceRollsTest, VoidingWritesTheCurrentNumberAtOnce)
{
    storeRoll({QStringLiteral("XY00000001"), QStringLiteral("XY00000002")}, QStringLiteral("113"),
              QStringLiteral("05"));
    // XY00000002 is already taken by sale S001; voiding it still replaces the memo with 作廢.
    exec(QStringLiteral("update inv_set set inv_memo = 'S001', stock_type = '銷貨' where inv_no = 'XY00000002'"));
    InvoiceRollsDialog d(QStringLiteral("113"), QStringLiteral("05"));
    // Voiding acts on the dataset's current row, here the last one, XY00000002.
    d.roll().last();
    d.voidButton()->click();
    EXPECT_EQ(rollState(QStringLiteral("XY00000002")), QStringLiteral("作廢"));
    EXPECT_EQ(rollState(QStringLiteral("XY00000001")), QStringLiteral("未使用"));
    // No pending changes: the click itself wrote the void to the database, with no save needed.
    EXPECT_FALSE(d.roll().hasPendingChanges());
}

TEST_P(InvoiceRollsTest, ANumberIsHeldOncePerRoll)
{
    storeRoll({QStringLiteral("XY00000001")}, QStringLiteral("113"), QStringLiteral("05"));
    // The database rejects a second row with the same company, kind, year, period and number, so
    // exec returns false.
    EXPECT_FALSE(db().exec(QStringLiteral("insert into inv_set (comp, inv_type, inv_year, inv_mon, inv_no, inv_memo) "
                                          "values (?, '三聯式', '113', '05', 'XY00000001', '未使用')"),
                           {kComp}));
}

// A clerk generates a run while another's overlapping run of the same roll
// is written and not yet committed: the second waits, skips the numbers the
// first wrote and adds the rest; each number is stored once.
TEST_P(InvoiceRollsTest, TwoClerksGeneratingOneRollAtOnceStoreEachNumberOnce)
{
    const quelt::InvoiceRoll mayRoll{kComp, QStringLiteral("三聯式"), QStringLiteral("113"), QStringLiteral("05")};
    std::unique_ptr<qdb::Connection> second;
    quelt::Result first, other;
    quelt::RollGeneration done;
    // whileHeldOpen gets three steps: the first run on db(), opening a second connection, and the
    // overlapping run on that connection. The second connection is closed inside the last step.
    qtest::whileHeldOpen(
        db(), [&] { first = quelt::generateInvoiceRun(db(), mayRoll, QStringLiteral("XY00000001"), 50); },
        [&] { second = m_db->connectAgain(); },
        [&] {
            // Twenty numbers from XY00000041 cover 41 to 60. The first run wrote 1 to 50, so 41 to
            // 50 are skipped and 51 to 60 written: 10 and 10.
            other = quelt::generateInvoiceRun(*second, mayRoll, QStringLiteral("XY00000041"), 20, &done);
            second.reset();
        });
    EXPECT_TRUE(first.ok()) << first.message().toStdString();
    EXPECT_TRUE(other.ok()) << other.message().toStdString();
    EXPECT_EQ(done.written, 10);
    EXPECT_EQ(done.skipped, 10);
    const QStringList numbers = roll();
    // The roll ends with 60 numbers, XY00000001 to XY00000060, none stored twice.
    ASSERT_EQ(numbers.size(), 60);
    EXPECT_EQ(numbers.first(), QStringLiteral("XY00000001"));
    EXPECT_EQ(numbers.last(), QStringLiteral("XY00000060"));
}

// A clerk clears a period while another takes one of its numbers for a
// sale, whichever writes first and holds its transaction open: a number
// taken is never deleted; either the clear is refused or the number is not
// taken.
TEST_P(InvoiceRollsTest, AClearNeverDeletesANumberTakenMeanwhile)
{
    const quelt::InvoiceRoll mayRoll{kComp, QStringLiteral("三聯式"), QStringLiteral("113"), QStringLiteral("05")};
    const QString sale = QStringLiteral("S1130517001");
    // Takes XY00000001 for the sale in its own transaction, which must commit, and returns what
    // the take reports.
    const auto take = [&](qdb::Connection &conn) {
        qdb::Transaction transaction(conn);
        const quelt::TakenInvoice taken = quelt::takeInvoiceNumber(conn, mayRoll, QStringLiteral("XY00000001"), kSale,
                                                                   sale, QStringLiteral("2024/05/17"));
        EXPECT_TRUE(transaction.commit()) << conn.lastError().toStdString();
        return taken.outcome;
    };
    enum class First { Take, Clear };
    for (const First first : {First::Take, First::Clear}) {
        SCOPED_TRACE(first == First::Take ? "taken first" : "cleared first");
        exec(QStringLiteral("delete from inv_set"));
        storeRoll({QStringLiteral("XY00000001"), QStringLiteral("XY00000002")}, QStringLiteral("113"),
                  QStringLiteral("05"));
        std::unique_ptr<qdb::Connection> second;
        quelt::TakenInvoice::Outcome taken = quelt::TakenInvoice::Failed;
        quelt::Result cleared;
        const auto clear = [&](qdb::Connection &conn) {
            cleared = quelt::clearInvoicePeriod(conn, kComp, QStringLiteral("113"), QStringLiteral("05"));
        };
        qtest::whileHeldOpen(
            db(),
            [&] {
                if (first == First::Take)
                    taken = take(db());
                else
                    clear(db());
            },
            [&] { second = m_db->connectAgain(); },
            [&] {
                if (first == First::Take)
                    clear(*second);
                else
                    taken = take(*second);
                second.reset();
            });
        // Take first: the clear sees a used number and is refused with its message, and both the
        // taken number and the two rows survive.
        if (first == First::Take) {
            EXPECT_EQ(taken, quelt::TakenInvoice::Taken);
            EXPECT_EQ(cleared.message(), QStringLiteral("此月份發票已使用過，不得刪除!"));
            EXPECT_EQ(rollState(QStringLiteral("XY00000001")), sale);
            EXPECT_EQ(roll().size(), 2);
        } else {
            EXPECT_TRUE(cleared.ok()) << cleared.message().toStdString();
            EXPECT_NE(taken, quelt::TakenInvoice::Taken);
            EXPECT_NE(taken, quelt::TakenInvoice::Replaced);
            EXPECT_EQ(roll().size(), 0);
        }
    }
}

// Each TEST_P above runs once on each database engine.
QUELT_INSTANTIATE_ENGINES(InvoiceRollsTest);
