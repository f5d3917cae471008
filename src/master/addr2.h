#pragma once

// The zip-code table editor ("地址資料庫"): every row of ZIPCODE in an
// editable grid under a record navigator; a row is written when it is
// posted. The address wizard opens it with "編修資料庫".

#include <QDialog>
#include <QPushButton>

#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"

class Taddr2 : public QDialog {
public:
    explicit Taddr2(QWidget *owner = nullptr);

    qdb::Dataset AddrQ1;
    qui::DBGrid *DBGrid1;
    // DBNavigator1
    QPushButton *navFirst, *navPrior, *navNext, *navLast, *navInsert, *navDelete, *navEdit,
        *navPost, *navCancel, *navRefresh;

    /// Row colours: odd records green, even white; the current row's cells
    /// without the focus light blue.
    void DBGrid1DrawColumnCell(qui::CellPaint &cell);

    static constexpr unsigned OddRowColor = 0xCDFCDD;       // $BBGGRR
    static constexpr unsigned CurrentCellColor = 0xEEEEFF;  // $BBGGRR
};
