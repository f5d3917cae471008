#pragma once

// Batch price setting ("產品價格設定", program code B06): a range of the
// company's products (number range, main and sub-category, brand) loaded
// into an editable grid, where prices are typed or derived from each
// product's list price by percentages ("快速設定"), or the list prices
// themselves scaled ("訂價調整"). Every change waits in memory until "存檔"
// writes all of them in one transaction; "取消" restores every row as
// loaded. The list exports to a spreadsheet.

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/result.h"
#include "platform/db/dataset.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

#include <array>

class PriceSettingWindow : public RecordWindow {
public:
    explicit PriceSettingWindow(QWidget *owner = nullptr);

    qdb::Dataset &products() { return m_products; }
    qui::DBGrid *grid() const { return m_list->grid(); }

    // --- choosing the range
    QLineEdit *firstNumberEdit() const { return m_firstEdit; }
    QLineEdit *lastNumberEdit() const { return m_lastEdit; }
    QPushButton *browseFirstButton() const { return m_browseFirstButton; }
    QPushButton *browseLastButton() const { return m_browseLastButton; }
    QComboBox *categoryBox() const { return m_categoryBox; }
    QComboBox *subCategoryBox() const { return m_subCategoryBox; }
    QComboBox *brandBox() const { return m_brandBox; }
    QPushButton *loadButton() const { return m_loadButton; }

    // --- quick setting: percentages of the list price
    enum Percentage { LevelPrice1, LevelPrice2, LevelPrice3, LevelPrice4, SpecialPrice, Cost };
    QLineEdit *percentageEdit(Percentage p) const { return m_percentEdits.at(size_t(p)); }
    QComboBox *specialFlagBox() const { return m_specialFlagBox; }
    QPushButton *quickSetButton() const { return m_quickSetButton; }
    QLineEdit *listPricePercentageEdit() const { return m_listPricePercentEdit; }
    QPushButton *listPriceSetButton() const { return m_listPriceSetButton; }
    QPushButton *exportButton() const { return m_exportButton; }

    /// "載入產品" (also "重讀"): the products of the range; pending changes go.
    void load();
    /// "瀏覽": a picked product's number into the range ends.
    void browseFirst();
    void browseLast();
    /// "設定" of the quick-setting panel.
    void applyPercentages();
    /// "設定" of "訂價調整".
    void adjustListPrices();
    /// "轉 EXCEL": the first ten columns to 匯出檔案.xlsx in the output folder.
    void exportList();

    /// "存檔": every change in one transaction, refused when the list price
    /// of a product whose prices change is no longer the one loaded.
    void save() override;
    void reload() override { load(); }
    void updateActions() override;
    /// Leaving never asks: unsaved prices are dropped with the window.
    bool confirmLeave() override { return true; }

    /// Where the export is written.
    static QString exportPath();

private:
    void prepareFields();
    QString pickedNumber();
    void rememberPrices();
    quelt::Result listPricesAsShown(qdb::Connection &connection) const;

    qdb::Dataset m_products;
    QLabel *m_title;
    StripedGrid *m_list;
    QLineEdit *m_firstEdit, *m_lastEdit;
    QPushButton *m_browseFirstButton, *m_browseLastButton;
    QComboBox *m_categoryBox, *m_subCategoryBox, *m_brandBox;
    QPushButton *m_loadButton;
    std::array<QLineEdit *, 6> m_percentEdits{};
    QComboBox *m_specialFlagBox;
    QHash<QString, QVariantList> m_pricesAsRead; // kPriceFields by product number, as loaded
    QPushButton *m_quickSetButton;
    QLineEdit *m_listPricePercentEdit;
    QPushButton *m_listPriceSetButton;
    QPushButton *m_exportButton;
};
