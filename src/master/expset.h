#pragma once

// Carriers ("貨運行資料", program code A05): the company's `driver` rows with
// each carrier's cost items (`driver_cost`). The carrier and its cost rows
// are saved together in one transaction; the cost rows are numbered "01",
// "02", ... at every save and always follow their carrier's number, which
// is tested for repeats whenever it is new or typed over a stored one.

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "master/listrules.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/base.h"
#include "shell/frmcolordbgrid.h"

class Texpset : public Tbase {
public:
    explicit Texpset(QWidget *owner = nullptr);

    qdb::Dataset expQuery;    // the company's carriers, cached updates
    qdb::Dataset costQuery;   // the shown carrier's cost rows, cached updates
    qdb::Dataset expQuery1;   // repeat test of a new number

    QLabel *Label1;                      // title
    TfrmColorDBGrid *TfrmColorDBGrid1;   // carrier list
    QTabWidget *PageControl1;            // "基本資料"; "派車查詢" hidden
    qui::DBEdit *DBEdit5;                // drive_no
    qui::DBEdit *DBEdit1;                // drive_comp
    qui::DBEdit *DBEdit2;                // drive_name
    qui::DBEdit *DBEdit3;                // drive_tel
    qui::DBEdit *DBEdit4;                // drive_add
    QToolButton *SpeedButton1;           // address wizard
    qui::DBMemo *DBRichEdit1;            // drive_memo
    TfrmColorDBGrid *frmColorDBGrid1;    // cost rows, editable
    QPushButton *sbdelete;               // "刪除" of a cost row

    void FormCreate();
    void CheckBtnState();
    /// Reads the cost rows of the carrier shown.
    void expQueryAfterScroll();
    void SpeedButton1Click();
    void sbdeleteClick();

    void toolbarsbinsertClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;

private:
    quelt::StoredKeys m_stored{expQuery, QStringLiteral("drive_no")};
};
