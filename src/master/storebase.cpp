#include "master/storebase.h"

#include <QVBoxLayout>

#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/datamodule.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(Tstorebase, "storebase");

namespace {

const QString kDataError = QStringLiteral("資料錯誤");

void dataError(const QString &text)
{
    qui::messageBox(text, kDataError, QMessageBox::Critical);
}

} // namespace

Tstorebase::Tstorebase(QWidget *owner) : Tbase(owner), storeQuery(&DataModule1->CUSConnection1)
{
    setObjectName(QStringLiteral("storebase"));
    setWindowTitle(QStringLiteral("倉庫設定"));
    storeQuery.setName(QStringLiteral("storeQuery"));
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

    storeQuery.onNewRecord = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
    };
    // A new row left without a name goes at once.
    storeQuery.afterPost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("store_no")).asString().isEmpty())
            ds.remove();
    };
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
    if (storeQuery.isEmpty())
        toolbarsbinsertClick();
}

void Tstorebase::openFor(const QString &sql, const QVariantList &params)
{
    storeQuery.close();
    storeQuery.setSql(sql);
    storeQuery.setParams(params);
    if (!storeQuery.open())
        dataError(storeQuery.lastError());
    prepareFields();
}

void Tstorebase::prepareFields()
{
    if (!storeQuery.isActive())
        return;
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
            return !(value.toString().isEmpty() && f.dataset().state() == qdb::DatasetState::Edit);
        };
}

void Tstorebase::CheckBtnState()
{
    const qdb::DatasetState st = storeQuery.state();
    const bool browsing = st == qdb::DatasetState::Browse;
    const bool editing = st == qdb::DatasetState::Edit || st == qdb::DatasetState::Insert;
    const bool pending = quelt::hasUnsaved(storeQuery);
    const int n = storeQuery.recordCount();
    toolbar->sbprior->setEnabled(browsing && storeQuery.recNo() > 1);
    toolbar->sbnext->setEnabled(browsing && storeQuery.recNo() < n);
    toolbar->sbinsert->setEnabled((browsing || st == qdb::DatasetState::Edit) && main_u_add);
    toolbar->sbdelete->setEnabled(st != qdb::DatasetState::Insert && n > 0 && main_u_delete);
    toolbar->sbpost->setEnabled((editing || pending) && main_u_save);
    toolbar->sbcancel->setEnabled(editing || pending);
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
    if (storeQuery.recordCount() <= 1) {
        dataError(QStringLiteral("不可刪除!"));
        return;
    }
    if (storeQuery.state() == qdb::DatasetState::Insert) {
        storeQuery.cancel();   // a row never stored: nothing to check
        CheckBtnState();
        return;
    }
    const QString store = storeQuery.fieldByName(QStringLiteral("store_no")).asString();
    const QVariant used = DataModule1->CUSConnection1.scalar(
        QStringLiteral("select count(*) from stock_m where comp = ? and stock_store = ?"),
        {main_comp, store});
    if (!used.isValid()) {
        dataError(DataModule1->CUSConnection1.lastError());
        return;
    }
    if (used.toInt() > 0) {
        dataError(QStringLiteral("已有單據不可刪除!"));
        return;
    }
    QString error;
    if (!quelt::removeAtOnce(storeQuery, &error))
        dataError(error);
    CheckBtnState();
}

void Tstorebase::toolbarsbpostClick()
{
    if (!storeQuery.isActive())
        return;
    if (storeQuery.isEditing() && !storeQuery.post())
        return;
    quelt::dropEmptyRows(storeQuery, QStringLiteral("store_no"));
    if (!storeQuery.updateBatch()) {
        // A repeated name is what the key refuses; the edits stay pending.
        dataError(QStringLiteral("編號重複!"));
        CheckBtnState();
        return;
    }
    CheckBtnState();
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
    const QString t = quelt::containsPattern(toolbar->Edit1->text());
    openFor(QStringLiteral("select * from store where comp = ? and (store_no like ? or store_tel like ?)"),
            {main_comp, t, t});
    CheckBtnState();
}
