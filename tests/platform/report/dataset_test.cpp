/*
 * Feeds qdb::Dataset objects to the report engine as named sources. In the first test, an
 * in-memory master and detail pair is linked only through the master's afterScroll filter. In the
 * second, the shipped company layout prints over a row of the company table, once for each
 * database engine. Both tests check the printed texts and check that prepare() leaves the dataset
 * on the record it stood on before.
 */
#include "reporttest.h"

#include "platform/db/dataset.h"
#include "support/testdb.h"

namespace {

// Appends one record with values set by field position and posts it. An ASSERT inside this void
// helper returns only from the helper, so the calling test carries on after a failure here.
void addRow(qdb::Dataset &ds, const QVariantList &values)
{
    ASSERT_TRUE(ds.append());
    for (int i = 0; i < values.size(); ++i)
        ds.field(i).setValue(values[i]);
    ASSERT_TRUE(ds.post());
}

// A window's datasets as sources: the detail rows follow the master through
// the master's scroll handler, as on screen, and the positions come back.
TEST(ReportDatasets, MasterDetailThroughScrollingAndPositionKept)
{
    qdb::Dataset master;
    master.defineField(QStringLiteral("stock_no"), qdb::FieldType::String, 20);
    master.defineField(QStringLiteral("stock_total"), qdb::FieldType::Float);
    master.createDataset();
    // The field's display format is what the report prints: 1500 comes out as "1,500.00" and 20 as
    // "20.00".
    master.field(1).setDisplayFormat(QStringLiteral("#,##0.00")); // shown through it
    addRow(master, {QStringLiteral("S1"), 1500.0});
    addRow(master, {QStringLiteral("S2"), 20.0});

    qdb::Dataset lines;
    lines.defineField(QStringLiteral("stock_no"), qdb::FieldType::String, 20);
    lines.defineField(QStringLiteral("item_no"), qdb::FieldType::String, 20);
    lines.createDataset();
    addRow(lines, {QStringLiteral("S1"), QStringLiteral("P1")});
    addRow(lines, {QStringLiteral("S2"), QStringLiteral("P2")});
    addRow(lines, {QStringLiteral("S1"), QStringLiteral("P3")});
    // Each time the master moves, the detail is filtered to the master's stock_no. Because the
    // report walks the master, this handler runs once per master row, and S1 prints P1 and P3
    // while S2 prints P2.
    master.afterScroll = [&](qdb::Dataset &m) {
        const QString no = m.fieldByName(QStringLiteral("stock_no")).asString();
        lines.setFilterFunction(
            [no](const qdb::Dataset &d) { return d.fieldByName(QStringLiteral("stock_no")).asString() == no; });
        lines.setFiltered(true);
    };
    // The master is moved to record 2 before prepare, so the final check can show the report puts
    // it back there.
    master.setRecNo(2);

    // [STOCK_NO] finds stock_no regardless of case. The dataset names in the layout are the names
    // passed to addDataset, not field or table names.
    const char *xml = R"(<report>
      <page width="210" height="297"/>
      <band type="masterData" name="M" height="6" dataset="frDBDataSet1">
        <text x="0" y="0" w="40" h="5">[STOCK_NO]</text>
        <text x="40" y="0" w="40" h="5">[frDBDataSet1."stock_total"]</text>
      </band>
      <band type="detailData" name="L" height="6" dataset="frDBDataSet2">
        <text x="10" y="0" w="40" h="5">[item_no]</text>
      </band>
    </report>)";
    qrep::Report rep;
    rep.setLayout(reptest::layout(xml));
    rep.addDataset(QStringLiteral("frDBDataSet1"), &master);
    rep.addDataset(QStringLiteral("frDBDataSet2"), &lines);
    ASSERT_TRUE(rep.prepare()) << rep.lastError().toStdString();
    EXPECT_EQ(reptest::texts(rep.document().pages[0]),
              (QStringList{"S1", "1,500.00", "P1", "P3", "S2", "20.00", "P2"}));
    EXPECT_EQ(master.recNo(), 2);
}

} // namespace

namespace {

// Runs once for each database engine that QUELT_INSTANTIATE_ENGINES instantiates, with the engine
// as the test parameter.
class ReportDatabase : public ::testing::TestWithParam<qdb::Engine> {};
QUELT_INSTANTIATE_ENGINES(ReportDatabase);

// The letterhead from the company table, as the company settings window
// prints it: the shipped layout over the company row it stands on.
TEST_P(ReportDatabase, LetterheadFromTheCompanyRow)
{
    qtest::TestDatabase db(GetParam());
    qdb::Connection &c = db.connection();
    // The title contains an apostrophe and is bound as a parameter; it must reach the printed page
    // unchanged.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into company (comp_name, comp_title, comp_add, comp_tel, comp_fax) "
                                      "values (?, ?, ?, ?, ?)"),
                       {QStringLiteral("乙"), QStringLiteral("乙商行 O'Neil"), QStringLiteral("台中市"),
                        QStringLiteral("04-1"), QStringLiteral("04-2")}))
        << c.lastError().toStdString();
    qdb::Dataset company(&c);
    company.setSql(QStringLiteral("select * from company order by comp_name"));
    ASSERT_TRUE(company.open()) << company.lastError().toStdString();
    // locate moves the dataset onto the inserted row, and recNo is saved so the end of the test
    // can check that prepare returns to it.
    ASSERT_TRUE(company.locate(QStringLiteral("comp_name"), {QStringLiteral("乙")}));
    const int at = company.recNo();

    qrep::Report rep;
    ASSERT_TRUE(rep.loadLayout(QStringLiteral(QUELT_SOURCE_DIR "/rep/comp.fr3")));
    rep.addDataset(QStringLiteral("frxDBDataset1"), &company);
    ASSERT_TRUE(rep.prepare());
    // Only the current company row is printed: its title, its address, and the phone and fax
    // joined into one line.
    EXPECT_EQ(reptest::texts(rep.document().pages[0]), (QStringList{"乙商行 O'Neil", "台中市", "TEL:04-1 / FAX:04-2"}));
    EXPECT_EQ(company.recNo(), at);
}

} // namespace
