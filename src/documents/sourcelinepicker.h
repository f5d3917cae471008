#pragma once

// What the copy picker ("轉單拷貝") and the transfer-in picker ("轉單轉入")
// share: a panel of filters (source kind, dates with their calendar, the
// party and the product, each with its search), "查詢", "全選", "轉入" and
// "離開" over a grid of the lines of earlier documents, where a plain click
// ticks or unticks a row. The pickers write nothing; after "轉入" the caller
// takes the ticked lines (ticked(), in list order), after "離開" there are
// none.
//
// The lines are read with the document conditions as a sub-select with
// bound values, so any number of matching documents costs one statement.

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "master/daterangefield.h"
#include "platform/db/dataset.h"
#include "shell/stripedgrid.h"

/// One line of an earlier document as the pickers hand it over.
struct SourceLine {
    QString stockType; // stock_type of the source document
    QString stockNo;
    QString stockSn;
    QString itemNo;
    QString itemName;
    QString colour;       // item_sp
    QString size;         // item_sp1
    QString rateText;     // item_cash1, the source's rate as stored
    double quantity = 0;  // item_q
    double price = 0;     // item_p
    double allowance = 0; // item_ms
    double width = 0;     // item_K
    double length = 0;    // item_H
    double remaining = 0; // item_q2 in the transfer-in picker

    static SourceLine fromCurrentRow(const qdb::Dataset &lines);
    /// The source's rate as a factor; a rate that is no number above 0
    /// counts as 1 (the price is then taken as it stands).
    double rate() const;
};

class SourceLinePicker : public QDialog {
public:
    SourceLinePicker(const QString &formName, const QString &caption, const QString &heading, QWidget *owner);

    QLabel *title() const { return m_title; }
    QComboBox *sourceKindBox() const { return m_sourceKindBox; }
    DateRangeField *dates() const { return m_dates; }
    qui::MaskEdit *dateFromEdit() const { return m_dates->from()->edit(); }
    qui::MaskEdit *dateToEdit() const { return m_dates->to()->edit(); }
    QPushButton *dateFromButton() const { return m_dates->from()->calendarButton(); }
    QPushButton *dateToButton() const { return m_dates->to()->calendarButton(); }
    QComboBox *partyKindBox() const { return m_partyKindBox; }
    QLineEdit *partyEdit() const { return m_partyEdit; }
    QPushButton *partyBrowseButton() const { return m_partyBrowseButton; }
    QLineEdit *productEdit() const { return m_productEdit; }
    QPushButton *productBrowseButton() const { return m_productBrowseButton; }
    QPushButton *queryButton() const { return m_queryButton; }
    QPushButton *selectAllButton() const { return m_selectAllButton; }
    QPushButton *takeOverButton() const { return m_takeOverButton; }
    QPushButton *leaveButton() const { return m_leaveButton; }
    qui::DBGrid *lineGrid() const { return m_grid->grid(); }
    qui::MonthCalendar *calendar() const { return m_dates->calendar(); }
    qdb::Dataset &lines() { return m_lines; }

    /// "查詢": reads the lines of the documents the filters match.
    void query();
    /// "全選": ticks every listed line.
    void selectAll();
    /// "轉入": closes, keeping the ticks.
    void takeOver();
    /// "離開": unticks every line and closes.
    void leave();
    /// "瀏覽" of the party: the customer or supplier search by the party box.
    void browseParty();
    /// "瀏覽" of the product: the product search.
    void browseProduct();
    /// "日曆": the calendar for the first (`dateFrom`) or second date box; a
    /// first date chosen sets the second to the same day.
    void showCalendar(bool dateFrom);

    /// The ticked lines in list order (document number, then line number).
    QList<SourceLine> ticked();

    /// Source kinds whose documents are processing, subcontract and
    /// production orders (`indus_m`, `indus_item`).
    static bool isManufacturingKind(const QString &kind);

protected:
    /// Conditions on the lines besides the document's (the number range).
    virtual void addLineConditions(QString &sql, QVariantList &values)
    {
        Q_UNUSED(sql);
        Q_UNUSED(values);
    }
    /// Runs after the lines are read (the remaining quantities).
    virtual void linesRead() {}
    /// The statement "查詢" reads, its values appended to `values`: by
    /// default the lines of the documents the filters match.
    virtual QString linesStatement(QVariantList &values);
    /// The document conditions after "where comp = ?": kind, dates, party.
    QString documentConditions(QVariantList &values) const;
    QString headerTable() const;
    QString lineTable() const;
    /// The row of the filter panel where a picker adds its own boxes.
    QGridLayout *filterLayout() const { return m_filters; }
    void reject() override;

    /// Column positions of the grid, for the titles a picker changes.
    int columnOf(const QString &field) const;

    qdb::Dataset m_lines;

private:
    void buildPanel();

    QLabel *m_title;
    QGridLayout *m_filters;
    QComboBox *m_sourceKindBox;
    DateRangeField *m_dates;
    QComboBox *m_partyKindBox;
    QLineEdit *m_partyEdit;
    QPushButton *m_partyBrowseButton;
    QLineEdit *m_productEdit;
    QPushButton *m_productBrowseButton;
    QPushButton *m_queryButton;
    QPushButton *m_selectAllButton;
    QPushButton *m_takeOverButton;
    QPushButton *m_leaveButton;
    StripedGrid *m_grid;
};
