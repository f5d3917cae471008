/*
 * Edits the customers or suppliers of the logged-in company, all kept in the custom table and told
 * apart by the kind code the window was made with. A list of parties sits above tab pages for the
 * record's fields, its contacts and addresses (cusatt rows with att_type "u" or "c"), its talks
 * (cushis), its documents (stock_m) and two memos. Each move in the list runs showParty, which
 * reopens the three detail sets for the new party number. Changes to contacts or addresses put the
 * party into edit, and the flags m_loadingDetails and m_saving keep these listeners quiet while
 * sets are opened or written. Save posts everything into the cached datasets, renumbers and stamps
 * the detail rows, then writes the four sets in one decided write that holdShown refuses when the
 * stored lists no longer match what was read. A copy panel, an Excel export, and buttons for maps,
 * mail, web, SMS and document editors all work from the same current row.
 */
#include "master/partywindow.h"
#include "common/likepattern.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tuple>

#include "common/dbread.h"
#include "common/globals.h"
#include "common/loginowner.h"
#include "common/references.h"
#include "master/addresswizard.h"
#include "master/codelistnotice.h"
#include "master/documenteditors.h"
#include "master/listexport.h"
#include "master/listrules.h"
#include "master/partycopy.h"
#include "master/titlesort.h"
#include "platform/db/connection.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"
#include "shell/mainwindow.h"
#include "shell/placeholder.h"
#include "shell/systools.h"
#include "shell/windowregistry.h"
#include "shell/titleclick.h"

// One class serves both kinds; each Name makes the window of its kind.
static const quelt::WindowRegistrar customerWindowRegistrar("cusinput", [](QWidget *owner) -> QWidget * {
    return new PartyWindow(quelt::PartyKind::Customer, owner);
});
// The same factory with the supplier kind; the constructor gives each window the object name it
// was registered under, so both names lead to one class.
static const quelt::WindowRegistrar supplierWindowRegistrar("cusinput_2", [](QWidget *owner) -> QWidget * {
    return new PartyWindow(quelt::PartyKind::Supplier, owner);
});

using quelt::dataError;

namespace {

// Mask of the four period boxes on the talk and document pages; periodText asks a box whether it
// is blank instead of comparing its text with the mask's placeholders.
const QString DateMask = QStringLiteral("!9999/99/00;1;_");

// Today as yyyy/MM/dd, the same form showCalendar parses cus_date with; it fills a new party's
// cus_date, each save's cus_chtime and a new talk's his_date.
QString todayText()
{
    return qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
}

/// The text of a period box, empty while nothing was typed.
QString periodText(const qui::MaskEdit *edit)
{
    // filterTalks and listDocuments add a date bound only when this text is non-empty, so a blank
    // box leaves that end of the period open.
    return edit->isBlank() ? QString() : edit->text().trimmed();
}

qdb::Connection &mainConnection()
{
    // Every dataset of the window is built on this connection, and the code-list reads, the
    // duplicate check, the delete, the SMS rows and the copies run on it too.
    return Connections::instance()->main;
}

/// A code-list box that reads its items again each time its list opens.
class CodeListBox : public qui::DBComboBox {
public:
    using qui::DBComboBox::DBComboBox;
    // Set by buildRecordPage to refill the items from catlog; while it is empty the box opens like
    // its base class.
    std::function<void()> onDropDown;
    void showPopup() override
    {
        if (onDropDown)
            onDropDown();
        qui::DBComboBox::showPopup();
    }
};

/// The salesperson box, likewise over the company's users.
class SalespersonBox : public qui::DBLookupComboBox {
public:
    using qui::DBLookupComboBox::DBLookupComboBox;
    // Set by buildRecordPage to requery the company's users, so a user added while the window is
    // open can be picked.
    std::function<void()> onDropDown;
    void showPopup() override
    {
        if (onDropDown)
            onDropDown();
        qui::DBLookupComboBox::showPopup();
    }
};

QToolButton *toolButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(caption);
    b->setObjectName(name);
    return b;
}

} // namespace

// Columns of the party list, index for index with listCaptions; the first 13 are also the choices
// of the column search, and the ninth (cus_add) is drawn wider. cus_moible is spelled as the
// table's column is.
const QStringList &PartyWindow::listFields()
{
    static const QStringList fields = {
        QStringLiteral("cus_no"),     QStringLiteral("cus_fname"), QStringLiteral("cus_att"),
        QStringLiteral("cus_sale"),   QStringLiteral("cus_tel1"),  QStringLiteral("cus_tel2"),
        QStringLiteral("cus_moible"), QStringLiteral("cus_fax"),   QStringLiteral("cus_add"),
        QStringLiteral("cus_mail"),   QStringLiteral("cus_area"),  QStringLiteral("cus_ctype"),
        QStringLiteral("cus_source"), QStringLiteral("cus_biz"),   QStringLiteral("cus_inv"),
        QStringLiteral("cus_title")};
    return fields;
}

// openParties writes these back as the column titles after each load, replacing whatever titles
// sorting left on them.
const QStringList &PartyWindow::listCaptions()
{
    static const QStringList captions = {
        QStringLiteral("編號"),     QStringLiteral("名稱"),      QStringLiteral("主要聯絡人"),
        QStringLiteral("負責業務"), QStringLiteral("聯絡電話1"), QStringLiteral("聯絡電話2"),
        QStringLiteral("手機"),     QStringLiteral("傳真"),      QStringLiteral("聯絡地址"),
        QStringLiteral("電子郵件"), QStringLiteral("地區別"),    QStringLiteral("類別"),
        QStringLiteral("來源"),     QStringLiteral("行業"),      QStringLiteral("統一編號"),
        QStringLiteral("發票抬頭")};
    return captions;
}

// --- building the window

PartyWindow::PartyWindow(quelt::PartyKind kind, QWidget *owner)
    : RecordWindow(owner), m_kind(kind), m_type(quelt::partyKindCode(kind)), m_parties(&mainConnection()),
      m_contacts(&mainConnection()), m_addresses(&mainConnection()), m_talks(&mainConnection()),
      m_documents(&mainConnection()), m_salespeople(&mainConnection())
{
    // The kind picks the object name the registry knows the window by and its titles; m_type
    // carries the matching kind code into every statement below.
    const bool supplier = kind == quelt::PartyKind::Supplier;
    setObjectName(supplier ? QStringLiteral("cusinput_2") : QStringLiteral("cusinput"));
    setWindowTitle(supplier ? QStringLiteral("廠商資料") : QStringLiteral("客戶資料"));

    m_parties.setName(QStringLiteral("parties"));
    // Cached updates keep edits of the party and its three editable detail sets in memory until
    // save writes them together, and let cancelBatch drop them; documents and salespeople are only
    // read.
    m_parties.setCachedUpdates(true);
    for (qdb::Dataset *ds : {&m_contacts, &m_addresses, &m_talks})
        ds->setCachedUpdates(true);
    m_contacts.setName(QStringLiteral("contacts"));
    m_addresses.setName(QStringLiteral("addresses"));
    m_talks.setName(QStringLiteral("talks"));
    m_documents.setName(QStringLiteral("documents"));
    m_salespeople.setName(QStringLiteral("salespeople"));

    m_title = quelt::titleBand(supplier ? QStringLiteral("廠商資料管理") : QStringLiteral("客戶資料管理"), client());

    auto *searchRow = new QHBoxLayout;
    m_columnBox = new QComboBox(client());
    m_columnBox->setObjectName(QStringLiteral("columnBox"));
    // Only the first 13 captions, up to 類別, are offered, so the box index is the listFields index
    // searchColumn uses.
    m_columnBox->addItems(listCaptions().mid(0, 13));
    m_columnSearchEdit = new QLineEdit(client());
    m_columnSearchEdit->setObjectName(QStringLiteral("columnSearchEdit"));
    m_columnSearchButton = new QPushButton(QStringLiteral("查詢"), client());
    m_columnSearchButton->setObjectName(QStringLiteral("columnSearchButton"));
    m_exportButton = toolButton(QStringLiteral("匯出 EXCEL"), QStringLiteral("exportButton"), client());
    m_copyButton = toolButton(QStringLiteral("拷貝"), QStringLiteral("copyButton"), client());
    searchRow->addWidget(m_title);
    searchRow->addStretch(1);
    searchRow->addWidget(m_columnBox);
    searchRow->addWidget(m_columnSearchEdit);
    searchRow->addWidget(m_columnSearchButton);
    searchRow->addWidget(m_exportButton);
    searchRow->addWidget(m_copyButton);
    QObject::connect(m_columnSearchButton, &QPushButton::clicked, this, [this] { searchColumn(); });
    QObject::connect(m_columnSearchEdit, &QLineEdit::returnPressed, this, [this] { searchColumn(); });
    QObject::connect(m_exportButton, &QToolButton::clicked, this, [this] { exportList(); });
    QObject::connect(m_copyButton, &QToolButton::clicked, this, [this] { showCopyPanel(); });

    m_list = new StripedGrid(client());
    m_list->setObjectName(QStringLiteral("list"));
    std::vector<qui::GridColumn> columns;
    columns.reserve(std::size_t(listFields().size()));
    // Every list column is 90 wide except the ninth, the contact address, at 220.
    for (int i = 0; i < listFields().size(); ++i)
        columns.push_back({listFields().at(i), listCaptions().at(i), i == 8 ? 220 : 90});
    list()->setColumns(columns);
    list()->setDataset(&m_parties);
    list()->onTitleClick = [this](int column) { sortList(column); };

    m_pages = new QTabWidget(client());
    m_pages->setObjectName(QStringLiteral("pages"));
    // Tab order matters: the record page is index 0, which addRecord switches to, then come
    // contacts and addresses from buildContactPages, talks, documents and the memos.
    auto *recordPage = new QWidget;
    buildRecordPage(recordPage);
    m_pages->addTab(recordPage, QStringLiteral("基本資料"));
    buildContactPages();
    auto *talkPage = new QWidget;
    buildTalkPage(talkPage);
    m_pages->addTab(talkPage, QStringLiteral("洽談紀錄"));
    auto *documentPage = new QWidget;
    buildDocumentPage(documentPage);
    m_pages->addTab(documentPage, QStringLiteral("交易查詢"));
    auto *memoPage = new QWidget;
    {
        auto *form = new QFormLayout(memoPage);
        auto *settlement = new qui::DBMemo(memoPage);
        settlement->setObjectName(QStringLiteral("settlementMemo"));
        settlement->setDataField(&m_parties, QStringLiteral("cus_acct"));
        auto *remarks = new qui::DBMemo(memoPage);
        remarks->setObjectName(QStringLiteral("remarksMemo"));
        remarks->setDataField(&m_parties, QStringLiteral("cus_memo"));
        form->addRow(QStringLiteral("結帳說明"), settlement);
        form->addRow(QStringLiteral("備註事項"), remarks);
    }
    m_pages->addTab(memoPage, QStringLiteral("備註"));
    // Any change of tab closes the document list and greys 調閱單據, so documents must be listed again
    // with 查詢 after coming back.
    QObject::connect(m_pages, &QTabWidget::currentChanged, this, [this] { closeDocuments(); });

    buildCopyPanel();

    auto *layout = new QVBoxLayout(client());
    layout->addLayout(searchRow);
    layout->addWidget(m_copyPanel);
    // The list and the pages share the height two to three.
    layout->addWidget(m_list, 2);
    layout->addWidget(m_pages, 3);

    m_calendar = new qui::MonthCalendar(client());
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->hide();
    // One calendar serves every date button; showCalendar records in m_dateTarget which box or
    // field applyDate then writes.
    m_calendar->onDateChosen = [this](const QDate &date, const QString &text) { applyDate(date, text); };

    // No approval applies to parties; updateActions keeps these two off as well.
    toolbar()->approveButton()->setEnabled(false);
    toolbar()->withdrawButton()->setEnabled(false);

    // Each move in the party list shows the new party; without force, showParty skips the reload
    // when the number is the one already shown.
    m_parties.afterScroll = [this](qdb::Dataset &) { showParty(false); };
    for (qdb::Dataset *rows : {&m_contacts, &m_addresses}) {
        const bool contact = rows == &m_contacts;
        // New contact and address rows take the company, kind and current party number, and
        // att_type "u" or "c" as loadDetails filters them; on a party whose number is not yet
        // typed cus_no is empty here, and stampDetails fills it at save.
        rows->onNewRecord = [this, contact](qdb::Dataset &ds) {
            ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
            ds.fieldByName(QStringLiteral("cus_type")).setAsString(m_type);
            ds.fieldByName(QStringLiteral("cus_no")).setAsString(field("cus_no"));
            ds.fieldByName(QStringLiteral("att_type")).setAsString(contact ? QStringLiteral("u") : QStringLiteral("c"));
        };
        // A contact without a name, an address without a short name, goes.
        rows->afterPost = [contact](qdb::Dataset &ds) {
            if (ds.fieldByName(contact ? QStringLiteral("att_name") : QStringLiteral("att_sname")).asString().isEmpty())
                ds.remove();
        };
        // Any field, row or state change of contacts or addresses marks the party edited through
        // detailChanged, so save and cancel are offered and the list locks.
        rows->addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
            if (change == qdb::DatasetChange::FieldChanged || change == qdb::DatasetChange::RowsChanged
                || change == qdb::DatasetChange::StateChanged)
                detailChanged();
        });
    }
    // Talks only refresh the buttons, and not on each field change; talksEditing counts in
    // updateActions, but talk changes never put the party itself into edit, so they do not lock
    // the list.
    m_talks.addListener(this, [this](qdb::Dataset &, qdb::DatasetChange change, qdb::Field *) {
        if (change != qdb::DatasetChange::FieldChanged && !m_loadingDetails)
            updateActions();
    });
    setPrimaryDataset(&m_parties, list(), CancelScope::AllPending);

    // The salesperson choices are the company's rows of account; user_name is both shown and
    // stored in cus_sale. A failed open is reported and the window goes on being built.
    m_salespeople.setSql(QStringLiteral("select * from account where comp = ?"));
    m_salespeople.setParams({main_comp});
    if (!m_salespeople.open())
        dataError(m_salespeople.lastError());
    m_salespersonBox->setListSource(&m_salespeople, QStringLiteral("user_name"), QStringLiteral("user_name"));

    // When code lists are saved, readCodeLists refills the four boxes and the talk type choices.
    quelt::onCodeListsSaved(this, [this] { readCodeLists(); });
    // reload goes through dropUnsavedWork first; a fresh window has nothing unsaved, so it opens
    // the full list of its kind.
    reload();
}

PartyWindow::~PartyWindow()
{
    // Editors opened from the document list that belong to this window go
    // with it.
    m_ownedEditors.closeAll();
}

void PartyWindow::buildRecordPage(QWidget *page)
{
    auto *grid = new QGridLayout(page);
    int row = 0, col = 0;
    // Lays out a label and its field on a six-column grid, wrapping to a new row when label plus
    // span would pass column 6. For example at col 4 a span-1 field fits (4+1+1 = 6) and leaves
    // col at 6, so the next field wraps; the name with span 3 from col 0 ends at col 4.
    auto place = [&](const QString &caption, QWidget *w, int span = 1) {
        if (col + 1 + span > 6) {
            ++row;
            col = 0;
        }
        grid->addWidget(new QLabel(caption, page), row, col);
        grid->addWidget(w, row, col + 1, 1, span);
        col += 1 + span;
    };
    // A maxLength of 0 sets no limit, as for the tax rate; prepareFields also sets the field sizes
    // once the set is open.
    auto edit = [&](const char *fieldName, const char *name, int maxLength) {
        auto *e = new qui::DBEdit(page);
        e->setObjectName(QString::fromLatin1(name));
        e->setDataField(&m_parties, QString::fromLatin1(fieldName));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    auto combo = [&](const char *fieldName, const char *name, const QStringList &items) {
        auto *c = new qui::DBComboBox(page);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        c->setDataField(&m_parties, QString::fromLatin1(fieldName));
        return c;
    };
    // Puts a button right of a field in one zero-margin row; the address loop adds a second button
    // to the same layout.
    auto withButton = [&](QWidget *w, QToolButton *b) {
        auto *box = new QWidget(page);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(w, 1);
        h->addWidget(b);
        return box;
    };

    // Read-only here; showParty makes it writable only while a new party is being inserted.
    m_numberEdit = edit("cus_no", "numberEdit", quelt::PartyNumberLength);
    m_numberEdit->setReadOnly(true);
    place(QStringLiteral("編號"), m_numberEdit);
    m_dateEdit = edit("cus_date", "dateEdit", 10);
    auto *dateButton = toolButton(QStringLiteral("日曆"), QStringLiteral("dateButton"), page);
    QObject::connect(dateButton, &QToolButton::clicked, this,
                     [this, dateButton] { showCalendar(DateTarget::RecordDate, dateButton); });
    place(QStringLiteral("建檔日期"), withButton(m_dateEdit, dateButton));
    place(QStringLiteral("價格等級"),
          combo("cus_level", "levelBox",
                {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    // Changing the full name rewrites the short name through the onChange hook prepareFields
    // installs.
    m_fullNameEdit = edit("cus_fname", "fullNameEdit", 50);
    place(QStringLiteral("名稱"), m_fullNameEdit, 3);
    m_shortNameEdit = edit("cus_name", "shortNameEdit", quelt::PartyShortNameLength);
    place(QStringLiteral("簡稱"), m_shortNameEdit);
    place(QStringLiteral("主要聯絡人"), edit("cus_att", "mainContactEdit", 60));
    auto *birthday = new qui::DBMaskEdit(QStringLiteral("!99/00;1;_"), page);
    birthday->setObjectName(QStringLiteral("birthdayEdit"));
    birthday->setDataField(&m_parties, QStringLiteral("cus_birth"));
    place(QStringLiteral("生日"), birthday);
    auto *salesperson = new SalespersonBox(page);
    // The lambda reads m_salespersonBox only when the list opens, so assigning the member just
    // after is enough.
    salesperson->onDropDown = [this] {
        m_salespeople.requery();
        m_salespersonBox->reloadList();
    };
    m_salespersonBox = salesperson;
    m_salespersonBox->setObjectName(QStringLiteral("salespersonBox"));
    m_salespersonBox->setDataField(&m_parties, QStringLiteral("cus_sale"));
    place(QStringLiteral("負責業務"), m_salespersonBox);
    place(QStringLiteral("電話1"), edit("cus_tel1", "phone1Edit", 20));
    place(QStringLiteral("電話2"), edit("cus_tel2", "phone2Edit", 20));
    place(QStringLiteral("手機"), edit("cus_moible", "mobileEdit", 50));
    place(QStringLiteral("傳真"), edit("cus_fax", "faxEdit", 50));
    auto *smsButton = toolButton(QStringLiteral("簡訊"), QStringLiteral("smsButton"), page);
    QObject::connect(smsButton, &QToolButton::clicked, this, [this] { sendSms(); });
    // The SMS button takes the cell after the fax; setting col to 6 makes the next place wrap to a
    // fresh row.
    grid->addWidget(smsButton, row, col);
    col = 6;

    // Contact and delivery address, each spanning five columns so it fills a row alone (0+1+5 =
    // 6); object names become e.g. addressEdit, deliveryAddressWizardButton and
    // deliveryAddressMapButton, and the field name is captured by value for both buttons.
    for (const auto &[fieldName, caption, name] :
         {std::tuple{"cus_add", "連絡地址", "address"}, std::tuple{"cus_add1", "送貨地址", "deliveryAddress"}}) {
        const QString fieldText = QString::fromLatin1(fieldName);
        auto *e = edit(fieldName, QByteArray(QByteArray(name) + "Edit").constData(), 250);
        auto *wizard =
            toolButton(QStringLiteral("地址精靈"), QString::fromLatin1(name) + QStringLiteral("WizardButton"), page);
        auto *map = toolButton(QStringLiteral("地圖"), QString::fromLatin1(name) + QStringLiteral("MapButton"), page);
        QObject::connect(wizard, &QToolButton::clicked, this, [this, fieldText] { pickAddress(fieldText); });
        QObject::connect(map, &QToolButton::clicked, this, [this, fieldText] { showMap(fieldText); });
        auto *box = withButton(e, wizard);
        // The map button joins the wizard button in the same row.
        box->layout()->addWidget(map);
        place(QString::fromUtf8(caption), box, 5);
    }
    auto *mailButton = toolButton(QStringLiteral("郵件"), QStringLiteral("mailButton"), page);
    QObject::connect(mailButton, &QToolButton::clicked, this, [this] { writeMail(); });
    place(QStringLiteral("電子郵件"), withButton(edit("cus_mail", "mailEdit", 60), mailButton));
    auto *webButton = toolButton(QStringLiteral("網頁"), QStringLiteral("webButton"), page);
    QObject::connect(webButton, &QToolButton::clicked, this, [this] { openWebSite(); });
    place(QStringLiteral("網址"), withButton(edit("cus_web", "webEdit", 60), webButton));
    m_taxKindBox =
        combo("cus_text", "taxKindBox", {QStringLiteral("免稅"), QStringLiteral("內含"), QStringLiteral("外加")});
    place(QStringLiteral("稅別"), m_taxKindBox);
    m_taxRateEdit = edit("cus_rate", "taxRateEdit", 0);
    place(QStringLiteral("稅率"), m_taxRateEdit);
    // Each pair is the bound field and the catlog cat_type, which also prefixes the box's object
    // name; the type is kept in the codeList property so readCodeLists can refill every box.
    const std::pair<const char *, const char *> codeLists[] = {
        {"cus_ctype", "ctype"}, {"cus_source", "source"}, {"cus_biz", "biz"}, {"cus_area", "area"}};
    const char *codeCaptions[] = {"類別", "來源", "行業", "地區"};
    for (int i = 0; i < 4; ++i) {
        auto *box = new CodeListBox(page);
        box->setObjectName(QString::fromLatin1(codeLists[i].second) + QStringLiteral("Box"));
        box->setDataField(&m_parties, QString::fromLatin1(codeLists[i].first));
        const QString type = QString::fromLatin1(codeLists[i].second);
        box->setProperty("codeList", type);
        // Opening the list reads the items again from catlog.
        box->onDropDown = [this, box, type] { fillCodeList(box, type); };
        m_codeBoxes << box;
        place(QString::fromUtf8(codeCaptions[i]), box);
    }
    place(QStringLiteral("統一編號"), edit("cus_inv", "invoiceNumberEdit", 15));
    place(QStringLiteral("發票抬頭"), edit("cus_title", "invoiceTitleEdit", 40));
    place(QStringLiteral("訂閱電子報"),
          combo("cus_mailtype", "newsletterBox", {QStringLiteral("Y"), QStringLiteral("N")}));
    // The stretch below the last row keeps the fields at the top.
    grid->setRowStretch(row + 1, 1);
}

void PartyWindow::buildContactPages()
{
    // Builds one tab with add and delete buttons over an editable grid of the given dataset,
    // stores the grid in the passed member and appends the tab after those already added.
    auto makePage = [this](const QString &caption, const char *name, StripedGrid **list,
                           std::vector<qui::GridColumn> columns, qdb::Dataset *rows, std::function<void()> add,
                           std::function<void()> remove) {
        auto *page = new QWidget;
        auto *v = new QVBoxLayout(page);
        auto *buttons = new QHBoxLayout;
        auto *addButton = new QPushButton(QStringLiteral("新增"), page);
        addButton->setObjectName(QString::fromLatin1(name) + QStringLiteral("AddButton"));
        auto *deleteButton = new QPushButton(QStringLiteral("刪除"), page);
        deleteButton->setObjectName(QString::fromLatin1(name) + QStringLiteral("DeleteButton"));
        QObject::connect(addButton, &QPushButton::clicked, this, std::move(add));
        QObject::connect(deleteButton, &QPushButton::clicked, this, std::move(remove));
        buttons->addWidget(addButton);
        buttons->addWidget(deleteButton);
        buttons->addStretch(1);
        *list = new StripedGrid(page);
        (*list)->setObjectName(QString::fromLatin1(name) + QStringLiteral("List"));
        (*list)->grid()->setReadOnly(false);
        (*list)->grid()->setColumns(std::move(columns));
        (*list)->grid()->setDataset(rows);
        v->addLayout(buttons);
        v->addWidget(*list, 1);
        m_pages->addTab(page, caption);
    };
    // Contacts are cusatt rows with att_type "u", loaded ordered by name.
    makePage(
        QStringLiteral("聯絡資料"), "contact", &m_contactList,
        {{QStringLiteral("att_name"), QStringLiteral("姓名"), 90},
         {QStringLiteral("att_part"), QStringLiteral("部門"), 90},
         {QStringLiteral("att_tel"), QStringLiteral("分機電話"), 110},
         {QStringLiteral("att_mobile"), QStringLiteral("手機"), 110},
         {QStringLiteral("att_mail"), QStringLiteral("郵件信箱"), 160},
         {QStringLiteral("att_msn"), QStringLiteral("即時通"), 120},
         {QStringLiteral("att_birth"), QStringLiteral("生日"), 60}},
        &m_contacts, [this] { addContact(); }, [this] { deleteContact(); });
    // Addresses are cusatt rows with att_type "c", loaded ordered by short name.
    makePage(
        QStringLiteral("發票送貨地址"), "address", &m_addressList,
        {{QStringLiteral("att_sname"), QStringLiteral("簡稱"), 90},
         {QStringLiteral("att_name"), QStringLiteral("聯絡人"), 90},
         {QStringLiteral("att_tel"), QStringLiteral("電話"), 110},
         {QStringLiteral("att_invo"), QStringLiteral("統編"), 90},
         {QStringLiteral("att_ivname"), QStringLiteral("發票抬頭"), 160},
         {QStringLiteral("att_add"), QStringLiteral("聯絡地址"), 260}},
        &m_addresses, [this] { addAddress(); }, [this] { deleteAddress(); });
}

void PartyWindow::buildTalkPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    auto *addButton = new QPushButton(QStringLiteral("新增"), page);
    addButton->setObjectName(QStringLiteral("talkAddButton"));
    auto *deleteButton = new QPushButton(QStringLiteral("刪除"), page);
    deleteButton->setObjectName(QStringLiteral("talkDeleteButton"));
    QObject::connect(addButton, &QPushButton::clicked, this, [this] { addTalk(); });
    QObject::connect(deleteButton, &QPushButton::clicked, this, [this] { deleteTalk(); });
    // The period boxes filter the talks only when 查詢 runs filterTalks; picking a start date also
    // fills the end box.
    m_talksFromEdit = new qui::MaskEdit(DateMask, page);
    m_talksFromEdit->setObjectName(QStringLiteral("talksFromEdit"));
    m_talksToEdit = new qui::MaskEdit(DateMask, page);
    m_talksToEdit->setObjectName(QStringLiteral("talksToEdit"));
    auto *fromButton = toolButton(QStringLiteral("日曆"), QStringLiteral("talksFromButton"), page);
    auto *toButton = toolButton(QStringLiteral("日曆"), QStringLiteral("talksToButton"), page);
    QObject::connect(fromButton, &QToolButton::clicked, this,
                     [this, fromButton] { showCalendar(DateTarget::TalkPeriod, fromButton); });
    QObject::connect(toButton, &QToolButton::clicked, this,
                     [this, toButton] { showCalendar(DateTarget::TalkPeriodEnd, toButton); });
    auto *queryButton = new QPushButton(QStringLiteral("查詢"), page);
    queryButton->setObjectName(QStringLiteral("talkQueryButton"));
    QObject::connect(queryButton, &QPushButton::clicked, this, [this] { filterTalks(); });
    for (QWidget *w : std::initializer_list<QWidget *>{addButton, deleteButton, m_talksFromEdit, fromButton})
        bar->addWidget(w);
    bar->addWidget(new QLabel(QStringLiteral("至"), page));
    for (QWidget *w : std::initializer_list<QWidget *>{m_talksToEdit, toButton, queryButton})
        bar->addWidget(w);
    bar->addStretch(1);

    m_talkList = new StripedGrid(page);
    m_talkList->setObjectName(QStringLiteral("talkList"));
    qui::DBGrid *grid = m_talkList->grid();
    grid->setReadOnly(false);
    qui::GridColumn date{QStringLiteral("his_date"), QStringLiteral("日期"), 90};
    date.button = true;
    // The his_type column must stay third: readCodeLists replaces the choices of column index 2.
    grid->setColumns({date,
                      {QStringLiteral("his_att"), QStringLiteral("聯絡人"), 90},
                      qui::GridColumn::picked(QStringLiteral("his_type"), QStringLiteral("洽談類別"), 100,
                                              codeList(QStringLiteral("talk"))),
                      {QStringLiteral("his_memo"), QStringLiteral("備註"), 400}});
    grid->setDataset(&m_talks);
    // The date cell's button opens the calendar beside the grid; applyDate writes the chosen text
    // into his_date of the current talk, putting it in edit if needed.
    grid->onEditButtonClick = [this, grid](int) { showCalendar(DateTarget::TalkDate, grid); };
    v->addLayout(bar);
    v->addWidget(m_talkList, 1);
}

void PartyWindow::buildDocumentPage(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    m_documentGroupBox = new QComboBox(page);
    m_documentGroupBox->setObjectName(QStringLiteral("documentGroupBox"));
    // The groups for this kind, 全部 first; listDocuments turns the chosen text into a stock_type
    // condition.
    m_documentGroupBox->addItems(quelt::documentGroups(m_kind));
    m_documentsFromEdit = new qui::MaskEdit(DateMask, page);
    m_documentsFromEdit->setObjectName(QStringLiteral("documentsFromEdit"));
    m_documentsToEdit = new qui::MaskEdit(DateMask, page);
    m_documentsToEdit->setObjectName(QStringLiteral("documentsToEdit"));
    auto *fromButton = toolButton(QStringLiteral("日曆"), QStringLiteral("documentsFromButton"), page);
    auto *toButton = toolButton(QStringLiteral("日曆"), QStringLiteral("documentsToButton"), page);
    QObject::connect(fromButton, &QToolButton::clicked, this,
                     [this, fromButton] { showCalendar(DateTarget::DocumentPeriod, fromButton); });
    QObject::connect(toButton, &QToolButton::clicked, this,
                     [this, toButton] { showCalendar(DateTarget::DocumentPeriodEnd, toButton); });
    auto *queryButton = new QPushButton(QStringLiteral("查詢"), page);
    queryButton->setObjectName(QStringLiteral("documentQueryButton"));
    QObject::connect(queryButton, &QPushButton::clicked, this, [this] { listDocuments(); });
    m_openDocumentButton = new QPushButton(QStringLiteral("調閱單據"), page);
    m_openDocumentButton->setObjectName(QStringLiteral("openDocumentButton"));
    // Greyed until listDocuments finds at least one document, and greyed again by closeDocuments.
    m_openDocumentButton->setEnabled(false);
    QObject::connect(m_openDocumentButton, &QPushButton::clicked, this, [this] { openDocument(); });
    for (QWidget *w : std::initializer_list<QWidget *>{m_documentGroupBox, m_documentsFromEdit, fromButton})
        bar->addWidget(w);
    bar->addWidget(new QLabel(QStringLiteral("至"), page));
    for (QWidget *w : std::initializer_list<QWidget *>{m_documentsToEdit, toButton, queryButton, m_openDocumentButton})
        bar->addWidget(w);
    bar->addStretch(1);
    m_documentList = new StripedGrid(page);
    m_documentList->setObjectName(QStringLiteral("documentList"));
    m_documentList->grid()->setColumns({{QStringLiteral("stock_type"), QStringLiteral("類別"), 70},
                                        {QStringLiteral("stock_date"), QStringLiteral("日期"), 80},
                                        {QStringLiteral("stock_no"), QStringLiteral("單號"), 110},
                                        {QStringLiteral("stock_store"), QStringLiteral("倉庫"), 80},
                                        {QStringLiteral("stock_cash"), QStringLiteral("幣別"), 50},
                                        {QStringLiteral("stock_cash1"), QStringLiteral("匯率"), 50},
                                        {QStringLiteral("stock_sum"), QStringLiteral("小計"), 90},
                                        {QStringLiteral("stock_text"), QStringLiteral("稅金"), 80},
                                        {QStringLiteral("stock_ms"), QStringLiteral("折讓"), 80},
                                        {QStringLiteral("stock_total"), QStringLiteral("總計"), 90}});
    m_documentList->grid()->setDataset(&m_documents);
    // Double-clicking a row opens it like the 調閱單據 button.
    m_documentList->grid()->onDoubleClicked = [this] { openDocument(); };
    v->addLayout(bar);
    v->addWidget(m_documentList, 1);
}

void PartyWindow::buildCopyPanel()
{
    m_copyPanel = new QFrame(client());
    m_copyPanel->setObjectName(QStringLiteral("copyPanel"));
    m_copyPanel->setFrameShape(QFrame::StyledPanel);
    auto *h = new QHBoxLayout(m_copyPanel);
    // Number boxes of the copy panel, capped at the party number length.
    auto numberEdit = [this](const char *name) {
        auto *e = new QLineEdit(m_copyPanel);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(quelt::PartyNumberLength);
        // A party number takes only its own characters.
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &text) {
            // textEdited fires for typing but not for setText, so writing back the cleaned text
            // does not loop; typing "A 1" leaves "A1".
            const QString kept = quelt::partyNumberText(text);
            if (kept != text)
                e->setText(kept);
        });
        return e;
    };
    m_copyFromEdit = numberEdit("copyFromEdit");
    m_copyToEdit = numberEdit("copyToEdit");
    auto *one = new QPushButton(QStringLiteral("單筆拷貝"), m_copyPanel);
    one->setObjectName(QStringLiteral("copyOneButton"));
    m_copyCompanyBox = new QComboBox(m_copyPanel);
    m_copyCompanyBox->setObjectName(QStringLiteral("copyCompanyBox"));
    m_rangeFirstEdit = numberEdit("rangeFirstEdit");
    m_rangeLastEdit = numberEdit("rangeLastEdit");
    auto *range = new QPushButton(QStringLiteral("多筆拷貝"), m_copyPanel);
    range->setObjectName(QStringLiteral("copyRangeButton"));
    auto *leave = new QPushButton(QStringLiteral("離開"), m_copyPanel);
    leave->setObjectName(QStringLiteral("copyLeaveButton"));
    QObject::connect(one, &QPushButton::clicked, this, [this] { copyOne(); });
    QObject::connect(range, &QPushButton::clicked, this, [this] { copyRange(); });
    // Leaving only hides the panel; its boxes keep their text until showCopyPanel refills the
    // company list and the source number.
    QObject::connect(leave, &QPushButton::clicked, m_copyPanel, &QWidget::hide);
    h->addWidget(new QLabel(QStringLiteral("從"), m_copyPanel));
    h->addWidget(m_copyFromEdit);
    h->addWidget(new QLabel(QStringLiteral("到"), m_copyPanel));
    h->addWidget(m_copyToEdit);
    h->addWidget(one);
    h->addSpacing(16);
    h->addWidget(new QLabel(QStringLiteral("從公司"), m_copyPanel));
    h->addWidget(m_copyCompanyBox);
    h->addWidget(new QLabel(QStringLiteral("從"), m_copyPanel));
    h->addWidget(m_rangeFirstEdit);
    h->addWidget(new QLabel(QStringLiteral("到"), m_copyPanel));
    h->addWidget(m_rangeLastEdit);
    h->addWidget(range);
    h->addWidget(leave);
    // Hidden until 拷貝 runs showCopyPanel.
    m_copyPanel->hide();
}

// --- reading

QString PartyWindow::field(const char *name) const
{
    // Never a null string: bound as it is, that would store NULL where the
    // tables keep ''.
    QString text = QStringLiteral("");
    // With no open set or no current row the empty text is returned, so a missing number reads as
    // empty in save's check.
    if (m_parties.isActive() && !m_parties.isEmpty())
        text += m_parties.fieldByName(QString::fromLatin1(name)).asString();
    return text;
}

void PartyWindow::openParties(const QString &sql, const QVariantList &values)
{
    m_loadingDetails = true; // one load of the details after the list
    m_parties.close();
    m_parties.setSql(sql);
    m_parties.setParams(values);
    const bool opened = m_parties.open();
    m_loadingDetails = false;
    if (!opened)
        dataError(m_parties.lastError());
    // Titles go back to the fixed captions after every load.
    for (int i = 0; i < list()->gridColumnCount(); ++i)
        list()->setColumnTitle(i, listCaptions().at(i));
    // A reopened list holds no half-saved new party.
    m_pendingNew = false;
    // prepareFields works only on an open set, so it follows the open.
    prepareFields();
    readCodeLists();
    showParty(true);
    updateActions();
}

void PartyWindow::prepareFields()
{
    if (!m_parties.isActive())
        return;
    // Typed numbers keep only party-number characters and are cut to 10; e.g. "ab c-12345678" is
    // stored as "abc-123456".
    qdb::Field &number = m_parties.fieldByName(QStringLiteral("cus_no"));
    number.onSetText = [](qdb::Field &f, const QString &text) {
        return f.setValue(quelt::partyNumberText(text).left(quelt::PartyNumberLength));
    };
    // The short name follows the full name until it is typed over.
    m_parties.fieldByName(QStringLiteral("cus_fname")).onChange = [](qdb::Field &f) {
        f.dataset().fieldByName(QStringLiteral("cus_name")).setAsString(quelt::partyShortName(f.asString()));
    };
    m_parties.fieldByName(QStringLiteral("cus_name")).onSetText = [](qdb::Field &f, const QString &text) {
        // A typed short name is cut to 40 characters.
        return f.setValue(text.left(quelt::PartyShortNameLength));
    };
    m_parties.fieldByName(QStringLiteral("cus_rate")).setDisplayFormat(QStringLiteral("0.00"));
    // A new tax kind greys or enables the rate at once.
    m_parties.fieldByName(QStringLiteral("cus_text")).onChange = [this](qdb::Field &) { showTaxRate(); };
    // The longest text each box takes: editors stop there.
    const std::pair<const char *, int> sizes[] = {{"cus_no", quelt::PartyNumberLength},
                                                  {"cus_date", 10},
                                                  {"cus_fname", 50},
                                                  {"cus_name", quelt::PartyShortNameLength},
                                                  {"cus_att", 60},
                                                  {"cus_tel1", 20},
                                                  {"cus_tel2", 20},
                                                  {"cus_moible", 50},
                                                  {"cus_fax", 50},
                                                  {"cus_add", 250},
                                                  {"cus_add1", 250},
                                                  {"cus_mail", 60},
                                                  {"cus_web", 60},
                                                  {"cus_inv", 15},
                                                  {"cus_title", 40}};
    for (const auto &[name, size] : sizes)
        m_parties.fieldByName(QString::fromLatin1(name)).setSize(size);
}

QStringList PartyWindow::codeList(const QString &type)
{
    // Names of one code-list type for the company, in the order the query returns them.
    QStringList names;
    for (const QVariantList &r : mainConnection().rows(
             QStringLiteral("select cat_name from catlog where cat_type = ? and comp = ?"), {type, main_comp}))
        names << r.value(0).toString();
    return names;
}

void PartyWindow::fillCodeList(QComboBox *box, const QString &type)
{
    const QString text = box->currentText();
    // Signals are blocked while the items are replaced, so clearing does not report a change of
    // the current text; the text from before is then put back.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(codeList(type));
    box->setCurrentText(text);
}

void PartyWindow::readCodeLists()
{
    for (qui::DBComboBox *box : m_codeBoxes)
        fillCodeList(box, box->property("codeList").toString());
    // The talk list's choices are refilled only once its grid exists.
    if (m_talkList)
        m_talkList->grid()->column(2).pickList = codeList(QStringLiteral("talk"));
}

void PartyWindow::showTaxRate()
{
    // A tax-free party keeps the company's rate for the day its tax kind
    // changes; until then the rate is greyed, as nothing is charged by it.
    const bool taxFree = m_parties.isActive() && !m_parties.isEmpty() && field("cus_text") == QStringLiteral("免稅");
    m_taxRateEdit->setEnabled(!taxFree);
    m_taxRateEdit->setToolTip(taxFree ? QStringLiteral("免稅不計稅; 改為內含或外加時依此稅率計稅") : QString());
}

void PartyWindow::showParty(bool force)
{
    // The tax-rate state is refreshed even when the details are not reloaded.
    showTaxRate();
    // During loads and saves the details are left as they are; the caller shows the party when it
    // is done.
    if (m_loadingDetails || m_saving || !m_parties.isActive())
        return;
    // While the party is typed in, the list cannot move away from it.
    if (!force && m_parties.isEditing())
        return;
    const QString number = field("cus_no");
    // A scroll that stays on the shown party number does not reload, so talks, contacts and
    // addresses typed there stay.
    if (!force && m_detailsShown && number == m_shownParty)
        return;
    // With an empty list the details open for no number.
    loadDetails(m_parties.isEmpty() ? QString() : number);
    closeDocuments();
    // The number can be typed only on a party being inserted.
    m_numberEdit->setReadOnly(m_parties.state() != qdb::DatasetState::Insert);
    // Grey while the number cannot be typed, white on a new party.
    QPalette palette = m_numberEdit->palette();
    palette.setColor(QPalette::Base, m_numberEdit->isReadOnly() ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
    m_numberEdit->setPalette(palette);
}

void PartyWindow::loadDetails(const QString &number)
{
    // The flag silences the talk, contact and address listeners while the three sets reopen.
    m_loadingDetails = true;
    m_shownParty = number;
    m_detailsShown = true;
    m_talks.close();
    m_talks.setSql(
        QStringLiteral("select * from cushis where cus_no = ? and comp = ? and cus_type = ? order by his_date"));
    m_talks.setParams({number, main_comp, m_type});
    bool ok = m_talks.open();
    // The next talk continues after the highest number the party has, in
    // whatever order its rows were read.
    m_lastTalkNumber = 0;
    // sn is read as text, so a value that is not a number counts as 0; with sn 3, 10 and 7 the
    // last number is 10 and the next talk gets 11.
    for (int r = 1; ok && r <= m_talks.recordCount(); ++r)
        m_lastTalkNumber = std::max(m_lastTalkNumber, m_talks.valueAt(r, QStringLiteral("sn")).toString().toInt());
    // Kept as read, so holdShown can tell whether talks were numbered since.
    m_readTalkNumber = m_lastTalkNumber;
    // Contacts and addresses share cusatt and this condition, told apart by att_type and ordered
    // by name or short name.
    const QString contacts =
        QStringLiteral("select * from cusatt where cus_no = ? and comp = ? and cus_type = ? and att_type = ?");
    m_contacts.close();
    m_contacts.setSql(contacts + QStringLiteral(" order by att_name"));
    m_contacts.setParams({number, main_comp, m_type, QStringLiteral("u")});
    ok = m_contacts.open() && ok;
    m_addresses.close();
    m_addresses.setSql(contacts + QStringLiteral(" order by att_sname"));
    m_addresses.setParams({number, main_comp, m_type, QStringLiteral("c")});
    ok = m_addresses.open() && ok;
    // Detail field sizes: 255 for att_add, 100 for att_ivname, 50 for every other column.
    for (qdb::Dataset *rows : {&m_contacts, &m_addresses}) {
        if (!rows->isActive())
            continue;
        for (const QString &name : rows->fieldNames())
            rows->fieldByName(name).setSize(name == QLatin1String("att_add")      ? 255
                                            : name == QLatin1String("att_ivname") ? 100
                                                                                  : 50);
    }
    m_loadingDetails = false;
    // One error is reported for the three opens, using the connection's last error.
    if (!ok)
        dataError(mainConnection().lastError());
}

void PartyWindow::reopenAt(const QString &number)
{
    // Reloads the whole kind, dropping any search, then moves to the given number; an empty or
    // missing number leaves the list where openParties put it.
    openParties(QStringLiteral("select * from custom where comp = ? and cus_type = ? order by cus_no"),
                {main_comp, m_type});
    if (!number.isEmpty() && m_parties.locate(QStringLiteral("cus_no"), {number}))
        showParty(true);
}

bool PartyWindow::partyEditing() const
{
    // Pending changes count too: a posted but unsaved party still holds its cached edits.
    return m_parties.isEditing() || m_parties.hasPendingChanges();
}

bool PartyWindow::talksEditing() const
{
    // Posted but unwritten talks count as well as a talk being typed.
    return m_talks.isEditing() || m_talks.hasPendingChanges();
}

void PartyWindow::updateActions()
{
    RecordToolbar &t = *toolbar();
    const qdb::DatasetState state = m_parties.state();
    const bool active = m_parties.isActive();
    const bool inserting = state == qdb::DatasetState::Insert;
    const bool browsing = active && state == qdb::DatasetState::Browse;
    const bool editing = partyEditing() || talksEditing();
    // Moving is offered only while browsing, and not past either end; on row 1 of 5 only next is
    // enabled.
    t.previousButton()->setEnabled(browsing && m_parties.recNo() > 1);
    t.nextButton()->setEnabled(browsing && m_parties.recNo() < m_parties.recordCount());
    // Adding and deleting wait while the party or its talks hold changes,
    // so the four record buttons are never offered at once.
    t.addButton()->setEnabled(browsing && !editing && rights().add);
    t.deleteButton()->setEnabled(browsing && !editing && !m_parties.isEmpty() && rights().remove);
    // Save and cancel stay offered for a party being inserted even with nothing typed, so it can
    // be stored or left; otherwise save also needs the save right.
    t.saveButton()->setEnabled(inserting || (editing && rights().save));
    t.cancelButton()->setEnabled(inserting || editing);
    t.printButton()->setEnabled(rights().print);
    t.approveButton()->setEnabled(false);
    t.withdrawButton()->setEnabled(false);
    // Only party changes lock the list; talk changes alone leave it movable.
    list()->setEnabled(!partyEditing());
}

// --- the record

void PartyWindow::addRecord()
{
    if (!m_parties.isActive())
        return;
    // New parties are typed on the record page.
    m_pages->setCurrentIndex(0);
    // A party still in edit is posted into the cache first; a refused post keeps it and adds
    // nothing.
    if (m_parties.isEditing() && !m_parties.post())
        return;
    // The flag keeps the append's scroll from loading details; showParty(true) below loads them
    // once for the new row.
    m_loadingDetails = true;
    m_parties.append();
    m_loadingDetails = false;
    // Defaults of a new party: today, company, kind, level 1, area 國內, the company's tax rate or
    // null when none is set, tax-free, and the logged-in user as salesperson (empty text rather
    // than null).
    auto set = [this](const char *name, const QVariant &value) {
        m_parties.fieldByName(QString::fromLatin1(name)).setValue(value);
    };
    set("cus_date", todayText());
    set("comp", main_comp);
    set("cus_type", m_type);
    set("cus_level", QStringLiteral("1"));
    set("cus_area", QStringLiteral("國內"));
    set("cus_rate", main_tax_rate.isEmpty() ? QVariant() : QVariant(main_tax_rate.toDouble()));
    set("cus_text", QStringLiteral("免稅"));
    set("cus_sale", main_user_name.isNull() ? QStringLiteral("") : main_user_name);
    // Loads empty details for the new row and makes the number editable.
    showParty(true);
    m_numberEdit->setFocus();
    updateActions();
}

void PartyWindow::save()
{
    if (!m_parties.isActive() || m_parties.isEmpty())
        return;
    // Open talk, contact and address edits are posted into their caches first, so the written sets
    // include them; a refused post stops the save.
    if (m_talks.isEditing() && !m_talks.post())
        return;
    for (qdb::Dataset *rows : {&m_contacts, &m_addresses}) {
        if (rows->isEditing() && !rows->post())
            return;
    }
    const QString number = field("cus_no");
    // cus_name is the short name, which typing the full name fills.
    if (number.isEmpty() || field("cus_name").isEmpty()) {
        dataError(QStringLiteral("客戶編號及名稱不可以為空!"));
        return;
    }
    // A party posted by an earlier save whose write was refused is no longer in Insert state, so
    // m_pendingNew still marks it new.
    const bool isNew = m_parties.state() == qdb::DatasetState::Insert || m_pendingNew;
    if (isNew) {
        // Only a new party is checked for a number already used in the company and kind; an
        // invalid result means the query failed.
        const QVariant held = mainConnection().scalar(
            QStringLiteral("select count(*) from custom where cus_no = ? and cus_type = ? and comp = ?"),
            {number, m_type, main_comp});
        if (!held.isValid()) {
            dataError(mainConnection().lastError());
            return;
        }
        if (held.toInt() > 0) {
            dataError(QStringLiteral("客戶編號重複!"));
            return;
        }
    }
    // While m_saving is set, showParty and detailChanged ignore the posts and renumbering below.
    m_saving = true;
    // Edit state is needed to stamp the change date; inserting is read before the post ends the
    // insert.
    if (!m_parties.isEditing())
        m_parties.edit();
    m_parties.fieldByName(QStringLiteral("cus_chtime")).setAsString(todayText());
    const bool inserting = m_parties.state() == qdb::DatasetState::Insert;
    if (!m_parties.post()) {
        m_saving = false;
        return;
    }
    // Stays set after a refused write so the next save still treats the party as new.
    m_pendingNew = m_pendingNew || inserting;
    // Contacts, then addresses, numbered 1, 2, 3 ... in list order; a list
    // that is empty gets one row from the record, numbered at the next save.
    for (qdb::Dataset *rows : {&m_contacts, &m_addresses}) {
        rows->disableControls();
        int position = 0;
        // With three contacts A, B and C in list order, their sn becomes 1, 2 and 3; controls are
        // off so the grid is not redrawn for each row.
        for (rows->first(); !rows->eof(); rows->next()) {
            rows->edit();
            rows->fieldByName(QStringLiteral("sn")).setAsString(QString::number(++position));
            rows->post();
        }
        rows->enableControls();
        if (rows->isEmpty())
            addFromRecord(*rows, rows == &m_contacts);
    }
    // Detail rows take the party key only now, when the number is final.
    stampDetails();
    // A stored party's lists are written from the window's copy, renumbered:
    // only while they are stored as the window read them.
    qdb::Connection &conn = mainConnection();
    // The four cached sets are written in one decision: a new party has no stored lists to match,
    // so it goes unheld; a stored one must still match what holdShown reads back.
    const quelt::Result written = quelt::writeDecided(conn, [&] { return isNew ? quelt::Result() : holdShown(number); },
                                                      {&m_parties, &m_talks, &m_contacts, &m_addresses});
    m_saving = false;
    if (!written) {
        if (quelt::refusedAsShownNoMore(written)) {
            // Nothing was written: the party as stored now, the typing dropped.
            dataError(written.message());
            m_parties.cancelBatch();
            reopenAt(number);
            return;
        }
        // Nothing was written and everything typed stays for another try;
        // the record stays in edit state so the list cannot leave it.
        m_parties.edit();
        dataError(QStringLiteral("資料同步修改鎖定中, 資料重新更新後請重新輸入!"));
        updateActions();
        return;
    }
    // After a good write the list is read again and returns to the saved party, reloading its
    // details.
    m_pendingNew = false;
    reopenAt(number);
}

quelt::Result PartyWindow::holdShown(const QString &number) const
{
    qdb::Connection &conn = mainConnection();
    // Each detail list is described by its own query and bound values, so the stored rows are read
    // with the filter the window used, including a talk period set by filterTalks.
    const auto own = [](const qdb::Dataset &rows) { return quelt::ShownList{&rows, rows.sql(), rows.params()}; };
    quelt::Result held = quelt::holdAsShown(
        conn,
        quelt::storedRecord({QStringLiteral("custom"), main_comp, m_type, number}, QStringLiteral("custom"),
                            {QStringLiteral("cus_type"), QStringLiteral("cus_no")}, main_comp, {m_type, number}),
        {own(m_contacts), own(m_addresses), own(m_talks)});
    // Without talks numbered since the read, matching the shown lists is enough; with talks read
    // up to 10 and two added, the last number is 12, and a talk stored above 10 meanwhile refuses
    // the save.
    if (!held || m_lastTalkNumber == m_readTalkNumber)
        return held;
    // New talks continue after the highest number read; a talk stored above
    // it since, outside the period shown, would share a number.
    return quelt::holdTalksAbove(conn, main_comp, m_type, number, m_readTalkNumber);
}

void PartyWindow::addFromRecord(qdb::Dataset &rows, bool contact)
{
    // Appends one prefilled row: a contact from the main contact's name, birthday, first phone,
    // mail and mobile; an address from the short name, main contact, invoice number, delivery
    // address, invoice title and first phone.
    rows.append();
    auto set = [&rows](const char *name, const QString &value) {
        rows.fieldByName(QString::fromLatin1(name)).setAsString(value);
    };
    if (contact) {
        set("att_name", field("cus_att"));
        set("att_birth", field("cus_birth"));
        set("att_tel", field("cus_tel1"));
        set("att_mail", field("cus_mail"));
        set("att_mobile", field("cus_moible"));
    } else {
        set("att_sname", field("cus_name"));
        set("att_name", field("cus_att"));
        set("att_invo", field("cus_inv"));
        set("att_add", field("cus_add1"));
        set("att_ivname", field("cus_title"));
        set("att_tel", field("cus_tel1"));
    }
    rows.post(); // dropped at once when it has no name
}

void PartyWindow::stampDetails()
{
    // Rows added before the new party's number was typed take it now.
    const QVariantList key{main_comp, m_type, field("cus_no")};
    for (qdb::Dataset *rows : {&m_talks, &m_contacts, &m_addresses}) {
        rows->disableControls();
        for (rows->first(); !rows->eof(); rows->next()) {
            const QStringList names{QStringLiteral("comp"), QStringLiteral("cus_type"), QStringLiteral("cus_no")};
            bool differs = false;
            // Key parts are compared as text; only rows that differ are edited, so matching rows
            // stay unmodified in the cache.
            for (int i = 0; i < names.size(); ++i)
                differs = differs || rows->fieldByName(names.at(i)).asString() != key.at(i).toString();
            if (!differs)
                continue;
            rows->edit();
            for (int i = 0; i < names.size(); ++i)
                rows->fieldByName(names.at(i)).setValue(key.at(i));
            rows->post();
        }
        // Each set is left on its first row.
        rows->first();
        rows->enableControls();
    }
}

void PartyWindow::deleteRecord()
{
    // A party still being inserted has nothing stored to delete.
    if (!m_parties.isActive() || m_parties.isEmpty() || m_parties.state() == qdb::DatasetState::Insert)
        return;
    const QString number = field("cus_no");
    qdb::Connection &conn = mainConnection();
    // Any document of the company whose stock_ip is this number blocks the delete.
    const QVariant used = conn.scalar(QStringLiteral("select count(*) from stock_m where comp = ? and stock_ip = ?"),
                                      {main_comp, number});
    if (!used.isValid()) {
        dataError(conn.lastError());
        return;
    }
    if (used.toInt() > 0) {
        dataError(QStringLiteral("已有交易不可刪除!"));
        return;
    }
    // The question defaults to No.
    if (qui::messageBox(QStringLiteral("確定要刪除嗎?"), QStringLiteral("刪除確認"), QMessageBox::Question,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The party with its talks and contacts, all or nothing.
    {
        qdb::Transaction transaction(conn);
        const QVariantList key{main_comp, number, m_type};
        // Decided again with the party held: a document another clerk saved
        // while the question was up refuses it.
        const quelt::Result unused = quelt::decidePartyUnreferenced(conn, main_comp, number, m_type);
        if (!unused) {
            transaction.rollback();
            dataError(unused.message());
            // When the party itself is gone, the cached edits are dropped and the list is read
            // again.
            if (unused.message() == quelt::kGoneMeanwhile) {
                m_parties.cancelBatch();
                reopenAt(QString());
                showParty(true);
                updateActions();
            }
            return;
        }
        // Talks, then contacts, then the party; the first failing statement stops the chain, and
        // the commit runs only after all three succeed.
        const bool ok =
            conn.exec(QStringLiteral("delete from cushis where comp = ? and cus_no = ? and cus_type = ?"), key)
            && conn.exec(QStringLiteral("delete from cusatt where comp = ? and cus_no = ? and cus_type = ?"), key)
            && conn.exec(QStringLiteral("delete from custom where comp = ? and cus_no = ? and cus_type = ?"), key)
            && transaction.commit();
        if (!ok) {
            dataError(conn.lastError());
            return;
        }
    }
    // The list returns near the old position: deleting row 5 of 5 leaves 4 rows and lands on row
    // 4.
    const int position = m_parties.recNo();
    if (m_parties.isEditing())
        m_parties.cancel();
    m_parties.cancelBatch();
    reopenAt(QString());
    m_parties.setRecNo(std::min(position, m_parties.recordCount()));
    showParty(true);
    updateActions();
}

void PartyWindow::cancelEdits()
{
    if (!m_parties.isActive())
        return;
    if (m_parties.isEditing())
        m_parties.cancel();
    m_parties.cancelBatch();
    m_pendingNew = false;
    // Showing the party again drops its unsaved talks, contacts and
    // addresses as well.
    showParty(true);
    updateActions();
}

void PartyWindow::reload()
{
    // Unsaved work that is not dropped keeps the list as it is.
    if (!dropUnsavedWork())
        return;
    openParties(QStringLiteral("select * from custom where comp = ? and cus_type = ? order by cus_no"),
                {main_comp, m_type});
}

void PartyWindow::search(const QString &text)
{
    // The pattern from literalContainsPattern is bound with escape '!' against six columns:
    // number, short name, address, both phones and main contact.
    const QString t = quelt::literalContainsPattern(text);
    openParties(QStringLiteral("select * from custom where comp = ? and cus_type = ? and (cus_no like ? escape '!' or "
                               "cus_name like ? escape '!'"
                               " or cus_add like ? escape '!' or cus_tel2 like ? escape '!' or cus_att like ? escape "
                               "'!' or cus_tel1 like ? escape '!')"
                               " order by cus_no"),
                {main_comp, m_type, t, t, t, t, t, t});
}

void PartyWindow::searchColumn()
{
    // The box offers the fixed captions, so a column whose title shows a
    // sort mark is still found.
    const int column = m_columnBox->currentIndex();
    // Only the 13 offered columns can be searched.
    if (column < 0 || column >= 13)
        return;
    // The column name comes from the fixed list, never from typed text; only the pattern is bound.
    openParties(QStringLiteral("select * from custom where comp = ? and cus_type = ? and ") + listFields().at(column)
                    + QStringLiteral(" like ? escape '!' order by cus_no"),
                {main_comp, m_type, quelt::literalContainsPattern(m_columnSearchEdit->text())});
}

void PartyWindow::sortList(int column)
{
    quelt::sortByTitle(*list(), column);
}

void PartyWindow::print()
{
    // The label dialog chooses its parties itself; the print right was
    // checked when this window opened.
    openModal(QStringLiteral("Tclabel"));
}

void PartyWindow::openModal(const QString &name)
{
    // With a main window the request goes through it; without one, the window or its placeholder
    // is shown modally here.
    if (MainWindow *main = MainWindow::instance()) {
        quelt::WindowRequest request;
        request.name = name;
        request.modal = true;
        main->openWindow(request);
    } else {
        quelt::showModalWindow(quelt::createWindowOrPlaceholder(name, this, true));
    }
}

// --- contacts, addresses and talks

void PartyWindow::detailChanged()
{
    // Loading and saving change these sets without that being an edit of the party.
    if (m_loadingDetails || m_saving || !m_parties.isActive() || m_parties.isEmpty())
        return;
    // A browsing party goes into edit, so partyEditing holds and the list locks until save or
    // cancel.
    if (m_parties.state() == qdb::DatasetState::Browse)
        m_parties.edit();
    updateActions();
}

void PartyWindow::addContact()
{
    if (!m_parties.isActive() || m_parties.isEmpty())
        return;
    // The first contact of a party is prefilled from the record; later ones start blank apart from
    // the key fields onNewRecord sets.
    if (m_contacts.isEmpty())
        addFromRecord(m_contacts, true);
    else
        m_contacts.append();
    // The contact tab is shown so the new row is seen.
    m_pages->setCurrentWidget(m_contactList->parentWidget());
}

void PartyWindow::deleteContact()
{
    if (m_contacts.isActive() && !m_contacts.isEmpty())
        m_contacts.remove();
}

void PartyWindow::addAddress()
{
    if (!m_parties.isActive() || m_parties.isEmpty())
        return;
    // The first address is prefilled from the record, later ones start blank; the current tab is
    // left as it is.
    if (m_addresses.isEmpty())
        addFromRecord(m_addresses, false);
    else
        m_addresses.append();
}

void PartyWindow::deleteAddress()
{
    if (m_addresses.isActive() && !m_addresses.isEmpty())
        m_addresses.remove();
}

void PartyWindow::addTalk()
{
    if (!m_parties.isActive() || m_parties.isEmpty() || !m_talks.isActive())
        return;
    // An open talk is posted first; a refused post adds nothing.
    if (m_talks.isEditing() && !m_talks.post())
        return;
    // The new talk takes today, the party's number, short name and main contact, and the number
    // after m_lastTalkNumber, which is raised at once, so two adds in a row after 10 get 11 and
    // 12.
    m_talks.append();
    auto set = [this](const char *name, const QString &value) {
        m_talks.fieldByName(QString::fromLatin1(name)).setAsString(value);
    };
    set("his_date", todayText());
    set("cus_no", field("cus_no"));
    set("cus_type", m_type);
    set("cus_name", field("cus_name"));
    set("his_att", field("cus_att"));
    set("comp", main_comp);
    set("sn", QString::number(++m_lastTalkNumber));
    updateActions();
}

void PartyWindow::deleteTalk()
{
    // Removed in the cached set; like every talk change it is written only by save.
    if (m_talks.isActive() && !m_talks.isEmpty())
        m_talks.remove();
    updateActions();
}

void PartyWindow::filterTalks()
{
    // Both ends are inclusive and bound as typed; values are appended in the order their ? marks
    // appear.
    QString sql = QStringLiteral("select * from cushis where cus_no = ? and comp = ? and cus_type = ?");
    QVariantList values{field("cus_no"), main_comp, m_type};
    if (const QString to = periodText(m_talksToEdit); !to.isEmpty()) {
        sql += QStringLiteral(" and his_date <= ?");
        values << to;
    }
    if (const QString from = periodText(m_talksFromEdit); !from.isEmpty()) {
        sql += QStringLiteral(" and his_date >= ?");
        values << from;
    }
    // m_lastTalkNumber and m_readTalkNumber stay as loadDetails set them, so new talks keep
    // numbering after the party's highest talk, not the highest one shown.
    m_loadingDetails = true;
    m_talks.close();
    m_talks.setSql(sql + QStringLiteral(" order by his_date"));
    m_talks.setParams(values);
    const bool ok = m_talks.open();
    m_loadingDetails = false;
    if (!ok)
        dataError(m_talks.lastError());
    updateActions();
}

// --- record tools

void PartyWindow::pickAddress(const QString &fieldName)
{
    if (!m_parties.isActive() || m_parties.isEmpty())
        return;
    const std::optional<QString> address = AddressWizard::pick(this);
    // A cancelled wizard or an empty pick leaves the field alone.
    if (!address || address->isEmpty())
        return;
    // The party goes into edit so the chosen address is part of the next save.
    if (!m_parties.isEditing())
        m_parties.edit();
    m_parties.fieldByName(fieldName).setAsString(*address);
}

void PartyWindow::showMap(const QString &fieldName)
{
    // With no party an empty address is sent to the map page.
    const QString address =
        m_parties.isActive() && !m_parties.isEmpty() ? m_parties.fieldByName(fieldName).asString() : QString();
    quelt::sysToolHooks().openDocument(quelt::webMapAddress(quelt::webMapService(), address));
}

void PartyWindow::writeMail()
{
    // With no mail address this opens a bare mailto: link.
    quelt::sysToolHooks().openDocument(QStringLiteral("mailto:") + field("cus_mail"));
}

void PartyWindow::openWebSite()
{
    // A blank web address opens nothing; otherwise the text is handed over as typed.
    const QString web = field("cus_web").trimmed();
    if (!web.isEmpty())
        quelt::sysToolHooks().openDocument(web);
}

void PartyWindow::sendSms()
{
    if (!m_parties.isActive() || m_parties.isEmpty())
        return;
    // Only this login's rows of the shared table are replaced.
    qdb::Connection &conn = mainConnection();
    const QDateTime now = qsys::now();
    // The company, account and host of this login key the ptemp rows.
    const QVariantList owner = quelt::loginOwnerValues();
    bool ok;
    {
        qdb::Transaction transaction(conn);
        // The login's old rows are deleted and one row written with main contact, mobile, date as
        // yyyy/M/d and time as hh:mm:ss, and the commit runs only after both statements succeed.
        ok = conn.exec(QStringLiteral("delete from ptemp where comp = ? and account = ? and login_host = ?"), owner)
             && conn.exec(QStringLiteral("insert into ptemp (comp, account, login_host, P00, P01, P02, P03)"
                                         " values (?, ?, ?, ?, ?, ?, ?)"),
                          owner
                              + QVariantList{field("cus_att"), field("cus_moible"),
                                             now.date().toString(QStringLiteral("yyyy/M/d")),
                                             now.time().toString(QStringLiteral("hh:mm:ss"))})
             && transaction.commit();
    }
    if (!ok) {
        dataError(conn.lastError());
        return;
    }
    // The SMS window opens only after the row is committed.
    openModal(QStringLiteral("send_sms"));
}

void PartyWindow::showCalendar(DateTarget target, QWidget *button)
{
    m_dateTarget = target;
    QDate date;
    // Only the record date starts the calendar on a stored date; period and talk dates open with
    // no date given.
    if (target == DateTarget::RecordDate)
        date = QDate::fromString(field("cus_date"), QStringLiteral("yyyy/MM/dd"));
    if (button)
        m_calendar->showBeside(button, date);
    else
        m_calendar->showAt(QPoint(40, 60), date);
}

void PartyWindow::applyDate(const QDate &, const QString &text)
{
    switch (m_dateTarget) {
    case DateTarget::RecordDate:
        if (!m_parties.isActive() || m_parties.isEmpty())
            return;
        if (!m_parties.isEditing())
            m_parties.edit();
        m_parties.fieldByName(QStringLiteral("cus_date")).setAsString(text);
        break;
    case DateTarget::TalkDate:
        if (!m_talks.isActive() || m_talks.isEmpty())
            return;
        if (!m_talks.isEditing())
            m_talks.edit();
        m_talks.fieldByName(QStringLiteral("his_date")).setAsString(text);
        break;
    case DateTarget::DocumentPeriod:
        // Picking a start date fills both ends, giving a one-day period until an end date is
        // picked.
        m_documentsFromEdit->setMaskedText(text);
        m_documentsToEdit->setMaskedText(text);
        break;
    case DateTarget::DocumentPeriodEnd:
        m_documentsToEdit->setMaskedText(text);
        break;
    case DateTarget::TalkPeriod:
        m_talksFromEdit->setMaskedText(text);
        m_talksToEdit->setMaskedText(text);
        break;
    case DateTarget::TalkPeriodEnd:
        m_talksToEdit->setMaskedText(text);
        break;
    }
    // A changed record date or talk date may enable save and cancel.
    updateActions();
}

// --- documents

void PartyWindow::closeDocuments()
{
    // Closing the result set empties the document grid and greys the open button.
    m_documents.close();
    m_openDocumentButton->setEnabled(false);
}

void PartyWindow::listDocuments()
{
    // Documents of the company whose stock_ip is the party number, narrowed by group and period.
    QString sql = QStringLiteral("select * from stock_m where comp = ? and stock_ip = ?");
    QVariantList values{main_comp, field("cus_no")};
    const quelt::SqlPiece group = quelt::documentGroupCondition(m_documentGroupBox->currentText());
    sql += group.text;
    // Values follow the order of their ? marks: company, number, the group's values, then end and
    // start dates.
    values += group.values;
    if (const QString to = periodText(m_documentsToEdit); !to.isEmpty()) {
        sql += QStringLiteral(" and stock_date <= ?");
        values << to;
    }
    if (const QString from = periodText(m_documentsFromEdit); !from.isEmpty()) {
        sql += QStringLiteral(" and stock_date >= ?");
        values << from;
    }
    m_documents.close();
    m_documents.setSql(sql + QStringLiteral(" order by stock_date, stock_no"));
    m_documents.setParams(values);
    if (!m_documents.open()) {
        dataError(m_documents.lastError());
        return;
    }
    // Amount columns use the company's amount mask; a column the result lacks is skipped.
    for (const char *amount : {"stock_sum", "stock_text", "stock_ms", "stock_total", "stock_option"}) {
        if (qdb::Field *f = m_documents.findField(QString::fromLatin1(amount)))
            f->setDisplayFormat(main_amt_mask);
    }
    m_openDocumentButton->setEnabled(!m_documents.isEmpty());
}

void PartyWindow::openDocument()
{
    if (!m_documents.isActive() || m_documents.isEmpty())
        return;
    // The consignment editors belong to this window and close with it.
    quelt::openDocumentEditor(m_documents.fieldByName(QStringLiteral("stock_type")).asString(),
                              m_documents.fieldByName(QStringLiteral("stock_no")).asString(), m_ownedEditors);
}

// --- copies and export

void PartyWindow::showCopyPanel()
{
    QStringList companies;
    // Every other company is offered by name as a source for copying a range.
    for (const QVariantList &r : mainConnection().rows(
             QStringLiteral("select distinct comp_name from company where comp_name <> ? order by comp_name"),
             {main_comp}))
        companies << r.value(0).toString();
    m_copyCompanyBox->clear();
    m_copyCompanyBox->addItems(companies);
    // The current party is the default source of a single copy.
    m_copyFromEdit->setText(field("cus_no"));
    m_copyPanel->show();
}

void PartyWindow::copyOne()
{
    // The copy result goes to dataError; a false return ends here with the panel still open.
    if (!dataError(quelt::copyParty(mainConnection(), main_comp, m_kind, m_copyFromEdit->text(), m_copyToEdit->text())))
        return;
    // The list reopens at the target number cleaned and cut the way cus_no cleans typed numbers.
    reopenAt(quelt::partyNumberText(m_copyToEdit->text()).left(quelt::PartyNumberLength));
    m_copyPanel->hide();
}

void PartyWindow::copyRange()
{
    const QString source = m_copyCompanyBox->currentText();
    // No source company chosen means nothing is copied.
    if (source.isEmpty())
        return;
    if (!dataError(quelt::copyPartyRange(mainConnection(), main_comp, m_kind, source, m_rangeFirstEdit->text(),
                                         m_rangeLastEdit->text())))
        return;
    // After a range copy the list stays on the party shown before.
    reopenAt(field("cus_no"));
    m_copyPanel->hide();
}

QString PartyWindow::exportPath()
{
    // The same file name serves both kinds.
    return quelt::exportFilePath(QStringLiteral("客戶廠商資料.xls"));
}

void PartyWindow::exportList()
{
    if (!m_parties.isActive())
        return;
    QList<QStringList> rows;
    // Exports the rows of the list as loaded, searched or not, with every list field as text under
    // the list captions; dataset rows are numbered from 1.
    for (int r = 1; r <= m_parties.recordCount(); ++r) {
        QStringList row;
        for (const QString &f : listFields())
            row << m_parties.valueAt(r, f).toString();
        rows << row;
    }
    quelt::exportList(this, exportPath(), listCaptions(), rows);
}
