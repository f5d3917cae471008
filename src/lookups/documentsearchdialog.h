#pragma once

// The document search ("單據", Name "shrec"): finds one document of a kind
// within a date range, optionally only approved or only unapproved ones and
// only those whose chosen column holds a keyword, and hands back the
// document picked by a double click or a key pressed in the list.
//
// Every search also hands back its filter as values (DocumentFilter), so
// the caller can keep browsing within the same selection; the caller adds
// it to its own statement with bound values:
//
//   const DocumentSearch found = DocumentSearchDialog::run(this, kind);
//   m_browseFilter = found.filter;              // none when nothing was searched
//   if (found.picked) showNumber(found.number);
//
// The list reads `stock_m`, `indus_m` for the manufacturing kinds "代工",
// "託工" and "製令", or `stock_m2` for the consignment count sheets. It opens on the documents of the month up to
// today. A day chosen in a calendar never leaves the end of the range before its start.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/documentfilter.h"
#include "master/daterangefield.h"
#include "master/titlesort.h"
#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

#include <memory>
#include <optional>

/// What the search hands back.
struct DocumentSearch {
    bool picked = false;                  ///< a row of a non-empty list was picked ("OK")
    QString number;                       ///< the picked document's stock_no
    std::optional<DocumentFilter> filter; ///< the last search run in this showing; none when none was run
};

class DocumentSearchDialog : public SearchDialog {
public:
    /// `kind` is the `stock_type` word of the documents to list.
    DocumentSearchDialog(const QString &kind, QWidget *owner = nullptr);
    /// Opened by Name: the kind is the one in `main_stock_type`.
    explicit DocumentSearchDialog(QWidget *owner);

    /// Shows a search for `kind` modally and hands back its outcome.
    static DocumentSearch run(QWidget *owner, const QString &kind);

    /// The table the kind's documents live in ("stock_m", "indus_m", or
    /// "stock_m2" for the consignment count sheets).
    static QString tableOf(const QString &kind);
    /// "寄賣盤點" and "託售盤點": sheets of `stock_m2`, without money columns.
    static bool isCountSheet(const QString &kind);

    const QString &kind() const { return m_kind; }
    qdb::Dataset &documents() { return m_documents; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    DateRangeField *dates() const { return m_dates; }
    qui::MaskEdit *dateFromEdit() const { return m_dates->from()->edit(); }
    qui::MaskEdit *dateToEdit() const { return m_dates->to()->edit(); }
    QPushButton *dateFromButton() const { return m_dates->from()->calendarButton(); }
    QPushButton *dateToButton() const { return m_dates->to()->calendarButton(); }
    QComboBox *approvalBox() const { return m_approvalBox; }
    QComboBox *columnBox() const { return m_columnBox; }
    QLineEdit *countEdit() const { return m_countEdit; }
    QLabel *hint() const { return m_hint; }
    qui::MonthCalendar *calendar() const { return m_dates->calendar(); }

    /// The filter the controls describe now.
    DocumentFilter currentFilter() const;
    /// "搜尋" (also a change of the approval box).
    void search(const QString &keyword) override;
    /// A double click or a key in the list: picks the current row when the
    /// list holds one, and closes.
    void pickCurrent();
    /// "離開": closes without a pick.
    void leave() override;
    /// A click on a column title: sorts the rows read, descending first.
    void sortByTitle(int column);
    /// "日曆": shows the calendar for the date-from (true) or date-to box.
    void showCalendar(bool forDateFrom);

    /// The outcome so far.
    const DocumentSearch &outcome() const { return m_outcome; }

protected:
    void reject() override;

private:
    void setColumnsForKind();
    void runSearch(const DocumentFilter &filter);

    QString m_kind;
    qdb::Dataset m_documents;
    DateRangeField *m_dates;
    QComboBox *m_approvalBox;
    QComboBox *m_columnBox;
    QLineEdit *m_countEdit;
    QLabel *m_hint;
    StripedGrid *m_list;
    QStringList m_baseTitles; // the column titles without sort marks
    bool m_opening = true;
    DocumentSearch m_outcome;
};
