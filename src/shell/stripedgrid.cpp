#include "shell/stripedgrid.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/ui/style.h"

StripedGrid::StripedGrid(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("stripedGrid"));
    m_grid = new qui::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    m_grid->setReadOnly(true);
    m_grid->setGridFont(qui::mingFont(16));
    m_grid->setFixedColor(qui::bgr(FixedColor));
    m_grid->setWheelMovesRecord(true);
    m_grid->setEnterMovesColumn(true);
    // The grid's background: the inactive caption text colour of the system.
    QPalette p = m_grid->palette();
    p.setColor(QPalette::Base, QColor(0xD8, 0xE4, 0xF8));
    m_grid->setPalette(p);
    m_grid->onDrawColumnCell = &StripedGrid::paintCell;
}

void StripedGrid::editLines(const QString &firstField)
{
    m_grid->setReadOnly(false);
    qui::DBGrid *grid = m_grid;
    grid->onKeyPress = [grid, firstField](QKeyEvent *event) {
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
            return false;
        qdb::Dataset *lines = grid->dataset();
        if (!lines || !lines->isActive() || (event->modifiers() & Qt::ControlModifier))
            return false;
        int last = grid->gridColumnCount() - 1;
        while (last > 0 && !grid->showsColumn(last))
            --last;
        const bool atEnd = lines->recNo() == lines->recordCount() && grid->selectedColumn() >= last;
        if (!atEnd || lines->isEmpty()) {
            grid->moveToNextColumn();
            return true;
        }
        // Past the last cell of the last line: that line is taken and a new one begins.
        if (lines->state() == qdb::DatasetState::Insert && !lines->modified())
            return true; // a new line nothing was typed into stays the only one
        if (!lines->finishEdit() || !lines->append())
            return true;
        for (int i = 0; i < grid->gridColumnCount(); ++i)
            if (grid->gridColumn(i).fieldName == firstField)
                grid->setSelectedColumn(i);
        return true;
    };
}

void StripedGrid::paintCell(qui::CellPaint &cell)
{
    // A record number of 0 or less counts as even.
    cell.background = cell.recNo > 0 && cell.recNo % 2 == 1 ? qui::bgr(OddRowColor) : QColor(Qt::white);
    cell.foreground = Qt::black;
    if (cell.selected) // rows chosen in a multi-select list stay visible
        cell.background = QColor(0xFF, 0xE0, 0x99);
    if (cell.currentRow) {
        cell.background = qui::bgr(CurrentRowColor);
        cell.foreground = Qt::white;
    }
    if (cell.focusedCell) {
        cell.background = Qt::white;
        cell.foreground = qui::bgr(CurrentRowColor);
    }
}
