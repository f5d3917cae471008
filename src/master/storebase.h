#pragma once

// Warehouses ("倉庫設定", program code A03): the company's `store` rows in
// one editable grid. Edits stay in memory until "存檔"; a delete is written
// at once. The last warehouse and a warehouse named on a document header are
// never deleted.

#include <QLabel>

#include "master/listrules.h"
#include "platform/db/dataset.h"
#include "shell/base.h"
#include "shell/frmcolordbgrid.h"

class Tstorebase : public Tbase {
public:
    explicit Tstorebase(QWidget *owner = nullptr);

    qdb::Dataset storeQuery;   // the company's warehouses, cached updates
    QLabel *Label1;            // title
    TfrmColorDBGrid *TfrmColorDBGrid1;

    void FormCreate();
    void CheckBtnState();

    void toolbarsbinsertClick() override;
    void toolbarsbdeleteClick() override;
    void toolbarsbpostClick() override;
    void toolbarsbcancelClick() override;
    void toolbarsbpriorClick() override;
    void toolbarsbnextClick() override;
    void toolbarSpeedButton10Click() override;

    /// Longest warehouse name and address the window takes.
    static constexpr int StoreNoLength = 20;
    static constexpr int StoreAddLength = 50;

private:
    void openFor(const QString &sql, const QVariantList &params);
    void prepareFields();
    /// True when the list would store a name twice: two rows with one name,
    /// or a new or renamed row taking a name the company already has.
    bool repeatsAName();

    quelt::StoredKeys m_stored{storeQuery, QStringLiteral("store_no")};
};
