/*
 * Runs the carrier maintenance window: the company's carriers in a grid with an edit page, and for
 * the current carrier its cost rows from driver_cost, linked by drive_no. Both datasets cache
 * their changes. Moving to another carrier reloads the cost list, which drops cost rows not saved.
 * m_stored.remember() is called after each load, save and reload, and its current() is the number
 * that delete and save treat as stored, even when the edit shows a newly typed one. Save checks
 * the number, renumbers the cost rows and writes both datasets through writeDecided.
 */
#include "master/carrierwindow.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "master/addresswizard.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(CarrierWindow, "expset");

using quelt::dataError;

namespace {

QString driveNo(const qdb::Dataset &ds)
{
    return ds.fieldByName(QStringLiteral("drive_no")).asString();
}

} // namespace

CarrierWindow::CarrierWindow(QWidget *owner)
    : RecordWindow(owner), m_carriers(&Connections::instance()->main), m_costs(&Connections::instance()->main),
      m_numberCheck(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("expset"));
    setWindowTitle(QStringLiteral("貨運行資料"));
    m_carriers.setName(QStringLiteral("carriers"));
    m_costs.setName(QStringLiteral("costs"));
    m_numberCheck.setName(QStringLiteral("numberCheck"));
    m_carriers.setCachedUpdates(true);
    m_costs.setCachedUpdates(true);

    m_title = new QLabel(QStringLiteral("貨運行資料管理"), client());
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(qui::mingFont(20));
    m_title->setAutoFillBackground(true);

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->grid()->setColumns({{QStringLiteral("drive_no"), QStringLiteral("編號"), 80},
                                {QStringLiteral("drive_comp"), QStringLiteral("貨運行"), 160},
                                {QStringLiteral("drive_name"), QStringLiteral("司機"), 100},
                                {QStringLiteral("drive_tel"), QStringLiteral("電話"), 120},
                                {QStringLiteral("drive_add"), QStringLiteral("地址"), 300}});
    m_list->grid()->setDataset(&m_carriers);

    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    auto *page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("basicPage"));
    m_pages->addTab(page, QStringLiteral("基本資料"));
    auto *dispatchPage = new QWidget(m_pages);
    dispatchPage->setObjectName(QStringLiteral("dispatchPage"));
    m_pages->addTab(dispatchPage, QStringLiteral("派車查詢"));

    auto edit = [this, page](const char *name, const char *field) {
        auto *e = new qui::DBEdit(page);
        e->setObjectName(QString::fromUtf8(name));
        e->setDataField(&m_carriers, QString::fromUtf8(field));
        return e;
    };
    m_numberEdit = edit("numberEdit", "drive_no");
    m_companyEdit = edit("companyEdit", "drive_comp");
    m_driverEdit = edit("driverEdit", "drive_name");
    m_phoneEdit = edit("phoneEdit", "drive_tel");
    m_addressEdit = edit("addressEdit", "drive_add");
    m_addressButton = new QToolButton(page);
    m_addressButton->setObjectName(QStringLiteral("addressButton"));
    m_addressButton->setText(QStringLiteral("..."));
    m_memoEdit = new qui::DBMemo(page);
    m_memoEdit->setObjectName(QStringLiteral("memoEdit"));
    m_memoEdit->setDataField(&m_carriers, QStringLiteral("drive_memo"));

    m_costList = new StripedGrid(page);
    m_costList->setObjectName(QStringLiteral("costList"));
    qui::DBGrid *costGrid = m_costList->grid();
    costGrid->setReadOnly(false);
    costGrid->setColumns({{QStringLiteral("dr_item"), QStringLiteral("項目"), 200},
                          {QStringLiteral("dr_p"), QStringLiteral("費用"), 100}});
    costGrid->setDataset(&m_costs);
    quelt::addRowKeys(costGrid);
    m_deleteCostButton = new QPushButton(QStringLiteral("刪除"), page);
    m_deleteCostButton->setObjectName(QStringLiteral("deleteCostButton"));

    auto *form = new QGridLayout(page);
    const std::pair<const char *, QWidget *> rows[] = {{"編號", m_numberEdit},
                                                       {"貨運行", m_companyEdit},
                                                       {"司機", m_driverEdit},
                                                       {"電話", m_phoneEdit},
                                                       {"地址", m_addressEdit}};
    int r = 0;
    for (const auto &[label, w] : rows) {
        form->addWidget(new QLabel(QString::fromUtf8(label), page), r, 0);
        form->addWidget(w, r, 1);
        ++r;
    }
    form->addWidget(m_addressButton, 4, 2);
    form->addWidget(new QLabel(QStringLiteral("備註"), page), r, 0);
    form->addWidget(m_memoEdit, r, 1, 1, 2);
    form->addWidget(m_costList, 0, 3, r + 1, 1);
    form->addWidget(m_deleteCostButton, r + 1, 3, Qt::AlignLeft);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_pages, 1);

    toolbar()->searchButton()->setEnabled(false);

    m_carriers.onNewRecord = [](qdb::Dataset &ds) { ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp); };
    // Each move to another carrier reloads the cost rows for that carrier.
    m_carriers.afterScroll = [this](qdb::Dataset &) { loadCosts(); };
    m_costs.onNewRecord = [this](qdb::Dataset &ds) {
        // A new cost row takes the carrier's number as it is typed now; save sets it again, so
        // later changes to the number follow.
        ds.fieldByName(QStringLiteral("dr_no")).setAsString(driveNo(m_carriers));
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
    };
    // Any cost-list change other than a field edit refreshes the toolbar, so added or removed cost
    // rows turn on save and cancel.
    m_costs.addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged)
            updateActions();
    });
    watchForLeave(&m_costs);
    connect(m_addressButton, &QToolButton::clicked, this, [this] { pickAddress(); });
    connect(m_deleteCostButton, &QPushButton::clicked, this, [this] { deleteCost(); });
    qui::setBackground(m_title, main_title_color);
    // The dispatch page is added but kept hidden.
    m_pages->setTabVisible(1, false);
    m_pages->setCurrentIndex(0);
    m_carriers.setSql(QStringLiteral("select * from driver where comp = ?"));
    m_carriers.setParams({main_comp});
    if (!m_carriers.open())
        dataError(m_carriers.lastError());
    m_stored.remember();
    setPrimaryDataset(&m_carriers);
    loadCosts();
}

void CarrierWindow::loadCosts()
{
    updateActions();
    // Cost rows not saved go with the carrier they were entered under.
    m_costs.close();
    m_costs.setSql(QStringLiteral("select * from driver_cost where dr_no = ? and comp = ?"));
    // With no open carrier list, the cost query runs with an empty number.
    m_costs.setParams({m_carriers.isActive() ? driveNo(m_carriers) : QString(), main_comp});
    if (!m_costs.open())
        dataError(m_costs.lastError());
    updateActions();
}

void CarrierWindow::updateActions()
{
    RecordWindow::updateActions();
    // Cost rows waiting are changes of the carrier shown.
    if (m_carriers.isActive() && !m_carriers.isEditing() && quelt::hasUnsaved(m_costs)) {
        toolbar()->deleteButton()->setEnabled(false);
        toolbar()->saveButton()->setEnabled(rights().save);
        toolbar()->cancelButton()->setEnabled(true);
    }
    // The list is locked while a carrier is in edit, so the cursor cannot move away, which would
    // also reload the cost rows.
    m_list->setEnabled(!m_carriers.isEditing());
}

void CarrierWindow::addRecord()
{
    // Nothing is added when the list is not open or the insert is refused.
    if (!m_carriers.isActive() || !m_carriers.insert())
        return;
    m_numberEdit->setFocus(); // the first field of the new carrier
    updateActions();
}

void CarrierWindow::deleteRecord()
{
    if (!m_carriers.isActive() || m_carriers.isEmpty())
        return;
    // A carrier not yet stored has no cost rows in the database, so the base delete handles it.
    if (m_carriers.state() == qdb::DatasetState::Insert) {
        RecordWindow::deleteRecord();
        return;
    }
    // The carrier goes with its cost rows, so that a later carrier given the
    // same number does not inherit them: those stored under the number the
    // database holds, not one typed since.
    const QString stored = m_stored.current();
    qdb::Connection &conn = Connections::instance()->main;
    // The cost delete and the carrier removal share one transaction, so both happen or neither
    // does.
    qdb::Transaction tx(conn);
    quelt::Result result;
    if (!stored.isEmpty()
        && !conn.exec(QStringLiteral("delete from driver_cost where comp = ? and dr_no = ?"), {main_comp, stored}))
        result = quelt::Result::refused(conn.lastError());
    else if ((result = quelt::removeAtOnce(m_carriers)) && tx.commit()) {
        updateActions();
        return;
    }
    tx.rollback();
    // If result succeeded, the failure was the commit, so the connection's error is shown;
    // otherwise the result's own message is. The cost rows are then reloaded.
    dataError(result ? conn.lastError() : result.message());
    loadCosts();
}

void CarrierWindow::save()
{
    if (!m_carriers.isActive() || m_carriers.isEmpty())
        return;
    const QString number = driveNo(m_carriers);
    if (number.isEmpty()) {
        dataError(QStringLiteral("編號不可以為空!"));
        return;
    }
    // A new carrier's number must be free, and so must a number typed over a
    // stored one: the table would refuse the repeat with a less clear message.
    if (number != m_stored.current()) {
        m_numberCheck.close();
        m_numberCheck.setSql(QStringLiteral("select * from driver where drive_no = ? and comp = ?"));
        m_numberCheck.setParams({number, main_comp});
        if (!m_numberCheck.open()) {
            dataError(m_numberCheck.lastError());
            return;
        }
        if (!m_numberCheck.isEmpty()) {
            dataError(QStringLiteral("編號重覆!"));
            return;
        }
    }

    // Cost rows: drop those without an item, number the rest in grid order
    // and tie them to the carrier's number as it stands now.
    if (m_costs.isEditing() && !m_costs.post())
        return;
    // Rows without an item are dropped before numbering, so the rows kept get positions 1, 2, 3 in
    // grid order, through rowNumberText into sn.
    quelt::dropEmptyRows(m_costs, QStringLiteral("dr_item"));
    // Controls are detached while the cursor walks every row, and reattached after returning to
    // the first row.
    m_costs.disableControls();
    int position = 0;
    for (m_costs.first(); !m_costs.eof(); m_costs.next()) {
        m_costs.edit();
        m_costs.fieldByName(QStringLiteral("sn")).setAsString(quelt::rowNumberText(++position));
        // dr_no is rewritten so the cost rows follow a number typed over the old one.
        m_costs.fieldByName(QStringLiteral("dr_no")).setAsString(number);
        m_costs.post();
    }
    m_costs.first();
    m_costs.enableControls();

    // A stored carrier's cost rows are written from the window's copy,
    // renumbered: only while they are stored as the window read them.
    qdb::Connection &conn = Connections::instance()->main;
    const QString stored = m_stored.current();
    const quelt::Result written = quelt::writeDecided(
        conn,
        [&] {
            // An empty stored number (a new carrier) skips the check with a default Result. For a
            // stored carrier, holdAsShown checks the driver row under the stored number, and the
            // cost query as the window read it, before the cached changes of both datasets are
            // written.
            return stored.isEmpty()
                       ? quelt::Result()
                       : quelt::holdAsShown(conn,
                                            quelt::storedRecord({QStringLiteral("driver"), main_comp, stored},
                                                                QStringLiteral("driver"), {QStringLiteral("drive_no")},
                                                                main_comp, {stored}),
                                            {{&m_costs, m_costs.sql(), m_costs.params()}});
        },
        {&m_costs, &m_carriers});
    // After a successful write the stored number is remembered again and the cost rows are
    // reloaded under the carrier's current number.
    if (written) {
        m_stored.remember();
        loadCosts(); // as stored, under the carrier's number now
    } else {
        dataError(written.message());
        // When the refusal is that the stored rows changed since they were read, the typing is
        // dropped and the window shows what is stored now under the old number.
        if (quelt::refusedAsShownNoMore(written))
            showStored(stored);
    }
    updateActions();
}

void CarrierWindow::showStored(const QString &number)
{
    // The typing dropped: the carriers and the cost rows as stored now.
    if (m_carriers.isEditing())
        m_carriers.cancel();
    // cancelBatch drops the cached carrier changes before requery reads the table again. The
    // carrier is then found by the given number and its cost rows are reloaded.
    m_carriers.cancelBatch();
    if (!m_carriers.requery())
        dataError(m_carriers.lastError());
    m_stored.remember();
    m_carriers.locate(QStringLiteral("drive_no"), {number});
    loadCosts();
}

void CarrierWindow::cancelEdits()
{
    RecordWindow::cancelEdits();
    loadCosts(); // cost rows not saved go too
}

void CarrierWindow::pickAddress()
{
    const std::optional<QString> address = AddressWizard::pick(this);
    // Nothing happens if the wizard is left without an address or no carrier is shown.
    if (!address || !m_carriers.isActive() || m_carriers.isEmpty())
        return;
    if (!m_carriers.isEditing() && !m_carriers.edit())
        return;
    m_carriers.fieldByName(QStringLiteral("drive_add")).setAsString(*address);
    updateActions();
}

void CarrierWindow::deleteCost()
{
    // Nothing to delete in an empty list.
    if (!m_costs.isActive() || m_costs.isEmpty())
        return;
    // m_costs caches updates, so the removed row leaves the database only when save writes the
    // cost list.
    m_costs.remove();
    updateActions();
}
