#pragma once

// The shared body of the product and party pickers: a result list that
// opens on the company's first rows, a field chooser over the column titles
// with the keyword box and "搜尋", sorting by a click on a title, "選取" and,
// for the browsers, a multi-select grid with "全選" where every click toggles
// a row. Each picker gives its table, columns and conditions.
//
// The chooser finds a column by its current title, so a column carrying a
// sort mark is not found by its plain title until another column is clicked.
//
// A closed picker only hides: its list and selection stay for the caller,
// and leaving empties them so that the caller sees no choice.

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "shell/searchdialog.h"
#include "shell/stripedgrid.h"

#include <optional>

/// A read-only grid where every click toggles a row in the selection, the
/// wheel moves one row and only the selected rows are painted as selected:
/// the browsers' multiple choice.
qui::DBGrid *toggleSelectGrid(QWidget *parent);

class ListPicker : public SearchDialog {
public:
    /// The order several chosen rows are handed back in.
    enum class ChoiceOrder {
        Clicked, ///< as they were clicked
        Listed,  ///< as they stand in the list
    };
    /// How a picker reads its table: the columns of its result list, the
    /// column it orders by, how many leading columns the chooser offers, and
    /// whether it picks several rows.
    struct Setup {
        QString table;
        QString fields; // the result list's columns, "a, b, c"
        QString orderField;
        int chooserColumns = 0;
        bool multiSelect = false;
    };

    ListPicker(QWidget *owner, Setup setup);

    qdb::Dataset &resultList() { return m_list; }
    qui::DBGrid *listGrid() const { return m_grid; }
    QComboBox *fieldChooser() const { return m_chooser; }
    QPushButton *chooseButton() const { return m_chooseButton; }
    QPushButton *selectAllButton() const { return m_selectAllButton; } // browsers only

    /// "搜尋": the keyword in the column the chooser names.
    void search(const QString &keyword) override;
    /// "選取", a double click and (where the picker says so) a key.
    virtual void choose() = 0;
    /// "離開": empties the result, then closes.
    void leave() override;
    /// A click on a column title.
    void sortByTitle(int column);
    /// "全選": every row of the list joins the selection.
    void selectAll();

    /// True after a choice, false after leaving.
    bool chosen() const { return m_chosen; }
    /// The selected rows' bookmarks in the order they were clicked.
    QList<qdb::Bookmark> selectionInClickOrder() const;
    /// The selected rows' bookmarks in the order of the list.
    QList<qdb::Bookmark> selectionInListOrder() const;
    /// The pickers' choice: the current row read by `Row::fromCurrentRow`;
    /// none after leaving or from an empty list.
    template <class Row>
    std::optional<Row> chosenRow()
    {
        if (!chosen() || !m_list.isActive() || m_list.isEmpty())
            return std::nullopt;
        return Row::fromCurrentRow(m_list);
    }
    /// The browsers' choice: the selected rows in click order, each read by
    /// `Row::fromCurrentRow`; empty after leaving. The current row stays.
    template <class Row>
    QList<Row> chosenRows(ChoiceOrder order = ChoiceOrder::Clicked)
    {
        QList<Row> rows;
        if (!chosen() || !m_list.isActive())
            return rows;
        const qdb::Bookmark here = m_list.bookmark();
        for (qdb::Bookmark b : order == ChoiceOrder::Clicked ? selectionInClickOrder() : selectionInListOrder()) {
            if (m_list.gotoBookmark(b))
                rows << Row::fromCurrentRow(m_list);
        }
        m_list.gotoBookmark(here);
        return rows;
    }

    static constexpr int OpeningRows = 1000;

protected:
    /// Sets the grid's columns (after which the chooser is filled).
    void setColumns(std::vector<qui::GridColumn> columns);
    /// Conditions after the company filter, for the opening list and for
    /// every search ("and x = ?" with their values).
    virtual void addConditions(QString &sql, QVariantList &params) const = 0;
    /// Opens the first rows of the company, in key order.
    void openFirstRows();
    /// Runs a statement into the result list; a refused statement shows the
    /// data layer's message and leaves the list closed.
    bool openList(const QString &sql, const QVariantList &params);
    /// The result list emptied: no row matches.
    void openEmpty();
    /// Closes with a choice.
    void finishWithChoice();
    /// Field formats of the result list, after every opening.
    virtual void prepareFields() {}
    /// The statement's head: "select <fields> from <table> where comp = ?".
    QString selectHead() const;
    const Setup &setup() const { return m_setup; }

    /// Escape and the close box leave.
    void reject() override;

private:
    void fillChooser();

    Setup m_setup;
    qdb::Dataset m_list;
    StripedGrid *m_frame = nullptr;
    qui::DBGrid *m_grid = nullptr;
    QComboBox *m_chooser = nullptr;
    QPushButton *m_chooseButton = nullptr;
    QPushButton *m_selectAllButton = nullptr;
    bool m_chosen = false;
};
