/*
 * A dialog that imports a web-shop order file: the user picks a .txt file with the browse button
 * and a currency from the company's list, and the import button hands both, with the logged-in
 * company, user, tax rate and today's date, to quelt::importWebShopFile. The dialog keeps one
 * WebShopImportContext for as long as it is open, so a later run within the same dialog still
 * knows the header written last. After the dialog closes, importOrders reports that header's order
 * number. The document kind is read from the global main_stock_type when the dialog is built, so
 * importOrders sets that global before it builds the dialog.
 */
#include "imports/webshopimportdialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "common/dbread.h"
#include "common/globals.h"
#include "platform/sys/clock.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "platform/ui/waitcursor.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(WebShopImportDialog, "kalvori_stock");

// The default chooser shows a file dialog limited to .txt files and returns an empty string when
// the user cancels. Tests can replace it, and browse also copes with an empty function.
std::function<QString(QWidget *)> WebShopImportDialog::chooseFile = [](QWidget *parent) {
    // The file dialog leaves the working folder alone.
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("TXT (*.txt)"));
};

// m_kind is copied from the global once, here, so a later change to main_stock_type does not
// affect a dialog that is already open.
WebShopImportDialog::WebShopImportDialog(QWidget *owner) : QDialog(owner), m_kind(main_stock_type)
{
    setObjectName(QStringLiteral("kalvori_stock"));
    setWindowTitle(QStringLiteral("Kalvori 匯入"));
    auto *grid = new QGridLayout;
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName(QStringLiteral("fileEdit"));
    qui::setReadOnlyLook(m_fileEdit); // filled by 瀏覽 only
    m_browseButton = new QPushButton(QStringLiteral("瀏覽"), this);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_currencyBox = new QComboBox(this);
    m_currencyBox->setObjectName(QStringLiteral("currencyBox"));
    grid->addWidget(new QLabel(QStringLiteral("選取檔案"), this), 0, 0);
    grid->addWidget(m_fileEdit, 0, 1);
    grid->addWidget(m_browseButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("幣別"), this), 1, 0);
    grid->addWidget(m_currencyBox, 1, 1);

    m_importButton = new QPushButton(QStringLiteral("拋轉"), this);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_leaveButton = new QPushButton(QStringLiteral("離開"), this);
    m_leaveButton->setObjectName(QStringLiteral("leaveButton"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_importButton);
    buttons->addWidget(m_leaveButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_importButton, &QPushButton::clicked, this, [this] { importFile(); });
    connect(m_leaveButton, &QPushButton::clicked, this, &QDialog::reject);

    // The company's currencies, its home currency first and chosen.
    qdb::Connection &db = Connections::instance()->main;
    bool ok = false;
    const auto currencies =
        db.rows(QStringLiteral("select cuery_no from cuery where comp = ? order by cuery_no"), {main_comp}, &ok);
    // If the query fails, the error is shown but the dialog is still built, with an empty currency
    // box.
    if (!ok)
        qui::showDataError(db.lastError());
    // The home currency is put at the front and the rest keep their cuery_no order. With rows EUR,
    // TWD, USD and home currency TWD, the box reads TWD, EUR, USD.
    const QString home = quelt::homeCurrency(db, main_comp);
    for (const QVariantList &row : currencies) {
        const QString code = row.value(0).toString();
        if (code == home)
            m_currencyBox->insertItem(0, code);
        else
            m_currencyBox->addItem(code);
    }
    // When there is no currency the box stays empty, and every import then sends an empty
    // currency.
    if (m_currencyBox->count() > 0)
        m_currencyBox->setCurrentIndex(0);
}

std::optional<QString> WebShopImportDialog::importOrders(QWidget *owner, const QString &kind)
{
    // The constructor reads the kind from this global, so it has to be set before the dialog below
    // is built.
    main_stock_type = kind;
    WebShopImportDialog dialog(owner);
    qui::execModal(dialog);
    // lastOrder comes from the context, which every run in this dialog updates, so the answer is
    // the last header kept in any run; nothing is returned when no header was written.
    if (dialog.lastOrder().isEmpty())
        return std::nullopt;
    return dialog.lastOrder();
}

void WebShopImportDialog::browse()
{
    const QString path = chooseFile ? chooseFile(this) : QString();
    if (!path.isEmpty())
        m_fileEdit->setText(path);
}

quelt::WebShopImportResult WebShopImportDialog::importFile()
{
    quelt::WebShopImportResult result;
    // Without a path nothing is read and the context stays as it was; the caller gets Failed.
    if (m_fileEdit->text().isEmpty()) {
        qui::messageBox(QStringLiteral("請選擇轉入檔案!"), QStringLiteral("資料錯誤"), QMessageBox::Critical);
        result.outcome = quelt::WebShopImportResult::Outcome::Failed;
        return result;
    }
    quelt::WebShopImportRequest request;
    request.comp = main_comp;
    request.kind = m_kind;
    request.currency = m_currencyBox->currentText();
    request.userName = main_user_name;
    request.taxRate = main_tax_rate;
    request.today = qsys::today().toString(QStringLiteral("yyyy/MM/dd"));
    {
        // The wait cursor lives only inside this block, so the normal cursor is back before any
        // message box opens.
        qui::WaitCursor wait;
        // The context is passed by reference, so a later run in this same dialog continues from
        // the header written last.
        result = quelt::importWebShopFile(Connections::instance()->main, m_fileEdit->text(), request, m_context);
    }
    switch (result.outcome) {
    case quelt::WebShopImportResult::Outcome::Done:
        // A run that wrote nothing, such as a file holding only blank lines or unknown records,
        // gets its own message instead of zero counts.
        qui::messageBox(result.orders + result.customers + result.lines == 0
                            ? QStringLiteral("檔案中沒有可轉入的資料!")
                            : QStringLiteral("拋轉完畢!\n訂單 %1 張、新客戶 %2 位、明細 %3 筆")
                                  .arg(result.orders)
                                  .arg(result.customers)
                                  .arg(result.lines),
                        QStringLiteral("資料完成"), QMessageBox::Information);
        break;
    case quelt::WebShopImportResult::Outcome::OrderExists:
    case quelt::WebShopImportResult::Outcome::Failed:
        qui::messageBox(result.message, QStringLiteral("資料錯誤"), QMessageBox::Critical);
        break;
    }
    return result;
}
