/*
 * Builds a report screen from a quelt::ReportDefinition: a title label, a panel of filter controls
 * placed four to a row, action buttons, and a striped grid bound to the result dataset m_rows.
 * Filter widgets are kept by variable name in m_controls. filterText and setFilterText read and
 * write them whatever their widget kind, and input() gathers them into the ReportInput that the
 * definition's run receives. query goes through runQuery, which passes a successful result to
 * showResult; that sets each column's visibility, title, alignment and format, then binds the
 * grid. Printing and the designer go through prepareReport, which registers rows, keyed and opened
 * print sources and the company row with m_report; the keepers it installs follow the current row
 * through followCurrentRow. Export and document buttons are enabled by updateActions according to
 * m_ran, which forgetResult clears.
 */
#include "reports/reportwindow.h"

#include <algorithm>
#include <tuple>

#include <QFileInfo>
#include <QDir>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/printoutput.h"
#include "master/documenteditors.h"
#include "master/listexport.h"
#include "master/productpicker.h"
#include "platform/report/keyedrows.h"
#include "platform/sys/clock.h"
#include "platform/ui/mask.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "platform/ui/waitcursor.h"
#include "reports/reportrunner.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/outputfile.h"
#include "shell/titleclick.h"

using quelt::FilterRole;

namespace {

// Used by date and month filters whose definition gives no mask of its own.
const QString DateMask = QStringLiteral("!9999/99/00;1;_");
const QString MonthMask = QStringLiteral("!9999/99;1;_");
// Filter number `at` goes to grid row at / 4 and column at % 4; for example the sixth filter (at =
// 5) sits at row 1, column 1.
constexpr int FiltersPerRow = 4;

// The grid's format of a column's numbers: a quantity shows one or two
// decimals when the company's pattern keeps them.
QString displayFormatOf(quelt::ColumnType type)
{
    // An empty string means "leave the field's format alone": showResult skips such columns.
    switch (type) {
    case quelt::ColumnType::Quantity:
        // Only the one- and two-decimal patterns map to a format; any other quantity pattern gives
        // an empty string.
        if (main_qty_fmt == QLatin1String("%.1f"))
            return QStringLiteral("0.0");
        if (main_qty_fmt == QLatin1String("%.2f"))
            return QStringLiteral("0.00");
        return {};
    case quelt::ColumnType::Price:
        return main_price_mask;
    case quelt::ColumnType::Amount:
        return main_amt_mask;
    case quelt::ColumnType::Text:
        break;
    }
    return {};
}

// An editable box listing the first column of `sql`, bound to the company
// when it has a `?`.
void fillList(QComboBox *box, const QString &sql)
{
    // The box stays editable even when filled, so a value outside the list can still be typed.
    box->setEditable(true);
    // With no select, only the filter's fixed choices, added by the caller after this, fill the
    // box.
    if (sql.isEmpty())
        return; // the window fills it
    // A select without `?` lists every company's rows.
    for (const QVariantList &row : mainDb().rows(sql, sql.contains(u'?') ? QVariantList{main_comp} : QVariantList()))
        box->addItem(row.value(0).toString());
}

// Every role listed here gets a qui::MaskEdit in buildFilters; input() and showFloorDates rely on
// that when they cast the control.
bool isDate(FilterRole role)
{
    return role == FilterRole::DateFrom || role == FilterRole::DateTo || role == FilterRole::Month;
}

// A text column holds numbers when every value read is one ("1,250",
// "-3.5") and its title does not name a code: codes of digits ("1101001",
// "00123") stay left like other codes.
bool holdsNumbers(const qdb::Dataset &rows, const quelt::ReportColumn &column)
{
    // Takes an optional minus, digits with commas, an optional decimal part and an optional
    // trailing percent; "12.5%" matches, "1.2.3" does not.
    static const QRegularExpression number(QStringLiteral("^-?[0-9][0-9,]*(\\.[0-9]+)?%?$"));
    static const QStringList codeWords = {QStringLiteral("編號"), QStringLiteral("號碼"), QStringLiteral("單號"),
                                          QStringLiteral("科目"), QStringLiteral("代號"), QStringLiteral("序"),
                                          QStringLiteral("統編"), QStringLiteral("電話"), QStringLiteral("郵遞"),
                                          QStringLiteral("批號"), QStringLiteral("帳號"), QStringLiteral("日期")};
    // The title test comes first, so a code column reads no rows at all.
    if (std::any_of(codeWords.begin(), codeWords.end(), [&](const QString &w) { return column.title.contains(w); }))
        return false;
    // Only the first 200 records are sampled (valueAt counts from 1), so a non-number after them
    // does not change the answer.
    constexpr int sampled = 200;
    bool any = false;
    for (int r = 1; r <= std::min(rows.recordCount(), sampled); ++r) {
        const QString value = rows.valueAt(r, column.field).toString().trimmed();
        if (value.isEmpty())
            continue;
        // A leading zero followed by a digit marks a code; "0.5" still passes because its second
        // character is the point.
        if (!number.match(value).hasMatch() || (value.size() > 1 && value.startsWith(u'0') && value.at(1).isDigit()))
            return false;
        any = true;
    }
    // A sample of nothing but blanks gives false, so an empty column stays left-aligned.
    return any;
}

// A file name of the definition's own ("發票明細.xls") names the export; the
// generic one gives way to the report's title.
QString exportPathOf(const QString &title, const QString &fileName, const QString &generic)
{
    // When the definition still carries the generic name passed in, the report's title is handed
    // along to name the file.
    return fileName == generic ? quelt::exportFilePath(title, fileName) : quelt::exportFilePath(fileName);
}

} // namespace

// m_rows is owned here through a unique_ptr and, like the company row m_company, reads from the
// main database.
ReportWindow::ReportWindow(quelt::ReportDefinition definition, QWidget *owner)
    : RecordWindow(owner), m_definition(std::move(definition)), m_rows(std::make_unique<qdb::Dataset>(&mainDb())),
      m_company(&mainDb())
{
    // The dataset takes the print source's name when there is one, so layouts and the dataset
    // agree on it.
    m_rows->setName(m_definition.rowsSource.isEmpty() ? QStringLiteral("rows") : m_definition.rowsSource);
    setObjectName(m_definition.name);
    setWindowTitle(m_definition.caption);
    m_title = new QLabel(m_definition.title, client());
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(qui::mingFont(20));
    // A zero titleColor falls back to the application-wide title colour.
    qui::setBackground(m_title, m_definition.titleColor ? m_definition.titleColor : main_title_color);
    // Clicking the title opens the layout designer.
    quelt::runOnTitleClick(m_title, [this] { openDesigner(); });

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    buildFilters(layout);

    m_actionRow = new QHBoxLayout;
    m_queryButton = new QPushButton(QStringLiteral("查詢"), client());
    m_queryButton->setObjectName(QStringLiteral("queryButton"));
    m_actionRow->addWidget(m_queryButton);
    connect(m_queryButton, &QPushButton::clicked, this, [this] { query(); });
    // Export buttons exist only when the definition exports columns, and the CSV button also needs
    // csvName; buttons not built stay null, which updateActions checks.
    if (m_definition.exportedColumns > 0) {
        m_workbookButton = new QPushButton(QStringLiteral("轉 EXCEL"), client());
        m_workbookButton->setObjectName(QStringLiteral("workbookButton"));
        m_actionRow->addWidget(m_workbookButton);
        connect(m_workbookButton, &QPushButton::clicked, this, [this] { exportWorkbook(); });
        if (!m_definition.csvName.isEmpty()) {
            m_csvButton = new QPushButton(QStringLiteral("轉 CSV"), client());
            m_csvButton->setObjectName(QStringLiteral("csvButton"));
            m_actionRow->addWidget(m_csvButton);
            connect(m_csvButton, &QPushButton::clicked, this, [this] { exportCsv(); });
        }
    }
    // Opening documents needs a number field; the same action is also bound to a double-click on
    // the grid below.
    if (!m_definition.documentNumberField.isEmpty()) {
        m_openDocumentButton = new QPushButton(QStringLiteral("調閱單據"), client());
        m_openDocumentButton->setObjectName(QStringLiteral("openDocumentButton"));
        m_actionRow->addWidget(m_openDocumentButton);
        connect(m_openDocumentButton, &QPushButton::clicked, this, [this] { openDocument(); });
    }
    m_actionRow->addStretch(1);
    layout->addLayout(m_actionRow);

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    std::vector<qui::GridColumn> columns;
    for (const quelt::ReportColumn &c : m_definition.columns) {
        qui::GridColumn column(c.field, c.title, c.width);
        // hiddenFields are only known after a run, so this first visibility looks at cost rights
        // and `shown` only; showResult recomputes it.
        column.visible = !costHidden(c) && c.shown;
        columns.push_back(column);
    }
    // Grid columns keep the definition's order, so showResult addresses grid()->column(c) by the
    // same index c.
    grid()->setColumns(std::move(columns));
    if (m_openDocumentButton)
        grid()->onDoubleClicked = [this] { openDocument(); };
    layout->addWidget(m_list, 1);

    // Each move of the current row drives followCurrentRow; the destructor removes this callback.
    m_rows->afterScroll = [this](qdb::Dataset &) { followCurrentRow(); };

    m_company.setName(QStringLiteral("company"));
    // The company name parameter is bound later, in prepareReport, just before the row is opened.
    m_company.setSql(QStringLiteral("select * from company where comp_name = ?"));

    // A report searches, saves and reviews nothing.
    for (QWidget *unused : std::initializer_list<QWidget *>{toolbar()->searchEdit(), toolbar()->searchButton(),
                                                            toolbar()->reloadButton()})
        unused->setEnabled(false);
    // This class's own version: a subclass is not built yet, and one that
    // overrides it runs its own once it has set itself up.
    ReportWindow::updateActions();
}

ReportWindow::~ReportWindow()
{
    // The scroll callback and the grid's dataset pointer are dropped first, so neither refers to
    // m_rows or to this window while members are destroyed.
    m_rows->afterScroll = nullptr;
    grid()->setDataset(nullptr);
}

void ReportWindow::buildFilters(QVBoxLayout *layout)
{
    auto *panel = new QGridLayout;
    // A single calendar serves every date filter; each button rebinds onDateChosen to its own edit
    // when clicked.
    m_calendar = new qui::MonthCalendar(client());
    m_calendar->hide();
    const QString today = qsys::dateText(qsys::today());
    int at = 0;
    for (const quelt::ReportFilter &f : m_definition.filters) {
        auto *cell = new QHBoxLayout;
        // A check box carries its own label, so checks get no separate label and no entry in
        // m_labels.
        if (f.role != FilterRole::Check) {
            auto *label = new QLabel(f.label, client());
            m_labels.insert(f.variable, label);
            cell->addWidget(label);
        }
        QWidget *control = nullptr;
        switch (f.role) {
        case FilterRole::DateFrom:
        case FilterRole::DateTo:
        case FilterRole::Month: {
            const bool month = f.role == FilterRole::Month;
            // The filter's own mask wins; otherwise month filters take MonthMask and the other
            // dates take DateMask.
            auto *edit = new qui::MaskEdit(!f.mask.isEmpty() ? f.mask : month ? MonthMask : DateMask, client());
            edit->setMaxLength(10);
            // Initial text comes from today's date text: a month keeps its first seven characters,
            // and a first-of-month date keeps the first eight characters and appends "01".
            if (f.initially)
                edit->setMaskedText(month            ? today.left(7)
                                    : f.firstOfMonth ? today.left(8) + QStringLiteral("01")
                                                     : today);
            auto *button = new QPushButton(QStringLiteral("日曆"), client());
            m_calendarButtons.insert(f.variable, button);
            // Copied so the lambda does not refer to the loop variable f.
            const QString alsoFills = f.alsoFills;
            connect(button, &QPushButton::clicked, this, [this, edit, button, month, alsoFills] {
                // Binding at click time means a chosen date always goes to the box whose button
                // opened the calendar.
                m_calendar->onDateChosen = [this, edit, month, alsoFills](const QDate &, const QString &text) {
                    const QString chosen = month ? text.left(7) : calendarText(text);
                    edit->setMaskedText(chosen);
                    // alsoFills copies the same chosen text into another filter, through
                    // setFilterText.
                    if (!alsoFills.isEmpty())
                        setFilterText(alsoFills, chosen);
                };
                // A month box holds only year and month, so "/01" is appended to give a full day
                // that the yyyy/MM/dd format can parse.
                const QString shown =
                    month ? edit->maskedText() + QStringLiteral("/01") : calendarDate(edit->maskedText());
                m_calendar->showBeside(button, QDate::fromString(shown, QStringLiteral("yyyy/MM/dd")));
            });
            control = edit;
            cell->addWidget(edit);
            cell->addWidget(button);
            break;
        }
        case FilterRole::CodeFrom:
        case FilterRole::CodeTo:
        case FilterRole::PickedFrom:
        case FilterRole::PickedTo: {
            auto *edit = new QLineEdit(client());
            auto *button = new QPushButton(QStringLiteral("瀏覽"), client());
            m_browseButtons.insert(f.variable, button);
            // Code pairs use the product picker; Picked pairs call the filter's own picker, with
            // the filter copied into the lambda.
            if (f.role == FilterRole::CodeFrom || f.role == FilterRole::CodeTo) {
                const QString variable = f.variable;
                connect(button, &QPushButton::clicked, this, [this, variable] { chooseProduct(variable); });
            } else {
                connect(button, &QPushButton::clicked, this, [this, f] { chooseCode(f); });
            }
            control = edit;
            cell->addWidget(edit);
            cell->addWidget(button);
            break;
        }
        case FilterRole::Options: {
            auto *box = new QWidget(client());
            auto *row = new QHBoxLayout(box);
            row->setContentsMargins(0, 0, 0, 0);
            auto *group = new QButtonGroup(box);
            for (const QString &choice : f.choices) {
                auto *option = new QRadioButton(choice, box);
                // Checked before it joins the group, so only the first choice starts checked: the
                // group is empty at that point only for the first button.
                option->setChecked(group->buttons().isEmpty());
                group->addButton(option);
                row->addWidget(option);
            }
            control = box;
            cell->addWidget(box);
            break;
        }
        case FilterRole::Listed: {
            auto *box = new QComboBox(client());
            // Rows from the select come first, and the fixed choices follow them.
            fillList(box, f.listSql);
            box->addItems(f.choices);
            // Without `initially` there is no current item and the text is cleared, so the box
            // starts blank.
            box->setCurrentIndex(f.initially ? 0 : -1);
            if (!f.initially)
                box->setCurrentText(QString());
            control = box;
            cell->addWidget(box);
            break;
        }
        case FilterRole::Warehouse: {
            auto *box = new QComboBox(client());
            // The blank entry goes first, ahead of the listed stores.
            box->addItem(QString()); // blank: every warehouse
            fillList(box, QStringLiteral("select store_no from store where comp = ? order by store_no"));
            if (f.initially)
                box->setCurrentText(main_user_store);
            control = box;
            cell->addWidget(box);
            break;
        }
        case FilterRole::Choice: {
            auto *box = new QComboBox(client());
            box->addItems(f.choices);
            // Changing this choice drops the shown result via forgetResult, so a result is not
            // left on screen after its choice has changed.
            if (f.clearsResult)
                connect(box, &QComboBox::currentIndexChanged, this, [this] { forgetResult(); });
            control = box;
            cell->addWidget(box);
            break;
        }
        case FilterRole::Check: {
            auto *box = new QCheckBox(f.label, client());
            box->setChecked(f.initially);
            control = box;
            cell->addWidget(box);
            break;
        }
        case FilterRole::Number: {
            auto *edit = new QLineEdit(client());
            // Only digits, a sign and a point can be typed; what they make
            // is checked by the run.
            edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), edit));
            control = edit;
            cell->addWidget(edit);
            break;
        }
        case FilterRole::Location:
        case FilterRole::Text:
            control = new QLineEdit(client());
            cell->addWidget(control);
            break;
        }
        // The object name and the map key are both the filter's variable; a second filter with the
        // same variable replaces the first in m_controls.
        control->setObjectName(f.variable);
        m_controls.insert(f.variable, control);
        if (!f.note.isEmpty()) {
            auto *note = new QLabel(f.note, client());
            note->setStyleSheet(QStringLiteral("color: red"));
            cell->addWidget(note);
        }
        cell->addStretch(1);
        // Each filter's cell takes the next slot, left to right, FiltersPerRow cells to a row.
        panel->addLayout(cell, at / FiltersPerRow, at % FiltersPerRow);
        ++at;
    }
    layout->addLayout(panel);
}

QWidget *ReportWindow::filterControl(const QString &variable) const
{
    return m_controls.value(variable);
}

void ReportWindow::setFilterText(const QString &variable, const QString &text)
{
    QWidget *control = filterControl(variable);
    // A mask edit is tried first, so it is written through setMaskedText and keeps its mask.
    if (auto *mask = dynamic_cast<qui::MaskEdit *>(control))
        mask->setMaskedText(text);
    else if (auto *edit = dynamic_cast<QLineEdit *>(control))
        edit->setText(text);
    else if (auto *box = dynamic_cast<QComboBox *>(control))
        box->setCurrentText(text);
    else if (auto *check = dynamic_cast<QCheckBox *>(control))
        check->setChecked(!text.isEmpty());
    else if (control)
        for (QRadioButton *option : control->findChildren<QRadioButton *>())
            if (option->text() == text)
                option->setChecked(true);
}

void ReportWindow::setFilterLabel(const QString &variable, const QString &text)
{
    if (QLabel *label = filterLabel(variable))
        label->setText(text);
}

QString ReportWindow::filterText(const QString &variable) const
{
    QWidget *control = filterControl(variable);
    if (auto *mask = dynamic_cast<qui::MaskEdit *>(control))
        return mask->maskedText();
    if (auto *edit = dynamic_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *box = dynamic_cast<QComboBox *>(control))
        return box->currentText();
    if (auto *check = dynamic_cast<QCheckBox *>(control))
        return check->isChecked() ? QStringLiteral("1") : QString();
    if (control)
        for (QRadioButton *option : control->findChildren<QRadioButton *>())
            if (option->isChecked())
                return option->text();
    // An unknown variable, or an options panel with nothing checked, reads as an empty string.
    return {};
}

quelt::ReportInput ReportWindow::input() const
{
    quelt::ReportInput in;
    for (const quelt::ReportFilter &f : m_definition.filters) {
        const QString text = filterText(f.variable);
        // texts keep what the box shows; dates and filter receive the value after the blank-date
        // rules below.
        in.texts.insert(f.variable, text);
        // A blank date sets no bound unless the report always applies it.
        QString value = text;
        // The cast holds because buildFilters gives every date role a MaskEdit.
        const bool blankDate = isDate(f.role) && static_cast<qui::MaskEdit *>(filterControl(f.variable))->isBlank();
        // A blank date with a floor takes the floor, in texts as well; a blank date without one
        // becomes empty, so no bound is set, unless alwaysApplied keeps the blank masked text.
        if (blankDate && !f.floorDate.isEmpty()) {
            value = f.floorDate;
            in.texts.insert(f.variable, value);
        } else if (blankDate && !f.alwaysApplied) {
            value.clear();
        }
        if (isDate(f.role))
            in.dates.insert(f.variable, value);
        // Only these six roles fill ReportFilter fields; every other role reaches the run through
        // texts alone.
        switch (f.role) {
        case FilterRole::DateFrom:
            in.filter.dateFrom = value;
            break;
        case FilterRole::DateTo:
            in.filter.dateTo = value;
            break;
        case FilterRole::CodeFrom:
            in.filter.codeFrom = value;
            break;
        case FilterRole::CodeTo:
            in.filter.codeTo = value;
            break;
        case FilterRole::Warehouse:
            in.filter.warehouse = value;
            break;
        case FilterRole::Location:
            in.filter.location = value;
            break;
        default:
            break;
        }
    }
    return in;
}

void ReportWindow::chooseProduct(const QString &variable)
{
    const std::optional<PickedProduct> product = ProductPicker::pick(this);
    if (!product)
        return; // leaving the picker changes nothing
    setFilterText(variable, product->number);
    // Picking for a CodeFrom box also fills every CodeTo box, so one pick sets a one-product
    // range.
    for (const quelt::ReportFilter &f : m_definition.filters)
        if (f.variable == variable && f.role == FilterRole::CodeFrom)
            for (const quelt::ReportFilter &to : m_definition.filters)
                if (to.role == FilterRole::CodeTo)
                    setFilterText(to.variable, product->number);
}

void ReportWindow::chooseCode(const quelt::ReportFilter &filter)
{
    // A filter without a picker behaves as if the picker were left.
    const std::optional<QString> code = filter.picker ? filter.picker(this, input()) : std::nullopt;
    if (!code)
        return; // leaving the picker changes nothing
    setFilterText(filter.variable, *code);
    if (filter.role != FilterRole::PickedFrom)
        return;
    // The pick of a from-box fills the to-box of its pair too.
    bool after = false;
    // Definition order decides the pair: the first PickedTo after this filter is filled; when none
    // follows, only the from-box changes.
    for (const quelt::ReportFilter &f : m_definition.filters) {
        if (after && f.role == FilterRole::PickedTo) {
            setFilterText(f.variable, *code);
            return;
        }
        after = after || f.variable == filter.variable;
    }
}

void ReportWindow::showFloorDates()
{
    // Shows the floor in blank date boxes, so the user sees the bound that input() applied.
    for (const quelt::ReportFilter &f : m_definition.filters)
        if (isDate(f.role) && !f.floorDate.isEmpty()
            && static_cast<qui::MaskEdit *>(filterControl(f.variable))->isBlank())
            setFilterText(f.variable, f.floorDate);
}

bool ReportWindow::query()
{
    return runQuery(input(), m_definition.askToPrint);
}

bool ReportWindow::runQuery(const quelt::ReportInput &in, bool askToPrint)
{
    quelt::ReportResult result;
    {
        // The wait cursor lives only for this block, so it is gone before any message box appears.
        qui::WaitCursor wait;
        // The grid is detached and the keepers dropped before the run refills m_rows, so no scroll
        // reaches print sources from the earlier preparation.
        grid()->setDataset(nullptr);
        m_following = false;
        m_keepers.clear(); // the print sources it kept in step go
        result = m_definition.run(mainDb(), in, *m_rows);
    }
    // A refused run leaves blank date boxes blank.
    if (!result.refused)
        showFloorDates();
    // After any run, the grid is rebound to whatever rows the dataset still holds; showResult
    // binds it again on success.
    if (m_ran && m_rows->isActive())
        grid()->setDataset(m_rows.get());
    if (!result.ok()) {
        // An error that names a filter is shown and focuses that filter; a refusal gets a critical
        // box; any other failure is a data error.
        if (QWidget *filter = filterControl(result.refusedFilter)) {
            qui::showMessage(result.error);
            filter->setFocus();
        } else if (result.refused)
            qui::messageBox(result.error, QStringLiteral("資料錯誤"), QMessageBox::Critical);
        else
            qui::showDataError(result.error);
        return false;
    }
    showResult(std::move(result));
    // A user who may not print is not asked.
    if (askToPrint && rights().print && !m_definition.layout.isEmpty()
        && qui::confirm(QStringLiteral("是否要列印?"), QStringLiteral("列印確認")))
        print();
    return true;
}

void ReportWindow::showResult(quelt::ReportResult result)
{
    // The earlier result's grid binding, keepers, report sources and opened print datasets all go
    // before the new result is taken.
    grid()->setDataset(nullptr);
    m_following = false;
    m_keepers.clear();
    m_report.clearSources();
    m_printSources.clear();
    m_result = std::move(result);
    m_ran = true;
    m_currencyFormats.clear();
    // The currency table is read only when some column has a currency field; it maps each currency
    // number to its display format.
    if (std::any_of(m_definition.columns.begin(), m_definition.columns.end(),
                    [](const quelt::ReportColumn &c) { return !c.currency.isEmpty(); }))
        for (const QVariantList &row :
             mainDb().rows(QStringLiteral("select cuery_no, cuery_for2 from cuery where comp = ?"), {main_comp}))
            m_currencyFormats.insert(row.value(0).toString(), row.value(1).toString());
    for (int c = 0; c < m_definition.columns.size(); ++c) {
        const quelt::ReportColumn &column = m_definition.columns.at(c);
        // A column shows only when cost rights allow it, the definition shows it, and the result
        // does not hide it.
        grid()->column(c).visible =
            !costHidden(column) && column.shown && !m_result.hiddenFields.contains(column.field);
        grid()->column(c).title = titleOf(column);
    }
    if (qdb::Dataset *rows = m_rows.get(); rows->isActive()) {
        // Numbers stand right, also those a run wrote into text columns.
        for (int c = 0; c < m_definition.columns.size(); ++c) {
            const quelt::ReportColumn &column = m_definition.columns.at(c);
            // Non-text columns always align right; a text column does so only when the dataset has
            // the field and its sampled values are numbers.
            const bool numeric = column.type != quelt::ColumnType::Text
                                 || (rows->findField(column.field) && holdsNumbers(*rows, column));
            grid()->column(c).alignment = numeric ? Qt::AlignRight : Qt::Alignment();
        }
        for (const quelt::ReportColumn &c : m_definition.columns) {
            const QString format = displayFormatOf(c.type);
            // Fields the dataset lacks are skipped, as are types whose format is empty.
            if (!format.isEmpty() && rows->findField(c.field))
                rows->fieldByName(c.field).setDisplayFormat(format);
        }
        // Following is switched on before first(), and followCurrentRow is also called directly,
        // so the first row's formats and keepers are set before the grid binds.
        m_following = true;
        rows->first();
        followCurrentRow();
        grid()->setDataset(rows);
    }
    updateActions();
    resultShown();
}

void ReportWindow::followCurrentRow()
{
    // Nothing is done while a run or a reset has switched following off.
    if (!m_following || !m_rows->isActive())
        return;
    for (const quelt::ReportColumn &c : m_definition.columns) {
        // Each row takes the format of its own currency, looked up in m_currencyFormats; an
        // unknown currency leaves the field's format as it was.
        if (c.currency.isEmpty() || !m_rows->findField(c.field) || m_rows->isEmpty())
            continue;
        const QString format = m_currencyFormats.value(m_rows->fieldByName(c.currency).asString());
        if (!format.isEmpty())
            m_rows->fieldByName(c.field).setDisplayFormat(format);
    }
    // Keepers re-show or re-read print sources for the new row.
    for (auto &keep : m_keepers)
        keep(*m_rows);
    // currentRowChanged is called after every followed move, also when no column has a currency.
    currentRowChanged();
}

QString ReportWindow::layoutPath() const
{
    return layoutPathOf(currentLayout());
}

QString ReportWindow::layoutPathOf(const QString &layout) const
{
    // A layout name becomes rep/<name>.frf under main_app_path; for example "sales" gives
    // rep/sales.frf.
    return QDir(main_app_path).filePath(QStringLiteral("rep/%1.frf").arg(layout));
}

bool ReportWindow::prepareReport(const QString &layout)
{
    // Each preparation rebuilds keepers and sources from scratch, so those of an earlier
    // preparation never linger.
    m_keepers.clear();
    m_report.clearSources();
    m_printSources.clear();
    if (m_definition.beforePrint) {
        qui::WaitCursor wait;
        // beforePrint can write data the layout reads; if it fails, nothing is registered with the
        // report.
        if (const quelt::Result written = m_definition.beforePrint(mainDb(), input()); !written) {
            qui::showDataError(written.message());
            return false;
        }
    }
    // A missing layout leaves the one the report held.
    if (QFileInfo::exists(layoutPathOf(layout)))
        m_report.loadLayout(layoutPathOf(layout));
    // The preview proposes the report's title for an exported file.
    m_report.setExportName(m_definition.title);
    // Every row is fetched before it is registered, so the report sees all records and not just
    // those read so far.
    if (rows() && !m_definition.rowsSource.isEmpty()) {
        if (!readAllRows())
            return false;
        m_report.addDataset(m_definition.rowsSource, rows());
    }
    quelt::Expected<std::map<QString, std::shared_ptr<qrep::KeyedRows>>> keyedSources =
        quelt::readKeyedSources(mainDb(), m_result.printSources);
    if (!keyedSources) {
        qui::showDataError(keyedSources.message());
        return false;
    }
    for (const quelt::ReportResult::PrintSource &source : m_result.printSources) {
        // Values of the current row that this source is keyed on.
        const QVariantList kept = quelt::keptValues(source.keptOn, rows());
        // A read-once source is filtered in memory by show(); a detail is not shown here, because
        // its master's band moves it.
        if (source.readOnce()) {
            std::shared_ptr<qrep::KeyedRows> keyed = keyedSources->at(source.name);
            // A detail shows its rows as its master's band moves.
            if (source.detailOf.isEmpty())
                keyed->show(kept);
            if (!source.keptOn.isEmpty())
                m_keepers.push_back([keyed, keptOn = source.keptOn](qdb::Dataset &row) {
                    keyed->show(quelt::keptValues(keptOn, &row));
                });
            m_report.addSource(source.name, std::move(keyed));
            continue;
        }
        // Parameters are the source's own values, followed by the kept values of the current row.
        const QVariantList values = QVariantList(source.values) << kept;
        quelt::Expected<std::unique_ptr<qdb::Dataset>> opened =
            quelt::openRows(mainDb(), source.name, source.sql, values);
        if (!opened) {
            qui::showDataError(opened.message());
            return false;
        }
        std::unique_ptr<qdb::Dataset> dataset = std::move(*opened);
        if (!source.keptOn.isEmpty()) {
            // Read again only when the row's value changes: one read per party.
            m_keepers.push_back([ds = dataset.get(), source, shown = kept](qdb::Dataset &row) mutable {
                const QVariantList now = quelt::keptValues(source.keptOn, &row);
                if (now == shown)
                    return;
                shown = now;
                (void)quelt::reopen(*ds, source.sql, QVariantList(source.values) << now);
            });
        }
        m_report.addDataset(source.name, dataset.get());
        // m_printSources owns these datasets while m_report holds raw pointers; both lists are
        // cleared together in showResult and here.
        m_printSources.push_back(std::move(dataset));
    }
    // The company row is reopened on each preparation with the current company name.
    if (!m_definition.companySource.isEmpty()) {
        m_company.close();
        m_company.setParams({main_comp});
        if (!m_company.open()) {
            qui::showDataError(m_company.lastError());
            return false;
        }
        m_report.addDataset(m_definition.companySource, &m_company);
    }
    // The report asks this window for any variable it needs while it renders.
    m_report.setVariableHandler([this](const QString &name) { return reportValue(name); });
    return true;
}

QVariant ReportWindow::reportValue(const QString &name) const
{
    // Lookup ignores case and tries, in order, number masks, u_cost, the result's variables and
    // then the filters; a name found nowhere gives an invalid QVariant.
    const QString key = name.toLower();
    QVariant mask = quelt::numberMaskValue(key);
    if (mask.isValid())
        return mask;
    if (key == QLatin1String("u_cost"))
        return rights().cost;
    for (auto v = m_result.variables.cbegin(); v != m_result.variables.cend(); ++v)
        if (v.key().toLower() == key)
            return v.value();
    for (const quelt::ReportFilter &f : m_definition.filters) {
        if (f.variable.toLower() != key)
            continue;
        const QString text = filterText(f.variable);
        // A check filter gives a bool, and any other filter gives its text.
        if (f.role == FilterRole::Check)
            return !text.isEmpty();
        return text;
    }
    return {};
}

void ReportWindow::print()
{
    printLayout(currentLayout());
}

QString ReportWindow::currentLayout() const
{
    // A layout named by the result replaces the definition's.
    return m_result.layout.isEmpty() ? m_definition.layout : m_result.layout;
}

void ReportWindow::printLayout(const QString &layout)
{
    // Before any run, printing is allowed only for definitions with printFromStart; a user without
    // the print right is never shown the preview.
    if ((!m_ran && !m_definition.printFromStart) || layout.isEmpty() || !rights().print)
        return;
    if (prepareReport(layout))
        m_report.showPreview(this);
}

void ReportWindow::openDesigner()
{
    if (currentLayout().isEmpty())
        return;
    // The preparation result is not checked, so the designer opens even when data could not be
    // prepared.
    prepareReport(currentLayout());
    m_report.design(this); // the designer opens on the layout even without data
}

QList<quelt::ReportColumn> ReportWindow::exportedColumns() const
{
    QList<quelt::ReportColumn> columns;
    // The first exportedColumns columns are taken, in definition order, and those hidden for cost
    // are dropped.
    for (const quelt::ReportColumn &c : m_definition.columns.mid(0, m_definition.exportedColumns))
        if (!costHidden(c))
            columns << c;
    return columns;
}

bool ReportWindow::costHidden(const quelt::ReportColumn &column) const
{
    // Cost hides a column only from users without the cost right, and never when the column
    // ignores that right; a column counts as cost by its flag or by its field name.
    return !rights().cost && !column.costRightIgnored && (column.cost || quelt::Rights::isCostField(column.field));
}

bool ReportWindow::hiddenInGrid(const quelt::ReportColumn &column) const
{
    // Cost is not considered here; exportedColumns has already removed cost-hidden columns.
    return !column.shown || m_result.hiddenFields.contains(column.field);
}

QStringList ReportWindow::exportHeader(bool csv) const
{
    QStringList header;
    for (const quelt::ReportColumn &c : exportedColumns()) {
        // With hiddenColumnsBlank, a hidden column keeps an empty slot in the workbook but is
        // dropped from CSV; for example A, hidden B, C gives header A, "", C for the workbook and
        // A, C for CSV.
        if (!m_definition.hiddenColumnsBlank || !hiddenInGrid(c))
            header << titleOf(c);
        else if (!csv)
            header << QString();
    }
    return header;
}

QString ReportWindow::titleOf(const quelt::ReportColumn &column) const
{
    // A title set by the result replaces the definition's.
    return m_result.titles.value(column.field, column.title);
}

// Each value as its field holds it, without the grid's display format.
QList<QStringList> ReportWindow::exportRows(bool csv) const
{
    QList<QStringList> out;
    qdb::Dataset *ds = rows();
    if (!ds)
        return out;
    const QList<quelt::ReportColumn> columns = exportedColumns();
    // Rows count from 1, and the columns follow the same blank-or-drop rule as exportHeader, so
    // rows line up with the header.
    for (int r = 1; r <= ds->recordCount(); ++r) {
        QStringList row;
        for (const quelt::ReportColumn &c : columns) {
            if (!m_definition.hiddenColumnsBlank || !hiddenInGrid(c))
                row << ds->valueAt(r, c.field).toString();
            else if (!csv)
                row << QString();
        }
        out << row;
    }
    return out;
}

QString ReportWindow::workbookPath() const
{
    // The generic name given here is replaced by the report's title through exportPathOf.
    return exportPathOf(m_definition.title, m_definition.workbookName, QStringLiteral("匯出檔案.xls"));
}

QString ReportWindow::csvPath() const
{
    return exportPathOf(m_definition.title, m_definition.csvName, QStringLiteral("outfile.csv"));
}

void ReportWindow::exportWorkbook()
{
    if (!m_ran)
        return;
    // With workbookFromLayout, the workbook holds the layout's pages rather than the grid's
    // columns.
    if (m_definition.workbookFromLayout) {
        // The layout's pages; said, as every export, before the file opens.
        quelt::exportOutputFile(workbookPath(), [this](const QString &part) -> quelt::Result {
            // An empty message is used because prepareReport has already shown its own error.
            if (!prepareReport(currentLayout()))
                return quelt::Result::refused(QString());
            if (!m_report.exportXlsx(part))
                return quelt::Result::refused(m_report.lastError());
            return {};
        });
        return;
    }
    // The list export first reads every row, so it covers the whole result rather than what has
    // been fetched so far.
    if (readAllRows())
        quelt::exportList(this, workbookPath(), exportHeader(false), exportRows(false), m_definition.textColumns);
}

void ReportWindow::exportCsv()
{
    if (!m_ran || !readAllRows())
        return;
    quelt::exportCsvList(this, csvPath(), exportHeader(true), exportRows(true));
}

bool ReportWindow::readAllRows()
{
    qdb::Dataset *ds = rows();
    // When the dataset is absent or fully read there is nothing to fetch, and that counts as
    // success.
    if (!ds || !ds->canFetchMore())
        return true;
    bool read = false;
    {
        qui::WaitCursor wait;
        read = ds->fetchAll();
    }
    if (!read)
        qui::showDataError(ds->lastError());
    return read;
}

void ReportWindow::openDocument()
{
    qdb::Dataset *ds = rows();
    if (!ds || ds->isEmpty())
        return;
    const QString kind = ds->fieldByName(m_definition.documentKindField).asString();
    // A kind outside documentKinds opens nothing and only refreshes the main window's bar.
    if (!m_definition.documentKinds.isEmpty() && !m_definition.documentKinds.contains(kind)) {
        if (MainWindow *main = MainWindow::instance())
            main->updateWindowBar();
        return;
    }
    const QString number = ds->fieldByName(m_definition.documentNumberField).asString();
    QString editorName = m_definition.documentEditorName;
    QString editorCode = m_definition.documentEditorCode;
    // An editor set for this kind replaces the default name and code.
    if (const auto editor = m_definition.documentEditors.constFind(kind); editor != m_definition.documentEditors.cend())
        std::tie(editorName, editorCode) = *editor;
    // With no editor name, the editor is chosen from the kind; the open editor is replaced unless
    // the definition keeps it.
    if (editorName.isEmpty()) {
        quelt::openDocumentEditor(kind, number, m_owned, !m_definition.documentKeepsOpenEditor);
        return;
    }
    if (MainWindow *main = MainWindow::instance()) {
        quelt::WindowRequest request;
        request.name = editorName;
        request.programCode = editorCode;
        request.replace = !m_definition.documentKeepsOpenEditor;
        request.stockType = kind;
        request.stockNo = number;
        main->openWindow(request);
    }
}

void ReportWindow::forgetResult()
{
    if (!m_ran)
        return;
    // Detaches the grid and keepers before closing the rows, so no scroll or paint reaches a
    // closed dataset.
    grid()->setDataset(nullptr);
    m_following = false;
    m_keepers.clear();
    m_rows->close();
    m_ran = false;
    updateActions();
}

void ReportWindow::updateActions()
{
    RecordWindow::updateActions();
    // With printNeedsRows, a run that found no rows does not count toward printing.
    const bool found = m_ran && (!m_definition.printNeedsRows || (m_rows->isActive() && !m_rows->isEmpty()));
    // Before any run, printing depends only on printFromStart; after one, it depends on `found`.
    toolbar()->printButton()->setEnabled(!m_definition.layout.isEmpty()
                                         && (m_ran ? found : m_definition.printFromStart));
    for (QPushButton *b : {m_workbookButton, m_csvButton, m_openDocumentButton})
        if (b)
            b->setEnabled(m_ran);
}
