#pragma once

// What the two spreadsheet imports of the sale and purchase editors share
// (caption "EXCEL 匯入"): the kind copied from `main_stock_type` at
// creation, the file box with its "瀏覽", the grid of this login's scratch
// rows (key "EXCEL" in `report1`, written at once when a row is posted in
// the grid) and "離開". OrderImportDialog and ShippingImportDialog add their
// steps.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include "imports/sheetimport.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbgrid.h"

namespace qoffice {
struct Sheet;
}

class SpreadsheetImportDialog : public QDialog {
public:
    /// The file dialog of "瀏覽" (tests replace it): a chosen path or empty.
    static std::function<QString(QWidget *parent)> chooseFile;

    QString kind() const { return m_kind; }
    QLineEdit *fileEdit() const { return m_fileEdit; }
    QPushButton *browseFileButton() const { return m_browseFileButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    qui::DBGrid *grid() const { return m_grid; }
    qdb::Dataset &rows() { return m_rows; }

    void browseFile();

protected:
    explicit SpreadsheetImportDialog(QWidget *owner);

    /// A named button of the dialog that Enter does not press.
    QPushButton *newButton(const QString &caption, const QString &name);

    /// Reads the chosen file's sheet; false after a message when no file is
    /// chosen or the sheet cannot be read.
    bool readChosenSheet(qoffice::Sheet *sheet);
    /// Reopens the grid on this login's scratch rows, in sheet order.
    bool reloadRows();
    /// Shows a refusal in a box captioned "資料錯誤" with the error icon.
    static void refuse(const QString &text);
    /// "拋轉完畢!" captioned "資料完成".
    /// "拋轉完畢!" or what the run did, in one information box.
    static void reportDone(const QString &text = QStringLiteral("拋轉完畢!"));

    quelt::ScratchOwner m_owner;
    QString m_kind;
    QLineEdit *m_fileEdit = nullptr;
    QPushButton *m_browseFileButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    qui::DBGrid *m_grid = nullptr;
    qdb::Dataset m_rows;
};
