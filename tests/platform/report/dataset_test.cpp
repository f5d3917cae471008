#include "reporttest.h"

#include "platform/db/dataset.h"

namespace {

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
    master.field(1).setDisplayFormat(QStringLiteral("#,##0.00"));   // shown through it
    addRow(master, {QStringLiteral("S1"), 1500.0});
    addRow(master, {QStringLiteral("S2"), 20.0});

    qdb::Dataset lines;
    lines.defineField(QStringLiteral("stock_no"), qdb::FieldType::String, 20);
    lines.defineField(QStringLiteral("item_no"), qdb::FieldType::String, 20);
    lines.createDataset();
    addRow(lines, {QStringLiteral("S1"), QStringLiteral("P1")});
    addRow(lines, {QStringLiteral("S2"), QStringLiteral("P2")});
    addRow(lines, {QStringLiteral("S1"), QStringLiteral("P3")});
    master.afterScroll = [&](qdb::Dataset &m) {
        const QString no = m.fieldByName(QStringLiteral("stock_no")).asString();
        lines.setFilterFunction([no](const qdb::Dataset &d) {
            return d.fieldByName(QStringLiteral("stock_no")).asString() == no;
        });
        lines.setFiltered(true);
    };
    master.setRecNo(2);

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
