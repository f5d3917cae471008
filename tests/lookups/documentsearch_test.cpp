// The document search and the repair-order search driven as a user drives
// them, against a fresh database on each engine with the clock fixed on
// 2024/05/17.

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "common/globals.h"
#include "lookups/documentsearchdialog.h"
#include "lookups/repairordersearchdialog.h"
#include "support/sessiontest.h"

using qtest::valuesOf;

namespace {

// Every stored document and order belongs to this company unless a test passes another, and SetUp
// makes it the current one, so rows stored under any other company must stay out of every list.
const QString kComp = QStringLiteral("測試公司");

// Sends a single key press, with no matching release, straight to the grid; the text argument
// carries the typed character that the grid reacts to.
void pressKey(qui::DBGrid *grid, int key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(grid, &press);
}

} // namespace

// Shared fixture for both dialogs, run on each engine: the session comes from the base class, and
// the current company and amount mask are set before any test builds a dialog.
class SearchTest : public qtest::SessionTest {
protected:
    void SetUp() override
    {
        // If the base setup fails, ASSERT_NO_FATAL_FAILURE returns here, so the globals below are
        // never set on a broken session.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        main_comp = kComp;
        main_amt_mask = QStringLiteral("#,##0");
    }

    // Stores one document header. For stock_m it goes through the qtest::Document builder; for any
    // other table it is a raw insert of the same six values. Name and approver are empty by
    // default, and comp defaults to kComp.
    void storeDocument(const QString &kind, const QString &number, const QString &date, const QString &name = {},
                       const QString &approver = {}, const QString &comp = kComp,
                       const QString &table = QStringLiteral("stock_m"))
    {
        if (table == QLatin1String("stock_m")) {
            qtest::Document(kind, number)
                .date(date)
                .party(QString(), name)
                .set(QStringLiteral("stock_lock"), approver)
                .store(db(), comp);
            return;
        }
        // Only the table name is spliced into the text. The values are bound in the column order:
        // comp, kind, number, date, name, approver.
        exec(QStringLiteral("insert into %1 (comp, stock_type, stock_no, stock_date, stock_name, stock_lock) "
                            "values (?, ?, ?, ?, ?, ?)")
                 .arg(table),
             {comp, kind, number, date, name, approver});
    }
};

class DocumentSearchTest : public SearchTest {};

// With today fixed on 2024/05/17, the range opens on 2024/05/01..2024/05/17. Of the six headers
// only R1130501001 and R1130515001 qualify: 04/30 is before the month, 05/18 is after today, 進貨 is
// another kind and the 05/11 one belongs to another company. They are listed in ascending number
// order.
TEST_P(DocumentSearchTest, OpensOnTheMonthUpToTodayInNumberOrder)
{
    storeDocument(QStringLiteral("銷貨"), QStringLiteral("R1130515001"), QStringLiteral("2024/05/15"));
    storeDocument(QStringLiteral("銷貨"), QStringLiteral("R1130501001"), QStringLiteral("2024/05/01"));
    storeDocument(QStringLiteral("銷貨"), QStringLiteral("R1130430001"), QStringLiteral("2024/04/30"));
    storeDocument(QStringLiteral("銷貨"), QStringLiteral("R1130518001"), QStringLiteral("2024/05/18"));
    storeDocument(QStringLiteral("進貨"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"));
    storeDocument(QStringLiteral("銷貨"), QStringLiteral("R1130511001"), QStringLiteral("2024/05/11"), {}, {},
                  QStringLiteral("別家公司"));
    DocumentSearchDialog dialog(QStringLiteral("銷貨"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("單據"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("shrec"));
    EXPECT_EQ(dialog.dateFromEdit()->maskedText(), QStringLiteral("2024/05/01"));
    EXPECT_EQ(dialog.dateToEdit()->maskedText(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(valuesOf(dialog.documents(), "stock_no"),
              (QStringList{QStringLiteral("R1130501001"), QStringLiteral("R1130515001")}));
    EXPECT_EQ(dialog.countEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog.columnBox()->currentText(), QStringLiteral("類別"));
    EXPECT_EQ(dialog.approvalBox()->currentText(), QString());
    EXPECT_FALSE(dialog.outcome().filter.has_value()); // nothing searched yet
}

// The shown columns follow the kind. 倉庫 appears for 庫存調整, 領料 and 銷貨 but not for 製令 or 訂購. 部門
// appears only for 領料 and 製令. The trade kinds add the party and amount columns.
TEST_P(DocumentSearchTest, ColumnsShownByKind)
{
    struct Case {
        const char *kind;
        QStringList shown;
    } cases[] = {
        {"庫存調整", {"類別", "日期", "單號", "倉庫", "登錄人"}},
        {"領料", {"類別", "日期", "單號", "倉庫", "登錄人", "部門"}},
        {"製令", {"類別", "日期", "單號", "登錄人", "部門"}},
        {"訂購",
         {"類別", "日期", "單號", "登錄人", "對象編號", "名稱", "幣別", "匯率", "折讓", "小計", "營業稅", "加扣款",
          "總計", "發票號碼"}},
        {"銷貨",
         {"類別", "日期", "單號", "倉庫", "登錄人", "對象編號", "名稱", "幣別", "匯率", "折讓", "小計", "營業稅",
          "加扣款", "總計", "發票號碼"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        DocumentSearchDialog dialog(QString::fromUtf8(c.kind));
        QStringList shown;
        // Only visible grid columns count, collected in grid order, so hidden columns of the
        // underlying query do not affect the comparison.
        for (int i = 0; i < dialog.grid()->gridColumnCount(); ++i)
            if (dialog.grid()->gridColumn(i).visible)
                shown << dialog.grid()->gridColumn(i).title;
        EXPECT_EQ(shown, c.shown);
        QStringList offered;
        for (int i = 0; i < dialog.columnBox()->count(); ++i)
            offered << dialog.columnBox()->itemText(i);
        // The column box offers the shown titles minus a trailing 部門. For example, 領料 shows six
        // titles and offers the first five; 銷貨 has no 部門, so all fifteen are offered.
        EXPECT_EQ(offered, c.shown.mid(0, c.shown.size() - (c.shown.endsWith(QStringLiteral("部門")) ? 1 : 0)));
    }
}

// A 製令 header is read from indus_m only. The stock_m row with the same kind, R1130510002, must not
// be listed. tableOf also maps 代工 to indus_m.
TEST_P(DocumentSearchTest, ManufacturingKindsReadTheirOwnTable)
{
    storeDocument(QStringLiteral("製令"), QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"), {}, {}, kComp,
                  QStringLiteral("indus_m"));
    // A row of the word in the trade table is none of its documents.
    exec(QStringLiteral("insert into stock_m (comp, stock_type, stock_no, stock_date) values (?, ?, ?, ?)"),
         {kComp, QStringLiteral("製令"), QStringLiteral("R1130510002"), QStringLiteral("2024/05/10")});
    EXPECT_EQ(DocumentSearchDialog::tableOf(QStringLiteral("代工")), QStringLiteral("indus_m"));
    DocumentSearchDialog dialog(QStringLiteral("製令"));
    EXPECT_EQ(valuesOf(dialog.documents(), "stock_no"), QStringList{QStringLiteral("R1130510001")});
}

TEST_P(DocumentSearchTest, ConsignmentCountSheetsReadTheirOwnTable)
{
    // Both kinds write the same two numbers into stock_m2. On the second pass the first kind's
    // rows are still there, and the list must still hold only two rows, which shows the kind
    // filter applies.
    for (const char *kind : {"寄賣盤點", "託售盤點"}) {
        SCOPED_TRACE(kind);
        const QString k = QString::fromUtf8(kind);
        storeDocument(k, QStringLiteral("R1130510001"), QStringLiteral("2024/05/10"), QStringLiteral("甲客"), {}, kComp,
                      QStringLiteral("stock_m2"));
        storeDocument(k, QStringLiteral("R1130511001"), QStringLiteral("2024/05/11"), QStringLiteral("乙客"),
                      QStringLiteral("主管"), kComp, QStringLiteral("stock_m2"));
        DocumentSearchDialog dialog(k);
        QStringList offered;
        for (int i = 0; i < dialog.columnBox()->count(); ++i)
            offered << dialog.columnBox()->itemText(i);
        // Seven columns ending at 名稱 are offered, without the currency and amount columns of the
        // trade kinds.
        EXPECT_EQ(offered, (QStringList{"類別", "日期", "單號", "倉庫", "登錄人", "對象編號", "名稱"}));
        EXPECT_EQ(valuesOf(dialog.documents(), "stock_no"),
                  (QStringList{QStringLiteral("R1130510001"), QStringLiteral("R1130511001")}));
        // The approval filter and a keyword as on every kind.
        dialog.approvalBox()->setCurrentText(QStringLiteral("已覆核"));
        EXPECT_EQ(valuesOf(dialog.documents(), "stock_no"), QStringList{QStringLiteral("R1130511001")});
        // The approval filter is cleared first, so only the name keyword narrows the list: 甲
        // matches 甲客 but not 乙客.
        dialog.approvalBox()->setCurrentText(QString());
        dialog.columnBox()->setCurrentText(QStringLiteral("名稱"));
        dialog.search(QStringLiteral("甲"));
        EXPECT_EQ(valuesOf(dialog.documents(), "stock_no"), QStringList{QStringLiteral("R1130510001")});
    }
}

// Changing the approval box reruns the search at once, with no button press.
TEST_P(DocumentSearchTest, ApprovalFilterRunsAtOnce)
{
    storeDocument(QStringLiteral("訂購"), QStringLiteral("R1130502001"), QStringLiteral("2024/05/02"), {},
                  QStringLiteral("主管"));
    storeDocument(QStringLiteral("訂購"), QStringLiteral("R1130503001"), QStringLiteral("2024/05/03"));
    // One header has a null stock_lock and one an empty one. Both must count as 未覆核, while 主管
    // counts as 已覆核.
    exec(QStringLiteral("update stock_m set stock_lock = null where stock_no = 'R1130503001'"));
    storeDocument(QStringLiteral("訂購"), QStringLiteral("R1130504001"), QStringLiteral("2024/05/04"));
    DocumentSearchDialog dialog(QStringLiteral("訂購"));
    dialog.approvalBox()->setCurrentText(QStringLiteral("未覆核"));
    EXPECT_EQ(valuesOf(dialog.documents(), "stock_no"),
              (QStringList{QStringLiteral("R1130503001"), QStringLiteral("R1130504001")}));
    // The outcome carries a filter as soon as the approval changes, even with no keyword entered.
    ASSERT_TRUE(dialog.outcome().filter.has_value());
    EXPECT_EQ(dialog.outcome().filter->approval, DocumentFilter::Approval::NotApproved);
    dialog.approvalBox()->setCurrentText(QStringLiteral("已覆核"));
    EXPECT_EQ(valuesOf(dialog.documents(), "stock_no"), QStringList{QStringLiteral("R1130502001")});
    EXPECT_EQ(dialog.countEdit()->text(), QStringLiteral("1"));
}

// Keywords are matched as substrings of the chosen column, literally and ignoring case. "c_1"
// finds ABC_1 but not abcX1, so "_" matches only itself. "ABC" finds abcX1 too. An empty keyword
// lists all five headers.
TEST_P(DocumentSearchTest, KeywordOnTheChosenColumnTakenLiterally)
{
    const char *names[][2] = {{"R1130502001", "大同 50% 'A' 行"},
                              {"R1130503001", "大同 500 A 行"},
                              {"R1130504001", "ABC_1 商店"},
                              {"R1130505001", "abcX1 商店"},
                              {"R1130506001", "永豐"}};
    for (const auto &n : names)
        storeDocument(QStringLiteral("銷貨"), QString::fromUtf8(n[0]), QStringLiteral("2024/05/02"),
                      QString::fromUtf8(n[1]));
    DocumentSearchDialog dialog(QStringLiteral("銷貨"));
    dialog.columnBox()->setCurrentText(QStringLiteral("名稱"));
    struct Case {
        const char *keyword;
        QStringList found;
    } cases[] = {
        {"50% 'A'", {"R1130502001"}}, // percent and quotes literal
        {"%", {"R1130502001"}},
        {"c_1", {"R1130504001"}}, // "_" literal, case ignored
        {"ABC", {"R1130504001", "R1130505001"}},
        {"大同", {"R1130502001", "R1130503001"}},
        {"", {"R1130502001", "R1130503001", "R1130504001", "R1130505001", "R1130506001"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyword);
        // The keyword is set before the click because the search reads the edit when it runs. The
        // outcome then records the field behind 名稱, stock_name, and the keyword as typed.
        dialog.keywordEdit()->setText(QString::fromUtf8(c.keyword));
        dialog.searchButton()->click();
        EXPECT_EQ(valuesOf(dialog.documents(), "stock_no"), c.found);
        ASSERT_TRUE(dialog.outcome().filter.has_value());
        EXPECT_EQ(dialog.outcome().filter->field, QStringLiteral("stock_name"));
        EXPECT_EQ(dialog.outcome().filter->keyword, QString::fromUtf8(c.keyword));
    }

    // The filter handed back selects the same rows in the caller's own statement.
    dialog.keywordEdit()->setText(QStringLiteral("50% 'A'"));
    dialog.searchButton()->click();
    // The statement holds two placeholders for kind and company. addConditions appends its
    // conditions to sql and its bound values to values, and the rows then must match the dialog's
    // single row.
    QString sql = QStringLiteral("select stock_no from stock_m where stock_type = ? and comp = ?");
    QVariantList values{QStringLiteral("銷貨"), kComp};
    dialog.outcome().filter->addConditions(sql, values);
    const auto rows = m_dm->main.rows(sql, values);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().value(0).toString(), QStringLiteral("R1130502001"));
}

// The first click on a title sorts descending and marks it ▼; a second click on the same title
// sorts ascending with ▲. Clicking another title drops the earlier mark, so 類別 reads plain again.
// valueAt counts records from 1, so record 1 is 504 after descending and 502 after ascending.
TEST_P(DocumentSearchTest, TitleClickSortsDescendingThenAscending)
{
    for (const char *n : {"R1130502001", "R1130503001", "R1130504001"})
        storeDocument(QStringLiteral("銷貨"), QString::fromUtf8(n), QStringLiteral("2024/05/02"));
    DocumentSearchDialog dialog(QStringLiteral("銷貨"));
    dialog.sortByTitle(0); // 類別 marked first
    dialog.sortByTitle(2);
    EXPECT_EQ(dialog.grid()->gridColumn(2).title, QStringLiteral("單號 ▼"));
    EXPECT_EQ(dialog.grid()->gridColumn(0).title, QStringLiteral("類別"));
    EXPECT_EQ(dialog.documents().valueAt(1, QStringLiteral("stock_no")).toString(), QStringLiteral("R1130504001"));
    dialog.sortByTitle(2);
    EXPECT_EQ(dialog.grid()->gridColumn(2).title, QStringLiteral("單號 ▲"));
    EXPECT_EQ(dialog.documents().valueAt(1, QStringLiteral("stock_no")).toString(), QStringLiteral("R1130502001"));

    // The sorted column is still found by its title: the keyword applies.
    dialog.columnBox()->setCurrentText(QStringLiteral("單號"));
    dialog.keywordEdit()->setText(QStringLiteral("503"));
    dialog.searchButton()->click();
    EXPECT_EQ(valuesOf(dialog.documents(), "stock_no"), QStringList{QStringLiteral("R1130503001")});
    EXPECT_EQ(dialog.outcome().filter->field, QStringLiteral("stock_no"));
}

// Each case runs the dialog modally through the script. The list holds 502 and 503 in ascending
// order, so record 2 is R1130503001. A printable key, Return or a double-click picks it. The leave
// button, or picking on an empty list, returns no pick and an empty number.
TEST_P(DocumentSearchTest, APickByAnyKeyAndNoAfterLeavingOrOnAnEmptyList)
{
    storeDocument(QStringLiteral("報價"), QStringLiteral("R1130502001"), QStringLiteral("2024/05/02"));
    storeDocument(QStringLiteral("報價"), QStringLiteral("R1130503001"), QStringLiteral("2024/05/03"));
    struct Case {
        const char *how;
        bool picked;
        const char *number;
    } cases[] = {{"key", true, "R1130503001"},
                 {"enter", true, "R1130503001"},
                 {"double", true, "R1130503001"},
                 {"leave", false, ""},
                 {"empty", false, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        const QString how = QString::fromUtf8(c.how);
        // The handler runs later, inside run, so how is captured by value rather than by reference
        // to the loop variable.
        script->onModal([how](QDialog &d) {
            auto &search = dynamic_cast<DocumentSearchDialog &>(d);
            search.documents().setRecNo(2);
            if (how == QLatin1String("key"))
                pressKey(search.grid(), Qt::Key_A, QStringLiteral("a"));
            else if (how == QLatin1String("enter"))
                pressKey(search.grid(), Qt::Key_Return, QStringLiteral("\r"));
            else if (how == QLatin1String("double"))
                search.grid()->onDoubleClicked();
            else if (how == QLatin1String("leave"))
                search.leaveButton()->click();
            else {
                // No header number contains 無此單, so the list is empty when pickCurrent is called.
                search.keywordEdit()->setText(QStringLiteral("無此單"));
                search.columnBox()->setCurrentText(QStringLiteral("單號"));
                search.searchButton()->click();
                search.pickCurrent();
            }
            return 0;
        });
        const DocumentSearch found = DocumentSearchDialog::run(nullptr, QStringLiteral("報價"));
        EXPECT_EQ(found.picked, c.picked);
        EXPECT_EQ(found.number, QString::fromUtf8(c.number));
    }
}

// showCalendar(true) aims the calendar at the start date. Choosing 05/20 there also moves the end
// from 05/17 to 05/20, since the end may not fall before the start. With the calendar on the end
// date, 05/03 leaves the end on 05/20, while 06/03 is accepted.
TEST_P(DocumentSearchTest, CalendarKeepsTheEndFromFallingBeforeTheStart)
{
    DocumentSearchDialog dialog(QStringLiteral("銷貨"));
    dialog.showCalendar(true);
    dialog.calendar()->choose(QDate(2024, 5, 20));
    EXPECT_EQ(dialog.dateFromEdit()->maskedText(), QStringLiteral("2024/05/20"));
    EXPECT_EQ(dialog.dateToEdit()->maskedText(), QStringLiteral("2024/05/20"));
    dialog.showCalendar(false);
    dialog.calendar()->choose(QDate(2024, 5, 3));
    EXPECT_EQ(dialog.dateToEdit()->maskedText(), QStringLiteral("2024/05/20"));
    dialog.showCalendar(false);
    dialog.calendar()->choose(QDate(2024, 6, 3));
    EXPECT_EQ(dialog.dateToEdit()->maskedText(), QStringLiteral("2024/06/03"));
}

// Instantiates every DocumentSearchTest case once per database engine.
QUELT_INSTANTIATE_ENGINES(DocumentSearchTest);

class RepairOrderSearchTest : public SearchTest {
protected:
    // Inserts one repair order for kComp, then optionally sets a single extra column. The column
    // name is spliced into the update, and the value and number are bound.
    void storeOrder(const char *number, const char *date, const char *column = nullptr, const char *value = nullptr)
    {
        exec(QStringLiteral("insert into service_m (comp, ser_no, ser_date) values (?, ?, ?)"),
             {kComp, QString::fromUtf8(number), QString::fromUtf8(date)});
        if (column)
            exec(QStringLiteral("update service_m set %1 = ? where ser_no = ?").arg(QLatin1String(column)),
                 {QString::fromUtf8(value), QString::fromUtf8(number)});
    }
};

// The range again opens on 2024/05/01..2024/05/17. The 04/30 order and the other company's 05/11
// order stay out, and the rest are listed with the highest number first: M1130510001 before
// M1130502001.
TEST_P(RepairOrderSearchTest, OpensOnTheMonthHighestNumberFirst)
{
    storeOrder("M1130502001", "2024/05/02");
    storeOrder("M1130510001", "2024/05/10");
    storeOrder("M1130430001", "2024/04/30");
    // Another company's order inside the range, stored as a literal statement so it bypasses
    // kComp.
    exec(QStringLiteral("insert into service_m (comp, ser_no, ser_date) values ('別家', 'M1130511001', '2024/05/11')"));
    RepairOrderSearchDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("單據查詢"));
    EXPECT_EQ(dialog.dateFromEdit()->maskedText(), QStringLiteral("2024/05/01"));
    EXPECT_EQ(dialog.dateToEdit()->maskedText(), QStringLiteral("2024/05/17"));
    EXPECT_EQ(valuesOf(dialog.orders(), "ser_no"),
              (QStringList{QStringLiteral("M1130510001"), QStringLiteral("M1130502001")}));
    QStringList titles;
    for (int i = 0; i < dialog.grid()->gridColumnCount(); ++i)
        titles << dialog.grid()->gridColumn(i).title;
    EXPECT_EQ(titles, (QStringList{"日期", "單號", "客戶編號", "客戶名稱", "聯絡人", "電話", "產品編號", "產品名稱",
                                   "序號", "發票號碼"}));
}

TEST_P(RepairOrderSearchTest, KeywordInAnyOfTheEightColumns)
{
    const char *columns[] = {"ser_ip", "ser_name", "ser_itemno", "ser_itemsn", "ser_tel1", "ser_ivno", "ser_att"};
    int n = 1;
    // Numbers are built as "M11305020" plus n padded to two digits, so n=1 gives M1130502001 and
    // n=7 gives M1130502007. Each order carries the keyword in a different column.
    for (const char *c : columns)
        storeOrder(QStringLiteral("M11305020%1").arg(n++, 2, 10, QLatin1Char('0')).toUtf8().constData(), "2024/05/02",
                   c, "SN-77%x");
    storeOrder("M1130502SN-77%x", "2024/05/02");                      // the number itself
    storeOrder("M1130503001", "2024/05/03", "ser_memo", "SN-77%x");   // not searched
    storeOrder("M1130504001", "2024/05/04", "ser_itemsn", "SN-770x"); // "%" is no wildcard
    RepairOrderSearchDialog dialog;
    // The keyword is lower case with a "%", so the match must both ignore case and take "%"
    // literally.
    dialog.keywordEdit()->setText(QStringLiteral("sn-77%"));
    dialog.searchButton()->click();
    QStringList found = valuesOf(dialog.orders(), "ser_no");
    // On failure the found numbers are printed, showing which columns matched.
    EXPECT_EQ(found.size(), 8) << found.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(found.contains(QStringLiteral("M1130503001")));
    EXPECT_FALSE(found.contains(QStringLiteral("M1130504001")));
    // M1130502SN-77%x sorts above M1130502007 because "S" follows "0", so it comes first in
    // descending order.
    EXPECT_EQ(found.first(), QStringLiteral("M1130502SN-77%x")); // highest number first
}

// The orders list highest first (503, then 502), so record 2 is M1130502001, which Return picks.
// The second run lists rows with an empty keyword and leaves, returning no pick and an empty
// number.
TEST_P(RepairOrderSearchTest, PickAndLeave)
{
    storeOrder("M1130502001", "2024/05/02");
    storeOrder("M1130503001", "2024/05/03");
    script->onModal([](QDialog &d) {
        auto &search = dynamic_cast<RepairOrderSearchDialog &>(d);
        search.orders().setRecNo(2);
        pressKey(search.grid(), Qt::Key_Return, QStringLiteral("\r"));
        return 0;
    });
    RepairOrderSearch found = RepairOrderSearchDialog::run(nullptr);
    EXPECT_TRUE(found.picked);
    EXPECT_EQ(found.number, QStringLiteral("M1130502001"));

    script->onModal([](QDialog &d) {
        auto &search = dynamic_cast<RepairOrderSearchDialog &>(d);
        search.search(QStringLiteral("")); // rows listed, then left
        search.leaveButton()->click();
        return 0;
    });
    found = RepairOrderSearchDialog::run(nullptr);
    EXPECT_FALSE(found.picked);
    EXPECT_TRUE(found.number.isEmpty());
}

// Instantiates every RepairOrderSearchTest case once per database engine.
QUELT_INSTANTIATE_ENGINES(RepairOrderSearchTest);
