#pragma once

// A report as data: its filters, columns, layout and exports, and the run
// that reads rows and totals from a connection and the filter values with
// no widget. ReportWindow lays the filter panel out from a definition, runs
// it, shows the rows and prints or exports them; a test runs `run` alone.
//
//   ReportDefinition d;
//   d.name = "stocklist"; d.caption = "庫存異動"; d.title = "庫存異動查詢"; d.layout = "list1";
//   d.filters = {{FilterRole::CodeFrom, "產品編號", "itemno1"}, ...};
//   d.columns = {{"stock_date", "單據日期", 80}, ...};
//   d.run = [](qdb::Connection &db, const ReportInput &in, qdb::Dataset &rows) { ... };

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "common/documentfilter.h"
#include "common/result.h"
#include "platform/db/dataset.h"

class QWidget;

namespace quelt {

struct ReportInput;

/// What a filter control stands for. Dates, product codes, warehouse and
/// location fill the run's DocumentFilter; every control's text also goes
/// to ReportInput::texts under its variable.
enum class FilterRole {
    DateFrom,   ///< masked date box with "日曆"; DocumentFilter::dateFrom
    DateTo,     ///< DocumentFilter::dateTo
    Month,      ///< masked month box "yyyy/mm"; only in texts
    CodeFrom,   ///< product number with "瀏覽"; the pick fills this and the CodeTo box
    CodeTo,     ///< product number with "瀏覽"
    Warehouse,  ///< editable box of the company's warehouses
    Location,   ///< storage location `stock_area`
    Text,       ///< a plain box, only in texts
    Number,     ///< a box that takes digits, "-" and "."; only in texts
    Check,      ///< a check box; "1" or "" in texts
    Choice,     ///< a fixed list (ReportFilter::choices); only in texts
    Options,    ///< radio buttons of ReportFilter::choices, the first chosen; the chosen one in texts
    Listed,     ///< an editable box listing the first column of ReportFilter::listSql, then `choices`; only in texts
    PickedFrom, ///< a code with "瀏覽" through ReportFilter::picker; the pick fills the next PickedTo too
    PickedTo,   ///< a code with "瀏覽" through ReportFilter::picker; only in texts
};

/// Picks a code for a PickedFrom/PickedTo box: the chosen code, or nothing
/// when the user left (then the box keeps its text). `panel` holds the
/// filters as they stand (a party picker reads the side from it).
using CodePicker = std::function<std::optional<QString>(QWidget *owner, const ReportInput &panel)>;

struct ReportFilter {
    ReportFilter(FilterRole r, const QString &text, const QString &name) : role(r), label(text), variable(name) {}
    /// Starts with today's date, ticked, the first entry of a list, or the
    /// login's warehouse.
    ReportFilter &startSet()
    {
        initially = true;
        return *this;
    }
    ReportFilter &applyAlways()
    {
        alwaysApplied = true;
        return *this;
    }
    ReportFilter &withNote(const QString &text)
    {
        note = text;
        return *this;
    }
    /// Dates: start with the first day of the current month.
    ReportFilter &startMonthStart()
    {
        initially = firstOfMonth = true;
        return *this;
    }
    /// Dates: a blank box reads as `date` and shows it after a run that
    /// was not refused.
    ReportFilter &withFloor(const QString &date)
    {
        floorDate = date;
        return *this;
    }
    /// Dates: a day chosen in this box's calendar also goes to the box of
    /// `other` (a from-date setting the to-date).
    ReportFilter &fillsToo(const QString &other)
    {
        alsoFills = other;
        return *this;
    }
    ReportFilter &withMask(const QString &editMask)
    {
        mask = editMask;
        return *this;
    }
    ReportFilter &listing(const QString &sql)
    {
        listSql = sql;
        return *this;
    }
    ReportFilter &pickedWith(CodePicker codePicker)
    {
        picker = std::move(codePicker);
        return *this;
    }
    /// Choice: a change closes the last run's rows and takes "列印", the
    /// exports and "調閱單據" away until the next "查詢".
    ReportFilter &changeClearsResult()
    {
        clearsResult = true;
        return *this;
    }

    FilterRole role;
    QString label;    ///< "產品編號"
    QString variable; ///< the name of its value and of its report variable ("itemno1", "date1")
    /// Dates: start with today's date (else blank). Check boxes: start ticked.
    /// Warehouse: starts at the login's warehouse (else blank).
    bool initially = false;
    /// Dates: applied even when blank (the blank mask text enters the
    /// comparison and selects nothing as an upper bound); otherwise a blank
    /// date sets no bound.
    bool alwaysApplied = false;
    QString note;              ///< a red note beside the control
    QStringList choices;       ///< Choice: the list, the first chosen; Listed: entries after the select's
    QString mask;              ///< dates: another edit mask ("!999/99/99;1;_" for register dates)
    bool firstOfMonth = false; ///< dates started with `initially`: the month's first day
    QString floorDate;         ///< dates: what a blank box reads as ("1900/01/01"); empty: none
    QString alsoFills;         ///< dates: the box a calendar choice also fills
    /// Listed: a select bound to the company (one `?`; none: every
    /// company's rows); `initially` chooses
    /// the first entry, else the box starts empty.
    QString listSql;
    CodePicker picker;         ///< PickedFrom/PickedTo
    bool clearsResult = false; ///< Choice: see changeClearsResult()
};

/// The filter values of one run, read from the panel or made by a test.
struct ReportInput {
    DocumentFilter filter;         ///< dates (blank: open, unless always applied), codes, warehouse, location
    QHash<QString, QString> texts; ///< each control's text as shown (blank masks included), by variable
    /// Each date and month box's bound by variable: empty when blank (unless
    /// always applied), its floor date when it has one.
    QHash<QString, QString> dates;

    QString text(const QString &variable) const { return texts.value(variable); }
    QString date(const QString &variable) const { return dates.value(variable); }
    bool checked(const QString &variable) const { return !texts.value(variable).isEmpty(); }
};

/// How a column's numbers show in the grid.
enum class ColumnType { Text, Quantity, Price, Amount };

struct ReportColumn {
    ReportColumn(const QString &name, const QString &caption, int pixels, ColumnType kind = ColumnType::Text)
        : field(name), title(caption), width(pixels), type(kind)
    {}
    ReportColumn &asCost()
    {
        cost = true;
        return *this;
    }
    ReportColumn &hidden()
    {
        shown = false;
        return *this;
    }
    /// A cost field shown and exported whatever the cost right (a report
    /// made to show costs).
    ReportColumn &evenWithoutCostRight()
    {
        costRightIgnored = true;
        return *this;
    }
    /// The grid shows the whole column in the display format (`cuery_for2`)
    /// of the current row's currency, the field `currencyField` names.
    ReportColumn &inCurrencyOf(const QString &currencyField)
    {
        currency = currencyField;
        return *this;
    }

    QString field;
    QString title;
    int width = 80;
    ColumnType type = ColumnType::Text;
    /// A cost: hidden without the cost right and left out of the exports
    /// (it is the last exported position).
    bool cost = false;
    bool shown = true;             ///< false: kept in the rows (and exports), not shown
    bool costRightIgnored = false; ///< a cost field shown without the cost right
    QString currency;              ///< the row's currency field whose display format the column takes; empty: none
};

/// What a run hands back besides the rows it opened. On a refusal `error`
/// holds the message and the rows were not touched; on a database error
/// the rows may be closed.
struct ReportResult {
    QHash<QString, double> totals; ///< by name, for the window's total boxes
    QStringList hiddenFields;      ///< columns this run hides (colour and size without the check)
    /// What the layout reads besides the grid's rows and the company row,
    /// by source name ("frDBDataSet2"): read only when printing.
    struct PrintSource {
        QString name, sql;
        QVariantList values;
        /// Fields of the grid's rows, separated by ";": the source is read
        /// again whenever the current row's values of them change (as the
        /// layout walks the rows), those values bound to the statement's
        /// last `?`s in order, so the source holds the rows of the current
        /// one (its party, its document's lines); empty: read once.
        QString keptOn = {};
        /// With `keptOn`: the source's own fields holding those values, in
        /// the same order and separated by ";". The source is then read once
        /// (its statement without the kept `?`s, ordered by these fields)
        /// and shows at each row only the rows of that row's values, so a
        /// print of many rows costs one read (qrep::KeyedRows).
        QString keys = {};
        /// With `keys`: the name of another keyed source of the run. This
        /// source then shows one row for each key that one holds: its own
        /// row of the key, or else the key and `missing` in its other fields
        /// (an opening of 0 beside lines without an earlier balance).
        QString rowPerKeyOf = {};
        QVariant missing = {};
        /// With `keys` and no `keptOn`: the name of another source read
        /// once, whose band this source's band stands under. Each time that
        /// band moves to a row, this source shows the rows of that row's
        /// values of `keys` (a product's lines under the product).
        QString detailOf = {};
        /// Called on each row read (its values in the statement's order)
        /// before it is shown, for values the program computes alike on
        /// both engines (amounts rounded halves to even). Without `keys`
        /// the source is then read once and shows all its rows.
        std::function<void(QVariantList &row)> eachRow = {};

        /// Read once into memory (qrep::KeyedRows) rather than opened as a dataset.
        bool readOnce() const { return !keys.isEmpty() || eachRow; }
    };
    std::vector<PrintSource> printSources;
    /// Column titles this run gives in place of the definition's, by field
    /// (the supplier wording); the grid and the exports show them.
    QHash<QString, QString> titles;
    /// Report variables this run answers besides the filters' (by name, in
    /// any case): a title made of the filters, an opening balance.
    QHash<QString, QVariant> variables;
    /// The layout this run prints and the title opens in place of the
    /// definition's (a layout per kind); empty: the definition's.
    QString layout;
    QString error;
    bool refused = false; ///< a filter was refused (a message, not a database error)
    /// A refusal about one filter (its variable): told in a plain message
    /// box and the focus put on that filter.
    QString refusedFilter;

    bool ok() const { return error.isEmpty(); }
    static ReportResult failed(const QString &message, bool refusal = false)
    {
        ReportResult r;
        r.error = message;
        r.refused = refusal;
        return r;
    }
    static ReportResult missing(const QString &message, const QString &variable)
    {
        ReportResult r = failed(message, true);
        r.refusedFilter = variable;
        return r;
    }
};

struct ReportDefinition {
    ReportDefinition() = default;
    ReportDefinition(const QString &windowName, const QString &windowCaption, const QString &titleText,
                     const QString &layoutName = QString())
        : name(windowName), caption(windowCaption), title(titleText), layout(layoutName)
    {}

    QString name;    ///< registered window Name, "stocklist"
    QString caption; ///< window caption, "庫存異動"
    QString title;   ///< title label, "庫存異動查詢"
    QString layout;  ///< rep/<layout>.frf in the program folder; empty: nothing to print
    QList<ReportFilter> filters;
    QList<ReportColumn> columns;
    QString rowsSource = QStringLiteral("frDBDataSet1");    ///< the grid's rows in the layout; empty: not given
    QString companySource = QStringLiteral("frDBDataSet9"); ///< the company row (letterhead); empty: not given
    int exportedColumns = 0; ///< the first N grid positions (hidden ones included); 0: no exports
    QString textColumns;     ///< workbook columns stored as text, "E:F"
    QString workbookName = QStringLiteral("匯出檔案.xls");
    QString csvName = QStringLiteral("outfile.csv"); ///< empty: no comma-separated export
    /// A column the run or the definition hides keeps its place in the
    /// workbook, empty, and is left out of the comma-separated file
    /// (otherwise both export its values).
    bool hiddenColumnsBlank = false;
    /// "轉 EXCEL" writes the layout's pages to `workbookName` in place of
    /// the exported columns.
    bool workbookFromLayout = false;
    bool askToPrint = true; ///< "是否要列印?" after a run
    /// "列印" is offered before the first run (the layout without rows).
    bool printFromStart = false;
    /// A run that found no row takes "列印" away (the question is still
    /// asked, and Yes previews the layout without rows).
    bool printNeedsRows = false;
    /// The title's background ($BBGGRR); 0: the system's title colour.
    unsigned titleColor = 0;
    /// Grid fields that name a listed document's kind and number: "調閱單據"
    /// and a double click open it in its editor.
    QString documentKindField, documentNumberField;
    /// The kinds "調閱單據" opens (empty: every kind with an editor).
    QStringList documentKinds;
    /// An open editor of the kind is brought forward unchanged, instead of
    /// asking whether to replace its document.
    bool documentKeepsOpenEditor = false;
    /// The editor (registered Name and program code) every listed kind
    /// opens in, handed the kind; empty: each kind's own editor.
    QString documentEditorName, documentEditorCode;
    /// The editor (registered Name, program code) of a listed kind, in
    /// place of the kind table's: kinds whose editor the table does not name.
    QHash<QString, std::pair<QString, QString>> documentEditors;
    /// Opens `rows` (shown in the grid and exported) and fills the scratch
    /// rows the layout reads.
    std::function<ReportResult(qdb::Connection &, const ReportInput &, qdb::Dataset &rows)> run;
    /// Writes again, before each print, what the layout reads besides the
    /// rows (this login's scratch rows), from the panel as it stands; a
    /// refusal stops the print. Empty: nothing.
    std::function<Result(qdb::Connection &, const ReportInput &)> beforePrint;
};

} // namespace quelt
