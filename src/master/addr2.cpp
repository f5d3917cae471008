/*
 * Builds the zip-code table editor: a row of navigator buttons over a grid bound to AddrQ1, a
 * dataset holding every ZIPCODE row from the zipcode connection. Each button calls one dataset
 * operation directly. Delete and post report the dataset's last error when they return false. The
 * grid's cell-draw hook paints striped rows and marks the current row.
 */
#include "master/addr2.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/datamodule.h"

Taddr2::Taddr2(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("addr2"));
    setWindowTitle(QStringLiteral("地址資料庫"));
    resize(760, 520);

    auto *nav = new QHBoxLayout;
    // Each button is created with auto-default off, so none of them becomes the dialog's default
    // button that Enter would press.
    auto button = [this, nav](QPushButton *&b, const char *name, const char *caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        nav->addWidget(b);
    };
    button(navFirst, "navFirst", "|<");
    button(navPrior, "navPrior", "<");
    button(navNext, "navNext", ">");
    button(navLast, "navLast", ">|");
    button(navInsert, "navInsert", "+");
    button(navDelete, "navDelete", "-");
    button(navEdit, "navEdit", "編輯");
    button(navPost, "navPost", "存入");
    button(navCancel, "navCancel", "取消");
    button(navRefresh, "navRefresh", "重讀");
    nav->addStretch();

    DBGrid1 = new qui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({{QStringLiteral("ZIP"), QStringLiteral("郵遞區號"), 80},
                         {QStringLiteral("CITY"), QStringLiteral("縣（市）"), 110},
                         {QStringLiteral("AREA"), QStringLiteral("鄉鎮區（市）"), 120},
                         {QStringLiteral("ROAD"), QStringLiteral("街路村里"), 200},
                         {QStringLiteral("NUM"), QStringLiteral("號碼範圍"), 180}});
    DBGrid1->setWheelMovesRecord(true);
    DBGrid1->onDrawColumnCell = [this](qui::CellPaint &cell) { DBGrid1DrawColumnCell(cell); };
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nav);
    layout->addWidget(DBGrid1, 1);

    // Written row by row as posted, on the zip-code file.
    AddrQ1.setName(QStringLiteral("AddrQ1"));
    AddrQ1.setConnection(&DataModule1->zipcode());
    AddrQ1.setCachedUpdates(false);
    AddrQ1.setSql(QStringLiteral("select * from ZIPCODE"));
    // A failed open only shows the error; the constructor goes on and still binds the grid to the
    // unopened dataset.
    if (!AddrQ1.open())
        quelt::dataError(QStringLiteral("郵遞區號資料庫無法開啟!\n") + AddrQ1.lastError());
    DBGrid1->setDataset(&AddrQ1);

    // A false result is reported only when the dataset has an error message; a false result with
    // an empty lastError() stays silent.
    auto failed = [this](bool ok) {
        if (!ok && !AddrQ1.lastError().isEmpty())
            quelt::dataError(AddrQ1.lastError());
    };
    connect(navFirst, &QPushButton::clicked, this, [this] { AddrQ1.first(); });
    connect(navPrior, &QPushButton::clicked, this, [this] { AddrQ1.prior(); });
    connect(navNext, &QPushButton::clicked, this, [this] { AddrQ1.next(); });
    connect(navLast, &QPushButton::clicked, this, [this] { AddrQ1.last(); });
    connect(navInsert, &QPushButton::clicked, this, [this] { AddrQ1.insert(); });
    connect(navDelete, &QPushButton::clicked, this, [this, failed] {
        // Removal is skipped on an empty dataset, so "-" on no rows does nothing.
        if (!AddrQ1.isEmpty())
            failed(AddrQ1.remove());
    });
    connect(navEdit, &QPushButton::clicked, this, [this] { AddrQ1.edit(); });
    connect(navPost, &QPushButton::clicked, this, [this, failed] { failed(AddrQ1.post()); });
    connect(navCancel, &QPushButton::clicked, this, [this] { AddrQ1.cancel(); });
    connect(navRefresh, &QPushButton::clicked, this, [this] { AddrQ1.requery(); });
}

void Taddr2::DBGrid1DrawColumnCell(qui::CellPaint &cell)
{
    // Stripes go by record number: records 1 and 3 get OddRowColor, records 2 and 4 get white. A
    // recNo of 0 or below is always white.
    cell.background = cell.recNo > 0 && cell.recNo % 2 == 1 ? qui::bgr(OddRowColor)
                                                            : QColor(Qt::white);
    cell.foreground = Qt::black;
    // Cells of the current row take CurrentCellColor, except the focused cell, which keeps its
    // stripe colour.
    if (cell.currentRow && !cell.focusedCell)
        cell.background = qui::bgr(CurrentCellColor);
}
