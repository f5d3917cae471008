// Carriers and the carrier picker: cost rows numbered at the save, the
// number refusals, the delete taking the cost rows along, a renumbered
// carrier keeping its cost rows, the address wizard's result, and the
// picker's search, choice and leaving.

#include <QKeyEvent>

#include "common/globals.h"
#include "master/addr1.h"
#include "master/expressdb.h"
#include "master/expset.h"
#include "masterfixture.h"

// Helpers for Texpset. expQuery holds the carriers and costQuery the current carrier's cost rows;
// the tests read the driver and driver_cost tables back.
class ExpsetTest : public MasterTest {
protected:
    // Starts a new carrier with sbinsert and fills its number and company without posting. sbpost
    // does the save, and a refused save leaves the row in insert state.
    void newCarrier(Texpset &w, const QString &no, const QString &comp = QStringLiteral("新竹貨運"))
    {
        w.toolbar->sbinsert->click();
        w.expQuery.fieldByName(QStringLiteral("drive_no")).setText(no);
        w.expQuery.fieldByName(QStringLiteral("drive_comp")).setText(comp);
    }
    // Appends and posts one cost row in costQuery for the carrier on screen. It is written only
    // when the carrier is saved, and it is lost if another carrier is shown first.
    void addCost(Texpset &w, const QString &item, double amount)
    {
        w.costQuery.append();
        w.costQuery.fieldByName(QStringLiteral("dr_item")).setText(item);
        w.costQuery.fieldByName(QStringLiteral("dr_p")).setAsFloat(amount);
        w.costQuery.post();
    }
    /// A stored carrier with one cost row when `item` is given.
    void seedCarrier(const QString &no, const QString &item = QString())
    {
        // Only comp and drive_no are given; every other driver column is left out.
        exec(QStringLiteral("insert into driver (comp, drive_no) values (?, ?)"), {kComp, no});
        // The single cost row is stored with sn '01', the two-digit form the save produces.
        if (!item.isEmpty())
            exec(QStringLiteral("insert into driver_cost (comp, dr_no, sn, dr_item) values (?, ?, '01', ?)"),
                 {kComp, no, item});
    }
    // A carrier's cost rows ordered by sn. Because sn is text, this order is numeric only thanks
    // to the zero padding, for example "09" before "10".
    QStringList costs(const QString &no, const QString &col = QStringLiteral("sn"))
    {
        return column(QStringLiteral("select %1 from driver_cost where comp = ? and dr_no = ? order by sn").arg(col),
                      {kComp, no});
    }
};

// Twelve cost rows are numbered 01 to 12 when the carrier is saved, and a row with an amount but
// no item is dropped.
TEST_P(ExpsetTest, CostRowsNumberedAtTheSaveAndItemlessRowsDropped)
{
    Texpset w;
    newCarrier(w, QStringLiteral("E01"));
    for (int i = 1; i <= 12; ++i)
        addCost(w, QStringLiteral("項目%1").arg(i), i * 10);
    addCost(w, QString(), 99);   // amount without item
    w.toolbar->sbpost->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    QStringList expected;
    for (const char *sn : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"})
        expected << QString::fromLatin1(sn);
    // Two digits from 01 upward, in entry order.
    EXPECT_EQ(costs(QStringLiteral("E01")), expected);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where dr_p = 99")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where comp = ? and drive_no = 'E01'"), {kComp}), 1);
    // Exactly twelve cost rows for the company, so nothing was kept beyond the twelve items.
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where comp = ?"), {kComp}), 12);
}

TEST_P(ExpsetTest, NumberRefusals)
{
    seedCarrier(QStringLiteral("E01"));
    exec(QStringLiteral("insert into driver (comp, drive_no) values ('別家公司', 'E02')"));
    // A nullptr message means the number must save. An empty number is refused, and so is E01,
    // already stored for this company. E02 exists only for another company, so the repeat check is
    // per company and E02 saves.
    struct Case {
        const char *number;
        const char *message;   // nullptr: saved
    } cases[] = {{"", "編號不可以為空!"}, {"E01", "編號重覆!"}, {"E02", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // Cleared for each case so lastText is this case's message.
        script->clear();
        // A new window for each case, so a refused insert never carries into the next one.
        Texpset w;
        newCarrier(w, QString::fromUtf8(c.number));
        w.toolbar->sbpost->click();
        if (c.message) {
            EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
            // After a refusal the row stays in insert state, keeping the typed data for
            // correcting.
            EXPECT_EQ(w.expQuery.state(), qdb::DatasetState::Insert);
        } else {
            EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        }
    }
    // The seeded E01 plus the E02 saved in the last case.
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where comp = ?"), {kComp}), 2);
}

// Changing a stored carrier's number to another stored number is refused; setting it back to its
// own number is not treated as a repeat.
TEST_P(ExpsetTest, NumberTypedOverAStoredOneIsTestedForRepeats)
{
    seedCarrier(QStringLiteral("E01"));
    seedCarrier(QStringLiteral("E02"));
    Texpset w;
    ASSERT_TRUE(w.expQuery.locate(QStringLiteral("drive_no"), {QStringLiteral("E01")}));
    w.expQuery.edit();
    w.expQuery.fieldByName(QStringLiteral("drive_no")).setText(QStringLiteral("E02"));
    w.toolbar->sbpost->click();
    EXPECT_EQ(lastText(), QStringLiteral("編號重覆!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    // Neither row changed after the refusal.
    EXPECT_EQ(column(QStringLiteral("select drive_no from driver where comp = ? order by drive_no"), {kComp}),
              (QStringList{QStringLiteral("E01"), QStringLiteral("E02")}));
    // Its own number again saves without a question.
    script->clear();
    w.expQuery.fieldByName(QStringLiteral("drive_no")).setText(QStringLiteral("E01"));
    w.expQuery.fieldByName(QStringLiteral("drive_name")).setText(QStringLiteral("陳司機"));
    w.toolbar->sbpost->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where drive_no = 'E01' and drive_name = ?"),
                    {QStringLiteral("陳司機")}), 1);
}

// Deleting E01 removes its cost row but not E02's, and a new carrier numbered E01 does not inherit
// the old rows.
TEST_P(ExpsetTest, DeletingACarrierTakesItsCostRows)
{
    seedCarrier(QStringLiteral("E01"), QStringLiteral("運費"));
    seedCarrier(QStringLiteral("E02"), QStringLiteral("運費"));
    Texpset w;
    ASSERT_TRUE(w.expQuery.locate(QStringLiteral("drive_no"), {QStringLiteral("E01")}));
    EXPECT_EQ(w.costQuery.recordCount(), 1);
    // No confirmation is asked.
    w.toolbar->sbdelete->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where drive_no = 'E01'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where dr_no = 'E01'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where dr_no = 'E02'")), 1);

    // A new carrier given the old number starts without cost rows.
    newCarrier(w, QStringLiteral("E01"));
    w.toolbar->sbpost->click();
    // Moving to E02 and back to E01 makes costQuery show the new E01's cost rows, which must be
    // none.
    w.expQuery.locate(QStringLiteral("drive_no"), {QStringLiteral("E02")});
    w.expQuery.locate(QStringLiteral("drive_no"), {QStringLiteral("E01")});
    EXPECT_TRUE(w.costQuery.isEmpty());
}

// E01 is typed over with E02 before the delete. The delete goes by the stored carrier, so E01 and
// its 運費 row go while E02 and its 搬運 row stay.
TEST_P(ExpsetTest, DeletingARenumberedCarrierTakesItsOwnCostRows)
{
    seedCarrier(QStringLiteral("E01"), QStringLiteral("運費"));
    seedCarrier(QStringLiteral("E02"), QStringLiteral("搬運"));
    Texpset w;
    ASSERT_TRUE(w.expQuery.locate(QStringLiteral("drive_no"), {QStringLiteral("E01")}));
    // Typed over with the other carrier's number, then deleted.
    w.expQuery.edit();
    w.expQuery.fieldByName(QStringLiteral("drive_no")).setText(QStringLiteral("E02"));
    w.toolbar->sbdelete->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(column(QStringLiteral("select drive_no from driver where comp = ?"), {kComp}), QStringList{QStringLiteral("E02")});
    EXPECT_TRUE(costs(QStringLiteral("E01")).isEmpty());
    EXPECT_EQ(costs(QStringLiteral("E02"), QStringLiteral("dr_item")), QStringList{QStringLiteral("搬運")});
}

TEST_P(ExpsetTest, RenumberedCarrierKeepsItsCostRows)
{
    seedCarrier(QStringLiteral("E01"), QStringLiteral("運費"));
    Texpset w;
    // With one carrier stored, the window opens on E01, so this edit renumbers it to E09.
    w.expQuery.edit();
    w.expQuery.fieldByName(QStringLiteral("drive_no")).setText(QStringLiteral("E09"));
    w.toolbar->sbpost->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    // The save carries the cost row over to the new number and leaves none under the old one.
    EXPECT_EQ(costs(QStringLiteral("E09"), QStringLiteral("dr_item")), QStringList{QStringLiteral("運費")});
    EXPECT_TRUE(costs(QStringLiteral("E01")).isEmpty());
}

// A cost row added but not saved is dropped by moving off the carrier and back, and save becomes
// disabled again.
TEST_P(ExpsetTest, UnsavedCostRowsGoWhenAnotherCarrierIsShown)
{
    seedCarrier(QStringLiteral("E01"));
    seedCarrier(QStringLiteral("E02"));
    Texpset w;
    w.expQuery.first();
    addCost(w, QStringLiteral("搬運"), 100);
    EXPECT_TRUE(w.toolbar->sbpost->isEnabled());
    // Moves to the next carrier and back to the same first one.
    w.toolbar->sbnext->click();
    w.toolbar->sbprior->click();
    EXPECT_TRUE(w.costQuery.isEmpty());
    EXPECT_FALSE(w.toolbar->sbpost->isEnabled());
    // The delete beside an empty cost list does nothing.
    w.sbdelete->click();
    EXPECT_TRUE(script->messages().empty());
}

// SpeedButton1 opens the Taddr1 wizard modally. A rejected wizard leaves the carrier untouched,
// and an accepted one puts its address into drive_add.
TEST_P(ExpsetTest, AddressWizardResultOnlyAfterConfirm)
{
    exec(QStringLiteral("insert into driver (comp, drive_no, drive_add) values (?, 'E01', '舊地址')"), {kComp});
    Texpset w;
    // A leftover address from an earlier use, which the rejected wizard must not bring in.
    addr1_address = QStringLiteral("前一次的地址");
    // The handler closes the dialog itself, and its return value is the result the modal call
    // receives.
    script->onModal([](QDialog &d) {   // left by the close box
        d.reject();
        return int(QDialog::Rejected);
    });
    w.SpeedButton1->click();
    // Still browsing with the old address, so not even an edit was started.
    EXPECT_EQ(w.expQuery.state(), qdb::DatasetState::Browse);
    EXPECT_EQ(w.expQuery.fieldByName(QStringLiteral("drive_add")).asString(), QStringLiteral("舊地址"));

    script->onModal([](QDialog &d) {
        auto &wizard = static_cast<Taddr1 &>(d);
        // These inputs produce the expected text below, which has the DCB3 text in parentheses at
        // its start.
        wizard.DCB3->setEditText(QStringLiteral("100"));
        wizard.key(QStringLiteral("1"))->click();
        wizard.key(QStringLiteral("號"))->click();
        wizard.Button53->click();
        return int(QDialog::Accepted);
    });
    w.SpeedButton1->click();
    // The accepted result puts the row into edit with the new address, and sbpost then writes it.
    EXPECT_EQ(w.expQuery.state(), qdb::DatasetState::Edit);
    EXPECT_EQ(w.expQuery.fieldByName(QStringLiteral("drive_add")).asString(), QStringLiteral("(100)臺北市中正區1號"));
    w.toolbar->sbpost->click();
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where drive_add = ?"), {QStringLiteral("(100)臺北市中正區1號")}), 1);
}

TEST_P(ExpsetTest, PickerSearchesChoosesAndLeavesEmptyHanded)
{
    exec(QStringLiteral("insert into driver (comp, drive_no, drive_comp, drive_name, drive_tel, drive_add) values (?, 'E02', '大榮', '王司機', '02-111', '台北市')"), {kComp});
    exec(QStringLiteral("insert into driver (comp, drive_no, drive_comp, drive_name, drive_tel, drive_add) values (?, 'E01', '新竹', '李司機', '03-222', '新竹市')"), {kComp});
    // Another company's 新竹 carrier; the 新竹 search must still find only one row.
    exec(QStringLiteral("insert into driver (comp, drive_no, drive_comp) values ('別家公司', 'E03', '新竹')"));
    {
        // Built directly in a block so it is destroyed before pick opens its own dialog; no query
        // runs until a search.
        Texpressdb d;
        EXPECT_EQ(d.Label1->text(), QStringLiteral("請輸入鍵字查詢,然後在客戶名稱上按滑鼠兩下便可選取"));
        EXPECT_FALSE(d.ADOQexp.isActive());
        d.BitBtn2->click();   // empty text: every carrier, by number
        ASSERT_EQ(d.ADOQexp.recordCount(), 2);
        // E01 comes first even though it was stored second.
        EXPECT_EQ(d.ADOQexp.fieldByName(QStringLiteral("drive_no")).asString(), QStringLiteral("E01"));
        // Each text is matched against company, name, phone, address and number. "E0" finds both
        // carriers and "無此" finds none.
        struct Case {
            const char *text;
            int rows;
        } cases[] = {{"新竹", 1}, {"王", 1}, {"02-", 1}, {"台北", 1}, {"E0", 2}, {"無此", 0}};
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text);
            d.Edit1->setText(QString::fromUtf8(c.text));
            d.BitBtn2->click();
            EXPECT_EQ(d.ADOQexp.recordCount(), c.rows);
        }
    }

    script->onModal([](QDialog &dialog) {
        auto &d = static_cast<Texpressdb &>(dialog);
        d.Edit1->setText(QStringLiteral("大榮"));
        d.BitBtn2->click();
        // Double-clicking the grid row picks it and fills the expressdb globals from it.
        d.TfrmColorDBGrid1->DBGrid1->onDblClick();
        return 0;
    });
    // pick returns true when a carrier was chosen.
    ASSERT_TRUE(Texpressdb::pick(nullptr));
    EXPECT_EQ(expressdb_drive_comp, QStringLiteral("大榮"));
    EXPECT_EQ(expressdb_drive_name, QStringLiteral("王司機"));
    EXPECT_EQ(expressdb_drive_tel, QStringLiteral("02-111"));

    // Leaving hands back nothing, not the earlier choice.
    script->onModal([](QDialog &dialog) {
        static_cast<Texpressdb &>(dialog).BitBtn1->click();
        return 0;
    });
    // pick is false, and all three globals are cleared even though they still held 大榮's values.
    EXPECT_FALSE(Texpressdb::pick(nullptr));
    EXPECT_TRUE(expressdb_drive_comp.isEmpty());
    EXPECT_TRUE(expressdb_drive_name.isEmpty());
    EXPECT_TRUE(expressdb_drive_tel.isEmpty());
}

QUELT_INSTANTIATE_ENGINES(ExpsetTest);
