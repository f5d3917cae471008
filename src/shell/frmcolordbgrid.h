#pragma once

// The coloured list frame: one read-only grid with alternating row colours
// (green on odd record numbers), the current row in blue with white text,
// the focused cell white with blue text; Enter moves to the next column and
// the mouse wheel moves one record. The window that embeds it gives the grid
// its dataset and columns.

#include <QFrame>

#include "platform/ui/dbgrid.h"

class TfrmColorDBGrid : public QFrame {
public:
    explicit TfrmColorDBGrid(QWidget *parent = nullptr);

    qui::DBGrid *DBGrid1;

    /// The colours of one data cell.
    void DBGrid1DrawColumnCell(qui::CellPaint &cell);

    static constexpr unsigned OddRowColor = 0xCDFCDD;      // $BBGGRR
    static constexpr unsigned CurrentRowColor = 0xFF4400;  // $BBGGRR
    static constexpr unsigned FixedColor = 0xC0DCC0;       // $BBGGRR
};
