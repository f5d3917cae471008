/*
 * Dialog that edits the database link kept in link.txt. It fills its edits from the file read
 * through Connections::readLinkFile. On 確定 it checks the required fields, copies all values into
 * the link globals, builds a connection string and test-opens it. Only after a successful test is
 * link.txt written in the current directory, link_line set and the dialog accepted, and then
 * endProgram runs. endProgram is a replaceable static that quits the application by default.
 */
#include "shell/databasesettingsdialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/linkfile.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"

// The default quits the Qt event loop; confirm calls endProgram only when it is set, so an empty
// function leaves the program running.
std::function<void()> DatabaseSettingsDialog::endProgram = [] { QCoreApplication::quit(); };

DatabaseSettingsDialog::DatabaseSettingsDialog(QWidget *owner, bool reportReadError) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("資料庫設定"));
    // Fixed border, system menu only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    // The fixed size, together with the window flags above, keeps the border from being resized.
    setFixedSize(420, 330);

    m_kindBox = new QComboBox(this);
    m_kindBox->setObjectName(QStringLiteral("kindBox"));
    // The box is editable, so its text can be typed or left empty; confirm maps only the exact
    // texts SQL and Access.
    m_kindBox->setEditable(true);
    m_kindBox->addItems({QStringLiteral("Access"), QStringLiteral("SQL")});
    m_kindBox->setEditText(QStringLiteral("Access")); // until a link file says otherwise
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_serverEdit = edit("serverEdit");
    m_databaseEdit = edit("databaseEdit");
    m_userEdit = edit("userEdit");
    // Design default for the user, replaced once link.txt is read.
    m_userEdit->setText(QStringLiteral("sa"));
    m_passwordEdit = edit("passwordEdit");
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_fileFolderEdit = edit("fileFolderEdit");
    m_pictureFolderEdit = edit("pictureFolderEdit");
    m_confirmButton = new QPushButton(QStringLiteral("確定"), this);
    m_confirmButton->setObjectName(QStringLiteral("confirmButton"));
    m_confirmButton->setAutoDefault(false);

    auto *title = new QLabel(QStringLiteral("資料庫連結設定"), this);
    title->setFont(qui::mingFont(20));
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("資料庫類型"), m_kindBox);
    form->addRow(QStringLiteral("伺服器名稱或位址"), m_serverEdit);
    form->addRow(QStringLiteral("資料庫名稱"), m_databaseEdit);
    form->addRow(QStringLiteral("資料庫使用者"), m_userEdit);
    form->addRow(QStringLiteral("密碼"), m_passwordEdit);
    form->addRow(QStringLiteral("資料庫檔案路徑"), m_fileFolderEdit);
    form->addRow(QStringLiteral("圖片路徑"), m_pictureFolderEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    layout->addWidget(m_confirmButton, 0, Qt::AlignRight);

    // Tab moves through server, database, user and password, then to the button, then the picture
    // and file folders, and last to the kind box.
    setTabOrder(m_serverEdit, m_databaseEdit);
    setTabOrder(m_databaseEdit, m_userEdit);
    setTabOrder(m_userEdit, m_passwordEdit);
    setTabOrder(m_passwordEdit, m_confirmButton);
    setTabOrder(m_confirmButton, m_pictureFolderEdit);
    setTabOrder(m_pictureFolderEdit, m_fileFolderEdit);
    setTabOrder(m_fileFolderEdit, m_kindBox);

    connect(m_confirmButton, &QPushButton::clicked, this, [this] { confirm(); });
    // The file is read only after every edit exists, because loading fills them.
    loadLinkFile(reportReadError);
}

void DatabaseSettingsDialog::loadLinkFile(bool reportReadError)
{
    const quelt::Expected<quelt::LinkFields> read = Connections::readLinkFile();
    if (!read) {
        // With reportReadError false, a read failure passes silently.
        if (reportReadError)
            qui::showMessage(read.message());
        return; // the edits keep their design texts
    }
    const quelt::LinkFields &f = *read;
    // The stored kind, so that 確定 keeps a server link a server link; a kind
    // that is neither leaves the box empty for the user to choose.
    if (f.kind == QLatin1String("1")) {
        // Stored kind 1 is shown as SQL and 2 as Access, the same mapping confirm writes back.
        m_kindBox->setCurrentIndex(m_kindBox->findText(QStringLiteral("SQL")));
    } else if (f.kind == QLatin1String("2")) {
        m_kindBox->setCurrentIndex(m_kindBox->findText(QStringLiteral("Access")));
    } else {
        m_kindBox->setCurrentIndex(-1);
        m_kindBox->setEditText(QString());
    }
    m_serverEdit->setText(f.server);
    m_databaseEdit->setText(f.database);
    m_userEdit->setText(f.user);
    m_passwordEdit->setText(f.password);
    m_pictureFolderEdit->setText(f.picPath);
    m_fileFolderEdit->setText(f.mdbPath);
}

void DatabaseSettingsDialog::confirm()
{
    if (m_serverEdit->text().isEmpty()) {
        qui::showMessage(QStringLiteral("伺服器名稱或位址資料未輸入!請在做確認"));
        return;
    }
    if (m_databaseEdit->text().isEmpty()) {
        qui::showMessage(QStringLiteral("資料庫名稱資料未輸入!請在做確認"));
        return;
    }
    if (m_userEdit->text().isEmpty()) {
        qui::showMessage(QStringLiteral("資料庫使用者資料未輸入!請在做確認"));
        return;
    }
    // A kind text that is neither SQL nor Access leaves the global link_kind unchanged.
    const QString kind = m_kindBox->currentText();
    if (kind == QLatin1String("SQL"))
        link_kind = QStringLiteral("1");
    else if (kind == QLatin1String("Access"))
        link_kind = QStringLiteral("2");
    // The globals are set before the test, so they keep the typed values even when the test fails.
    link_server = m_serverEdit->text();
    link_database = m_databaseEdit->text();
    link_user = m_userEdit->text();
    link_password = m_passwordEdit->text();
    link_pic_path = m_pictureFolderEdit->text();
    link_mdb_path = m_fileFolderEdit->text();
    if (link_kind == QLatin1String("2"))
        link_password = QStringLiteral("harbinex");
    // An empty string means no string could be built from these values, and it is handled like a
    // failed open.
    const QString cs =
        quelt::buildConnectionString(link_kind, link_server, link_database, link_user, link_password, link_mdb_path);

    // Closed first so that no connection from an earlier attempt stays open; after a good test it
    // is closed again, since it only checks the link.
    m_test.close();
    if (cs.isEmpty() || !m_test.open(cs)) {
        qui::showMessage(QStringLiteral("資料庫連結錯誤請重新輸入"));
        return;
    }
    m_test.close();

    const quelt::LinkFields fields{link_kind,     link_server,   link_database, link_user,
                                   link_password, link_pic_path, link_mdb_path};
    // Written aside, for its owner only, and put in place whole: a failed
    // write keeps the old link.
    if (const quelt::Result written =
            quelt::writeLinkFile(QDir::current().filePath(QStringLiteral("link.txt")), fields);
        !written) {
        // The writer's own message follows the fixed text on a new line.
        qui::showMessage(QStringLiteral("無法寫入資料庫連結檔 link.txt!\n") + written.message());
        return;
    }
    // link_line takes the line form of the same fields just written.
    const QString line = quelt::linkLine(fields);
    link_line = line;
    m_saved = true;
    // accept ends the modal loop before endProgram runs; from then on saved() reports true.
    accept();
    if (endProgram)
        endProgram();
}

void DatabaseSettingsDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Vertical gradient from a lighter shade at the top to the base colour at the bottom, filling
    // the whole dialog.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, qui::bgr(0xF0CAA6).lighter(115));
    g.setColorAt(1, qui::bgr(0xF0CAA6));
    p.fillRect(rect(), g);
}
