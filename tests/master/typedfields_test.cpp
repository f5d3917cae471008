// The typed fields of document headers and searches, driven as a user
// drives them: the one date check and its wording, typed and chosen dates
// (bound and unbound), the range rules, parties and products typed or
// picked, the company's warehouses and the rate box. Fields that read the
// database run on both engines.

#include <gtest/gtest.h>

#include "common/globals.h"
#include "common/numbering.h"
#include "master/daterangefield.h"
#include "master/partyfield.h"
#include "master/partypicker.h"
#include "master/productfield.h"
#include "master/productpicker.h"
#include "master/ratefield.h"
#include "master/warehousebox.h"
#include "masterfixture.h"
#include "platform/sys/clock.h"
#include "support/typing.h"
#include "support/dialogscript.h"

using qtest::leave;
using qtest::typeInto;

namespace {

// Today's date as the fixture's clock gives it: what a refused typed date is replaced with in a
// box that allows no blank, and the end of the range set by setThisMonth.
const QString kToday = QStringLiteral("2024/05/17"); // the fixture's clock
// The single wording expected both from quelt::checkDate and from the plain message box for every
// refused date, whatever made it wrong.
const QString kBadDate = QStringLiteral("日期格式錯誤");

/// A header held in memory with one row, as an editor's is.
struct Header {
    // Holds one posted row; a field bound to it reads its start value from this row and writes
    // accepted input back into it.
    qdb::Dataset ds;
    // Defines one string field of width 20, creates the dataset, then appends and posts a row, so
    // a row exists before any field is bound; the value defaults to an empty string.
    explicit Header(const char *field, const QString &value = {})
    {
        ds.defineField(QLatin1String(field), qdb::FieldType::String, 20);
        ds.createDataset();
        ds.append();
        ds.fieldByName(QLatin1String(field)).setValue(value);
        ds.post();
    }
    // Reads back what a bound field left in the row, so a test can tell whether input was written
    // or refused.
    QString value(const char *field) const { return ds.fieldByName(QLatin1String(field)).asString(); }
};

/// What a date field's hook saw.
struct Entered {
    // Parallel to hows: one entry in each list per hook call, in call order, so an empty list
    // means the hook never ran.
    QStringList dates;
    QList<DateField::Entry> hows;
    void watch(DateField &field)
    {
        // The lambda captures this, so the Entered object must outlive any call the field makes to
        // its hook.
        field.onDateEntered = [this](const QString &date, DateField::Entry how) {
            dates << date;
            hows << how;
        };
    }
};

} // namespace

// Runs every case through quelt::checkDate: surrounding blanks are accepted, 1912/01/01 passes
// while 1911/12/31 fails, and every failure, from a wrong separator to an empty mask, carries the
// same kBadDate message and every success an empty one.
TEST(DateCheck, OneCheckAndOneWordingForEveryDate)
{
    struct Case {
        const char *name;
        const char *text;
        bool ok;
    } cases[] = {
        {"valid", "2024/05/17", true},
        {"leap day", "2024/02/29", true},
        {"blanks around", " 2024/05/17 ", true},
        {"the first year counted", "1912/01/01", true},
        {"invalid day", "2023/02/29", false},
        {"invalid month", "2024/13/01", false},
        {"wrong format", "2024-05-17", false},
        {"short year", "24/05/17", false},
        {"half typed", "2024/05/  ", false},
        {"before 1912", "1911/12/31", false},
        {"blank", "", false},
        {"blank mask", "    /  /  ", false},
    };
    for (const Case &c : cases) {
        // Labels any failure with the case name, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        const quelt::Result r = quelt::checkDate(QString::fromUtf8(c.text));
        EXPECT_EQ(r.ok(), c.ok);
        EXPECT_EQ(r.message(), c.ok ? QString() : kBadDate);
    }
}

// The fields that read no database: the message service scripted and the
// clock on 2024/05/17.
class TypedFieldsUiTest : public ::testing::Test {
protected:
    // Fixes the clock at 09:00 on 2024/05/17 so every fallback to today is predictable; TearDown
    // clears it so later tests see the real time.
    void SetUp() override { qsys::setFixedNow(QDateTime(QDate(2024, 5, 17), QTime(9, 0))); }
    void TearDown() override { qsys::clearFixedNow(); }
    QString lastText() const { return script->lastText(); }
    QString lastCaption() const { return script->lastCaption(); }

    // A fresh script per test records each message shown; tests clear it before each case so
    // counts and lastText refer to that case alone.
    std::unique_ptr<qui::MessageScript> script = std::make_unique<qui::MessageScript>();
};

class TypedFieldsTest : public MasterTest {
protected:
    // Inserts a party with a fixed phone, address, contact, level "2" and rate 0.05, and a full
    // name made of the short name plus a fixed suffix; the party test checks these values after
    // both typing and picking.
    void seedParty(const QString &comp, const QString &type, const QString &number, const QString &name)
    {
        exec(
            QStringLiteral("insert into custom (comp, cus_type, cus_no, cus_fname, cus_name, cus_tel1, cus_add, "
                           "cus_att, cus_level, cus_rate) values (?, ?, ?, ?, ?, '02-1', '台北', '王先生', '2', 0.05)"),
            {comp, type, number, QString(name + QStringLiteral("股份有限公司")), name});
    }
    // Inserts a product with a fixed category, unit "個", list price 12.5 and item_open 'Y'; the
    // product test checks the unit and price that come back.
    void seedProduct(const QString &comp, const QString &number, const QString &name)
    {
        exec(QStringLiteral("insert into item (comp, item_no, item_name, item_cat, item_ps, item_p0, item_open) "
                            "values (?, ?, ?, '五金', '個', 12.5, 'Y')"),
             {comp, number, name});
    }
};

// Each case starts from a box holding 2024/01/02, types and leaves it: a refused date in a box
// that allows no blank becomes today, not the earlier date, with one plain message, and the hook
// still reports today as Typed; a blank in a box that allows blanks shows the empty mask, no
// message and no hook call.
TEST_F(TypedFieldsUiTest, TypedDateIsCheckedWhenTheBoxIsLeft)
{
    struct Case {
        const char *name;
        const char *typed;
        bool blankAllowed;
        const char *shown;   // what the box holds afterwards
        bool told;           // "日期格式錯誤" in a plain box
        const char *entered; // what the hook saw; empty: not called
    } cases[] = {
        {"valid", "20240229", false, "2024/02/29", false, "2024/02/29"},
        {"invalid day", "20230229", false, "2024/05/17", true, "2024/05/17"},
        {"before 1912", "19111231", false, "2024/05/17", true, "2024/05/17"},
        {"half typed", "202405", false, "2024/05/17", true, "2024/05/17"},
        {"blank in a header", "", false, "2024/05/17", true, "2024/05/17"},
        {"blank end of a range", "", true, "    /  /  ", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        DateField field;
        field.setBlankAllowed(c.blankAllowed);
        // Watching begins after setDate, so entered records only what typing and leaving produce.
        field.setDate(QStringLiteral("2024/01/02"));
        Entered entered;
        entered.watch(field);
        typeInto(field.edit(), QString::fromUtf8(c.typed));
        leave(field.edit());
        EXPECT_EQ(field.edit()->maskedText(), QString::fromUtf8(c.shown));
        if (c.told) {
            ASSERT_EQ(script->messages().size(), 1u);
            EXPECT_EQ(script->messages().front().kind, qui::MessageRecord::Kind::Plain);
            EXPECT_EQ(lastText(), kBadDate);
        } else {
            EXPECT_TRUE(script->messages().empty());
        }
        // An empty expected string means the hook must not have been called, tested by its first
        // character.
        EXPECT_EQ(entered.dates, *c.entered ? QStringList{QString::fromUtf8(c.entered)} : QStringList());
        // The kind is checked only when the hook ran; every call in this test must be Typed.
        if (!entered.hows.isEmpty()) {
            EXPECT_EQ(entered.hows.front(), DateField::Entry::Typed);
        }
    }
}

// The stored 2024/05/01 is shown on binding; refused input writes today, a calendar day is written
// like a typed one, and a refusal by the data field itself restores the stored date without
// calling the hook.
TEST_F(TypedFieldsUiTest, BoundDateWritesTheFieldAndKeepsItsRules)
{
    Header header("stock_date", QStringLiteral("2024/05/01"));
    DateField field;
    field.setDataField(&header.ds, QStringLiteral("stock_date"));
    Entered entered;
    entered.watch(field);
    EXPECT_EQ(field.date(), QStringLiteral("2024/05/01"));

    // A wrong date: told, and today is written as if typed.
    typeInto(field.edit(), QStringLiteral("20241340"));
    leave(field.edit());
    EXPECT_EQ(lastText(), kBadDate);
    EXPECT_EQ(header.value("stock_date"), kToday);

    // A day chosen in the calendar goes into the field the same way.
    field.calendarButton()->click();
    EXPECT_TRUE(field.calendar()->isVisible());
    field.calendar()->choose(QDate(2024, 6, 3));
    EXPECT_EQ(header.value("stock_date"), QStringLiteral("2024/06/03"));
    EXPECT_EQ(field.date(), QStringLiteral("2024/06/03"));
    // The hook saw both entries in order: today from the refused typing, then the chosen day.
    EXPECT_EQ(entered.dates, (QStringList{kToday, QStringLiteral("2024/06/03")}));
    EXPECT_EQ(entered.hows, (QList<DateField::Entry>{DateField::Entry::Typed, DateField::Entry::Chosen}));

    // The field's own rule (a saved document keeps its date) still decides:
    // refused, the stored date comes back and nothing is entered.
    header.ds.fieldByName(QStringLiteral("stock_date")).onSetText = [](qdb::Field &, const QString &) { return false; };
    typeInto(field.edit(), QStringLiteral("20240610"));
    EXPECT_FALSE(field.commit());
    EXPECT_EQ(header.value("stock_date"), QStringLiteral("2024/06/03"));
    EXPECT_EQ(field.edit()->maskedText(), QStringLiteral("2024/06/03"));
    EXPECT_EQ(entered.dates.size(), 2);
}

// A blank box opens its calendar on today; after a choice the calendar closes, the day is shown
// and reported as Chosen, and reopening starts from that shown day.
TEST_F(TypedFieldsUiTest, UnboundCalendarChoiceShowsTheDay)
{
    DateField field;
    Entered entered;
    entered.watch(field);
    EXPECT_EQ(field.date(), QString()); // blank at first
    field.showCalendar();
    EXPECT_EQ(field.calendar()->selectedDate(), QDate(2024, 5, 17)); // today for a blank box
    field.calendar()->choose(QDate(2024, 7, 9));
    EXPECT_FALSE(field.calendar()->isVisible());
    EXPECT_EQ(field.date(), QStringLiteral("2024/07/09"));
    EXPECT_EQ(entered.hows, QList<DateField::Entry>{DateField::Entry::Chosen});
    field.showCalendar();
    EXPECT_EQ(field.calendar()->selectedDate(), QDate(2024, 7, 9)); // on the date shown
}

// Each case starts from setThisMonth, 2024/05/01 to 2024/05/17, then picks days through the shared
// calendar. Under EndNotBeforeStart, a start of 5/20 pushes the end to 5/20, an end of 5/3 is
// ignored, and a later start of 5/2 leaves the end alone. Independent lets the start pass the end.
// StartSetsEnd copies the chosen start into the end.
TEST_F(TypedFieldsUiTest, RangeRulesApplyToChosenDaysOnly)
{
    using Rule = DateRangeField::Rule;
    struct Step {
        bool fromEnd;
        QDate day;
        const char *from, *to; // the range afterwards
    };
    struct Case {
        const char *name;
        Rule rule;
        std::vector<Step> steps;
    } cases[] = {
        {"independent",
         Rule::Independent,
         {{true, QDate(2024, 5, 20), "2024/05/20", "2024/05/17"},
          {false, QDate(2024, 5, 3), "2024/05/20", "2024/05/03"}}},
        {"end not before start",
         Rule::EndNotBeforeStart,
         {{true, QDate(2024, 5, 20), "2024/05/20", "2024/05/20"},
          {false, QDate(2024, 5, 3), "2024/05/20", "2024/05/20"},
          {false, QDate(2024, 6, 3), "2024/05/20", "2024/06/03"},
          {true, QDate(2024, 5, 2), "2024/05/02", "2024/06/03"}}},
        {"start sets end",
         Rule::StartSetsEnd,
         {{true, QDate(2024, 5, 3), "2024/05/03", "2024/05/03"},
          {false, QDate(2024, 5, 9), "2024/05/03", "2024/05/09"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget panel;
        DateRangeField range(c.rule, &panel);
        range.setThisMonth();
        EXPECT_EQ(range.dateFrom(), QStringLiteral("2024/05/01"));
        EXPECT_EQ(range.dateTo(), kToday);
        for (const Step &s : c.steps) {
            (s.fromEnd ? range.from() : range.to())->calendarButton()->click();
            range.calendar()->choose(s.day);
            EXPECT_EQ(range.dateFrom(), QString::fromUtf8(s.from));
            EXPECT_EQ(range.dateTo(), QString::fromUtf8(s.to));
        }
    }

    // Typed ends are checked but never compared; a blank end stays open.
    QWidget panel;
    DateRangeField range(Rule::EndNotBeforeStart, &panel);
    range.setRange(QStringLiteral("2024/05/20"), QStringLiteral("2024/05/31"));
    typeInto(range.to()->edit(), QStringLiteral("20240501"));
    leave(range.to()->edit());
    EXPECT_EQ(range.dateTo(), QStringLiteral("2024/05/01"));
    typeInto(range.from()->edit(), QString());
    leave(range.from()->edit());
    EXPECT_EQ(range.dateFrom(), QString());
    EXPECT_TRUE(script->messages().empty());
}

// Seeds two customers, one supplier and one customer of another company, so a customer box must
// refuse both the supplier and the other company's code.
TEST_P(TypedFieldsTest, PartyTypedOrPickedReadsAlike)
{
    seedParty(kComp, QStringLiteral("C"), QStringLiteral("C001"), QStringLiteral("甲客"));
    seedParty(kComp, QStringLiteral("C"), QStringLiteral("C002"), QStringLiteral("乙客"));
    seedParty(kComp, QStringLiteral("S"), QStringLiteral("S001"), QStringLiteral("甲廠"));
    seedParty(QStringLiteral("別家公司"), QStringLiteral("C"), QStringLiteral("C009"), QStringLiteral("別家客"));

    PartyField field(QStringLiteral("C"));
    QList<PickedParty> chosen;
    field.onPartyChosen = [&chosen](const PickedParty &p) { chosen << p; };
    // The box starts at C002; each case runs in turn, so after the found case the code to restore
    // is C001.
    field.setCode(QStringLiteral("C002"));

    struct Case {
        const char *name;
        const char *typed;
        bool found;
    } cases[] = {
        {"found", "C001", true},
        {"unknown", "C404", false},
        {"another company's", "C009", false},
        {"a supplier in a customer box", "S001", false},
        {"blank", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        chosen.clear();
        // Taken per case because the found case changes the code that later refusals restore.
        const QString before = field.code();
        typeInto(field.codeEdit(), QString::fromUtf8(c.typed));
        EXPECT_EQ(field.commit(), c.found);
        if (c.found) {
            EXPECT_TRUE(script->messages().empty());
            ASSERT_EQ(chosen.size(), 1);
            EXPECT_EQ(chosen.front().number, QString::fromUtf8(c.typed));
            EXPECT_EQ(field.code(), QString::fromUtf8(c.typed));
        } else {
            // Every refusal, a blank included, shows the same text and caption and leaves the hook
            // uncalled.
            EXPECT_EQ(lastText(), QStringLiteral("編號錯誤!"));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
            EXPECT_TRUE(chosen.isEmpty());
            EXPECT_EQ(field.code(), before); // the code before comes back
        }
    }

    // "瀏覽": the picker's row, read exactly as a typed code is.
    chosen.clear();
    // Scripts the next PartyPicker: it moves to C001 and chooses it, so pressing the browse button
    // yields one PickedParty and typing C001 yields a second to compare with it.
    qtest::onDialog<PartyPicker>(*script, [](PartyPicker &picker) {
        EXPECT_TRUE(picker.resultList().locate(QStringLiteral("cus_no"), {QStringLiteral("C001")}));
        picker.choose();
        return 0;
    });
    field.browseButton()->click();
    // After browsing in a customer box, the shared main_cus_type holds "C".
    EXPECT_EQ(main_cus_type, QStringLiteral("C"));
    typeInto(field.codeEdit(), QStringLiteral("C001"));
    field.commit();
    ASSERT_EQ(chosen.size(), 2);
    for (const PickedParty &p : chosen) {
        EXPECT_EQ(p.number, QStringLiteral("C001"));
        EXPECT_EQ(p.fullName, QStringLiteral("甲客股份有限公司"));
        EXPECT_EQ(p.shortName, QStringLiteral("甲客"));
        EXPECT_EQ(p.phone1, QStringLiteral("02-1"));
        EXPECT_EQ(p.contact, QStringLiteral("王先生"));
        EXPECT_EQ(p.level, QStringLiteral("2"));
        // The rate is optional; value_or(0) turns a missing rate into a failure rather than a
        // crash.
        EXPECT_DOUBLE_EQ(p.rate.value_or(0), 0.05);
    }

    // Leaving the picker changes nothing.
    chosen.clear();
    // The picker is left without a choice, so neither the hook nor the code may change.
    script->onModal([](QDialog &d) {
        static_cast<PartyPicker &>(d).leave();
        return 0;
    });
    field.browse();
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(field.code(), QStringLiteral("C001"));
}

// The row starts with S000, which is not in the table, yet it is shown as is; an unknown S404 is
// refused without touching the row, while S001 is written and its record becomes available through
// party().
TEST_P(TypedFieldsTest, BoundPartyCodeIsWrittenOnlyWhenFound)
{
    seedParty(kComp, QStringLiteral("S"), QStringLiteral("S001"), QStringLiteral("甲廠"));
    Header header("stock_ip", QStringLiteral("S000"));
    PartyField field(QStringLiteral("S"));
    field.setDataField(&header.ds, QStringLiteral("stock_ip"));
    EXPECT_EQ(field.code(), QStringLiteral("S000"));
    typeInto(field.codeEdit(), QStringLiteral("S404"));
    leave(field.codeEdit());
    EXPECT_EQ(lastText(), QStringLiteral("編號錯誤!"));
    EXPECT_EQ(header.value("stock_ip"), QStringLiteral("S000"));
    EXPECT_EQ(field.code(), QStringLiteral("S000"));
    typeInto(field.codeEdit(), QStringLiteral("S001"));
    leave(field.codeEdit());
    EXPECT_EQ(header.value("stock_ip"), QStringLiteral("S001"));
    ASSERT_TRUE(field.party());
    EXPECT_EQ(field.party()->shortName, QStringLiteral("甲廠"));
}

// Cases run in order with the found P002 first, so each later refusal must restore P002, as the
// shared expectation below checks.
TEST_P(TypedFieldsTest, ProductTypedOrPickedReadsAlike)
{
    seedProduct(kComp, QStringLiteral("P001"), QStringLiteral("螺絲"));
    seedProduct(kComp, QStringLiteral("P002"), QStringLiteral("螺帽"));
    seedProduct(QStringLiteral("別家公司"), QStringLiteral("P009"), QStringLiteral("別家產品"));
    ProductField field;
    QList<PickedProduct> chosen;
    field.onProductChosen = [&chosen](const PickedProduct &p) { chosen << p; };

    struct Case {
        const char *name;
        const char *typed;
        bool found;
    } cases[] = {
        {"found", "P002", true},
        {"unknown", "P404", false},
        {"another company's", "P009", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        script->clear();
        chosen.clear();
        typeInto(field.codeEdit(), QString::fromUtf8(c.typed));
        leave(field.codeEdit());
        EXPECT_EQ(chosen.size(), c.found ? 1 : 0);
        EXPECT_EQ(field.code(), QStringLiteral("P002")); // found, or the one before
        if (!c.found) {
            EXPECT_EQ(lastText(), QStringLiteral("產品編號錯誤!"));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        }
    }

    chosen.clear();
    // As for parties, a scripted picker chooses P001 and typing P001 then gives a second entry;
    // both must carry the seeded name, unit and price.
    qtest::onDialog<ProductPicker>(*script, [](ProductPicker &picker) {
        EXPECT_TRUE(picker.resultList().locate(QStringLiteral("item_no"), {QStringLiteral("P001")}));
        picker.choose();
        return 0;
    });
    field.browseButton()->click();
    typeInto(field.codeEdit(), QStringLiteral("P001"));
    field.commit();
    ASSERT_EQ(chosen.size(), 2);
    for (const PickedProduct &p : chosen) {
        EXPECT_EQ(p.number, QStringLiteral("P001"));
        EXPECT_EQ(p.name, QStringLiteral("螺絲"));
        EXPECT_EQ(p.unit, QStringLiteral("個"));
        EXPECT_DOUBLE_EQ(p.listPrice, 12.5);
    }
}

// Seeds two warehouses for this company and one for another, then reads the expected list with the
// same company filter and order from the database, so the test does not depend on how each engine
// sorts the two names.
TEST_P(TypedFieldsTest, WarehouseBoxListsOnlyTheCompanysWarehouses)
{
    for (const auto &[comp, store] : {std::pair(kComp, QStringLiteral("北倉")), std::pair(kComp, QStringLiteral("A倉")),
                                      std::pair(QStringLiteral("別家公司"), QStringLiteral("別倉"))})
        exec(QStringLiteral("insert into store (comp, store_no) values (?, ?)"), {comp, store});
    const QStringList expected =
        column(QStringLiteral("select store_no from store where comp = ? order by store_no"), {kComp});
    // Checks that the seeding took effect before comparing lists.
    ASSERT_TRUE(expected.contains(QStringLiteral("北倉")));

    WarehouseBox unbound;
    QStringList listed;
    for (int i = 0; i < unbound.count(); ++i)
        listed << unbound.itemText(i);
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(listed.contains(QStringLiteral("別倉")));
    // A new unbound box lists the warehouses but has none chosen.
    EXPECT_EQ(unbound.warehouse(), QString());
    const int north = int(listed.indexOf(QStringLiteral("北倉")));
    // Setting the index and emitting activated makes the choice, as a user's pick would.
    unbound.setCurrentIndex(north);
    Q_EMIT unbound.activated(north);
    EXPECT_EQ(unbound.warehouse(), QStringLiteral("北倉"));
    unbound.reload(); // the choice survives a new reading
    EXPECT_EQ(unbound.warehouse(), QStringLiteral("北倉"));
    // A warehouse of another company is not in the list, so the box ends with no choice.
    unbound.setWarehouse(QStringLiteral("別倉")); // not the company's: none shown
    EXPECT_EQ(unbound.warehouse(), QString());

    Header header("stock_store", QStringLiteral("A倉"));
    WarehouseBox bound;
    bound.setDataField(&header.ds, QStringLiteral("stock_store"));
    EXPECT_EQ(bound.warehouse(), QStringLiteral("A倉"));
    // The index found in the unbound list is reused, since both boxes list the same warehouses.
    bound.setCurrentIndex(north);
    Q_EMIT bound.activated(north);
    EXPECT_EQ(header.value("stock_store"), QStringLiteral("北倉"));
}

// Text, zero, a negative and a blank are all refused with the same message, the box returns to 30
// and the hook never runs; an accepted rate is rounded to two places, 31.456 to 31.46, before
// being shown and reported.
TEST_F(TypedFieldsUiTest, RateFieldRefusesWhatTypeRateRefuses)
{
    RateField field;
    field.setText(QStringLiteral("30"));
    QList<double> entered;
    field.onRateEntered = [&entered](double rate) { entered << rate; };
    for (const char *typed : {"abc", "0", "-2", ""}) {
        SCOPED_TRACE(typed);
        script->clear();
        typeInto(&field, QString::fromUtf8(typed));
        EXPECT_FALSE(field.commit());
        EXPECT_EQ(lastText(), QStringLiteral("匯率必須大於0!"));
        EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
        EXPECT_EQ(field.text(), QStringLiteral("30")); // the rate before
    }
    EXPECT_TRUE(entered.isEmpty());

    script->clear();
    typeInto(&field, QStringLiteral("31.456"));
    leave(&field);
    EXPECT_TRUE(script->messages().empty());
    EXPECT_EQ(field.text(), QStringLiteral("31.46")); // two places, as typeRate keeps it
    EXPECT_EQ(entered, QList<double>{31.46});
    EXPECT_EQ(field.rate(), 31.46);

    // Bound: a refused 0 leaves the row at "1", while 29.5 is written as "29.5".
    Header header("stock_cash1", QStringLiteral("1"));
    RateField bound;
    bound.setDataField(&header.ds, QStringLiteral("stock_cash1"));
    typeInto(&bound, QStringLiteral("0"));
    leave(&bound);
    EXPECT_EQ(header.value("stock_cash1"), QStringLiteral("1"));
    typeInto(&bound, QStringLiteral("29.5"));
    leave(&bound);
    EXPECT_EQ(header.value("stock_cash1"), QStringLiteral("29.5"));
}

// Instantiates TypedFieldsTest once per engine, so every TEST_P above runs against each database.
QUELT_INSTANTIATE_ENGINES(TypedFieldsTest);
