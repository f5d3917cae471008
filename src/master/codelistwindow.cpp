/*
 * Edits one kind of `catlog` entry at a time. Each tab's grid is bound to the single `m_entries`
 * dataset. A tab change runs `loadKind`, which reopens the dataset for that tab's cat_type, resets
 * the running number and makes that tab's grid primary. New rows get the kind, the company and the
 * next sn. `save` posts, drops blank names and saves, and tells listening windows only when
 * nothing stays pending.
 */
#include "master/codelistwindow.h"

#include <QVBoxLayout>

#include "common/globals.h"
#include "master/codelistnotice.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/stripedgrid.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(CodeListWindow, "custype");

const std::vector<CatKind> &CodeListWindow::kinds()
{
    // The tabs are added in this order, and `m_grids` is indexed by tab position, so a caption is
    // looked up again through `catTypeOf`. Captions must be distinct, because the first match
    // wins.
    static const std::vector<CatKind> list = {
        {"客戶類別", "ctype"}, {"部門", "part"},        {"行業別", "biz"},   {"來源別", "source"}, {"地區別", "area"},
        {"洽談類別", "talk"},  {"產品大類", "C"},       {"產品小類", "C1"},  {"產品品牌", "L"},    {"產品單位", "P"},
        {"收款方式", "A"},     {"維修狀況", "service"}, {"單據類別", "RT"},  {"應酬類別", "soc1"}, {"應酬性質", "soc2"},
        {"顏色", "color"},     {"尺寸", "size"},        {"存放地點", "dep"}, {"財產大類", "FC"},
    };
    return list;
}

QString CodeListWindow::catTypeOf(const QString &caption)
{
    for (const CatKind &k : kinds())
        if (caption == QString::fromUtf8(k.caption))
            return QString::fromUtf8(k.catType);
    // An unknown caption gives an empty kind, for example the empty text of tab -1.
    return {};
}

CodeListWindow::CodeListWindow(QWidget *owner) : RecordWindow(owner), m_entries(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("custype"));
    setWindowTitle(QStringLiteral("常用類別設定"));
    m_entries.setName(QStringLiteral("entries"));
    // Edits stay in memory until `save`.
    m_entries.setCachedUpdates(true);

    m_title = new QLabel(QStringLiteral("常用類別設定"), client());
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(qui::mingFont(20));
    m_title->setAutoFillBackground(true);
    m_kindTabs = new QTabWidget(client());
    m_kindTabs->setObjectName(QStringLiteral("kindTabs"));
    for (const CatKind &k : kinds()) {
        auto *frame = new StripedGrid(m_kindTabs);
        qui::DBGrid *grid = frame->grid();
        grid->setReadOnly(false);
        grid->setColumns({{QStringLiteral("cat_name"), QStringLiteral("內容"), 300}});
        grid->setDataset(&m_entries);
        quelt::addRowKeys(grid);
        m_grids.push_back(grid);
        m_kindTabs->addTab(frame, QString::fromUtf8(k.caption));
    }
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(m_kindTabs, 1);

    toolbar()->searchButton()->setEnabled(false); // nothing to search here

    // The counter rises for every new row, even one later removed. With a last stored sn of "7",
    // the next two rows get "8" and "9".
    m_entries.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("cat_type")).setAsString(m_kind);
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ++m_counter;
        ds.fieldByName(QStringLiteral("sn")).setAsString(QString::number(m_counter));
    };
    // A row posted with an empty name is removed at once.
    m_entries.afterPost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("cat_name")).asString().isEmpty())
            ds.remove();
    };
    // Connected after the tabs exist, so adding them triggers no load; the explicit `loadKind()`
    // below reads the first tab.
    QObject::connect(m_kindTabs, &QTabWidget::currentChanged, this, [this] { loadKind(); });
    qui::setBackground(m_title, main_title_color);
    loadKind();
}

void CodeListWindow::loadKind()
{
    m_kind = catTypeOf(m_kindTabs->tabText(m_kindTabs->currentIndex()));
    m_entries.close();
    m_entries.setSql(QStringLiteral("select * from catlog where cat_type = ? and comp = ? order by cat_name"));
    m_entries.setParams({m_kind, main_comp});
    if (!m_entries.open())
        qui::messageDlg(m_entries.lastError(), qui::MsgType::Error);
    // The running number goes on from the alphabetically last entry's.
    m_counter = 0;
    if (m_entries.isActive() && !m_entries.isEmpty())
        m_counter = m_entries.valueAt(m_entries.recordCount(), QStringLiteral("sn")).toString().trimmed().toInt();
    const int tab = m_kindTabs->currentIndex();
    // With no tab shown, no grid is passed.
    setPrimaryDataset(&m_entries, tab >= 0 ? m_grids.at(size_t(tab)) : nullptr, CancelScope::CurrentRow);
}

void CodeListWindow::save()
{
    if (!m_entries.isActive())
        return;
    // A row still being edited is posted first; a refused post stops the save.
    if (m_entries.isEditing() && !m_entries.post())
        return;
    quelt::dropEmptyRows(m_entries, QStringLiteral("cat_name"));
    RecordWindow::save();
    // Pending changes mean the save did not write everything, so listeners are told only after a
    // complete write.
    if (!m_entries.hasPendingChanges())
        quelt::codeListsSaved();
}

void CodeListWindow::saveFailed(const QString &error)
{
    qui::messageDlg(error, qui::MsgType::Error);
}
