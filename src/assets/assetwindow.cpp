/*
 * Keeps the company's asset register: a grid list of assets above tabbed pages of fields bound to
 * the same dataset, with the shown asset's depreciation lines and change slips opened beside it.
 * Edits are cached in m_assets; save checks and posts them, then writes the row either as a new
 * asset or, for a stored one, only while the stored row still matches what was read, with m_stored
 * remembering the number the shown row was stored under. Each move in the list runs showAsset
 * through afterScroll, which reopens the lines and changes and relocks fields. Field handlers set
 * in prepareFields recompute the derived figures whenever cost, life or prior figures are typed.
 */
#include "assets/assetwindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

#include "assets/assetlabeldialog.h"
#include "assets/assetrules.h"
#include "assets/assetwindowsupport.h"
#include "assets/departmentcustodianpicker.h"
#include "common/dbread.h"
#include "common/globals.h"
#include "common/numfmt.h"
#include "ledger/accountpicker.h"
#include "master/addresswizard.h"
#include "master/codelistnotice.h"
#include "master/listexport.h"
#include "master/partypicker.h"
#include "master/productrules.h"
#include "master/titlesort.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/mainwindow.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

QUELT_REGISTER_WINDOW(AssetWindow, "forinput");

using quelt::dataError;
namespace assets = quelt::assets;

namespace {

// Every read and write in this window goes through the assets module's main connection.
qdb::Connection &db()
{
    return assets::mainDb();
}

using assets::todayText;

// exportList reads this many leading grid columns for both the header titles and each row's
// values, so the register's column list must hold at least this many.
constexpr int kExportColumns = 28;

// A stored asset's save: its figures are worked out of the row as the
// window read it (periods depreciated, prior figures), so the row is held
// and decided on as shown first; another clerk's save or depreciation
// meanwhile refuses it, nothing written.
quelt::Result saveShownAsset(qdb::Dataset &assets, const QString &stored)
{
    const QString table = QStringLiteral("fortune");
    const QStringList keyColumns{QStringLiteral("for_no")};
    // The hold compares the stored fortune row, keyed by for_no under the main company, with the
    // dataset row as read. Only when it holds is the asset saved, with false telling saveAsset
    // that the row is not new. A refused hold is returned unchanged, so save can tell this refusal
    // apart.
    return quelt::writeDecided(db(), [&] {
        const quelt::Result held = quelt::holdAsShown(
            db(), quelt::storedRecord({table, main_comp, stored}, table, keyColumns, main_comp, {stored}),
            {quelt::storedRow(assets, table, keyColumns, main_comp, {stored})});
        return held ? assets::saveAsset(db(), assets, false) : held;
    });
}

// Grey for a field the asset's state does not let the user change.
void setLocked(QWidget *w, bool locked)
{
    // Edits stay enabled but become read-only, while any other widget is disabled. In both cases
    // the base colour is set to grey or back to white, so unlocking also restores the look.
    if (auto *edit = dynamic_cast<qui::DBEdit *>(w))
        edit->setReadOnly(locked);
    else
        w->setEnabled(!locked);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, locked ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
    w->setPalette(palette);
}

// A read-only list of `dataset` with its columns.
StripedGrid *listGrid(QWidget *parent, const char *name, qdb::Dataset *dataset, std::vector<qui::GridColumn> columns)
{
    auto *list = new StripedGrid(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->grid()->setColumns(std::move(columns));
    list->grid()->setDataset(dataset);
    return list;
}

} // namespace

// A replaceable static hook. choosePicture calls it with the picture folder and treats an empty
// result as no choice, so assigning another function swaps out the file dialog, and a null hook
// also means no choice.
std::function<QString(QWidget *, const QString &)> AssetWindow::chooseFile = [](QWidget *parent,
                                                                                const QString &folder) {
    return QFileDialog::getOpenFileName(parent, QString(), folder,
                                        QStringLiteral("圖檔 (*.jpg *.jpeg *.bmp *.ico *.gif *.png)"));
};

AssetWindow::AssetWindow(QWidget *owner) : RecordWindow(owner), m_assets(&db()), m_lines(&db()), m_changes(&db())
{
    setObjectName(QStringLiteral("forinput"));
    setWindowTitle(QStringLiteral("財產資料"));
    m_assets.setName(QStringLiteral("assets"));
    // Edits stay in the dataset until saveAsset writes them; cancelEdits and showStored drop them
    // through cancelBatch.
    m_assets.setCachedUpdates(true);
    m_lines.setName(QStringLiteral("lines"));
    m_changes.setName(QStringLiteral("changes"));

    auto *title = quelt::titleBand(QStringLiteral("財產資料管理"), client());

    m_exportButton = new QPushButton(QStringLiteral("匯出 EXCEL"), client());
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_rebuildButton = new QPushButton(QStringLiteral("重新計算"), client());
    m_rebuildButton->setObjectName(QStringLiteral("rebuildButton"));
    auto *band = new QHBoxLayout;
    band->addWidget(title, 1);
    band->addWidget(m_rebuildButton);
    band->addWidget(m_exportButton);

    m_list = listGrid(client(), "list", &m_assets, assets::registerColumns());
    m_list->grid()->onTitleClick = [this](int column) { sortByTitle(column); };

    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    // Each tab is built by its member function. The memo tab has none, so its memo edit is added
    // below at index 4, and this order must keep it at that index.
    const std::pair<const char *, void (AssetWindow::*)(QWidget *)> pages[] = {
        {"財產資料", &AssetWindow::buildAssetPage},
        {"廠商資料", &AssetWindow::buildVendorPage},
        {"提列明細", &AssetWindow::buildLinesPage},
        {"異動明細", &AssetWindow::buildChangesPage},
        {"備註", nullptr}};
    for (const auto &[caption, build] : pages) {
        auto *page = new QWidget(m_pages);
        if (build)
            (this->*build)(page);
        m_pages->addTab(page, QString::fromUtf8(caption));
    }
    auto *memo = new qui::DBMemo(m_pages->widget(4));
    memo->setObjectName(QStringLiteral("memoEdit"));
    memo->setDataField(&m_assets, QStringLiteral("for_memo"));
    (new QVBoxLayout(m_pages->widget(4)))->addWidget(memo);

    auto *layout = new QVBoxLayout(client());
    layout->addLayout(band);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_pages, 2);

    // A new row gets the company, today's date and zero for the four period figures, so
    // recomputeFigures and the finished check read numbers rather than nulls.
    m_assets.onNewRecord = [](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("for_data")).setAsString(todayText());
        for (const char *f : {"for_odata", "time_odata", "for_nc", "for_time"})
            ds.fieldByName(QString::fromLatin1(f)).setAsDouble(0);
    };
    // Every row change reloads the lines and changes, and every line change redraws the period
    // status box.
    m_assets.afterScroll = [this](qdb::Dataset &) { showAsset(); };
    m_lines.afterScroll = [this](qdb::Dataset &) { showLineStatus(); };
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportList(); });
    connect(m_rebuildButton, &QPushButton::clicked, this, [this] { rebuild(); });
    quelt::onCodeListsSaved(this, [this] { readCodeLists(); });

    // The working directory is set to the application folder before anything is read;
    // choosePicture sets it back again after its dialog.
    if (!main_app_path.isEmpty())
        QDir::setCurrent(main_app_path);
    // The drop-downs are filled from the code lists first. The list then opens with no keyword,
    // and only after that is the dataset handed to the record window with its grid.
    readCodeLists();
    openList(QString());
    setPrimaryDataset(&m_assets, m_list->grid());
    // A company without assets starts its first one at once.
    if (m_assets.isActive() && m_assets.isEmpty() && rights().add)
        addRecord();
    // Called once more so that an empty or unopened list also gets its side pages cleared and its
    // fields locked.
    showAsset();
}

// --- pages

void AssetWindow::buildAssetPage(QWidget *page)
{
    // Fields flow across a six-column grid. Each placement takes a caption cell plus `span` field
    // cells, and the row wraps once the column reaches 6, so three single-span fields fill a row.
    // For example, a field placed at column 4 with span 1 moves the column to 6, which wraps to
    // the next row at column 0.
    auto *form = new QGridLayout(page);
    int row = 0, column = 0;
    auto place = [&](const char *caption, QWidget *w, int span = 1) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), page), row, column);
        form->addWidget(w, row, column + 1, 1, span);
        column += 1 + span;
        if (column >= 6) {
            column = 0;
            ++row;
        }
    };
    auto edit = [&](const char *field, const char *name) {
        auto *e = new qui::DBEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataField(&m_assets, QString::fromLatin1(field));
        return e;
    };
    auto box = [&](const char *field, const char *name) {
        auto *b = new qui::DBComboBox(page);
        b->setObjectName(QString::fromLatin1(name));
        b->setDropDownList(true);
        b->setDataField(&m_assets, QString::fromLatin1(field));
        return b;
    };
    auto date = [&](const char *field, const char *name) {
        auto *d = new DateField(page);
        d->setObjectName(QString::fromLatin1(name));
        d->setDataField(&m_assets, QString::fromLatin1(field));
        return d;
    };
    // The button is returned through the reference so the connects at the end of this method can
    // use it. It is not a default button, so it is not pressed as the form's default.
    auto withButton = [&](QWidget *field, QPushButton *&button, const char *caption, const char *name) {
        auto *holder = new QWidget(page);
        auto *h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(field, 1);
        button = new QPushButton(QString::fromUtf8(caption), holder);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        h->addWidget(button);
        return holder;
    };

    m_numberEdit = edit("for_no", "numberEdit");
    place("財產編號", m_numberEdit);
    place("財產名稱", edit("for_name", "nameEdit"));
    m_categoryBox = box("for_cat", "categoryBox");
    place("財產大類", m_categoryBox);
    m_placeBox = box("for_add", "placeBox");
    place("存放地點", m_placeBox);
    place("所在地點", withButton(edit("for_add2", "locationEdit"), m_addressButton, "...", "addressButton"));
    m_unitBox = box("for_ps", "unitBox");
    place("基本單位", m_unitBox);
    place("數量", edit("for_tal", "quantityEdit"));
    m_custodianEdit = edit("for_care", "custodianEdit");
    place("保管人", withButton(m_custodianEdit, m_custodianButton, "瀏覽", "custodianButton"));
    m_departmentEdit = edit("for_dep", "departmentEdit");
    place("保管部門", withButton(m_departmentEdit, m_departmentButton, "瀏覽", "departmentButton"));
    place("聯絡電話", edit("for_tel", "phoneEdit"));
    place("建檔日期", date("for_data", "createdDate"));
    // Filled with the fixed state words rather than a code list, so readCodeLists never touches
    // it.
    m_stateBox = new qui::DBComboBox(page);
    m_stateBox->setObjectName(QStringLiteral("stateBox"));
    m_stateBox->addItems(assets::stateWords());
    m_stateBox->setDataField(&m_assets, QStringLiteral("for_state"));
    place("目前狀況", m_stateBox);
    m_stateDate = date("for_sdata", "stateDate");
    place("狀況處理日", m_stateDate);
    place("取得日期", date("for_gdata", "acquiredDate"));
    m_costEdit = edit("for_get", "costEdit");
    place("取得成本", m_costEdit);
    m_lifeEdit = edit("for_ydata", "lifeEdit");
    place("耐用年限", m_lifeEdit);
    m_priorAmountEdit = edit("for_axr", "priorAmountEdit");
    place("已折金額", m_priorAmountEdit);
    m_priorPeriodsEdit = edit("for_adata", "priorPeriodsEdit");
    place("已折期數(月)", m_priorPeriodsEdit);
    m_residualEdit = edit("for_save", "residualEdit");
    place("預留殘值", m_residualEdit);
    // Figures the register computes or the runs and slips write.
    const std::pair<const char *, const char *> computed[] = {
        {"每期折舊", "for_br"},    {"累計折舊", "for_xr"},     {"未攤金額", "for_nc"}, {"應攤期數", "for_time"},
        {"累計攤提", "for_odata"}, {"剩餘期數", "time_odata"}, {"增值累計", "for_re"}, {"減值累計", "for_im"}};
    // Each computed field is read-only and greyed, and its object name is its field name.
    for (const auto &[caption, field] : computed) {
        qui::DBEdit *e = edit(field, field);
        e->setReadOnly(true);
        setLocked(e, true);
        place(caption, e);
    }
    // One date for the latest revaluation or devaluation, whichever is later.
    m_lastChangeEdit = new QLineEdit(page);
    m_lastChangeEdit->setObjectName(QStringLiteral("lastChangeEdit"));
    m_lastChangeEdit->setReadOnly(true);
    setLocked(m_lastChangeEdit, true);
    place("最近異動日", m_lastChangeEdit);
    // The notice spans all six columns on the row after the last placed field; showAsset decides
    // whether it is visible.
    m_finishedNotice = new QLabel(QStringLiteral("※此財產已攤提完畢"), page);
    m_finishedNotice->setObjectName(QStringLiteral("finishedNotice"));
    m_finishedNotice->setStyleSheet(QStringLiteral("color: red"));
    form->addWidget(m_finishedNotice, row + 1, 0, 1, 6);

    connect(m_addressButton, &QPushButton::clicked, this, [this] { pickAddress(); });
    connect(m_custodianButton, &QPushButton::clicked, this, [this] { pickCustodian(); });
    connect(m_departmentButton, &QPushButton::clicked, this, [this] { pickDepartment(); });
}

void AssetWindow::buildVendorPage(QWidget *page)
{
    auto *form = new QGridLayout(page);
    int row = 0;
    // A mask chooses the masked edit. Each call adds its caption and edit on the next row, so the
    // call order sets the layout.
    auto edit = [&](const char *caption, const char *field, const char *name, const QString &mask = QString()) {
        auto *e = mask.isEmpty() ? new qui::DBEdit(page) : new qui::DBMaskEdit(mask, page);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataField(&m_assets, QString::fromLatin1(field));
        form->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
        form->addWidget(e, row++, 1);
        return e;
    };
    edit("銷售/維修廠商", "for_fname", "vendorEdit");
    m_vendorButton = new QPushButton(QStringLiteral("瀏覽"), page);
    m_vendorButton->setObjectName(QStringLiteral("vendorButton"));
    // The vendor browse button sits beside the first row, the vendor name, which pickVendor fills
    // together with phone and contact.
    form->addWidget(m_vendorButton, 0, 2);
    edit("維修電話", "for_ftel", "vendorPhoneEdit");
    edit("聯絡人", "for_fuser", "vendorContactEdit");
    edit("保固方式", "for_fstyle", "warrantyEdit");
    auto *warrantyEnd = new DateField(page);
    warrantyEnd->setObjectName(QStringLiteral("warrantyEndDate"));
    warrantyEnd->setDataField(&m_assets, QStringLiteral("for_fdata"));
    form->addWidget(new QLabel(QStringLiteral("保固到期日"), page), row, 0);
    form->addWidget(warrantyEnd, row++, 1);
    edit("廠牌型號", "for_ftype", "modelEdit");
    edit("附屬設備", "for_ftool", "accessoriesEdit");

    // The group "折舊科目": the hyphen is shown, not stored.
    auto *accounts = new QGroupBox(QStringLiteral("折舊科目"), page);
    auto *accountForm = new QGridLayout(accounts);
    // The edits and buttons are written back through the references, and their object names are
    // account1/account2 from line + 1.
    auto account = [&](int line, const char *caption, const char *field, qui::DBEdit *&e, QPushButton *&button) {
        e = new qui::DBMaskEdit(QStringLiteral("9999-999;0;_"), accounts);
        e->setObjectName(QStringLiteral("account%1Edit").arg(line + 1));
        e->setDataField(&m_assets, QString::fromLatin1(field));
        button = new QPushButton(QStringLiteral("瀏覽"), accounts);
        button->setObjectName(QStringLiteral("account%1Button").arg(line + 1));
        accountForm->addWidget(new QLabel(QString::fromUtf8(caption), accounts), line, 0);
        accountForm->addWidget(e, line, 1);
        accountForm->addWidget(button, line, 2);
    };
    account(0, "折舊科目", "for_acct1", m_account1Edit, m_account1Button);
    account(1, "累計折舊", "for_acct2", m_account2Edit, m_account2Button);
    form->addWidget(accounts, row, 0, 1, 3);

    // The picture, fitted into its panel.
    m_picturePanel = new QFrame(page);
    m_picturePanel->setObjectName(QStringLiteral("picturePanel"));
    m_picturePanel->setFrameShape(QFrame::Panel);
    m_picturePanel->setFixedSize(PictureWidth, PictureHeight);
    m_pictureCaption = new QLabel(m_picturePanel);
    m_pictureCaption->setObjectName(QStringLiteral("pictureCaption"));
    m_pictureCaption->setGeometry(0, 0, PictureWidth, PictureHeight);
    m_pictureCaption->setAlignment(Qt::AlignCenter);
    m_picture = new QLabel(m_picturePanel);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setScaledContents(true);
    auto *pictureName = new qui::DBEdit(page);
    pictureName->setObjectName(QStringLiteral("pictureNameEdit"));
    pictureName->setDataField(&m_assets, QStringLiteral("for_pic"));
    qui::setReadOnlyLook(pictureName);
    m_pictureButton = new QPushButton(QStringLiteral("瀏覽"), page);
    m_pictureButton->setObjectName(QStringLiteral("pictureButton"));
    // The picture panel takes rows 0–5 in columns 3–4, with the read-only file name and its browse
    // button under it on row 6.
    form->addWidget(m_picturePanel, 0, 3, 6, 2);
    form->addWidget(pictureName, 6, 3);
    form->addWidget(m_pictureButton, 6, 4);
    form->setColumnStretch(1, 1);

    connect(m_vendorButton, &QPushButton::clicked, this, [this] { pickVendor(); });
    connect(m_pictureButton, &QPushButton::clicked, this, [this] { choosePicture(); });
    connect(m_account1Button, &QPushButton::clicked, this, [this] { pickAccount(1); });
    connect(m_account2Button, &QPushButton::clicked, this, [this] { pickAccount(2); });
}

void AssetWindow::buildLinesPage(QWidget *page)
{
    m_linesGrid = listGrid(page, "linesGrid", &m_lines,
                           {{QStringLiteral("for_count1"), QStringLiteral("攤提期數"), 70},
                            {QStringLiteral("brlist_data"), QStringLiteral("折舊月份"), 80},
                            {QStringLiteral("brlist_data1"), QStringLiteral("至折舊月份"), 80},
                            {QStringLiteral("brlist_no"), QStringLiteral("折舊單號"), 90},
                            {QStringLiteral("for_save"), QStringLiteral("預留殘值"), 80},
                            {QStringLiteral("for_br"), QStringLiteral("本期折舊"), 80},
                            {QStringLiteral("for_time"), QStringLiteral("應攤期數"), 70},
                            {QStringLiteral("for_style"), QStringLiteral("攤提方式"), 80}});
    // The status box shows the text that showLineStatus builds from the current line.
    auto *status = new QGroupBox(QStringLiteral("*** 本 期 狀 況 ***"), page);
    m_lineStatus = new QLabel(status);
    m_lineStatus->setObjectName(QStringLiteral("lineStatus"));
    (new QVBoxLayout(status))->addWidget(m_lineStatus);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(m_linesGrid, 1);
    layout->addWidget(status);
}

void AssetWindow::buildChangesPage(QWidget *page)
{
    m_changesGrid = listGrid(page, "changesGrid", &m_changes,
                             {{QStringLiteral("change_no"), QStringLiteral("異動編號"), 90},
                              {QStringLiteral("change_data"), QStringLiteral("異動日期"), 80},
                              {QStringLiteral("for_no"), QStringLiteral("財產編號"), 90},
                              {QStringLiteral("for_name"), QStringLiteral("財產名稱"), 140},
                              {QStringLiteral("for_care"), QStringLiteral("保管人"), 70},
                              {QStringLiteral("for_dep"), QStringLiteral("保管部門"), 70},
                              {QStringLiteral("for_state"), QStringLiteral("目前狀況"), 70},
                              {QStringLiteral("for_add"), QStringLiteral("存放地點"), 80}});
    (new QVBoxLayout(page))->addWidget(m_changesGrid);
}

// --- the list

void AssetWindow::openList(const QString &keyword)
{
    // The keyword is kept so that reload and showStored reopen the same filter.
    m_keyword = keyword;
    // If the open fails, the method returns before the handlers, m_stored and the residual flag
    // are touched.
    if (!dataError(assets::openAssets(m_assets, main_comp, keyword)))
        return;
    // The field handlers are set again after every open. m_stored is taken from the row now
    // current, and the residual counts as not typed.
    prepareFields();
    m_stored.remember();
    m_residualTyped = false;
}

void AssetWindow::prepareFields()
{
    // The inputs of the figures: cost and life start the residual afresh.
    for (const char *name : {"for_get", "for_ydata", "for_axr", "for_adata"}) {
        // Cost and life start the residual afresh, so a new cost or life drops a typed residual.
        // Prior amount and prior periods keep it.
        const bool restartsResidual = qstrcmp(name, "for_get") == 0 || qstrcmp(name, "for_ydata") == 0;
        m_assets.fieldByName(QString::fromLatin1(name)).onSetText = [this, restartsResidual](qdb::Field &f,
                                                                                             const QString &text) {
            // Blank text stores null, and a null cost or life makes recomputeFigures stop. A value
            // the field refuses returns false before anything is recomputed.
            if (!f.setValue(text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed())))
                return false;
            if (restartsResidual)
                m_residualTyped = false;
            recomputeFigures();
            return true;
        };
    }
    m_assets.fieldByName(QStringLiteral("for_save")).onSetText = [this](qdb::Field &f, const QString &text) {
        if (!f.setValue(text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed())))
            return false;
        // Once typed, the residual is passed to computeFigures on every recompute until cost or
        // life changes or the flag is reset. For example, if a residual of 1000 is typed and the
        // prior amount is then changed, the residual is kept as 1000.
        m_residualTyped = true;
        recomputeFigures();
        return true;
    };
    // An empty choice leaves the state as it was.
    m_assets.fieldByName(QStringLiteral("for_state")).onSetText = [](qdb::Field &f, const QString &text) {
        return text.isEmpty() || f.setValue(text);
    };
    for (const char *name : {"for_acct1", "for_acct2"}) {
        m_assets.fieldByName(QString::fromLatin1(name)).onSetText = [](qdb::Field &f, const QString &text) {
            // Hyphens from the mask are stripped before checking, so "1234-567" is stored as
            // "1234567". An empty code skips the detail-account check and clears the field. A code
            // that fails the check is not stored.
            const QString code = QString(text).remove(QLatin1Char('-')).trimmed();
            if (!code.isEmpty() && !dataError(assets::checkDetailAccount(db(), main_comp, code)))
                return false;
            return f.setValue(code);
        };
    }
}

void AssetWindow::recomputeFigures()
{
    const qdb::Field &cost = m_assets.fieldByName(QStringLiteral("for_get"));
    const qdb::Field &life = m_assets.fieldByName(QStringLiteral("for_ydata"));
    // No figures are derived until both cost and life hold values.
    if (cost.isNull() || life.isNull())
        return;
    assets::FigureInput input;
    input.cost = cost.asDouble();
    input.life = life.asDouble();
    input.priorAmount = m_assets.fieldByName(QStringLiteral("for_axr")).asDouble();
    input.priorPeriods = m_assets.fieldByName(QStringLiteral("for_adata")).asDouble();
    // The periods already depreciated come from the row's own for_odata.
    input.periodsDepreciated = m_assets.fieldByName(QStringLiteral("for_odata")).asDouble();
    // Without a typed residual, typedResidual is left as it is, for computeFigures to derive.
    if (m_residualTyped)
        input.typedResidual = m_assets.fieldByName(QStringLiteral("for_save")).asDouble();
    assets::putFigures(m_assets, assets::computeFigures(input));
}

bool AssetWindow::isNew() const
{
    // A shown row counts as new when m_stored holds no stored number for it.
    return m_assets.isActive() && !m_assets.isEmpty() && m_stored.current().isEmpty();
}

QString AssetWindow::shownNumber() const
{
    return m_assets.isActive() && !m_assets.isEmpty() ? m_assets.fieldByName(QStringLiteral("for_no")).asString()
                                                      : QString();
}

bool AssetWindow::locateAsset(const QString &number)
{
    // An empty number is never searched for and returns false.
    return !number.isEmpty() && m_assets.locate(QStringLiteral("for_no"), {number});
}

void AssetWindow::readCodeLists()
{
    const std::pair<qui::DBComboBox *, const char *> lists[] = {
        {m_categoryBox, "FC"}, {m_placeBox, "dep"}, {m_unitBox, "P"}};
    // Each box is refilled from its code-list type. A failed read leaves that box's items and
    // moves on to the next. Signals are blocked while the items change, and the link is then
    // refreshed to show the current row's value again.
    for (const auto &[box, type] : lists) {
        const auto names = assets::codeListNames(db(), main_comp, QString::fromLatin1(type));
        if (!dataError(names.result()))
            continue;
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(*names);
        box->link().refresh();
    }
}

// --- showing an asset

void AssetWindow::showAsset()
{
    const QString number = shownNumber();
    // Both side datasets are closed first, so an inactive register leaves them empty and the
    // status box cleared.
    m_lines.close();
    m_changes.close();
    if (m_assets.isActive()) {
        dataError(assets::openLines(m_lines, main_comp, number));
        dataError(assets::openChanges(m_changes, main_comp, number));
    }
    showPicture();
    showLineStatus();
    const bool inserting = m_assets.isActive() && m_assets.state() == qdb::DatasetState::Insert;
    const bool hasLines = m_lines.isActive() && !m_lines.isEmpty();
    // The cost, life, prior and residual inputs lock once the asset has depreciation lines.
    for (QWidget *w : std::initializer_list<QWidget *>{m_costEdit, m_lifeEdit, m_priorAmountEdit, m_priorPeriodsEdit,
                                                       m_residualEdit})
        setLocked(w, hasLines);
    // Custodian, department, category, place, state, state date and number are open only while
    // inserting or for an unsaved new row.
    const bool fresh = inserting || isNew();
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_custodianEdit, m_departmentEdit, m_custodianButton, m_departmentButton,
                                          m_categoryBox, m_placeBox, m_stateBox, m_stateDate, m_numberEdit})
        setLocked(w, !fresh);
    // A new asset has no periods yet: it is not finished.
    const bool finished = !fresh && m_assets.isActive() && !m_assets.isEmpty()
                          && m_assets.fieldByName(QStringLiteral("time_odata")).asInteger() <= 0;
    m_finishedNotice->setVisible(finished);
    const bool shown = m_assets.isActive() && !m_assets.isEmpty();
    // The two dates are compared as text, so the later one wins only where both use the same
    // sortable format, and an empty one loses to any non-empty one.
    m_lastChangeEdit->setText(shown ? std::max(m_assets.fieldByName(QStringLiteral("for_rdata")).asString(),
                                               m_assets.fieldByName(QStringLiteral("for_idata")).asString())
                                    : QString());
    // Outside editing no typed residual survives, so the next edit derives the residual again.
    if (!m_assets.isEditing())
        m_residualTyped = false;
}

void AssetWindow::showPicture()
{
    const QString name = m_assets.isActive() && !m_assets.isEmpty()
                             ? m_assets.fieldByName(QStringLiteral("for_pic")).asString()
                             : QString();
    const QString path = assets::picturePath(name);
    QImage image;
    // Any of these cases shows only the caption: no name, a metafile, a missing file, or an image
    // the reader cannot decode.
    if (name.isEmpty() || assets::isMetafile(name) || !QFileInfo(path).isFile() || !QImageReader(path).read(&image)) {
        m_picture->hide();
        m_picture->clear();
        m_pictureCaption->setText(QStringLiteral("無法顯示圖片"));
        return;
    }
    m_pictureCaption->clear();
    m_picture->setPixmap(QPixmap::fromImage(image));
    // fitPicture gives the label's geometry inside the fixed panel for the image's size.
    m_picture->setGeometry(quelt::fitPicture(image.size(), QSize(PictureWidth, PictureHeight)));
    m_picture->show();
}

void AssetWindow::showLineStatus()
{
    if (!m_lines.isActive() || m_lines.isEmpty()) {
        m_lineStatus->clear();
        return;
    }
    auto value = [this](const char *field) { return m_lines.fieldByName(QString::fromLatin1(field)).asDouble(); };
    auto text = [](double v) { return quelt::fmtText(QStringLiteral("%.0f"), v); };
    // Accumulated depreciation adds this period's for_br to the earlier for_xr, and periods done
    // add for_count1 to for_odata. For example, for_odata 10 with for_count1 2 shows 12 periods
    // done. Values are formatted with no decimals.
    m_lineStatus->setText(QStringLiteral("取得成本 %1\n累計折舊 %2\n本期攤 %3 期\n已攤期數 %4\n應攤期數 %5")
                              .arg(text(value("for_get")), text(value("for_br") + value("for_xr")),
                                   text(value("for_count1")), text(value("for_odata") + value("for_count1")),
                                   text(value("for_time"))));
}

// --- toolbar actions

void AssetWindow::updateActions()
{
    RecordWindow::updateActions();
    const bool active = m_assets.isActive();
    // Browsing means Browse state with no cached changes waiting. Print, delete and rebuild need
    // it.
    const bool browsing = active && m_assets.state() == qdb::DatasetState::Browse && !m_assets.hasPendingChanges();
    toolbar()->printButton()->setEnabled(browsing && rights().print);
    // Delete is switched off over the base class's choice whenever not browsing.
    if (!browsing)
        toolbar()->deleteButton()->setEnabled(false);
    // The list is locked while unsaved work exists, so the edited row stays the current one.
    m_list->setEnabled(!active || !quelt::hasUnsaved(m_assets));
    m_rebuildButton->setEnabled(browsing);
}

void AssetWindow::search(const QString &text)
{
    // The search is dropped entirely if the user keeps the unsaved work.
    if (!dropUnsavedWork())
        return;
    openList(text);
    showAsset();
    updateActions();
}

void AssetWindow::reload()
{
    if (!dropUnsavedWork())
        return;
    // The shown number is taken before the reopen and located again afterwards. If it is gone,
    // locating fails and the row the reopen left stays current.
    const QString number = shownNumber();
    readCodeLists();
    openList(m_keyword);
    locateAsset(number);
    showAsset();
    updateActions();
}

void AssetWindow::addRecord()
{
    if (!m_assets.isActive())
        return;
    m_pages->setCurrentIndex(0);
    // Focus goes to the number only when other rows existed, so the first asset of a company does
    // not move it.
    const bool hadRows = !m_assets.isEmpty();
    // An open edit is posted first; a refused post stops the add.
    if (m_assets.isEditing() && !m_assets.post())
        return;
    if (!m_assets.append())
        return;
    m_residualTyped = false;
    showAsset();
    if (hadRows)
        m_numberEdit->setFocus();
    updateActions();
}

void AssetWindow::save()
{
    if (!m_assets.isActive() || m_assets.isEmpty())
        return;
    if (!m_assets.isEditing() && !m_assets.edit())
        return;
    // The save checks run before the post, so a refused row stays in edit with its values.
    if (!dataError(assets::checkForSave(m_assets)))
        return;
    if (!m_assets.post())
        return;
    // The stored number is taken before writing, so a refused stored save can show that asset
    // again as stored.
    const QString stored = m_stored.current();
    const quelt::Result saved = isNew() ? assets::saveAsset(db(), m_assets, true) : saveShownAsset(m_assets, stored);
    if (!saved) {
        // No longer as shown: the edits go and the asset is shown as stored.
        if (quelt::refusedAsShownNoMore(saved))
            showStored(stored);
        dataError(saved);
        return;
    }
    // Only after a successful write does m_stored take the saved number, so the row stops counting
    // as new.
    m_stored.remember();
    m_residualTyped = false;
    showAsset();
    updateActions();
    if (const QString warning = assets::missingAccountsWarning(m_assets); !warning.isEmpty())
        qui::messageBox(warning, qui::standardCaption(qui::MsgType::Warning), QMessageBox::Warning);
}

void AssetWindow::cancelEdits()
{
    if (!m_assets.isActive())
        return;
    // The number is taken before cancelling, so the stored asset is found again once the batch is
    // dropped. For a new row it is empty and locateAsset does nothing.
    const QString number = m_stored.current();
    if (m_assets.isEditing())
        m_assets.cancel();
    m_assets.cancelBatch();
    m_stored.remember();
    locateAsset(number);
    m_residualTyped = false;
    showAsset();
    updateActions();
}

// Drops every cached edit and reopens the list with the same keyword, then shows the asset under
// `number` as it is stored now.
void AssetWindow::showStored(const QString &number)
{
    if (m_assets.isEditing())
        m_assets.cancel();
    m_assets.cancelBatch();
    openList(m_keyword);
    locateAsset(number);
    showAsset();
    updateActions();
}

void AssetWindow::deleteRecord()
{
    if (!m_assets.isActive() || m_assets.isEmpty())
        return;
    // An unsaved new asset is just dropped, without checks or confirmation.
    if (isNew()) {
        cancelEdits();
        return;
    }
    // Deletability is checked before the user is asked. holdDeletable then decides again inside
    // removeDecided, at the time of writing.
    if (!dataError(assets::checkDeletable(db(), main_comp, m_stored.current())))
        return;
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    const QString number = m_stored.current();
    if (!dataError(
            quelt::removeDecided(db(), m_assets, [&] { return assets::holdDeletable(db(), main_comp, number); })))
        return;
    showAsset();
    updateActions();
}

void AssetWindow::print()
{
    AssetLabelDialog labels(this);
    qui::execModal(labels);
    // After the modal label dialog closes, the main window's bar is refreshed when a main window
    // exists.
    if (MainWindow *main = MainWindow::instance())
        main->updateWindowBar();
}

// --- tools

void AssetWindow::rebuild()
{
    if (!dropUnsavedWork())
        return;
    // Unsaved work is refused or dropped first. On a failed rebuild the method stops before
    // m_stored or the message is touched.
    if (!dataError(assets::rebuildFromLines(db(), main_comp, m_assets)))
        return;
    m_stored.remember();
    showAsset();
    updateActions();
    qui::messageBox(QStringLiteral("重新過帳完畢"), qui::standardCaption(qui::MsgType::Information),
                    QMessageBox::Information);
}

QString AssetWindow::exportPath()
{
    return quelt::exportFilePath(QStringLiteral("產品資料.xls"));
}

void AssetWindow::exportList()
{
    if (!m_assets.isActive())
        return;
    QStringList header;
    for (int c = 0; c < kExportColumns; ++c)
        header << grid()->gridColumn(c).title;
    QList<QStringList> rows;
    // The list in its current order, as shown.
    const qdb::Bookmark here = m_assets.bookmark();
    m_assets.disableControls();
    for (m_assets.first(); !m_assets.eof(); m_assets.next()) {
        QStringList row;
        for (int c = 0; c < kExportColumns; ++c)
            row << m_assets.fieldByName(grid()->gridColumn(c).fieldName).displayText();
        rows << row;
    }
    m_assets.gotoBookmark(here);
    m_assets.enableControls();
    quelt::exportList(this, exportPath(), header, rows, QStringLiteral("A:B"));
}

void AssetWindow::sortByTitle(int column)
{
    quelt::sortByTitle(*grid(), column);
    // After sorting, the list goes to its first row unless an edit is open.
    if (m_assets.isActive() && !m_assets.isEditing())
        m_assets.first();
}

// --- pickers

bool AssetWindow::editAsset()
{
    // Puts the row into edit mode when needed. It is false when there is no row or the edit is
    // refused.
    return m_assets.isActive() && !m_assets.isEmpty() && (m_assets.isEditing() || m_assets.edit());
}

void AssetWindow::putText(const char *field, const QString &value)
{
    // The value is dropped without a row or an edit, but the actions are updated either way.
    if (editAsset())
        m_assets.fieldByName(QString::fromLatin1(field)).setAsString(value);
    updateActions();
}

void AssetWindow::pickCustodian()
{
    if (const auto name = DepartmentCustodianPicker::pick(this, assets::custodians()))
        putText("for_care", *name);
}

void AssetWindow::pickDepartment()
{
    if (const auto name = DepartmentCustodianPicker::pick(this, assets::departments()))
        putText("for_dep", *name);
}

void AssetWindow::pickVendor()
{
    const auto party = PartyPicker::pick(this, QStringLiteral("S"));
    // Nothing is written when the picker is cancelled or the row cannot be edited. Otherwise name,
    // phone and contact are filled together.
    if (!party || !editAsset())
        return;
    m_assets.fieldByName(QStringLiteral("for_fname")).setAsString(party->fullName);
    m_assets.fieldByName(QStringLiteral("for_ftel")).setAsString(party->phone1);
    m_assets.fieldByName(QStringLiteral("for_fuser")).setAsString(party->contact);
    updateActions();
}

void AssetWindow::pickAddress()
{
    const auto address = AddressWizard::pick(this);
    if (address && !address->isEmpty())
        putText("for_add2", *address);
}

void AssetWindow::pickAccount(int which)
{
    const auto picked = AccountPicker::pick(this);
    // Codes shorter than four characters are ignored. A code is written only after it passes the
    // detail-account check. `which` 1 fills for_acct1, and any other value fills for_acct2.
    if (!picked || picked->code.size() < 4)
        return;
    if (!dataError(assets::checkDetailAccount(db(), main_comp, picked->code)))
        return;
    putText(which == 1 ? "for_acct1" : "for_acct2", picked->code);
}

void AssetWindow::choosePicture()
{
    if (!m_assets.isActive() || m_assets.isEmpty())
        return;
    // The dialog starts in the picture folder. Afterwards the working directory is set back to the
    // application folder, whether a file was chosen or not.
    const QString chosen = chooseFile ? chooseFile(this, assets::picturePath(QString())) : QString();
    if (!main_app_path.isEmpty())
        QDir::setCurrent(main_app_path);
    if (chosen.isEmpty())
        return;
    // Only the file name is stored, so "/x/y/chair.png" becomes "chair.png". showPicture later
    // loads it through picturePath.
    const QString fileName = QFileInfo(chosen).fileName();
    QImage image;
    // A metafile, or a file the reader cannot decode, is refused with its name, and the field is
    // left unchanged.
    if (assets::isMetafile(fileName) || !QImageReader(chosen).read(&image)) {
        dataError(QStringLiteral("無法讀取圖檔: ") + fileName);
        return;
    }
    putText("for_pic", fileName);
    showPicture();
}
