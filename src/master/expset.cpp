/*
 * Keeps the company's carriers and each carrier's cost items in one window. expQuery lists the
 * carriers, and each scroll reopens costQuery on the shown carrier's number. Both datasets hold
 * cached updates, so edits stay in memory until post checks the number, renumbers the cost rows
 * and hands both to updateBatches together. m_stored keeps the numbers as they were read or last
 * saved; post and delete compare against it. CheckBtnState runs after every change of either
 * dataset other than a field edit, keeping the toolbar in step.
 */
#include "master/expset.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/addr1.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/datamodule.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(Texpset, "expset");

using quelt::dataError;

namespace {

// The current carrier's number as text: the key new cost rows take and the value compared with the
// stored number.
QString driveNo(const qdb::Dataset &ds)
{
    return ds.fieldByName(QStringLiteral("drive_no")).asString();
}

} // namespace

// All three datasets use DataModule1's connection, the same one the delete's transaction is opened
// on.
Texpset::Texpset(QWidget *owner)
    : Tbase(owner),
      expQuery(&DataModule1->CUSConnection1),
      costQuery(&DataModule1->CUSConnection1),
      expQuery1(&DataModule1->CUSConnection1)
{
    setObjectName(QStringLiteral("expset"));
    setWindowTitle(QStringLiteral("貨運行資料"));
    expQuery.setName(QStringLiteral("expQuery"));
    costQuery.setName(QStringLiteral("costQuery"));
    expQuery1.setName(QStringLiteral("expQuery1"));
    // Cached: inserts, edits and removals wait for updateBatches in toolbarsbpostClick. expQuery1
    // is only read, so it is not cached.
    expQuery.setCachedUpdates(true);
    costQuery.setCachedUpdates(true);

    Label1 = new QLabel(QStringLiteral("貨運行資料管理"), client());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(qui::mingFont(20));
    Label1->setAutoFillBackground(true);

    TfrmColorDBGrid1 = new TfrmColorDBGrid(client());
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    // Each column is given as field, title and width.
    TfrmColorDBGrid1->DBGrid1->setColumns({{QStringLiteral("drive_no"), QStringLiteral("編號"), 80},
                                           {QStringLiteral("drive_comp"), QStringLiteral("貨運行"), 160},
                                           {QStringLiteral("drive_name"), QStringLiteral("司機"), 100},
                                           {QStringLiteral("drive_tel"), QStringLiteral("電話"), 120},
                                           {QStringLiteral("drive_add"), QStringLiteral("地址"), 300}});
    TfrmColorDBGrid1->DBGrid1->setDataset(&expQuery);

    PageControl1 = new QTabWidget(client());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(page, QStringLiteral("基本資料"));
    auto *dispatchPage = new QWidget(PageControl1);
    dispatchPage->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(dispatchPage, QStringLiteral("派車查詢"));

    // Builds an edit on the first tab bound to one expQuery field.
    auto edit = [this, page](const char *name, const char *field) {
        auto *e = new qui::DBEdit(page);
        e->setObjectName(QString::fromUtf8(name));
        e->setDataField(&expQuery, QString::fromUtf8(field));
        return e;
    };
    DBEdit5 = edit("DBEdit5", "drive_no");
    DBEdit1 = edit("DBEdit1", "drive_comp");
    DBEdit2 = edit("DBEdit2", "drive_name");
    DBEdit3 = edit("DBEdit3", "drive_tel");
    DBEdit4 = edit("DBEdit4", "drive_add");
    SpeedButton1 = new QToolButton(page);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    DBRichEdit1 = new qui::DBMemo(page);
    DBRichEdit1->setObjectName(QStringLiteral("DBRichEdit1"));
    DBRichEdit1->setDataField(&expQuery, QStringLiteral("drive_memo"));

    frmColorDBGrid1 = new TfrmColorDBGrid(page);
    frmColorDBGrid1->setObjectName(QStringLiteral("frmColorDBGrid1"));
    qui::DBGrid *costGrid = frmColorDBGrid1->DBGrid1;
    // Unlike the carrier list, the cost grid is typed into directly.
    costGrid->setReadOnly(false);
    costGrid->setColumns({{QStringLiteral("dr_item"), QStringLiteral("項目"), 200},
                          {QStringLiteral("dr_p"), QStringLiteral("費用"), 100}});
    costGrid->setDataset(&costQuery);
    quelt::addRowKeys(costGrid);
    sbdelete = new QPushButton(QStringLiteral("刪除"), page);
    sbdelete->setObjectName(QStringLiteral("sbdelete"));

    // After the loop r is 5: rows 0 to 4 hold label and edit, SpeedButton1 sits beside the address
    // in row 4, the memo takes row 5 across columns 1 and 2, the cost grid spans rows 0 to 5 in
    // column 3, and its delete button goes in row 6.
    auto *form = new QGridLayout(page);
    const std::pair<const char *, QWidget *> rows[] = {
        {"編號", DBEdit5}, {"貨運行", DBEdit1}, {"司機", DBEdit2}, {"電話", DBEdit3}, {"地址", DBEdit4}};
    int r = 0;
    for (const auto &[label, w] : rows) {
        form->addWidget(new QLabel(QString::fromUtf8(label), page), r, 0);
        form->addWidget(w, r, 1);
        ++r;
    }
    form->addWidget(SpeedButton1, 4, 2);
    form->addWidget(new QLabel(QStringLiteral("備註"), page), r, 0);
    form->addWidget(DBRichEdit1, r, 1, 1, 2);
    form->addWidget(frmColorDBGrid1, 0, 3, r + 1, 1);
    form->addWidget(sbdelete, r + 1, 3, Qt::AlignLeft);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(Label1);
    layout->addWidget(TfrmColorDBGrid1, 1);
    layout->addWidget(PageControl1, 1);

    // These stay off; CheckBtnState turns the print button off again each time it runs.
    toolbar->sbprint->setEnabled(false);
    toolbar->sblock->setEnabled(false);
    toolbar->sbunlock->setEnabled(false);
    toolbar->SpeedButton10->setEnabled(false);

    // A new carrier takes the company code; a new cost row takes the shown carrier's number and
    // the company, so it is read back under that carrier.
    expQuery.onNewRecord = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
    };
    expQuery.afterScroll = [this](qdb::Dataset &) { expQueryAfterScroll(); };
    costQuery.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("dr_no")).setAsString(driveNo(expQuery));
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
    };
    // Field edits are left out, so typing does not re-run the button checks for each change;
    // SpeedButton1Click calls CheckBtnState itself after setting a field.
    for (qdb::Dataset *ds : {&expQuery, &costQuery})
        ds->addListener([this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
            if (change != qdb::DatasetChange::FieldChanged)
                CheckBtnState();
        });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(sbdelete, &QPushButton::clicked, this, [this] { sbdeleteClick(); });
    // Called last, so the hooks and listeners are in place before the carrier list opens.
    FormCreate();
}

void Texpset::FormCreate()
{
    qui::setBackground(Label1, main_title_color);
    PageControl1->setTabVisible(1, false);
    PageControl1->setCurrentIndex(0);
    // Only the company's carriers are listed.
    expQuery.setSql(QStringLiteral("select * from driver where comp = ?"));
    expQuery.setParams({main_comp});
    if (!expQuery.open())
        dataError(expQuery.lastError());
    // Taken right after opening, so later comparisons go against the numbers as read from the
    // table.
    m_stored.remember();
    // Loads the first carrier's cost rows explicitly.
    expQueryAfterScroll();
}

// Run before the reload, the check reflects the carrier. Run again after it, the check sees a
// freshly read cost list with nothing unsaved.
void Texpset::expQueryAfterScroll()
{
    CheckBtnState();
    // Cost rows not saved go with the carrier they were entered under.
    costQuery.close();
    costQuery.setSql(QStringLiteral("select * from driver_cost where dr_no = ? and comp = ?"));
    // With no open carrier list, an empty number is passed.
    costQuery.setParams({expQuery.isActive() ? driveNo(expQuery) : QString(), main_comp});
    if (!costQuery.open())
        dataError(costQuery.lastError());
    CheckBtnState();
}

// Example: three carriers browsed at record 1 enable next but not prior; at record 3 only prior.
// Post is open while inserting even without main_u_save, otherwise only with unsaved changes and
// the save right. The carrier grid is disabled while a carrier is being edited, so the row cannot
// be left half typed.
void Texpset::CheckBtnState()
{
    const qdb::DatasetState st = expQuery.state();
    const bool browsing = st == qdb::DatasetState::Browse;
    const bool inserting = st == qdb::DatasetState::Insert;
    const bool changing = expQuery.isEditing() || quelt::hasUnsaved(costQuery);
    const int n = expQuery.recordCount();
    toolbar->sbprior->setEnabled(browsing && expQuery.recNo() > 1);
    toolbar->sbnext->setEnabled(browsing && expQuery.recNo() < n);
    toolbar->sbinsert->setEnabled((browsing || st == qdb::DatasetState::Edit) && main_u_add);
    toolbar->sbdelete->setEnabled(!inserting && n > 0 && main_u_delete);
    toolbar->sbpost->setEnabled(inserting || (changing && main_u_save));
    toolbar->sbcancel->setEnabled(inserting || changing);
    toolbar->sbprint->setEnabled(false);
    TfrmColorDBGrid1->setEnabled(!expQuery.isEditing());
}

void Texpset::toolbarsbinsertClick()
{
    if (expQuery.isActive())
        expQuery.insert();
}

void Texpset::toolbarsbdeleteClick()
{
    // Nothing is deleted from a closed or empty list.
    if (!expQuery.isActive() || expQuery.isEmpty())
        return;
    // A carrier being inserted is not in the table yet, so cancelling the insert is enough.
    if (expQuery.state() == qdb::DatasetState::Insert) {
        expQuery.cancel();
        return;
    }
    // The carrier goes with its cost rows, so that a later carrier given the
    // same number does not inherit them: those stored under the number the
    // database holds, not one typed since.
    const QString stored = m_stored.current();
    qdb::Connection &conn = DataModule1->CUSConnection1;
    qdb::Transaction tx(conn);
    QString error;
    // An empty stored number skips the cost delete. Costs go first; if the removal or the commit
    // then fails, the rollback restores them too.
    if (!stored.isEmpty()
        && !conn.exec(QStringLiteral("delete from driver_cost where comp = ? and dr_no = ?"), {main_comp, stored})) {
        error = conn.lastError();
    } else if (quelt::removeAtOnce(expQuery, &error) && tx.commit()) {
        CheckBtnState();
        return;
    }
    tx.rollback();
    // The helper's own message when it gave one, otherwise the connection's.
    dataError(error.isEmpty() ? conn.lastError() : error);
    // Reloads the cost rows so the grid shows what the table holds after the rollback.
    expQueryAfterScroll();
}

void Texpset::toolbarsbpostClick()
{
    // With no carrier shown there is nothing to post.
    if (!expQuery.isActive() || expQuery.isEmpty())
        return;
    const QString number = driveNo(expQuery);
    if (number.isEmpty()) {
        dataError(QStringLiteral("編號不可以為空!"));
        return;
    }
    // A new carrier's number must be free, and so must a number typed over a
    // stored one: the table would refuse the repeat with a less clear message.
    if (number != m_stored.current()) {
        expQuery1.close();
        expQuery1.setSql(QStringLiteral("select * from driver where drive_no = ? and comp = ?"));
        expQuery1.setParams({number, main_comp});
        if (!expQuery1.open()) {
            dataError(expQuery1.lastError());
            return;
        }
        if (!expQuery1.isEmpty()) {
            dataError(QStringLiteral("編號重覆!"));
            return;
        }
    }

    // Cost rows: drop those without an item, number the rest in grid order
    // and tie them to the carrier's number as it stands now.
    if (costQuery.isEditing() && !costQuery.post())
        return;
    quelt::dropEmptyRows(costQuery, QStringLiteral("dr_item"));
    // Controls are held during the loop so the grid does not follow each row. Two rows left after
    // dropping give positions 1 and 2 to rowNumberText.
    costQuery.disableControls();
    int position = 0;
    for (costQuery.first(); !costQuery.eof(); costQuery.next()) {
        costQuery.edit();
        costQuery.fieldByName(QStringLiteral("sn")).setAsString(quelt::rowNumberText(++position));
        // The number as typed now, so the cost rows follow a carrier whose number changed.
        costQuery.fieldByName(QStringLiteral("dr_no")).setAsString(number);
        costQuery.post();
    }
    costQuery.first();
    costQuery.enableControls();

    QString error;
    // Costs are listed before the carrier. Only a full success renews m_stored, so the next save
    // compares against the new number.
    if (qdb::updateBatches(DataModule1->CUSConnection1, {&costQuery, &expQuery}, &error))
        m_stored.remember();
    else
        dataError(error);
    CheckBtnState();
}

void Texpset::toolbarsbcancelClick()
{
    // Cancels the carrier row's pending edit or insert.
    expQuery.cancel();
    CheckBtnState();
}

void Texpset::toolbarsbpriorClick()
{
    // The afterScroll hook then reloads the cost rows for the carrier reached.
    expQuery.prior();
}

void Texpset::toolbarsbnextClick()
{
    expQuery.next();
}

void Texpset::SpeedButton1Click()
{
    QString address;
    // A closed address picker or no carrier row leaves everything as it was.
    if (!Taddr1::pick(this, &address) || !expQuery.isActive() || expQuery.isEmpty())
        return;
    // Puts the carrier into edit mode if it is not editing already; a refused edit stops here.
    if (!expQuery.isEditing() && !expQuery.edit())
        return;
    expQuery.fieldByName(QStringLiteral("drive_add")).setAsString(address);
    CheckBtnState();
}

void Texpset::sbdeleteClick()
{
    // Nothing to delete in an empty list.
    if (!costQuery.isActive() || costQuery.isEmpty())
        return;
    // Only the cached copy loses the row; the table loses it at the next post.
    costQuery.remove();
    CheckBtnState();
}
