/*
 * Supplies the change-slip parts of the shared slip window. The before group holds read-only
 * fields, and the after group holds custodian and department edits with browse buttons, a state
 * box and a place box. The hooks the base class calls to list, number, save, delete, review and
 * print slips forward to quelt::assets for the current company. Showing a slip fills both groups
 * from its stored columns, while choosing an asset fills only the before group from the register.
 * A fresh slip keeps the after fields editable; a stored one locks them.
 */
#include "assets/assetchangewindow.h"

#include <QGroupBox>

#include <algorithm>

#include "assets/assetchangepicker.h"
#include "assets/assetchangerules.h"
#include "assets/assetrules.h"
#include "assets/assetwindowsupport.h"
#include "assets/departmentcustodianpicker.h"
#include "common/globals.h"
#include "master/listrules.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AssetChangeWindow, "forchange");

namespace assets = quelt::assets;

namespace {

// Every database call in this window goes through this one connection.
qdb::Connection &db()
{
    return assets::mainDb();
}

// Both arrays follow the order of the captions and of m_before: custodian, department, state,
// place. Entry i of each names the same value after and before the change.
const char *const kAfterFields[] = {"for_care", "for_dep", "for_state", "for_add"};
const char *const kBeforeFields[] = {"for_care0", "for_dep0", "for_state0", "for_add0"};

} // namespace

AssetChangeWindow::AssetChangeWindow(QWidget *owner)
    : AssetSlipWindow(owner, {QStringLiteral("change_no"), QStringLiteral("change_data"), QStringLiteral("for_memo"),
                              QStringLiteral("forchange_1.frf")})
{
    setObjectName(QStringLiteral("forchange"));
    setWindowTitle(QStringLiteral("財產異動單"));
    slipGrid()->grid()->setColumns(changeSlipColumns());

    QWidget *detail = detailArea();
    m_custodianEdit = detailEdit("custodianEdit");
    m_custodianButton = browseButton("custodianButton");
    m_departmentEdit = detailEdit("departmentEdit");
    m_departmentButton = browseButton("departmentButton");
    m_stateBox = new QComboBox(detail);
    m_stateBox->setObjectName(QStringLiteral("stateBox"));
    m_stateBox->setEditable(true);
    // The empty first entry lets a slip leave the state blank, and the save then keeps the asset's
    // current state. The box is editable, so other text can be typed.
    m_stateBox->addItems(QStringList{QString()} + assets::stateWords());
    m_placeBox = new QComboBox(detail);
    m_placeBox->setObjectName(QStringLiteral("placeBox"));
    const auto places = assets::codeListNames(db(), main_comp, QStringLiteral("dep"));
    // Places come from the company's "dep" code list. If that list can't be read, the box offers
    // only the empty entry.
    m_placeBox->addItems(QStringList{QString()} + (places ? *places : QStringList()));

    auto *beforeGroup = new QGroupBox(QStringLiteral("原始資料"), detail);
    auto *afterGroup = new QGroupBox(QStringLiteral("異動後資料"), detail);
    auto *beforeForm = new QGridLayout(beforeGroup);
    auto *afterForm = new QGridLayout(afterGroup);
    const char *const captions[] = {"保管人", "保管部門", "目前狀況", "存放地點"};
    QWidget *after[] = {m_custodianEdit, m_departmentEdit, m_stateBox, m_placeBox};
    QPushButton *afterButtons[] = {m_custodianButton, m_departmentButton, nullptr, nullptr};
    // The after widgets are reparented into the after group. Only custodian and department have a
    // browse button, so the null entries leave column 2 empty for state and place.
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
    detailForm()->addWidget(beforeGroup, 2, 0, 1, 2);
    detailForm()->addWidget(afterGroup, 2, 2, 1, 3);
    finishForm(3, QStringLiteral("備註說明"));

    connect(m_custodianButton, &QPushButton::clicked, this, [this] {
        // Cancelling the picker leaves the edit unchanged.
        if (const auto name = DepartmentCustodianPicker::pick(this, assets::custodians()))
            m_custodianEdit->setText(*name);
    });
    connect(m_departmentButton, &QPushButton::clicked, this, [this] {
        if (const auto name = DepartmentCustodianPicker::pick(this, assets::departments()))
            m_departmentEdit->setText(*name);
    });
    start();
}

QStringList AssetChangeWindow::beforeValues() const
{
    QStringList values;
    // The order is custodian, department, state, place, matching the captions.
    for (QLineEdit *e : m_before)
        values << e->text();
    return values;
}

void AssetChangeWindow::showOwnFields(bool fresh)
{
    for (int i = 0; i < 4; ++i)
        m_before[i]->setText(fresh ? QString() : text(kBeforeFields[i]));
    m_custodianEdit->setText(fresh ? QString() : text(kAfterFields[0]));
    m_departmentEdit->setText(fresh ? QString() : text(kAfterFields[1]));
    m_stateBox->setCurrentText(fresh ? QString() : text(kAfterFields[2]));
    // A stored place that is not in the box's list falls back to index 0, the empty entry, because
    // this box can't be typed into.
    m_placeBox->setCurrentIndex(fresh ? 0 : std::max(0, m_placeBox->findText(text(kAfterFields[3]))));
}

void AssetChangeWindow::lockOwnFields(bool fresh)
{
    // The edits become read-only and the buttons and boxes disabled unless the slip is fresh.
    m_custodianEdit->setReadOnly(!fresh);
    m_departmentEdit->setReadOnly(!fresh);
    for (QWidget *w : std::initializer_list<QWidget *>{m_custodianButton, m_departmentButton, m_stateBox, m_placeBox})
        w->setEnabled(fresh);
}

quelt::Result AssetChangeWindow::showAsset(const QString &number)
{
    assets::AssetPlace asset;
    // An empty number clears the asset fields through a default AssetPlace. An unknown number is
    // refused and leaves the fields as they were.
    if (!number.isEmpty()) {
        const auto read = assets::readAssetPlace(db(), main_comp, number);
        if (!read)
            return read.result();
        asset = *read;
    }
    assetEdit()->setText(asset.number);
    nameLabel()->setText(asset.name);
    const QString before[] = {asset.custodian, asset.department, asset.state, asset.place};
    for (int i = 0; i < 4; ++i)
        m_before[i]->setText(before[i]);
    return {};
}

quelt::Result AssetChangeWindow::openSlips(const QString &text)
{
    return assets::openChangeSlips(slips(), main_comp, text);
}

quelt::Expected<QString> AssetChangeWindow::proposeNumber(const QString &date)
{
    return assets::nextChangeNumber(db(), main_comp, date);
}

quelt::Expected<quelt::NumberClaim> AssetChangeWindow::saveNewSlip(const QString &date, const QString &number,
                                                                   const QString &asset, const QString &memo)
{
    // Box texts are taken as shown, so the empty entry passes a blank after-value, which
    // saveNewChange replaces with the register's current value.
    const assets::ChangeSlip slip{main_comp,
                                  number,
                                  date,
                                  asset,
                                  m_custodianEdit->text(),
                                  m_departmentEdit->text(),
                                  m_stateBox->currentText(),
                                  m_placeBox->currentText(),
                                  memo};
    return assets::saveNewChange(db(), slip, main_user_name, assets::todayText());
}

quelt::Result AssetChangeWindow::saveMemo(const QString &number, const QString &memo)
{
    return assets::saveChangeMemo(db(), main_comp, number, memo, main_user_name, assets::todayText());
}

quelt::Result AssetChangeWindow::deleteSlip(const QString &number)
{
    return assets::deleteChange(db(), main_comp, number);
}

quelt::Result AssetChangeWindow::writeApproval(const QString &number, const QString &by, const QString &on)
{
    // The listed slips are passed so that the approval is checked against the row the window
    // shows.
    return assets::writeChangeApproval(db(), main_comp, number, by, on, slips());
}

quelt::Result AssetChangeWindow::openPrinted(qdb::Dataset &printed, const QString &number)
{
    return assets::openChangeSlip(printed, main_comp, number);
}

std::optional<QString> AssetChangeWindow::lookUpSlips()
{
    // The chosen slip's asset: all its slips.
    const auto chosen = AssetChangePicker::pick(this);
    // After a pick, the list is reopened on every slip of the chosen slip's asset. A cancelled
    // pick, or an open that dataError rejects, returns nothing; otherwise the chosen slip's number
    // is returned.
    if (!chosen || !quelt::dataError(assets::openChanges(slips(), main_comp, chosen->asset)))
        return std::nullopt;
    return chosen->number;
}
