// The document session and posting without any window: saving, numbering,
// a failed save leaving nothing, deletion by reversal and its refusals, the
// cost rules, the cited consignment lines, new products, order money rows,
// typed dates, browsing and approval - on both engines.

#include <gtest/gtest.h>

#include "common/dockind.h"
#include "common/globals.h"
#include "common/linerules.h"
#include "common/pricing.h"
#include "common/stockbalance.h"
#include "documents/documentsession.h"
#include "documents/posting.h"
#include "platform/sys/clock.h"
#include "support/builders.h"
#include "support/login.h"
#include "support/testdb.h"
#include "support/twoclerks.h"

using quelt::DocumentSession;

namespace {

// The company and warehouse that SetUp stores and logs in to, and that the stored-row queries
// below filter on through `comp`.
const QString kComp = QStringLiteral("測試公司");
const QString kStore = QStringLiteral("總倉");

// Dereferences the lookup's result unchecked, so `formName` must name a registered kind: "stock",
// "stock_3", "order_2", "stock_5" and the other names the tests pass.
const quelt::DocKind &kindOf(const char *formName)
{
    return *quelt::findDocKindByName(QString::fromUtf8(formName));
}

} // namespace

// Parameterised by engine; QUELT_INSTANTIATE_ENGINES at the end runs every TEST_P once on each
// engine against a fresh TestDatabase.
class DocumentSessionTest : public ::testing::TestWithParam<qdb::Engine> {
protected:
    // The order matters. Globals are reset and the clock fixed before the database exists, so
    // every new document is dated 2024/05/17 and numbered from that day, as in "R1130517001". The
    // company, warehouse and parties are stored only after the login.
    void SetUp() override
    {
        // Tests here assign globals such as main_cost_method. The reset runs here and again in
        // TearDown, so one case's cost method never carries into the next.
        quelt::resetGlobals();
        qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
        m_db = std::make_unique<qtest::TestDatabase>(GetParam());
        qtest::logInToTradeGlobals(kComp, kStore);
        qtest::Company(kComp).currencies({{QStringLiteral("NT$"), 1}}).store(db());
        qtest::Warehouse(kStore).store(db(), kComp);
        // Both products start at cost 10 and list price 100. CostRulesOnSaveAndDelete and
        // AFailedSaveWritesNothingAndKeepsWhatWasEntered compare against that cost of 10.
        for (const char *item : {"A001", "A002"})
            qtest::Product(QString::fromUtf8(item))
                .name(QStringLiteral("螺絲"))
                .listPrice(100)
                .cost(10)
                .store(db(), kComp);
        // The parties the documents name: a save refuses one not stored.
        for (const char *customer : {"C001", "C002"})
            qtest::Party::customer(QString::fromUtf8(customer)).name(QStringLiteral("大同")).store(db(), kComp);
        // The one supplier: cases whose kind has partyType "S" trade with S001, all the others
        // with C001.
        qtest::Party::supplier(QStringLiteral("S001")).name(QStringLiteral("永和")).store(db(), kComp);
    }
    // The database goes first, while the fixed clock and globals are still in place; then the
    // clock is cleared and the globals reset, the reverse of SetUp.
    void TearDown() override
    {
        m_db.reset();
        qsys::clearFixedNow();
        quelt::resetGlobals();
    }

    // Every helper and test goes through this connection unless it opens a second one with
    // connectAgain.
    qdb::Connection &db() { return m_db->connection(); }
    // The ASSERT only ends this helper, not the calling test, but the failure still marks the test
    // as failed and shows the statement and the engine's error.
    void exec(const char *sql, const QVariantList &values = {})
    {
        ASSERT_TRUE(db().exec(QString::fromUtf8(sql), values)) << sql << ": " << db().lastError().toStdString();
    }
    // Takes the first column of the first row as a double. A NULL, such as `sum` over no rows,
    // reads as 0, so the callers see 0 when nothing is stored.
    double number(const char *sql, const QVariantList &values = {})
    {
        return db().scalar(QString::fromUtf8(sql), values).toDouble();
    }
    double cost(const char *item)
    {
        // Reads the cost column that the cost rules write, across every company's rows for that
        // item number.
        return number("select item_cost from item where item_no = ?", {QString::fromUtf8(item)});
    }
    double onHand(const char *item)
    {
        // Sums stock_num over every line of the item in all warehouses. `coalesce` gives 0 when no
        // line names it, as for A001 after an order, which moves no stock.
        return number("select coalesce(sum(stock_num), 0) from stock_item where item_no = ?",
                      {QString::fromUtf8(item)});
    }

    /// A new document of `kind` for `party` with lines of (item, quantity, price).
    std::unique_ptr<DocumentSession> start(const quelt::DocKind &kind, const QString &party,
                                           const std::vector<std::tuple<const char *, double, double>> &lines)
    {
        // Passes on to the overload with the fixture's own connection. The clerk tests call the
        // other overload with a second connection.
        return start(db(), kind, party, lines);
    }
    /// The same on `connection`.
    std::unique_ptr<DocumentSession> start(qdb::Connection &connection, const quelt::DocKind &kind,
                                           const QString &party,
                                           const std::vector<std::tuple<const char *, double, double>> &lines)
    {
        // The session is built for one kind. It must get `addNew` before any header field is set,
        // since the header is empty until then.
        auto s = std::make_unique<DocumentSession>(connection, kind);
        EXPECT_TRUE(s->addNew());
        // Only the party is set here. The warehouse, currency, date and number come from
        // `addNew`'s defaults, which is why saves name the company's only warehouse.
        s->header().fieldByName(QStringLiteral("stock_ip")).setValue(party);
        for (const auto &[item, quantity, price] : lines)
            addLine(*s, item, quantity, price);
        return s;
    }
    /// `quantity` typed on the first line, as the line grid's cell takes it.
    void typeFirstQuantity(DocumentSession &s, const char *quantity)
    {
        s.lines().first();
        quelt::LineValues line = quelt::readLine(s.lines());
        // The text goes through the line rules as a grid cell would take it, so the amount follows
        // the quantity: on a 500-price line, "5" gives 5 x 2500. A value set straight on the field
        // would skip those rules.
        quelt::typeQuantity(line, s.lineRules(), QString::fromLatin1(quantity));
        // The values are read before `edit`, then written back into the edited row and posted, so
        // the row holds the rule-derived amount as well as the quantity.
        ASSERT_TRUE(s.lines().edit());
        ASSERT_TRUE(quelt::writeLine(s.lines(), line));
        ASSERT_TRUE(s.lines().post());
    }
    void addLine(DocumentSession &s, const char *item, double quantity, double price)
    {
        // Each call appends after the last line, so lines keep the order in which they were added.
        ASSERT_TRUE(s.lines().append());
        quelt::LineValues line = quelt::readLine(s.lines());
        line.item_no = QString::fromUtf8(item);
        line.item_name = QStringLiteral("螺絲");
        line.listPrice = 100;
        // The price goes through the same rules as a typed cell before the quantity does, leaving
        // an amount of quantity x price: 3 at 50 stores 150.
        quelt::typePrice(line, s.lineRules(), QString::number(price));
        quelt::typeQuantity(line, s.lineRules(), QString::number(quantity));
        ASSERT_TRUE(quelt::writeLine(s.lines(), line));
        ASSERT_TRUE(s.lines().post());
    }
    /// A consignment of 10 A001 out to C001 and a sale of 4 drawn on it, saved.
    std::unique_ptr<DocumentSession> saleDrawnOnAConsignment()
    {
        // The consignment out is written straight to the tables, not through a session: 10 of A001
        // at 50 to C001, with an empty colour and size, under its own number on 2024/05/01.
        qtest::Document(quelt::kind::consignOut, QStringLiteral("R1130501001"))
            .date(QStringLiteral("2024/05/01"))
            .party(QStringLiteral("C001"))
            .line(qtest::Line(QStringLiteral("A001"), 10, 50).colour(QString()).size(QString()))
            .store(db(), kComp);
        auto s = start(kindOf("stock"), QStringLiteral("C001"), {{"A001", 4, 50}});
        // The sale's only line is pointed at that consignment by its type and number. The save
        // then changes the consignment's own line, as ASaleDrawnOnAConsignmentKeepsWhatIsStillOut
        // checks.
        s->lines().edit();
        s->lines().fieldByName(QStringLiteral("srec_type")).setValue(QStringLiteral("寄賣"));
        s->lines().fieldByName(QStringLiteral("srec_no")).setValue(QStringLiteral("R1130501001"));
        s->lines().post();
        // Saved on the fixed day, so the sale numbers itself R1130517001. Only the consignment
        // carries the 0501 number.
        saved(*s);
        return s;
    }
    /// The running balance equals the sum of the lines.
    void expectBalanced(const char *after)
    {
        SCOPED_TRACE(after);
        // The check result can itself fail (the ASSERT shows its message) or succeed with a list
        // of mismatches. An empty list means every kept balance equals the sum of its lines.
        const auto differences = quelt::stockbalance::check(db());
        ASSERT_TRUE(differences) << differences.message().toStdString();
        for (const quelt::stockbalance::Difference &d : *differences)
            ADD_FAILURE() << d.itemNo.toStdString() << " in " << d.store.toStdString() << ": kept " << d.kept
                          << ", lines " << d.summed;
    }
    QString saved(DocumentSession &s)
    {
        // An EXPECT rather than an ASSERT, so a refused save still lets the test go on. It then
        // gets whatever number `Saved` holds, which ANumberTakenMeanwhileIsRenumbered shows may
        // differ from the session's number before the save.
        const DocumentSession::Saved out = s.save();
        EXPECT_TRUE(out.result) << out.result.message().toStdString();
        return out.number;
    }

    // Owns the engine's database for one test. TearDown's reset drops it before the clock is
    // cleared.
    std::unique_ptr<qtest::TestDatabase> m_db;
};

TEST_P(DocumentSessionTest, ASaveNumbersWritesAndShowsTheDocument)
{
    // Two lines: 3 at 50 = 150 and 2 at 20 = 40, so the stored header total is 190.
    auto s = start(kindOf("stock"), QStringLiteral("C001"), {{"A001", 3, 50}, {"A002", 2, 20}});
    const QString stored = saved(*s);
    // The first document of the fixed day, so its serial is 001 after the date part 0517.
    EXPECT_EQ(stored, QStringLiteral("R1130517001"));
    EXPECT_EQ(s->mode(), DocumentSession::Mode::Save);
    EXPECT_EQ(s->number(), stored);
    EXPECT_EQ(s->lines().recordCount(), 2);
    // A sale draws stock out, so 3 sold from nothing leaves A001 at -3 on hand.
    EXPECT_DOUBLE_EQ(onHand("A001"), -3); // a sale moves stock out
    EXPECT_DOUBLE_EQ(number("select stock_sum from stock_m where stock_no = ?", {stored}), 190);
    // Line serials are three-digit texts: two lines stored as 001 and 002, so `max` is "002".
    EXPECT_EQ(
        db().scalar(QStringLiteral("select max(stock_sn) from stock_item where stock_no = ?"), {stored}).toString(),
        QStringLiteral("002"));
    // The saver's name comes from the login the fixture made, not from anything the test sets on
    // the session.
    EXPECT_EQ(db().scalar(QStringLiteral("select stock_save from stock_m where stock_no = ?"), {stored}).toString(),
              QStringLiteral("測試員"));
    // The next document of the day takes the next number.
    auto next = start(kindOf("stock"), QStringLiteral("C001"), {{"A001", 1, 50}});
    // The second sale of the day gets serial 002 after the first one is stored.
    EXPECT_EQ(saved(*next), QStringLiteral("R1130517002"));
}

// Every shown row of a dataset as "field=value" texts, NULL told from ''.
QStringList shownRows(qdb::Dataset &ds)
{
    // An inactive dataset gives an empty list. Comparing two such lists then passes, so a session
    // that opened nothing matches another that opened nothing.
    QStringList out;
    if (!ds.isActive())
        return out;
    // Walks from the first row to eof. The dataset is left past its last row, so callers that need
    // a current row must move it again.
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList row;
        for (int i = 0; i < ds.fieldCount(); ++i) {
            const qdb::Field &f = ds.field(i);
            // A NULL becomes "<null>" so it never compares equal to an empty string. A save that
            // wrote '' where a read gives NULL, or the other way, then shows as a difference.
            row << f.name() + QLatin1Char('=') + (f.value().isNull() ? QStringLiteral("<null>") : f.value().toString());
        }
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

TEST_P(DocumentSessionTest, ASavedDocumentShowsWhatAReadOfItShows)
{
    struct Case {
        const char *name;
        const char *formName;
        std::function<void(DocumentSession &)> edit;  // on the new document
        std::function<void(DocumentSession &)> again; // on the stored one, saved again
    };
    const auto pay = [](DocumentSession &s) {
        ASSERT_TRUE(s.moneyRows().append());
        s.moneyRows().fieldByName(QStringLiteral("stock_re")).setValue(30.0);
        ASSERT_TRUE(s.moneyRows().post());
    };
    const auto deposit = [](DocumentSession &s) {
        ASSERT_TRUE(s.moneyRows().append());
        s.moneyRows().fieldByName(QStringLiteral("acct_over")).setValue(500.0);
        ASSERT_TRUE(s.moneyRows().post());
    };
    const auto retype = [this](DocumentSession &s) {
        typeFirstQuantity(s, "7");
        addLine(s, "A002", 1, 5);
    };
    // the save removes the line
    const auto takeBack = [this](DocumentSession &s) { typeFirstQuantity(s, "0"); };
    // Each case runs twice: once saved as new, then changed by `again` and saved over itself.
    // After each save the session must show exactly what a fresh read of the stored number shows.
    const Case cases[] = {
        {"sale with a payment", "stock", pay, retype},
        {"purchase under the moving average", "stock_3", nullptr, retype},
        {"order with a deposit", "order_2", deposit, retype},
        {"sale with a line taken back", "stock", nullptr, takeBack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const quelt::DocKind &kind = kindOf(c.formName);
        // Supplier kinds (partyType "S") trade with S001, the others with C001. A party the
        // database lacks would be refused, as APartyNotStoredIsRefusedUnlessWalkInOrNamedAsGiven
        // shows.
        auto s = start(kind, kind.partyType == QLatin1String("S") ? QStringLiteral("S001") : QStringLiteral("C001"),
                       {{"A001", 3, 50}, {"A002", 2, 20}});
        if (c.edit)
            c.edit(*s);
        // The first pass's empty function changes nothing, so the new document is checked first,
        // then the same session after `again`.
        for (const auto &change : {std::function<void(DocumentSession &)>(), c.again}) {
            if (change)
                change(*s);
            const QString stored = saved(*s);
            // A second session on the same connection reads the stored number from scratch. It is
            // the reference that the saving session's header, lines and money rows must match
            // field for field.
            DocumentSession read(db(), kind);
            ASSERT_TRUE(read.openNumber(stored));
            EXPECT_EQ(shownRows(s->header()), shownRows(read.header()));
            EXPECT_EQ(shownRows(s->lines()), shownRows(read.lines()));
            EXPECT_EQ(shownRows(s->moneyRows()), shownRows(read.moneyRows()));
            EXPECT_EQ(s->mode(), DocumentSession::Mode::Save);
        }
    }
}

// ---------------------------------------------------------------- two clerks on one document

namespace {

// The refusal every save, delete or approval gives when the stored document is no longer what the
// session showed. The clerk tests compare messages against it.
const QString kChanged = QStringLiteral("資料已被其他使用者修改，請重新查詢！");

/// `quantity` typed on line `row` (1 the first) of `s`.
void typeQuantityOn(DocumentSession &s, int row, const char *quantity)
{
    // The row is 1-based and is reached by `next` from the first row with no bounds check, so
    // `row` must not exceed the line count.
    s.lines().first();
    for (int i = 1; i < row; ++i)
        s.lines().next();
    quelt::LineValues line = quelt::readLine(s.lines());
    quelt::typeQuantity(line, s.lineRules(), QString::fromLatin1(quantity));
    ASSERT_TRUE(s.lines().edit());
    ASSERT_TRUE(quelt::writeLine(s.lines(), line));
    ASSERT_TRUE(s.lines().post());
}

// Appends a payment row with only the received amount set. The save fills in the rest; the
// "payments" case's stored paid figure of 300 is 100 from A plus 200 from B.
void takePayment(DocumentSession &s, double amount)
{
    ASSERT_TRUE(s.moneyRows().append());
    s.moneyRows().fieldByName(QStringLiteral("stock_re")).setValue(amount);
    ASSERT_TRUE(s.moneyRows().post());
}

// Puts the header into edit and sets the extra charge without posting, so the header is still in
// edit when the next `save` runs.
void setCharge(DocumentSession &s, double amount)
{
    ASSERT_TRUE(s.header().edit());
    s.header().fieldByName(QStringLiteral("stock_option")).setValue(amount);
}

} // namespace

// Adds readers of the stored rows, so a test can compare what is on disk with what each clerk's
// session shows.
class DocumentClerksTest : public DocumentSessionTest {
protected:
    /// A stored document of `formName`: A001 4 at 500, A002 2 at 800, tax
    /// added at 5 % (3,600 + 180 = 3,780).
    QString storedDocument(const char *formName)
    {
        // Each call makes a new document that gets the next number of the day, so cases in one
        // loop never share a document.
        const quelt::DocKind &kind = kindOf(formName);
        auto s = start(kind, kind.partyType == QLatin1String("S") ? QStringLiteral("S001") : QStringLiteral("C001"),
                       {{"A001", 4, 500}, {"A002", 2, 800}});
        // Tax added on top at a rate given as text: the net 3,600 (4 x 500 + 2 x 800) gets 180
        // tax, for 3,780 in all.
        s->header().fieldByName(QStringLiteral("stock_invtype")).setValue(quelt::taxkind::added);
        s->header().fieldByName(QStringLiteral("stock_rate")).setValue(QStringLiteral("0.05"));
        return saved(*s);
    }
    /// The stored header's figures: net, tax, charge, total, paid, settled, open.
    std::vector<double> storedFigures(const quelt::DocKind &kind, const QString &stockNo)
    {
        // One row of seven figures in the order the comment above gives: net, tax, charge, total,
        // paid (stock_re1), settled (stock_re2) and open (stock_ar).
        const std::vector<QVariantList> rows =
            db().rows(QStringLiteral("select stock_sum, stock_text, stock_option, stock_total, stock_re1, stock_re2, "
                                     "stock_ar from stock_m where comp = ? and stock_type = ? and stock_no = ?"),
                      {kComp, kind.word, stockNo});
        std::vector<double> out;
        // Anything other than exactly one header row, such as a deleted document, gives an empty
        // vector. The delete cases compare against that.
        if (rows.size() == 1)
            for (const QVariant &v : rows.front())
                out.push_back(v.toDouble());
        return out;
    }
    /// The stored lines as "quantity x amount", by line number.
    QStringList storedLines(const quelt::DocKind &kind, const QString &stockNo)
    {
        QStringList out;
        // Ordered by line serial, so two lists compare line by line. `QString::number` prints 4
        // and 2000 as "4 x 2000", with no decimals.
        for (const QVariantList &row :
             db().rows(QStringLiteral("select item_q, item_s from stock_item where comp = ? and stock_type = ? and "
                                      "stock_no = ? order by stock_sn"),
                       {kComp, kind.word, stockNo}))
            out << QString::number(row.value(0).toDouble()) + QStringLiteral(" x ")
                       + QString::number(row.value(1).toDouble());
        return out;
    }
    /// The net amount the stored lines make.
    double storedNet(const quelt::DocKind &kind, const QString &stockNo)
    {
        // The check that the header's net equals its lines, used after saves where either clerk
        // could have won.
        return number("select sum(item_s) from stock_item where comp = ? and stock_type = ? and stock_no = ?",
                      {kComp, kind.word, stockNo});
    }
};

// Clerk A saves a stored document that clerk B, on a connection of its own,
// also shows; B then saves a change of its own from the screen it has, or
// approves, or deletes. B is refused: nothing of B is written, the stored
// document stays as A left it, and B's session shows it as stored. Typed
// again there, B's change is saved over A's, and the stored header adds up
// to the stored lines and payments. A sale and a purchase alike.
TEST_P(DocumentClerksTest, AWriteOverAnotherClerksNewerSaveIsRefusedAndShowsIt)
{
    using Act = std::function<void(DocumentSession &)>;
    struct Case {
        const char *name;
        Act first;  // clerk A, saved
        Act second; // clerk B, from the screen it had
        int paymentsOfA;
        std::vector<double> afterB; // stored net .. open once B typed again
        QStringList linesAfterB;
    };
    // Worked figures after B types again on A's stored document. "different lines": 5 x 500 + 3 x
    // 800 = 4,900, tax 245, total 5,145. "a charge": 6 x 500 + 1,600 = 4,600, tax 230, plus A's
    // 100 = 4,930. "payments": 3,780 less 100 + 200 paid leaves 3,480 open. "the same line": B's 3
    // replaces A's 2 for 1,500 + 1,600 = 3,100.
    const Case cases[] = {
        {"different lines",
         [](DocumentSession &s) { typeQuantityOn(s, 1, "5"); },
         [](DocumentSession &s) { typeQuantityOn(s, 2, "3"); },
         0,
         {4900, 245, 0, 5145, 0, 0, 5145},
         {"5 x 2500", "3 x 2400"}},
        {"a charge",
         [](DocumentSession &s) { setCharge(s, 100); },
         [](DocumentSession &s) { typeQuantityOn(s, 1, "6"); },
         0,
         {4600, 230, 100, 4930, 0, 0, 4930},
         {"6 x 3000", "2 x 1600"}},
        {"payments",
         [](DocumentSession &s) { takePayment(s, 100); },
         [](DocumentSession &s) { takePayment(s, 200); },
         1,
         {3600, 180, 0, 3780, 300, 0, 3480},
         {"4 x 2000", "2 x 1600"}},
        {"the same line",
         [](DocumentSession &s) { typeQuantityOn(s, 1, "2"); },
         [](DocumentSession &s) { typeQuantityOn(s, 1, "3"); },
         0,
         {3100, 155, 0, 3255, 0, 0, 3255},
         {"3 x 1500", "2 x 1600"}},
    };
    // A second connection stands for clerk B's own workstation. The sessions on `db()` are clerk A
    // and the reference readers.
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    for (const char *formName : {"stock", "stock_3"}) {
        const quelt::DocKind &kind = kindOf(formName);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(formName) + ": " + c.name);
            // A fresh stored document for each case, so one case's leftovers cannot be taken for
            // another's refusal.
            const QString stockNo = storedDocument(formName);
            DocumentSession a(db(), kind);
            DocumentSession b(*other, kind);
            // Both clerks open before A changes anything, so B's session holds the version A's
            // save will replace.
            ASSERT_TRUE(a.openNumber(stockNo));
            ASSERT_TRUE(b.openNumber(stockNo));
            c.first(a);
            saved(a);
            // A snapshot of what A stored. B's refused save must leave exactly these header
            // figures and lines.
            const std::vector<double> asA = storedFigures(kind, stockNo);
            const QStringList linesAsA = storedLines(kind, stockNo);

            c.second(b);
            // B's change was made on the screen it loaded before A's save, so the save is refused
            // with the changed-meanwhile message.
            const DocumentSession::Saved refused = b.save();
            EXPECT_EQ(refused.result.message(), kChanged);
            EXPECT_EQ(storedFigures(kind, stockNo), asA);
            EXPECT_EQ(storedLines(kind, stockNo), linesAsA);
            // Only A's payments may be stored: 1 in the "payments" case, 0 elsewhere. B's 200 is
            // not written.
            EXPECT_EQ(number("select count(*) from acct_stock where comp = ? and stock_type = ? and stock_no = ?",
                             {kComp, kind.word, stockNo}),
                      c.paymentsOfA);
            // B shows the document as stored, its own change gone.
            EXPECT_FALSE(b.headerEditing() || b.linesEditing() || b.moneyEditing());
            DocumentSession read(db(), kind);
            ASSERT_TRUE(read.openNumber(stockNo));
            // After the refusal B's session must show the stored document, A's change included,
            // exactly as a fresh read shows it.
            EXPECT_EQ(shownRows(b.header()), shownRows(read.header()));
            EXPECT_EQ(shownRows(b.lines()), shownRows(read.lines()));
            EXPECT_EQ(shownRows(b.moneyRows()), shownRows(read.moneyRows()));

            // The same change typed again, now on top of A's stored figures, saves. The expected
            // figures and lines are the afterB values worked out in the table.
            c.second(b);
            saved(b);
            EXPECT_EQ(storedFigures(kind, stockNo), c.afterB);
            EXPECT_EQ(storedLines(kind, stockNo), c.linesAfterB);
            // The header's net must equal the sum of the stored line amounts, whichever clerk
            // wrote last.
            EXPECT_DOUBLE_EQ(storedFigures(kind, stockNo).at(0), storedNet(kind, stockNo));
        }
    }
}

// B approves the document (or withdraws the approval A saw) while A shows
// it as it was: A's save and delete are refused in the approval's words,
// A's approval over a save it did not see in the changed-meanwhile words,
// and nothing is written.
TEST_P(DocumentClerksTest, AnApprovalMeanwhileStopsASaveADeleteAndAnotherApproval)
{
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    for (const char *formName : {"stock", "stock_3"}) {
        SCOPED_TRACE(formName);
        const quelt::DocKind &kind = kindOf(formName);
        const QString stockNo = storedDocument(formName);
        DocumentSession a(db(), kind);
        DocumentSession b(*other, kind);
        ASSERT_TRUE(a.openNumber(stockNo));
        ASSERT_TRUE(b.openNumber(stockNo));
        // B approves while A still shows the document as unapproved.
        ASSERT_TRUE(b.approve(QStringLiteral("審核員"), QStringLiteral("2024/05/17")));

        typeQuantityOn(a, 1, "9");
        // A's save is refused in the approval's own words, not the changed-meanwhile words, and
        // the lines keep the stored 4 and 2.
        EXPECT_EQ(a.save().result.message(), QStringLiteral("已審核不可以存檔!"));
        EXPECT_TRUE(a.isApproved()); // shown as stored
        EXPECT_EQ(storedLines(kind, stockNo), (QStringList{"4 x 2000", "2 x 1600"}));

        // C opens while the document is approved. B's withdrawal then makes the stored state
        // differ from what C shows.
        DocumentSession c(db(), kind);
        ASSERT_TRUE(c.openNumber(stockNo));
        ASSERT_TRUE(b.withdrawApproval());
        // C showed the document approved but the stored row no longer is, so its delete counts as
        // another clerk's change.
        EXPECT_EQ(c.remove().message(), kChanged); // shown approved, stored not: another clerk's change
        // Approve then withdraw, so D opens the document unapproved. B approves again before D
        // deletes.
        ASSERT_TRUE(b.approve(QStringLiteral("審核員"), QStringLiteral("2024/05/17")));
        ASSERT_TRUE(b.withdrawApproval());
        DocumentSession d(db(), kind);
        ASSERT_TRUE(d.openNumber(stockNo));
        ASSERT_TRUE(b.approve(QStringLiteral("審核員"), QStringLiteral("2024/05/17")));
        // D showed it unapproved and it is now approved, so this delete is refused in the
        // approval's words, and the header row and lines stay.
        EXPECT_EQ(d.remove().message(), QStringLiteral("已審核不可以刪除!"));
        EXPECT_EQ(number("select count(*) from stock_m where comp = ? and stock_type = ? and stock_no = ?",
                         {kComp, kind.word, stockNo}),
                  1);
        EXPECT_EQ(storedLines(kind, stockNo), (QStringList{"4 x 2000", "2 x 1600"}));

        // An approval of what another clerk has since saved otherwise.
        ASSERT_TRUE(b.withdrawApproval());
        DocumentSession e(db(), kind);
        ASSERT_TRUE(e.openNumber(stockNo));
        typeQuantityOn(b, 1, "5");
        saved(b);
        EXPECT_EQ(e.approve(QStringLiteral("測試員"), QStringLiteral("2024/05/17")).message(), kChanged);
        EXPECT_FALSE(e.isApproved());
        // The refused approval leaves the stored approver column empty.
        EXPECT_EQ(db().scalar(QStringLiteral(
                                  "select stock_lock from stock_m where comp = ? and stock_type = ? and stock_no = ?"),
                              {kComp, kind.word, stockNo})
                      .toString(),
                  QString());
        // Shown as stored, it is approved.
        EXPECT_TRUE(e.approve(QStringLiteral("測試員"), QStringLiteral("2024/05/17")));
    }
}

// A deletes a document whose lines B changed after A's session showed it:
// refused, the document stays with B's lines and A shows them; a clerk's
// own second save right after the first, and a delete of what is shown as
// stored, go through.
TEST_P(DocumentClerksTest, ADeleteOverAnotherClerksSaveIsRefusedAndOwnSavesGoOn)
{
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    for (const char *formName : {"stock", "stock_3"}) {
        SCOPED_TRACE(formName);
        const quelt::DocKind &kind = kindOf(formName);
        const QString stockNo = storedDocument(formName);
        DocumentSession a(db(), kind);
        DocumentSession b(*other, kind);
        ASSERT_TRUE(a.openNumber(stockNo));
        ASSERT_TRUE(b.openNumber(stockNo));
        typeQuantityOn(b, 2, "1");
        saved(b);
        // A's delete is refused and the document keeps B's lines; A's session is reloaded to show
        // B's quantity of 1 on its second line.
        EXPECT_EQ(a.remove().message(), kChanged);
        EXPECT_EQ(storedLines(kind, stockNo), (QStringList{"4 x 2000", "1 x 800"}));
        a.lines().first();
        a.lines().next();
        EXPECT_DOUBLE_EQ(a.lines().fieldByName(QStringLiteral("item_q")).asDouble(), 1);

        // B's own saves one after the other, a new document's too.
        typeQuantityOn(b, 2, "2");
        saved(b);
        typeQuantityOn(b, 1, "3");
        saved(b);
        setCharge(b, 10);
        saved(b);
        EXPECT_EQ(storedFigures(kind, stockNo), (std::vector<double>{3100, 155, 10, 3265, 0, 0, 3265}));
        auto fresh = start(kind, kind.partyType == QLatin1String("S") ? QStringLiteral("S001") : QStringLiteral("C001"),
                           {{"A001", 1, 500}});
        // The same for a new document: saved once, then changed and saved again. Its line becomes
        // 2 at 500, stored as "2 x 1000".
        const QString freshNumber = saved(*fresh);
        typeQuantityOn(*fresh, 1, "2");
        takePayment(*fresh, 20);
        saved(*fresh);
        EXPECT_EQ(storedLines(kind, freshNumber), QStringList{"2 x 1000"});

        // A, shown the stored document again, deletes it.
        ASSERT_TRUE(a.reopen());
        ASSERT_EQ(a.number(), stockNo);
        EXPECT_TRUE(a.remove());
        EXPECT_EQ(number("select count(*) from stock_m where comp = ? and stock_type = ? and stock_no = ?",
                         {kComp, kind.word, stockNo}),
                  0);
        // The delete takes both the header and every line of the document.
        EXPECT_EQ(number("select count(*) from stock_item where comp = ? and stock_type = ? and stock_no = ?",
                         {kComp, kind.word, stockNo}),
                  0);
    }
}

// Two clerks change different lines of one document and press 存檔 at the
// same moment, or one while the other's save is still open: the second
// waits for the first and is refused; the stored header is the first's
// lines' sum.
TEST_P(DocumentClerksTest, OfTwoSavesAtOnceOneIsStoredTheOtherRefused)
{
    const quelt::DocKind &kind = kindOf("stock");
    const QString stockNo = storedDocument("stock");
    // One result slot per clerk, filled from each clerk's own thread and connection inside
    // `twoClerksAtOnce`.
    std::array<quelt::Result, 2> results;
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
        DocumentSession s(mine, kind);
        ASSERT_TRUE(s.openNumber(stockNo));
        typeQuantityOn(s, clerk + 1, clerk == 0 ? "5" : "3");
        bothLoaded();
        results[size_t(clerk)] = s.save().result;
    });
    // Exactly one save succeeds. Which one is not fixed, so the stored lines below are chosen by
    // which result is ok.
    ASSERT_NE(results[0].ok(), results[1].ok())
        << results[0].message().toStdString() << " / " << results[1].message().toStdString();
    EXPECT_EQ(results[results[0].ok() ? 1 : 0].message(), kChanged);
    const QStringList lines =
        results[0].ok() ? QStringList{"5 x 2500", "2 x 1600"} : QStringList{"4 x 2000", "3 x 2400"};
    EXPECT_EQ(storedLines(kind, stockNo), lines);
    EXPECT_DOUBLE_EQ(storedFigures(kind, stockNo).at(0), storedNet(kind, stockNo));

    // B saves while A's save is written and not yet committed.
    quelt::Result second;
    // B opens on the fixture's connection before A's save starts on the other one.
    DocumentSession b(db(), kind);
    ASSERT_TRUE(b.openNumber(stockNo));
    typeQuantityOn(b, 2, "7");
    // A's save runs on its own connection and holds its writes while B's save is attempted. B's
    // save must wait for A's transaction and then find the document changed.
    qtest::whileAnotherHoldsWrites(
        *m_db,
        [&](qdb::Connection &mine) {
            DocumentSession a(mine, kind);
            ASSERT_TRUE(a.openNumber(stockNo));
            typeQuantityOn(a, 1, "8");
            EXPECT_TRUE(a.save().result);
        },
        [&] { second = b.save().result; });
    EXPECT_EQ(second.message(), kChanged);
    EXPECT_EQ(storedLines(kind, stockNo).value(0), QStringLiteral("8 x 4000"));
    EXPECT_DOUBLE_EQ(storedFigures(kind, stockNo).at(0), storedNet(kind, stockNo));
}

// Two clerks save new-goods receipts of two days, each with lines of the
// same two products not yet stored (in opposite orders), at the same moment,
// or the second while the first's save is written and not yet committed:
// both are saved, each product is added once, and each receipt keeps its
// lines.
TEST_P(DocumentClerksTest, TwoReceiptsAddingTheSameNewProductsAreBothSaved)
{
    const quelt::DocKind &kind = kindOf("stock_5");
    // A receipt of the new-goods kind with two lines of products not yet in the item table, dated
    // as typed, so each receipt gets its own day's number.
    const auto receipt = [this, &kind](qdb::Connection &connection, const char *date, const char *first,
                                       const char *second) {
        auto s = start(connection, kind, QStringLiteral("S001"), {{first, 2, 30}, {second, 2, 40}});
        EXPECT_TRUE(s->typeDate(QString::fromUtf8(date)));
        return s;
    };
    // Each product's rows and the lines naming it.
    const auto stored = [this](const char *product) {
        // A pair of counts: the item rows with that number (one expected) and the lines naming it
        // (two expected, one per receipt).
        const QVariantList key{kComp, QString::fromUtf8(product)};
        return std::make_pair(number("select count(*) from item where comp = ? and item_no = ?", key),
                              number("select count(*) from stock_item where comp = ? and item_no = ?", key));
    };
    std::array<DocumentSession::Saved, 2> atOnce;
    qtest::twoClerksAtOnce(*m_db, [&](qdb::Connection &mine, int clerk, const std::function<void()> &bothLoaded) {
        // The two clerks name the products in opposite orders. Both saves must go through, and
        // each product must be added once.
        auto s = clerk == 0 ? receipt(mine, "2024/05/16", "N001", "N002") : receipt(mine, "2024/05/17", "N002", "N001");
        bothLoaded();
        atOnce[size_t(clerk)] = s->save();
    });
    for (const DocumentSession::Saved &out : atOnce)
        EXPECT_TRUE(out.result) << out.result.message().toStdString();
    for (const char *product : {"N001", "N002"})
        EXPECT_EQ(stored(product), std::make_pair(1.0, 2.0)) << product;

    // Made before the other clerk's save starts, then saved while that save still holds its
    // uncommitted writes.
    auto second = receipt(db(), "2024/05/15", "N003", "N004");
    DocumentSession::Saved secondSaved;
    qtest::whileAnotherHoldsWrites(
        *m_db,
        [&](qdb::Connection &mine) {
            const DocumentSession::Saved out = receipt(mine, "2024/05/14", "N004", "N003")->save();
            EXPECT_TRUE(out.result) << out.result.message().toStdString();
        },
        [&] { secondSaved = second->save(); });
    EXPECT_TRUE(secondSaved.result) << secondSaved.result.message().toStdString();
    for (const char *product : {"N003", "N004"})
        EXPECT_EQ(stored(product), std::make_pair(1.0, 2.0)) << product;
    // Four receipts in all: two saved at once and two one after the other.
    EXPECT_EQ(number("select count(*) from stock_m where comp = ? and stock_type = ?", {kComp, kind.word}), 4);
}

// Three clerks save at the same moment a sale, a purchase and another sale
// naming the same products (the last in the opposite order), warehouse and,
// for the sales, customer, round after round (the two sales of a day taking
// one number, one of them renumbered): every save goes through (no deadlock,
// no refusal), and the stock balances add up to the lines.
TEST_P(DocumentClerksTest, ThreeClerksSavingOnTheSameRecordsAtOnceAllGoThrough)
{
    struct Clerk {
        const char *formName, *party;
        std::vector<std::tuple<const char *, double, double>> lines;
    };
    // The third clerk lists A002 before A001, the opposite of the first, while all three name the
    // same warehouse and products.
    const Clerk clerks[] = {
        {"stock", "C001", {{"A001", 1, 50}, {"A002", 2, 20}}},
        {"stock_3", "S001", {{"A001", 5, 12}, {"A002", 4, 8}}},
        {"stock", "C001", {{"A002", 3, 20}, {"A001", 2, 50}}},
    };
    // Under method "2" the purchase also updates the products' cost as it saves, so all three
    // saves write to the same records.
    main_cost_method = QStringLiteral("2"); // the purchase writes the products' cost too
    const int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        // Each round makes three new documents. The two sales of the day are begun with the same
        // number, and one of them is renumbered on save.
        std::array<DocumentSession::Saved, std::size(clerks)> saved;
        qtest::clerksAtOnce(*m_db, int(std::size(clerks)),
                            [&](qdb::Connection &mine, int clerk, const std::function<void()> &allLoaded) {
                                const Clerk &c = clerks[clerk];
                                auto s = start(mine, kindOf(c.formName), QString::fromUtf8(c.party), c.lines);
                                allLoaded();
                                saved[size_t(clerk)] = s->save();
                            });
        for (std::size_t clerk = 0; clerk < saved.size(); ++clerk)
            EXPECT_TRUE(saved[clerk].result)
                << "round " << round << ", clerk " << clerk << ": " << saved[clerk].result.message().toStdString();
    }
    EXPECT_EQ(number("select count(*) from stock_m"), 3 * rounds);
    // Per round A001 gains 5 from the purchase and loses 1 + 2 to the sales, +2; A002 gains 4 and
    // loses 2 + 3, -1. Over ten rounds that is 20 and -10.
    const std::pair<const char *, double> onHands[] = {{"A001", (5 - 1 - 2) * rounds}, {"A002", (4 - 2 - 3) * rounds}};
    for (const auto &[item, expected] : onHands) {
        EXPECT_DOUBLE_EQ(onHand(item), expected) << item;
        // The kept balance for the main warehouse must equal the summed lines above, and
        // `expectBalanced` then checks every item and warehouse.
        EXPECT_EQ(quelt::stockbalance::onHand(db(), kComp, QString::fromUtf8(item), kStore), expected) << item;
    }
    expectBalanced("three clerks at once");
}

TEST_P(DocumentSessionTest, ANumberTakenMeanwhileIsRenumbered)
{
    // Both sessions are begun before either saves, so both were given the day's first number.
    auto s = start(kindOf("stock"), QStringLiteral("C001"), {{"A001", 1, 50}});
    auto other = start(kindOf("stock"), QStringLiteral("C001"), {{"A002", 1, 50}});
    ASSERT_EQ(s->number(), other->number());
    // The second session saves first and takes R1130517001.
    EXPECT_EQ(saved(*other), QStringLiteral("R1130517001"));
    const DocumentSession::Saved out = s->save();
    ASSERT_TRUE(out.result);
    // The first session finds its number taken and stores under the next one; its A001 line moves
    // with it to 002.
    EXPECT_TRUE(out.renumbered);
    EXPECT_EQ(out.number, QStringLiteral("R1130517002"));
    EXPECT_EQ(number("select count(*) from stock_item where stock_no = 'R1130517002' and item_no = 'A001'"), 1);
}

TEST_P(DocumentSessionTest, AFailedSaveWritesNothingAndKeepsWhatWasEntered)
{
    // Method "1" sets the product's cost to the last receipt price, here 12.
    main_cost_method = QStringLiteral("1");
    auto s = start(kindOf("stock_3"), QStringLiteral("S001"), {{"A001", 5, 12}});
    // `afterWrite` runs after the rows are written and inside the save's transaction. A refusal
    // from it rolls back everything the save did.
    s->afterWrite = [] { return quelt::Result::refused(QStringLiteral("強制失敗")); };
    const DocumentSession::Saved out = s->save();
    EXPECT_FALSE(out.result);
    EXPECT_EQ(out.result.message(), QStringLiteral("強制失敗"));
    EXPECT_EQ(number("select count(*) from stock_m"), 0);
    EXPECT_EQ(number("select count(*) from stock_item"), 0);
    // The cost update was rolled back with the rows, so the cost is still 10.
    EXPECT_DOUBLE_EQ(cost("A001"), 10); // the cost rule ran inside the rolled-back transaction
    // The failed save leaves the session as it was: still new, its one line kept, ready to save
    // again.
    EXPECT_TRUE(s->isNew());
    EXPECT_EQ(s->lines().recordCount(), 1);
    s->afterWrite = nullptr;
    // With the hook gone the same session saves, and only then does the cost become the receipt's
    // 12.
    EXPECT_FALSE(saved(*s).isEmpty());
    EXPECT_DOUBLE_EQ(cost("A001"), 12);
}

TEST_P(DocumentSessionTest, TheHeaderIsCheckedBeforeAnythingIsWritten)
{
    struct Case {
        const char *name, *party, *store, *message;
    };
    // A party of only spaces is refused as empty, like one of no characters. The warehouse is
    // checked once the party passes.
    const Case cases[] = {
        {"no party", "", "總倉", "客戶編號不可以為空!"},
        {"blank party", "  ", "總倉", "客戶編號不可以為空!"},
        {"no warehouse", "C001", "", "倉庫不可以為空!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = start(kindOf("stock"), QString::fromUtf8(c.party), {{"A001", 1, 50}});
        // The case's warehouse replaces the one `addNew` filled in; "" clears it for the
        // no-warehouse case.
        s->header().fieldByName(QStringLiteral("stock_store")).setValue(QString::fromUtf8(c.store));
        const DocumentSession::Saved out = s->save();
        EXPECT_EQ(out.result.message(), QString::fromUtf8(c.message));
        // A header refusal writes no header row.
        EXPECT_EQ(number("select count(*) from stock_m"), 0);
    }
}

TEST_P(DocumentSessionTest, APartyNotStoredIsRefusedUnlessWalkInOrNamedAsGiven)
{
    struct Case {
        const char *name, *formName, *party;
        bool namesAsGiven;
        const char *message; // "" when saved
    };
    // An unknown customer is refused in the deleted-meanwhile words. Refusal is lifted for the
    // walk-in number "000" and when `namesAsGiven` is set, so a party from outside can be saved
    // without a stored row.
    const Case cases[] = {
        {"a party not stored", "stock", "C009", false, "資料已被其他使用者刪除，請重新查詢！"},
        {"a stored supplier", "stock_3", "S001", false, ""},
        {"the walk-in customer", "stock", "000", false, ""},
        {"a file's party, as given", "stock", "C009", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counts before each case, since a saved case adds one header and one line and the next
        // case is measured from there.
        const double headers = number("select count(*) from stock_m");
        const double lines = number("select count(*) from stock_item");
        auto s = start(kindOf(c.formName), QString::fromUtf8(c.party), {{"A001", 1, 50}});
        s->writerOptions.namesAsGiven = c.namesAsGiven;
        const DocumentSession::Saved out = s->save();
        EXPECT_EQ(out.result.message(), QString::fromUtf8(c.message));
        // An empty expected message means the save went through and stored one header and one
        // line.
        const int stored = *c.message == '\0' ? 1 : 0;
        EXPECT_EQ(number("select count(*) from stock_m"), headers + stored);
        EXPECT_EQ(number("select count(*) from stock_item"), lines + stored);
    }
}

TEST_P(DocumentSessionTest, CostRulesOnSaveAndDelete)
{
    struct Case {
        const char *name, *method, *formName;
        double quantity, price, costAfterSave, costAfterDelete;
    };
    // 100 on hand at cost 10 (an earlier receipt at 10).
    const Case cases[] = {
        {"last price, receipt", "1", "stock_3", 50, 13, 13, 10},
        {"moving average, receipt", "2", "stock_3", 50, 13, 11, 10},
        {"moving average, return", "2", "stock_4", 50, 13, 7, 10},
        {"sale sets no cost", "2", "stock", 50, 13, 10, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same state: no documents, cost 10, then a stored purchase of
        // 100 at 10 that puts A001 at 100 on hand.
        exec("delete from stock_item");
        exec("delete from stock_m");
        exec("update item set item_cost = 10");
        qtest::Document(quelt::kind::purchase, QStringLiteral("R1130501001"))
            .date(QStringLiteral("2024/05/01"))
            .party(QStringLiteral("S001"))
            .line(QStringLiteral("A001"), 100, 10)
            .store(db(), kComp);
        // The method is set after the earlier purchase is stored and before the case's document is
        // saved.
        main_cost_method = QString::fromUtf8(c.method);
        auto s = start(kindOf(c.formName), QStringLiteral("S001"), {{"A001", c.quantity, c.price}});
        saved(*s);
        EXPECT_DOUBLE_EQ(cost("A001"), c.costAfterSave);
        // Checked before deleting. The delete must then give back both the earlier cost and the
        // 100 on hand.
        EXPECT_TRUE(s->checkRemovable());
        EXPECT_TRUE(s->remove());
        EXPECT_DOUBLE_EQ(cost("A001"), c.costAfterDelete);
        EXPECT_DOUBLE_EQ(onHand("A001"), 100);
        // Besides the 0501 purchase, no document of the fixed day is left.
        EXPECT_EQ(number("select count(*) from stock_m where stock_no like 'R1130517%'"), 0);
    }
}

TEST_P(DocumentSessionTest, DeletionIsRefusedWhileMoneyOrSerialsHangOnTheDocument)
{
    struct Case {
        const char *name, *formName, *sql, *message;
    };
    const Case cases[] = {
        {"payment taken", "stock",
         "insert into acct_stock (comp, stock_no, stock_type, acct_type, sn, stock_re) values (?, ?, '銷貨', '銷貨', "
         "'01', 10)",
         "已有收款記錄不可刪除!"},
        {"serial entered", "stock",
         "insert into stock_itemsn (comp, stock_no, stock_type, item_no, item_sn) values (?, ?, '銷貨', 'A001', 'SN1')",
         "序號資料不為空無法刪除!"},
        {"deposit on an order", "order_2",
         "insert into acct_over (comp, rec_no, stock_type, sn, acct_over) values (?, ?, '訂購', '01', 500)",
         "已收款不可刪除!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = start(kindOf(c.formName), QStringLiteral("C001"), {{"A001", 1, 50}});
        const QString stored = saved(*s);
        // The money or serial row is added behind the session's back, keyed by company and the
        // stored number, and `reopen` makes the session read it.
        exec(c.sql, {kComp, stored});
        s->reopen();
        // Each kind of row hanging on the document gives its own refusal message.
        EXPECT_EQ(s->checkRemovable().message(), QString::fromUtf8(c.message));
        exec("delete from acct_stock");
        exec("delete from stock_itemsn");
        exec("delete from acct_over");
        // Once those rows are gone and the session reads the document again, the check passes and
        // the delete succeeds.
        s->reopen();
        EXPECT_TRUE(s->checkRemovable());
        EXPECT_TRUE(s->remove());
        EXPECT_EQ(number("select count(*) from stock_m where stock_no = ?", {stored}), 0);
    }
}

TEST_P(DocumentSessionTest, ASaleDrawnOnAConsignmentKeepsWhatIsStillOut)
{
    auto s = saleDrawnOnAConsignment();
    const char *consigned = "select %1 from stock_item where stock_type = '寄賣'";
    // The consignment line records 4 drawn in item_q2. Its stock moves from -10 to -6, since the 4
    // sold leave the consignment's count and go out through the sale.
    EXPECT_DOUBLE_EQ(number(QString::fromUtf8(consigned).arg(QStringLiteral("item_q2")).toUtf8().constData()), 4);
    EXPECT_DOUBLE_EQ(number(QString::fromUtf8(consigned).arg(QStringLiteral("stock_num")).toUtf8().constData()), -6);
    // Deleting the sale gives the consignment its quantity back.
    EXPECT_TRUE(s->remove());
    // The delete puts the consignment's line back to the whole 10 out, -10.
    EXPECT_DOUBLE_EQ(number(QString::fromUtf8(consigned).arg(QStringLiteral("stock_num")).toUtf8().constData()), -10);
}

TEST_P(DocumentSessionTest, ANewGoodsReceiptAddsItsNewProductsInTheSameTransaction)
{
    // N001 is not yet a stored product, while A001 is.
    auto s = start(kindOf("stock_5"), QStringLiteral("S001"), {{"N001", 2, 30}, {"A001", 1, 30}});
    s->afterWrite = [] { return quelt::Result::refused(QStringLiteral("強制失敗")); };
    EXPECT_FALSE(s->save().result);
    // The failed save rolled back the new product together with the document.
    EXPECT_EQ(number("select count(*) from item where item_no = 'N001'"), 0);
    s->afterWrite = nullptr;
    saved(*s);
    EXPECT_EQ(number("select count(*) from item where item_no = 'N001'"), 1);
    // Three products: the fixture's A001 and A002 plus N001.
    EXPECT_EQ(number("select count(*) from item"), 3);
}

TEST_P(DocumentSessionTest, AnOrdersDepositsAreNumberedEmptyOnesDroppedAndNoStockMoves)
{
    auto s = start(kindOf("order_2"), QStringLiteral("C001"), {{"A001", 5, 50}});
    qdb::Dataset &deposits = s->moneyRows();
    // Three deposit rows, the middle one zero. The save drops the zero row and keeps the other
    // two.
    for (double amount : {500.0, 0.0, 300.0}) {
        ASSERT_TRUE(deposits.append());
        deposits.fieldByName(QStringLiteral("acct_over")).setValue(amount);
        ASSERT_TRUE(deposits.post());
    }
    const QString stored = saved(*s);
    EXPECT_EQ(number("select count(*) from acct_over where rec_no = ?", {stored}), 2);
    // The test expects the smaller serial of the two kept deposit rows to be "02".
    EXPECT_EQ(db().scalar(QStringLiteral("select min(sn) from acct_over where rec_no = ?"), {stored}).toString(),
              QStringLiteral("02"));
    // An order moves no stock, and its line is stored with record type "O".
    EXPECT_DOUBLE_EQ(onHand("A001"), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("select rec_type from stock_item where stock_no = ?"), {stored}).toString(),
              QStringLiteral("O"));
}

TEST_P(DocumentSessionTest, ATypedDateIsTakenOnlyOnANewDocument)
{
    struct Case {
        const char *name;
        bool stored;
        const char *typed, *message, *dateAfter;
    };
    const Case cases[] = {
        {"new, a date", false, "2024/03/02", "", "2024/03/02"},
        {"new, no date", false, "2024/02/30", "日期格式錯誤", "2024/05/17"},
        {"stored, a date", true, "2024/03/02", "", "2024/05/17"},
        {"stored, no date", true, "abc", "日期格式錯誤", "2024/05/17"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = start(kindOf("stock"), QStringLiteral("C001"), {{"A001", 1, 50}});
        if (c.stored)
            saved(*s);
        const quelt::Result r = s->typeDate(QString::fromUtf8(c.typed));
        // Only a new document with a valid date returns ok; an invalid date or a stored document
        // fails.
        EXPECT_EQ(r.ok(), !c.stored && QByteArray(c.message).isEmpty());
        EXPECT_EQ(r.message(), QString::fromUtf8(c.message));
        EXPECT_EQ(s->header().fieldByName(QStringLiteral("stock_date")).asString(), QString::fromUtf8(c.dateAfter));
        if (!c.stored) { // the number follows the date
            // A new document's number is renumbered to the typed month: a typed 2024/03/02 gives a
            // number starting "R11303".
            EXPECT_TRUE(s->number().startsWith(QStringLiteral("R113") + QString::fromUtf8(c.dateAfter).mid(5, 2)));
        }
        // Cancels and empties the tables, so every case starts without stored documents.
        s->cancel();
        exec("delete from stock_item");
        exec("delete from stock_m");
    }
}

TEST_P(DocumentSessionTest, BrowsingStaysInTheSelectionAndApprovalIsWrittenAtOnce)
{
    QStringList numbers;
    // Stored in this order: numbers[0] for C001, numbers[1] for C002 and numbers[2] for C001.
    for (const char *party : {"C001", "C002", "C001"}) {
        auto s = start(kindOf("stock"), QString::fromUtf8(party), {{"A001", 1, 50}});
        numbers << saved(*s);
    }
    DocumentSession s(db(), kindOf("stock"));
    // Opens the latest stored, the third document.
    ASSERT_TRUE(s.openLatest());
    EXPECT_EQ(s.number(), numbers[2]);
    DocumentFilter filter;
    filter.field = QStringLiteral("stock_ip");
    filter.keyword = QStringLiteral("C001");
    s.setBrowseFilter(filter);
    // With the filter on C001, `browse(false)` from the third document skips C002's and stops on
    // the first.
    EXPECT_TRUE(s.browse(false));
    EXPECT_EQ(s.number(), numbers[0]); // the C002 document is outside the selection
    EXPECT_FALSE(s.browse(false));
    EXPECT_EQ(s.number(), numbers[0]); // at the end the document stays

    // The approver's name is written to the stored header at once, with no save.
    EXPECT_TRUE(s.approve(QStringLiteral("主管"), QStringLiteral("2024/05/17")));
    EXPECT_EQ(db().scalar(QStringLiteral("select stock_lock from stock_m where stock_no = ?"), {numbers[0]}).toString(),
              QStringLiteral("主管"));
    // A second approval of an approved document fails.
    EXPECT_FALSE(s.approve(QStringLiteral("主管"), QStringLiteral("2024/05/17"))); // approved already
    EXPECT_TRUE(s.withdrawApproval());
    EXPECT_FALSE(s.isApproved());
    ASSERT_TRUE(s.addNew());
    // A new document has nothing stored to approve.
    EXPECT_FALSE(s.approve(QStringLiteral("主管"), QStringLiteral("2024/05/17"))); // nothing stored to approve
}

TEST_P(DocumentSessionTest, AWriterSavesDocumentsUnderItsOwnNumbersAsItGivesThem)
{
    // A writer keeps the header totals it is given, keeps lines of quantity zero and does not read
    // the document back after saving.
    auto writer = [this] {
        auto s = std::make_unique<DocumentSession>(db(), kindOf("stock"));
        s->writerOptions.totalsAsGiven = true;
        s->writerOptions.keepZeroLines = true;
        s->writerOptions.readBack = false;
        return s;
    };
    auto write = [this](DocumentSession &s, const QString &number,
                        const std::vector<std::tuple<const char *, double, double>> &lines) {
        // `addNew` with a number takes that number as given. The session starts empty even when it
        // held another document before.
        ASSERT_TRUE(s.addNew(number));
        EXPECT_EQ(s.number(), number);
        EXPECT_TRUE(s.lines().isEmpty()); // the document before left memory
        s.header().fieldByName(QStringLiteral("stock_ip")).setValue(QStringLiteral("C001"));
        // A total of 999 that the lines do not add up to. With totalsAsGiven the stored header
        // keeps it.
        s.header().fieldByName(QStringLiteral("stock_sum")).setValue(999);
        for (const auto &[item, quantity, price] : lines)
            addLine(s, item, quantity, price);
        const DocumentSession::Saved out = s.save();
        ASSERT_TRUE(out.result) << out.result.message().toStdString();
        EXPECT_FALSE(out.renumbered);
        EXPECT_EQ(out.number, number);
    };
    {
        // Inside a caller's transaction, whose rollback leaves nothing.
        auto s = writer();
        // The writer saves inside the caller's transaction, so its save is only kept if the caller
        // commits.
        qdb::Transaction transaction(db());
        write(*s, QStringLiteral("X1"), {{"A001", 1, 50}});
        transaction.rollback();
    }
    EXPECT_EQ(number("select count(*) from stock_m"), 0);
    EXPECT_EQ(number("select count(*) from stock_item"), 0);
    {
        auto s = writer();
        qdb::Transaction transaction(db());
        // Two documents written in one transaction by the same session, the second after the first
        // is saved.
        write(*s, QStringLiteral("W1"), {{"A001", 2, 50}, {"A002", 0, 20}});
        write(*s, QStringLiteral("W2"), {{"A001", 1, 50}});
        ASSERT_TRUE(transaction.commit());
    }
    EXPECT_EQ(number("select count(*) from stock_item where stock_no = 'W1'"), 2); // quantity 0 kept
    EXPECT_EQ(number("select count(*) from stock_item where stock_no = 'W2'"), 1);
    EXPECT_DOUBLE_EQ(number("select stock_sum from stock_m where stock_no = 'W1'"), 999); // as given
    // Only W1's 2 and W2's 1 of A001 are stored, since X1 was rolled back, so A001 is at -3.
    EXPECT_DOUBLE_EQ(onHand("A001"), -3);

    // A writer's number stored meanwhile fails the save instead of being renumbered.
    auto again = writer();
    ASSERT_TRUE(again->addNew(QStringLiteral("W1")));
    again->header().fieldByName(QStringLiteral("stock_ip")).setValue(QStringLiteral("C001"));
    addLine(*again, "A001", 5, 50);
    // W1 is already stored. A writer's save of that number fails rather than taking the next one,
    // so no header is added and stock does not move.
    EXPECT_FALSE(again->save().result);
    EXPECT_EQ(number("select count(*) from stock_m"), 2);
    EXPECT_DOUBLE_EQ(onHand("A001"), -3);
}

// A writer's whole lines (appendLine: the defaults taken once a document)
// are stored as the same lines entered a field at a time, column by column,
// for a sale, a purchase, a purchase order and a material slip.
TEST_P(DocumentSessionTest, WholeLinesAreStoredAsLinesEnteredFieldByField)
{
    // Vectors, not initializer lists: a list's values live only as long as
    // the statement that makes it.
    using Values = std::vector<DocumentSession::LineValue>;
    // Three lines that set different column sets: one full line, one with an empty name, a NULL
    // price and a zero quantity, and one whose quantity is given as text.
    const std::vector<Values> lines = {
        {{"item_no", QStringLiteral("A001")},
         {"item_name", QStringLiteral("螺絲")},
         {"item_ps", QStringLiteral("個")},
         {"item_p0", 100.0},
         {"item_dis", qint64(50)},
         {"item_q", 2.0},
         {"item_p", 50.0},
         {"item_s", 100.0},
         {"item_sp", QStringLiteral("紅")}},
        {{"item_no", QStringLiteral("A002")},
         {"item_name", QStringLiteral("")},
         {"item_q", 0.0},
         {"item_p", QVariant()},
         {"item_s", 0.0},
         {"item_memo", QStringLiteral("備註")}},
        {{"item_no", QStringLiteral("A001")}, {"item_q", QStringLiteral("3")}, {"item_p", 12.5}, {"item_s", 37.5}},
    };
    for (const char *formName : {"stock", "stock_3", "order_3", "manuf_2"}) {
        SCOPED_TRACE(formName);
        const quelt::DocKind &kind = kindOf(formName);
        // One session per kind makes two documents: WHOLE through `appendLine` and FIELDS by
        // setting each field in turn.
        DocumentSession s(db(), kind);
        s.writerOptions.totalsAsGiven = true;
        s.writerOptions.keepZeroLines = true;
        s.writerOptions.readBack = false;
        // Both documents go in one transaction that is committed once both are saved.
        qdb::Transaction transaction(db());
        for (const bool whole : {true, false}) {
            ASSERT_TRUE(s.addNew(whole ? QStringLiteral("WHOLE") : QStringLiteral("FIELDS")));
            s.header().fieldByName(QStringLiteral("stock_ip")).setValue(QStringLiteral("C001"));
            for (const Values &line : lines) {
                if (whole) {
                    EXPECT_TRUE(s.lines().takesWholeRows()); // the whole line's own path
                    // A whole line is added in one call. On failure the lines' own error is shown.
                    ASSERT_TRUE(s.appendLine(line)) << s.lines().lastError().toStdString();
                    continue;
                }
                ASSERT_TRUE(s.lines().append());
                for (const auto &[name, value] : line)
                    s.lines().fieldByName(QLatin1String(name)).setValue(value);
                ASSERT_TRUE(s.lines().post());
            }
            const DocumentSession::Saved out = s.save();
            ASSERT_TRUE(out.result) << out.result.message().toStdString();
        }
        ASSERT_TRUE(transaction.commit());
        for (const QString &table : {kind.headerTable, kind.lineTable}) {
            SCOPED_TRACE(table.toStdString());
            // Every column of the table except the document number, which differs by design, and
            // qrowid, compared case-insensitively.
            QStringList columns = db().columns(table);
            columns.removeIf([](const QString &c) {
                return c.compare(QStringLiteral("stock_no"), Qt::CaseInsensitive) == 0
                       || c.compare(QStringLiteral("qrowid"), Qt::CaseInsensitive) == 0;
            });
            // Lines are ordered by their serial and headers by their first remaining column, so
            // rows pair up between the two documents.
            const QString select =
                QStringLiteral("select %1 from %2 where comp = ? and stock_type = ? and stock_no = ? "
                               "order by %3")
                    .arg(columns.join(QStringLiteral(", ")), table,
                         table == kind.lineTable ? QStringLiteral("stock_sn") : columns.first());
            const auto rowsOf = [&](const char *number) {
                return db().rows(select, {kComp, kind.word, QString::fromUtf8(number)});
            };
            const std::vector<QVariantList> whole = rowsOf("WHOLE");
            const std::vector<QVariantList> fields = rowsOf("FIELDS");
            ASSERT_FALSE(whole.empty());
            ASSERT_EQ(whole.size(), fields.size());
            // Row by row and column by column, the whole-line document must store exactly what the
            // field-by-field one stores.
            for (size_t r = 0; r < whole.size(); ++r)
                for (qsizetype c = 0; c < columns.size(); ++c)
                    EXPECT_EQ(whole[r].value(c), fields[r].value(c))
                        << "row " << r << " column " << columns.at(c).toStdString();
        }
        // Cleared before the next kind, which reuses the numbers WHOLE and FIELDS.
        exec("delete from stock_item");
        exec("delete from stock_m");
    }
}

// A writer that keeps its line numbers: a line added after the save follows
// the highest number, never one already on the document.
TEST_P(DocumentSessionTest, ALineAddedAfterASaveWithKeptNumbersFollowsTheHighest)
{
    auto s = start(kindOf("stock"), QStringLiteral("C001"), {{"A001", 1, 50}, {"A002", 1, 20}});
    s->writerOptions.keepLineNumbers = true;
    // The lines are given 003 and 001 out of order, which keepLineNumbers stores as they are.
    const char *kept[] = {"003", "001"};
    int i = 0;
    for (s->lines().first(); !s->lines().eof(); s->lines().next()) {
        s->lines().edit();
        s->lines().fieldByName(QStringLiteral("stock_sn")).setValue(QString::fromLatin1(kept[i++]));
        ASSERT_TRUE(s->lines().post());
    }
    const QString stored = saved(*s);
    addLine(*s, "A001", 2, 50);
    // The new line takes the serial after the highest, 003, so 004, and not the unused 002.
    EXPECT_EQ(s->lines().fieldByName(QStringLiteral("stock_sn")).asString(), QStringLiteral("004"));
    saved(*s);
    // Three different serials stored: 001, 003 and 004.
    EXPECT_EQ(number("select count(distinct stock_sn) from stock_item where stock_no = ?", {stored}), 3);
}

// A new document is in the company's accounting currency; without one it
// takes the first currency by code, on both engines, whatever order the
// currencies were entered in.
TEST_P(DocumentSessionTest, ANewDocumentTakesTheAccountingCurrencyElseTheFirstByCode)
{
    // Only the three currencies below, entered NTD, CNY, USD, so the order entered differs from
    // the order by code.
    exec("delete from cuery");
    for (const auto &[code, rate] : {std::pair{"NTD", 1}, std::pair{"CNY", 2}, std::pair{"USD", 30}})
        exec("insert into cuery (comp, cuery_no, cuery_num, cuery_dec) values (?, ?, ?, 0)",
             {kComp, QString::fromUtf8(code), rate});
    if (GetParam() == qdb::Engine::PostgreSQL)
        exec("analyze cuery"); // with statistics the server reads the few rows as stored
    DocumentSession s(db(), kindOf("stock_4"));
    ASSERT_TRUE(s.addNew());
    // With no accounting currency set, the first by code is CNY (C before N and U), with its rate
    // of 2.
    EXPECT_EQ(s.header().fieldByName(QStringLiteral("stock_cash")).asString(), QStringLiteral("CNY"));
    EXPECT_DOUBLE_EQ(s.header().fieldByName(QStringLiteral("stock_cash1")).asDouble(), 2);

    exec("update company set comp_cur = 'NTD' where comp_name = ?", {kComp});
    // The company's currency changes only after the first `addNew`, so the session is cancelled
    // and a new document begun to pick it up.
    s.cancel();
    ASSERT_TRUE(s.addNew());
    EXPECT_EQ(s.header().fieldByName(QStringLiteral("stock_cash")).asString(), QStringLiteral("NTD"));
    EXPECT_DOUBLE_EQ(s.header().fieldByName(QStringLiteral("stock_cash1")).asDouble(), 1);
}

TEST_P(DocumentSessionTest, TheStockBalanceFollowsEverySaveDeleteAndResaveOfEveryStockKind)
{
    // A second warehouse, so each kind's lines move stock in two warehouses.
    const QString branch = QStringLiteral("分倉");
    qtest::Warehouse(branch).store(db(), kComp);
    main_cost_method = QStringLiteral("2");
    // Every kind that moves stock, each saved, saved again changed and deleted, with the balance
    // checked after each step.
    const char *kinds[] = {"stock",  "stock_2",  "stock_3",  "stock_4",   "stock_5",
                           "bstock", "bstock_2", "bstock_1", "bstock_2_1"};
    for (const char *formName : kinds) {
        SCOPED_TRACE(formName);
        const quelt::DocKind &kind = kindOf(formName);
        const QString party = kind.partyType == QLatin1String("S") ? QStringLiteral("S001") : QStringLiteral("C001");
        auto s = start(kind, party, {{"A001", 5, 12}, {"A002", 3, 20}});
        // A line of the second warehouse.
        addLine(*s, "A001", 2, 11);
        s->lines().edit();
        s->lines().fieldByName(QStringLiteral("stock_store")).setValue(branch);
        s->lines().post();
        saved(*s);
        expectBalanced("saved");
        // Re-saved: a quantity changed, a line taken back (quantity 0), a line added.
        s->lines().first();
        quelt::LineValues line = quelt::readLine(s->lines());
        quelt::typeQuantity(line, s->lineRules(), QStringLiteral("7"));
        ASSERT_TRUE(quelt::writeLine(s->lines(), line));
        s->lines().post();
        s->lines().next();
        line = quelt::readLine(s->lines());
        quelt::typeQuantity(line, s->lineRules(), QStringLiteral("0"));
        ASSERT_TRUE(quelt::writeLine(s->lines(), line));
        s->lines().post();
        addLine(*s, "A002", 4, 21);
        saved(*s);
        expectBalanced("saved again");
        EXPECT_TRUE(s->remove());
        expectBalanced("deleted");
    }
    // A sale drawn on a consignment rewrites the consignment's own line.
    auto sale = saleDrawnOnAConsignment();
    expectBalanced("sale drawn on a consignment");
    EXPECT_TRUE(sale->remove());
    expectBalanced("that sale deleted");
    // An order moves no stock, and a failed save leaves the balance as it was.
    saved(*start(kindOf("order_2"), QStringLiteral("C001"), {{"A001", 9, 50}}));
    auto failing = start(kindOf("stock_3"), QStringLiteral("S001"), {{"A001", 50, 10}});
    failing->afterWrite = [] { return quelt::Result::refused(QStringLiteral("強制失敗")); };
    EXPECT_FALSE(failing->save().result);
    expectBalanced("order and failed save");
}

TEST_P(DocumentSessionTest, ASaveOnTheServerLocksTheBalancesOfTheStoredAndTheShownProductsOnly)
{
    // Only PostgreSQL is run: the lock is taken and tested on the server's rows with `for update
    // nowait`.
    if (GetParam() != qdb::Engine::PostgreSQL)
        GTEST_SKIP() << "the file's write lock already keeps savers apart";
    qtest::Product(QStringLiteral("A003")).name(QStringLiteral("螺帽")).cost(10).store(db(), kComp);
    // Stock for all three products, so each has a balance row that can be locked.
    qtest::Document(quelt::kind::purchase, QStringLiteral("R1130501001"))
        .party(QStringLiteral("S001"))
        .line(QStringLiteral("A001"), 10, 10)
        .line(QStringLiteral("A002"), 10, 10)
        .line(QStringLiteral("A003"), 10, 10)
        .store(db(), kComp);
    // A sale of A001, stored directly, that the lock below treats as the document being saved.
    qtest::Document(quelt::kind::sale, QStringLiteral("R1130502001"))
        .party(QStringLiteral("C001"))
        .line(QStringLiteral("A001"), 2, 50)
        .store(db(), kComp);
    // The sale saved again with A002 in place of A001: both balances change.
    ASSERT_TRUE(db().begin());
    const quelt::posting::Posted doc{db(), kComp, kindOf("stock"), QStringLiteral("R1130502001")};
    quelt::posting::PostingLine shown;
    shown.itemNo = QStringLiteral("A002");
    // The stored document's products (A001) and the shown lines' (A002) are locked; A003 is in
    // neither.
    ASSERT_TRUE(quelt::posting::lockStockBalances(doc, {shown}));
    std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    for (const auto &[item, locked] : {std::pair{"A001", true}, std::pair{"A002", true}, std::pair{"A003", false}}) {
        SCOPED_TRACE(item);
        bool ok = false;
        // `nowait` makes the other connection fail at once on a locked row, so ok is false for
        // A001 and A002 and true for A003.
        other->rows(QStringLiteral("select 1 from stock_balance where comp = ? and item_no = ? for update nowait"),
                    {kComp, QString::fromUtf8(item)}, &ok);
        EXPECT_EQ(ok, !locked);
    }
    db().rollback();
}

TEST_P(DocumentSessionTest, StockIsReadFromTheBalanceWhichTheCheckComparesAndTheRebuildRestores)
{
    qtest::Document(quelt::kind::purchase, QStringLiteral("R1130501001"))
        .party(QStringLiteral("S001"))
        .line(QStringLiteral("A001"), 100, 10)
        .store(db(), kComp);
    // Lines written by hand: moved to another product and warehouse, a
    // line without warehouse, one removed.
    exec("insert into stock_item (comp, stock_type, stock_no, item_no, stock_store, stock_num) "
         "values (?, '庫存調整', 'T1', 'A002', null, 4)",
         {kComp});
    // Two lines of A002 on the T1 adjustment: one with no warehouse and one in the main warehouse.
    exec("insert into stock_item (comp, stock_type, stock_no, item_no, stock_store, stock_num) "
         "values (?, '庫存調整', 'T1', 'A002', ?, 6)",
         {kComp, kStore});
    // The main-warehouse line is moved to A001 in the branch warehouse with 8, so one update
    // changes the balance of two products and warehouses.
    exec("update stock_item set item_no = 'A001', stock_store = '分倉', stock_num = 8 where stock_no = 'T1' "
         "and stock_num = 6");
    expectBalanced("lines written by hand");
    // In all warehouses A001 has the purchase's 100 plus the moved 8, 108. In the main warehouse
    // it has 100. With the purchase named, the result is 8, the 108 without that document's 100.
    EXPECT_DOUBLE_EQ(quelt::stockOnHand(db(), kComp, QStringLiteral("A001"), QString()), 108);
    EXPECT_DOUBLE_EQ(quelt::stockOnHand(db(), kComp, QStringLiteral("A001"), kStore), 100);
    EXPECT_DOUBLE_EQ(quelt::stockOnHand(db(), kComp, QStringLiteral("A001"), QString(), quelt::kind::purchase,
                                        QStringLiteral("R1130501001")),
                     8);
    exec("delete from stock_item where stock_no = 'T1'");
    expectBalanced("lines deleted by hand");

    // What the checks read is the balance: a wrong one shows, is found, and is rebuilt.
    exec("update stock_balance set stock_num = 70 where item_no = 'A001' and stock_store = ?", {kStore});
    EXPECT_DOUBLE_EQ(quelt::stockOnHand(db(), kComp, QStringLiteral("A001"), kStore), 70);
    const auto differences = quelt::stockbalance::check(db());
    ASSERT_TRUE(differences);
    // One difference is found: A001 in the main warehouse, kept 70 against the lines' 100.
    ASSERT_EQ(differences->size(), 1u);
    EXPECT_EQ(differences->front().itemNo, QStringLiteral("A001"));
    EXPECT_DOUBLE_EQ(differences->front().kept, 70);
    EXPECT_DOUBLE_EQ(differences->front().summed, 100);
    const quelt::Result rebuilt = quelt::stockbalance::rebuild(db());
    ASSERT_TRUE(rebuilt) << rebuilt.message().toStdString();
    expectBalanced("rebuilt");
    EXPECT_DOUBLE_EQ(quelt::stockOnHand(db(), kComp, QStringLiteral("A001"), kStore), 100);

    // A database made before the balance (no table, no triggers) sums its lines.
    const QString on = GetParam() == qdb::Engine::PostgreSQL ? QStringLiteral(" on stock_item") : QString();
    // PostgreSQL's `drop trigger` needs the table named; the other engine takes the bare trigger
    // name.
    for (const char *trigger : {"insert", "delete", "update"})
        ASSERT_TRUE(db().exec(QStringLiteral("drop trigger stock_item_balance_%1").arg(QLatin1String(trigger)) + on));
    exec("drop table stock_balance");
    // The cached table list is cleared, so the missing balance table is seen.
    db().clearTableCache();
    exec("update stock_item set stock_num = 40 where stock_no = 'R1130501001'");
    // With no balance table, stockOnHand sums the lines, so changing the purchase's line to 40
    // gives 40.
    EXPECT_DOUBLE_EQ(quelt::stockOnHand(db(), kComp, QStringLiteral("A001"), QString()), 40);
}

TEST_P(DocumentSessionTest, OneStatementMovingManyLinesKeepsEveryBalanceItTouches)
{
    const QString branch = QStringLiteral("分倉");
    qtest::Warehouse(branch).store(db(), kComp);
    // Two lines of A001 and one of A002, all in the main warehouse.
    const QString document =
        saved(*start(kindOf("stock_3"), QStringLiteral("S001"), {{"A001", 5, 10}, {"A001", 3, 10}, {"A002", 4, 10}}));
    ASSERT_FALSE(document.isEmpty());
    struct Case {
        const char *name;
        const char *sql;
        double a001Main, a001Branch, a002Main, a002Branch;
    };
    // Worked figures. Doubling gives A001 16 main. Moving gives 16 branch. The swap turns the
    // branch's 16 into A002 and A002's 4 main into A001. Setting every line to A001, main, 1 gives
    // 3. Clearing the product leaves nothing. Giving A002 back gives 3 main. The item_q2 change
    // keeps that. The delete leaves nothing.
    const Case cases[] = {
        {"two lines of one product and warehouse doubled",
         "update stock_item set stock_num = stock_num * 2 where "
         "stock_no = ? and item_no = 'A001'",
         16, 0, 4, 0},
        {"both lines moved to another warehouse",
         "update stock_item set stock_store = '分倉' where stock_no = ? and item_no = 'A001'", 0, 16, 4, 0},
        {"products swapped in one statement",
         "update stock_item set item_no = case item_no when 'A001' then 'A002' else 'A001' end where stock_no = ?", 4,
         0, 0, 16},
        {"product, warehouse and quantity changed together",
         "update stock_item set item_no = 'A001', stock_store = '總倉', stock_num = 1 where stock_no = ?", 3, 0, 0, 0},
        {"lines without product count nowhere", "update stock_item set item_no = null where stock_no = ?", 0, 0, 0, 0},
        {"a product given back to every line", "update stock_item set item_no = 'A002' where stock_no = ?", 0, 0, 3, 0},
        {"a change that moves no stock", "update stock_item set item_q2 = 1 where stock_no = ?", 0, 0, 3, 0},
        {"every line deleted in one statement", "delete from stock_item where stock_no = ?", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One statement each, so the triggers must handle many rows, and rows that change product
        // and warehouse at once.
        exec(c.sql, {document});
        expectBalanced(c.name);
        EXPECT_DOUBLE_EQ(quelt::stockOnHand(db(), kComp, QStringLiteral("A001"), kStore), c.a001Main);
        EXPECT_DOUBLE_EQ(quelt::stockOnHand(db(), kComp, QStringLiteral("A001"), branch), c.a001Branch);
        EXPECT_DOUBLE_EQ(quelt::stockOnHand(db(), kComp, QStringLiteral("A002"), kStore), c.a002Main);
        EXPECT_DOUBLE_EQ(quelt::stockOnHand(db(), kComp, QStringLiteral("A002"), branch), c.a002Branch);
    }
}

// After a clerk's own save the next save of the document decides on what
// that save wrote (on PostgreSQL by the rows' versions): another clerk's
// save since is refused as before; a save of the same values again, or a
// voucher number stamped, is no change and the clerk's save goes on. A save
// of the header alone leaves the lines with the versions read with them,
// and another clerk's write of a line after it is refused all the same.
TEST_P(DocumentClerksTest, AfterAClerksOwnSaveAnotherClerksWriteIsStillSeen)
{
    using Act = std::function<void(qdb::Connection &, DocumentSession &)>;
    struct Case {
        const char *name;
        Act meanwhile; // clerk B, on a connection of its own
        bool refused;
        QStringList storedAfterA;
        bool memoFirst = false; // A's first save a memo on the header alone
    };
    const Case cases[] = {
        {"nothing", [](qdb::Connection &, DocumentSession &) {}, false, {"6 x 3000", "2 x 1600"}},
        {"another clerk's save",
         [this](qdb::Connection &, DocumentSession &b) {
             typeQuantityOn(b, 2, "1");
             saved(b);
         },
         true,
         {"5 x 2500", "1 x 800"}},
        {"another clerk's save after a memo",
         [this](qdb::Connection &, DocumentSession &b) {
             typeQuantityOn(b, 2, "1");
             saved(b);
         },
         true,
         {"4 x 2000", "1 x 800"},
         true},
        {"the same values written again after a memo",
         [](qdb::Connection &other, DocumentSession &b) {
             ASSERT_TRUE(other.exec(QStringLiteral("update stock_item set item_q = item_q where comp = ? and "
                                                   "stock_type = ? and stock_no = ?"),
                                    {kComp, b.kind().word, b.number()}));
         },
         false,
         {"6 x 3000", "2 x 1600"},
         true},
        {"the same values written again",
         [](qdb::Connection &other, DocumentSession &b) {
             ASSERT_TRUE(other.exec(QStringLiteral("update stock_item set item_q = item_q where comp = ? and "
                                                   "stock_type = ? and stock_no = ?"),
                                    {kComp, b.kind().word, b.number()}));
         },
         false,
         {"6 x 3000", "2 x 1600"}},
        {"a voucher number stamped",
         [](qdb::Connection &other, DocumentSession &b) {
             ASSERT_TRUE(other.exec(QStringLiteral("update stock_m set finc_no = 'V001' where comp = ? and "
                                                   "stock_type = ? and stock_no = ?"),
                                    {kComp, b.kind().word, b.number()}));
         },
         false,
         {"6 x 3000", "2 x 1600"}},
    };
    // Version tracking applies only on PostgreSQL; the other engine must give the same outcomes
    // without it.
    const bool server = GetParam() == qdb::Engine::PostgreSQL;
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    const quelt::DocKind &kind = kindOf("stock");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString stockNo = storedDocument("stock");
        DocumentSession a(db(), kind);
        ASSERT_TRUE(a.openNumber(stockNo));
        if (c.memoFirst) {
            ASSERT_TRUE(a.header().edit());
            a.header().fieldByName(QStringLiteral("stock_memo1")).setValue(QStringLiteral("memo"));
            ASSERT_TRUE(a.header().post());
        } else {
            typeQuantityOn(a, 1, "5");
        }
        // A's first save sets what A's next save is compared with.
        saved(a);
        // Every list keeps versions on the server, those it was written in
        // or, not written, those read with it.
        EXPECT_EQ(a.header().keepsVersions(), server);
        EXPECT_EQ(a.lines().keepsVersions(), server);
        {
            DocumentSession b(*other, kind);
            ASSERT_TRUE(b.openNumber(stockNo));
            // B's session is closed at the end of this block, before A saves again.
            c.meanwhile(*other, b);
        }
        // A's second save, whose outcome the case fixes.
        typeQuantityOn(a, 1, "6");
        const quelt::Result result = a.save().result;
        EXPECT_EQ(result.message(), c.refused ? kChanged : QString());
        EXPECT_EQ(storedLines(kind, stockNo), c.storedAfterA);
        EXPECT_DOUBLE_EQ(storedFigures(kind, stockNo).at(0), storedNet(kind, stockNo));
        // A's saves go on, each over the one before.
        typeQuantityOn(a, 2, "3");
        saved(a);
        typeQuantityOn(a, 1, "7");
        saved(a);
        EXPECT_EQ(storedLines(kind, stockNo), (QStringList{"7 x 3500", "3 x 2400"}));
        EXPECT_DOUBLE_EQ(storedFigures(kind, stockNo).at(0), storedNet(kind, stockNo));
        // a stamp is kept
        const bool stamped = QLatin1String(c.name) == QLatin1String("a voucher number stamped");
        EXPECT_EQ(db().scalar(QStringLiteral("select finc_no from stock_m where comp = ? and stock_type = ? and "
                                             "stock_no = ?"),
                              {kComp, kind.word, stockNo})
                      .toString(),
                  stamped ? QStringLiteral("V001") : QString());
    }
}

// A document as a window opens it (read, not saved by the session) decides
// its save or delete on what it showed, on PostgreSQL by the versions read
// with its rows: another clerk's write since the read, a line changed, added
// or removed, is refused in the changed-meanwhile words, nothing of it
// written; the same values written again are no change, nor for a save is
// a voucher number stamped (a delete decides on it). Refused, the session
// shows the document as stored, and typed again there it saves.
TEST_P(DocumentClerksTest, AnOpenedDocumentSeesAnotherClerksWriteBeforeItsSaveOrDelete)
{
    const quelt::DocKind &kind = kindOf("stock");
    using Act = std::function<void(qdb::Connection &, const QString &)>;
    // B opens the document in a session, changes it and saves, asserting the save goes through.
    const auto inSession = [&kind](const std::function<void(DocumentSession &)> &edit) -> Act {
        return [&kind, edit](qdb::Connection &other, const QString &stockNo) {
            DocumentSession b(other, kind);
            ASSERT_TRUE(b.openNumber(stockNo));
            edit(b);
            const DocumentSession::Saved saved = b.save();
            ASSERT_TRUE(saved.result) << saved.result.message().toStdString();
        };
    };
    // B runs one raw statement bound to the company, the kind word 銷貨 and the document number.
    const auto statement = [](const char *sql) -> Act {
        return [sql](qdb::Connection &other, const QString &stockNo) {
            ASSERT_TRUE(other.exec(QString::fromUtf8(sql), {kComp, QStringLiteral("銷貨"), stockNo}))
                << other.lastError().toStdString();
        };
    };
    struct Case {
        const char *name;
        Act meanwhile; // clerk B, on a connection of its own
        bool saveRefused, deleteRefused;
    };
    // The voucher stamp differs between the two: a save goes on but a delete is refused. Rewriting
    // the header or lines with the same values refuses neither.
    const Case cases[] = {
        {"nothing", [](qdb::Connection &, const QString &) {}, false, false},
        {"a line changed", inSession([](DocumentSession &b) { typeQuantityOn(b, 2, "1"); }), true, true},
        {"a line added", inSession([this](DocumentSession &b) { addLine(b, "A002", 1, 700); }), true, true},
        {"a line removed",
         statement("delete from stock_item where comp = ? and stock_type = ? and stock_no = ? and item_q = 2"), true,
         true},
        {"the same values written again",
         statement("update stock_item set item_q = item_q where comp = ? and stock_type = ? and stock_no = ?"), false,
         false},
        {"the header written again",
         statement("update stock_m set stock_memo1 = stock_memo1 where comp = ? and stock_type = ? and stock_no = ?"),
         false, false},
        {"a voucher number stamped",
         statement("update stock_m set finc_no = 'V001' where comp = ? and stock_type = ? and stock_no = ?"), false,
         true},
    };
    // The statements above bind 銷貨 as the kind word, so the kind must use it.
    ASSERT_EQ(kind.word, QStringLiteral("銷貨"));
    const bool server = GetParam() == qdb::Engine::PostgreSQL;
    const std::unique_ptr<qdb::Connection> other = m_db->connectAgain();
    for (const bool deleting : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(deleting ? "delete: " : "save: ") + c.name);
            const QString stockNo = storedDocument("stock");
            DocumentSession a(db(), kind);
            ASSERT_TRUE(a.openNumber(stockNo));
            // Read with their versions on the server: no digest needed.
            EXPECT_EQ(a.header().keepsVersions(), server);
            EXPECT_EQ(a.lines().keepsVersions(), server);
            c.meanwhile(*other, stockNo);
            // Taken after B's write, so a refusal must leave these stored lines and figures
            // exactly.
            const QStringList linesOfB = storedLines(kind, stockNo);
            const std::vector<double> figuresOfB = storedFigures(kind, stockNo);
            const bool refused = deleting ? c.deleteRefused : c.saveRefused;
            if (!deleting)
                typeQuantityOn(a, 1, "6");
            // Unlike the earlier tests, A has only opened the document and never saved it.
            const quelt::Result result = deleting ? a.remove() : a.save().result;
            EXPECT_EQ(result.message(), refused ? kChanged : QString());
            if (refused) { // nothing written; shown as stored, and saved when typed again
                EXPECT_EQ(storedLines(kind, stockNo), linesOfB);
                EXPECT_EQ(storedFigures(kind, stockNo), figuresOfB);
                ASSERT_EQ(a.number(), stockNo);
                // A refused session shows the stored document and has no line in edit; typed again
                // at 7 x 500 it saves.
                EXPECT_FALSE(a.linesEditing());
                typeQuantityOn(a, 1, "7");
                saved(a);
                EXPECT_EQ(storedLines(kind, stockNo).value(0), QStringLiteral("7 x 3500"));
            } else if (deleting) {
                EXPECT_EQ(storedLines(kind, stockNo), QStringList());
                // A successful delete leaves no lines and no header; storedFigures gives an empty
                // vector for no row.
                EXPECT_EQ(storedFigures(kind, stockNo), std::vector<double>());
            } else {
                EXPECT_EQ(storedLines(kind, stockNo), (QStringList{"6 x 3000", "2 x 1600"}));
            }
            // After any save, and after a refused delete, the stored header's net still equals its
            // lines.
            if (!deleting || refused) {
                EXPECT_DOUBLE_EQ(storedFigures(kind, stockNo).at(0), storedNet(kind, stockNo));
            }
        }
    }
}

// Each fixture's tests run once per engine; a test can read its engine with GetParam.
QUELT_INSTANTIATE_ENGINES(DocumentSessionTest);
QUELT_INSTANTIATE_ENGINES(DocumentClerksTest);
