// A 1,000-page report of 50,000 rows to PDF: 50 rows of 5 mm a page.
#include "platform/report/report.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const char *kLayout = R"(<report name="bench">
  <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
  <band type="pageHeader" name="H" height="12">
    <text x="0" y="0" w="190" h="7" size="12" style="b" align="center">銷貨明細表</text>
  </band>
  <band type="columnHeader" name="C" height="5">
    <text x="0" y="0" w="30" h="5" frame="b">單號</text>
    <text x="30" y="0" w="30" h="5" frame="b">日期</text>
    <text x="60" y="0" w="70" h="5" frame="b">品名</text>
    <text x="130" y="0" w="25" h="5" frame="b" align="right">數量</text>
    <text x="155" y="0" w="35" h="5" frame="b" align="right">金額</text>
  </band>
  <band type="masterData" name="D" height="5" dataset="rows">
    <text x="0" y="0" w="30" h="5" size="9">[stock_no]</text>
    <text x="30" y="0" w="30" h="5" size="9">[stock_date]</text>
    <text x="60" y="0" w="70" h="5" size="9">[item_name]</text>
    <text x="130" y="0" w="25" h="5" size="9" align="right" format="#,##0">[qty]</text>
    <text x="155" y="0" w="35" h="5" size="9" align="right" format="#,##0.00">[amount]</text>
  </band>
  <band type="pageFooter" name="F" height="10">
    <text x="0" y="2" w="100" h="5" size="8">小計 [FormatFloat('#,##0.00', Sum([amount]))]</text>
    <text x="100" y="2" w="90" h="5" size="8" align="right">第 [Page#] 頁 / 共 [TotalPages#] 頁</text>
  </band>
</report>)";

std::shared_ptr<qrep::TableSource> rows()
{
    auto t = std::make_shared<qrep::TableSource>(QStringList{"stock_no", "stock_date", "item_name", "qty", "amount"});
    for (int i = 0; i < 50000; ++i)
        t->addRow({QStringLiteral("D113%1").arg(i, 7, 10, QChar(u'0')),
                   QStringLiteral("2024/05/%1").arg(i % 28 + 1, 2, 10, QChar(u'0')),
                   QStringLiteral("不鏽鋼螺絲 M%1 x %2").arg(i % 12 + 3).arg(i % 50 + 10), double(i % 97 + 1),
                   (i % 97 + 1) * 12.75});
    return t;
}

void BM_Prepare(benchmark::State &state)
{
    qrep::Report rep;
    qrep::Layout l;
    l.fromXml(kLayout);
    rep.setLayout(l);
    rep.addSource(QStringLiteral("rows"), rows());
    for (auto _ : state) {
        rep.prepare();
        benchmark::DoNotOptimize(rep.pageCount());
    }
    state.counters["pages"] = rep.pageCount();
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrepareAndPdf(benchmark::State &state)
{
    QTemporaryDir dir;
    qrep::Report rep;
    qrep::Layout l;
    l.fromXml(kLayout);
    rep.setLayout(l);
    rep.addSource(QStringLiteral("rows"), rows());
    const QString path = dir.filePath(QStringLiteral("bench.pdf"));
    for (auto _ : state) {
        rep.prepare();
        rep.exportPdf(path);
    }
    state.counters["pages"] = rep.pageCount();
    state.counters["MB"] = QFileInfo(path).size() / 1e6;
}
BENCHMARK(BM_PrepareAndPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
