/*
 * Runs a slip window: a read-only grid of the stored slips above a detail form that shows the
 * current slip, takes a new slip, and lets a stored slip's memo be changed. Three flags steer it:
 * m_fresh while a new slip is typed, m_edited once a stored slip's memo changes, and m_showing
 * while the form is being filled, so those fills do not count as edits. Saving, deleting,
 * cancelling, searching and approving all end in reopen(), which reads the slips again and shows
 * the chosen one; moving in the grid shows its row through afterScroll. lockFields() and
 * updateActions() derive the editable fields and the toolbar from the flags and the user's rights,
 * and a slip with a reviewer stamp (`for_lock`) can only have that stamp withdrawn.
 */
#include "assets/assetslipwindow.h"

#include <QDir>
#include <QVBoxLayout>

#include <utility>

#include "assets/assetpicker.h"
#include "assets/assetwindowsupport.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/mainwindow.h"

using quelt::dataError;
namespace assets = quelt::assets;

AssetSlipWindow::AssetSlipWindow(QWidget *owner, Columns columns)
    : RecordWindow(owner), m_columns(std::move(columns)), m_slips(&assets::mainDb()), m_printed(&assets::mainDb())
{
    m_slips.setName(QStringLiteral("slips"));
    m_slips.setCachedUpdates(true); // slips are written by the rules, never by the list
    m_printed.setName(QStringLiteral("printed"));

    m_grid = new StripedGrid(client());
    m_grid->setObjectName(QStringLiteral("slipGrid"));
    m_grid->grid()->setReadOnly(true);
    m_grid->grid()->setDataset(&m_slips);

    m_detail = new QWidget(client());
    m_detail->setAutoFillBackground(true);
    qui::setBackground(m_detail, main_panel_color);
    m_form = new QGridLayout(m_detail);
    m_dateField = new DateField(m_detail);
    m_dateField->setObjectName(QStringLiteral("dateField"));
    m_numberEdit = detailEdit("numberEdit");
    m_assetEdit = detailEdit("assetEdit");
    m_nameLabel = new QLabel(m_detail);
    m_assetButton = browseButton("assetButton");
    m_slipButton = browseButton("slipButton");
    m_stampsLabel = new QLabel(m_detail);
    m_memoEdit = new QPlainTextEdit(m_detail);
    m_memoEdit->setObjectName(QStringLiteral("memoEdit"));
    m_memoEdit->setMaximumHeight(60);

    m_form->addWidget(new QLabel(QStringLiteral("異動日期"), m_detail), 0, 0);
    m_form->addWidget(m_dateField, 0, 1);
    m_form->addWidget(new QLabel(QStringLiteral("異動編號"), m_detail), 0, 2);
    m_form->addWidget(m_numberEdit, 0, 3);
    m_form->addWidget(m_slipButton, 0, 4);
    m_form->addWidget(new QLabel(QStringLiteral("財產編號"), m_detail), 1, 0);
    m_form->addWidget(m_assetEdit, 1, 1);
    m_form->addWidget(m_assetButton, 1, 2);
    m_form->addWidget(m_nameLabel, 1, 3, 1, 2);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_detail);

    // A day chosen in the calendar renumbers a new slip; a typed date does not.
    m_dateField->onDateEntered = [this](const QString &date, DateField::Entry how) {
        if (!m_fresh || how != DateField::Entry::Chosen)
            return;
        const auto number = proposeNumber(date);
        // With no number proposed, the field is emptied rather than keeping the number proposed
        // for the previous day.
        m_numberEdit->setText(number ? *number : QString());
    };
    connect(m_assetEdit, &QLineEdit::editingFinished, this, [this] { takeTypedAsset(); });
    connect(m_assetButton, &QPushButton::clicked, this, [this] { pickAsset(); });
    connect(m_slipButton, &QPushButton::clicked, this, [this] { browseSlips(); });
    connect(m_memoEdit, &QPlainTextEdit::textChanged, this, [this] {
        // Fills made by showSlip() or addRecord() set m_showing, so they are not counted as edits;
        // a new slip is already unsaved through m_fresh.
        if (m_showing || m_fresh)
            return;
        m_edited = true;
        updateActions();
    });
}

QLineEdit *AssetSlipWindow::detailEdit(const char *name) const
{
    auto *e = new QLineEdit(m_detail);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QPushButton *AssetSlipWindow::browseButton(const char *name) const
{
    auto *b = new QPushButton(QStringLiteral("瀏覽"), m_detail);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Puts the stamps row at `row` and the memo row at `row + 1`, below the rows the caller has added;
// rows 0 and 1 hold the date, number and asset.
void AssetSlipWindow::finishForm(int row, const QString &memoCaption)
{
    m_form->addWidget(new QLabel(QStringLiteral("登錄人/覆核人"), m_detail), row, 0);
    m_form->addWidget(m_stampsLabel, row, 1, 1, 4);
    m_form->addWidget(new QLabel(memoCaption, m_detail), row + 1, 0);
    m_form->addWidget(m_memoEdit, row + 1, 1, 1, 4);
}

void AssetSlipWindow::start()
{
    // Set before the first read, so every later move in the grid refreshes the form.
    m_slips.afterScroll = [this](qdb::Dataset &) { showSlip(); };
    reopen(QString());
    setPrimaryDataset(&m_slips, m_grid->grid());
    // An empty register opens straight into a new slip when the user may add one.
    if (m_slips.isActive() && m_slips.isEmpty() && rights().add)
        addRecord();
    // After addRecord() this returns at once because m_fresh is set, so the new slip's form stays.
    showSlip();
}

QString AssetSlipWindow::text(const QString &field) const
{
    // Empty when the slips are not open or none are listed, so the form clears instead of reading
    // a missing row.
    return m_slips.isActive() && !m_slips.isEmpty() ? m_slips.fieldByName(field).asString() : QString();
}

void AssetSlipWindow::reopen(const QString &number, const QString &text)
{
    // Any new slip or memo edit in progress is dropped first; `text` is the search keyword for the
    // read, and `number`, when given, is located afterwards.
    m_fresh = false;
    m_edited = false;
    // dataError() reports a failed result and returns false, so the form is only refreshed after a
    // successful read.
    if (!dataError(openSlips(text)))
        return;
    if (!number.isEmpty())
        m_slips.locate(m_columns.number, {number});
    showSlip();
}

void AssetSlipWindow::showSlip()
{
    // A new slip being typed is never overwritten by a scroll.
    if (m_fresh)
        return;
    m_showing = true;
    m_edited = false;
    m_dateField->setDate(text(m_columns.date));
    m_numberEdit->setText(text(m_columns.number));
    m_assetEdit->setText(text("for_no"));
    m_nameLabel->setText(text("for_name"));
    showOwnFields(false);
    // Shows the registrar and time, then the reviewer and time, e.g. "name time / " for a slip
    // that has not been reviewed yet.
    m_stampsLabel->setText(text("for_save") + QLatin1Char(' ') + text("for_savetime") + QStringLiteral(" / ")
                           + text("for_lock") + QLatin1Char(' ') + text("for_locktime"));
    m_memoEdit->setPlainText(text(m_columns.memo));
    m_showing = false;
    lockFields();
    updateActions();
}

void AssetSlipWindow::lockFields()
{
    // Only a new slip takes its date, number, asset and own values.
    m_dateField->edit()->setReadOnly(!m_fresh);
    m_dateField->calendarButton()->setEnabled(m_fresh);
    m_numberEdit->setReadOnly(!m_fresh);
    m_assetEdit->setReadOnly(!m_fresh);
    m_assetButton->setEnabled(m_fresh);
    lockOwnFields(m_fresh);
    // The grid is disabled while something is unsaved, so the current row cannot change under a
    // pending edit.
    m_grid->setEnabled(!m_fresh && !m_edited);
}

void AssetSlipWindow::updateActions()
{
    RecordWindow::updateActions();
    const quelt::Rights &r = rights();
    const bool stored = m_slips.isActive() && !m_slips.isEmpty() && !m_fresh;
    const bool browsing = !m_fresh && !m_edited;
    // A slip counts as reviewed only when it is stored and carries a reviewer name.
    const bool reviewed = stored && !text("for_lock").isEmpty();
    RecordToolbar *t = toolbar();
    t->previousButton()->setEnabled(browsing && stored && m_slips.recNo() > 1);
    t->nextButton()->setEnabled(browsing && stored && m_slips.recNo() < m_slips.recordCount());
    t->addButton()->setEnabled(browsing && r.add);
    t->deleteButton()->setEnabled(browsing && stored && !reviewed && r.remove);
    // reviewed is false for a new slip because it is not stored, so a new slip's save is never
    // blocked by a review stamp.
    t->saveButton()->setEnabled((m_fresh || m_edited) && !reviewed && r.save);
    t->cancelButton()->setEnabled(m_fresh || m_edited);
    t->printButton()->setEnabled(browsing && stored && r.print);
    t->approveButton()->setEnabled(browsing && stored && !reviewed && r.approve);
    t->withdrawButton()->setEnabled(browsing && stored && reviewed && r.approve);
    m_slipButton->setEnabled(browsing);
    m_memoEdit->setReadOnly(reviewed);
}

void AssetSlipWindow::addRecord()
{
    // A second add leaves what was already typed into the new slip.
    if (m_fresh)
        return;
    m_fresh = true;
    m_edited = false;
    m_showing = true;
    const QString today = assets::todayText();
    m_dateField->setDate(today);
    // The number is proposed for today's date; a later calendar pick proposes it again for the
    // chosen day.
    const auto number = proposeNumber(today);
    m_numberEdit->setText(number ? *number : QString());
    m_assetEdit->clear();
    m_nameLabel->clear();
    showOwnFields(true);
    m_stampsLabel->clear();
    m_memoEdit->clear();
    m_showing = false;
    lockFields();
    updateActions();
}

void AssetSlipWindow::takeTypedAsset()
{
    if (!m_fresh)
        return;
    const QString typed = m_assetEdit->text().trimmed();
    if (typed.isEmpty())
        return;
    // When the typed asset cannot be shown, the failure is reported and showAsset() is then called
    // with an empty number.
    if (!dataError(showAsset(typed)))
        (void)showAsset(QString());
}

void AssetSlipWindow::pickAsset()
{
    if (!m_fresh)
        return;
    // A cancelled pick returns nothing and leaves the form unchanged.
    if (const auto asset = AssetPicker::pick(this))
        dataError(showAsset(asset->number));
}

void AssetSlipWindow::save()
{
    if (m_fresh) {
        // The date is read as its masked text and the asset number is trimmed before the save.
        const auto saved = saveNewSlip(m_dateField->edit()->maskedText(), m_numberEdit->text(),
                                       m_assetEdit->text().trimmed(), m_memoEdit->toPlainText());
        if (!dataError(saved.result()))
            return;
        // renumbered means the proposed number was taken by the time of the save; the slip is
        // stored under saved->number, and the notice tells the user.
        if (saved->renumbered)
            qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
        reopen(saved->number);
        return;
    }
    // For a stored slip, the memo is the only thing that can be saved.
    if (!m_edited)
        return;
    const QString number = text(m_columns.number);
    if (!dataError(saveMemo(number, m_memoEdit->toPlainText())))
        return;
    reopen(number);
}

void AssetSlipWindow::deleteRecord()
{
    const QString number = text(m_columns.number);
    // Only a stored slip that is shown unchanged can be deleted.
    if (m_fresh || m_edited || number.isEmpty())
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    if (!dataError(deleteSlip(number)))
        return;
    // After a delete, the read does not look for the deleted number.
    reopen(QString());
}

void AssetSlipWindow::cancelEdits()
{
    reopen(QString());
}

void AssetSlipWindow::search(const QString &text)
{
    if (m_fresh || m_edited)
        return;
    reopen(QString(), text);
}

void AssetSlipWindow::browseSlips()
{
    if (m_fresh || m_edited)
        return;
    const auto chosen = lookUpSlips();
    if (!chosen)
        return;
    // Only the current row moves; the list and its search keyword stay as they are.
    m_slips.locate(m_columns.number, {*chosen});
    showSlip();
}

void AssetSlipWindow::stampApproval(const QString &by, const QString &on)
{
    // approve() and withdrawApproval() both pass through here, and empty `by` and `on` values
    // clear the stamp.
    const QString number = text(m_columns.number);
    if (number.isEmpty())
        return;
    const quelt::Result written = writeApproval(number, by, on);
    // Changed, reviewed or deleted by another clerk meanwhile: shown as stored.
    if (dataError(written) || quelt::refusedAsShownNoMore(written))
        reopen(number);
}

void AssetSlipWindow::approve()
{
    stampApproval(main_user_name, assets::todayText());
}

void AssetSlipWindow::withdrawApproval()
{
    stampApproval(QString(), QString());
}

void AssetSlipWindow::print()
{
    const QString number = text(m_columns.number);
    // Printing reads the stored slip into m_printed, so a new slip or an empty register prints
    // nothing.
    if (m_fresh || number.isEmpty() || !dataError(openPrinted(m_printed, number)))
        return;
    // The layout is looked for under "rep/" beside the program, or in the working folder when no
    // program path is set.
    const QString folder = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    if (!m_report.loadLayout(QDir(folder).filePath(QStringLiteral("rep/") + m_columns.layout))) {
        dataError(m_report.lastError());
        return;
    }
    m_report.clearSources();
    m_report.addDataset(QStringLiteral("frDBDataSet1"), &m_printed);
    prepareReport();
    m_report.showPreview(this);
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

bool AssetSlipWindow::hasUnsavedChanges() const
{
    // Both a new slip and a changed memo count as unsaved, so leaving asks for confirmation in
    // either case.
    return m_fresh || m_edited;
}

bool AssetSlipWindow::confirmLeave()
{
    if (!hasUnsavedChanges())
        return true;
    return qui::confirm(QStringLiteral("確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning);
}
