/*
 * Builds the parts both import dialogs share and the steps they call: choosing a file, reading its
 * sheet and reopening the grid on the login's scratch rows. The owner and kind are fixed in the
 * constructor, so the grid and every later write use the login and main_stock_type of the moment
 * the dialog was made. Subclasses lay out the widgets made here, call readChosenSheet to get a
 * sheet, and call reloadRows after writing.
 */
#include "imports/spreadsheetimportdialog.h"

#include <QFileDialog>

#include "common/globals.h"
#include "platform/office/sheetreader.h"
#include "platform/ui/messages.h"
#include "platform/ui/style.h"
#include "shell/connections.h"

std::function<QString(QWidget *)> SpreadsheetImportDialog::chooseFile = [](QWidget *parent) {
    // Qt's file dialog leaves the working folder as it was.
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("excel (*.xls *.xlsx)"));
};

SpreadsheetImportDialog::SpreadsheetImportDialog(QWidget *owner)
    : QDialog(owner), m_owner(quelt::ScratchOwner::login()), m_kind(main_stock_type),
      m_rows(&Connections::instance()->main)
{
    setWindowTitle(QStringLiteral("EXCEL 匯入"));
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName(QStringLiteral("fileEdit"));
    qui::setReadOnlyLook(m_fileEdit); // filled by 瀏覽 only
    m_browseFileButton = newButton(QStringLiteral("瀏覽"), QStringLiteral("browseFileButton"));
    m_closeButton = newButton(QStringLiteral("離開"), QStringLiteral("closeButton"));
    m_grid = new qui::DBGrid(this);
    m_grid->setObjectName(QStringLiteral("rowsGrid"));
    m_rows.setName(QStringLiteral("report1"));
    m_grid->setDataset(&m_rows);
    connect(m_browseFileButton, &QPushButton::clicked, this, [this] { browseFile(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { reject(); });
}

QPushButton *SpreadsheetImportDialog::newButton(const QString &caption, const QString &name)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // Otherwise Enter anywhere in the dialog would press the first auto-default button.
    button->setAutoDefault(false);
    return button;
}

void SpreadsheetImportDialog::browseFile()
{
    const QString path = chooseFile(this);
    // A cancelled file dialog returns an empty path, which keeps the previous choice.
    if (!path.isEmpty())
        m_fileEdit->setText(path);
}

bool SpreadsheetImportDialog::readChosenSheet(qoffice::Sheet *sheet)
{
    if (m_fileEdit->text().isEmpty()) {
        refuse(QStringLiteral("請選擇轉入檔案!"));
        return false;
    }
    const quelt::Result read = quelt::readImportSheet(m_fileEdit->text(), sheet);
    if (!read) {
        refuse(read.message());
        return false;
    }
    return true;
}

bool SpreadsheetImportDialog::reloadRows()
{
    // A row still being edited in the grid is dropped, not posted, before the dataset closes.
    if (m_rows.isEditing())
        m_rows.cancel();
    m_rows.close();
    // The condition's four placeholders take owner.values(): the three owner values and the key.
    // Ordering by qrowid gives the rows in insertion order, which is sheet order.
    m_rows.setSql(QStringLiteral("select * from report1 where ") + quelt::scratchCondition()
                  + QStringLiteral(" order by qrowid"));
    m_rows.setParams(m_owner.values());
    // Without cached updates, a row posted in the grid is written to report1 at once.
    m_rows.setCachedUpdates(false);
    return qui::openOrReport(m_rows);
}

void SpreadsheetImportDialog::refuse(const QString &text)
{
    qui::messageBox(text, QStringLiteral("資料錯誤"), QMessageBox::Critical);
}

void SpreadsheetImportDialog::reportDone(const QString &text)
{
    qui::messageBox(text, QStringLiteral("資料完成"), QMessageBox::Information);
}
