/*
 * Runs the company's depreciation slips. `m_slips` holds the company's slips ordered by last month
 * and drives the header form. `m_lines` holds the current slip's lines and fills the grid. A new
 * slip is an inserted row that `onNewRecord` fills with the date, a first month and a proposed
 * number; picking a style adds the last month and periods. The run button computes and saves the
 * lines through the rules, and a saved slip allows only corrections of amount and periods until it
 * is reviewed. Save, approve, withdraw, delete and post each call one rules function and then
 * reload the list with `reopen()`, which also happens on most refusals.
 */
#include "assets/depreciationrunwindow.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "assets/assetwindowsupport.h"
#include "assets/depreciationrules.h"
#include "assets/depreciationslippicker.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/mainwindow.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

// Registers the window under "forbrlist", the same name the constructor gives as its object name.
QUELT_REGISTER_WINDOW(DepreciationRunWindow, "forbrlist");

using quelt::dataError;
namespace assets = quelt::assets;

namespace {

// Every dataset and every rules call of this window goes through this one main connection.
qdb::Connection &db()
{
    return assets::mainDb();
}

using assets::todayText;

void information(const QString &text, const QString &caption)
{
    qui::messageBox(text, caption, QMessageBox::Information);
}

} // namespace

// Builds the header and grid, hooks the datasets, and opens the list at its latest slip. When the
// company has no slips and the user may add, it appends a new slip at once.
DepreciationRunWindow::DepreciationRunWindow(QWidget *owner)
    : RecordWindow(owner), m_slips(&db()), m_lines(&db()), m_company(&db())
{
    setObjectName(QStringLiteral("forbrlist"));
    setWindowTitle(QStringLiteral("折舊作業"));
    m_slips.setName(QStringLiteral("slips"));
    m_slips.setCachedUpdates(true); // a new slip is written by its run, never by the list
    m_lines.setName(QStringLiteral("lines"));

    auto *title = quelt::titleBand(QStringLiteral("折舊作業 (折舊公式採用:平均法)"), client());

    auto *header = new QWidget(client());
    header->setObjectName(QStringLiteral("header"));
    header->setAutoFillBackground(true);
    qui::setBackground(header, main_panel_color);
    auto *form = new QGridLayout(header);
    m_dateField = new DateField(header);
    m_dateField->setObjectName(QStringLiteral("dateField"));
    m_dateField->setDataField(&m_slips, QStringLiteral("brlist_data2"));
    m_styleBox = new qui::DBComboBox(header);
    m_styleBox->setObjectName(QStringLiteral("styleBox"));
    m_styleBox->setDropDownList(true);
    m_styleBox->addItems(assets::styleWords());
    m_styleBox->setDataField(&m_slips, QStringLiteral("for_style"));
    m_monthsLabel = new QLabel(header);
    m_monthsLabel->setObjectName(QStringLiteral("monthsLabel"));
    m_numberLabel = new QLabel(header);
    m_numberLabel->setObjectName(QStringLiteral("numberLabel"));
    m_stampsLabel = new QLabel(header);
    m_stampsLabel->setObjectName(QStringLiteral("stampsLabel"));
    m_voucherLabel = new QLabel(header);
    m_voucherLabel->setObjectName(QStringLiteral("voucherLabel"));
    auto button = [header](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), header);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_runButton = button("攤提", "runButton");
    m_postButton = button("拋轉傳票", "postButton");
    m_voucherButton = button("調閱傳票", "voucherButton");
    m_browseButton = button("瀏覽", "browseButton");
    const std::pair<const char *, QWidget *> cells[] = {{"單據日期", m_dateField},
                                                        {"攤提方式", m_styleBox},
                                                        {"折舊月份", m_monthsLabel},
                                                        {"折舊單號", m_numberLabel},
                                                        {"", m_browseButton},
                                                        {"", m_runButton},
                                                        {"登錄人/覆核人", m_stampsLabel},
                                                        {"", m_postButton},
                                                        {"傳票", m_voucherLabel},
                                                        {"", m_voucherButton}};
    // Lays the cells out three per row, each as a caption label followed by its widget. Row is i /
    // 3 and columns are (i % 3) * 2 and the next one. For example, the browse button (i = 4) lands
    // in row 1, columns 2 and 3.
    int i = 0;
    for (const auto &[caption, w] : cells) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), header), i / 3, (i % 3) * 2);
        form->addWidget(w, i / 3, (i % 3) * 2 + 1);
        ++i;
    }

    m_totalsLabel = new QLabel(client());
    m_totalsLabel->setObjectName(QStringLiteral("totalsLabel"));
    m_linesGrid = new StripedGrid(client());
    m_linesGrid->setObjectName(QStringLiteral("linesGrid"));
    qui::DBGrid *g = m_linesGrid->grid();
    std::vector<qui::GridColumn> columns{{QStringLiteral("for_no"), QStringLiteral("財產編號"), 90},
                                         {QStringLiteral("for_name"), QStringLiteral("財產名稱"), 140},
                                         {QStringLiteral("for_ps"), QStringLiteral("單位"), 50},
                                         {QStringLiteral("for_tal"), QStringLiteral("數量"), 50},
                                         {QStringLiteral("for_gdata"), QStringLiteral("取得日期"), 80},
                                         {QStringLiteral("for_get"), QStringLiteral("取得成本"), 80},
                                         {QStringLiteral("for_save"), QStringLiteral("預留殘值"), 80},
                                         {QStringLiteral("for_xr"), QStringLiteral("前期累計折舊"), 90},
                                         {QStringLiteral("for_nc"), QStringLiteral("前期未攤提"), 90},
                                         {QStringLiteral("for_br"), QStringLiteral("本期折舊"), 80},
                                         {QStringLiteral("for_time"), QStringLiteral("應攤期數"), 70},
                                         {QStringLiteral("for_count1"), QStringLiteral("攤提期數"), 70}};
    // Only the amount and the periods are typed.
    for (qui::GridColumn &c : columns)
        c.readOnly = c.fieldName != QLatin1String("for_br") && c.fieldName != QLatin1String("for_count1");
    g->setColumns(std::move(columns));
    g->setDataset(&m_lines);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(title);
    layout->addWidget(header);
    layout->addWidget(m_totalsLabel);
    layout->addWidget(m_linesGrid, 1);

    toolbar()->searchButton()->setEnabled(false);
    toolbar()->reloadButton()->setEnabled(false);
    // Proposes the first month from the stored slips. When that lookup fails it falls back to
    // today's "yyyy/mm" (the first seven characters of a "yyyy/mm/dd" date). The number is only
    // proposed from that month's stem and is empty if numbering fails; saveSlip claims the real
    // one.
    m_slips.onNewRecord = [](qdb::Dataset &ds) {
        const QString today = todayText();
        const auto first = assets::firstMonthOfNewSlip(db(), main_comp, today);
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("brlist_data2")).setAsString(today);
        ds.fieldByName(QStringLiteral("brlist_data")).setAsString(first ? *first : today.left(7));
        const auto number =
            quelt::nextNumber(db(), assets::slipNumbers(main_comp), assets::slipStem(first ? *first : today.left(7)));
        ds.fieldByName(QStringLiteral("brlist_no")).setAsString(number ? *number : QString());
    };
    // Scrolling the list, including a locate, keeps the header, labels and lines in step with the
    // current slip.
    m_slips.afterScroll = [this](qdb::Dataset &) { showSlip(); };
    // Posts, cancels and reloads of lines refresh the buttons, because the unsaved-lines state
    // decides most of them. Plain field edits skip the refresh.
    m_lines.addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged)
            updateActions();
    });
    watchForLeave(&m_lines);
    connect(m_runButton, &QPushButton::clicked, this, [this] { run(); });
    connect(m_postButton, &QPushButton::clicked, this, [this] { postVoucher(); });
    connect(m_voucherButton, &QPushButton::clicked, this, [this] { openVoucher(); });
    connect(m_browseButton, &QPushButton::clicked, this, [this] { browseSlips(); });

    // Opens at the last slip first. Only an open but empty list leads to an automatic new slip.
    reopen(QString());
    setPrimaryDataset(&m_slips);
    if (m_slips.isActive() && m_slips.isEmpty() && rights().add)
        addRecord();
    showSlip();
}

// Called by reopen after every opening of the list, so the style handler sits on the fields of the
// dataset as just opened.
void DepreciationRunWindow::prepareFields()
{
    // A style sets the periods and the last month from the next free month.
    m_slips.fieldByName(QStringLiteral("for_style")).onSetText = [this](qdb::Field &f, const QString &style) {
        // A rejected style changes nothing else and is reported as refused.
        if (!f.setValue(style))
            return false;
        // Recomputes the first month from the stored slips when the style is picked, so a slip
        // saved meanwhile moves it. If the lookup fails, the row's current first month stays.
        // newSlip then derives the last month and the periods from it.
        const auto first = assets::firstMonthOfNewSlip(db(), main_comp, text("brlist_data2"));
        const assets::Slip slip =
            assets::newSlip(main_comp, text("brlist_data2"), first ? *first : text("brlist_data"), style);
        m_slips.fieldByName(QStringLiteral("brlist_data")).setAsString(slip.firstMonth);
        m_slips.fieldByName(QStringLiteral("brlist_data1")).setAsString(slip.lastMonth);
        m_slips.fieldByName(QStringLiteral("for_count1")).setAsDouble(slip.periods);
        showSlip();
        return true;
    };
}

// Reopening discards unsaved rows. It lands on the given slip, or on the last one in last-month
// order when the number is empty or not found. If the open fails, the error is shown and nothing
// else happens.
void DepreciationRunWindow::reopen(const QString &number)
{
    if (!dataError(assets::openSlips(m_slips, main_comp)))
        return;
    prepareFields();
    if (number.isEmpty() || !m_slips.locate(QStringLiteral("brlist_no"), {number}))
        m_slips.last();
    showSlip();
}

// Gives empty text when the list is closed or has no rows, so callers treat "no slip" like empty
// fields.
QString DepreciationRunWindow::text(const char *field) const
{
    return m_slips.isActive() && !m_slips.isEmpty() ? m_slips.fieldByName(QString::fromLatin1(field)).asString()
                                                    : QString();
}

bool DepreciationRunWindow::isNewSlip() const
{
    return m_slips.isActive() && m_slips.state() == qdb::DatasetState::Insert;
}

// A slip counts as reviewed while its reviewer field is filled; a withdrawal empties it.
bool DepreciationRunWindow::isReviewed() const
{
    return !text("for_lock").isEmpty();
}

void DepreciationRunWindow::showSlip()
{
    const bool fresh = isNewSlip();
    const QString number = text("brlist_no");
    // Only a stored slip being browsed checks its voucher. Reopening reloads the list so the
    // emptied voucher number shows, and the display then runs again from reopen.
    if (!fresh && !number.isEmpty() && m_slips.state() == qdb::DatasetState::Browse) {
        // A voucher deleted in the ledger frees the slip.
        const auto forgot = assets::forgetDeletedVoucher(db(), main_comp, number);
        if (forgot && *forgot) {
            reopen(number);
            return;
        }
    }
    // Closed first so a new slip, or an empty list, shows an empty grid.
    m_lines.close();
    if (!fresh && !number.isEmpty())
        dataError(assets::openSlipLines(m_lines, main_comp, number));
    // The last month is known once a style is chosen.
    const QString lastMonth = text("brlist_data1");
    m_monthsLabel->setText(text("brlist_data")
                           + (lastMonth.isEmpty() ? QString() : QStringLiteral(" 至 ") + lastMonth));
    m_numberLabel->setText(number);
    m_stampsLabel->setText(text("for_save") + QLatin1Char(' ') + text("for_savetime") + QStringLiteral(" / ")
                           + text("for_lock") + QLatin1Char(' ') + text("for_locktime"));
    m_voucherLabel->setText(text("finc_no"));
    // A new slip has no open lines, so it counts zero.
    const int count = m_lines.isActive() ? m_lines.recordCount() : 0;
    m_totalsLabel->setText(QStringLiteral("本期折舊總額 %1    本期折舊 共 %2 筆")
                               .arg(quelt::fmtText(QStringLiteral("%.0f"),
                                                   m_slips.isActive() && !m_slips.isEmpty()
                                                       ? m_slips.fieldByName(QStringLiteral("for_brsum")).asDouble()
                                                       : 0))
                               .arg(count));
    // Date and style can be changed only before the run; a saved slip's months stay as booked.
    m_dateField->setEnabled(fresh);
    m_styleBox->setEnabled(fresh);
    updateActions();
}

// "browsing" means a stored slip with no unsaved line corrections. While corrections are pending,
// add and navigation are off, so they must be saved or cancelled first. Example: a reviewed slip
// without a voucher allows withdraw, post and print, but not delete, approve or save.
void DepreciationRunWindow::updateActions()
{
    RecordWindow::updateActions();
    const quelt::Rights &r = rights();
    const bool active = m_slips.isActive();
    const bool fresh = isNewSlip();
    const bool reviewed = isReviewed();
    const bool linesEdited = m_lines.isActive() && quelt::hasUnsaved(m_lines);
    const bool browsing = active && !m_slips.isEmpty() && !fresh && !linesEdited;
    RecordToolbar *t = toolbar();
    t->addButton()->setEnabled(active && !fresh && !linesEdited && r.add);
    t->deleteButton()->setEnabled(browsing && !reviewed && r.remove);
    t->saveButton()->setEnabled((fresh || linesEdited) && !reviewed && r.save);
    t->cancelButton()->setEnabled(fresh || linesEdited);
    t->approveButton()->setEnabled(browsing && !reviewed && r.approve);
    // A slip with a voucher stays as booked: its voucher goes first.
    t->withdrawButton()->setEnabled(browsing && reviewed && text("finc_no").isEmpty() && r.approve);
    t->printButton()->setEnabled(browsing && r.print);
    t->previousButton()->setEnabled(!fresh && !linesEdited && active && m_slips.recNo() > 1);
    t->nextButton()->setEnabled(!fresh && !linesEdited && active && m_slips.recNo() < m_slips.recordCount());
    m_runButton->setEnabled(fresh);
    m_postButton->setEnabled(browsing && reviewed && text("finc_no").isEmpty());
    m_voucherButton->setEnabled(!text("finc_no").isEmpty());
    m_browseButton->setEnabled(browsing);
    // A new slip has no lines until its run, and a reviewed slip takes no corrections.
    linesGrid()->setReadOnly(fresh || reviewed);
}

// Prints only a stored slip, whose lines are open. The layout is "rep/forbrlist.frf" under the
// application path, or under the current directory when that path is empty. Lines feed
// frDBDataSet1 and the company row feeds frDBDataSet9.
void DepreciationRunWindow::print()
{
    if (!m_lines.isActive())
        return;
    if (!dataError(assets::openCompanyRow(m_company, main_comp)))
        return;
    const QString folder = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    if (!m_report.loadLayout(QDir(folder).filePath(QStringLiteral("rep/forbrlist.frf")))) {
        dataError(m_report.lastError());
        return;
    }
    m_report.clearSources();
    m_report.addDataset(QStringLiteral("frDBDataSet1"), &m_lines);
    m_report.addDataset(QStringLiteral("frDBDataSet9"), &m_company);
    m_report.showPreview(this);
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

void DepreciationRunWindow::addRecord()
{
    // Only one new slip can exist at a time.
    if (!m_slips.isActive() || isNewSlip())
        return;
    m_slips.append();
    showSlip();
}

// Order matters: confirm future months, compute the lines, save, then drop the inserted row and
// reopen at the saved number. That number may differ from the proposed one when it was claimed
// meanwhile.
void DepreciationRunWindow::run()
{
    if (!isNewSlip())
        return;
    assets::Slip slip = assets::newSlip(main_comp, text("brlist_data2"), text("brlist_data"), text("for_style"));
    slip.number = text("brlist_no");
    // A run books its months at once: months still to come are said first.
    const QString thisMonth = todayText().left(7);
    // "yyyy/mm" texts with two-digit months compare correctly as strings. Example: this month
    // yyyy/05, slip from yyyy/05 to yyyy/07: `from` is max(yyyy/05, yyyy/06) = yyyy/06, so the
    // question names yyyy/06 to yyyy/07.
    if (!slip.style.isEmpty() && slip.lastMonth > thisMonth) {
        const QString from = std::max(slip.firstMonth, assets::addMonths(thisMonth, 1));
        if (!qui::confirm(
                QStringLiteral("本次攤提至 %1,其中 %2 至 %1 尚未到期,確定要攤提嗎?").arg(slip.lastMonth, from),
                QStringLiteral("攤提確認")))
            return;
    }
    const auto lines = assets::runLines(db(), slip);
    if (!dataError(lines.result()))
        return;
    const auto saved = assets::saveSlip(db(), slip, *lines, main_user_name, todayText());
    if (!dataError(saved.result()))
        return;
    // The inserted row is cancelled because the slip now exists in the database; reopen loads it
    // from there.
    m_slips.cancel();
    reopen(*saved);
    information(QStringLiteral("攤提完成!"), QStringLiteral("訊息"));
}

void DepreciationRunWindow::save()
{
    if (isNewSlip()) {
        // A new slip is saved by its run: without one its refusals say why.
        const assets::Slip slip =
            assets::newSlip(main_comp, text("brlist_data2"), text("brlist_data"), text("for_style"));
        // With no lines, saveSlip refuses, and the refusal is shown (date, style, or not yet run),
        // so nothing is written.
        dataError(assets::saveSlip(db(), slip, {}, main_user_name, todayText()).result());
        return;
    }
    const QString number = text("brlist_no");
    // Reviewed slips take no corrections; the save button is off for them as well.
    if (number.isEmpty() || isReviewed())
        return;
    const quelt::Result saved = assets::saveCorrectedLines(db(), main_comp, number, m_lines, &m_slips);
    if (!dataError(saved)) {
        // Turned into a voucher, reviewed, corrected or deleted by another
        // clerk meanwhile: the corrections go and the slip is shown as stored.
        if (quelt::refusedAsShownNoMore(saved) || assets::refusedForVoucher(saved))
            cancelEdits();
        return;
    }
    // A successful save reloads the slip so the rebuilt figures and totals show.
    reopen(number);
}

void DepreciationRunWindow::deleteRecord()
{
    const QString number = text("brlist_no");
    if (isNewSlip() || number.isEmpty() || isReviewed())
        return;
    // The guards are checked before the question, so no delete that would be refused is confirmed.
    // deleteSlip checks again inside its transaction.
    if (!dataError(assets::checkSlipDeletable(db(), main_comp, number)))
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    if (!dataError(assets::deleteSlip(db(), main_comp, number)))
        return;
    // After a delete the list opens at the slip that is now the latest.
    reopen(QString());
}

// A stored slip keeps its number so reopen returns to it, while a cancelled new slip falls back to
// the latest one. cancelBatch drops the cached line corrections.
void DepreciationRunWindow::cancelEdits()
{
    const bool fresh = isNewSlip();
    const QString number = fresh ? QString() : text("brlist_no");
    if (fresh)
        m_slips.cancel();
    if (m_lines.isActive()) {
        if (m_lines.isEditing())
            m_lines.cancel();
        m_lines.cancelBatch();
    }
    reopen(number);
}

void DepreciationRunWindow::approve()
{
    writeApproval(main_user_name, todayText());
}

void DepreciationRunWindow::withdrawApproval()
{
    writeApproval(QString(), QString());
}

// Empty `by` and `on` withdraw the review. The slip is reloaded after success, so the new stamps
// show, and after refusals that mean the window is out of date or the voucher still exists.
void DepreciationRunWindow::writeApproval(const QString &by, const QString &on)
{
    const QString number = text("brlist_no");
    if (isNewSlip() || number.isEmpty())
        return;
    const quelt::Result written = assets::writeSlipApproval(db(), main_comp, number, by, on, m_slips, m_lines);
    // Refused as no longer shown, or for its voucher: the slip is shown as stored.
    if (dataError(written) || quelt::refusedAsShownNoMore(written) || assets::refusedForVoucher(written))
        reopen(number);
}

void DepreciationRunWindow::postVoucher()
{
    const QString number = text("brlist_no");
    if (isNewSlip() || number.isEmpty())
        return;
    // Posting needs a reviewed slip without a voucher. On success the reload shows the voucher
    // number, which turns posting and withdrawal off.
    const auto posted = assets::postVoucher(db(), main_comp, number, main_user_name, todayText());
    if (!dataError(posted.result()))
        return;
    reopen(number);
    information(QStringLiteral("拋轉完畢!"), QStringLiteral("資料完成"));
}

void DepreciationRunWindow::openVoucher()
{
    const QString voucher = text("finc_no");
    if (voucher.isEmpty() || !MainWindow::instance())
        return;
    // Opens the voucher window on this slip's voucher number.
    MainWindow::instance()->openWindow(
        {.name = QStringLiteral("fincF"), .programCode = QStringLiteral("AC04"), .replace = true, .stockNo = voucher});
}

void DepreciationRunWindow::browseSlips()
{
    // A picked number is located in the list; that scroll refreshes the display through
    // afterScroll. An unknown number leaves the current slip shown.
    if (const auto number = DepreciationSlipPicker::pick(this))
        m_slips.locate(QStringLiteral("brlist_no"), {*number});
}
