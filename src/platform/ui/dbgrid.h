#pragma once

// Grids over a dataset: one row per visible record, the grid's current row
// is the dataset's current record. Read-only lists and editable detail grids
// with pick lists and cell buttons; a painting hook decides each cell's
// colours; multi-select keeps a set of bookmarks and a plain click toggles a
// row.
//
//   grid->setDataset(&itemQuery);
//   grid->addColumn({"item_no", "產品編號", 100});
//   grid->addColumn(qui::GridColumn::picked("item_sp", "顏色", 60, colours));
//   grid->onDrawColumnCell = [](qui::CellPaint &c) { ... };

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QSet>
#include <QStringList>
#include <QTableView>

#include "platform/db/dataset.h"

#include <functional>
#include <memory>
#include <vector>

namespace qui {

struct GridColumn {
    GridColumn() = default;
    GridColumn(const QString &field, const QString &caption = QString(), int pixels = 0)
        : fieldName(field), title(caption), width(pixels)
    {}
    /// A column whose cells drop down a pick list.
    static GridColumn picked(const QString &field, const QString &caption, int pixels, const QStringList &items)
    {
        GridColumn c(field, caption, pixels);
        c.pickList = items;
        return c;
    }

    QString fieldName;
    QString title;        // empty: the field's display label
    int width = 0;        // pixels; 0: from the field's display width
    QStringList pickList; // a drop-down list in the cell
    bool button = false;  // a "..." button in the current cell
    bool readOnly = false;
    bool visible = true;
    Qt::Alignment alignment = {}; // empty: numbers right, texts left
    QColor color;                 // cell background; invalid: the grid's
};

/// What the painting hook may change for one data cell.
struct CellPaint {
    int recNo = 0; // 1-based record number of the painted row
    int column = 0;
    const GridColumn *gridColumn = nullptr;
    QString text;
    bool currentRow = false;  // the row of the dataset's current record
    bool focusedCell = false; // the grid's current cell while it has focus
    bool selected = false;    // chosen in multi-select
    QColor background;
    QColor foreground;
    QFont font;
};

class DBGrid;

/// The table model over a dataset that DBGrid shows. The current record's
/// cells go through Field::displayText (onGetText included); other rows are
/// read with valueAt and the field's display format, so a text that depends
/// on onGetText belongs in a calculated field.
class DatasetModel : public QAbstractTableModel {
public:
    explicit DatasetModel(DBGrid *grid);
    ~DatasetModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    /// A dataset read a page at a time reads its next page when the view
    /// scrolls to its end. A page that could not be read is told in a box,
    /// and the view reads on only once the rows are read anew or read on
    /// (Ctrl+End).
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    /// The text a cell shows.
    QString cellText(int row, int column) const;
    void reset();
    /// Tells the view of `added` rows the dataset read behind the others.
    void rowsAppended(int added);
    /// Tells the view of one row the dataset added at `row` (0-based), or
    /// took away from there: the view lays out only that (the column titles
    /// stay as they are).
    void rowAdded(int row);
    void rowRemoved(int row);

private:
    DBGrid *m_grid;
    int m_toldRows = -1;        ///< while rows are being told: the count before them
    bool m_fetchFailed = false; ///< the last page could not be read
};

class DBGrid : public QTableView {
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    void setDataset(qdb::Dataset *dataset);
    /// The dataset shown; nullptr when none, or when it went first.
    qdb::Dataset *dataset() const { return m_subscription.isActive() ? m_dataset : nullptr; }

    /// Columns shown; with none, every visible field of the dataset.
    void setColumns(std::vector<GridColumn> columns);
    void addColumn(GridColumn column);
    void clearColumns();
    int gridColumnCount() const;
    /// The column at a position (the declared ones, or one per field).
    GridColumn gridColumn(int index) const;
    /// A declared column, to change its title or width later.
    GridColumn &column(int index) { return m_columns.at(size_t(index)); }
    void setColumnTitle(int index, const QString &title);
    qdb::Field *columnField(int index) const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    /// Columns whose field this answers true for stay hidden, now and
    /// after every rebuild, whatever their `visible` (the cost rule).
    void hideColumnsOf(std::function<bool(const QString &fieldName)> hidden);
    /// The column at a position is shown (not hidden by either rule).
    bool showsColumn(int index) const { return !isColumnHidden(index); }

    /// Multi-select: a plain click or Space toggles the row.
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    QList<qdb::Bookmark> selectedBookmarks() const;
    /// The selected rows in the order they were selected.
    QList<qdb::Bookmark> selectedBookmarksInClickOrder() const;
    bool isRowSelected(int recNo) const;
    void setRowSelected(int recNo, bool selected);
    void selectAllRows();
    void clearRowSelection();
    int selectedCount() const { return int(m_selected.size()); }

    /// Editable grids: Down below the last row appends a row, Insert inserts
    /// one, Up leaves a new row nothing was typed into (on by default).
    void setAutoAppend(bool on) { m_autoAppend = on; }

    /// The wheel moves one record per turn instead of scrolling.
    void setWheelMovesRecord(bool on) { m_wheelMovesRecord = on; }
    /// Enter moves to the next column instead of starting an edit.
    void setEnterMovesColumn(bool on) { m_enterMovesColumn = on; }

    int selectedColumn() const;
    void setSelectedColumn(int column);
    /// Moves to the next visible column, wrapping to the next record.
    void moveToNextColumn();

    /// Colours of fixed cells (titles) and of the grid's background.
    void setFixedColor(const QColor &color);
    void setGridFont(const QFont &font);

    /// Rebuilds rows from the dataset (after changes made with controls off).
    void refresh();
    /// Takes what is typed into the open cell editor, as Enter does, and
    /// closes the editor; false when the field refused the text (the cell
    /// shows its value again). True with no editor open.
    bool takeTypedCell();

    // --- hooks
    std::function<void(CellPaint &)> onDrawColumnCell;
    std::function<void(int column)> onEditButtonClick;
    std::function<void(int column)> onTitleClick;
    std::function<void()> onCellClicked;
    std::function<void()> onDoubleClicked;
    std::function<void()> onColEnter;
    /// Keys before the grid handles them; return true to swallow.
    std::function<bool(QKeyEvent *)> onKeyPress;

    /// The painting hook's view of a cell with the default colours (tests).
    CellPaint paintInfo(int row, int column) const;

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class DatasetModel;
    friend class GridDelegate;
    void datasetChanged(qdb::DatasetChange change, qdb::Field *field);
    /// The current cell to the dataset's row, in `column` (-1: the current one).
    void syncCurrentRow(int column = -1);
    QRect buttonRect(const QModelIndex &index) const;
    qdb::Bookmark rowBookmark(int recNo) const;
    void rebuildRowBookmarks() const;

    qdb::Dataset *m_dataset = nullptr;
    qdb::Subscription m_subscription;
    DatasetModel *m_model;
    std::vector<GridColumn> m_columns;
    std::function<bool(const QString &)> m_hiddenField;
    QSet<qdb::Bookmark> m_selected;
    QList<qdb::Bookmark> m_selectionOrder; // may hold rows no longer selected
    bool m_readOnly = false;
    bool m_multiSelect = false;
    bool m_wheelMovesRecord = false;
    bool m_autoAppend = true;
    bool m_enterMovesColumn = false;
    bool m_syncing = false;
    bool m_cellRefused = false; // the last text a cell editor handed over was refused
    // Bookmarks of the rows in order, for multi-select; rebuilt when rows change.
    mutable std::vector<qdb::Bookmark> m_rowBookmarks;
    mutable bool m_rowBookmarksDirty = true;
    mutable bool m_walking = false;
};

} // namespace qui
