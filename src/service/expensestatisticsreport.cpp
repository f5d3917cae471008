/*
 * Defines the "serlist4" report and its window. statisticsDefinition supplies the filters, the
 * columns, the settings for opening documents, and a run function that builds a parameterised
 * query over `social`, reopens the rows and sums their totals. The window fills the category and
 * nature filter boxes from the `catlog` code lists. After each result it shows the run's "total"
 * in a read-only box added to the action row.
 */
#include "service/expensestatisticsreport.h"

#include <QComboBox>
#include <QLabel>

#include "common/globals.h"
#include "reports/reportrunner.h"
#include "service/entertainmentexpenses.h"
#include "service/marketinglists.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(ExpenseStatisticsReport, "serlist4");

namespace quelt::expense {

ReportDefinition statisticsDefinition()
{
    ReportDefinition d(QStringLiteral("serlist4"), QStringLiteral("應酬支出統計"), QStringLiteral("應酬支出統計"),
                       QStringLiteral("slist4"));
    d.filters = {ReportFilter(FilterRole::DateFrom, QStringLiteral("期間從"), QStringLiteral("date1"))
                     .fillsToo(QStringLiteral("date2")),
                 ReportFilter(FilterRole::DateTo, QStringLiteral("到"), QStringLiteral("date2")),
                 ReportFilter(FilterRole::Listed, QStringLiteral("業務"), QStringLiteral("user"))
                     .listing(QStringLiteral("select user_name from account where comp = ? order by user_no")),
                 // Filled by the window from every company's code lists.
                 ReportFilter(FilterRole::Listed, QStringLiteral("應酬類別"), QStringLiteral("soc_type1")),
                 ReportFilter(FilterRole::Listed, QStringLiteral("應酬性質"), QStringLiteral("soc_type2"))};
    d.columns = {{QStringLiteral("soc_date"), QStringLiteral("日期"), 80},
                 {QStringLiteral("soc_user"), QStringLiteral("負責業務"), 80},
                 {QStringLiteral("soc_name"), QStringLiteral("對象名稱"), 160},
                 {QStringLiteral("soc_att"), QStringLiteral("聯絡人"), 80},
                 {QStringLiteral("soc_type1"), QStringLiteral("應酬類別"), 90},
                 {QStringLiteral("soc_type2"), QStringLiteral("應酬性質"), 90},
                 {QStringLiteral("soc_total"), QStringLiteral("總金額"), 90, ColumnType::Amount},
                 ReportColumn(QStringLiteral("soc_no"), QStringLiteral("單號"), 100).hidden(),
                 ReportColumn(QStringLiteral("stock_type"), QStringLiteral("單別"), 40).hidden()};
    // The count 7 covers soc_date through soc_total, which leaves out the two hidden columns.
    d.exportedColumns = 7;
    d.textColumns = QStringLiteral("M:N");
    d.askToPrint = false;
    // The hidden stock_type and soc_no columns tell "調閱單據" which record to open in the "social"
    // editor (C05).
    d.documentKindField = QStringLiteral("stock_type");
    d.documentNumberField = QStringLiteral("soc_no");
    d.documentEditorName = QStringLiteral("social");
    d.documentEditorCode = QStringLiteral("C05");
    d.documentKeepsOpenEditor = true;
    d.run = [](qdb::Connection &, const ReportInput &in, qdb::Dataset &rows) {
        // The kind word only names what "調閱單據" opens.
        QString sql = QStringLiteral("select soc_date, soc_user, soc_name, soc_att, soc_type1, soc_type2, soc_total,"
                                     " soc_no, '應酬' as stock_type from social where comp = ?");
        // The values follow the placeholders in order: main_comp for `comp = ?`, then whatever
        // each add call appends beside its condition.
        QVariantList values{main_comp};
        addRange(sql, values, QStringLiteral("soc_date"), in.date(QStringLiteral("date1")),
                 in.date(QStringLiteral("date2")));
        addEqual(sql, values, QStringLiteral("soc_type1"), in.text(QStringLiteral("soc_type1")));
        addEqual(sql, values, QStringLiteral("soc_type2"), in.text(QStringLiteral("soc_type2")));
        addEqual(sql, values, QStringLiteral("soc_user"), in.text(QStringLiteral("user")));
        // A failed reopen ends the run with the data layer's message and no totals.
        if (const Result opened = reopen(rows, sql + QStringLiteral(" order by soc_no"), values); !opened)
            return ReportResult::failed(opened.message());
        ReportResult result;
        // The same figure goes to the window's totals as a double, read back by resultShown, and
        // to the layout's variables as text; a total of 12345 gives 12345.0 and "12345".
        const qint64 total = listTotal(rows);
        result.totals.insert(QStringLiteral("total"), double(total));
        result.variables.insert(QStringLiteral("total"), QString::number(total));
        return result;
    };
    return d;
}

} // namespace quelt::expense

ExpenseStatisticsReport::ExpenseStatisticsReport(QWidget *owner)
    : ReportWindow(quelt::expense::statisticsDefinition(), owner)
{
    // Each filter variable is paired with its catlog kind: soc_type1 takes the "soc1" names and
    // soc_type2 the "soc2" names.
    for (const auto &[variable, kind] : {std::pair{"soc_type1", "soc1"}, std::pair{"soc_type2", "soc2"}}) {
        if (auto *box = qobject_cast<QComboBox *>(filterControl(QLatin1String(variable)))) {
            box->addItems(quelt::categoryNames(mainDb(), QLatin1String(kind)));
            // With no index and empty text, the window opens with no category or nature chosen.
            box->setCurrentIndex(-1);
            box->setCurrentText(QString());
        }
    }
    m_total = new QLineEdit(QStringLiteral("0"), client());
    m_total->setObjectName(QStringLiteral("totalEdit"));
    m_total->setReadOnly(true);
    actionRow()->addWidget(new QLabel(QStringLiteral("總金額"), client()));
    actionRow()->addWidget(m_total);
}

void ExpenseStatisticsReport::resultShown()
{
    // The stored double is cast back to a whole number, so the total shows without decimals.
    m_total->setText(QString::number(qint64(result().totals.value(QStringLiteral("total")))));
}
