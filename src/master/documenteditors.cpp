#include "master/documenteditors.h"

#include "master/ownedwindows.h"
#include "shell/mainwindow.h"

namespace quelt {

const DocumentEditor *documentEditorFor(const QString &stockType)
{
    static const DocumentEditor editors[] = {
        {QStringLiteral("提案"), QStringLiteral("order_5"), QStringLiteral("R08"), false},
        {QStringLiteral("報價"), QStringLiteral("order"), QStringLiteral("R01"), false},
        {QStringLiteral("訂購"), QStringLiteral("order_2"), QStringLiteral("R02"), false},
        {QStringLiteral("採購"), QStringLiteral("order_3"), QStringLiteral("R03"), false},
        {QStringLiteral("詢價"), QStringLiteral("order_4"), QStringLiteral("R04"), false},
        {QStringLiteral("寄賣"), QStringLiteral("bstock"), QStringLiteral("D05"), false},
        {QStringLiteral("歸還"), QStringLiteral("bstock_2"), QStringLiteral("D06"), false},
        {QStringLiteral("託售"), QStringLiteral("bstock_1"), QStringLiteral("D09"), true},
        {QStringLiteral("託售歸還"), QStringLiteral("bstock_2_1"), QStringLiteral("D10"), true},
        {QStringLiteral("銷貨"), QStringLiteral("stock"), QStringLiteral("D01"), false},
        {QStringLiteral("銷貨退回"), QStringLiteral("stock_2"), QStringLiteral("D02"), false},
        {QStringLiteral("進貨"), QStringLiteral("stock_3"), QStringLiteral("D03"), false},
        {QStringLiteral("進貨退回"), QStringLiteral("stock_4"), QStringLiteral("D04"), false},
    };
    for (const DocumentEditor &e : editors) {
        if (e.stockType == stockType)
            return &e;
    }
    return nullptr;
}

void openDocumentEditor(const QString &stockType, const QString &stockNo, OwnedWindows &owned)
{
    const DocumentEditor *editor = documentEditorFor(stockType);
    MainWindow *main = MainWindow::instance();
    if (!editor || !main)
        return;
    WindowRequest request;
    request.name = editor->formName;
    request.programCode = editor->programCode;
    request.replace = true;
    request.stockType = stockType;
    request.stockNo = stockNo;
    QWidget *window = main->openWindow(request);
    if (window && editor->ownedByOpener)
        owned.add(window);
}

} // namespace quelt
