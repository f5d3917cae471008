#pragma once

// The window every report shows itself in: a RecordWindow whose toolbar
// offers only "列印" (a preview of the layout) and the door, a filter panel
// laid out from the report's definition with "查詢", "轉 EXCEL" and
// "轉 CSV", and a StripedGrid of the run's rows. The title opens the layout
// in the designer; without the cost right cost columns are hidden and left
// out of the exports. A report window is a definition and a constructor:
//
//   StockMovementReport::StockMovementReport(QWidget *owner)
//       : ReportWindow(stockMovementDefinition(), owner) {}
//
// A window with more (totals, an editable list) overrides query(),
// reportValue() or updateActions() and adds its controls to actionRow().

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include "master/ownedwindows.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/ui/calendar.h"
#include "reports/reportdefinition.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class ReportWindow : public RecordWindow {
public:
    ReportWindow(quelt::ReportDefinition definition, QWidget *owner = nullptr);
    ~ReportWindow() override;

    const quelt::ReportDefinition &definition() const { return m_definition; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    /// The last run's rows; nullptr before the first run.
    qdb::Dataset *rows() const { return m_ran ? m_rows.get() : nullptr; }
    /// The dataset the runs open, also before the first (an editable list
    /// makes it its primary dataset).
    qdb::Dataset &rowsDataset() const { return *m_rows; }
    const quelt::ReportResult &result() const { return m_result; }
    QLabel *title() const { return m_title; }
    QPushButton *queryButton() const { return m_queryButton; }
    QPushButton *workbookButton() const { return m_workbookButton; }
    QPushButton *csvButton() const { return m_csvButton; }
    QPushButton *openDocumentButton() const { return m_openDocumentButton; } // nullptr without it
    qrep::Report &report() { return m_report; }

    /// The control of a filter by its variable (a QLineEdit, qui::MaskEdit,
    /// QComboBox or QCheckBox); nullptr for none.
    QWidget *filterControl(const QString &variable) const;
    /// Types into a filter (a check box takes "1" or "").
    void setFilterText(const QString &variable, const QString &text);
    /// The label beside a filter, and another wording of it.
    QLabel *filterLabel(const QString &variable) const { return m_labels.value(variable); }
    void setFilterLabel(const QString &variable, const QString &text);
    QString filterText(const QString &variable) const;
    /// "瀏覽" beside a product or picked code box.
    QPushButton *browseButton(const QString &variable) const { return m_browseButtons.value(variable); }
    /// "日曆" beside a date box.
    QPushButton *calendarButton(const QString &variable) const { return m_calendarButtons.value(variable); }
    qui::MonthCalendar *calendar() const { return m_calendar; }

    /// The panel's values.
    virtual quelt::ReportInput input() const;
    /// "查詢": runs the report, shows its rows, enables printing and the
    /// exports and asks "是否要列印?". False when the run failed or was
    /// refused (its message shown, the last result kept).
    virtual bool query();
    /// "列印": the layout in the preview (only under the print right, as
    /// every print of the window).
    void print() override;
    /// A click on the title: the layout in the designer.
    void openDesigner();
    /// "轉 EXCEL" and "轉 CSV": the exported columns of the rows in the output folder.
    void exportWorkbook();
    void exportCsv();
    /// "調閱單據": the current row's document in its editor.
    void openDocument();
    void updateActions() override;
    /// Closes the last run's rows: nothing to print, export or open until
    /// the next "查詢".
    void forgetResult();

    /// rep/<layout>.frf in the program folder.
    QString layoutPath() const;
    /// The layout "列印" and the title open: the last run's, else the definition's.
    virtual QString currentLayout() const;
    /// The exported columns: the first positions of the definition, a cost
    /// column left out without the cost right.
    QList<quelt::ReportColumn> exportedColumns() const;
    /// Without the cost right a column marked as cost, or bound to a cost
    /// field (quelt::Rights::isCostField), is neither shown nor exported,
    /// unless the column is shown whatever the right.
    bool costHidden(const quelt::ReportColumn &column) const;
    QString workbookPath() const;
    QString csvPath() const;

    /// A report variable: the number masks, each filter's text by its
    /// variable (check boxes as booleans), "u_cost"; invalid for others.
    virtual QVariant reportValue(const QString &name) const;

protected:
    /// Runs the report on `in` and shows its rows as "查詢" does, asking
    /// "是否要列印?" only when `askToPrint` (a search of the window's own).
    bool runQuery(const quelt::ReportInput &in, bool askToPrint);
    /// Prints `layout` (rep/<layout>.frf) in the preview instead of the
    /// definition's: a report of several forms (full or half sheet, report
    /// or account form).
    void printLayout(const QString &layout);
    /// The text a date box takes for a day chosen in the calendar
    /// ("yyyy/MM/dd"), and the day a box's text stands for; a window with
    /// another date form overrides both.
    virtual QString calendarText(const QString &date) const { return date; }
    virtual QString calendarDate(const QString &shown) const { return shown; }
    /// The row under the filters where "查詢" and the exports stand.
    QHBoxLayout *actionRow() const { return m_actionRow; }
    /// Puts the run's rows into the grid and the window.
    void showResult(quelt::ReportResult result);
    /// The list the grid of rows stands in (a window may put it on a page).
    StripedGrid *list() const { return m_list; }
    /// Another of the run's rows became current (also while a layout walks
    /// them).
    virtual void currentRowChanged() {}
    /// A run's result was put into the window (before "是否要列印?").
    virtual void resultShown() {}

private:
    void buildFilters(QVBoxLayout *layout);
    /// Loads the layout and opens what it reads; false after a read failed.
    bool prepareReport(const QString &layout);
    void chooseProduct(const QString &variable);
    void chooseCode(const quelt::ReportFilter &filter);
    /// The rows a grid read a page at a time, read to the end (the exports
    /// and a layout reading the grid's rows take every one); false, its
    /// message shown, when the read failed.
    bool readAllRows();
    /// Writes each floor date into its blank date box.
    void showFloorDates();
    /// What follows the current row: the columns in its currency's format,
    /// the print sources kept on it, the window's own.
    void followCurrentRow();
    /// The grid position's title of this run.
    QString titleOf(const quelt::ReportColumn &column) const;
    QString layoutPathOf(const QString &layout) const;
    /// Hidden by the definition or the last run.
    bool hiddenInGrid(const quelt::ReportColumn &column) const;
    /// The exported titles and values; `csv`: for the comma-separated file.
    QStringList exportHeader(bool csv) const;
    QList<QStringList> exportRows(bool csv) const;

    quelt::ReportDefinition m_definition;
    std::unique_ptr<qdb::Dataset> m_rows;
    quelt::ReportResult m_result;
    QLabel *m_title = nullptr;
    StripedGrid *m_list = nullptr;
    QHBoxLayout *m_actionRow = nullptr;
    QPushButton *m_queryButton = nullptr;
    QPushButton *m_workbookButton = nullptr;
    QPushButton *m_csvButton = nullptr;
    QPushButton *m_openDocumentButton = nullptr;
    qui::MonthCalendar *m_calendar = nullptr;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QLabel *> m_labels;
    QHash<QString, QString> m_currencyFormats; ///< cuery_for2 by currency, read at each run
    std::vector<std::function<void(qdb::Dataset &)>> m_keepers;
    bool m_following = false; ///< the rows are this run's, not being read
    QHash<QString, QPushButton *> m_browseButtons;
    QHash<QString, QPushButton *> m_calendarButtons;
    std::vector<std::unique_ptr<qdb::Dataset>> m_printSources;
    qdb::Dataset m_company;
    qrep::Report m_report;
    quelt::OwnedWindows m_owned;
    bool m_ran = false;
};
