#pragma once

// Warehouses ("倉庫設定", program code A03): the company's `store` rows in
// one editable grid. Edits stay in memory until "存檔"; a delete is written
// at once. The last warehouse and a warehouse named on a document header are
// never deleted.

#include <QLabel>

#include "master/listrules.h"
#include "platform/db/dataset.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class WarehouseWindow : public RecordWindow {
public:
    explicit WarehouseWindow(QWidget *owner = nullptr);

    /// The company's warehouses, edited in memory until "存檔".
    qdb::Dataset &warehouses() { return m_warehouses; }
    qui::DBGrid *grid() const { return m_list->grid(); }

    void deleteRecord() override;
    void save() override;
    void search(const QString &text) override;

    /// Longest warehouse name and address the window takes.
    static constexpr int StoreNoLength = 20;
    static constexpr int StoreAddLength = 50;

private:
    void openFor(const QString &sql, const QVariantList &params);
    void prepareFields();
    /// True when the list would store a name twice: two rows with one name,
    /// or a new or renamed row taking a name the company already has.
    bool repeatsAName();

    qdb::Dataset m_warehouses;
    QLabel *m_title;
    StripedGrid *m_list;
    quelt::StoredKeys m_stored{m_warehouses, QStringLiteral("store_no")};
};
