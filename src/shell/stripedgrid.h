#pragma once

// A read-only list in alternating row colours (green on odd record numbers),
// the current row in blue with white text, the focused cell white with blue
// text; Enter moves to the next column and the mouse wheel moves one record.
// The window that embeds it gives grid() its dataset and columns (and may
// make it editable, or a grid of typed lines with editLines()).

#include <QFrame>

#include "platform/ui/dbgrid.h"

class StripedGrid : public QFrame {
public:
    explicit StripedGrid(QWidget *parent = nullptr);

    qui::DBGrid *grid() const { return m_grid; }

    /// Makes the grid a grid of lines that are typed into: its cells take
    /// typed text (but for read-only columns), Tab and Enter move on, and
    /// Enter past the last cell of the last line takes that line and starts
    /// a new one in the column of `firstField`.
    void editLines(const QString &firstField);

    /// The colours of one data cell.
    static void paintCell(qui::CellPaint &cell);

    static constexpr unsigned OddRowColor = 0xCDFCDD;     // $BBGGRR
    static constexpr unsigned CurrentRowColor = 0xFF4400; // $BBGGRR
    static constexpr unsigned FixedColor = 0xC0DCC0;      // $BBGGRR

private:
    qui::DBGrid *m_grid;
};
