#pragma once

// The zip-code table editor ("地址資料庫", Name "addr2"): every row of ZIPCODE in an
// editable grid under a record navigator; a row is written when it is
// posted. The address wizard opens it with "編修資料庫".

#include <QDialog>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"

class ZipCodeEditor : public QDialog {
public:
    explicit ZipCodeEditor(QWidget *owner = nullptr);

    /// Every row of ZIPCODE, written row by row as posted.
    qdb::Dataset &zipCodes() { return m_zipCodes; }
    qui::DBGrid *grid() const { return m_grid; }
    QPushButton *insertButton() const { return m_insertButton; }
    QPushButton *postButton() const { return m_postButton; }

    /// Row colours: odd records green, even white; the current row's cells
    /// without the focus light blue.
    static void paintCell(qui::CellPaint &cell);

    static constexpr unsigned OddRowColor = 0xCDFCDD;      // $BBGGRR
    static constexpr unsigned CurrentCellColor = 0xEEEEFF; // $BBGGRR

private:
    qdb::Dataset m_zipCodes;
    qui::DBGrid *m_grid;
    // The record navigator.
    QPushButton *m_firstButton, *m_priorButton, *m_nextButton, *m_lastButton, *m_insertButton, *m_deleteButton,
        *m_editButton, *m_postButton, *m_cancelButton, *m_refreshButton;
};
