// Carriers and the carrier picker: cost rows numbered at the save, the
// number refusals, the delete taking the cost rows along, a renumbered
// carrier keeping its cost rows, the address wizard's result, and the
// picker's search, choice and leaving.

#include <QKeyEvent>

#include "common/globals.h"
#include "master/addresswizard.h"
#include "master/carrierpicker.h"
#include "master/carrierwindow.h"
#include "masterfixture.h"
#include "support/dialogscript.h"

class ExpsetTest : public MasterTest {
protected:
    void newCarrier(CarrierWindow &w, const QString &no, const QString &comp = QStringLiteral("新竹貨運"))
    {
        w.toolbar()->addButton()->click();
        w.carriers().fieldByName(QStringLiteral("drive_no")).setText(no);
        w.carriers().fieldByName(QStringLiteral("drive_comp")).setText(comp);
    }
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
        exec(QStringLiteral("insert into driver (comp, drive_no) values (?, ?)"), {kComp, no});
        if (!item.isEmpty())
            exec(QStringLiteral("insert into driver_cost (comp, dr_no, sn, dr_item) values (?, ?, '01', ?)"),
                 {kComp, no, item});
    }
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
    for (int i = 1; i <= 12; ++i)
        addCost(w, QStringLiteral("項目%1").arg(i), i * 10);
    addCost(w, QString(), 99); // amount without item
    w.toolbar()->saveButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    QStringList expected;
    for (const char *sn : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"})
        expected << QString::fromLatin1(sn);
    EXPECT_EQ(costs(QStringLiteral("E01")), expected);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where dr_p = 99")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where comp = ? and drive_no = 'E01'"), {kComp}), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where comp = ?"), {kComp}), 12);
}

TEST_P(ExpsetTest, NumberRefusals)
{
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
            EXPECT_EQ(w.carriers().state(), qdb::DatasetState::Insert);
        } else {
            EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
        }
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where comp = ?"), {kComp}), 2);
}

TEST_P(ExpsetTest, NumberTypedOverAStoredOneIsTestedForRepeats)
{
    seedCarrier(QStringLiteral("E01"));
    seedCarrier(QStringLiteral("E02"));
    CarrierWindow w;
    ASSERT_TRUE(w.carriers().locate(QStringLiteral("drive_no"), {QStringLiteral("E01")}));
    w.carriers().edit();
    w.carriers().fieldByName(QStringLiteral("drive_no")).setText(QStringLiteral("E02"));
    w.toolbar()->saveButton()->click();
    EXPECT_EQ(lastText(), QStringLiteral("編號重覆!"));
    EXPECT_EQ(lastCaption(), QStringLiteral("資料錯誤"));
    EXPECT_EQ(column(QStringLiteral("select drive_no from driver where comp = ? order by drive_no"), {kComp}),
              (QStringList{QStringLiteral("E01"), QStringLiteral("E02")}));
    // Its own number again saves without a question.
    script->clear();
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
    EXPECT_EQ(w.costs().recordCount(), 1);
    w.toolbar()->deleteButton()->click();
    EXPECT_TRUE(script->messages().empty()) << lastText().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver where drive_no = 'E01'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where dr_no = 'E01'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from driver_cost where dr_no = 'E02'")), 1);

    // A new carrier given the old number starts without cost rows.
    newCarrier(w, QStringLiteral("E01"));
    w.toolbar()->saveButton()->click();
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
    CarrierWindow w;
    w.carriers().edit();
    w.carriers().fieldByName(QStringLiteral("drive_no")).setText(QStringLiteral("E09"));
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
    script->onModal([](QDialog &d) { // left by the close box
        d.reject();
        return int(QDialog::Rejected);
    });
    w.addressButton()->click();
    EXPECT_EQ(w.carriers().state(), qdb::DatasetState::Browse);
    EXPECT_EQ(w.carriers().fieldByName(QStringLiteral("drive_add")).asString(), QStringLiteral("舊地址"));

    qtest::onDialog<AddressWizard>(*script, [](AddressWizard &wizard) {
        wizard.zipBox()->setEditText(QStringLiteral("100"));
        wizard.key(QStringLiteral("1"))->click();
        wizard.key(QStringLiteral("號"))->click();
        wizard.confirmButton()->click();
        return int(QDialog::Accepted);
    });
    w.addressButton()->click();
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
    exec(QStringLiteral("insert into driver (comp, drive_no, drive_comp) values ('別家公司', 'E03', '新竹')"));
    {
        CarrierPicker d;
        EXPECT_EQ(d.hint()->text(), QStringLiteral("請輸入鍵字查詢,然後在客戶名稱上按滑鼠兩下便可選取"));
        EXPECT_FALSE(d.carriers().isActive());
        d.searchButton()->click(); // empty text: every carrier, by number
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
        static_cast<CarrierPicker &>(dialog).leaveButton()->click();
        return 0;
    });
    EXPECT_FALSE(CarrierPicker::pick(nullptr));
}

QUELT_INSTANTIATE_ENGINES(ExpsetTest);
