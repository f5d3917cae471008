// The address wizard over the zip-code file: the shipped cities and
// districts, the cascade for real districts, a zip code filling in its
// city and district, roads added to the file, the keypad and "<--", the
// drop-down warnings, and handing back only after "確定". Also the zip-code
// table editor.

#include "master/addresswizard.h"
#include "master/zipcodeeditor.h"
#include "masterfixture.h"
#include "support/dialogscript.h"

class Addr1Test : public MasterTest {
protected:
    QString address(const AddressWizard &w) const { return w.addressEdit()->toPlainText(); }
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
    // The shipped file holds 22 distinct cities and 368 distinct city and district pairs; the
    // editor test below expects the same 368 rows.
    EXPECT_EQ(zipDb().scalar(QStringLiteral("select count(distinct CITY) from ZIPCODE")).toInt(), 22);
    EXPECT_EQ(
        zipDb().scalar(QStringLiteral("select count(*) from (select distinct CITY, AREA from ZIPCODE) t")).toInt(),
        368);
    // Every shipped row has a three-digit ZIP and an empty ROAD, so the road and number boxes only
    // offer entries once a test inserts rows.
    EXPECT_EQ(
        zipDb().scalar(QStringLiteral("select count(*) from ZIPCODE where length(ZIP) <> 3 or ROAD <> ''")).toInt(), 0);
}

TEST_P(Addr1Test, CityThenDistrictComposesZipCityDistrict)
{
    struct Case {
        const char *city;
        const char *district;
        const char *address;
    } cases[] = {
        {"臺北市", "大安區", "(106)臺北市大安區"}, {"高雄市", "鳳山區", "(830)高雄市鳳山區"},
        {"花蓮縣", "玉里鎮", "(981)花蓮縣玉里鎮"}, {"新竹市", "香山區", "(300)新竹市香山區"},
        {"連江縣", "南竿鄉", "(209)連江縣南竿鄉"},
    };
    // Each case builds a fresh wizard, so no choice from an earlier case can leak into the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.city);
        AddressWizard w;
        ASSERT_TRUE(items(w.cityBox()).contains(QString::fromUtf8(c.city)));
        // The city list is filled from the file, yet the edit text starts empty.
        EXPECT_TRUE(w.cityBox()->currentText().isEmpty());
        w.cityBox()->setEditText(QString::fromUtf8(c.city));
        // The city alone: lists filled, boxes empty, "()" + city.
        EXPECT_EQ(address(w), QStringLiteral("()") + QString::fromUtf8(c.city));
        EXPECT_TRUE(items(w.districtBox()).contains(QString::fromUtf8(c.district)));
        EXPECT_TRUE(w.districtBox()->currentText().isEmpty());
        EXPECT_TRUE(w.zipBox()->currentText().isEmpty());
        // With only the city set, the zip box already offers codes but shows none; for 臺北市 the
        // text is then "()臺北市", with nothing inside the brackets.
        EXPECT_GT(w.zipBox()->count(), 0);
        w.districtBox()->setEditText(QString::fromUtf8(c.district));
        // The district fills in the zip: 臺北市 then 大安區 yields "(106)臺北市大安區".
        EXPECT_EQ(address(w), QString::fromUtf8(c.address));
    }
}

TEST_P(Addr1Test, ZipCodeFillsInCityAndDistrict)
{
    const std::pair<const char *, const char *> cases[] = {
        {"100", "(100)臺北市中正區"}, {"983", "(983)花蓮縣富里鄉"}, {"999", "(999)"}};
    for (const auto &[zip, expected] : cases) {
        SCOPED_TRACE(zip);
        AddressWizard w;
        w.zipBox()->setEditText(QString::fromUtf8(zip));
        EXPECT_EQ(address(w), QString::fromUtf8(expected));
    }
}

TEST_P(Addr1Test, RoadsAddedToTheFileCompleteTheCascade)
{
    zipExec(QStringLiteral(
        "insert into ZIPCODE (ZIP, CITY, AREA, ROAD, NUM) values ('106', '臺北市', '大安區', '和平東路二段', '全')"));
    zipExec(QStringLiteral(
        "insert into ZIPCODE (ZIP, CITY, AREA, ROAD, NUM) values ('402', '臺中市', '南區', '復興路一段', '雙號')"));
    {
        AddressWizard w;
        w.cityBox()->setEditText(QStringLiteral("臺北市"));
        w.districtBox()->setEditText(QStringLiteral("大安區"));
        // The shipped 大安區 rows have an empty ROAD, so the road list holds only the inserted road,
        // and its number list only that row's NUM.
        EXPECT_EQ(items(w.roadBox()), QStringList{QStringLiteral("和平東路二段")});
        w.roadBox()->setEditText(QStringLiteral("和平東路二段"));
        EXPECT_EQ(items(w.numberBox()), QStringList{QStringLiteral("全")});
        w.numberBox()->setEditText(QStringLiteral("全"));
        // Picking the number settles the zip box on the inserted row's code.
        EXPECT_EQ(w.zipBox()->currentText(), QStringLiteral("106"));
        EXPECT_EQ(address(w), QStringLiteral("(106)臺北市大安區和平東路二段"));
    }
    {
        // A road picked while the district is empty fills in its district.
        AddressWizard w;
        w.cityBox()->setEditText(QStringLiteral("臺中市"));
        w.roadBox()->setEditText(QStringLiteral("復興路一段"));
        // With the district still empty, the road alone is enough to find 南區, and the number then
        // completes the zip 402.
        EXPECT_EQ(w.districtBox()->currentText(), QStringLiteral("南區"));
        w.numberBox()->setEditText(QStringLiteral("雙號"));
        EXPECT_EQ(address(w), QStringLiteral("(402)臺中市南區復興路一段"));
    }
}

TEST_P(Addr1Test, KeypadBackspaceAndRecomposing)
{
    AddressWizard w;
    EXPECT_EQ(w.keypad().size(), 50u);
    // The zip alone composes "(106)臺北市大安區"; each keypad click then appends its key's text to that.
    w.zipBox()->setEditText(QStringLiteral("106"));
    for (const char *k : {"1", "2", "號", "郵政"})
        w.key(QString::fromUtf8(k))->click();
    // "郵政" adds two characters in one click, but each backspace removes only one: four clicks take
    // "12號郵政" down to "1".
    EXPECT_EQ(address(w), QStringLiteral("(106)臺北市大安區12號郵政"));
    const char *after[] = {"(106)臺北市大安區12號郵", "(106)臺北市大安區12號", "(106)臺北市大安區12",
                           "(106)臺北市大安區1"};
    for (const char *expected : after) {
        w.backspaceButton()->click();
        EXPECT_EQ(address(w), QString::fromUtf8(expected));
    }
    // Only the first line loses its last character.
    w.addressEdit()->setPlainText(QStringLiteral("ab\ncd"));
    w.backspaceButton()->click();
    EXPECT_EQ(address(w), QStringLiteral("a\ncd"));
    // Backspace on an empty box leaves it empty.
    w.addressEdit()->clear();
    w.backspaceButton()->click();
    EXPECT_EQ(address(w), QString());
    // A change of a box composes anew: keypad additions go.
    w.key(QStringLiteral("5"))->click();
    w.key(QStringLiteral("號"))->click();
    // Setting a box composes the text anew from the boxes, so the keypad's "5號" is dropped.
    w.roadBox()->setEditText(QStringLiteral("羅斯福路"));
    EXPECT_EQ(address(w), QStringLiteral("(106)臺北市大安區羅斯福路"));
    // Restart clears the text and the city, empties the district list, and keeps the 22 cities on
    // offer.
    w.restartButton()->click();
    EXPECT_EQ(address(w), QString());
    EXPECT_TRUE(w.cityBox()->currentText().isEmpty());
    EXPECT_EQ(w.districtBox()->count(), 0);
    EXPECT_EQ(w.cityBox()->count(), 22);
}

TEST_P(Addr1Test, DropDownWarnings)
{
    AddressWizard w;
    w.show();
    struct Case {
        AddressCombo *box;
        // A null message means the popup opens with no warning at all.
        const char *message; // nullptr: none
    } cases[] = {{w.districtBox(), "請先選擇縣（市）！"},
                 {w.roadBox(), "請先選擇縣（市）！"},
                 {w.numberBox(), "請先選擇街路村里！"},
                 {w.cityBox(), nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box->objectName().toStdString());
        // The recorded messages are cleared per case, so each case counts only the warning raised
        // by its own popup.
        script->clear();
        // Opening the popup is what runs the check; hiding it right away keeps the next case's
        // popup independent.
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
    // Once a city is chosen, the district popup opens silently.
    w.cityBox()->setEditText(QStringLiteral("臺北市"));
    script->clear();
    w.districtBox()->showPopup();
    w.districtBox()->hidePopup();
    EXPECT_TRUE(script->messages().empty());
}

TEST_P(Addr1Test, OnlyConfirmHandsTheAddressBack)
{
    // The queued handler plays the user in the next AddressWizard that pick runs, and returns the
    // wizard's result code.
    qtest::onDialog<AddressWizard>(*script, [](AddressWizard &w) {
        w.zipBox()->setEditText(QStringLiteral("100"));
        w.key(QStringLiteral("8"))->click();
        w.confirmButton()->click();
        return w.result();
    });
    const std::optional<QString> picked = AddressWizard::pick(nullptr);
    ASSERT_TRUE(picked);
    // The zip composes "(100)臺北市中正區" and the keypad appends "8"; "確定" hands back exactly that.
    EXPECT_EQ(*picked, QStringLiteral("(100)臺北市中正區8"));

    // Left by the close box: nothing, not the earlier address.
    qtest::onDialog<AddressWizard>(*script, [](AddressWizard &w) {
        w.zipBox()->setEditText(QStringLiteral("200"));
        // Rejecting, as the close box does, makes pick return an empty optional, even though the
        // previous call returned an address.
        w.reject();
        return w.result();
    });
    EXPECT_FALSE(AddressWizard::pick(nullptr));
}

TEST_P(Addr1Test, ZipTableEditorWritesPostedRows)
{
    ZipCodeEditor w;
    // The editor opens on the 368 shipped rows.
    EXPECT_EQ(w.zipCodes().recordCount(), 368);
    w.insertButton()->click();
    w.zipCodes().fieldByName(QStringLiteral("ZIP")).setText(QStringLiteral("106"));
    w.zipCodes().fieldByName(QStringLiteral("CITY")).setText(QStringLiteral("臺北市"));
    w.zipCodes().fieldByName(QStringLiteral("AREA")).setText(QStringLiteral("大安區"));
    w.zipCodes().fieldByName(QStringLiteral("ROAD")).setText(QStringLiteral("新生南路三段"));
    // Posting the inserted row writes it to ZIPCODE, where a query on its road finds exactly one
    // row.
    w.postButton()->click();
    EXPECT_EQ(zipDb().scalar(QStringLiteral("select count(*) from ZIPCODE where ROAD = '新生南路三段'")).toInt(), 1);
    // Row colours: odd records green, even white.
    qui::CellPaint odd = w.grid()->paintInfo(0, 0);
    // The current-row and focus flags are cleared, so only the record's parity decides the colour.
    odd.currentRow = odd.focusedCell = false;
    ZipCodeEditor::paintCell(odd);
    EXPECT_EQ(odd.background, QColor(0xDD, 0xFC, 0xCD));
    qui::CellPaint even = w.grid()->paintInfo(1, 0);
    even.currentRow = even.focusedCell = false;
    ZipCodeEditor::paintCell(even);
    EXPECT_EQ(even.background, QColor(Qt::white));
    // A current row takes its own colour over the even row's white.
    even.currentRow = true;
    ZipCodeEditor::paintCell(even);
    EXPECT_EQ(even.background, QColor(0xFF, 0xEE, 0xEE));
}

// Runs every test above once per database engine.
QUELT_INSTANTIATE_ENGINES(Addr1Test);
