/*
 * Builds the income, cost and expense analyses from one table of kinds. accountAnalysisDefinition
 * turns an AnalysisKind into a ReportDefinition whose run closure calls runAnalysis. runAnalysis
 * sums debits and credits from finpos per account for the kind's classes, turns each sum into a
 * signed amount and shows the rows in the window's dataset. Each registrar maps a Name to
 * analysisWindow, which finds the kind by its word. The window adds the chart type and pre-run
 * fallbacks for the layout's values.
 */
#include "ledger/accountanalysisreport.h"

#include <QComboBox>

#include <algorithm>
#include <memory>
#include <tuple>

#include "common/globals.h"
#include "ledger/monthlyposting.h"
#include "platform/db/connection.h"
#include "reports/reportrunner.h"
#include "shell/windowregistry.h"

namespace quelt {
namespace {

// Classes 6 and 8 belong to both the cost and the expense kinds, so their accounts appear in both.
// byWord hands out pointers into this array, which lasts for the whole program.
const AnalysisKind Kinds[] = {
    {QStringLiteral("收入分析"), QStringLiteral("flist8F"), {QStringLiteral("4"), QStringLiteral("7")}, true},
    {QStringLiteral("成本分析"),
     QStringLiteral("flist9F"),
     {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("8")},
     false},
    {QStringLiteral("費用分析"), QStringLiteral("flist10F"), {QStringLiteral("6"), QStringLiteral("8")}, false},
};

const QString Bars = QStringLiteral("柱狀圖");
const QString Line = QStringLiteral("折線圖");

ReportResult runAnalysis(const AnalysisKind &kind, qdb::Connection &db, const ReportInput &in, qdb::Dataset &shown,
                         bool &oldRowsRemoved)
{
    // One placeholder per class, so income with two classes gives "in (?, ?)".
    QString sql = QStringLiteral("select finp_acc, finp_accN, sum(finp_dec), sum(finp_cre) from finpos "
                                 "where comp = ? and finp_acct1 in (%1)")
                      .arg(QStringList(kind.classes.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    // Values follow the SQL's order: company, the classes, the range added by addRange, then the
    // department.
    QVariantList values{main_comp};
    for (const QString &c : kind.classes)
        values << c;
    addRange(sql, values, QStringLiteral("finp_dat"), in.date(QStringLiteral("cda")), in.date(QStringLiteral("cdb")));
    if (const QString department = in.text(QStringLiteral("dep")).trimmed(); !department.isEmpty()) {
        sql += QStringLiteral(" and finp_dep = ?");
        values << department;
    }
    sql += QStringLiteral(" group by finp_acc, finp_accN order by finp_acc, finp_accN");
    bool ok = false;
    const std::vector<QVariantList> sums = db.rows(sql, values, &ok, qdb::Prepare::ForValues);
    if (!ok)
        return ReportResult::failed(db.lastError());

    // Every listed account takes the kind's sign; the chart's flags play no part.
    double total = 0;
    std::vector<QStringList> rows;
    for (const QVariantList &r : sums) {
        const double debit = r.value(2).toDouble(), credit = r.value(3).toDouble();
        // Debit 100 and credit 250 give 150 for income and -150 for cost or expense.
        const double amount = kind.creditSide ? credit - debit : debit - credit;
        total += amount;
        // The same amount fills P03 and F01, matching the four column names passed to showRows.
        rows.push_back(
            {scratchText(r.value(0)), scratchText(r.value(1)), postedNumberText(amount), postedNumberText(amount)});
    }

    // The rows live in the window only; the key's old scratch rows go. No
    // run writes any, so once gone they stay gone: later runs skip the
    // delete and its round trip to a server.
    if (!oldRowsRemoved) {
        // Only rows keyed by "report1" and this kind's word are cleared; a failed clear ends the
        // run before anything is shown.
        if (!ScratchRows(db, QStringLiteral("report1"), kind.word).clear())
            return ReportResult::failed(db.lastError());
        oldRowsRemoved = true;
    }
    // Re-sorted by the account and name text; the stable sort leaves equal pairs in query order.
    std::stable_sort(rows.begin(), rows.end(), [](const QStringList &a, const QStringList &b) {
        return std::tie(a[0], a[1]) < std::tie(b[0], b[1]);
    });
    showRows(shown, {QStringLiteral("P01"), QStringLiteral("P02"), QStringLiteral("P03"), QStringLiteral("F01")}, rows);

    ReportResult result;
    result.totals.insert(QStringLiteral("tol_acc"), total);
    result.variables.insert(QStringLiteral("title"), kind.word);
    // totals keeps the real sum, while the layout's variable becomes 1 when the sum is 0.
    result.variables.insert(QStringLiteral("tol_acc"), total == 0 ? 1.0 : total); // the shares divide by it
    return result;
}

/// The window of the kind named `word`.
QWidget *analysisWindow(const char *word, QWidget *owner)
{
    // Dereferenced without a check; the three registrars below pass only words that are in Kinds.
    return new AccountAnalysisReport(*AnalysisKind::byWord(QString::fromUtf8(word)), owner);
}

const WindowRegistrar income("flist8F", [](QWidget *owner) { return analysisWindow("收入分析", owner); });
const WindowRegistrar cost("flist9F", [](QWidget *owner) { return analysisWindow("成本分析", owner); });
const WindowRegistrar expense("flist10F", [](QWidget *owner) { return analysisWindow("費用分析", owner); });

} // namespace

// A linear search that returns the first kind with the word.
const AnalysisKind *AnalysisKind::byWord(const QString &word)
{
    for (const AnalysisKind &k : Kinds)
        if (k.word == word)
            return &k;
    return nullptr;
}

ReportDefinition accountAnalysisDefinition(const AnalysisKind &kind)
{
    const QString caption = kind.word + QStringLiteral("表");
    // All three kinds share the flist8 layout; the caption is the word plus "表".
    ReportDefinition d(kind.name, caption, caption, QStringLiteral("flist8"));
    ReportFilter chart(FilterRole::Choice, QStringLiteral("圖表類型"), QStringLiteral("chart"));
    chart.choices = {Bars, Line};
    d.filters = {
        ReportFilter(FilterRole::Month, QStringLiteral("期間"), QStringLiteral("cda")),
        ReportFilter(FilterRole::Month, QStringLiteral("到"), QStringLiteral("cdb")),
        ReportFilter(FilterRole::Listed, QStringLiteral("部門"), QStringLiteral("dep"))
            .listing(QStringLiteral("select finp_dep from finpos where comp = ? and finp_dep <> '' group by finp_dep "
                                    "order by finp_dep")),
        chart,
        ReportFilter(FilterRole::Check, QStringLiteral("列印圖表"), QStringLiteral("pgrapic")),
    };
    d.columns = {
        {QStringLiteral("P01"), QStringLiteral("會計科目"), 90},
        {QStringLiteral("P02"), QStringLiteral("科目名稱"), 160},
        {QStringLiteral("F01"), QStringLiteral("金額"), 120, ColumnType::Amount},
    };
    d.exportedColumns = 3;
    d.textColumns = QStringLiteral("B:C");
    d.printNeedsRows = true;
    d.titleColor = kSkyBlueTitle;
    // Shared by the copies of the definition a window keeps.
    auto oldRowsRemoved = std::make_shared<bool>(false);
    // kind is captured by value, and the flag through a shared pointer, so every copy of the
    // definition sees one removal.
    d.run = [kind, oldRowsRemoved](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) {
        return runAnalysis(kind, db, in, rows, *oldRowsRemoved);
    };
    return d;
}

} // namespace quelt

AccountAnalysisReport::AccountAnalysisReport(const quelt::AnalysisKind &kind, QWidget *owner)
    : ReportWindow(quelt::accountAnalysisDefinition(kind), owner), m_word(kind.word)
{
    // Another department runs the analysis at once.
    if (auto *department = qobject_cast<QComboBox *>(filterControl(QStringLiteral("dep"))))
        connect(department, &QComboBox::currentTextChanged, this, [this] { query(); });
}

QVariant AccountAnalysisReport::reportValue(const QString &name) const
{
    const QString key = name.toLower();
    // Keys are compared in lower case; chtyp is answered before the base class, so the chart box
    // always decides it: Line gives "s1", anything else "s0".
    if (key == QLatin1String("chtyp"))
        return filterText(QStringLiteral("chart")) == quelt::Line ? QStringLiteral("s1") : QStringLiteral("s0");
    // Values from the base class win; the title and tol_acc fallbacks apply only when it has none.
    QVariant value = ReportWindow::reportValue(name);
    if (value.isValid())
        return value;
    // The designer opened before a run.
    if (key == QLatin1String("title"))
        return m_word;
    if (key == QLatin1String("tol_acc"))
        return 1.0;
    return value;
}
