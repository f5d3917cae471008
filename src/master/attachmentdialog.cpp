/*
 * Registers and builds the "recdoc" dialog, which lists the rec_doc rows of one document. The
 * document is keyed by main_comp and by the stock type and number copied from globals at
 * construction. editAttachments sets those globals and then opens the dialog modally. "選取檔案" picks
 * a file through chooseFile, writes its bare name into doc_name and copies it into the documents
 * folder. "開啟文檔" passes that folder plus the name to openFile. Both hooks are static function
 * objects that can be replaced.
 */
#include "master/attachmentdialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "common/globals.h"
#include "master/namedbutton.h"
#include "master/picturefolders.h"
#include "master/rownumbers.h"
#include "platform/sys/desktop.h"
#include "platform/ui/messages.h"
#include "shell/windowregistry.h"

QUELT_REGISTER_WINDOW(AttachmentDialog, "recdoc");

// If either hook is set empty, selectFile treats it as a cancelled pick and openDocument opens
// nothing.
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
    // An empty path or one that is not a regular file is skipped. The canonical comparison stops a
    // file already in the folder from being removed and copied onto itself.
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return;
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(target);
    QFile::copy(source, target);
}

} // namespace

AttachmentDialog::AttachmentDialog(QWidget *owner)
    : RowListDialog(owner, QStringLiteral("files"), QStringLiteral("fileFrame")), m_stockType(main_stock_type),
      m_stockNo(main_stock_no)
{
    setObjectName(QStringLiteral("recdoc"));
    setWindowTitle(QStringLiteral("產品描述"));
    m_selectButton = quelt::namedButton(client(), QStringLiteral("選取檔案"), QStringLiteral("selectButton"));
    m_openButton =
        quelt::namedButton(client(), QStringLiteral("開啟文檔"), QStringLiteral("openButton"), QStringLiteral("ALT+P"));
    addOwnButton(m_selectButton);
    addOwnButton(m_openButton);
    connect(m_selectButton, &QPushButton::clicked, this, [this] { selectFile(); });
    connect(m_openButton, &QPushButton::clicked, this, [this] { openDocument(); });

    // Every row belongs to the document the dialog was opened for.
    qdb::Dataset &files = rows();
    files.onNewRecord = [this](qdb::Dataset &ds) {
        ds.fieldByName(QStringLiteral("comp")).setAsString(main_comp);
        ds.fieldByName(QStringLiteral("rec_type")).setAsString(m_stockType);
        ds.fieldByName(QStringLiteral("act_no")).setAsString(m_stockNo);
        // Only the global is cleared; m_stockNo keeps the key for later new rows.
        main_stock_no.clear();
    };
    // The parameter order (act_no, rec_type, comp) follows the placeholders.
    files.setSql(QStringLiteral("select * from rec_doc where act_no = ? and rec_type = ? and comp = ? order by sn"));
    files.setParams({m_stockNo, m_stockType, main_comp});
    if (!files.open())
        qui::showDataError(files.lastError());

    qui::DBGrid *grid = rowGrid();
    qui::GridColumn name(QStringLiteral("doc_name"), QStringLiteral("檔案名稱"), 240);
    name.button = true;
    grid->setColumns({name, {QStringLiteral("doc_memo"), QStringLiteral("說明"), 320}});
    grid->setDataset(&files);
    grid->onEditButtonClick = [this](int) { selectFile(); };
}

void AttachmentDialog::selectFile()
{
    // A dataset that failed to open makes selection do nothing.
    if (!files().isActive())
        return;
    const QString folder = quelt::documentsFolder();
    const QString chosen = chooseFile ? chooseFile(this, folder) : QString();
    if (chosen.isEmpty())
        return; // cancelled: nothing changes
    // On an empty list a new row is appended, and onNewRecord fills in its keys; otherwise the
    // current row is edited. Nothing is posted here.
    if (files().isEmpty())
        files().append();
    else if (!files().isEditing())
        files().edit();
    // Only the file name is stored; openDocument rebuilds the path from the documents folder.
    files().fieldByName(QStringLiteral("doc_name")).setValue(QFileInfo(chosen).fileName());
    copyInto(chosen, folder);
}

void AttachmentDialog::openDocument()
{
    const QString name = files().isActive() ? files().fieldByName(QStringLiteral("doc_name")).asString() : QString();
    // The folder and the name are joined with no separator added between them.
    const QString path = quelt::documentsFolder() + name;
    if (name.isEmpty() || !QFileInfo(path).isFile()) {
        qui::messageBox(QStringLiteral("檔案不存在!"), QStringLiteral("開啟失敗"), QMessageBox::Critical);
        return;
    }
    // The result of openFile is ignored.
    if (openFile)
        openFile(path);
}

void AttachmentDialog::prepareRows()
{
    // sn is also the column the row query orders by.
    quelt::numberRowsAsInteger(rows(), QStringLiteral("sn"));
}

QStringList AttachmentDialog::heldKey() const
{
    // The table name followed by the same three values the row query filters on.
    return {QStringLiteral("rec_doc"), main_comp, m_stockType, m_stockNo};
}

void AttachmentDialog::editAttachments(QWidget *owner, const QString &stockType, const QString &stockNo)
{
    main_stock_type = stockType;
    main_stock_no = stockNo;
    AttachmentDialog dialog(owner);
    qui::execModal(dialog);
}
