// Carriers and the carrier picker: cost rows numbered at the save, the
// number refusals, the delete taking the cost rows along, a renumbered
// carrier keeping its cost rows, the address wizard's result, and the
// picker's search, choice and leaving.

#include <QKeyEvent>

#include "common/dbread.h"
#include "common/globals.h"
#include "master/addresswizard.h"
#include "master/carrierpicker.h"
#include "master/carrierwindow.h"
#include "master/listrules.h"
#include "masterfixture.h"
#include "shell/stripedgrid.h"
#include "support/dialogscript.h"
#include "support/typing.h"

// Fixture for the carrier window and picker; its helpers fill the window through its datasets or
// write driver and driver_cost rows straight to the database.
class ExpsetTest : public MasterTest {
protected:
    // Starts a new carrier through the toolbar add, so the carriers dataset is in Insert with the
    // number and company typed and nothing saved.
    void newCarrier(CarrierWindow &w, const QString &no, const QString &comp = QStringLiteral("新竹貨運"))
    {
        w.toolbar()->addButton()->click();
        w.carriers().fieldByName(QStringLiteral("drive_no")).setText(no);
        w.carriers().fieldByName(QStringLiteral("drive_comp")).setText(comp);
    }
    // Appends one cost row to the current carrier and posts it into the cost dataset; only the
    // toolbar save writes it.
    void addCost(CarrierWindow &w, const QString &item, double amount)
    {
        w.costs().append();
        w.costs().fieldByName(QStringLiteral("dr_item")).setText(item);
        w.costs().fieldByName(QStringLiteral("dr_p")).setAsDouble(amount);
        w.costs().post();
    }
    /// A stored carrier with one cost row when `item` is given.
    void seedCarrier(const QString &no, const QString &item = QString())
    {
        // The carrier row itself; when an item is given, one cost row numbered 01 is added under
        // the same company and number.
        exec(QStringLiteral("insert into driver (comp, drive_no) values (?, ?)"), {kComp, no});
        if (!item.isEmpty())
            exec(QStringLiteral("insert into driver_cost (comp, dr_no, sn, dr_item) values (?, ?, '01', ?)"),
                 {kComp, no, item});
    }
    // Reads one column of a carrier's stored cost rows in sn order; col is placed into the SQL
    // text itself, so it must be a column name, sn by default.
    QStringList costs(const QString &no, const QString &col = QStringLiteral("sn"))
    {
        return column(QStringLiteral("select %1 from driver_cost where comp = ? and dr_no = ? order by sn").arg(col),
                      {kComp, no});
    }
};

TEST_P(ExpsetTest, CostRowsNumberedAtTheSaveAndItemlessRowsDropped)
{
    CarrierWindow w;
    newCarrier(w, QStringLiteral("E01"));
    // Twelve rows, amounts 10 to 120, show that the numbering keeps two digits past nine: 01 to
    // 12.
    for (int i = 1; i <= 12; ++i)
        addCost(w, QStringLiteral("項目%1").arg(i), i * 10);
    addCost(w, QString(), 99); // amount without item
    // The save numbers the kept cost rows and drops the row that has an amount but no item.
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    QStringList expected;
    for (const char *sn : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"})
        expected << QString::fromLatin1(sn);
    EXPECT_EQ(costs(QStringLiteral("E01")), expected);
    // Neither the itemless row nor its amount reaches driver_cost.
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where dr_p = 99")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where comp = ? and drive_no = 'E01'"), {kComp}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where comp = ?"), {kComp}), 12);
}

TEST_P(ExpsetTest, NumberRefusals)
{
    // E01 belongs to this company; E02 exists only under another company.
    seedCarrier(QStringLiteral("E01"));
    exec(QStringLiteral("insert into driver (comp, drive_no) values ('別家公司', 'E02')"));
    struct Case {
        const char *number;
        const char *message; // nullptr: saved
    } cases[] = {{"", "編號不可以為空!"}, {"E01", "編號重覆!"}, {"E02", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        script->clear();
        CarrierWindow w;
        newCarrier(w, QString::fromUtf8(c.number));
        w.toolbar()->saveButton()->click();
        if (c.message) {
            EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
            // A refused save leaves the new carrier in Insert so it can be corrected.
            EXPECT_EQ(w.carriers().state(), qdb::DatasetState::Insert);
        } else {
            EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        }
    }
    // E01 from the seed plus the E02 saved in the last case; the refused cases wrote nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where comp = ?"), {kComp}), 2);
}

TEST_P(ExpsetTest, NumberTypedOverAStoredOneIsTestedForRepeats)
{
    seedCarrier(QStringLiteral("E01"));
    seedCarrier(QStringLiteral("E02"));
    CarrierWindow w;
    ASSERT_TRUE(w.carriers().locate(QStringLiteral("drive_no"), {QStringLiteral("E01")}));
    w.carriers().edit();
    // Renumbering E01 to the stored E02 is a repeat; the refusal leaves both stored rows as they
    // were.
    w.carriers().fieldByName(QStringLiteral("drive_no")).setText(QStringLiteral("E02"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("編號重覆!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(column(QStringLiteral("select drive_no from driver where comp = ? order by drive_no"), {kComp}),
              (QStringList{QStringLiteral("E01"), QStringLiteral("E02")}));
    // Its own number again saves without a question.
    script->clear();
    // Typing the stored number back is not counted as a repeat of itself, so the name change is
    // saved.
    w.carriers().fieldByName(QStringLiteral("drive_no")).setText(QStringLiteral("E01"));
    w.carriers().fieldByName(QStringLiteral("drive_name")).setText(QStringLiteral("陳司機"));
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where drive_no = 'E01' and drive_name = ?"),
                    {QStringLiteral("陳司機")}),
              1);
}

TEST_P(ExpsetTest, DeletingACarrierTakesItsCostRows)
{
    seedCarrier(QStringLiteral("E01"), QStringLiteral("運費"));
    seedCarrier(QStringLiteral("E02"), QStringLiteral("運費"));
    CarrierWindow w;
    ASSERT_TRUE(w.carriers().locate(QStringLiteral("drive_no"), {QStringLiteral("E01")}));
    // Locating a carrier loads its own cost rows, here one.
    EXPECT_EQ(w.costs().recordCount(), 1);
    // One delete removes the carrier and its cost rows, while the other carrier's cost row stays.
    w.toolbar()->deleteButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where drive_no = 'E01'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where dr_no = 'E01'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where dr_no = 'E02'")), 1);

    // A new carrier given the old number starts without cost rows.
    newCarrier(w, QStringLiteral("E01"));
    w.toolbar()->saveButton()->click();
    // Moving to E02 and back to E01 makes the cost list load again for E01, so the empty list
    // shows that the reused number picked up no old cost row.
    w.carriers().locate(QStringLiteral("drive_no"), {QStringLiteral("E02")});
    w.carriers().locate(QStringLiteral("drive_no"), {QStringLiteral("E01")});
    EXPECT_TRUE(w.costs().isEmpty());
}

TEST_P(ExpsetTest, DeletingARenumberedCarrierTakesItsOwnCostRows)
{
    seedCarrier(QStringLiteral("E01"), QStringLiteral("運費"));
    seedCarrier(QStringLiteral("E02"), QStringLiteral("搬運"));
    CarrierWindow w;
    ASSERT_TRUE(w.carriers().locate(QStringLiteral("drive_no"), {QStringLiteral("E01")}));
    // Typed over with the other carrier's number, then deleted.
    w.carriers().edit();
    w.carriers().fieldByName(QStringLiteral("drive_no")).setText(QStringLiteral("E02"));
    // The delete goes by the stored number E01, not the typed E02: E01 and its 運費 row go, and E02
    // with its 搬運 row stays.
    w.toolbar()->deleteButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select drive_no from driver where comp = ?"), {kComp}),
              QStringList{QStringLiteral("E02")});
    EXPECT_TRUE(costs(QStringLiteral("E01")).isEmpty());
    EXPECT_EQ(costs(QStringLiteral("E02"), QStringLiteral("dr_item")), QStringList{QStringLiteral("搬運")});
}

TEST_P(ExpsetTest, RenumberedCarrierKeepsItsCostRows)
{
    seedCarrier(QStringLiteral("E01"), QStringLiteral("運費"));
    // With one stored carrier the window opens on E01.
    CarrierWindow w;
    w.carriers().edit();
    w.carriers().fieldByName(QStringLiteral("drive_no")).setText(QStringLiteral("E09"));
    // Saving the new number moves the cost rows along: they are stored under E09 and none remain
    // under E01.
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(costs(QStringLiteral("E09"), QStringLiteral("dr_item")), QStringList{QStringLiteral("運費")});
    EXPECT_TRUE(costs(QStringLiteral("E01")).isEmpty());
}

TEST_P(ExpsetTest, UnsavedCostRowsGoWhenAnotherCarrierIsShown)
{
    seedCarrier(QStringLiteral("E01"));
    seedCarrier(QStringLiteral("E02"));
    CarrierWindow w;
    w.carriers().first();
    // An unsaved cost row enables save; moving to the next carrier and back discards it and
    // disables save again.
    addCost(w, QStringLiteral("搬運"), 100);
    EXPECT_TRUE(w.toolbar()->saveButton()->isEnabled());
    w.toolbar()->nextButton()->click();
    w.toolbar()->previousButton()->click();
    EXPECT_TRUE(w.costs().isEmpty());
    EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());
    // The delete beside an empty cost list does nothing.
    w.deleteCostButton()->click();
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(ExpsetTest, AddressWizardResultOnlyAfterConfirm)
{
    exec(QStringLiteral("insert into driver (comp, drive_no, drive_add) values (?, 'E01', '舊地址')"), {kComp});
    CarrierWindow w;
    // The dialog is closed as if by its close box; a Rejected result leaves the carrier untouched
    // and in Browse.
    script->onModal([](QDialog &d) { // left by the close box
        d.reject();
        return int(QDialog::Rejected);
    });
    w.addressButton()->click();
    EXPECT_EQ(w.carriers().state(), qdb::DatasetState::Browse);
    EXPECT_EQ(w.carriers().fieldByName(QStringLiteral("drive_add")).asString(), QStringLiteral("舊地址"));

    // In the wizard a zip is entered, two address keys are pressed and the entry is confirmed;
    // only this accepted result is written to the carrier.
    qtest::onDialog<AddressWizard>(*script, [](AddressWizard &wizard) {
        wizard.zipBox()->setEditText(QStringLiteral("100"));
        wizard.key(QStringLiteral("1"))->click();
        wizard.key(QStringLiteral("號"))->click();
        wizard.confirmButton()->click();
        return int(QDialog::Accepted);
    });
    w.addressButton()->click();
    // The address is the zip in parentheses, then the city and district the wizard gives for that
    // zip, then the keyed text; writing it puts the carrier in Edit until the save stores it.
    EXPECT_EQ(w.carriers().state(), qdb::DatasetState::Edit);
    EXPECT_EQ(w.carriers().fieldByName(QStringLiteral("drive_add")).asString(), QStringLiteral("(100)臺北市中正區1號"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where drive_add = ?"),
                    {QStringLiteral("(100)臺北市中正區1號")}),
              1);
}

TEST_P(ExpsetTest, PickerSearchesChoosesAndLeavesEmptyHanded)
{
    exec(QStringLiteral("insert into driver (comp, drive_no, drive_comp, drive_name, drive_tel, drive_add) values (?, "
                        "'E02', '大榮', '王司機', '02-111', '台北市')"),
         {kComp});
    exec(QStringLiteral("insert into driver (comp, drive_no, drive_comp, drive_name, drive_tel, drive_add) values (?, "
                        "'E01', '新竹', '李司機', '03-222', '新竹市')"),
         {kComp});
    // A carrier of another company that the picker must not list, though its company name matches
    // 新竹.
    exec(QStringLiteral("insert into driver (comp, drive_no, drive_comp) values ('別家公司', 'E03', '新竹')"));
    {
        CarrierPicker d;
        EXPECT_EQ(d.hint()->text(), QStringLiteral("請輸入鍵字查詢,然後在客戶名稱上按滑鼠兩下便可選取"));
        // The picker queries nothing until the first search.
        EXPECT_FALSE(d.carriers().isActive());
        d.searchButton()->click(); // empty text: every carrier, by number
        // E01 comes first though it was inserted second, as the list is ordered by number; the
        // other company's E03 is left out.
        ASSERT_EQ(d.carriers().recordCount(), 2);
        EXPECT_EQ(d.carriers().fieldByName(QStringLiteral("drive_no")).asString(), QStringLiteral("E01"));
        struct Case {
            const char *text;
            int rows;
        } cases[] = {{"新竹", 1}, {"王", 1}, {"02-", 1}, {"台北", 1}, {"E0", 2}, {"無此", 0}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text);
            d.keywordEdit()->setText(QString::fromUtf8(c.text));
            d.searchButton()->click();
            EXPECT_EQ(d.carriers().recordCount(), c.rows);
        }
    }

    // pick() runs the picker modally; this handler searches 大榮 and double-clicks the found row,
    // which chooses that carrier.
    script->onModal([](QDialog &dialog) {
        auto &d = static_cast<CarrierPicker &>(dialog);
        d.keywordEdit()->setText(QStringLiteral("大榮"));
        d.searchButton()->click();
        d.grid()->onDoubleClicked();
        return 0;
    });
    const std::optional<Carrier> carrier = CarrierPicker::pick(nullptr);
    ASSERT_TRUE(carrier);
    EXPECT_EQ(carrier->company, QStringLiteral("大榮"));
    EXPECT_EQ(carrier->driver, QStringLiteral("王司機"));
    EXPECT_EQ(carrier->phone, QStringLiteral("02-111"));

    // Leaving hands back nothing, not the earlier choice.
    script->onModal([](QDialog &dialog) {
        // Leaving the picker makes pick() return an empty optional.
        static_cast<CarrierPicker &>(dialog).leaveButton()->click();
        return 0;
    });
    EXPECT_FALSE(CarrierPicker::pick(nullptr));
}

// A and B show a stored carrier with its cost rows. A, another clerk, saves
// a change of them (a row deleted and the rest renumbered, an amount
// changed); B, still showing the old rows, types a phone number and changes
// a cost row and saves: refused in the changed-meanwhile words, nothing of
// B's save written (the carrier's row neither), and B shows the carrier as
// stored. B's change typed again is stored; B's own saves after it, the
// carrier's number typed over among them, go through.
TEST_P(ExpsetTest, ASaveOverCostRowsAnotherClerkSavedIsRefusedAndShowsThem)
{
    // The query through which another clerk's dataset changes the stored cost rows.
    const auto costRows = [] { return QStringLiteral("select * from driver_cost where comp = ? order by sn"); };
    // Finds the cost grid by object name and focuses it for the typing and clicks below.
    const auto costGrid = [](CarrierWindow &w) {
        return qtest::focusGridOf(w, w.findChild<StripedGrid *>(QStringLiteral("costList"))->grid());
    };
    // Each case pairs another clerk's saved change with this clerk's edit, which is made once
    // before the refusal and once after it; stored is the expected cost row after the second save,
    // without its dr_no.
    const struct {
        const char *name;
        std::function<void(qdb::Dataset &)> theirs;
        std::function<void(CarrierWindow &)> mine;
        const char *stored; // after B's change typed again
    } cases[] = {
        {"a cost row deleted, the rest renumbered",
         [](qdb::Dataset &rows) {
             rows.first();
             rows.remove();
             qtest::editRow(rows, 1, QStringLiteral("sn"), quelt::rowNumberText(1));
         },
         [&costGrid](CarrierWindow &w) {
             // This clerk types 30 into the amount of the last shown cost row; after the reload
             // that is the surviving 過路費 row, stored as 01|過路費|30.
             ASSERT_TRUE(qtest::typeIntoCell(costGrid(w), w.costs().recordCount() - 1, "dr_p", QStringLiteral("30")));
         },
         "01|過路費|30"},
        {"an amount changed", [](qdb::Dataset &rows) { qtest::editRow(rows, 1, QStringLiteral("dr_p"), 120); },
         [&costGrid](CarrierWindow &w) {
             qtest::clickCell(costGrid(w), 0, "dr_item");
             w.deleteCostButton()->click();
         },
         "01|過路費|"},
    };
    // As stored and as shown, so that a failure prints them.
    const auto stored = [this] {
        QStringList rows;
        for (const QVariantList &row :
             db().rows(QStringLiteral("select dr_no, sn, dr_item, dr_p from driver_cost where comp = ? order by sn"),
                       {kComp}))
            rows << QStringList{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                                row.value(3).isNull() ? QString() : row.value(3).toString()}
                        .join(u'|');
        return rows.join(QStringLiteral(", ")).toStdString();
    };
    // The window's cost rows in the same form, so shown and stored rows can be compared.
    const auto shown = [](CarrierWindow &w) {
        return qtest::rowsOf(w.costs(), {QStringLiteral("dr_no"), QStringLiteral("sn"), QStringLiteral("dr_item"),
                                         QStringLiteral("dr_p")})
            .join(QStringLiteral(", "))
            .toStdString();
    };
    // The company's carriers as number|phone; coalesce prints a null phone as empty.
    const auto carrier = [this] {
        return column(QStringLiteral("select drive_no || '|' || coalesce(drive_tel, '') from driver where comp = ?"),
                      {kComp})
            .join(u',')
            .toStdString();
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are cleared so each case starts from E01 with 油資 at 100 as 01 and 過路費
        // without an amount as 02.
        exec(QStringLiteral("delete from driver"));
        exec(QStringLiteral("delete from driver_cost"));
        seedCarrier(QStringLiteral("E01"));
        exec(QStringLiteral("insert into driver_cost (comp, dr_no, sn, dr_item, dr_p) values (?, 'E01', '01', ?, 100)"),
             {kComp, QStringLiteral("油資")});
        exec(QStringLiteral("insert into driver_cost (comp, dr_no, sn, dr_item) values (?, 'E01', '02', ?)"),
             {kComp, QStringLiteral("過路費")});

        CarrierWindow w;
        // The grid is focused while it still shows the rows stored before the other clerk's save.
        costGrid(w);
        ASSERT_NO_FATAL_FAILURE(anotherClerkSaves(costRows(), c.theirs));
        // Snapshots of what the other clerk left, used to check that the refused save wrote
        // nothing.
        const std::string theirs = stored();
        const std::string carrierBefore = carrier();

        script->clear();
        auto *phone = w.findChild<qui::DBEdit *>(QStringLiteral("phoneEdit"));
        // Typing a phone and leaving the field edits the carrier row, so the save would write both
        // the carrier and its cost rows.
        qtest::typeInto(phone, QStringLiteral("03-5551234"));
        qtest::leave(phone);
        ASSERT_NO_FATAL_FAILURE(c.mine(w));
        ASSERT_TRUE(w.toolbar()->saveButton()->isEnabled());
        w.toolbar()->saveButton()->click();
        // The whole save is refused with the changed-meanwhile text: the cost rows, the carrier
        // row and the phone all stay as the other clerk left them.
        EXPECT_EQ(lastText().toStdString(), quelt::kChangedMeanwhile.toStdString());
        EXPECT_EQ(stored(), theirs);
        EXPECT_EQ(carrier(), carrierBefore);
        // Shown as stored, the typing dropped.
        EXPECT_EQ(shown(w), theirs);
        EXPECT_TRUE(w.carriers().fieldByName(QStringLiteral("drive_tel")).asString().isEmpty());
        // After the refusal the window has reloaded and nothing is pending.
        EXPECT_FALSE(w.toolbar()->saveButton()->isEnabled());

        script->clear();
        // The same edit made on the reloaded rows now saves, and the shown rows then match the
        // stored ones.
        ASSERT_NO_FATAL_FAILURE(c.mine(w));
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(stored(), std::string("E01|") + c.stored);
        EXPECT_EQ(shown(w), stored());

        // The clerk's own saves after it are no change of another's.
        auto *number = w.findChild<qui::DBEdit *>(QStringLiteral("numberEdit"));
        // Renumbering to E09 is this clerk's own change; the save moves the cost rows to E09 and
        // is not refused.
        qtest::typeInto(number, QStringLiteral("E09"));
        qtest::leave(number);
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        // The phone, dropped at the refusal, is typed again and saved.
        qtest::typeInto(phone, QStringLiteral("03-5551234"));
        qtest::leave(phone);
        w.toolbar()->saveButton()->click();
        EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        EXPECT_EQ(carrier(), "E09|03-5551234");
        EXPECT_EQ(stored(), std::string("E09|") + c.stored);
    }
}

// Instantiates the parameterized suite for the parameters the macro supplies.
QUELT_INSTANTIATE_ENGINES(ExpsetTest);
