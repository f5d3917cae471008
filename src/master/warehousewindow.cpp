#include "master/warehousewindow.h"
#include "common/likepattern.h"

#include <QSet>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/dbread.h"
#include "common/references.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(WarehouseWindow, "storebase");

using quelt::dataError;

WarehouseWindow::WarehouseWindow(QWidget *owner) : RecordWindow(owner), m_warehouses(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("storebase"));
    setWindowTitle(QStringLiteral("倉庫設定"));
    m_warehouses.setName(QStringLiteral("warehouses"));
    m_warehouses.setCachedUpdates(true);

    m_title = new QLabel(QStringLiteral("倉庫設定"), client());
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(qui::mingFont(20));
    m_title->setAutoFillBackground(true);
    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(m_list, 1);

    qui::DBGrid *grid = m_list->grid();
    grid->setReadOnly(false);
    grid->setColumns({{QStringLiteral("store_no"), QStringLiteral("倉庫名稱"), 160},
                      {QStringLiteral("store_user"), QStringLiteral("聯絡人"), 110},
                      {QStringLiteral("store_tel"), QStringLiteral("電話"), 130},
                      {QStringLiteral("store_add"), QStringLiteral("地址"), 380},
                      {QStringLiteral("store_ip"), QStringLiteral("倉庫代號"), 100}});
    grid->setDataset(&m_warehouses);
    quelt::addRowKeys(grid);

    m_warehouses.onNewRecord = [](qdb::Dataset &ds) { ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp); };
    // A new row left without a name goes at once.
    m_warehouses.afterPost = [](qdb::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("store_no")).asString().isEmpty())
            ds.remove();
    };
    qui::setBackground(m_title, main_title_color);
    openFor(QStringLiteral("select * from store where comp = ?"), {main_comp});
    setPrimaryDataset(&m_warehouses, grid, CancelScope::AllPending);
    if (m_warehouses.isEmpty())
        addRowReadyForInput();
}

void WarehouseWindow::openFor(const QString &sql, const QVariantList &params)
{
    m_warehouses.close();
    m_warehouses.setSql(sql);
    m_warehouses.setParams(params);
    if (!m_warehouses.open())
        dataError(m_warehouses.lastError());
    prepareFields();
    m_stored.remember();
}

void WarehouseWindow::prepareFields()
{
    if (!m_warehouses.isActive())
        return;
    auto limit = [this](const QString &name, int length) {
        qdb::Field &f = m_warehouses.fieldByName(name);
        f.setSize(length);
        f.onSetText = [length](qdb::Field &field, const QString &text) { return field.setValue(text.left(length)); };
    };
    limit(QStringLiteral("store_no"), StoreNoLength);
    limit(QStringLiteral("store_add"), StoreAddLength);
    // Emptying the name of a stored warehouse would delete it at the next
    // save without the delete's checks; the old name stays instead.
    m_warehouses.fieldByName(QStringLiteral("store_no")).onValidate = [](qdb::Field &f, const QVariant &value) {
        return !(value.toString().isEmpty() && f.dataset().state() == qdb::DatasetState::Edit);
    };
}

void WarehouseWindow::deleteRecord()
{
    if (!m_warehouses.isActive())
        return;
    qdb::Connection &conn = Connections::instance()->main;
    // The last warehouse stored, too: a list of one stored row and one new
    // row not yet saved still holds the company's only warehouse.
    const QVariant stored = conn.scalar(QStringLiteral("select count(*) from store where comp = ?"), {main_comp});
    if (!stored.isValid()) {
        dataError(conn.lastError());
        return;
    }
    if (m_warehouses.recordCount() <= 1 || (!m_stored.current().isEmpty() && stored.toInt() <= 1)) {
        dataError(QStringLiteral("不可刪除!"));
        return;
    }
    if (m_warehouses.state() == qdb::DatasetState::Insert) {
        RecordWindow::deleteRecord(); // a row never stored: nothing to check
        return;
    }
    // Documents carry the name the database holds, not one typed since.
    const QString store = m_stored.current();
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
    // Decided again with the warehouse held: a document another clerk saved
    // on it while the question was up refuses it.
    const quelt::Result removed = quelt::removeDecided(
        conn, m_warehouses, [&conn, &store] { return quelt::decideWarehouseUnreferenced(conn, main_comp, store); });
    dataError(removed);
    if (removed.message() == quelt::kGoneMeanwhile)
        openFor(QString(m_warehouses.sql()), QVariantList(m_warehouses.params()));
    updateActions();
}

void WarehouseWindow::save()
{
    if (!m_warehouses.isActive())
        return;
    if (m_warehouses.isEditing() && !m_warehouses.post())
        return;
    quelt::dropEmptyRows(m_warehouses, QStringLiteral("store_no"));
    if (m_warehouses.updateBatch()) {
        m_stored.remember();
    } else {
        // The edits stay pending. Only a repeated name is reported as one; any
        // other refusal (a lost connection) says what went wrong.
        const QString error = m_warehouses.lastError();
        dataError(repeatsAName() ? QStringLiteral("編號重複!") : error);
    }
    updateActions();
}

bool WarehouseWindow::repeatsAName()
{
    qdb::Connection &conn = Connections::instance()->main;
    QSet<QString> names;
    for (const auto &[stored, name] : m_stored.rows()) {
        if (names.contains(name))
            return true;
        names.insert(name);
        if (name == stored)
            continue;
        const QVariant held = conn.scalar(QStringLiteral("select count(*) from store where comp = ? and store_no = ?"),
                                          {main_comp, name});
        if (held.toInt() > 0) // a failed look-up is no proof of a repeat
            return true;
    }
    return false;
}

void WarehouseWindow::search(const QString &text)
{
    const QString t = quelt::literalContainsPattern(text);
    openFor(QStringLiteral(
                "select * from store where comp = ? and (store_no like ? escape '!' or store_tel like ? escape '!')"),
            {main_comp, t, t});
    updateActions();
}
