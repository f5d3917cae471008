// The address wizard over the zip-code file: the shipped cities and
// districts, the cascade for real districts, a zip code filling in its
// city and district, roads added to the file, the keypad and "<--", the
// drop-down warnings, and handing back only after "確定". Also the zip-code
// table editor.

#include "master/addr1.h"
#include "master/addr2.h"
#include "masterfixture.h"

// Tests for the address wizard Taddr1 and the zip-table editor Taddr2, run as parameterized tests
// against the zip-code database from MasterTest. Each test drives the widgets directly: city,
// district, zip, road and number go into the combo boxes DCB1 to DCB5 through setEditText, keypad
// keys are clicked through key(), and the composed address is read back from Memo1. Warnings and
// modal dialogs pass through the fixture's script, which records messages and acts for the user
// while pick() is running. Address checks compare the whole text, so the exact
// "(zip)citydistrictroad" shape is fixed by these tests.
class Addr1Test : public MasterTest {
protected:
    QString address(const Taddr1 &w) const { return w.Memo1->toPlainText(); }
    // Copies every entry's text in list order, so a test can check exact order as well as
    // membership.
    QStringList items(const QComboBox *box) const
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
};

TEST_P(Addr1Test, ZipFileHoldsEveryCityAndDistrictWithThreeDigitCodes)
{
    // The shipped file holds 22 distinct cities and 368 distinct city and district pairs.
    EXPECT_EQ(zipDb().scalar(QStringLiteral("select count(distinct CITY) from ZIPCODE")).toInt(), 22);
    EXPECT_EQ(zipDb().scalar(QStringLiteral("select count(*) from (select distinct CITY, AREA from ZIPCODE) t")).toInt(), 368);
    // No row has a zip that is not three characters long, and no row has a road, so shipped data
    // reaches only district level.
    EXPECT_EQ(zipDb().scalar(QStringLiteral("select count(*) from ZIPCODE where length(ZIP) <> 3 or ROAD <> ''")).toInt(), 0);
}

TEST_P(Addr1Test, CityThenDistrictComposesZipCityDistrict)
{
    struct Case {
        const char *city;
        const char *district;
        const char *address;
    } cases[] = {
        {"臺北市", "大安區", "(106)臺北市大安區"},
        {"高雄市", "鳳山區", "(830)高雄市鳳山區"},
        {"花蓮縣", "玉里鎮", "(981)花蓮縣玉里鎮"},
        {"新竹市", "香山區", "(300)新竹市香山區"},
        {"連江縣", "南竿鄉", "(209)連江縣南竿鄉"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.city);
        Taddr1 w;
        // Each city must already be offered when the dialog opens, while the city box itself
        // starts empty.
        ASSERT_TRUE(items(w.DCB1).contains(QString::fromUtf8(c.city)));
        EXPECT_TRUE(w.DCB1->currentText().isEmpty());
        w.DCB1->setEditText(QString::fromUtf8(c.city));
        // The city alone: lists filled, boxes empty, "()" + city.
        EXPECT_EQ(address(w), QStringLiteral("()") + QString::fromUtf8(c.city));
        EXPECT_TRUE(items(w.DCB2).contains(QString::fromUtf8(c.district)));
        EXPECT_TRUE(w.DCB2->currentText().isEmpty());
        EXPECT_TRUE(w.DCB3->currentText().isEmpty());
        // Choosing a city also fills the zip list, yet no zip is selected until a district is.
        EXPECT_GT(w.DCB3->count(), 0);
        w.DCB2->setEditText(QString::fromUtf8(c.district));
        EXPECT_EQ(address(w), QString::fromUtf8(c.address));
    }
}

TEST_P(Addr1Test, ZipCodeFillsInCityAndDistrict)
{
    const std::pair<const char *, const char *> cases[] = {
        {"100", "(100)臺北市中正區"}, {"983", "(983)花蓮縣富里鄉"}, {"999", "(999)"}};
    for (const auto &[zip, expected] : cases) {
        SCOPED_TRACE(zip);
        Taddr1 w;
        w.DCB3->setEditText(QString::fromUtf8(zip));
        EXPECT_EQ(address(w), QString::fromUtf8(expected));
    }
}

TEST_P(Addr1Test, RoadsAddedToTheFileCompleteTheCascade)
{
    // Roads exist only in rows added here, so the road box DCB4 and the number box DCB5 are tested
    // against these two rows alone.
    zipExec(QStringLiteral("insert into ZIPCODE (ZIP, CITY, AREA, ROAD, NUM) values ('106', '臺北市', '大安區', '和平東路二段', '全')"));
    zipExec(QStringLiteral("insert into ZIPCODE (ZIP, CITY, AREA, ROAD, NUM) values ('402', '臺中市', '南區', '復興路一段', '雙號')"));
    {
        Taddr1 w;
        w.DCB1->setEditText(QStringLiteral("臺北市"));
        w.DCB2->setEditText(QStringLiteral("大安區"));
        EXPECT_EQ(items(w.DCB4), QStringList{QStringLiteral("和平東路二段")});
        w.DCB4->setEditText(QStringLiteral("和平東路二段"));
        EXPECT_EQ(items(w.DCB5), QStringList{QStringLiteral("全")});
        w.DCB5->setEditText(QStringLiteral("全"));
        // Choosing a road's number sets the zip from that row, here 106.
        EXPECT_EQ(w.DCB3->currentText(), QStringLiteral("106"));
        EXPECT_EQ(address(w), QStringLiteral("(106)臺北市大安區和平東路二段"));
    }
    {
        // A road picked while the district is empty fills in its district.
        Taddr1 w;
        w.DCB1->setEditText(QStringLiteral("臺中市"));
        w.DCB4->setEditText(QStringLiteral("復興路一段"));
        EXPECT_EQ(w.DCB2->currentText(), QStringLiteral("南區"));
        w.DCB5->setEditText(QStringLiteral("雙號"));
        // The number 雙號 itself does not appear in the composed address; it only settles the row.
        EXPECT_EQ(address(w), QStringLiteral("(402)臺中市南區復興路一段"));
    }
}

TEST_P(Addr1Test, KeypadBackspaceAndRecomposing)
{
    Taddr1 w;
    // The keypad holds 50 buttons.
    EXPECT_EQ(w.keypad.size(), 50u);
    w.DCB3->setEditText(QStringLiteral("106"));
    // Each key appends its whole caption, so "郵政" adds two characters at once and Button54 later
    // removes them one at a time.
    for (const char *k : {"1", "2", "號", "郵政"})
        w.key(QString::fromUtf8(k))->click();
    EXPECT_EQ(address(w), QStringLiteral("(106)臺北市大安區12號郵政"));
    const char *after[] = {"(106)臺北市大安區12號郵", "(106)臺北市大安區12號", "(106)臺北市大安區12",
                           "(106)臺北市大安區1"};
    for (const char *expected : after) {
        w.Button54->click();
        EXPECT_EQ(address(w), QString::fromUtf8(expected));
    }
    // Only the first line loses its last character.
    w.Memo1->setPlainText(QStringLiteral("ab\ncd"));
    w.Button54->click();
    EXPECT_EQ(address(w), QStringLiteral("a\ncd"));
    // Backspace on an empty memo must leave it empty rather than fail.
    w.Memo1->clear();
    w.Button54->click();
    EXPECT_EQ(address(w), QString());
    // A change of a box composes anew: keypad additions go.
    w.key(QStringLiteral("5"))->click();
    w.key(QStringLiteral("號"))->click();
    w.DCB4->setEditText(QStringLiteral("羅斯福路"));
    EXPECT_EQ(address(w), QStringLiteral("(106)臺北市大安區羅斯福路"));
    // Button52 clears the memo and every box and empties the district list.
    w.Button52->click();
    EXPECT_EQ(address(w), QString());
    EXPECT_TRUE(w.DCB1->currentText().isEmpty());
    EXPECT_EQ(w.DCB2->count(), 0);
    // All 22 cities stay in the city list after clearing, so a new city can be picked at once.
    EXPECT_EQ(w.DCB1->count(), 22);
}

TEST_P(Addr1Test, DropDownWarnings)
{
    Taddr1 w;
    w.show();
    struct Case {
        TAddrCombo *box;
        const char *message;   // nullptr: none
    } cases[] = {{w.DCB2, "請先選擇縣（市）！"}, {w.DCB4, "請先選擇縣（市）！"}, {w.DCB5, "請先選擇街路村里！"},
                 {w.DCB1, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        // Messages are cleared before each popup so that only the warning raised by that box is
        // counted.
        script->clear();
        // Opening and then closing the popup is enough to raise the warning. The city box needs
        // nothing chosen first, so it stays silent.
        c.box->showPopup();
        c.box->hidePopup();
        if (c.message) {
            ASSERT_EQ(script->messages().size(), 1u);
            EXPECT_EQ(script->messages()[0].kind, qui::MessageRecord::Kind::Plain);
            EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(script->messages().empty());
        }
    }
    w.DCB1->setEditText(QStringLiteral("臺北市"));
    script->clear();
    // Once a city is set, the district popup opens without a warning.
    w.DCB2->showPopup();
    w.DCB2->hidePopup();
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(Addr1Test, OnlyConfirmHandsTheAddressBack)
{
    // The callback acts for the user on the modal dialog and returns the dialog's result. Here it
    // sets zip 100, types 8 and clicks Button53.
    script->onModal([](QDialog &d) {
        auto &w = static_cast<Taddr1 &>(d);
        w.DCB3->setEditText(QStringLiteral("100"));
        w.key(QStringLiteral("8"))->click();
        w.Button53->click();
        return d.result();
    });
    QString picked;
    // pick() returns true only after Button53, writing the address to the out string and to
    // addr1_address.
    ASSERT_TRUE(Taddr1::pick(nullptr, &picked));
    EXPECT_EQ(picked, QStringLiteral("(100)臺北市中正區8"));
    EXPECT_EQ(addr1_address, picked);

    // Left by the close box: nothing, not the earlier address.
    script->onModal([](QDialog &d) {
        auto &w = static_cast<Taddr1 &>(d);
        w.DCB3->setEditText(QStringLiteral("200"));
        d.reject();
        return d.result();
    });
    // The out string is primed so the test can prove that a rejected dialog writes nothing to it.
    QString again = QStringLiteral("unchanged");
    EXPECT_FALSE(Taddr1::pick(nullptr, &again));
    EXPECT_EQ(again, QStringLiteral("unchanged"));
    // Rejecting also empties addr1_address, so the earlier (100) address is not carried over.
    EXPECT_TRUE(addr1_address.isEmpty());
}

TEST_P(Addr1Test, ZipTableEditorWritesPostedRows)
{
    Taddr2 w;
    // The editor opens on all 368 shipped rows.
    EXPECT_EQ(w.AddrQ1.recordCount(), 368);
    w.navInsert->click();
    w.AddrQ1.fieldByName(QStringLiteral("ZIP")).setText(QStringLiteral("106"));
    w.AddrQ1.fieldByName(QStringLiteral("CITY")).setText(QStringLiteral("臺北市"));
    w.AddrQ1.fieldByName(QStringLiteral("AREA")).setText(QStringLiteral("大安區"));
    w.AddrQ1.fieldByName(QStringLiteral("ROAD")).setText(QStringLiteral("新生南路三段"));
    // The row counts in the database only once posted, not at insert.
    w.navPost->click();
    EXPECT_EQ(zipDb().scalar(QStringLiteral("select count(*) from ZIPCODE where ROAD = '新生南路三段'")).toInt(), 1);
    // Row colours: odd records green, even white.
    qui::CellPaint odd = w.DBGrid1->paintInfo(0, 0);
    // The current-row and focus flags are cleared so that only the row's parity decides the
    // colour. Row 0 is the first record, hence odd and green.
    odd.currentRow = odd.focusedCell = false;
    w.DBGrid1DrawColumnCell(odd);
    EXPECT_EQ(odd.background, QColor(0xDD, 0xFC, 0xCD));
    qui::CellPaint even = w.DBGrid1->paintInfo(1, 0);
    even.currentRow = even.focusedCell = false;
    w.DBGrid1DrawColumnCell(even);
    EXPECT_EQ(even.background, QColor(Qt::white));
    // Being the current row overrides parity: the even row turns pink instead of white.
    even.currentRow = true;
    w.DBGrid1DrawColumnCell(even);
    EXPECT_EQ(even.background, QColor(0xFF, 0xEE, 0xEE));
}

// Every TEST_P above is instantiated once per engine listed by the macro.
QUELT_INSTANTIATE_ENGINES(Addr1Test);
