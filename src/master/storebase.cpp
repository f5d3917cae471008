/*
 * Warehouse setup window: an editable grid over the company's store rows, with toolbar handlers
 * for insert, delete, save, cancel, moving and search. Edits stay cached in storeQuery and are
 * written in one batch on save. m_stored is remembered after each open and each successful save;
 * delete reads its current() and the repeat check its rows(). Every dataset change except a field
 * change refreshes the toolbar through CheckBtnState.
 */
#include "master/storebase.h"

#include <QSet>
#include <QVBoxLayout>

#include "common/globals.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/datamodule.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(Tstorebase, "storebase");

using quelt::dataError;

Tstorebase::Tstorebase(QWidget *owner) : Tbase(owner), storeQuery(&DataModule1->CUSConnection1)
{
    setObjectName(QStringLiteral("storebase"));
    setWindowTitle(QStringLiteral("倉庫設定"));
    storeQuery.setName(QStringLiteral("storeQuery"));
    // Cached updates keep every edit in memory until toolbarsbpostClick writes the batch or
    // toolbarsbcancelClick drops it.
    storeQuery.setCachedUpdates(true);

    Label1 = new QLabel(QStringLiteral("倉庫設定"), client());
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(qui::mingFont(20));
    Label1->setAutoFillBackground(true);
    TfrmColorDBGrid1 = new TfrmColorDBGrid(client());
    TfrmColorDBGrid1->setObjectName(QStringLiteral("TfrmColorDBGrid1"));
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(Label1);
    layout->addWidget(TfrmColorDBGrid1, 1);

    qui::DBGrid *grid = TfrmColorDBGrid1->DBGrid1;
    grid->setReadOnly(false);
    grid->setColumns({{QStringLiteral("store_no"), QStringLiteral("倉庫名稱"), 160},
                      {QStringLiteral("store_user"), QStringLiteral("聯絡人"), 110},
                      {QStringLiteral("store_tel"), QStringLiteral("電話"), 130},
                      {QStringLiteral("store_add"), QStringLiteral("地址"), 380},
                      {QStringLiteral("store_ip"), QStringLiteral("倉庫代號"), 100}});
    grid->setDataset(&storeQuery);
    quelt::addRowKeys(grid);

    toolbar->sbprint->setEnabled(false);
    toolbar->sblock->setEnabled(false);
    toolbar->sbunlock->setEnabled(false);

    // comp is not a grid column, so each new row takes the company here instead.
    storeQuery.onNewRecord = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
    };
    // A new row left without a name goes at once.
    storeQuery.afterPost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("store_no")).asString().isEmpty())
            ds.remove();
    };
    // Field changes are left out; every other change of the dataset recomputes the toolbar
    // buttons.
    storeQuery.addListener([this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged)
            CheckBtnState();
    });
    FormCreate();
}

void Tstorebase::FormCreate()
{
    qui::setBackground(Label1, main_title_color);
    openFor(QStringLiteral("select * from store where comp = ?"), {main_comp});
    CheckBtnState();
    // An empty list opens straight into a new row, so the first warehouse can be typed at once.
    if (storeQuery.isEmpty())
        toolbarsbinsertClick();
}

void Tstorebase::openFor(const QString &sql, const QVariantList &params)
{
    storeQuery.close();
    storeQuery.setSql(sql);
    storeQuery.setParams(params);
    // A failed open is only reported; prepareFields then returns at once, because the dataset is
    // not active.
    if (!storeQuery.open())
        dataError(storeQuery.lastError());
    prepareFields();
    m_stored.remember();
}

void Tstorebase::prepareFields()
{
    if (!storeQuery.isActive())
        return;
    // Sets the field's size and cuts any text set through it to that many characters: with a limit
    // of 10, a 14-character entry keeps its first 10.
    auto limit = [this](const QString &name, int length) {
        qdb::Field &f = storeQuery.fieldByName(name);
        f.setSize(length);
        f.onSetText = [length](qdb::Field &field, const QString &text) {
            return field.setValue(text.left(length));
        };
    };
    limit(QStringLiteral("store_no"), StoreNoLength);
    limit(QStringLiteral("store_add"), StoreAddLength);
    // Emptying the name of a stored warehouse would delete it at the next
    // save without the delete's checks; the old name stays instead.
    storeQuery.fieldByName(QStringLiteral("store_no")).onValidate =
        [](qdb::Field &f, const QVariant &value) {
            // An empty name is refused only in Edit state. A row in Insert state may be left
            // empty, and afterPost then removes it.
            return !(value.toString().isEmpty() && f.dataset().state() == qdb::DatasetState::Edit);
        };
}

void Tstorebase::CheckBtnState()
{
    quelt::listButtonStates(*toolbar, storeQuery, true);
}

void Tstorebase::toolbarsbinsertClick()
{
    if (!storeQuery.isActive())
        return;
    storeQuery.append();
    toolbar->sbpost->setEnabled(main_u_save);
    toolbar->sbcancel->setEnabled(true);
    toolbar->sbinsert->setEnabled(false);
}

void Tstorebase::toolbarsbdeleteClick()
{
    if (!storeQuery.isActive())
        return;
    qdb::Connection &conn = DataModule1->CUSConnection1;
    // The last warehouse stored, too: a list of one stored row and one new
    // row not yet saved still holds the company's only warehouse.
    const QVariant stored = conn.scalar(QStringLiteral("select count(*) from store where comp = ?"), {main_comp});
    if (!stored.isValid()) {
        dataError(conn.lastError());
        return;
    }
    // Refused when the list holds at most one row, or when the current row has a stored name and
    // the table holds at most one warehouse for the company. For example, with one stored row and
    // one new row, recordCount is 2 but the table count is 1, so the stored row cannot be deleted.
    if (storeQuery.recordCount() <= 1 || (!m_stored.current().isEmpty() && stored.toInt() <= 1)) {
        dataError(QStringLiteral("不可刪除!"));
        return;
    }
    if (storeQuery.state() == qdb::DatasetState::Insert) {
        storeQuery.cancel();   // a row never stored: nothing to check
        CheckBtnState();
        return;
    }
    // Documents carry the name the database holds, not one typed since.
    const QString store = m_stored.current();
    // With no stored name, the usage look-up is skipped and the row goes straight to removeAtOnce.
    if (!store.isEmpty()) {
        const QVariant used = conn.scalar(
            QStringLiteral("select count(*) from stock_m where comp = ? and stock_store = ?"), {main_comp, store});
        if (!used.isValid()) {
            dataError(conn.lastError());
            return;
        }
        if (used.toInt() > 0) {
            dataError(QStringLiteral("已有單據不可刪除!"));
            return;
        }
    }
    QString error;
    // removeAtOnce fills error on failure. The buttons are refreshed whether or not it succeeded.
    if (!quelt::removeAtOnce(storeQuery, &error))
        dataError(error);
    CheckBtnState();
}

void Tstorebase::toolbarsbpostClick()
{
    if (!storeQuery.isActive())
        return;
    // Posting first puts the row being typed into the batch. A refused post leaves everything
    // pending and skips the write.
    if (storeQuery.isEditing() && !storeQuery.post())
        return;
    quelt::dropEmptyRows(storeQuery, QStringLiteral("store_no"));
    if (storeQuery.updateBatch()) {
        // Only a written batch renews m_stored, so after a failed save the stored names are still
        // those the database holds.
        m_stored.remember();
    } else {
        // The edits stay pending. Only a repeated name is reported as one; any
        // other refusal (a lost connection) says what went wrong.
        const QString error = storeQuery.lastError();
        // repeatsAName runs only after a refused write, to choose the message.
        dataError(repeatsAName() ? QStringLiteral("編號重複!") : error);
    }
    CheckBtnState();
}

bool Tstorebase::repeatsAName()
{
    qdb::Connection &conn = DataModule1->CUSConnection1;
    QSet<QString> names;
    // Walks each row's stored and current names. A name met twice in the list is a repeat. A
    // changed name is also counted in the table, so renaming a row to a name the table already
    // holds finds a count of 1 and reports a repeat.
    for (const auto &[stored, name] : m_stored.rows()) {
        if (names.contains(name))
            return true;
        names.insert(name);
        // An unchanged name is already in the table as this same row, so counting it would always
        // find one.
        if (name == stored)
            continue;
        const QVariant held = conn.scalar(
            QStringLiteral("select count(*) from store where comp = ? and store_no = ?"), {main_comp, name});
        // An invalid result from a failed look-up gives toInt() 0, so it is not counted as a
        // repeat.
        if (held.toInt() > 0)   // a failed look-up is no proof of a repeat
            return true;
    }
    return false;
}

void Tstorebase::toolbarsbcancelClick()
{
    storeQuery.cancelBatch();
    CheckBtnState();
}

void Tstorebase::toolbarsbpriorClick()
{
    storeQuery.prior();
    CheckBtnState();
}

void Tstorebase::toolbarsbnextClick()
{
    storeQuery.next();
    CheckBtnState();
}

void Tstorebase::toolbarSpeedButton10Click()
{
    // One pattern is bound to both like placeholders after comp, matching either the name or the
    // telephone column.
    const QString t = quelt::containsPattern(toolbar->Edit1->text());
    openFor(QStringLiteral("select * from store where comp = ? and (store_no like ? or store_tel like ?)"),
            {main_comp, t, t});
    CheckBtnState();
}
