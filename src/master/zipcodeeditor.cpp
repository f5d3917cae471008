/*
 * Edits the ZIPCODE table in a grid driven by ten navigator buttons, each calling the matching
 * dataset operation. The dataset runs on the zip-code connection without cached updates, so a post
 * or remove is written at once. Only those two report failures. paintCell, set as the grid's cell
 * painter, stripes the rows and marks the current one.
 */
#include "master/zipcodeeditor.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"

ZipCodeEditor::ZipCodeEditor(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("addr2"));
    setWindowTitle(QStringLiteral("地址資料庫"));
    resize(760, 520);

    auto *nav = new QHBoxLayout;
    // Adds one navigator button to the row. With autoDefault off, no button takes over as the
    // dialog's default.
    auto button = [this, nav](QPushButton *&b, const char *name, const char *caption) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        b->setAutoDefault(false);
        nav->addWidget(b);
    };
    button(m_firstButton, "firstButton", "|<");
    button(m_priorButton, "priorButton", "<");
    button(m_nextButton, "nextButton", ">");
    button(m_lastButton, "lastButton", ">|");
    button(m_insertButton, "insertButton", "+");
    button(m_deleteButton, "deleteButton", "-");
    button(m_editButton, "editButton", "編輯");
    button(m_postButton, "postButton", "存入");
    button(m_cancelButton, "cancelButton", "取消");
    button(m_refreshButton, "refreshButton", "重讀");
    nav->addStretch();

    m_grid = new qui::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setColumns({{QStringLiteral("ZIP"), QStringLiteral("郵遞區號"), 80},
                        {QStringLiteral("CITY"), QStringLiteral("縣（市）"), 110},
                        {QStringLiteral("AREA"), QStringLiteral("鄉鎮區（市）"), 120},
                        {QStringLiteral("ROAD"), QStringLiteral("街路村里"), 200},
                        {QStringLiteral("NUM"), QStringLiteral("號碼範圍"), 180}});
    m_grid->setWheelMovesRecord(true);
    m_grid->onDrawColumnCell = &ZipCodeEditor::paintCell;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(nav);
    layout->addWidget(m_grid, 1);

    // Written row by row as posted, on the zip-code file.
    m_zipCodes.setName(QStringLiteral("zipCodes"));
    m_zipCodes.setConnection(&Connections::instance()->zipcode());
    m_zipCodes.setCachedUpdates(false);
    m_zipCodes.setSql(QStringLiteral("select * from ZIPCODE"));
    // The failure is reported with the dataset's error appended; the grid is bound to the dataset
    // either way.
    if (!m_zipCodes.open())
        quelt::dataError(QStringLiteral("郵遞區號資料庫無法開啟!\n") + m_zipCodes.lastError());
    m_grid->setDataset(&m_zipCodes);

    // Shows the dataset's error when an operation returns false. A failure with an empty error
    // message is not reported.
    auto failed = [this](bool ok) {
        if (!ok && !m_zipCodes.lastError().isEmpty())
            quelt::dataError(m_zipCodes.lastError());
    };
    connect(m_firstButton, &QPushButton::clicked, this, [this] { m_zipCodes.first(); });
    connect(m_priorButton, &QPushButton::clicked, this, [this] { m_zipCodes.prior(); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { m_zipCodes.next(); });
    connect(m_lastButton, &QPushButton::clicked, this, [this] { m_zipCodes.last(); });
    connect(m_insertButton, &QPushButton::clicked, this, [this] { m_zipCodes.insert(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this, failed] {
        // On an empty table the remove is skipped, so nothing is reported.
        if (!m_zipCodes.isEmpty())
            failed(m_zipCodes.remove());
    });
    connect(m_editButton, &QPushButton::clicked, this, [this] { m_zipCodes.edit(); });
    connect(m_postButton, &QPushButton::clicked, this, [this, failed] { failed(m_zipCodes.post()); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_zipCodes.cancel(); });
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { m_zipCodes.requery(); });
}

void ZipCodeEditor::paintCell(qui::CellPaint &cell)
{
    // Record 0 is never striped; odd records (1, 3, …) take OddRowColor, and 2, 4 and so on stay
    // white.
    cell.background = cell.recNo > 0 && cell.recNo % 2 == 1 ? qui::bgr(OddRowColor) : QColor(Qt::white);
    cell.foreground = Qt::black;
    // Cells of the current row other than the focused one take CurrentCellColor over the stripe;
    // the focused cell keeps its stripe colour.
    if (cell.currentRow && !cell.focusedCell)
        cell.background = qui::bgr(CurrentCellColor);
}
