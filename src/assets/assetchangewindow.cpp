#include "assets/assetchangewindow.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "assets/assetchangepicker.h"
#include "assets/assetchangerules.h"
#include "assets/assetpicker.h"
#include "assets/assetrules.h"
#include "assets/assetwindowsupport.h"
#include "assets/departmentcustodianpicker.h"
#include "common/globals.h"
#include "master/listrules.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/mainwindow.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AssetChangeWindow, "forchange");

using quelt::dataError;
namespace assets = quelt::assets;

namespace {

qdb::Connection &db()
{
    return assets::mainDb();
}

const char *const kAfterFields[] = {"for_care", "for_dep", "for_state", "for_add"};
const char *const kBeforeFields[] = {"for_care0", "for_dep0", "for_state0", "for_add0"};

} // namespace

AssetChangeWindow::AssetChangeWindow(QWidget *owner) : RecordWindow(owner), m_slips(&db()), m_printed(&db())
{
    setObjectName(QStringLiteral("forchange"));
    setWindowTitle(QStringLiteral("財產異動單"));
    m_slips.setName(QStringLiteral("slips"));
    m_slips.setCachedUpdates(true); // slips are written by the rules, never by the list
    m_printed.setName(QStringLiteral("printed"));

    m_grid = new StripedGrid(client());
    m_grid->setObjectName(QStringLiteral("slipGrid"));
    m_grid->grid()->setColumns(changeSlipColumns());
    m_grid->grid()->setReadOnly(true);
    m_grid->grid()->setDataset(&m_slips);

    auto *detail = new QWidget(client());
    detail->setAutoFillBackground(true);
    qui::setBackground(detail, main_panel_color);
    auto *form = new QGridLayout(detail);
    auto edit = [detail](const char *name) {
        auto *e = new QLineEdit(detail);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto button = [detail](const char *caption, const char *name) {
        auto *b = new QPushButton(QString::fromUtf8(caption), detail);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_dateEdit = edit("dateEdit");
    m_numberEdit = edit("numberEdit");
    m_assetEdit = edit("assetEdit");
    m_nameLabel = new QLabel(detail);
    m_assetButton = button("瀏覽", "assetButton");
    m_slipButton = button("瀏覽", "slipButton");
    m_custodianEdit = edit("custodianEdit");
    m_custodianButton = button("瀏覽", "custodianButton");
    m_departmentEdit = edit("departmentEdit");
    m_departmentButton = button("瀏覽", "departmentButton");
    m_stateBox = new QComboBox(detail);
    m_stateBox->setObjectName(QStringLiteral("stateBox"));
    m_stateBox->setEditable(true);
    m_stateBox->addItems(QStringList{QString()} + assets::stateWords());
    m_placeBox = new QComboBox(detail);
    m_placeBox->setObjectName(QStringLiteral("placeBox"));
    const auto places = assets::codeListNames(db(), main_comp, QStringLiteral("dep"));
    m_placeBox->addItems(QStringList{QString()} + (places ? *places : QStringList()));
    m_stampsLabel = new QLabel(detail);
    m_memoEdit = new QPlainTextEdit(detail);
    m_memoEdit->setObjectName(QStringLiteral("memoEdit"));
    m_memoEdit->setMaximumHeight(60);

    form->addWidget(new QLabel(QStringLiteral("異動日期"), detail), 0, 0);
    form->addWidget(m_dateEdit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("異動編號"), detail), 0, 2);
    form->addWidget(m_numberEdit, 0, 3);
    form->addWidget(m_slipButton, 0, 4);
    form->addWidget(new QLabel(QStringLiteral("財產編號"), detail), 1, 0);
    form->addWidget(m_assetEdit, 1, 1);
    form->addWidget(m_assetButton, 1, 2);
    form->addWidget(m_nameLabel, 1, 3, 1, 2);
    auto *beforeGroup = new QGroupBox(QStringLiteral("原始資料"), detail);
    auto *afterGroup = new QGroupBox(QStringLiteral("異動後資料"), detail);
    auto *beforeForm = new QGridLayout(beforeGroup);
    auto *afterForm = new QGridLayout(afterGroup);
    const char *const captions[] = {"保管人", "保管部門", "目前狀況", "存放地點"};
    QWidget *after[] = {m_custodianEdit, m_departmentEdit, m_stateBox, m_placeBox};
    QPushButton *afterButtons[] = {m_custodianButton, m_departmentButton, nullptr, nullptr};
    for (int i = 0; i < 4; ++i) {
        m_before[i] = new QLineEdit(beforeGroup);
        m_before[i]->setReadOnly(true);
        beforeForm->addWidget(new QLabel(QString::fromUtf8(captions[i]), beforeGroup), i, 0);
        beforeForm->addWidget(m_before[i], i, 1);
        afterForm->addWidget(new QLabel(QString::fromUtf8(captions[i]), afterGroup), i, 0);
        after[i]->setParent(afterGroup);
        afterForm->addWidget(after[i], i, 1);
        if (afterButtons[i]) {
            afterButtons[i]->setParent(afterGroup);
            afterForm->addWidget(afterButtons[i], i, 2);
        }
    }
    form->addWidget(beforeGroup, 2, 0, 1, 2);
    form->addWidget(afterGroup, 2, 2, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("登錄人/覆核人"), detail), 3, 0);
    form->addWidget(m_stampsLabel, 3, 1, 1, 4);
    form->addWidget(new QLabel(QStringLiteral("備註說明"), detail), 4, 0);
    form->addWidget(m_memoEdit, 4, 1, 1, 4);

    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_grid, 1);
    layout->addWidget(detail);

    connect(m_assetEdit, &QLineEdit::editingFinished, this, [this] { takeTypedAsset(); });
    connect(m_assetButton, &QPushButton::clicked, this, [this] { pickAsset(); });
    connect(m_slipButton, &QPushButton::clicked, this, [this] { browseSlips(); });
    connect(m_custodianButton, &QPushButton::clicked, this, [this] {
        if (const auto name = DepartmentCustodianPicker::pick(this, assets::custodians()))
            m_custodianEdit->setText(*name);
    });
    connect(m_departmentButton, &QPushButton::clicked, this, [this] {
        if (const auto name = DepartmentCustodianPicker::pick(this, assets::departments()))
            m_departmentEdit->setText(*name);
    });
    connect(m_memoEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_showing || m_fresh)
            return;
        m_edited = true;
        updateActions();
    });
    m_slips.afterScroll = [this](qdb::Dataset &) { showSlip(); };

    reopen(QString());
    setPrimaryDataset(&m_slips, m_grid->grid());
    if (m_slips.isActive() && m_slips.isEmpty() && rights().add)
        addRecord();
    showSlip();
}

QString AssetChangeWindow::text(const char *field) const
{
    return m_slips.isActive() && !m_slips.isEmpty() ? m_slips.fieldByName(QString::fromLatin1(field)).asString()
                                                    : QString();
}

QStringList AssetChangeWindow::beforeValues() const
{
    QStringList values;
    for (QLineEdit *e : m_before)
        values << e->text();
    return values;
}

void AssetChangeWindow::reopen(const QString &number, const QString &text)
{
    m_fresh = false;
    m_edited = false;
    if (!dataError(assets::openChangeSlips(m_slips, main_comp, text)))
        return;
    if (!number.isEmpty())
        m_slips.locate(QStringLiteral("change_no"), {number});
    showSlip();
}

void AssetChangeWindow::showAsset(const QString &number, const QString &name, const QStringList &before)
{
    m_assetEdit->setText(number);
    m_nameLabel->setText(name);
    for (int i = 0; i < 4; ++i)
        m_before[i]->setText(before.value(i));
}

void AssetChangeWindow::showSlip()
{
    if (m_fresh)
        return;
    m_showing = true;
    m_edited = false;
    m_dateEdit->setText(text("change_data"));
    m_numberEdit->setText(text("change_no"));
    QStringList before;
    for (const char *f : kBeforeFields)
        before << text(f);
    showAsset(text("for_no"), text("for_name"), before);
    m_custodianEdit->setText(text(kAfterFields[0]));
    m_departmentEdit->setText(text(kAfterFields[1]));
    m_stateBox->setCurrentText(text(kAfterFields[2]));
    m_placeBox->setCurrentIndex(std::max(0, m_placeBox->findText(text(kAfterFields[3]))));
    m_stampsLabel->setText(text("for_save") + QLatin1Char(' ') + text("for_savetime") + QStringLiteral(" / ")
                           + text("for_lock") + QLatin1Char(' ') + text("for_locktime"));
    m_memoEdit->setPlainText(text("for_memo"));
    m_showing = false;
    lockFields();
    updateActions();
}

void AssetChangeWindow::lockFields()
{
    // Only a new slip takes its date, number, asset and after-values.
    for (QLineEdit *e : {m_dateEdit, m_numberEdit, m_assetEdit, m_custodianEdit, m_departmentEdit})
        e->setReadOnly(!m_fresh);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_assetButton, m_custodianButton, m_departmentButton, m_stateBox, m_placeBox})
        w->setEnabled(m_fresh);
    m_grid->setEnabled(!m_fresh && !m_edited);
}

void AssetChangeWindow::updateActions()
{
    RecordWindow::updateActions();
    const quelt::Rights &r = rights();
    const bool stored = m_slips.isActive() && !m_slips.isEmpty() && !m_fresh;
    const bool browsing = !m_fresh && !m_edited;
    const bool reviewed = stored && !text("for_lock").isEmpty();
    RecordToolbar *t = toolbar();
    t->previousButton()->setEnabled(browsing && stored && m_slips.recNo() > 1);
    t->nextButton()->setEnabled(browsing && stored && m_slips.recNo() < m_slips.recordCount());
    t->addButton()->setEnabled(browsing && r.add);
    t->deleteButton()->setEnabled(browsing && stored && !reviewed && r.remove);
    t->saveButton()->setEnabled((m_fresh || m_edited) && !reviewed && r.save);
    t->cancelButton()->setEnabled(m_fresh || m_edited);
    t->printButton()->setEnabled(browsing && stored && r.print);
    t->approveButton()->setEnabled(browsing && stored && !reviewed && r.approve);
    t->withdrawButton()->setEnabled(browsing && stored && reviewed && r.approve);
    m_slipButton->setEnabled(browsing);
    m_memoEdit->setReadOnly(reviewed);
}

void AssetChangeWindow::addRecord()
{
    if (m_fresh)
        return;
    m_fresh = true;
    m_edited = false;
    m_showing = true;
    const QString today = assets::todayText();
    m_dateEdit->setText(today);
    const auto number = assets::nextChangeNumber(db(), main_comp, today);
    m_numberEdit->setText(number ? *number : QString());
    showAsset(QString(), QString(), {});
    m_custodianEdit->clear();
    m_departmentEdit->clear();
    m_stateBox->setCurrentIndex(0);
    m_placeBox->setCurrentIndex(0);
    m_stampsLabel->clear();
    m_memoEdit->clear();
    m_showing = false;
    lockFields();
    updateActions();
}

void AssetChangeWindow::takeTypedAsset()
{
    if (!m_fresh)
        return;
    const QString typed = m_assetEdit->text().trimmed();
    if (typed.isEmpty())
        return;
    const auto asset = assets::readAssetPlace(db(), main_comp, typed);
    if (!asset) {
        dataError(asset.message());
        showAsset(QString(), QString(), {});
        return;
    }
    showAsset(asset->number, asset->name, {asset->custodian, asset->department, asset->state, asset->place});
}

void AssetChangeWindow::pickAsset()
{
    if (!m_fresh)
        return;
    if (const auto asset = AssetPicker::pick(this))
        showAsset(asset->number, asset->name, {asset->custodian, asset->department, asset->state, asset->place});
}

void AssetChangeWindow::save()
{
    if (m_fresh) {
        const assets::ChangeSlip slip{main_comp,
                                      m_numberEdit->text(),
                                      m_dateEdit->text(),
                                      m_assetEdit->text().trimmed(),
                                      m_custodianEdit->text(),
                                      m_departmentEdit->text(),
                                      m_stateBox->currentText(),
                                      m_placeBox->currentText(),
                                      m_memoEdit->toPlainText()};
        const auto saved = assets::saveNewChange(db(), slip, main_user_name, assets::todayText());
        if (!dataError(saved.result()))
            return;
        if (saved->renumbered)
            qui::messageBox(quelt::clashNotice().text, quelt::clashNotice().caption, QMessageBox::Question);
        reopen(saved->number);
        return;
    }
    if (!m_edited)
        return;
    const QString number = text("change_no");
    if (!dataError(assets::saveChangeMemo(db(), main_comp, number, m_memoEdit->toPlainText(), main_user_name,
                                          assets::todayText())))
        return;
    reopen(number);
}

void AssetChangeWindow::deleteRecord()
{
    const QString number = text("change_no");
    if (m_fresh || m_edited || number.isEmpty())
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    if (!dataError(assets::deleteChange(db(), main_comp, number)))
        return;
    reopen(QString());
}

void AssetChangeWindow::cancelEdits()
{
    reopen(QString());
}

void AssetChangeWindow::search(const QString &text)
{
    if (m_fresh || m_edited)
        return;
    reopen(QString(), text);
}

void AssetChangeWindow::browseSlips()
{
    if (m_fresh || m_edited)
        return;
    const auto chosen = AssetChangePicker::pick(this);
    if (!chosen)
        return;
    if (!dataError(assets::openChanges(m_slips, main_comp, chosen->asset)))
        return;
    m_slips.locate(QStringLiteral("change_no"), {chosen->number});
    showSlip();
}

void AssetChangeWindow::writeApproval(const QString &by, const QString &on)
{
    const QString number = text("change_no");
    if (number.isEmpty() || !dataError(assets::writeChangeApproval(db(), main_comp, number, by, on)))
        return;
    reopen(number);
}

void AssetChangeWindow::approve()
{
    writeApproval(main_user_name, assets::todayText());
}

void AssetChangeWindow::withdrawApproval()
{
    writeApproval(QString(), QString());
}

void AssetChangeWindow::print()
{
    const QString number = text("change_no");
    if (m_fresh || number.isEmpty() || !dataError(assets::openChangeSlip(m_printed, main_comp, number)))
        return;
    const QString folder = main_app_path.isEmpty() ? QDir::currentPath() : main_app_path;
    if (!m_report.loadLayout(QDir(folder).filePath(QStringLiteral("rep/forchange_1.frf")))) {
        dataError(m_report.lastError());
        return;
    }
    m_report.clearSources();
    m_report.addDataset(QStringLiteral("frDBDataSet1"), &m_printed);
    m_report.showPreview(this);
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

bool AssetChangeWindow::hasUnsavedChanges() const
{
    return m_fresh || m_edited;
}

bool AssetChangeWindow::confirmLeave()
{
    if (!hasUnsavedChanges())
        return true;
    return qui::confirm(QStringLiteral("確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning);
}
