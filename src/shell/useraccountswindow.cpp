/*
 * Provides the user-rights window: an account list with its edit panel on the left and the current
 * account's per-program rights grid on the right. Both datasets keep changes in a local batch
 * until save(), which checks account numbers, hashes a typed password and writes accounts and
 * rights together through qdb::updateBatches. Each move in the account list reopens the rights of
 * the account shown via accountShown(), so rights edits are saved or cancelled together with the
 * account. Rights rows get filled in three ways: loading templates from sampleright, the batch
 * panel setting every row's flags at once, and copying another account's rights directly in the
 * database. The constructor closes the window again when the logged-in user lacks the view right
 * for this program.
 */
#include "shell/useraccountswindow.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/password.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(UserAccountsWindow, "Taccount");

namespace {

// Backgrounds for the account number edit: grey while it is read-only, white while a new number
// can be typed.
constexpr unsigned kGrey = 0xC0C0C0; // $BBGGRR
constexpr unsigned kWhite = 0xFFFFFF;

// The flags of a rights row, in the order of the batch panel's boxes.
const char *const kFlags[] = {"u_view", "u_add", "u_delete", "u_save", "u_ptint", "u_lock", "u_cost"};

// Every caller returns right after refuse(), so a refusal never changes data.
void refuse(const QString &text)
{
    qui::messageBox(text, QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

// True only for the seven Y/N flag columns, so toggleRight leaves the program name column
// unchanged on a double click.
bool isFlag(const QString &field)
{
    for (const char *f : kFlags)
        if (field == QLatin1String(f))
            return true;
    return false;
}

} // namespace

UserAccountsWindow::UserAccountsWindow(QWidget *owner)
    : RecordWindow(owner), m_accounts(&Connections::instance()->main), m_rights(&Connections::instance()->main),
      m_warehouses(&Connections::instance()->main), m_areas(&Connections::instance()->main),
      m_departments(&Connections::instance()->main)
{
    setObjectName(QStringLiteral("Taccount"));
    setWindowTitle(QStringLiteral("使用者權限設定"));
    m_accounts.setName(QStringLiteral("accounts"));
    m_rights.setName(QStringLiteral("rights"));
    // Cached updates keep appended, edited and removed rows in a local batch until they are
    // written, which is what lets cancelEdits drop them all with cancelBatch.
    m_accounts.setCachedUpdates(true);
    m_rights.setCachedUpdates(true);

    m_title = new QLabel(QStringLiteral("使用者權限設定"), client());
    m_title->setObjectName(QStringLiteral("title"));
    QFont titleFont(QStringLiteral("標楷體"));
    titleFont.setPixelSize(21);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setStyleSheet(QStringLiteral("color: red;"));
    m_title->setAutoFillBackground(true);
    qui::setBackground(m_title, main_title_color);

    m_accountList = new StripedGrid(client());
    m_accountList->setObjectName(QStringLiteral("accountList"));
    m_accountList->grid()->setColumns({{QStringLiteral("user_no"), QStringLiteral("帳號"), 80},
                                       {QStringLiteral("user_name"), QStringLiteral("姓名"), 130}});
    m_accountList->grid()->setDataset(&m_accounts);

    m_panel = new QWidget(client());
    m_panel->setObjectName(QStringLiteral("accountPanel"));
    m_panel->setAutoFillBackground(true);
    qui::setBackground(m_panel, main_panel_color);
    auto *form = new QFormLayout(m_panel);
    auto edit = [this, form](const char *name, const char *field, const char *label) {
        return addBoundEdit(form, m_accounts, name, field, label);
    };
    m_userNoEdit = edit("userNoEdit", "user_no", "帳號");
    m_nameEdit = edit("nameEdit", "user_name", "姓名");
    // The password edit is bound to no field: the stored value is a hash, so the clear text is
    // only read in save(), and accountShown clears it whenever another account is shown.
    m_passwordEdit = new QLineEdit(m_panel);
    m_passwordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_passwordEdit->setPlaceholderText(QStringLiteral("不變更請留空"));
    form->addRow(QStringLiteral("密碼"), m_passwordEdit);
    // Typing a password is a change of the account.
    QObject::connect(m_passwordEdit, &QLineEdit::textEdited, this, [this] {
        // Starting an edit makes the toolbar offer save; it is only started when a record exists
        // and is not already being edited.
        if (m_accounts.isActive() && !m_accounts.isEmpty() && !m_accounts.isEditing())
            m_accounts.edit();
        updateActions();
    });
    m_phoneEdit = edit("phoneEdit", "user_tel", "手機");
    m_memoEdit = edit("memoEdit", "user_memo", "備註");
    auto lookup = [this, form](const char *name, const char *field, const char *label, qdb::Dataset *list,
                               const char *listField) {
        auto *box = new qui::DBLookupComboBox(m_panel);
        box->setObjectName(QString::fromUtf8(name));
        box->setDataField(&m_accounts, QString::fromUtf8(field));
        // The list field serves as both the shown text and the value written into the account
        // field.
        box->setListSource(list, QString::fromUtf8(listField), QString::fromUtf8(listField));
        form->addRow(QString::fromUtf8(label), box);
        return box;
    };
    m_warehouseBox = lookup("warehouseBox", "user_store", "倉庫", &m_warehouses, "store_no");
    m_areaBox = lookup("areaBox", "user_area", "地區", &m_areas, "cat_name");
    m_departmentBox = lookup("departmentBox", "user_part", "部門", &m_departments, "cat_name");

    m_rightsList = new StripedGrid(client());
    m_rightsList->setObjectName(QStringLiteral("rightsList"));
    qui::DBGrid *rg = m_rightsList->grid();
    rg->setColumns({{QStringLiteral("u_progname"), QStringLiteral("程式"), 267},
                    {QStringLiteral("u_view"), QStringLiteral("使用"), 45},
                    {QStringLiteral("u_add"), QStringLiteral("新增"), 46},
                    {QStringLiteral("u_delete"), QStringLiteral("刪除"), 47},
                    {QStringLiteral("u_save"), QStringLiteral("存檔"), 48},
                    {QStringLiteral("u_ptint"), QStringLiteral("列印"), 45},
                    {QStringLiteral("u_lock"), QStringLiteral("審核"), 49},
                    {QStringLiteral("u_cost"), QStringLiteral("成本"), 50}});
    rg->setDataset(&m_rights);
    rg->onDoubleClicked = [this] { toggleRight(m_rightsList->grid()->selectedColumn()); };

    auto push = [this](const char *name, const char *caption, auto action) {
        auto *b = new QPushButton(QString::fromUtf8(caption), client());
        b->setObjectName(QString::fromUtf8(name));
        QObject::connect(b, &QPushButton::clicked, this, action);
        return b;
    };
    m_deleteRightButton = push("deleteRightButton", "刪除權限", [this] { deleteRight(); });
    m_loadRightsButton = push("loadRightsButton", "載入使用者權限", [this] { loadRights(); });
    m_batchButton = push("batchButton", "整批設定", [this] { showBatchPanel(); });
    m_copyButton = new QToolButton(client());
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    m_copyButton->setText(QStringLiteral("拷貝"));
    QObject::connect(m_copyButton, &QToolButton::clicked, this, [this] { showCopyPanel(); });

    // The batch panel: one Y/N box per flag.
    m_batchPanel = new QFrame(client());
    m_batchPanel->setObjectName(QStringLiteral("batchPanel"));
    m_batchPanel->setFrameShape(QFrame::Panel);
    auto *batchLayout = new QGridLayout(m_batchPanel);
    const char *captions[] = {"使用", "新增", "刪除", "存檔", "列印", "審核", "成本"};
    // Box i sets the flag kFlags[i], so captions, boxes and kFlags must stay in the same order;
    // each box starts at Y.
    for (int i = 0; i < 7; ++i) {
        batchLayout->addWidget(new QLabel(QString::fromUtf8(captions[i]), m_batchPanel), 0, i);
        auto *box = new QComboBox(m_batchPanel);
        box->setObjectName(QStringLiteral("batchBox%1").arg(i + 1));
        box->addItems({QStringLiteral("Y"), QStringLiteral("N")});
        box->setCurrentIndex(0);
        batchLayout->addWidget(box, 1, i);
        m_batchBoxes[size_t(i)] = box;
    }
    m_applyBatchButton = new QPushButton(QStringLiteral("整批載入"), m_batchPanel);
    m_applyBatchButton->setObjectName(QStringLiteral("applyBatchButton"));
    m_cancelBatchButton = new QPushButton(QStringLiteral("取消"), m_batchPanel);
    m_cancelBatchButton->setObjectName(QStringLiteral("cancelBatchButton"));
    batchLayout->addWidget(m_applyBatchButton, 2, 5);
    batchLayout->addWidget(m_cancelBatchButton, 2, 6);
    QObject::connect(m_applyBatchButton, &QPushButton::clicked, this, [this] { applyBatch(); });
    QObject::connect(m_cancelBatchButton, &QPushButton::clicked, this, [this] { hideBatchPanel(); });
    m_batchPanel->hide();

    // The copy panel: the source account and its buttons.
    m_copyPanel = new QFrame(client());
    m_copyPanel->setObjectName(QStringLiteral("copyPanel"));
    m_copyPanel->setFrameShape(QFrame::Panel);
    auto *copyLayout = new QHBoxLayout(m_copyPanel);
    copyLayout->addWidget(new QLabel(QStringLiteral("從"), m_copyPanel));
    m_copySourceBox = new QComboBox(m_copyPanel);
    m_copySourceBox->setObjectName(QStringLiteral("copySourceBox"));
    m_copySourceBox->setEditable(true);
    copyLayout->addWidget(m_copySourceBox, 1);
    m_copyRunButton = new QToolButton(m_copyPanel);
    m_copyRunButton->setObjectName(QStringLiteral("copyRunButton"));
    m_copyRunButton->setText(QStringLiteral("拷貝"));
    m_copyLeaveButton = new QToolButton(m_copyPanel);
    m_copyLeaveButton->setObjectName(QStringLiteral("copyLeaveButton"));
    m_copyLeaveButton->setText(QStringLiteral("離開"));
    copyLayout->addWidget(m_copyRunButton);
    copyLayout->addWidget(m_copyLeaveButton);
    QObject::connect(m_copyRunButton, &QToolButton::clicked, this, [this] { copyRights(); });
    QObject::connect(m_copyLeaveButton, &QToolButton::clicked, this, [this] { hideCopyPanel(); });
    m_copyPanel->hide();

    auto *rightsButtons = new QHBoxLayout;
    rightsButtons->addWidget(m_deleteRightButton);
    rightsButtons->addWidget(m_loadRightsButton);
    rightsButtons->addWidget(m_batchButton);
    rightsButtons->addWidget(m_copyButton);
    rightsButtons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(m_accountList, 1);
    left->addWidget(m_panel);
    auto *right = new QVBoxLayout;
    right->addLayout(rightsButtons);
    right->addWidget(m_batchPanel);
    right->addWidget(m_copyPanel);
    right->addWidget(m_rightsList, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 2);
    auto *layout = new QVBoxLayout(client());
    layout->addWidget(m_title);
    layout->addLayout(body, 1);

    // A new account takes the current company and, when warehouses are loaded, the warehouse of
    // the row current in m_warehouses.
    m_accounts.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        if (m_warehouses.isActive() && !m_warehouses.isEmpty())
            ds.fieldByName(QStringLiteral("user_store"))
                .setAsString(m_warehouses.fieldByName(QStringLiteral("store_no")).asString());
    };
    m_accounts.afterScroll = [this](qdb::Dataset &) { accountShown(); };
    // Field value edits are skipped; other changes such as posting or reopening refresh the
    // toolbar, so pending rights changes switch on save and cancel.
    m_rights.addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged)
            updateActions();
    });

    m_accounts.setSql(QStringLiteral("select * from account where comp = ? order by user_name"));
    m_accounts.setParams({main_comp});
    if (qui::openOrReport(m_accounts)) {
        // The copy source box is filled only here, from the accounts loaded at this point; dataset
        // rows are numbered from 1.
        for (int i = 1; i <= m_accounts.recordCount(); ++i)
            m_copySourceBox->addItem(m_accounts.valueAt(i, QStringLiteral("user_no")).toString());
        m_copySourceBox->setCurrentIndex(-1);
        m_accounts.last();
    }
    openLists();
    // Called directly so the rights grid and number edit match the current account even when no
    // account was loaded.
    accountShown();
    setPrimaryDataset(&m_accounts, m_accountList->grid(), CancelScope::AllPending);
    watchForLeave(&m_rights);
    // On refusal the window closes on the next event-loop pass, after the constructor has
    // returned; m_refused records that it was refused.
    if (!checkOwnRights()) {
        m_refused = true;
        QTimer::singleShot(0, this, [this] { closeWindow(); });
    }
}

void UserAccountsWindow::openLists()
{
    // Each list is closed before its SQL changes so reopening replaces its rows, and is filtered
    // to the current company; the lookup boxes reload afterwards to show the new rows.
    auto open = [](qdb::Dataset &ds, const QString &sql) {
        ds.close();
        ds.setSql(sql);
        ds.setParams({main_comp});
        qui::openOrReport(ds);
    };
    open(m_warehouses, QStringLiteral("select * from store where comp = ? order by store_no"));
    open(m_areas, QStringLiteral("select * from catlog where comp = ? and cat_type = 'area'"));
    open(m_departments, QStringLiteral("select * from catlog where comp = ? and cat_type = 'part'"));
    m_warehouseBox->reloadList();
    m_areaBox->reloadList();
    m_departmentBox->reloadList();
}

bool UserAccountsWindow::checkOwnRights()
{
    // The window asks again for the user who logged in: the rights of the
    // opener may have been those of another user.
    qdb::Connection &conn = Connections::instance()->main;
    bool ok = false;
    const auto rows = conn.rows(QStringLiteral("select u_view, u_add, u_save, u_delete, u_ptint from acctright "
                                               "where user_no = ? and u_prog = ? and comp = ?"),
                                {login_user_no, main_u_prog, main_comp}, &ok);
    if (!ok) {
        qui::showDataError(conn.lastError());
        return false;
    }
    quelt::Rights own = rights();
    // Access needs a rights row whose u_view is anything but N, so an empty u_view counts as
    // allowed. Without access r is empty and each value() is invalid, making all four rights
    // false. Example: a row (Y, N, Y, Y, N) in the select's order u_view, u_add, u_save, u_delete,
    // u_ptint gives add false, save true, remove true, print false.
    const bool allowed = !rows.empty() && rows.front().value(0).toString() != QLatin1String("N");
    const QVariantList r = allowed ? rows.front() : QVariantList();
    own.add = r.value(1).toString() == QLatin1String("Y");
    own.save = r.value(2).toString() == QLatin1String("Y");
    own.remove = r.value(3).toString() == QLatin1String("Y");
    own.print = r.value(4).toString() == QLatin1String("Y");
    setRights(own);
    if (!allowed)
        qui::messageDlg(QStringLiteral("\n\r沒有權限!"), qui::MsgType::Confirmation, QMessageBox::Ok);
    return allowed;
}

QString UserAccountsWindow::userNo() const
{
    // An empty string is returned when no account is current.
    if (!m_accounts.isActive() || m_accounts.isEmpty())
        return QString();
    return m_accounts.fieldByName(QStringLiteral("user_no")).asString();
}

void UserAccountsWindow::openRights(bool hiddenCodes)
{
    m_rights.close();
    m_rights.setSql(hiddenCodes ? QStringLiteral("select * from acctright where comp = ? and user_no = ? "
                                                 "order by u_prog")
                                : QStringLiteral("select * from acctright where comp = ? and user_no = ? "
                                                 "and u_prog <> '000' and u_prog <> '001' order by u_prog"));
    m_rights.setParams({main_comp, userNo()});
    qui::openOrReport(m_rights);
}

void UserAccountsWindow::accountShown()
{
    openRights(false);
    m_passwordEdit->clear();
    // The number edit is writable only while a new account is being inserted.
    paintUserNo(m_accounts.state() == qdb::DatasetState::Insert);
    updateActions();
}

void UserAccountsWindow::paintUserNo(bool typing)
{
    m_userNoEdit->setReadOnly(!typing);
    qui::setBackground(m_userNoEdit, typing ? kWhite : kGrey);
}

void UserAccountsWindow::updateActions()
{
    // The base class sets the toolbar first; the checks below only switch buttons off, except that
    // pending rights changes switch save and cancel on.
    RecordWindow::updateActions();
    if (!m_accounts.isActive())
        return;
    RecordToolbar &bar = *toolbar();
    const bool inserting = m_accounts.state() == qdb::DatasetState::Insert;
    // "admin" is never deleted; a new account is given up with "取消".
    if (inserting || userNo() == QLatin1String("admin"))
        bar.deleteButton()->setEnabled(false);
    // Rights changes are saved and taken back with the account.
    if (m_rights.isActive() && (m_rights.isEditing() || m_rights.hasPendingChanges())) {
        // Save follows the user's own save right as read in checkOwnRights.
        bar.saveButton()->setEnabled(rights().save);
        bar.cancelButton()->setEnabled(true);
        bar.deleteButton()->setEnabled(false);
    }
    m_userNoEdit->setReadOnly(!inserting);
}

void UserAccountsWindow::addRecord()
{
    if (!m_accounts.isActive())
        return;
    if (!m_accounts.append())
        return;
    // The new record is shown with its number edit writable and focused, ready for typing.
    accountShown();
    paintUserNo(true);
    m_userNoEdit->setFocus();
    updateActions();
}

void UserAccountsWindow::save()
{
    if (!m_accounts.isActive())
        return;
    // The number edit is committed first so a number typed but not yet written to the field is
    // seen by the check below.
    m_userNoEdit->commit();
    // An account without a number cannot log in and cannot be told apart
    // from the next one left without.
    for (int i = 1; i <= m_accounts.recordCount(); ++i) {
        const bool current = i == m_accounts.recNo();
        const QString no = current ? userNo() : m_accounts.valueAt(i, QStringLiteral("user_no")).toString();
        if (no.trimmed().isEmpty()) {
            refuse(QStringLiteral("帳號不可以為空!"));
            return;
        }
    }
    // A typed password by itself puts the account into edit, so the hash below gets written.
    if (!m_passwordEdit->text().isEmpty() && !m_accounts.isEmpty() && !m_accounts.isEditing())
        m_accounts.edit();
    if (m_accounts.isEditing() && !m_accounts.isEmpty()) {
        const bool isNew = m_accounts.state() == qdb::DatasetState::Insert;
        const QString typed = m_passwordEdit->text();
        // A new account always gets a hash, of the empty string when nothing was typed; an
        // existing account keeps its stored hash while the edit is empty.
        if (!typed.isEmpty() || isNew) {
            // Empty on a new account: the empty password, hashed too.
            const QString hash = quelt::hashPassword(typed);
            if (hash.isEmpty()) {
                refuse(QStringLiteral("無法產生密碼!"));
                return;
            }
            m_accounts.fieldByName(QStringLiteral("user_pas")).setAsString(hash);
        }
        // A failed post stops the save before anything is written.
        if (!postWithoutScrollHandler(m_accounts))
            return;
    }
    if (m_rights.isActive() && m_rights.isEditing() && !m_rights.post())
        return;
    QString error;
    // Accounts and rights are written in one call; on failure the error is shown and the steps
    // below are skipped.
    if (!qdb::updateBatches(Connections::instance()->main, {&m_accounts, &m_rights}, &error)) {
        qui::showDataError(error);
        updateActions();
        return;
    }
    openRights(false);
    m_passwordEdit->clear();
    paintUserNo(false);
    updateActions();
}

void UserAccountsWindow::cancelEdits()
{
    if (!m_accounts.isActive())
        return;
    const QString no = userNo();
    const bool wasNew = m_accounts.state() == qdb::DatasetState::Insert;
    // The current edit is cancelled, then the whole account batch; the rights are reopened from
    // the database by accountShown.
    m_accounts.cancel();
    m_accounts.cancelBatch();
    // A new record has no stored number to return to; otherwise the cursor is put back on the
    // account that was shown.
    if (!wasNew)
        m_accounts.locate(QStringLiteral("user_no"), {no});
    accountShown();
}

void UserAccountsWindow::deleteRecord()
{
    if (!m_accounts.isActive())
        return;
    // At least one account must remain and admin is never deleted: with two accounts one can go,
    // with one the refusal is shown.
    if (m_accounts.recordCount() <= 1 || userNo() == QLatin1String("admin")) {
        refuse(QStringLiteral("不可刪除!"));
        return;
    }
    if (!qui::confirm(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認")))
        return;
    qdb::Connection &conn = Connections::instance()->main;
    const QString no = userNo();
    // The number is read before remove(), and the edit in progress is cancelled so remove acts on
    // the stored row.
    m_accounts.cancel();
    m_accounts.remove();
    // The user's rights and his account go together.
    QString error;
    bool ok = false;
    {
        // The rights delete and the account batch write share one transaction; the first failing
        // step stops the others, skips the commit and leaves its message in error.
        qdb::Transaction transaction(conn);
        ok = conn.exec(QStringLiteral("delete from acctright where comp = ? and user_no = ?"), {main_comp, no});
        if (!ok)
            error = conn.lastError();
        if (ok && !m_accounts.writeBatch()) {
            ok = false;
            error = m_accounts.lastError();
        }
        if (ok && !transaction.commit()) {
            ok = false;
            error = conn.lastError();
        }
    }
    if (!ok) {
        qui::showDataError(error);
        // On failure the removed row is brought back from the batch and made current again.
        m_accounts.cancelBatch();
        m_accounts.locate(QStringLiteral("user_no"), {no});
        accountShown();
        return;
    }
    // The batch is accepted only after the commit, once the database holds the deletion.
    m_accounts.acceptBatch();
    accountShown();
}

void UserAccountsWindow::toggleRight(int column)
{
    if (!m_rights.isActive() || m_rights.isEmpty())
        return;
    // Toggling starts an edit of the current rights row; only Y and N flip, any other value is
    // left as it is.
    if (!m_rights.isEditing())
        m_rights.edit();
    qdb::Field *field = m_rightsList->grid()->columnField(column);
    if (field && isFlag(field->name())) {
        const QString value = field->asString();
        if (value == QLatin1String("Y"))
            field->setAsString(QStringLiteral("N"));
        else if (value == QLatin1String("N"))
            field->setAsString(QStringLiteral("Y"));
    }
    updateActions();
}

void UserAccountsWindow::deleteRight()
{
    if (!m_rights.isActive() || m_rights.isEmpty())
        return;
    // The removal stays in the local batch until save(); updateActions switches on save and cancel
    // for it.
    m_rights.remove();
    updateActions();
}

void UserAccountsWindow::loadRights()
{
    if (!m_accounts.isActive() || m_accounts.isEmpty())
        return;
    const QString no = userNo();
    if (no.trimmed().isEmpty()) {
        refuse(QStringLiteral("帳號不可以為空!"));
        return;
    }
    qdb::Connection &conn = Connections::instance()->main;
    bool ok = false;
    // The hidden codes "000" and "001" are left out: the list they would be
    // compared with never shows them, so each load would add them again.
    const auto templates = conn.rows(
        QStringLiteral("select u_view, u_save, u_delete, u_ptint, u_add, u_prog, u_lock, u_cost, u_progname "
                       "from sampleright where (mainitem = 'base' or mainitem = 'stock' or mainitem = 'act' "
                       "or mainitem = 'sale' or mainitem = 'order' or mainitem = 'pstock2' "
                       "or mainitem = 'pstock1' or mainitem = 'bom' or mainitem = 'serv' or mainitem = 'prod' "
                       "or mainitem = 'check' or mainitem = 'fina' or mainitem = 'fort') "
                       "and (user_no = '' or user_no is null) and u_prog <> '000' and u_prog <> '001' "
                       "order by qrowid"),
        {}, &ok);
    if (!ok) {
        qui::showDataError(conn.lastError());
        return;
    }
    // A pending edit is posted first so the rows read below carry their current name and code.
    if (m_rights.isEditing())
        m_rights.post();
    QSet<QString> names, codes;
    for (int i = 1; i <= m_rights.recordCount(); ++i) {
        names.insert(m_rights.valueAt(i, QStringLiteral("u_progname")).toString());
        codes.insert(m_rights.valueAt(i, QStringLiteral("u_prog")).toString());
    }
    const char *columns[] = {"u_view", "u_save", "u_delete", "u_ptint",   "u_add",
                             "u_prog", "u_lock", "u_cost",   "u_progname"};
    // Column c of a template goes to columns[c], in the select's order, so value(5) is u_prog and
    // value(8) is u_progname. The sets grow as rows are added, so a template repeated in
    // sampleright is added only once.
    for (const QVariantList &t : templates) {
        const QString name = t.value(8).toString();
        const QString code = t.value(5).toString();
        // Matched by program name; a code the user holds under another name
        // is skipped too, as the rights key holds each code once.
        if (names.contains(name) || codes.contains(code))
            continue;
        names.insert(name);
        codes.insert(code);
        m_rights.append();
        m_rights.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        m_rights.fieldByName(QStringLiteral("user_no")).setAsString(no);
        for (int c = 0; c < 9; ++c)
            m_rights.fieldByName(QLatin1String(columns[c])).setAsString(t.value(c).toString());
        m_rights.post();
    }
    // Unlike save(), loading writes the new rights at once with updateBatch, without the account.
    if (!m_rights.updateBatch()) {
        qui::showDataError(m_rights.lastError());
        updateActions();
        return;
    }
    openRights(false);
    updateActions();
}

void UserAccountsWindow::showBatchPanel()
{
    m_batchPanel->show();
    m_batchButton->setEnabled(false);
}

void UserAccountsWindow::applyBatch()
{
    m_batchPanel->hide();
    if (m_rights.isActive() && !m_rights.isEmpty()) {
        // The bookmark brings the grid back to the row that was current before the walk.
        const qdb::Bookmark here = m_rights.bookmark();
        m_rights.first();
        while (!m_rights.eof()) {
            m_rights.edit();
            // Every flag of every row is set to the text of the matching box, Y or N.
            for (size_t i = 0; i < 7; ++i)
                m_rights.fieldByName(QLatin1String(kFlags[i])).setAsString(m_batchBoxes[i]->currentText());
            m_rights.post();
            m_rights.next();
        }
        m_rights.gotoBookmark(here);
    }
    // The account goes into edit so that "存檔" writes the lot.
    if (m_accounts.isActive() && !m_accounts.isEmpty() && !m_accounts.isEditing())
        m_accounts.edit();
    updateActions();
    m_batchButton->setEnabled(true);
}

void UserAccountsWindow::hideBatchPanel()
{
    m_batchPanel->hide();
    m_batchButton->setEnabled(true);
}

void UserAccountsWindow::showCopyPanel()
{
    m_copyPanel->show();
}

void UserAccountsWindow::hideCopyPanel()
{
    m_copyPanel->hide();
}

void UserAccountsWindow::copyRights()
{
    if (!m_accounts.isActive() || m_accounts.isEmpty())
        return;
    const QString target = userNo();
    const QString source = m_copySourceBox->currentText();
    // The checks run in order: same account, no source, empty target; an empty source with an
    // empty target gets the same-person message.
    if (source == target) {
        refuse(QStringLiteral("不可以選取同一人!"));
        return;
    }
    if (source.isEmpty()) {
        refuse(QStringLiteral("請選取來源帳號!"));
        return;
    }
    if (target.trimmed().isEmpty()) {
        refuse(QStringLiteral("帳號不可以為空!"));
        return;
    }
    // Every right of the target, the hidden codes included, is replaced by
    // the source's in one transaction: never a user with half his rights.
    qdb::Connection &conn = Connections::instance()->main;
    bool ok = false;
    {
        qdb::Transaction transaction(conn);
        // The insert copies the source's rows under the target's number within the company; the &&
        // chain stops at the first failure and skips the commit.
        ok = conn.exec(QStringLiteral("delete from acctright where comp = ? and user_no = ?"), {main_comp, target})
             && conn.exec(QStringLiteral("insert into acctright (comp, user_no, u_prog, u_progname, u_view, u_add, "
                                         "u_delete, u_save, u_ptint, u_lock, u_cost) "
                                         "select comp, ?, u_prog, u_progname, u_view, u_add, u_delete, u_save, "
                                         "u_ptint, u_lock, u_cost from acctright where comp = ? and user_no = ?"),
                          {target, main_comp, source})
             && transaction.commit();
    }
    if (!ok) {
        qui::showDataError(conn.lastError());
        return;
    }
    // The local rights batch is dropped because the database now holds the copied rows;
    // openRights(true) loads them all, hidden codes included, and save() then writes the account
    // and reopens the usual view.
    m_rights.cancelBatch();
    openRights(true);
    save();
}
