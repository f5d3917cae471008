/*
 * Base of the list pickers. A subclass supplies a Setup, its columns through setColumns, its
 * conditions through addConditions, and choose. Each statement is selectHead plus those
 * conditions, an optional like on the chosen field, and order by orderField. Single-choice pickers
 * use a StripedGrid; multi-select ones use toggleSelectGrid. Leaving clears the selection or
 * reopens an empty list, so the chosenRow and chosenRows templates, which read m_list after the
 * dialog hides, return nothing.
 */
#include "master/listpicker.h"
#include "common/likepattern.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "master/titlesort.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"

namespace {

/// Titles of the visible columns among the first `columns`, in order.
QStringList visibleTitles(const qui::DBGrid &grid, int columns)
{
    QStringList titles;
    // Bounded by both the grid's column count and columns, so a chooserColumns of 0 offers no
    // titles; hidden columns are skipped.
    for (int i = 0; i < columns && i < grid.gridColumnCount(); ++i) {
        const qui::GridColumn c = grid.gridColumn(i);
        if (c.visible)
            titles << c.title;
    }
    return titles;
}

/// The field of the first of the first `columns` columns whose current title
/// equals `title`; empty when none does.
QString fieldWithTitle(const qui::DBGrid &grid, const QString &title, int columns)
{
    // Hidden columns are searched too. Example: a title matched by no column returns an empty
    // field, and search then adds no keyword condition.
    for (int i = 0; i < columns && i < grid.gridColumnCount(); ++i) {
        const qui::GridColumn c = grid.gridColumn(i);
        if (c.title == title)
            return c.fieldName;
    }
    return QString();
}

} // namespace

qui::DBGrid *toggleSelectGrid(QWidget *parent)
{
    auto *grid = new qui::DBGrid(parent);
    grid->setReadOnly(true);
    grid->setMultiSelect(true);
    grid->setWheelMovesRecord(true);
    // Selected cells are navy on white; an unselected focused cell keeps its default paint; the
    // rest are black on white.
    grid->onDrawColumnCell = [](qui::CellPaint &cell) {
        if (cell.selected) {
            cell.background = QColor(0x00, 0x00, 0x80);
            cell.foreground = Qt::white;
        } else if (!cell.focusedCell) {
            cell.background = Qt::white;
            cell.foreground = Qt::black;
        }
    };
    return grid;
}

ListPicker::ListPicker(QWidget *owner, Setup setup)
    : SearchDialog(owner), m_setup(std::move(setup)), m_list(&Connections::instance()->main)
{
    m_list.setName(QStringLiteral("resultList"));
    // No close box: a picker is left through its buttons and its list.
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    m_chooser = new QComboBox(client());
    m_chooser->setObjectName(QStringLiteral("fieldChooser"));
    m_chooser->setEditable(true);
    m_chooser->setMinimumWidth(140);
    m_chooseButton = new QPushButton(QStringLiteral("選取"), client());
    m_chooseButton->setObjectName(QStringLiteral("chooseButton"));
    m_chooseButton->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("topRow"));
    top->addWidget(m_chooser);
    top->addStretch(1);
    // The select-all button and the toggle grid exist only in multi-select pickers; otherwise
    // m_selectAllButton stays null.
    if (m_setup.multiSelect) {
        m_selectAllButton = new QPushButton(QStringLiteral("全選"), client());
        m_selectAllButton->setObjectName(QStringLiteral("selectAllButton"));
        m_selectAllButton->setAutoDefault(false);
        m_selectAllButton->setEnabled(false); // until the first search
        top->addWidget(m_selectAllButton);
        connect(m_selectAllButton, &QPushButton::clicked, this, [this] { selectAll(); });
        // A plain grid of its own: only the chosen rows look highlighted.
        m_grid = toggleSelectGrid(client());
        m_grid->setObjectName(QStringLiteral("listGrid"));
    } else {
        m_frame = new StripedGrid(client());
        m_frame->setObjectName(QStringLiteral("listFrame"));
        m_grid = m_frame->grid();
    }
    top->addWidget(m_chooseButton);

    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(top);
    // The frame when there is one, otherwise the bare grid.
    layout->addWidget(m_frame ? static_cast<QWidget *>(m_frame) : m_grid, 1);

    m_grid->setDataset(&m_list);
    m_grid->onTitleClick = [this](int column) { sortByTitle(column); };
    m_grid->onDoubleClicked = [this] { choose(); };
    connect(m_chooseButton, &QPushButton::clicked, this, [this] { choose(); });
}

void ListPicker::setColumns(std::vector<qui::GridColumn> columns)
{
    // The chooser is refilled from the new columns.
    m_grid->setColumns(std::move(columns));
    fillChooser();
}

void ListPicker::fillChooser()
{
    m_chooser->clear();
    m_chooser->addItems(visibleTitles(*m_grid, m_setup.chooserColumns));
    // The edit text shows the first column's title, hidden or not.
    m_chooser->setEditText(m_grid->gridColumnCount() > 0 ? m_grid->gridColumn(0).title : QString());
}

QString ListPicker::selectHead() const
{
    return QStringLiteral("select %1 from %2 where comp = ?").arg(m_setup.fields, m_setup.table);
}

void ListPicker::openFirstRows()
{
    // Example: with fields "a, b" and table t, the first arg puts 1000 in %1, and the second fills
    // the remaining %2 and %3, giving "select top 1000 a, b from t where comp = ?" before
    // conditions and order.
    QString sql =
        QStringLiteral("select top %1 %2 from %3 where comp = ?").arg(OpeningRows).arg(m_setup.fields, m_setup.table);
    QVariantList params{main_comp};
    addConditions(sql, params);
    sql += QStringLiteral(" order by ") + m_setup.orderField;
    openList(sql, params);
}

bool ListPicker::openList(const QString &sql, const QVariantList &params)
{
    // On failure the list is closed again, so no half-open result stays behind; field formats are
    // applied only after a successful open.
    m_list.close();
    m_list.setSql(sql);
    m_list.setParams(params);
    if (m_list.open()) {
        prepareFields();
        return true;
    }
    qui::showDataError(m_list.lastError());
    m_list.close();
    return false;
}

void ListPicker::openEmpty()
{
    // Swaps the company filter for "comp is null" and passes no parameters, so the list opens with
    // its columns and no rows.
    openList(selectHead().replace(QStringLiteral("where comp = ?"), QStringLiteral("where comp is null"))
                 + QStringLiteral(" order by ") + m_setup.orderField,
             {});
}

void ListPicker::search(const QString &keyword)
{
    // The field is found by the chooser's current text among the first chooserColumns columns.
    const QString field = fieldWithTitle(*m_grid, m_chooser->currentText(), m_setup.chooserColumns);
    QString sql = selectHead();
    QVariantList params{main_comp};
    addConditions(sql, params);
    if (!field.isEmpty()) {
        // The field comes from our own columns, never from typed text.
        sql += QStringLiteral(" and %1 like ? escape '!'").arg(field);
        // The keyword is matched as plain text inside the field, with '!' as the escape character.
        params << quelt::literalContainsPattern(keyword);
    }
    sql += QStringLiteral(" order by ") + m_setup.orderField;
    openList(sql, params);
    // Select-all becomes available after the first search, even one that failed.
    if (m_selectAllButton)
        m_selectAllButton->setEnabled(true);
}

void ListPicker::sortByTitle(int column)
{
    quelt::sortByTitle(*m_grid, column);
}

void ListPicker::selectAll()
{
    // Nothing to select in a closed list.
    if (!m_list.isActive())
        return;
    m_grid->selectAllRows();
}

QList<qdb::Bookmark> ListPicker::selectionInClickOrder() const
{
    return m_grid->selectedBookmarksInClickOrder();
}

QList<qdb::Bookmark> ListPicker::selectionInListOrder() const
{
    return m_grid->selectedBookmarks();
}

void ListPicker::finishWithChoice()
{
    // Set before accept, so a caller reading chosen() after the dialog returns sees the choice.
    m_chosen = true;
    QDialog::accept();
}

void ListPicker::leave()
{
    m_chosen = false;
    // A multi-select picker only clears its selection; a single-choice one empties its list, so
    // chosenRow finds no row.
    if (m_setup.multiSelect)
        m_grid->clearRowSelection();
    else
        openEmpty();
    QDialog::reject();
}

void ListPicker::reject()
{
    // Escape and the close box go through leave, so they empty the result just as "離開" does.
    leave();
}
