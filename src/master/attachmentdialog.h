#pragma once

// The attached files of a document ("產品描述" dialog of the order editors,
// table `rec_doc`): each row names a file in the documents folder and says
// what it is. "選取檔案" (also the cell button of 檔案名稱) copies the chosen
// file into the documents folder and names it in the current row; "開啟文檔"
// opens the current row's file with the desktop; "存檔" numbers the rows
// 1, 2, 3, ... and writes them in one transaction; "離開" asks first while a
// row is being typed.

#include "master/rowlistdialog.h"

#include <functional>

class AttachmentDialog : public RowListDialog {
public:
    explicit AttachmentDialog(QWidget *owner = nullptr);

    /// Keeps the attachments of a document of kind `stockType`.
    static void editAttachments(QWidget *owner, const QString &stockType, const QString &stockNo);

    /// The file choice (a file dialog starting in `folder`); empty when
    /// cancelled. Tests replace it.
    static std::function<QString(QWidget *parent, const QString &folder)> chooseFile;
    /// Opens a file with the desktop's handler. Tests replace it.
    static std::function<bool(const QString &path)> openFile;

    qdb::Dataset &files() { return rows(); }
    qui::DBGrid *fileGrid() const { return rowGrid(); }
    QString documentNumber() const { return m_stockNo; }

    /// "選取檔案": copy a chosen file in and name it in the current row.
    void selectFile();
    /// "開啟文檔".
    void openDocument();

protected:
    void prepareRows() override;
    QStringList heldKey() const override;

private:
    QPushButton *m_selectButton, *m_openButton;
    QString m_stockType, m_stockNo;
};
