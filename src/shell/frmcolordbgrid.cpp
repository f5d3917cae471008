/*
 * Builds a read-only grid that fills the frame and colours each data cell through the grid's draw
 * hook. The constructor sets the grid's font, fixed colour, wheel and Enter behaviour, and turns
 * input methods off. It then sends every cell paint to DBGrid1DrawColumnCell, where later rules
 * override earlier ones.
 */
#include "shell/frmcolordbgrid.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/ui/style.h"

TfrmColorDBGrid::TfrmColorDBGrid(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmColorDBGrid"));
    DBGrid1 = new qui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);

    DBGrid1->setReadOnly(true);
    DBGrid1->setGridFont(qui::mingFont(16));
    DBGrid1->setFixedColor(qui::bgr(FixedColor));
    DBGrid1->setWheelMovesRecord(true);
    DBGrid1->setEnterMovesColumn(true);
    DBGrid1->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The grid's background: the inactive caption text colour of the system.
    QPalette p = DBGrid1->palette();
    p.setColor(QPalette::Base, QColor(0xD8, 0xE4, 0xF8));
    DBGrid1->setPalette(p);
    DBGrid1->onDrawColumnCell = [this](qui::CellPaint &cell) { DBGrid1DrawColumnCell(cell); };
}

// Later checks win: a focused cell beats the current row, which beats a multi-select row, which
// beats row parity. Record 3 gets the odd-row colour and records 4 or 0 get white. A focused cell
// on the current row ends up white with blue text.
void TfrmColorDBGrid::DBGrid1DrawColumnCell(qui::CellPaint &cell)
{
    // A record number of 0 or less counts as even.
    cell.background = cell.recNo > 0 && cell.recNo % 2 == 1 ? qui::bgr(OddRowColor)
                                                            : QColor(Qt::white);
    cell.foreground = Qt::black;
    if (cell.selected)   // rows chosen in a multi-select list stay visible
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
