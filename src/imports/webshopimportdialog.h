#pragma once

// The web-shop order import ("Kalvori 匯入", Name "kalvori_stock"): the
// export file chosen with "瀏覽", the currency of all its orders and
// "拋轉", which writes the orders as documents of the kind the caller
// handed over in `main_stock_type` (webshopimport.h holds the rules). After
// it closes the caller shows the last order written.
//
//   if (auto number = WebShopImportDialog::importOrders(this, kind)) ...

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <optional>

#include "imports/webshopimport.h"

class WebShopImportDialog : public QDialog {
public:
    /// The kind comes from `main_stock_type`.
    explicit WebShopImportDialog(QWidget *owner = nullptr);

    /// Hands the kind over, shows the dialog modally and gives the number of
    /// the last order it wrote, or nothing when it wrote none.
    static std::optional<QString> importOrders(QWidget *owner, const QString &kind);

    /// The file choice ("TXT|*.txt"); empty when cancelled. Tests replace it.
    static std::function<QString(QWidget *parent)> chooseFile;

    QLineEdit *fileEdit() const { return m_fileEdit; }
    QPushButton *browseButton() const { return m_browseButton; }
    QComboBox *currencyBox() const { return m_currencyBox; }
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *leaveButton() const { return m_leaveButton; }
    QString kind() const { return m_kind; }
    /// The order written last since the dialog opened; empty when none.
    QString lastOrder() const { return m_context.lastOrder; }

    /// "瀏覽": the chosen file's full path into the file box.
    void browse();
    /// "拋轉": imports the file; the outcome also shown as a message.
    quelt::WebShopImportResult importFile();

private:
    QString m_kind;
    quelt::WebShopImportContext m_context;
    QLineEdit *m_fileEdit = nullptr;
    QPushButton *m_browseButton = nullptr;
    QComboBox *m_currencyBox = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_leaveButton = nullptr;
};
