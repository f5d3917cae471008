#pragma once

// The carrier picker ("貨運行查詢"): search the company's carriers by any of
// their columns; a double click on a row hands its freight company, driver
// and telephone back in the result variables and closes.
//
// The results are emptied when the picker opens, and chosen() says whether
// a carrier was picked: callers apply the results only then.

#include <QLabel>

#include "platform/db/dataset.h"
#include "shell/frmcolordbgrid.h"
#include "shell/sbase.h"

extern QString expressdb_drive_comp;
extern QString expressdb_drive_name;
extern QString expressdb_drive_tel;

class Texpressdb : public Tsbase {
public:
    explicit Texpressdb(QWidget *owner = nullptr);

    /// Shows a picker modally; true when a carrier was picked (the result
    /// variables then hold it).
    static bool pick(QWidget *owner);

    qdb::Dataset ADOQexp;
    QLabel *Label1;
    TfrmColorDBGrid *TfrmColorDBGrid1;

    bool chosen() const { return m_chosen; }

    void BitBtn2Click() override;   // "搜尋"
    void DBGrid1DblClick();         // the choice

private:
    bool m_chosen = false;
};
