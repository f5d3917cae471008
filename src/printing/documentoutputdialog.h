#pragma once

// What the document print dialog ("stockrep") and the picture-document
// dialog ("picrep") share: documents of one kind listed by date, number and
// party ranges, removed from the list in memory only, and printed, previewed,
// written to RTF or page pictures, or mailed a document at a time through
// one report layout with the company letterhead.
//
// The kind comes from `main_stock_type` and is copied once; an editor hands
// its document number in `main_stock_no`, which lists exactly that document
// at once. Closing clears `main_stock_no` and rebuilds the window bar.
// Outputs go to the output folder (shell/outputfile.h).

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "master/daterangefield.h"
#include "printing/documentprintdata.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "shell/stripedgrid.h"

class DocumentOutputDialog : public QDialog {
public:
    /// The option boxes of the document layouts: "列印顏色/尺寸", "列印組合",
    /// "列印多行描述" and "列印金額" (ticked at first).
    struct OptionBoxes {
        QCheckBox *colourSize = nullptr, *components = nullptr, *descriptions = nullptr, *amounts = nullptr;
        /// A layout's option flag, one per box in the order above (names in
        /// lower case): "Y" or "N" by its box; invalid for another name.
        QVariant value(const QString &name) const;
    };

    /// Values kept for the whole run of the program, per dialog.
    struct RunState {
        QString layoutPath;     ///< the layout chosen last ("rep/x.frf"), for the designer
        QString letterhead;     ///< "pichead": "1", "0", or empty before any test
        QString stockCountFlag; ///< "speck_prt", set when the stock-count layout is chosen
    };

    ~DocumentOutputDialog() override;

    const QString &kind() const { return m_kind; }
    qdb::Dataset &documents() { return m_documents; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    qrep::Report &report() { return m_report; }

    QLabel *titleLabel() const { return m_titleLabel; }
    DateRangeField *dates() const { return m_dates; }
    qui::MaskEdit *dateFromEdit() const { return m_dates->from()->edit(); }
    qui::MaskEdit *dateToEdit() const { return m_dates->to()->edit(); }
    QPushButton *dateFromButton() const { return m_dates->from()->calendarButton(); }
    QPushButton *dateToButton() const { return m_dates->to()->calendarButton(); }
    qui::MonthCalendar *calendar() const { return m_dates->calendar(); }
    QLineEdit *numberFromEdit() const { return m_numberFromEdit; }
    QLineEdit *numberToEdit() const { return m_numberToEdit; }
    QPushButton *numberFromButton() const { return m_numberFromButton; }
    QPushButton *numberToButton() const { return m_numberToButton; }
    QLabel *partyLabel() const { return m_partyLabel; }
    QLineEdit *partyFromEdit() const { return m_partyFromEdit; }
    QLineEdit *partyToEdit() const { return m_partyToEdit; }
    QPushButton *partyFromButton() const { return m_partyFromButton; }
    QPushButton *partyToButton() const { return m_partyToButton; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *previewButton() const { return m_previewButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *removeButton() const { return m_removeButton; }
    QPushButton *rtfButton() const { return m_rtfButton; }
    QPushButton *picturesButton() const { return m_picturesButton; }
    QPushButton *mailButton() const { return m_mailButton; }
    QPushButton *leaveButton() const { return m_leaveButton; }

    /// "搜尋": the kind's documents of the company within every filled range,
    /// in number order.
    void search();
    /// "刪除": takes the current document out of the list (never the database).
    void removeCurrent();
    /// "預覽" and "列印": every listed document.
    void preview();
    void print();
    /// "轉檔": all listed documents into 單據.rtf in the output folder, then opened.
    void exportRtf();
    /// "轉圖": every page as "<number>_<page>.jpg" in the output folder under the number of
    /// the current document, then the first opened.
    void exportPictures();
    /// "發信": one mail per listed document to its party, with the pictures
    /// of its own pages named after its own number.
    void mailDocuments();
    /// A click on the title: the layout chosen last in the designer.
    void openDesigner();
    /// "瀏覽" of the ranges.
    void pickNumber(bool fromField);
    void pickParty(bool fromField);
    /// "日曆": the calendar for the date-from (true) or date-to field; a
    /// date-from chosen sets the date-to to the same day.
    void showCalendar(bool forDateFrom);

    /// The value a layout asks for by name; an invalid value for a name the
    /// dialog does not know.
    virtual QVariant reportValue(const QString &name) const;

protected:
    DocumentOutputDialog(QWidget *owner, const QString &formName, const QString &caption, RunState &run);

    /// Called by the derived constructor once its controls are made: the
    /// title, the hand-over number and the search it may run at once.
    void start(const QString &title);

    /// The layout file of the next output ("rep/x.frf" under the program
    /// folder); remembered as the one chosen last.
    virtual QString chooseLayout() = 0;
    /// Whether an output tests the letterhead picture itself.
    virtual bool outputsTestLetterhead() const { return true; }
    /// What the first search shows.
    virtual void showOutputs();
    /// Party kind for the party "瀏覽" and whether the from-button fills both fields.
    virtual QString partyPickType() const;
    virtual bool partyFromFillsBoth() const { return false; }
    /// "發信" on an empty list says so (true) or does nothing (false).
    virtual bool mailTellsEmptyList() const { return true; }

    /// "1" when the company's letterhead picture exists, else "0".
    static QString letterheadFlag();

    QHBoxLayout *optionsRow() const { return m_optionsRow; }
    /// Makes the four option boxes (not yet placed).
    OptionBoxes makeOptionBoxes();
    void done(int result) override;

    QString m_kind;
    RunState &m_run;
    bool m_searched = false;

private:
    /// Layout choice, layout, data and the prepared pages; false after
    /// telling why (an empty list says "沒有選取單據!").
    bool prepareReport(bool testLetterhead);
    bool listIsEmpty() const;
    void refuseEmptyList();
    void updateWindowBar();

    qdb::Dataset m_documents;
    qrep::Report m_report;
    quelt::DocumentPrintData m_data;

    QLabel *m_titleLabel;
    DateRangeField *m_dates;
    QLineEdit *m_numberFromEdit;
    QLineEdit *m_numberToEdit;
    QPushButton *m_numberFromButton;
    QPushButton *m_numberToButton;
    QLabel *m_partyLabel;
    QLineEdit *m_partyFromEdit;
    QLineEdit *m_partyToEdit;
    QPushButton *m_partyFromButton;
    QPushButton *m_partyToButton;
    QPushButton *m_searchButton;
    QPushButton *m_previewButton;
    QPushButton *m_printButton;
    QPushButton *m_removeButton;
    QPushButton *m_rtfButton;
    QPushButton *m_picturesButton;
    QPushButton *m_mailButton;
    QPushButton *m_leaveButton;
    QHBoxLayout *m_optionsRow;
    StripedGrid *m_list;
};
