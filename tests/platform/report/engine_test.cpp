/*
 * Checks the qrep report engine end to end. Each test writes a layout in XML, turns it into a
 * qrep::Layout with reptest::layout, and feeds it in-memory tables from reptest::table. prepare()
 * then lays the bands out into a Document of pages, each holding placed bands and items measured
 * in millimetres. The checks compare the texts of named bands, page by page (texts) or across the
 * whole report (allTexts), and sometimes band or item rectangles. The tests cover page numbering,
 * totals, groups, master/detail links, page breaks, columns, stretching, failures and variables,
 * and most report their expected values in comments worked from the band heights.
 */
#include "reporttest.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

using reptest::allTexts;
using reptest::table;
using reptest::texts;

// Vouchers: each on its own pages, numbered "N of M" per voucher, with a
// voucher total and a grand total.
const char *kVoucherLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="fincno">
  <page width="210" height="100" left="10" top="10" right="10" bottom="10"/>
  <band type="pageHeader" name="PageHeader1" height="10">
    <text name="Head" x="0" y="0" w="100" h="5">傳票 [v."finm_no"]</text>
  </band>
  <band type="pageFooter" name="PageFooter1" height="10">
    <text name="PageNo" x="0" y="0" w="100" h="5">[Page#] / [TotalPages#]</text>
    <text name="All" x="100" y="0" w="80" h="5">[ReportPage#]-[ReportPages#]</text>
  </band>
  <band type="groupHeader" name="GroupHeader1" height="10" condition="v.&quot;finm_no&quot;" resetPageNumbers="1">
    <text name="No" x="0" y="0" w="60" h="5">[v."finm_no"]</text>
  </band>
  <band type="masterData" name="Lines" height="10" dataset="v">
    <text name="Line" x="0" y="0" w="20" h="5">[Line#]</text>
    <text name="Amount" x="20" y="0" w="40" h="5" align="right" format="#,##0.00">[v."amount"]</text>
    <text name="Running" x="60" y="0" w="40" h="5">[Sum([amount])]</text>
  </band>
  <band type="groupFooter" name="GroupFooter1" height="10">
    <text name="Total" x="0" y="0" w="60" h="5" format="#,##0.00">[Sum([v."amount"])]</text>
    <text name="Count" x="60" y="0" w="20" h="5">[Count()]</text>
  </band>
  <band type="reportSummary" name="Summary" height="10">
    <text name="Grand" x="0" y="0" w="60" h="5">[FormatFloat('#,##0.00', Sum([amount]))]</text>
  </band>
</report>)";

// The page body is 100 - 10 - 10 = 80 mm, minus a 10 mm page header and a 10 mm page footer, which
// leaves 60 mm.
std::shared_ptr<qrep::TableSource> vouchers()
{
    // A: 7 lines (60 mm of body per page holds 6 bands), B: 2 lines, C: 1 line.
    QList<QVariantList> rows;
    // A's amounts are 100 to 700, which sum to 2,800.
    for (int i = 1; i <= 7; ++i)
        rows.append({QStringLiteral("A001"), 100.0 * i});
    rows.append({QStringLiteral("B002"), 1000.0});
    rows.append({QStringLiteral("B002"), 0.5});
    rows.append({QStringLiteral("C003"), 7.25});
    return table({QStringLiteral("finm_no"), QStringLiteral("amount")}, rows);
}

TEST(ReportEngine, PageNumbersPerGroupAndTotals)
{
    qrep::Report rep;
    rep.setLayout(reptest::layout(kVoucherLayout));
    // Registered as "V" while the layout refers to "v", so the lookup must ignore case.
    rep.addSource(QStringLiteral("V"), vouchers()); // names are case-insensitive
    ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
    const qrep::Document &doc = rep.document();
    // A: header + 7 lines + footer = 9 bands of 10 mm in 60 mm -> 2 pages; B and C: 1 page each.
    ASSERT_EQ(doc.pageCount(), 4);
    const QStringList pageNo = allTexts(doc, QStringLiteral("PageFooter1"));
    // Each footer first gives Page# / TotalPages#, which restart at every voucher because of
    // resetPageNumbers on the group header. It then gives ReportPage#-ReportPages#, which count
    // over all four pages.
    EXPECT_EQ(pageNo, (QStringList{"1 / 2", "1-4", "2 / 2", "2-4", "1 / 1", "3-4", "1 / 1", "4-4"}));
    EXPECT_EQ(texts(doc.pages[0], QStringLiteral("PageHeader1")), QStringList{"傳票 A001"});
    EXPECT_EQ(texts(doc.pages[2], QStringLiteral("PageHeader1")), QStringList{"傳票 B002"});
    // Each group footer gives the formatted Sum and then the Count: A is 2,800 over 7 lines, B is
    // 1000 + 0.5 = 1,000.50 over 2, and C is 7.25 over 1. The summary adds them all to 3,807.75.
    EXPECT_EQ(allTexts(doc, QStringLiteral("GroupFooter1")),
              (QStringList{"2,800.00", "7", "1,000.50", "2", "7.25", "1"}));
    EXPECT_EQ(allTexts(doc, QStringLiteral("Summary")), QStringList{"3,807.75"});
    // Line numbers and running totals restart with every voucher.
    const QStringList lines = texts(doc.pages[2], QStringLiteral("Lines"));
    // Page 2 is B's only page. Line# restarts at 1, Amount uses #,##0.00, and the unformatted
    // running Sum prints as 1000 and then 1000.5.
    EXPECT_EQ(lines, (QStringList{"1", "1,000.00", "1000", "2", "0.50", "1000.5"}));
}

TEST(ReportEngine, ContinuedNoteNeedsTheTotalBeforehand)
{
    // The note reads the page total in a condition, the last line computes
    // with it: either makes the engine count the pages first, flag or not.
    struct Case {
        const char *name;
        bool doublePass;
    };
    const Case cases[] = {{"found by the engine", false}, {"asked by the layout", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qrep::Layout l = reptest::layout(kVoucherLayout);
        l.doublePass = c.doublePass;
        // "More" sits 5 mm down in the footer and prints only while Page# < TotalPages#. "Rest" is
        // copied from it with its condition cleared, and prints the pages left.
        qrep::ReportObject more;
        more.name = QStringLiteral("More");
        more.rect = QRectF(0, 5, 60, 5);
        more.text = QStringLiteral("<請續下頁.....>");
        more.printIf = QStringLiteral("[Page#] < [TotalPages#]");
        qrep::ReportObject rest = more;
        rest.name = QStringLiteral("Rest");
        rest.text = QStringLiteral("餘 [TotalPages# - Page#] 頁");
        rest.printIf.clear();
        l.findBand(QStringLiteral("PageFooter1"))->objects.append({more, rest});
        qrep::Report rep;
        rep.setLayout(l);
        rep.addSource(QStringLiteral("v"), vouchers());
        ASSERT_TRUE(rep.prepare());
        ASSERT_EQ(rep.pageCount(), 4);
        // With numbering per voucher, only A's first page (1 of 2) has a page after it, so the
        // note appears on page 0 alone and the counts left are 1, 0, 0, 0.
        const QStringList notes = {"<請續下頁.....>", "", "", ""};
        const QStringList left = {"餘 1 頁", "餘 0 頁", "餘 0 頁", "餘 0 頁"};
        for (int p = 0; p < 4; ++p) {
            SCOPED_TRACE(p);
            const QStringList footer = texts(rep.document().pages[p], QStringLiteral("PageFooter1"));
            EXPECT_EQ(footer.contains(QStringLiteral("<請續下頁.....>")), !notes[p].isEmpty());
            EXPECT_TRUE(footer.contains(left[p])) << footer.join(u'|').toStdString();
        }
        // A's second page still reads "2 / 2" as the first footer text after the two objects are
        // added.
        EXPECT_EQ(texts(rep.document().pages[1], QStringLiteral("PageFooter1")).first(), QStringLiteral("2 / 2"));
    }
}

TEST(ReportEngine, MasterDetailLinkAndVariables)
{
    const char *xml = R"(<report>
      <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
      <band type="reportTitle" name="Title" height="10">
        <text name="T" x="0" y="0" w="100" h="8">[title] [comp."comp_title"]</text>
        <text name="Pic" x="100" y="0" w="50" h="8" printIf="[pichead] = '1'">有表頭</text>
      </band>
      <band type="masterData" name="Doc" height="8" dataset="m">
        <text name="No" x="0" y="0" w="40" h="5">[stock_no]</text>
      </band>
      <band type="detailData" name="Line" height="6" dataset="d" link="stock_no=stock_no">
        <text name="Item" x="10" y="0" w="40" h="5">[item_no] x [item_q]</text>
      </band>
      <band type="dataFooter" name="DocEnd" height="6" level="2">
        <text name="Sub" x="10" y="0" w="40" h="5">小計 [Sum([item_q])]</text>
      </band>
    </report>)";
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    // The detail rows are out of order. The link picks S1's P1 and P3 in table order, and S3 has
    // no rows, so no subtotal follows it.
    rep.addSource(QStringLiteral("m"), table({"stock_no"}, {{"S1"}, {"S2"}, {"S3"}}));
    rep.addSource(QStringLiteral("d"),
                  table({"stock_no", "item_no", "item_q"}, {{"S2", "P2", 5}, {"S1", "P1", 2}, {"S1", "P3", 1}}));
    auto comp = table({"comp_title"}, {{"甲公司"}, {"乙公司"}});
    // No band walks comp, so its fields are read from the current row, 1 here, which is 乙公司.
    comp->setCurrentRow(1); // the company row the window stands on
    rep.addSource(QStringLiteral("comp"), comp);
    QStringList asked;
    // Names that are neither fields nor set variables go to this handler. It records every name
    // asked for and answers title and pichead.
    rep.setVariableHandler([&](const QString &name) -> QVariant {
        asked.append(name);
        if (name == QLatin1String("title"))
            return QStringLiteral("銷貨單");
        if (name == QLatin1String("pichead"))
            return QStringLiteral("0");
        return {};
    });
    // pichead answers "0", so the printIf of "Pic" fails and "有表頭" is not on the page.
    ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
    ASSERT_EQ(rep.pageCount(), 1);
    EXPECT_EQ(texts(rep.document().pages[0]),
              (QStringList{"銷貨單 乙公司", "S1", "P1 x 2", "P3 x 1", "小計 3", "S2", "P2 x 5", "小計 5", "S3"}));
    EXPECT_TRUE(asked.contains(QStringLiteral("pichead")));

    // A value set with setVariable is used ahead of the handler's answer, so pichead is now "1"
    // and the title band shows "有表頭".
    rep.setVariable(QStringLiteral("pichead"), QStringLiteral("1")); // fixed values come first
    ASSERT_TRUE(rep.prepare());
    EXPECT_TRUE(texts(rep.document().pages[0], QStringLiteral("Title")).contains(QStringLiteral("有表頭")));
}

TEST(ReportEngine, PagesBreakWhereTheBandNoLongerFits)
{
    const char *xml = R"(<report>
      <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
      <band type="pageHeader" name="H" height="12"><text x="0" y="0" w="50" h="5">head</text></band>
      <band type="columnHeader" name="C" height="5"><text x="0" y="0" w="50" h="5">品號</text></band>
      <band type="pageFooter" name="F" height="10"><text x="0" y="0" w="50" h="5">[Page#]/[TotalPages#]</text></band>
      <band type="masterData" name="D" height="5" dataset="rows"><text x="0" y="0" w="50" h="5">[n]</text></band>
    </report>)";
    // 277 mm - 12 - 5 - 10 = 250 mm: 50 rows of 5 mm per page.
    QList<QVariantList> rows;
    // 120 rows at 50 per page make 3 pages holding 50, 50 and 20 rows.
    for (int i = 1; i <= 120; ++i)
        rows.append(QVariantList{i});
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    rep.addSource(QStringLiteral("rows"), table({"n"}, rows));
    ASSERT_TRUE(rep.prepare());
    ASSERT_EQ(rep.pageCount(), 3);
    const int perPage[] = {50, 50, 20};
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const QStringList d = texts(rep.document().pages[p], QStringLiteral("D"));
        EXPECT_EQ(d.size(), perPage[p]);
        EXPECT_EQ(d.first(), QString::number(p * 50 + 1));
        // The column header repeats on every page, and the footer reads p/3 on each.
        EXPECT_EQ(texts(rep.document().pages[p], QStringLiteral("C")), QStringList{"品號"});
        EXPECT_EQ(texts(rep.document().pages[p], QStringLiteral("F")), QStringList{QStringLiteral("%1/3").arg(p + 1)});
    }
    // The page footer sits at the bottom margin.
    EXPECT_DOUBLE_EQ(rep.document().pages[0].bands.last().rect.top(), 297.0 - 10 - 10);
}

TEST(ReportEngine, CardsSideBySide)
{
    // Cards 40 mm high in four columns over 210 - 5 - 5 = 200 mm of width, so each card is 50 mm
    // wide.
    const char *xml = R"(<report>
      <page width="210" height="297" left="5" top="5" right="5" bottom="5"/>
      <band type="masterData" name="Card" height="40" dataset="items" columns="4">
        <text name="N" x="2" y="30" w="40" h="5">[item_no]</text>
      </band>
    </report>)";
    QList<QVariantList> rows;
    for (int i = 0; i < 30; ++i)
        rows.append(QVariantList{QStringLiteral("P%1").arg(i, 2, 10, QChar(u'0'))});
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    rep.addSource(QStringLiteral("items"), table({"item_no"}, rows));
    ASSERT_TRUE(rep.prepare());
    // 287 mm holds 7 rows of cards: 28 on the first page, 2 on the second.
    ASSERT_EQ(rep.pageCount(), 2);
    const auto &bands = rep.document().pages[0].bands;
    // 28 bands = 7 rows of 4 cards. bands[4] starts the second row back at the left margin, 5 + 40
    // = 45 mm down. An item's own x of 2 is added to its card's left edge: 5 + 50 + 2.
    ASSERT_EQ(bands.size(), 28);
    EXPECT_DOUBLE_EQ(bands[1].rect.left(), 5 + 50.0); // 200 mm / 4 columns
    EXPECT_DOUBLE_EQ(bands[1].rect.top(), bands[0].rect.top());
    EXPECT_DOUBLE_EQ(bands[4].rect.left(), 5.0);
    EXPECT_DOUBLE_EQ(bands[4].rect.top(), 45.0);
    EXPECT_DOUBLE_EQ(bands[5].items[0].rect.left(), 5 + 50.0 + 2);
}

TEST(ReportEngine, StretchingTextGrowsItsBand)
{
    // The band and its memo both stretch, and the memo wraps at 30 mm. The short text keeps the 6
    // mm height, while 60 characters wrap into many lines and the band grows with them.
    const char *xml = R"(<report>
      <page width="100" height="200" left="0" top="0" right="0" bottom="0"/>
      <band type="masterData" name="D" height="6" dataset="t" stretch="1">
        <text name="Memo" x="0" y="0" w="30" h="6" wrap="1" stretch="1" size="10">[memo]</text>
      </band>
    </report>)";
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    rep.addSource(QStringLiteral("t"), table({"memo"}, {{"短"}, {QString(60, u'長')}}));
    ASSERT_TRUE(rep.prepare());
    const auto &bands = rep.document().pages[0].bands;
    ASSERT_EQ(bands.size(), 2);
    EXPECT_DOUBLE_EQ(bands[0].rect.height(), 6.0);
    EXPECT_GT(bands[1].rect.height(), 20.0); // about 9 lines of 3.5 mm
    // The stretched item is as tall as its grown band, so the text box fills the band.
    EXPECT_DOUBLE_EQ(bands[1].items[0].rect.height(), bands[1].rect.height());
}

TEST(ReportEngine, GroupHeaderStartsNewPageAndNestedGroupsCloseInnerFirst)
{
    // G1 starts a new page for each cat, so B goes to page 2. G2 changes when cat + brand changes.
    // Footers close inner first, so b= comes before c=.
    const char *xml = R"(<report>
      <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
      <band type="groupHeader" name="G1" height="5" condition="[cat]" newPage="1"><text x="0" y="0" w="50" h="5">[cat]</text></band>
      <band type="groupHeader" name="G2" height="5" condition="[cat] + [brand]"><text x="0" y="0" w="50" h="5">-[brand]</text></band>
      <band type="masterData" name="D" height="5" dataset="t"><text x="0" y="0" w="50" h="5">[item]</text></band>
      <band type="groupFooter" name="F2" height="5"><text x="0" y="0" w="50" h="5">b=[Sum([q])]</text></band>
      <band type="groupFooter" name="F1" height="5"><text x="0" y="0" w="50" h="5">c=[Sum([q])]</text></band>
    </report>)";
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    rep.addSource(QStringLiteral("t"),
                  table({"cat", "brand", "item", "q"},
                        {{"A", "x", "1", 1}, {"A", "x", "2", 2}, {"A", "y", "3", 4}, {"B", "y", "4", 8}}));
    ASSERT_TRUE(rep.prepare());
    ASSERT_EQ(rep.pageCount(), 2);
    // A/x sums to 1 + 2 = 3, A/y to 4, and all of A to 7, while B has only 8.
    EXPECT_EQ(texts(rep.document().pages[0]), (QStringList{"A", "-x", "1", "2", "b=3", "-y", "3", "b=4", "c=7"}));
    EXPECT_EQ(texts(rep.document().pages[1]), (QStringList{"B", "-y", "4", "b=8", "c=8"}));
}

TEST(ReportEngine, FailuresKeepWhatWasThere)
{
    QTemporaryDir dir;
    qrep::Report rep;
    rep.setLayout(reptest::layout(kVoucherLayout));
    // A failed loadLayout sets lastError and keeps the layout already set, still named "fincno".
    EXPECT_FALSE(rep.loadLayout(dir.filePath(QStringLiteral("missing.frf"))));
    EXPECT_FALSE(rep.lastError().isEmpty());
    EXPECT_EQ(rep.layout().name, QStringLiteral("fincno"));

    const QString bad = dir.filePath(QStringLiteral("bad.frf"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The height "x" is not a number, so this file is refused as well, and the old layout stays.
    f.write("<report><band type=\"masterData\" height=\"x\"></report>");
    f.close();
    EXPECT_FALSE(rep.loadLayout(bad));
    EXPECT_EQ(rep.layout().name, QStringLiteral("fincno"));

    // A source the window did not give prints nothing, without a fault.
    ASSERT_TRUE(rep.prepare());
    // The layout's source v was never added, so prepare still succeeds and lays out a single page.
    EXPECT_EQ(rep.pageCount(), 1);

    qrep::Layout broken = reptest::layout(kVoucherLayout);
    // bands[2] is GroupHeader1 and its objects[0] is "No". The unclosed bracket makes prepare fail
    // with the object's name in the message.
    broken.bands[2].objects[0].text = QStringLiteral("[v.\"finm_no\"");
    rep.setLayout(broken);
    EXPECT_FALSE(rep.prepare());
    EXPECT_TRUE(rep.lastError().contains(QStringLiteral("No")));

    // A forged layout with 10,000 nested brackets is a layout error.
    broken = reptest::layout(kVoucherLayout);
    // 10,000 nested parentheses must end in a layout error that names the object and the nesting
    // limit, not in a failure of the expression parser.
    broken.bands[2].objects[0].text = QStringLiteral("[") + QStringLiteral("(").repeated(10000) + QStringLiteral("1")
                                      + QStringLiteral(")").repeated(10000) + u']';
    rep.setLayout(broken);
    EXPECT_FALSE(rep.prepare());
    EXPECT_TRUE(rep.lastError().contains(QStringLiteral("物件 No: 運算式的括號或函數層次過深")))
        << rep.lastError().toStdString();
}

TEST(ReportEngine, LetterheadReadsTheCurrentCompany)
{
    qrep::Report rep;
    // letterheadLayout is a built-in layout whose page is 60 by 10, and it prints the source's
    // current row: 乙公司, not the first row.
    rep.setLayout(qrep::letterheadLayout());
    auto comp = table({"comp_title", "comp_add", "comp_tel", "comp_fax"},
                      {{"甲", "台北", "1", "2"}, {"乙公司", "台中市西區", "04-1234", "04-5678"}});
    comp->setCurrentRow(1);
    rep.addSource(QStringLiteral("frxDBDataset1"), comp);
    ASSERT_TRUE(rep.prepare());
    ASSERT_EQ(rep.pageCount(), 1);
    EXPECT_EQ(rep.document().pages[0].size, QSizeF(60, 10));
    EXPECT_EQ(texts(rep.document().pages[0]), (QStringList{"乙公司", "台中市西區", "TEL:04-1234 / FAX:04-5678"}));
}

} // namespace

namespace {

TEST(ReportEngine, PageBandsAndRepeatedHeaders)
{
    // Page 1 (no page header): title, group, 6 rows; the group header is
    // printed again on page 2 above its footer; the summary no longer fits
    // on page 3 and goes to page 4.
    const char *xml = R"(<report>
      <page width="100" height="80" left="0" top="0" right="0" bottom="0"/>
      <band type="reportTitle" name="T" height="10"><text x="0" y="0" w="50" h="5">title</text></band>
      <band type="pageHeader" name="H" height="10" printOnFirstPage="0"><text x="0" y="0" w="50" h="5">head [Page#]</text></band>
      <band type="groupHeader" name="G" height="10" condition="[g]" repeat="1"><text x="0" y="0" w="50" h="5">group [g]</text></band>
      <band type="masterData" name="D" height="10" dataset="t"><text x="0" y="0" w="50" h="5">[n]</text></band>
      <band type="groupFooter" name="GF" height="10" newPageAfter="1"><text x="0" y="0" w="50" h="5">end [g]</text></band>
      <band type="reportSummary" name="S" height="30"><text x="0" y="0" w="50" h="5">sum [Sum([n])]</text></band>
    </report>)";
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    // Page 1 is exactly full: title 10 + group 10 + six rows of 10 = 80 mm, so row 7's group B
    // starts after A closes on page 2.
    rep.addSource(QStringLiteral("t"),
                  table({"g", "n"}, {{"A", 1}, {"A", 2}, {"A", 3}, {"A", 4}, {"A", 5}, {"A", 6}, {"B", 7}}));
    ASSERT_TRUE(rep.prepare());
    ASSERT_EQ(rep.pageCount(), 4);
    const auto &pages = rep.document().pages;
    EXPECT_EQ(texts(pages[0]), (QStringList{"title", "group A", "1", "2", "3", "4", "5", "6"}));
    // The page header has printOnFirstPage off, so it first appears as "head 2". repeat="1" prints
    // A's group header again above its footer.
    EXPECT_EQ(texts(pages[1]), (QStringList{"head 2", "group A", "end A"}));
    // newPageAfter on the footer: B starts a page; its header is not repeated after its footer.
    EXPECT_EQ(texts(pages[2]), (QStringList{"head 3", "group B", "7", "end B"}));
    // The summary adds 1 + 2 + … + 7 = 28 and prints under its own page header on page 4.
    EXPECT_EQ(texts(pages[3]), (QStringList{"head 4", "sum 28"}));

    // A title that keeps a page to itself.
    qrep::Layout l = reptest::layout(xml);
    // newPageAfter on the title leaves page 1 with the title alone, so every later page moves one
    // on, making 5 pages in all.
    l.findBand(QStringLiteral("T"))->newPageAfter = true;
    rep.setLayout(l);
    ASSERT_TRUE(rep.prepare());
    ASSERT_EQ(rep.pageCount(), 5);
    EXPECT_EQ(texts(rep.document().pages[0]), QStringList{"title"});
    EXPECT_EQ(texts(rep.document().pages[1]).first(), QStringLiteral("head 2"));
}

TEST(ReportEngine, EmptySourcesAndBandsWithoutData)
{
    const char *xml = R"(<report>
      <page width="100" height="80" left="0" top="0" right="0" bottom="0"/>
      <band type="dataHeader" name="DH" height="5"><text x="0" y="0" w="50" h="5">header</text></band>
      <band type="masterData" name="D" height="5" dataset="t"><text x="0" y="0" w="50" h="5" hideZeros="1">[n]</text></band>
      <band type="dataFooter" name="DF" height="5"><text x="0" y="0" w="50" h="5">n=[Count()] avg=[Avg([n])] max=[Max([n])]</text></band>
      <band type="masterData" name="Once" height="5"><text x="0" y="0" w="50" h="5">once</text></band>
    </report>)";
    struct Case {
        const char *name;
        QList<QVariantList> rows;
        QStringList expected;
    };
    const Case cases[] = {
        {"empty", {}, {"once"}},
        {"rows", {{2}, {0}, {4}, {9}}, {"header", "2", "", "4", "9", "n=4 avg=3.75 max=9", "once"}}, // 0 hidden
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qrep::Report rep;
        rep.setLayout(reptest::layout(xml));
        rep.addSource(QStringLiteral("t"), table({"n"}, c.rows));
        ASSERT_TRUE(rep.prepare());
        EXPECT_EQ(texts(rep.document().pages[0]), c.expected);
    }
}

} // namespace

namespace {

TEST(ReportEngine, GroupHeaderMovesOnWithItsFirstRow)
{
    // 50 mm of body: A's header and 3 rows take 40 mm; B's header would fit
    // the last 10 mm but its first row would not, so both go to page 2.
    const char *xml = R"(<report>
      <page width="100" height="50" left="0" top="0" right="0" bottom="0"/>
      <band type="groupHeader" name="G" height="10" condition="[g]"><text x="0" y="0" w="50" h="5">[g]</text></band>
      <band type="masterData" name="D" height="10" dataset="t"><text x="0" y="0" w="50" h="5">[n]</text></band>
    </report>)";
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    rep.addSource(QStringLiteral("t"), table({"g", "n"}, {{"A", 1}, {"A", 2}, {"A", 3}, {"B", 4}}));
    ASSERT_TRUE(rep.prepare());
    // The body is 50 mm: A's header plus 3 rows fill 40 mm, and B's header moves to page 2
    // together with row 4.
    ASSERT_EQ(rep.pageCount(), 2);
    EXPECT_EQ(texts(rep.document().pages[0]), (QStringList{"A", "1", "2", "3"}));
    EXPECT_EQ(texts(rep.document().pages[1]), (QStringList{"B", "4"}));
}

} // namespace

namespace {

TEST(ReportEngine, TotalsAheadOfTheirRowsComeFromAFirstPass)
{
    qrep::Layout l = reptest::layout(kVoucherLayout);
    qrep::ReportObject ahead;
    ahead.name = QStringLiteral("Ahead");
    ahead.rect = QRectF(60, 0, 60, 5);
    // Sum and Count are placed in the group header, ahead of the rows they total, so they must
    // show each voucher's full figures, not running ones.
    ahead.text = QStringLiteral("合計 [Sum([amount])] / [Count()] 筆");
    l.findBand(QStringLiteral("GroupHeader1"))->objects.append(ahead);
    // Known whether the layout asks for two passes or not: the engine sees
    // the totals printed ahead of their rows.
    for (const bool doublePass : {false, true}) {
        SCOPED_TRACE(doublePass);
        l.doublePass = doublePass;
        qrep::Report rep;
        rep.setLayout(l);
        rep.addSource(QStringLiteral("v"), vouchers());
        ASSERT_TRUE(rep.prepare());
        QStringList got;
        for (const QString &t : allTexts(rep.document(), QStringLiteral("GroupHeader1")))
            if (t.startsWith(QStringLiteral("合計")))
                got.append(t);
        // The header's totals carry no format, so they print plainly as 2800 and 1000.5, unlike
        // the formatted footer.
        EXPECT_EQ(got, (QStringList{"合計 2800 / 7 筆", "合計 1000.5 / 2 筆", "合計 7.25 / 1 筆"}));
        // Footers and running totals are the same either way.
        EXPECT_EQ(allTexts(rep.document(), QStringLiteral("GroupFooter1")),
                  (QStringList{"2,800.00", "7", "1,000.50", "2", "7.25", "1"}));
    }
}

} // namespace

namespace {

/// A master whose scrolling moves a one-row lookup, as a window's
/// scroll handler re-reads the warehouse or product of the current line.
class ScrollingMaster : public qrep::TableSource {
public:
    using TableSource::TableSource;
    // Set after construction; moveTo dereferences it without a check, so it must be set before the
    // report runs.
    std::shared_ptr<qrep::TableSource> lookup;
    // Overrides the source's move hook so that each row the engine moves to moves the lookup to
    // the same row index.
    void moveTo(int row) override { lookup->setCurrentRow(row); }
};

TEST(ReportEngine, SourcesNotWalkedAreReadWhereTheyStand)
{
    const char *xml = R"(<report>
      <page width="100" height="100" left="0" top="0" right="0" bottom="0"/>
      <band type="masterData" name="D" height="5" dataset="lines">
        <text x="0" y="0" w="50" h="5">[item_no] [store."store_name"]</text>
      </band>
    </report>)";
    // Built through the inherited TableSource constructor from its column list, with rows added
    // one at a time.
    auto lines = std::make_shared<ScrollingMaster>(QStringList{"item_no"});
    lines->addRow({QStringLiteral("P1")});
    lines->addRow({QStringLiteral("P2")});
    lines->lookup = table({"store_name"}, {{"總倉"}, {"門市"}});
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    rep.addSource(QStringLiteral("lines"), lines);
    rep.addSource(QStringLiteral("store"), lines->lookup);
    ASSERT_TRUE(rep.prepare());
    // store is not walked by any band, so each line reads the row the master's move left it on: P1
    // with row 0 (總倉), P2 with row 1 (門市).
    EXPECT_EQ(texts(rep.document().pages[0]), (QStringList{"P1 總倉", "P2 門市"}));
}

} // namespace

namespace {

TEST(ReportEngine, EachDocumentKnowsItsPages)
{
    // Documents as master rows with their lines below; the first has lines
    // enough for two pages. Headers and footers speak of the document on
    // their page, and a document may number its own pages.
    const char *xml = R"(<report>
      <page width="100" height="50" left="0" top="0" right="0" bottom="0"/>
      <band type="pageHeader" name="H" height="5"><text x="0" y="0" w="50" h="5">[m."stock_no"]</text></band>
      <band type="pageFooter" name="F" height="5"><text x="0" y="0" w="50" h="5">[m."stock_no"] [Page#] / [TotalPages#]</text></band>
      <band type="groupHeader" name="G" height="0" condition="[m.&quot;stock_no&quot;]"/>
      <band type="masterData" name="Doc" height="10" dataset="m">
        <text x="0" y="0" w="40" h="5">[stock_no]</text>
      </band>
      <band type="detailData" name="Line" height="10" dataset="d" link="stock_no=stock_no">
        <text x="10" y="0" w="40" h="5">[item_no]</text>
      </band>
    </report>)";
    // Three ways to set each document apart: newPage on the master band, resetPageNumbers on the
    // master band, or resetPageNumbers on a zero-height group keyed on the master's stock_no.
    enum Break { NewPage, NumbersOnMaster, NumbersOnGroup };
    struct Case {
        const char *name;
        Break how;
        QStringList footers;
    };
    const Case cases[] = {
        {"a new page for each", NewPage, {"S1 1 / 4", "S1 2 / 4", "S2 3 / 4", "S3 4 / 4"}},
        {"numbered on the master band", NumbersOnMaster, {"S1 1 / 2", "S1 2 / 2", "S2 1 / 1", "S3 1 / 1"}},
        {"numbered on a group over it", NumbersOnGroup, {"S1 1 / 2", "S1 2 / 2", "S2 1 / 1", "S3 1 / 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qrep::Layout l = reptest::layout(xml);
        qrep::Band &doc = *l.findBand(QStringLiteral("Doc"));
        doc.newPage = c.how == NewPage;
        doc.resetPageNumbers = c.how == NumbersOnMaster;
        l.findBand(QStringLiteral("G"))->resetPageNumbers = c.how == NumbersOnGroup;
        if (c.how == NewPage)
            l.bands.removeAt(2); // a group band before it would stay behind on the page before
        qrep::Report rep;
        rep.setLayout(l);
        rep.addSource(QStringLiteral("M"), table({"stock_no"}, {{"S1"}, {"S2"}, {"S3"}}));
        rep.addSource(QStringLiteral("d"),
                      table({"stock_no", "item_no"},
                            {{"S1", "a"}, {"S1", "b"}, {"S1", "c"}, {"S1", "d"}, {"S2", "e"}, {"S3", "f"}}));
        ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
        ASSERT_EQ(rep.pageCount(), 4);
        // The body is 50 - 5 - 5 = 40 mm, and S1's band plus four 10 mm lines need 50 mm, so S1
        // takes pages 0 and 1. pagesOf lists a master row's 0-based pages, and they are the same
        // in all three cases.
        EXPECT_EQ(rep.document().pagesOf(QStringLiteral("m"), 0), (QList<int>{0, 1}));
        EXPECT_EQ(rep.document().pagesOf(QStringLiteral("m"), 1), QList<int>{2});
        EXPECT_EQ(rep.document().pagesOf(QStringLiteral("m"), 2), QList<int>{3});
        // The page header reads the master row on its page, so S1 heads both of its pages.
        EXPECT_EQ(allTexts(rep.document(), QStringLiteral("H")), (QStringList{"S1", "S1", "S2", "S3"}));
        EXPECT_EQ(allTexts(rep.document(), QStringLiteral("F")), c.footers);
    }
}

} // namespace

namespace {

// Amounts take the display format the printing window answers ("sfor1"),
// and stay numbers for the spreadsheet.
TEST(ReportEngine, FormatFromAVariable)
{
    const char *xml = R"(<report>
      <page width="100" height="100" left="0" top="0" right="0" bottom="0"/>
      <band type="masterData" name="D" height="5" dataset="t">
        <text x="0" y="0" w="50" h="5" format="[sfor1]" hideZeros="1">[amt]</text>
      </band>
    </report>)";
    struct Case {
        const char *mask;
        QStringList texts;
    };
    const Case cases[] = {
        {"#,##0.00", {"1,234.50", "", "-7.00"}},
        {"#,##0", {"1,235", "", "-7"}},
        {"", {"1234.5", "", "-7"}}, // no mask answered: the plain number
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        qrep::Report rep;
        rep.setLayout(reptest::layout(xml));
        rep.addSource(QStringLiteral("t"), table({"amt"}, {{1234.5}, {0.0}, {-7.0}}));
        rep.setVariableHandler([&](const QString &name) {
            return name == QLatin1String("sfor1") ? QVariant(QString::fromLatin1(c.mask)) : QVariant();
        });
        ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
        EXPECT_EQ(texts(rep.document().pages[0]), c.texts);
        // The first item keeps the resolved mask and the unformatted 1234.5, so the number is
        // still available alongside its printed text.
        const qrep::RenderItem &first = rep.document().pages[0].bands[0].items[0];
        EXPECT_EQ(first.format, QString::fromLatin1(c.mask));
        EXPECT_DOUBLE_EQ(first.value.toDouble(), 1234.5);
    }
}

} // namespace
