#include "master/attachmentdialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/globals.h"
#include "master/namedbutton.h"
#include "master/picturefolders.h"
#include "master/rownumbers.h"
#include "platform/sys/desktop.h"
#include "platform/ui/messages.h"
#include "shell/connections.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AttachmentDialog, "recdoc");

std::function<QString(QWidget *, const QString &)> AttachmentDialog::chooseFile =
    [](QWidget *parent, const QString &folder) { return QFileDialog::getOpenFileName(parent, QString(), folder); };
std::function<bool(const QString &)> AttachmentDialog::openFile = [](const QString &path) {
    return qsys::shellOpen(path);
};

namespace {

/// Copies a file whole into `folder`, replacing one of the same name.
/// Failures are left silent: the row still names the file.
void copyInto(const QString &source, const QString &folder)
{
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return;
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    QFile::remove(target);
    QFile::copy(source, target);
}

} // namespace

AttachmentDialog::AttachmentDialog(QWidget *owner)
    : SearchDialog(owner), m_files(&Connections::instance()->main), m_stockType(main_stock_type), m_stockNo(main_stock_no)
{
    setObjectName(QStringLiteral("recdoc"));
    setWindowTitle(QStringLiteral("產品描述"));
    keywordEdit()->hide();
    searchButton()->hide();
    m_files.setName(QStringLiteral("files"));
    m_files.setCachedUpdates(true);

    m_addButton = quelt::namedButton(client(), QStringLiteral("新增"), QStringLiteral("addButton"),
                                     QStringLiteral("ALT+A "));
    m_deleteButton = quelt::namedButton(client(), QStringLiteral("刪除"), QStringLiteral("deleteButton"),
                                        QStringLiteral("ALT+D"));
    m_saveButton = quelt::namedButton(client(), QStringLiteral("存檔"), QStringLiteral("saveButton"),
                                      QStringLiteral("ALT+S"));
    m_selectButton = quelt::namedButton(client(), QStringLiteral("選取檔案"), QStringLiteral("selectButton"));
    m_openButton = quelt::namedButton(client(), QStringLiteral("開啟文檔"), QStringLiteral("openButton"),
                                      QStringLiteral("ALT+P"));
    m_frame = new StripedGrid(client());
    m_frame->setObjectName(QStringLiteral("fileFrame"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_addButton, m_deleteButton, m_saveButton, m_selectButton, m_openButton})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(client());
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addLayout(buttons);
    layout->addWidget(m_frame, 1);
    connect(m_addButton, &QPushButton::clicked, this, [this] { addFile(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteFile(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_selectButton, &QPushButton::clicked, this, [this] { selectFile(); });
    connect(m_openButton, &QPushButton::clicked, this, [this] { openDocument(); });

    // Every row belongs to the document the dialog was opened for.
    m_files.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("rec_type")).setAsString(m_stockType);
        ds.fieldByName(QStringLiteral("act_no")).setAsString(m_stockNo);
        main_stock_no.clear();
    };
    m_files.setSql(QStringLiteral("select * from rec_doc where act_no = ? and rec_type = ? and comp = ? order by sn"));
    m_files.setParams({m_stockNo, m_stockType, main_comp});
    if (!m_files.open())
        qui::showDataError(m_files.lastError());

    qui::DBGrid *grid = m_frame->grid();
    grid->setReadOnly(false);
    qui::GridColumn name(QStringLiteral("doc_name"), QStringLiteral("檔案名稱"), 240);
    name.button = true;
    grid->setColumns({name, {QStringLiteral("doc_memo"), QStringLiteral("說明"), 320}});
    grid->setDataset(&m_files);
    grid->onEditButtonClick = [this](int) { selectFile(); };
}

void AttachmentDialog::addFile()
{
    if (!m_files.isActive())
        return;
    if (m_files.isEditing() && !m_files.post())
        return;
    m_files.append();
}

void AttachmentDialog::deleteFile()
{
    if (m_files.isActive() && !m_files.isEmpty())
        m_files.remove();
}

void AttachmentDialog::selectFile()
{
    if (!m_files.isActive())
        return;
    const QString folder = quelt::documentsFolder();
    const QString chosen = chooseFile ? chooseFile(this, folder) : QString();
    if (chosen.isEmpty())
        return;   // cancelled: nothing changes
    if (m_files.isEmpty())
        m_files.append();
    else if (!m_files.isEditing())
        m_files.edit();
    m_files.fieldByName(QStringLiteral("doc_name")).setValue(QFileInfo(chosen).fileName());
    copyInto(chosen, folder);
}

void AttachmentDialog::openDocument()
{
    const QString name = m_files.isActive() ? m_files.fieldByName(QStringLiteral("doc_name")).asString() : QString();
    const QString path = quelt::documentsFolder() + name;
    if (name.isEmpty() || !QFileInfo(path).isFile()) {
        qui::messageBox(QStringLiteral("檔案不存在!"), QStringLiteral("開啟失敗"), QMessageBox::Critical);
        return;
    }
    if (openFile)
        openFile(path);
}

void AttachmentDialog::save()
{
    if (!m_files.isActive())
        return;
    if (m_files.isEditing() && !m_files.post())
        return;
    quelt::numberRowsAsInteger(m_files, QStringLiteral("sn"));
    if (!m_files.updateBatch())
        qui::showDataError(m_files.lastError());   // the rows stay as typed
}

void AttachmentDialog::leave()
{
    if (m_files.isActive() && m_files.isEditing()
        && qui::messageBox(QStringLiteral("尚未存檔確定要離開嗎?"), QStringLiteral("離開確認"), QMessageBox::Warning,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    QDialog::reject();
}

void AttachmentDialog::reject()
{
    leave();
}

void AttachmentDialog::editAttachments(QWidget *owner, const QString &stockType, const QString &stockNo)
{
    main_stock_type = stockType;
    main_stock_no = stockNo;
    AttachmentDialog dialog(owner);
    qui::execModal(dialog);
}
