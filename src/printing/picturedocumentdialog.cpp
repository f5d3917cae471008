/*
 * Specialises the document output dialog for picture documents. Registered under "picrep", it
 * keeps its run state in a static that every instance shares and lays out the document list
 * columns. It always prints with one layout. The pictures and mail buttons stay hidden until its
 * showOutputs override runs. reportValue answers "dbimage", in any letter case, with the picture
 * folder and passes every other name to the base dialog.
 */
#include "printing/picturedocumentdialog.h"

#include "common/globals.h"
#include "master/picturefolders.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(PictureDocumentDialog, "picrep");

DocumentOutputDialog::RunState &PictureDocumentDialog::runState()
{
    // Lives for the program's run; forgetRunState resets it by assigning a fresh RunState.
    static RunState state;
    return state;
}

void PictureDocumentDialog::forgetRunState()
{
    runState() = RunState();
}

QString PictureDocumentDialog::titleOf(const QString &kind)
{
    if (kind == QStringLiteral("訂購"))
        return QStringLiteral("圖片訂購單");
    if (kind == QStringLiteral("採購"))
        return QStringLiteral("圖片採購單");
    if (kind == QStringLiteral("報價"))
        return QStringLiteral("圖片報價單");
    if (kind == QStringLiteral("詢價"))
        return QStringLiteral("詢價單");
    return QStringLiteral("title");
}

PictureDocumentDialog::PictureDocumentDialog(QWidget *owner)
    : DocumentOutputDialog(owner, QStringLiteral("picrep"), QStringLiteral("圖片單據"), runState())
{
    partyLabel()->setText(QStringLiteral("客戶"));
    // Builds one grid column from UTF-8 literals; only the warehouse column passes shown = false.
    auto column = [](const char *field, const char *title, int width, bool shown = true) {
        qui::GridColumn c(QLatin1String(field), QString::fromUtf8(title), width);
        c.visible = shown;
        return c;
    };
    grid()->setColumns(
        {column("stock_type", "類別", 60), column("stock_date", "日期", 80), column("stock_no", "單號", 100),
         column("stock_store", "倉庫", 70, false), column("stock_save", "登錄人", 70),
         column("stock_ip", "對象編號", 80), column("stock_name", "名稱", 160), column("stock_cash", "幣別", 50),
         column("stock_cash1", "匯率", 50), column("stock_sum", "小計", 80), column("stock_ms", "折讓", 70),
         column("stock_text", "稅金", 70), column("stock_option", "加扣款", 70), column("stock_total", "總計", 80),
         column("stock_ivno", "發票號碼", 90), column("stock_lock", "覆核人", 70)});
    // All outputs wait for the first search.
    picturesButton()->hide();
    mailButton()->hide();
    // start gets the title only after the columns and the hidden buttons are in place.
    start(titleOf(m_kind));
}

QString PictureDocumentDialog::chooseLayout()
{
    return QStringLiteral("rep/orderpic.frf");
}

void PictureDocumentDialog::showOutputs()
{
    // The base outputs come first, then the two buttons hidden in the constructor appear.
    DocumentOutputDialog::showOutputs();
    picturesButton()->show();
    mailButton()->show();
}

QVariant PictureDocumentDialog::reportValue(const QString &name) const
{
    // Lower-casing lets "DBImage" or "DBIMAGE" match as well.
    const QString n = name.toLower();
    if (n == QLatin1String("dbimage"))
        return quelt::pictureFolder();
    return DocumentOutputDialog::reportValue(name);
}
