/*
 * Shows a database dataset as an editable Qt table. DatasetModel answers the view's questions
 * about rows, cells and headers by reading the dataset through the grid, and GridDelegate paints
 * each cell and builds its editor. DBGrid ties both to the dataset: it subscribes to the dataset's
 * change notices and turns them into row inserts, row removals or full resets on the model. It
 * also keeps the view's current row equal to the dataset's record number minus one. Moves the user
 * makes in the view go back through currentChanged, which sets the dataset's record; m_syncing
 * marks the moves the grid makes itself so they are not sent back. Rows the user chooses are kept
 * as dataset bookmarks, with a cached bookmark per row that is rebuilt by walking the dataset.
 */
#include "platform/ui/dbgrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/db/format.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/mask.h"
#include "platform/ui/messages.h"
#include "platform/ui/waitcursor.h"

namespace qui {

// --- DatasetModel ---------------------------------------------------------

DatasetModel::DatasetModel(DBGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

DatasetModel::~DatasetModel() = default;

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // dataset(): none once the dataset is gone (a window's rows go before its grids).
    const qdb::Dataset *ds = m_grid->dataset();
    if (parent.isValid() || !ds || !ds->isActive())
        return 0;
    // While rowsAppended, rowAdded or rowRemoved announce a change, m_toldRows holds the row count
    // from before it, so the view sees the old count inside begin…Rows and the dataset's real
    // count after it. A value of -1 means no announcement is under way.
    return m_toldRows >= 0 ? m_toldRows : ds->recordCount();
}

// Once a page has failed to read, m_fetchFailed stops further asking until rowsAppended or reset
// clears it.
bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    const qdb::Dataset *ds = m_grid->dataset();
    return !parent.isValid() && ds && ds->canFetchMore() && !m_fetchFailed;
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    // The dataset tells the rows it read (rowsAppended through the grid). A
    // page it could not read is told once, so that the rows read so far are
    // not taken for all there are; the view then asks no more (it asks again
    // within the same scroll) till the rows are read anew or read on.
    qdb::Dataset *ds = m_grid->dataset();
    if (parent.isValid() || !ds || m_fetchFailed)
        return;
    // A read of 0 rows while the dataset still says more can be read counts as a failed page; 0
    // rows with nothing left is simply the end of the list.
    if (ds->fetchMore() == 0 && ds->canFetchMore()) {
        m_fetchFailed = true;
        showDataError(ds->lastError());
    }
}

// Called after the dataset already holds the new rows, so rowCount() includes them and the old
// count is rows - added. Example: 100 rows after 40 appended announces rows 60..99 to the view.
void DatasetModel::rowsAppended(int added)
{
    m_fetchFailed = false;
    const int rows = rowCount();
    m_toldRows = rows - added;
    beginInsertRows({}, rows - added, rows - 1);
    m_toldRows = -1;
    endInsertRows();
}

// The dataset already has the new row, so the count before it is one less.
void DatasetModel::rowAdded(int row)
{
    m_toldRows = rowCount() - 1;
    beginInsertRows({}, row, row);
    m_toldRows = -1;
    endInsertRows();
}

// The dataset has already lost the row, so the count before it is one more.
void DatasetModel::rowRemoved(int row)
{
    m_toldRows = rowCount() + 1;
    beginRemoveRows({}, row, row);
    m_toldRows = -1;
    endRemoveRows();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid->gridColumnCount();
}

// View rows are 0-based and dataset record numbers 1-based, hence row + 1 throughout.
QString DatasetModel::cellText(int row, int column) const
{
    qdb::Dataset *ds = m_grid->m_dataset;
    qdb::Field *f = m_grid->columnField(column);
    if (!ds || !f)
        return {};
    // The current record goes through the field (onGetText, display format);
    // other rows are read without moving the dataset.
    if (row + 1 == ds->recNo())
        return f->displayText();
    const QVariant v = ds->valueAt(row + 1, f->name());
    if (v.isNull())
        return {};
    // Only Float values get the field's display format on rows other than the current one; other
    // types fall back to the QVariant's own text, so a field's display text can differ between the
    // current row and the rest.
    if (f->type() == qdb::FieldType::Float) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            return qdb::formatFloat(f->displayFormat(), d);
    }
    return v.toString();
}

// EditRole gives the field's plain string rather than its display text, so an editor starts from
// the stored value.
QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::EditRole: {
        qdb::Field *f = m_grid->columnField(index.column());
        if (!f)
            return {};
        if (index.row() + 1 == m_grid->m_dataset->recNo())
            return f->asString();
        return m_grid->m_dataset->valueAt(index.row() + 1, f->name()).toString();
    }
    // An explicit column alignment wins and is always vertically centred; otherwise Float and
    // Integer fields align right and every other field aligns left.
    case Qt::TextAlignmentRole: {
        const GridColumn c = m_grid->gridColumn(index.column());
        if (c.alignment)
            return int(c.alignment | Qt::AlignVCenter);
        qdb::Field *f = m_grid->columnField(index.column());
        const bool number = f && (f->type() == qdb::FieldType::Float || f->type() == qdb::FieldType::Integer);
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

// The row markers carry no text. A column's title comes first, then the field's display label,
// then the column's field name when no field of that name is found.
QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return {};
    const GridColumn c = m_grid->gridColumn(section);
    if (!c.title.isEmpty())
        return c.title;
    qdb::Field *f = m_grid->columnField(section);
    return f ? f->displayLabel() : c.fieldName;
}

// A cell is editable only when the grid and the column are not read-only, the field exists, is a
// data field, is not read-only, and its dataset allows changes to that record.
Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_grid->m_readOnly && index.isValid()) {
        const GridColumn c = m_grid->gridColumn(index.column());
        qdb::Field *f = m_grid->columnField(index.column());
        if (!c.readOnly && f && !f->isReadOnly() && f->kind() == qdb::FieldKind::Data
            && f->dataset().canModifyAt(index.row() + 1))
            fl |= Qt::ItemIsEditable;
    }
    return fl;
}

// Moves the dataset to the edited record, which can be refused (for example when the row left
// cannot be posted), and puts it in edit state before writing. A false result here is what
// takeTypedCell reports as a refused cell.
bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    qdb::Dataset *ds = m_grid->m_dataset;
    qdb::Field *f = m_grid->columnField(index.column());
    if (!ds || !f)
        return false;
    if (ds->recNo() != index.row() + 1 && !ds->setRecNo(index.row() + 1))
        return false;
    if (!ds->isEditing() && !ds->edit())
        return false;
    return writeTypedText(*f, value.toString());
}

// Clears the failed-read mark so that rows read anew may be fetched again.
void DatasetModel::reset()
{
    m_fetchFailed = false;
    beginResetModel();
    endResetModel();
}

// --- GridDelegate ---------------------------------------------------------

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Colours, font and text come from the grid's paintInfo, which onDrawColumnCell may change
    // before drawing. Text is inset 3px on each side and ends 2px short of the edit button when
    // the cell shows one. The button is drawn after restore so the clip set for tall text does not
    // cut it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        CellPaint cell = m_grid->paintInfo(index.row(), index.column());
        if (m_grid->onDrawColumnCell)
            m_grid->onDrawColumnCell(cell);
        painter->save();
        painter->fillRect(option.rect, cell.background);
        painter->setPen(cell.foreground);
        painter->setFont(cell.font);
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        QRect textRect = option.rect.adjusted(3, 0, -3, 0);
        const QRect button = m_grid->buttonRect(index);
        if (button.isValid())
            textRect.setRight(button.left() - 2);
        if (!cell.text.isEmpty())
            drawCellText(painter, textRect, align, cell);
        painter->restore();
        if (button.isValid()) {
            QStyleOptionButton b;
            b.rect = button;
            b.text = QStringLiteral("…");
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            m_grid->style()->drawControl(QStyle::CE_PushButton, &b, painter, m_grid);
        }
    }

    // A column with a pick list gets an editable combo that never adds typed entries to its list;
    // any other column gets a MaskEdit limited by the field's edit mask or, failing that, by its
    // size.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GridColumn c = m_grid->gridColumn(index.column());
        if (!c.pickList.isEmpty()) {
            auto *box = new QComboBox(parent);
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->addItems(c.pickList);
            box->setFont(m_grid->font());
            return box;
        }
        auto *edit = new MaskEdit(parent);
        if (qdb::Field *f = m_grid->columnField(index.column())) {
            if (!f->editMask().isEmpty())
                edit->setEditMask(f->editMask());
            else if (f->size() > 0)
                edit->setMaxLength(f->size()); // the column's limit
        }
        edit->setFont(m_grid->font());
        edit->setFrame(false);
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto *box = qobject_cast<QComboBox *>(editor)) {
            box->setEditText(text);
            box->lineEdit()->selectAll(); // what is typed replaces it, as in a text cell
        } else if (auto *edit = dynamic_cast<MaskEdit *>(editor)) {
            if (edit->mask().valid)
                edit->setMaskedText(text);
            else
                edit->setText(text);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString text;
        if (auto *box = qobject_cast<QComboBox *>(editor))
            text = box->currentText();
        else if (auto *edit = dynamic_cast<MaskEdit *>(editor))
            text = edit->maskedText();
        // A window closing with a cell editor open may have dropped its rows.
        if (!m_grid->dataset())
            return;
        if (text == index.data(Qt::EditRole).toString())
            return; // nothing typed: no edit state, no change events
        // Records a refusal for takeTypedCell, which clears the flag before committing and reads
        // it afterwards.
        m_grid->m_cellRefused = !model->setData(index, text, Qt::EditRole);
    }

    // Enter in a cell editor takes what was typed at once, before the grid
    // acts on the key (a line grid's Enter step posts the row and moves):
    // the view's own Enter commits only later, from the event queue.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            auto *box = qobject_cast<QComboBox *>(editor);
            // While a combo's list is open, Enter picks the list item, so the key is left to the
            // combo.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(box && box->view()->isVisible())) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                return false; // the key goes on to the grid
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    // The editor stops 1px left of the edit button so the button stays visible and clickable while
    // editing.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        QRect r = option.rect;
        const QRect button = m_grid->buttonRect(index);
        if (button.isValid())
            r.setRight(button.left() - 1);
        editor->setGeometry(r);
    }

private:
    // A cell's text laid out once and kept: a grid repaints every shown cell
    // when a row is added or removed, and shaping the text again each time
    // was most of that repaint.
    struct LaidOutText {
        QString text;
        QFont font;
        // The rectangle width the text was elided to; the same text laid out for another width is
        // a separate entry.
        int width;
        QStaticText layout;
    };

    // Places the prepared layout inside rect by the alignment flags. Clipping is set only when the
    // text is taller than the cell, because elision already keeps it within the width.
    void drawCellText(QPainter *painter, const QRect &rect, int align, const CellPaint &cell) const
    {
        const QStaticText &layout = laidOut(cell.text, cell.font, rect.width());
        const QSizeF size = layout.size();
        qreal x = rect.left();
        if (align & Qt::AlignRight)
            x = rect.right() + 1 - size.width();
        else if (align & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - size.width()) / 2;
        qreal y = rect.top();
        if (align & Qt::AlignBottom)
            y = rect.bottom() + 1 - size.height();
        else if (align & Qt::AlignVCenter)
            y = rect.top() + (rect.height() - size.height()) / 2;
        const bool overflows = size.height() > rect.height();
        if (overflows)
            painter->setClipRect(rect, Qt::IntersectClip);
        painter->drawStaticText(QPointF(x, y), layout);
    }

    // Entries are keyed by a hash of text and width; entries sharing a hash are compared for equal
    // text, font and width, so a font change gives a new entry rather than a wrong one. When more
    // than kLaidOutLimit entries are held, the whole cache is dropped at once. The returned
    // reference points into the hash and is used before the next call can insert or clear.
    const QStaticText &laidOut(const QString &text, const QFont &font, int width) const
    {
        const size_t hash = qHashMulti(0, text, width);
        auto found = m_laidOut.find(hash);
        for (; found != m_laidOut.end() && found.key() == hash; ++found)
            if (found->width == width && found->text == text && found->font == font)
                return found->layout;
        if (m_laidOut.size() > kLaidOutLimit)
            m_laidOut.clear();
        // Text is elided to the width before layout, so a value cut short ends in an ellipsis.
        QStaticText layout(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
        layout.setTextFormat(Qt::PlainText);
        layout.setPerformanceHint(QStaticText::AggressiveCaching);
        layout.prepare(QTransform(), font);
        return m_laidOut.insert(hash, LaidOutText{text, font, width, layout})->layout;
    }

    static constexpr qsizetype kLaidOutLimit = 4096;
    DBGrid *m_grid;
    // Mutable so that the const paint path can fill the cache.
    mutable QMultiHash<size_t, LaidOutText> m_laidOut;
};

// --- DBGrid ---------------------------------------------------------------

namespace {

// A column is never narrower than its title or the text of its first rows
// (a sample, not every row): a number or a date cut short cannot be read.
constexpr int kSampledRows = 50;
// Upper bound in pixels for a column widened to fit its text; explicit or field-based widths may
// differ.
constexpr int kWidestColumn = 400;

// Measured with the header's own font, plus 12px for the section's padding and border.
int titleWidth(const DBGrid &grid, int column)
{
    return QFontMetrics(grid.horizontalHeader()->font()).horizontalAdvance(grid.gridColumn(column).title) + 12;
}

// Measured with the grid's font, the one cells are painted in, plus 8px for the text inset.
int textWidth(const DBGrid &grid, const DatasetModel &model, int row, int column)
{
    return grid.fontMetrics().horizontalAdvance(model.cellText(row, column)) + 8;
}

// The row markers at the grid's left: with a fixed width (as DBGrid sets
// it) their size needs no measuring of every row, which Qt otherwise does
// again whenever the row count changes.
class RowMarkers : public QHeaderView {
public:
    explicit RowMarkers(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}
    QSize sizeHint() const override
    {
        // Minimum equal to maximum is how a fixed width shows up; the height is one default row.
        if (minimumWidth() == maximumWidth())
            return {maximumWidth(), defaultSectionSize()};
        return QHeaderView::sizeHint();
    }
};

} // namespace

// Qt's own selection is off: rows the user chooses are kept as bookmarks in m_selected and painted
// by paintInfo.
DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new DatasetModel(this))
{
    setModel(m_model);
    setVerticalHeader(new RowMarkers(this));
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    verticalHeader()->setDefaultSectionSize(22);
    // The fixed width lets RowMarkers answer its size without measuring rows.
    verticalHeader()->setFixedWidth(14);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (onTitleClick)
            onTitleClick(section);
    });
}

DBGrid::~DBGrid() = default; // the subscription ends the listener

// Rows chosen earlier are cleared because their bookmarks belong to the dataset left.
void DBGrid::setDataset(qdb::Dataset *dataset)
{
    // The listener of the dataset left ends here; the new one ends with the
    // grid (or with the next change of dataset).
    m_subscription.reset();
    m_dataset = dataset;
    m_selected.clear();
    if (m_dataset)
        m_subscription = m_dataset->subscribe(
            [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *f) { datasetChanged(change, f); });
    refresh();
}

// Every change to the column list rebuilds the model and recomputes every column width through
// refresh.
void DBGrid::setColumns(std::vector<GridColumn> columns)
{
    m_columns = std::move(columns);
    refresh();
}

void DBGrid::addColumn(GridColumn column)
{
    m_columns.push_back(std::move(column));
    refresh();
}

void DBGrid::clearColumns()
{
    m_columns.clear();
    refresh();
}

// With no explicit columns the grid shows each visible field of an open dataset, in field order.
int DBGrid::gridColumnCount() const
{
    if (!m_columns.empty())
        return int(m_columns.size());
    if (!m_dataset || !m_dataset->isActive())
        return 0;
    int n = 0;
    for (int i = 0; i < m_dataset->fieldCount(); ++i)
        n += m_dataset->field(i).isVisible() ? 1 : 0;
    return n;
}

// For implicit columns only the field name is filled. Example: fields A (visible), B (hidden), C
// (visible) make index 1 the column of C. An index out of range gives a default column with an
// empty field name, which columnField maps to null.
GridColumn DBGrid::gridColumn(int index) const
{
    if (!m_columns.empty())
        return index >= 0 && index < int(m_columns.size()) ? m_columns.at(size_t(index)) : GridColumn{};
    GridColumn c;
    if (!m_dataset || !m_dataset->isActive())
        return c;
    int n = -1;
    for (int i = 0; i < m_dataset->fieldCount(); ++i) {
        if (m_dataset->field(i).isVisible() && ++n == index) {
            c.fieldName = m_dataset->field(i).name();
            break;
        }
    }
    return c;
}

// Only explicit columns keep a title; headerDataChanged repaints just that header section.
void DBGrid::setColumnTitle(int index, const QString &title)
{
    if (index < 0 || index >= int(m_columns.size()))
        return;
    m_columns[size_t(index)].title = title;
    m_model->headerDataChanged(Qt::Horizontal, index, index);
}

qdb::Field *DBGrid::columnField(int index) const
{
    qdb::Dataset *ds = dataset(); // none once the dataset is gone
    if (!ds || !ds->isActive())
        return nullptr;
    const GridColumn c = gridColumn(index);
    return c.fieldName.isEmpty() ? nullptr : ds->findField(c.fieldName);
}

// The predicate is kept for later refreshes, which apply it again; here it only hides columns and
// never shows one.
void DBGrid::hideColumnsOf(std::function<bool(const QString &fieldName)> hidden)
{
    m_hiddenField = std::move(hidden);
    for (int i = 0; i < gridColumnCount(); ++i)
        if (!isColumnHidden(i) && m_hiddenField(gridColumn(i).fieldName))
            setColumnHidden(i, true);
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Typing with an input method starts a cell's editor as keys do.
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    // The same edit triggers the constructor sets, so leaving read-only restores the defaults.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
}

void DBGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    if (!on)
        m_selected.clear();
    viewport()->update();
}

// Nothing is walked while editing, since moving the record would post or drop the edited row. The
// cache then stays empty but not dirty, so while editing every non-current row gets
// InvalidBookmark and each call tries the walk again.
void DBGrid::rebuildRowBookmarks() const
{
    m_rowBookmarks.clear();
    m_rowBookmarksDirty = false;
    if (!m_dataset || !m_dataset->isActive() || m_dataset->isEditing())
        return;
    // One walk with the controls off; our own listener ignores the refresh
    // that enabling them sends.
    const int current = m_dataset->recNo();
    // datasetChanged ignores every notice while m_walking is set, so the walk neither marks the
    // cache dirty nor moves the view.
    m_walking = true;
    m_dataset->disableControls();
    m_rowBookmarks.reserve(m_dataset->recordCount());
    for (int r = 1; r <= m_dataset->recordCount(); ++r) {
        m_dataset->setRecNo(r);
        m_rowBookmarks.push_back(m_dataset->bookmark());
    }
    // A record number of 0 means there was no current record, so none is restored.
    if (current > 0)
        m_dataset->setRecNo(current);
    m_dataset->enableControls();
    m_walking = false;
}

// The current row is read directly from the dataset; other rows come from the cache, rebuilt when
// a change other than a field edit or a scroll marked it dirty, or when the record count no longer
// matches it.
qdb::Bookmark DBGrid::rowBookmark(int recNo) const
{
    if (!m_dataset || recNo < 1)
        return qdb::InvalidBookmark;
    if (recNo == m_dataset->recNo())
        return m_dataset->bookmark();
    if (m_rowBookmarksDirty || int(m_rowBookmarks.size()) != m_dataset->recordCount())
        rebuildRowBookmarks();
    return recNo <= int(m_rowBookmarks.size()) ? m_rowBookmarks[size_t(recNo - 1)] : qdb::InvalidBookmark;
}

// Walks every record number, so a call may rebuild the bookmark cache once.
QList<qdb::Bookmark> DBGrid::selectedBookmarks() const
{
    QList<qdb::Bookmark> out;
    if (!m_dataset || m_selected.isEmpty())
        return out;
    // In row order, as the windows walk them.
    for (int r = 1; r <= m_dataset->recordCount(); ++r) {
        const qdb::Bookmark b = rowBookmark(r);
        if (m_selected.contains(b))
            out << b;
    }
    return out;
}

// The click order can hold bookmarks that were deselected since; filtering by m_selected keeps
// only those still chosen.
QList<qdb::Bookmark> DBGrid::selectedBookmarksInClickOrder() const
{
    QList<qdb::Bookmark> out;
    for (qdb::Bookmark b : m_selectionOrder) {
        if (m_selected.contains(b))
            out << b;
    }
    return out;
}

bool DBGrid::isRowSelected(int recNo) const
{
    if (m_selected.isEmpty())
        return false;
    const qdb::Bookmark b = rowBookmark(recNo);
    return b != qdb::InvalidBookmark && m_selected.contains(b);
}

void DBGrid::setRowSelected(int recNo, bool selected)
{
    if (!m_dataset || recNo < 1 || recNo > m_dataset->recordCount())
        return;
    const qdb::Bookmark b = rowBookmark(recNo);
    if (b == qdb::InvalidBookmark)
        return;
    if (selected) {
        // A row chosen again after being deselected moves to the end of the click order; removeAll
        // keeps each bookmark in it once.
        if (!m_selected.contains(b)) {
            m_selectionOrder.removeAll(b);
            m_selectionOrder.append(b);
        }
        m_selected.insert(b);
    } else {
        m_selected.remove(b);
    }
    viewport()->update();
}

// Selects only the records read so far; pages not yet fetched are not included.
void DBGrid::selectAllRows()
{
    if (!m_dataset)
        return;
    for (int r = 1; r <= m_dataset->recordCount(); ++r)
        setRowSelected(r, true);
}

void DBGrid::clearRowSelection()
{
    m_selected.clear();
    viewport()->update();
}

int DBGrid::selectedColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : 0;
}

// Keeps the current row, else the dataset's record minus one, else row 0; qMax keeps a record
// number of 0 from giving row -1.
void DBGrid::setSelectedColumn(int column)
{
    if (column < 0 || column >= gridColumnCount())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : (m_dataset ? m_dataset->recNo() - 1 : 0);
    setCurrentIndex(m_model->index(qMax(0, row), column));
}

// Steps at most n columns right, wrapping to column 0 of the next row (staying on the last row at
// the end), and stops at the first column hidden neither in the view nor by its GridColumn.
// Example: 3 columns, current cell at row 2, column 2 moves to row 3, column 0.
void DBGrid::moveToNextColumn()
{
    const int n = gridColumnCount();
    if (n == 0)
        return;
    QModelIndex at = currentIndex();
    int row = at.isValid() ? at.row() : 0;
    int col = at.isValid() ? at.column() : -1;
    for (int step = 0; step < n; ++step) {
        ++col;
        if (col >= n) {
            col = 0;
            if (row + 1 < m_model->rowCount())
                ++row;
        }
        if (!isColumnHidden(col) && gridColumn(col).visible)
            break;
    }
    setCurrentIndex(m_model->index(row, col));
    if (onColEnter)
        onColEnter();
}

void DBGrid::setFixedColor(const QColor &color)
{
    // The style sheet replaces the headers' native look for both headers with a flat section of
    // the given colour.
    const QString css = QStringLiteral("QHeaderView::section { background-color: %1; "
                                       "border: 1px solid #808080; padding: 2px; }")
                            .arg(color.name());
    horizontalHeader()->setStyleSheet(css);
    verticalHeader()->setStyleSheet(css);
}

void DBGrid::setGridFont(const QFont &font)
{
    setFont(font);
    horizontalHeader()->setFont(font);
    // Row height follows the font: its line height plus 6px.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
}

// Returns true when no editor is open or the typed text was accepted, and false when setData
// refused it. std::exchange reads and resets the flag in one step, so a later call starts clean.
bool DBGrid::takeTypedCell()
{
    if (state() != QAbstractItemView::EditingState)
        return true;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return true;
    m_cellRefused = false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return !std::exchange(m_cellRefused, false);
}

void DBGrid::refresh()
{
    // A reset forgets the current cell: the row follows the dataset, the
    // column stays (a click into another line's cell posts the line left).
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // Set across the reset so that the view's own current-index changes during it do not move the
    // dataset.
    m_syncing = true;
    m_model->reset();
    auto shownTextWidth = [this](int column) {
        int need = titleWidth(*this, column);
        const int rows = qMin(m_model->rowCount(), kSampledRows);
        for (int row = 0; row < rows; ++row)
            need = qMax(need, textWidth(*this, *m_model, row, column));
        return qMin(need, kWidestColumn);
    };
    const int n = gridColumnCount();
    for (int i = 0; i < n; ++i) {
        const GridColumn c = gridColumn(i);
        setColumnHidden(i, !c.visible || (m_hiddenField && m_hiddenField(c.fieldName)));
        // Without an explicit width, a column gets the field's display width in characters (10 if
        // unset) times the average character width plus 8, bounded to 40..400, then grows to fit
        // its title and sampled cells. Example: 20 characters at 7px gives 148px.
        int width = c.width;
        if (width <= 0) {
            qdb::Field *f = columnField(i);
            const int chars = f && f->displayWidth() > 0 ? f->displayWidth() : 10;
            width = qBound(40, chars * fontMetrics().averageCharWidth() + 8, 400);
        }
        setColumnWidth(i, qMax(width, shownTextWidth(i)));
    }
    m_syncing = false;
    // The reset cleared the current index, so the remembered column is passed back in.
    syncCurrentRow(column);
}

// gridColumn points into m_columns, valid until the columns change; implicit columns share one
// static empty GridColumn. A column colour overrides the base colour, and the highlight overrides
// both for chosen rows and the focused cell.
CellPaint DBGrid::paintInfo(int row, int column) const
{
    CellPaint c;
    c.recNo = row + 1;
    c.column = column;
    static GridColumn none;
    c.gridColumn = column < int(m_columns.size()) ? &m_columns.at(size_t(column)) : &none;
    c.text = m_model->cellText(row, column);
    c.currentRow = m_dataset && m_dataset->recNo() == row + 1;
    c.focusedCell = c.currentRow && hasFocus() && currentIndex().column() == column;
    c.selected = m_multiSelect && isRowSelected(row + 1);
    c.font = font();
    c.background = palette().color(QPalette::Base);
    c.foreground = palette().color(QPalette::Text);
    if (c.gridColumn->color.isValid())
        c.background = c.gridColumn->color;
    if (c.selected || c.focusedCell) {
        c.background = palette().color(QPalette::Highlight);
        c.foreground = palette().color(QPalette::HighlightedText);
    }
    return c;
}

void DBGrid::datasetChanged(qdb::DatasetChange change, qdb::Field *)
{
    if (m_walking)
        return;
    // Any change other than a field edit or a scroll may add, drop or reorder rows, so the
    // bookmark cache is marked stale.
    if (change != qdb::DatasetChange::FieldChanged && change != qdb::DatasetChange::Scrolled)
        m_rowBookmarksDirty = true;
    // A row added, taken away or moved (a line appended, posted, deleted),
    // and rows whose values changed (a save's line numbers), are told to
    // the view without a reset: the view lays out only what changed, the
    // shown cells are painted again from the rows, and the column widths
    // stay, widened for the current row.
    auto followRows = [this] {
        const int shown = verticalHeader()->count();
        const int rows = m_model->rowCount();
        // Only one row at a time is told to the view, so a difference of more than one row, or a
        // closed dataset, falls back to a full refresh.
        if (std::abs(rows - shown) > 1 || !m_dataset->isActive()) {
            refresh();
            return;
        }
        if (rows != shown) {
            // An added row is the current one; a row taken away was.
            m_syncing = true;
            // The added row is placed at the dataset's record minus one, clamped to 0..shown; a
            // removed row is taken at the current index, or at the last row when there is none.
            if (rows > shown)
                m_model->rowAdded(std::clamp(m_dataset->recNo() - 1, 0, shown));
            else
                m_model->rowRemoved(
                    std::clamp(currentIndex().isValid() ? currentIndex().row() : shown - 1, 0, shown - 1));
            m_syncing = false;
        }
        const int row = m_dataset->recNo() - 1;
        // Only rows within the sample refresh measures widen columns, so widths stay consistent
        // with that sample.
        if (row >= 0 && row < kSampledRows) {
            for (int column = 0; column < gridColumnCount(); ++column) {
                const int need = qMin(textWidth(*this, *m_model, row, column), kWidestColumn);
                if (!isColumnHidden(column) && columnWidth(column) < need)
                    setColumnWidth(column, need);
            }
        }
        syncCurrentRow();
        viewport()->update();
    };
    switch (change) {
    case qdb::DatasetChange::Opened:
    case qdb::DatasetChange::Closed:
        m_selected.clear();
        refresh();
        break;
    case qdb::DatasetChange::RowsChanged:
        // Rows a page read behind those shown: the view keeps its place.
        if (const int added = m_dataset->appendedRows();
            added > 0 && verticalHeader()->count() + added == m_model->rowCount()) {
            m_model->rowsAppended(added);
            viewport()->update();
            break;
        }
        followRows();
        break;
    case qdb::DatasetChange::StateChanged:
        // A state change such as insert or cancel may add or drop a row; only when the counts
        // differ is it handled as a row change.
        if (!m_dataset->isActive() || verticalHeader()->count() != m_model->rowCount())
            followRows();
        else
            syncCurrentRow();
        viewport()->update();
        break;
    case qdb::DatasetChange::Scrolled:
        syncCurrentRow();
        viewport()->update();
        break;
    case qdb::DatasetChange::FieldChanged:
        viewport()->update();
        break;
    }
}

// Moves the view's current cell to the dataset's record without selecting anything and scrolls it
// into view. m_syncing keeps currentChanged from moving the dataset back; a column of -1 keeps the
// current column.
void DBGrid::syncCurrentRow(int column)
{
    if (!m_dataset || !m_dataset->isActive() || m_dataset->recNo() < 1) {
        viewport()->update();
        return;
    }
    const int row = m_dataset->recNo() - 1;
    if (currentIndex().row() == row) {
        viewport()->update();
        return;
    }
    m_syncing = true;
    const int col = column >= 0 ? column : (currentIndex().isValid() ? currentIndex().column() : 0);
    selectionModel()->setCurrentIndex(m_model->index(row, qMax(0, col)), QItemSelectionModel::NoUpdate);
    scrollTo(m_model->index(row, qMax(0, col)));
    m_syncing = false;
    viewport()->update();
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !m_dataset || !current.isValid())
        return;
    if (current.row() + 1 != m_dataset->recNo()) {
        // Leaving an edited row posts it; a refused post keeps the row.
        if (!m_dataset->setRecNo(current.row() + 1)) {
            syncCurrentRow();
            return;
        }
    }
    // onColEnter runs only for a column change from a valid cell, not when the first current cell
    // is set.
    if (previous.isValid() && current.column() != previous.column() && onColEnter)
        onColEnter();
    viewport()->update();
}

// Only the current cell of a button column in an editable grid shows the button, at its right
// edge, at most 18px wide and never more than half the cell. Example: a 30px cell gives a 15px
// button.
QRect DBGrid::buttonRect(const QModelIndex &index) const
{
    if (!index.isValid() || index != currentIndex() || m_readOnly)
        return {};
    if (!gridColumn(index.column()).button)
        return {};
    const QRect cell = visualRect(index);
    const int w = qMin(18, cell.width() / 2);
    return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    // onKeyPress may take the key before any handling of the grid's own.
    if (onKeyPress && onKeyPress(event))
        return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier) && gridColumn(selectedColumn()).button
        && onEditButtonClick) {
        onEditButtonClick(selectedColumn());
        return;
    }
    if (enter && m_enterMovesColumn && state() != QAbstractItemView::EditingState) {
        moveToNextColumn();
        return;
    }
    // After every page is read, the key still goes on to the view, which then moves to the true
    // last row.
    if (event->key() == Qt::Key_End && (event->modifiers() & Qt::ControlModifier) && m_dataset
        && m_dataset->canFetchMore()) {
        // The end of the list, not of the pages read so far.
        bool read = false;
        {
            WaitCursor wait;
            read = m_dataset->fetchAll();
        }
        if (!read)
            showDataError(m_dataset->lastError());
    }
    if (event->key() == Qt::Key_Space && m_multiSelect && m_dataset && m_dataset->recNo() > 0) {
        setRowSelected(m_dataset->recNo(), !isRowSelected(m_dataset->recNo()));
        return;
    }
    if (m_dataset && m_dataset->isActive() && state() != QAbstractItemView::EditingState) {
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        const bool canAppend = !m_readOnly && m_autoAppend && m_dataset->canAppend();
        const bool atLast = m_dataset->recNo() == m_dataset->recordCount();
        // With Ctrl or Alt held the switch runs on 0, which matches no case, so those keys go
        // straight to the view.
        switch (plain ? event->key() : 0) {
        case Qt::Key_Escape:
            // A new row something was typed into goes only when the user says so.
            if (m_dataset->state() == qdb::DatasetState::Insert && m_dataset->modified()
                && !confirm(QStringLiteral("確定要放棄新增的這一筆嗎?"), QStringLiteral("取消確認")))
                return;
            if (m_dataset->isEditing()) {
                m_dataset->cancel();
                return;
            }
            break;
        case Qt::Key_Down:
            // Below the last row a new row is appended, once: a new row
            // nothing was typed into stays the only one.
            if (atLast || m_dataset->isEmpty()) {
                if (m_dataset->state() == qdb::DatasetState::Insert && !m_dataset->modified())
                    return;
                if (m_dataset->isEditing() && !m_dataset->post())
                    return;
                if (canAppend)
                    m_dataset->append();
                return;
            }
            break;
        case Qt::Key_Up:
            // Leaving a new row nothing was typed into drops it.
            if (m_dataset->state() == qdb::DatasetState::Insert && !m_dataset->modified()) {
                m_dataset->cancel();
                return;
            }
            break;
        case Qt::Key_Insert:
            if (canAppend) {
                if (m_dataset->isEditing() && !m_dataset->post())
                    return;
                m_dataset->insert();
                return;
            }
            break;
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

void DBGrid::inputMethodEvent(QInputMethodEvent *event)
{
    // Text composed on a cell that is not being edited opens its editor and
    // goes there, as a typed key does.
    const bool composed = !event->commitString().isEmpty() || !event->preeditString().isEmpty();
    if (state() != QAbstractItemView::EditingState && composed && edit(currentIndex(), AnyKeyPressed, nullptr)) {
        QWidget *editor = QApplication::focusWidget();
        // The event is passed on only when focus went into an editor inside the grid; otherwise
        // the view handles it.
        if (editor && editor != this && isAncestorOf(editor)) {
            QCoreApplication::sendEvent(editor, event);
            return;
        }
    }
    QTableView::inputMethodEvent(event);
}

// A press on the edit button does not reach the view, so it neither starts an editor nor moves the
// current cell.
void DBGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    const QRect button = buttonRect(index);
    if (button.isValid() && button.contains(event->position().toPoint())) {
        if (onEditButtonClick)
            onEditButtonClick(index.column());
        return;
    }
    QTableView::mousePressEvent(event);
    if (index.isValid() && event->button() == Qt::LeftButton) {
        // Checked after the view handled the press: the row's choice toggles only when the dataset
        // now stands on the clicked row, so a refused move leaves selection unchanged.
        if (m_multiSelect && m_dataset && m_dataset->recNo() == index.row() + 1)
            setRowSelected(index.row() + 1, !isRowSelected(index.row() + 1));
        if (onCellClicked)
            onCellClicked();
    }
}

void DBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (indexAt(event->position().toPoint()).isValid() && onDoubleClicked)
        onDoubleClicked();
}

// With m_wheelMovesRecord set, the wheel moves the dataset instead of scrolling; the view follows
// through the Scrolled notice.
void DBGrid::wheelEvent(QWheelEvent *event)
{
    if (!m_wheelMovesRecord) {
        QTableView::wheelEvent(event);
        return;
    }
    // One record per wheel message, whatever the delta.
    const int delta = event->angleDelta().y();
    if (m_dataset && m_dataset->isActive() && delta != 0) {
        if (delta < 0)
            m_dataset->next();
        else
            m_dataset->prior();
    }
    // Accepted so that the wheel does not scroll a parent widget.
    event->accept();
}

// Repaints because the focused cell's highlight depends on hasFocus.
void DBGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    viewport()->update();
}

void DBGrid::focusOutEvent(QFocusEvent *event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

} // namespace qui
