#pragma once

// Cashier settings ("出納設定", program code CH01): three reference lists on
// three pages, each with its own "新增", "刪除", "存檔" and "取消" above an
// editable grid: the drawee-bank directory by category (`not_bank`), the
// company's currencies (`cuery`) and the deposit types (`catlog` "B_type").
// The bank directory and the deposit types belong to no company. The record
// toolbar's editing buttons stay off.

#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

#include "platform/db/dataset.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

/// One page: a list written by its own buttons. A key typed twice is refused
/// with the page's message; rows left without a key go at save.
class CashierListPage final : public QWidget {
public:
    struct Setup {
        QString objectName;
        QString caption; // the label over the buttons
        QString sql;     // the list as read
        QVariantList params;
        std::vector<qui::GridColumn> columns;
        QString keyField;         // unique key typed into the grid
        QString duplicateMessage; // a key that exists
        std::function<bool(const QString &key)> keyExists;
        std::function<void(qdb::Dataset &)> startRow;
    };

    CashierListPage(Setup setup, QWidget *parent = nullptr);

    qdb::Dataset &rows() { return m_rows; }
    qui::DBGrid *grid() const { return m_list->grid(); }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *saveButton() const { return m_saveButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    /// Room above the grid (the bank directory's category tabs).
    void putAboveList(QWidget *widget);

    /// Reads the list again.
    void reload();
    void addRow();
    /// Asks "確定要刪除嗎?", then deletes the current row and writes it.
    void deleteRow();
    /// Posts, drops rows without a key, writes and reads again.
    void save();
    void cancel();
    /// "新增" while browsing; "刪除" while browsing a list with rows; "存檔"
    /// and "取消" while a row is edited or changes wait.
    void updateButtons();

private:
    Setup m_setup;
    qdb::Dataset m_rows;
    StripedGrid *m_list;
    QPushButton *m_addButton, *m_deleteButton, *m_saveButton, *m_cancelButton;
    qdb::Subscription m_watch;
};

class CashierSettingsWindow final : public RecordWindow {
public:
    explicit CashierSettingsWindow(QWidget *owner = nullptr);

    /// The six categories of the bank directory, in tab order.
    static const QStringList &bankCategories();

    QTabWidget *pages() const { return m_pages; }
    CashierListPage *bankPage() const { return m_bankPage; }
    CashierListPage *currencyPage() const { return m_currencyPage; }
    CashierListPage *depositTypePage() const { return m_depositTypePage; }
    QTabBar *categoryTabs() const { return m_categoryTabs; }

    /// Shows the banks of one category (a tab's caption).
    void showCategory(int index);

    void updateActions() override;
    bool hasUnsavedChanges() const override;
    void cancelEdits() override;

private:
    QTabWidget *m_pages;
    QTabBar *m_categoryTabs;
    CashierListPage *m_bankPage, *m_currencyPage, *m_depositTypePage;
};
