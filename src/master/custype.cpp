/*
 * Edits the `catlog` code lists, one tab per kind. Every tab's grid is bound to the single
 * catQuery, and only the current tab's kind is loaded into it. Changing the tab reruns the query
 * for the new `cat_type`, which closes the cached dataset. Rows are added, removed and edited in
 * memory, then written together by the post button through updateBatch. New rows take their kind,
 * company and running `sn` from m_kind and m_counter. A dataset listener keeps the toolbar states
 * in step with row moves and edits.
 */
#include "master/custype.h"

#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/datamodule.h"
#include "shell/frmcolordbgrid.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(Tcustype, "custype");

// Built once on first use; the order is the tab order, and each caption is what catTypeOf matches
// against.
const std::vector<CatKind> &Tcustype::kinds()
{
    static const std::vector<CatKind> list = {
        {"客戶類別", "ctype"}, {"部門", "part"},       {"行業別", "biz"},
        {"來源別", "source"},  {"地區別", "area"},     {"洽談類別", "talk"},
        {"產品大類", "C"},     {"產品小類", "C1"},     {"產品品牌", "L"},
        {"產品單位", "P"},     {"收款方式", "A"},      {"維修狀況", "service"},
        {"單據類別", "RT"},    {"應酬類別", "soc1"},   {"應酬性質", "soc2"},
        {"顏色", "color"},     {"尺寸", "size"},       {"存放地點", "dep"},
        {"財產大類", "FC"},
    };
    return list;
}

// A linear search by caption, so a caption that is not in the table gives the empty `cat_type`.
QString Tcustype::catTypeOf(const QString &caption)
{
    for (const CatKind &k : kinds())
        if (caption == QString::fromUtf8(k.caption))
            return QString::fromUtf8(k.catType);
    return {};
}

Tcustype::Tcustype(QWidget *owner) : Tbase(owner), catQuery(&DataModule1->CUSConnection1)
{
    setObjectName(QStringLiteral("custype"));
    setWindowTitle(QStringLiteral("常用類別設定"));
    catQuery.setName(QStringLiteral("catQuery"));
    catQuery.setCachedUpdates(true);

    Label1 = new QLabel(QStringLiteral("常用類別設定"), client());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(qui::mingFont(20));
    Label1->setAutoFillBackground(true);
    PageControl1 = new QTabWidget(client());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // All the grids share catQuery, so switching tabs needs no rebinding, only a reload of the
    // dataset.
    for (const CatKind &k : kinds()) {
        auto *frame = new TfrmColorDBGrid(PageControl1);
        qui::DBGrid *grid = frame->DBGrid1;
        grid->setReadOnly(false);
        grid->setColumns({{QStringLiteral("cat_name"), QStringLiteral("內容"), 300}});
        grid->setDataset(&catQuery);
        quelt::addRowKeys(grid);
        grids.push_back(grid);
        PageControl1->addTab(frame, QString::fromUtf8(k.caption));
    }
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(Label1);
    layout->addWidget(PageControl1, 1);

    // Until the states are first computed, and for good where the window
    // has no use for them.
    for (QToolButton *b : {toolbar->sbinsert, toolbar->sbdelete, toolbar->sbpost, toolbar->sbcancel,
                           toolbar->SpeedButton10, toolbar->sbprint, toolbar->sblock,
                           toolbar->sbunlock})
        b->setEnabled(false);

    // Fills each new row's key columns. The counter goes up per insert, so if the last loaded `sn`
    // is 7, the next two rows get "8" and "9".
    catQuery.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("cat_type")).setAsString(m_kind);
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ++m_counter;
        ds.fieldByName(QStringLiteral("sn")).setAsString(QString::number(m_counter));
    };
    // A row posted with an empty name is removed right away, so blank rows never reach the batch.
    catQuery.afterPost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("cat_name")).asString().isEmpty())
            ds.remove();
    };
    // Field edits are skipped so that the button states are not recomputed on every keystroke.
    catQuery.addListener([this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged)
            CheckBtnState();
    });
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    FormCreate();
}

void Tcustype::FormCreate()
{
    loadKind();
    qui::setBackground(Label1, main_title_color);
}

void Tcustype::PageControl1Change()
{
    loadKind();
}

void Tcustype::loadKind()
{
    // The kind comes from the shown tab's caption. Closing catQuery drops any cached changes of
    // the previous kind that were not written.
    m_kind = catTypeOf(PageControl1->tabText(PageControl1->currentIndex()));
    catQuery.close();
    catQuery.setSql(QStringLiteral("select * from catlog where cat_type = ? and comp = ? order by cat_name"));
    catQuery.setParams({m_kind, main_comp});
    if (!catQuery.open())
        qui::messageDlg(catQuery.lastError(), qui::MsgType::Error);
    // The running number goes on from the alphabetically last entry's.
    m_counter = 0;
    // On an empty or unopened list the counter stays 0, so the first new row gets `sn` "1".
    if (catQuery.isActive() && !catQuery.isEmpty())
        m_counter = catQuery.valueAt(catQuery.recordCount(), QStringLiteral("sn")).toString().trimmed().toInt();
    CheckBtnState();
}

void Tcustype::CheckBtnState()
{
    quelt::listButtonStates(*toolbar, catQuery, false);
}

void Tcustype::toolbarsbinsertClick()
{
    if (catQuery.isActive())
        catQuery.append();
}

void Tcustype::toolbarsbdeleteClick()
{
    if (!catQuery.isActive() || catQuery.isEmpty())
        return;
    // The removal stays cached until post. That is why post (if the user may save) and cancel are
    // enabled afterwards, whatever listButtonStates set.
    catQuery.remove();
    CheckBtnState();
    toolbar->sbpost->setEnabled(main_u_save);
    toolbar->sbcancel->setEnabled(true);
}

void Tcustype::toolbarsbpostClick()
{
    if (!catQuery.isActive())
        return;
    // A row still in edit is posted first; if it is refused, nothing is written.
    if (catQuery.isEditing() && !catQuery.post())
        return;
    // Rows with an empty `cat_name` are dropped before the batch update sends all pending inserts,
    // edits and removals.
    quelt::dropEmptyRows(catQuery, QStringLiteral("cat_name"));
    if (!catQuery.updateBatch())
        qui::messageDlg(catQuery.lastError(), qui::MsgType::Error);
    CheckBtnState();
}

void Tcustype::toolbarsbcancelClick()
{
    // Only the edit of the current row; posted rows stay pending.
    catQuery.cancel();
    CheckBtnState();
}

void Tcustype::toolbarsbpriorClick()
{
    catQuery.prior();
    CheckBtnState();
}

void Tcustype::toolbarsbnextClick()
{
    catQuery.next();
    CheckBtnState();
}
