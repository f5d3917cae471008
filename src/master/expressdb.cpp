/*
 * A modal driver search for the current company. Rows are listed by a keyword and one is picked
 * with a double click. The choice is handed back through three file-level globals, and pick
 * reports whether a row was chosen. The constructor clears the globals, so after any pick they
 * hold either the new choice or empty text.
 */
#include "master/expressdb.h"

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "shell/datamodule.h"

QString expressdb_drive_comp;
QString expressdb_drive_name;
QString expressdb_drive_tel;

Texpressdb::Texpressdb(QWidget *owner) : Tsbase(owner), ADOQexp(&DataModule1->CUSConnection1)
{
    setObjectName(QStringLiteral("expressdb"));
    setWindowTitle(QStringLiteral("貨運行查詢"));
    // A picker left without a choice hands back nothing.
    expressdb_drive_comp.clear();
    expressdb_drive_name.clear();
    expressdb_drive_tel.clear();
    ADOQexp.setName(QStringLiteral("ADOQexp"));

    Label1 = new QLabel(QStringLiteral("請輸入鍵字查詢,然後在客戶名稱上按滑鼠兩下便可選取"), client());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(24, 0, 640, 24);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(client());
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    TfrmColorDBGrid1->setGeometry(8, 28, 684, 370);
    qui::DBGrid *grid = TfrmColorDBGrid1->DBGrid1;
    grid->setColumns({{QStringLiteral("drive_no"), QStringLiteral("編號"), 80},
                      {QStringLiteral("drive_comp"), QStringLiteral("貨運行"), 150},
                      {QStringLiteral("drive_name"), QStringLiteral("司機"), 90},
                      {QStringLiteral("drive_tel"), QStringLiteral("電話"), 110},
                      {QStringLiteral("drive_add"), QStringLiteral("地址"), 230}});
    grid->setDataset(&ADOQexp);
    grid->onDblClick = [this] { DBGrid1DblClick(); };
}

bool Texpressdb::pick(QWidget *owner)
{
    Texpressdb dialog(owner);
    qui::execModal(dialog);
    return dialog.chosen();
}

void Texpressdb::BitBtn2Click()
{
    // One pattern is bound to all five searched columns; the result is limited to the current
    // company and ordered by number.
    const QString t = quelt::containsPattern(Edit1->text());
    ADOQexp.close();
    ADOQexp.setSql(QStringLiteral(
        "select * from driver where (drive_no like ? or drive_name like ? or drive_tel like ?"
        " or drive_add like ? or drive_comp like ?) and comp = ? order by drive_no"));
    ADOQexp.setParams({t, t, t, t, t, main_comp});
    if (!ADOQexp.open())
        quelt::dataError(ADOQexp.lastError());
}

void Texpressdb::DBGrid1DblClick()
{
    // A double click on an empty or unopened list chooses nothing, and the globals stay empty.
    if (!ADOQexp.isActive() || ADOQexp.isEmpty())
        return;
    expressdb_drive_comp = ADOQexp.fieldByName(QStringLiteral("drive_comp")).asString();
    expressdb_drive_name = ADOQexp.fieldByName(QStringLiteral("drive_name")).asString();
    expressdb_drive_tel = ADOQexp.fieldByName(QStringLiteral("drive_tel")).asString();
    // Set only here, so pick returns true just when a row was taken.
    m_chosen = true;
    close();
}
