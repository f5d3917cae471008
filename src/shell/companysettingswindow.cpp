/*
 * Shows the main connection's companies in a grid beside a form, both bound to one cached-updates
 * dataset, with tabs for currencies, parameters and letterhead. companyShown keeps the tabs on the
 * row in view. Adding appends a row, makes the short name editable and disables the grid and tabs
 * until the row is saved or cancelled. Saving posts the row, then writes the batch and, for a new
 * company, seeds its login rows, all in one transaction. Only after that is the batch accepted and
 * the list reopened on the saved name. Deleting checks the company once before asking and again,
 * held, inside the transaction that removes its shell rows and its row.
 */
#include "shell/companysettingswindow.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/companyrecords.h"
#include "shell/connections.h"
#include "shell/currencypage.h"
#include "shell/letterheadpage.h"
#include "shell/parameterpage.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(CompanySettingsWindow, "sysset");

namespace {

// Backgrounds for the short-name edit: silver while it is read-only, white while a new company's
// name is being typed.
constexpr unsigned kSilver = 0xC0C0C0; // $BBGGRR
constexpr unsigned kWhite = 0xFFFFFF;

// Shows a critical box for refused actions: an empty or duplicate name, a company that may not be
// deleted, or a failed removal that changed nothing.
void refuse(const QString &text)
{
    qui::messageBox(text, QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

QString compName(const qdb::Dataset &ds)
{
    return ds.fieldByName(QStringLiteral("comp_name")).asString();
}

} // namespace

// The companies dataset lives on the main connection. With cached updates, posted changes stay in
// the dataset until save or deleteRecord writes them with writeBatch inside a transaction.
CompanySettingsWindow::CompanySettingsWindow(QWidget *owner)
    : RecordWindow(owner), m_companies(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("sysset"));
    setWindowTitle(QStringLiteral("基本設定"));
    m_companies.setName(QStringLiteral("companies"));
    m_companies.setCachedUpdates(true);

    m_title = quelt::titleBand(QStringLiteral("公司資料設定"), client());

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    m_list->grid()->setColumns({{QStringLiteral("comp_name"), QStringLiteral("公司簡稱"), 100},
                                {QStringLiteral("comp_title"), QStringLiteral("公司名稱"), 220}});
    m_list->grid()->setDataset(&m_companies);

    m_panel = new QWidget(client());
    m_panel->setObjectName(QStringLiteral("companyPanel"));
    m_panel->setAutoFillBackground(true);
    qui::setBackground(m_panel, main_panel_color);
    auto *form = new QFormLayout(m_panel);
    // Each call adds a labelled edit to the form, bound to a field of the companies dataset, and
    // returns it so some edits can be adjusted afterwards.
    auto edit = [this, form](const char *name, const char *field, const char *label) {
        return addBoundEdit(form, m_companies, name, field, label);
    };
    m_shortNameEdit = edit("shortNameEdit", "comp_name", "公司簡稱");
    // Caps what can be typed for a new company's short name.
    m_shortNameEdit->setMaxLength(ShortNameLength);
    edit("invoiceNumberEdit", "comp_invno", "統一編號");
    edit("titleEdit", "comp_title", "公司抬頭");
    edit("phoneEdit", "comp_tel", "公司電話");
    edit("faxEdit", "comp_fax", "公司傳真");
    edit("addressEdit", "comp_add", "公司地址");
    edit("webEdit", "comp_web", "公司網址");
    edit("mailEdit", "comp_mail", "電子郵件");
    edit("invoiceAddressEdit", "comp_invadd", "發票地址");
    edit("englishTitleEdit", "comp_title2", "英文抬頭");
    edit("englishAddressEdit", "comp_add2", "英文地址");
    m_volumeEdit = edit("volumeEdit", "comp_K", "材積換算");
    // Dates are always held and shown as yyyy/MM/dd by the system itself,
    // whatever the desktop's locale, so there is nothing left to repair.
    m_dateFormatButton = new QPushButton(QStringLiteral("修正日期格式"), m_panel);
    m_dateFormatButton->setObjectName(QStringLiteral("dateFormatButton"));
    m_dateFormatButton->setEnabled(false);
    m_dateFormatButton->setToolTip(QStringLiteral("本系統的日期一律以 yyyy/MM/dd 格式儲存及顯示，不需修正"));
    form->addRow(QString(), m_dateFormatButton);

    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    m_parameterPage = new ParameterPage(m_pages);
    // The two pages refer to each other. Both must exist before the currency page takes the
    // parameter page's thousands box and the parameter page is given the currency page.
    m_currencyPage = new CurrencyPage(m_parameterPage->thousandsBox(), m_pages);
    m_parameterPage->setCurrencyPage(m_currencyPage);
    m_letterheadPage = new LetterheadPage(m_pages);
    m_pages->addTab(m_currencyPage, QStringLiteral("幣別匯率"));
    m_pages->addTab(m_parameterPage, QStringLiteral("參數設定"));
    m_pages->addTab(m_letterheadPage, QStringLiteral("公司表頭"));
    m_pages->setCurrentIndex(0);

    // Binds comp_cur to a list drawn from the currency page's currencies. companyShown reloads
    // this list because the currencies change with the company in view.
    m_accountingCurrencyBox = new qui::DBLookupComboBox(m_currencyPage);
    m_accountingCurrencyBox->setObjectName(QStringLiteral("accountingCurrencyBox"));
    m_accountingCurrencyBox->setDataField(&m_companies, QStringLiteral("comp_cur"));
    m_accountingCurrencyBox->setListSource(&m_currencyPage->currencies(), QStringLiteral("cuery_no"),
                                           QStringLiteral("cuery_no"));
    m_currencyPage->placeAccountingCurrencyBox(m_accountingCurrencyBox);
    // The currencies are records of their own, with the page's own buttons.
    handRightsTo(m_currencyPage->currencies(), RightsRole::Records);

    auto *upper = new QHBoxLayout;
    upper->addWidget(m_list, 1);
    upper->addWidget(m_panel, 1);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addLayout(upper, 1);
    layout->addWidget(m_pages, 1);

    // A new company's accounting currency defaults to NT$, the currency seedCompany creates for
    // it.
    m_companies.onNewRecord = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp_cur")).setAsString(QStringLiteral("NT$"));
    };
    // Every move through the grid refreshes the pages and the toolbar for the row now in view.
    m_companies.afterScroll = [this](qdb::Dataset &) { companyShown(); };

    // Opens on the logged-in company before the dataset is handed to the record window as its
    // primary dataset.
    openCompanies(main_comp);
    setPrimaryDataset(&m_companies, m_list->grid(), CancelScope::AllPending);
}

// Reloads every company sorted by name. If opening fails, openOrReport reports it and the dataset
// stays closed; the isActive checks in the other methods then return at once.
void CompanySettingsWindow::openCompanies(const QString &current)
{
    m_companies.close();
    m_companies.setSql(QStringLiteral("select * from company order by comp_name"));
    if (!qui::openOrReport(m_companies))
        return;
    // Set after opening, once the fields exist. The material-volume factor is then shown with four
    // decimals.
    m_companies.fieldByName(QStringLiteral("comp_K")).setDisplayFormat(QStringLiteral("0.0000"));
    // Falls back to the first company when no name is given or the name is no longer stored, for
    // example after a delete.
    if (current.isEmpty() || !m_companies.locate(QStringLiteral("comp_name"), {current}))
        m_companies.first();
    // Called explicitly as well as by afterScroll, so the pages follow the reopened row.
    companyShown();
}

// Adding mode survives only while the row is in Insert: scrolling, cancelling or posting clears
// it. A closed dataset gives the pages an empty company.
void CompanySettingsWindow::companyShown()
{
    const bool inserting = m_companies.state() == qdb::DatasetState::Insert;
    if (!inserting)
        setAdding(false);
    const QString comp = m_companies.isActive() ? compName(m_companies) : QString();
    m_currencyPage->showCompany(comp);
    m_accountingCurrencyBox->reloadList();
    m_parameterPage->showCompany(comp);
    m_letterheadPage->showCompany(comp);
    updateActions();
}

void CompanySettingsWindow::setAdding(bool adding)
{
    m_adding = adding;
    m_shortNameEdit->setReadOnly(!adding);
    qui::setBackground(m_shortNameEdit, adding ? kWhite : kSilver);
    m_list->grid()->setEnabled(!adding);
    // A company without a name has no currencies or parameters to edit yet:
    // the seeds arrive with its first save.
    m_currencyPage->setEnabled(!adding);
    m_parameterPage->setEnabled(!adding);
    m_letterheadPage->setEnabled(!adding);
}

QString CompanySettingsWindow::shortName() const
{
    // Pushes the text still in the edit into the field before reading it. Example: "  ABC " is
    // returned as "ABC".
    m_shortNameEdit->commit();
    return compName(m_companies).trimmed();
}

void CompanySettingsWindow::updateActions()
{
    RecordWindow::updateActions();
    // A company not yet saved is given up with "取消", not deleted.
    if (m_companies.state() == qdb::DatasetState::Insert)
        toolbar()->deleteButton()->setEnabled(false);
}

// Appends the new row only when the dataset is open. The volume factor defaults to 1, and focus
// goes to the short name, which is editable only in adding mode.
void CompanySettingsWindow::addRecord()
{
    if (!m_companies.isActive())
        return;
    if (!m_companies.append())
        return;
    m_companies.fieldByName(QStringLiteral("comp_K")).setAsDouble(1);
    setAdding(true);
    updateActions();
    m_shortNameEdit->setFocus();
}

// The steps run in this order: name check, duplicate check (new company only), writing the trimmed
// name back, defaulting an empty currency to the currency page's first code, then posting. Any
// refusal leaves the row unposted.
void CompanySettingsWindow::save()
{
    if (!m_companies.isActive())
        return;
    qdb::Connection &conn = Connections::instance()->main;
    const QString name = shortName();
    if (name.isEmpty()) {
        refuse(QStringLiteral("公司編號不可以為空!"));
        return;
    }
    if (m_adding) {
        // A name in use would mix the new company's rows into another's.
        const QVariant held = conn.scalar(QStringLiteral("select count(*) from company where comp_name = ?"), {name});
        // A failed count stops the save with the database's error instead of treating it as "no
        // duplicate".
        if (!held.isValid()) {
            qui::showDataError(conn.lastError());
            return;
        }
        if (held.toInt() > 0) {
            refuse(QStringLiteral("公司編號重複!"));
            return;
        }
    }
    if (!m_companies.isEditing())
        m_companies.edit();
    if (m_adding)
        m_companies.fieldByName(QStringLiteral("comp_name")).setAsString(name);
    if (m_companies.fieldByName(QStringLiteral("comp_cur")).asString().isEmpty())
        m_companies.fieldByName(QStringLiteral("comp_cur")).setAsString(m_currencyPage->firstCode());
    // Copied before posting so that the seeding decision below stays fixed even if adding mode is
    // cleared while the row is posted.
    const bool adding = m_adding;
    if (!postWithoutScrollHandler(m_companies))
        return;

    QString error;
    {
        // Writing the batch, seeding the new company and committing succeed or fail together. On
        // failure the batch is not accepted, so the posted row stays pending and can be saved
        // again or cancelled.
        qdb::Transaction transaction(conn);
        bool ok = m_companies.writeBatch();
        if (!ok)
            error = m_companies.lastError();
        if (ok && adding) {
            const quelt::Result seeded = quelt::seedCompany(conn, name);
            ok = seeded.ok();
            error = seeded.message();
        }
        if (ok && !transaction.commit()) {
            ok = false;
            error = conn.lastError();
        }
        if (!ok) {
            qui::showDataError(error);
            updateActions();
            return;
        }
    }
    // The batch is accepted only after the commit. Reopening then picks up the stored rows and
    // shows the saved company.
    m_companies.acceptBatch();
    openCompanies(name);
}

void CompanySettingsWindow::cancelEdits()
{
    if (!m_companies.isActive())
        return;
    // cancel drops an unposted edit, and cancelBatch drops changes already posted but not written.
    // Both are needed to undo a posted but unsaved row.
    m_companies.cancel();
    m_companies.cancelBatch();
    setAdding(false);
    companyShown();
}

void CompanySettingsWindow::deleteRecord()
{
    if (!m_companies.isActive())
        return;
    qdb::Connection &conn = Connections::instance()->main;
    const QString name = compName(m_companies);
    // This first, unheld check refuses the last company before any confirmation is asked.
    if (const quelt::Result deletable = quelt::checkCompanyDeletable(conn, name, false); !deletable) {
        refuse(deletable.message());
        return;
    }
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    // Drops an unposted edit so that remove works on the row as stored.
    m_companies.cancel();
    // Decided again on the companies stored, held; then the company's shell
    // rows and its row (with the list's other pending edits) go together or
    // not at all.
    QString error;
    bool ok = false;
    bool removed = false;
    {
        qdb::Transaction transaction(conn);
        quelt::Result done = quelt::checkCompanyDeletable(conn, name, true);
        if (done) {
            removed = m_companies.remove();
            done =
                removed ? quelt::deleteCompanyShellRows(conn, name) : quelt::Result::refused(m_companies.lastError());
        }
        ok = done.ok();
        error = done.message();
        if (ok && !m_companies.writeBatch()) {
            ok = false;
            error = m_companies.lastError();
        }
        if (ok && !transaction.commit()) {
            ok = false;
            error = conn.lastError();
        }
    }
    if (!ok) {
        // After a removal, or when the company vanished meanwhile, the dataset no longer matches
        // the database. The batch is discarded and the list reopened. Otherwise nothing was
        // removed, so only the refusal is shown.
        if (removed || error == quelt::kGoneMeanwhile) {
            qui::showDataError(error);
            m_companies.cancelBatch();
            openCompanies(name);
        } else {
            refuse(error);
        }
        return;
    }
    m_companies.acceptBatch();
    // The pages move to whichever row the dataset shows after the removal.
    companyShown();
}

bool CompanySettingsWindow::confirmLeave()
{
    // Once Yes has been answered, m_leaveConfirmed stays true, so later calls for this window do
    // not ask again. No is the default button.
    if (m_leaveConfirmed || !hasUnsavedChanges())
        return true;
    m_leaveConfirmed = qui::messageBox(QStringLiteral("確定要離開嗎?"), QStringLiteral("離開確認"),
                                       QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                       == QMessageBox::Yes;
    return m_leaveConfirmed;
}
