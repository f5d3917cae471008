/*
 * Shows a fixed-size dialog for the database link and fills its edits from the existing link file.
 * On confirm it checks the entries, tests the link on a scratch connection, writes link.txt in the
 * current folder and ends the program through a replaceable hook. The edits are copied into the
 * shared link_* globals before the test, so a failed test leaves those globals changed while
 * link.txt stays as it was. Tab order runs server, database, user, password, confirm, picture
 * path, file path, then kind.
 */
#include "shell/frmsetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QVBoxLayout>

#include "common/globals.h"
#include "common/linkfile.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/datamodule.h"

// Default end of the program after a save. A null hook means nothing more happens after accept.
std::function<void()> TfrmSetup::endProgram = [] { QCoreApplication::quit(); };

TfrmSetup::TfrmSetup(QWidget *owner, bool reportReadError) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("資料庫設定"));
    // Fixed border, system menu only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(420, 330);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("Access"), QStringLiteral("SQL")});
    // The box is editable, so currentText can be a typed kind other than the two listed;
    // btbtnCheckClick then leaves link_kind as it was.
    ComboBox1->setEditText(QStringLiteral("Access"));
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    Edit1 = edit("Edit1");
    Edit2 = edit("Edit2");
    Edit3 = edit("Edit3");
    Edit3->setText(QStringLiteral("sa"));
    Edit4 = edit("Edit4");
    Edit4->setEchoMode(QLineEdit::Password);
    Edit6 = edit("Edit6");
    Edit5 = edit("Edit5");
    btbtnCheck = new QPushButton(QStringLiteral("確定"), this);
    btbtnCheck->setObjectName(QStringLiteral("btbtnCheck"));
    btbtnCheck->setAutoDefault(false);

    auto *title = new QLabel(QStringLiteral("資料庫連結設定"), this);
    title->setFont(qui::mingFont(20));
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("資料庫類型"), ComboBox1);
    form->addRow(QStringLiteral("伺服器名稱或位址"), Edit1);
    form->addRow(QStringLiteral("資料庫名稱"), Edit2);
    form->addRow(QStringLiteral("資料庫使用者"), Edit3);
    form->addRow(QStringLiteral("密碼"), Edit4);
    form->addRow(QStringLiteral("資料庫檔案路徑"), Edit6);
    form->addRow(QStringLiteral("圖片路徑"), Edit5);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addLayout(form);
    layout->addWidget(btbtnCheck, 0, Qt::AlignRight);

    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, btbtnCheck);
    setTabOrder(btbtnCheck, Edit5);
    setTabOrder(Edit5, Edit6);
    setTabOrder(Edit6, ComboBox1);

    connect(btbtnCheck, &QPushButton::clicked, this, [this] { btbtnCheckClick(); });
    // Runs after every edit exists, since a readable link file overwrites their texts.
    FormCreate(reportReadError);
}

void TfrmSetup::FormCreate(bool reportReadError)
{
    quelt::LinkFields f;
    QString error;
    if (!TDataModule1::readLinkFile(f, &error)) {
        if (reportReadError)
            qui::showMessage(error);
        return;   // the edits keep their design texts
    }
    Edit1->setText(f.server);
    Edit2->setText(f.database);
    Edit3->setText(f.user);
    Edit4->setText(f.password);
    Edit5->setText(f.picPath);
    Edit6->setText(f.mdbPath);
}

void TfrmSetup::btbtnCheckClick()
{
    // The three checks stop at the first empty field, so only one message shows. Password and both
    // paths may be empty.
    if (Edit1->text().isEmpty()) {
        qui::showMessage(QStringLiteral("伺服器名稱或位址資料未輸入!請在做確認"));
        return;
    }
    if (Edit2->text().isEmpty()) {
        qui::showMessage(QStringLiteral("資料庫名稱資料未輸入!請在做確認"));
        return;
    }
    if (Edit3->text().isEmpty()) {
        qui::showMessage(QStringLiteral("資料庫使用者資料未輸入!請在做確認"));
        return;
    }
    const QString kind = ComboBox1->currentText();
    if (kind == QLatin1String("SQL"))
        link_kind = QStringLiteral("1");
    else if (kind == QLatin1String("Access"))
        link_kind = QStringLiteral("2");
    link_server = Edit1->text();
    link_database = Edit2->text();
    link_user = Edit3->text();
    link_password = Edit4->text();
    link_pic_path = Edit5->text();
    link_mdb_path = Edit6->text();
    // For the Access kind, the typed password is replaced by a fixed value before both the test
    // and the save.
    if (link_kind == QLatin1String("2"))
        link_password = QStringLiteral("harbinex");
    const QString cs = quelt::buildConnectionString(link_kind, link_server, link_database,
                                                    link_user, link_password, link_mdb_path);

    // An empty connection string counts as a failed link without any open attempt.
    cnnctnTest.close();
    if (cs.isEmpty() || !cnnctnTest.open(cs)) {
        qui::showMessage(QStringLiteral("資料庫連結錯誤請重新輸入"));
        return;
    }
    cnnctnTest.close();

    // Seven fields, each followed by a comma, in the order kind, server, database, user, password,
    // picture path, file path. The SQL kind gives a line starting with 1, a comma and then the
    // server.
    const QString line = link_kind + QLatin1Char(',') + link_server + QLatin1Char(',')
        + link_database + QLatin1Char(',') + link_user + QLatin1Char(',') + link_password
        + QLatin1Char(',') + link_pic_path + QLatin1Char(',') + link_mdb_path + QLatin1Char(',');
    // Written aside and put in place whole: a failed write keeps the old link.
    QSaveFile file(QDir::current().filePath(QStringLiteral("link.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(line.toUtf8() + "\r\n") < 0
        || !file.commit()) {
        qui::showMessage(QStringLiteral("無法寫入資料庫連結檔 link.txt!\n") + file.errorString());
        return;
    }
    // link_line and m_saved change only after the file is committed, so saved() stays false on any
    // failure.
    link_line = line;
    m_saved = true;
    // accept closes the dialog before the end hook runs, so a hook replaced in tests sees the
    // dialog already accepted.
    accept();
    if (endProgram)
        endProgram();
}

void TfrmSetup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Vertical gradient over the whole dialog, 15% lighter at the top than at the bottom.
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, qui::bgr(0xF0CAA6).lighter(115));
    g.setColorAt(1, qui::bgr(0xF0CAA6));
    p.fillRect(rect(), g);
}
