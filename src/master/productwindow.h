#pragma once

// Products ("產品資料輸入", program code B02): the company's `item` rows with
// their seven detail lists (colours, sizes, bins and safety stock,
// description lines, supplier quotes, custom fields, unit conversions) and
// their components. The product and every list are edited in memory and
// written together by "存檔" in one transaction; a refused save writes
// nothing and keeps everything typed. Moving to another product drops the
// lists' unsaved rows. A product named on any document line is never
// deleted.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "common/result.h"
#include "master/ownedwindows.h"
#include "platform/db/dataset.h"
#include "platform/ui/calendar.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/mask.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

#include <array>
#include <functional>
#include <memory>

class ProductWindow final : public RecordWindow {
public:
    explicit ProductWindow(QWidget *owner = nullptr);
    ~ProductWindow() override;

    // --- the product list and the code lists it uses
    qdb::Dataset &products() { return m_products; }
    qdb::Dataset &units() { return m_units; }

    // --- the detail lists of the current product
    qdb::Dataset &colours() { return m_colours; }
    qdb::Dataset &sizes() { return m_sizes; }
    qdb::Dataset &bins() { return m_bins; }
    qdb::Dataset &descriptions() { return m_descriptions; }
    qdb::Dataset &quotes() { return m_quotes; }
    qdb::Dataset &customFields() { return m_customFields; }
    qdb::Dataset &conversions() { return m_conversions; }
    qdb::Dataset &components() { return m_components; }

    // --- controls tests and later pages reach
    QTabWidget *pages() const { return m_pages; }
    qui::DBEdit *numberEdit() const { return m_numberEdit; }
    qui::DBLookupComboBox *unitBox() const { return m_unitBox; }
    qui::DBEdit *nameEdit() const { return m_nameEdit; }
    qui::DBEdit *listPriceEdit() const { return m_listPriceEdit; }
    qui::DBEdit *costEdit() const { return m_costEdit; }
    QLabel *costLabel() const { return m_costLabel; }
    qui::DBGrid *productGrid() const { return m_productGrid->grid(); }
    qui::DBGrid *categoryGrid() const { return m_categoryGrid->grid(); }
    QComboBox *subCategoryFilter() const { return m_subCategoryFilter; }
    QComboBox *brandFilter() const { return m_brandFilter; }

    enum class DetailList { Colours, Sizes, Bins, Descriptions, Quotes, CustomFields, Conversions, Components };
    QPushButton *addRowButton(DetailList list) const { return m_addButtons.at(size_t(list)); }
    QPushButton *deleteRowButton(DetailList list) const { return m_deleteButtons.at(size_t(list)); }
    QPushButton *loadFieldsButton() const { return m_loadFieldsButton; }
    QPushButton *advancedSearchButton() const { return m_advancedSearchButton; }

    // --- toolbar actions
    void search(const QString &text) override;
    void addRecord() override;
    void deleteRecord() override;
    void save() override;
    void cancelEdits() override;
    void print() override;
    void previousRecord() override;
    void nextRecord() override;
    void reload() override;
    void updateActions() override;

    // --- narrowing the list
    void listCategory(const QString &category);
    void listSubCategory(const QString &subCategory);
    void listBrand(const QString &brand);
    void sortByTitle(int column);
    /// "進階搜尋": the custom-field search, then its product within the list.
    void advancedSearch();

    /// Re-reads the detail lists for the current product (their unsaved rows
    /// are dropped) and shows it as the current one.
    void showProduct();

    // --- the detail lists' buttons
    void addRow(DetailList list);
    void deleteRow(DetailList list);
    /// "新增" of the supplier quotes: a quote row for a picked supplier.
    void addQuote();
    /// "載入欄位": a row for every custom-field name the company uses that
    /// this product lacks.
    void loadCustomFields();
    /// "新增" of the components: rows for the products picked.
    void addComponents();
    /// "庫存查詢": the stock lookup of this product.
    void showStock();

    // --- pictures (productwindowtools.cpp)
    static constexpr int PictureCount = 5;
    static constexpr int PictureFrame = 220;
    struct PictureSlot {
        QFrame *panel = nullptr;
        QLabel *caption = nullptr; // "無法顯示圖片" when there is no picture
        QLabel *picture = nullptr;
        qui::DBEdit *nameEdit = nullptr;
        QPushButton *browseButton = nullptr;
    };
    const PictureSlot &pictureSlot(int index) const { return m_pictures.at(size_t(index)); }
    /// Shows the current product's five pictures, each fitted in its frame.
    void showPictures();
    /// "瀏覽" beside picture `index` (0 to 4).
    void choosePicture(int index);
    /// The file choices (a dialog starting in `folder` with `filter`); empty
    /// when cancelled. Tests replace it.
    static std::function<QString(QWidget *parent, const QString &folder, const QString &filter)> chooseFile;

    // --- number, web page, export, copies (productwindowtools.cpp)
    QPushButton *checkDigitButton() const { return m_checkDigitButton; }
    /// "產生條碼檢查碼": the typed twelve digits get their EAN-13 check digit.
    void appendCheckDigit();
    qui::DBMemo *webMemo() const { return m_webMemo; }
    /// "載入": a file's text into the web page text.
    void loadWebPage();
    /// "預覽": the web page text written to web.htm in the output folder and opened.
    void previewWebPage();
    static QString webPreviewPath();
    QPushButton *exportButton() const { return m_exportButton; }
    /// "匯出 EXCEL": the list's first eleven columns to 產品資料.xlsx in the output folder.
    void exportList();
    static QString exportPath();
    QPushButton *copyButton() const { return m_copyButton; }
    QFrame *copyPanel() const { return m_copyPanel; }
    QLineEdit *copyFromEdit() const { return m_copyFromEdit; }
    QLineEdit *copyToEdit() const { return m_copyToEdit; }
    QComboBox *copyCompanyBox() const { return m_copyCompanyBox; }
    QLineEdit *copyRangeFirstEdit() const { return m_copyRangeFirstEdit; }
    QLineEdit *copyRangeLastEdit() const { return m_copyRangeLastEdit; }
    QPushButton *copyOneButton() const { return m_copyOneButton; }
    QPushButton *copyManyButton() const { return m_copyManyButton; }
    /// "拷貝": the copy panel with the other companies and this product.
    void showCopyPanel();
    /// "單筆拷貝" within the company.
    void copyOne();
    /// "多筆拷貝" from the chosen company.
    void copyMany();

    // --- the product's document lines and consignments (productwindowhistory.cpp)
    qdb::Dataset &lines() { return m_lines; }
    qdb::Dataset &tracking() { return m_tracking; }
    qui::MaskEdit *linesFromEdit() const { return m_linesFromEdit; }
    qui::MaskEdit *linesToEdit() const { return m_linesToEdit; }
    QComboBox *lineFamilyBox() const { return m_lineFamilyBox; }
    QPushButton *listLinesButton() const { return m_listLinesButton; }
    QPushButton *openDocumentButton() const { return m_openDocumentButton; }
    qui::DBGrid *linesGrid() const { return m_linesGrid->grid(); }
    QComboBox *trackingKindBox() const { return m_trackingKindBox; }
    QPushButton *trackButton() const { return m_trackButton; }
    qui::DBGrid *trackingGrid() const { return m_trackingGrid->grid(); }
    /// The calendar of the lines' period, shown for the from-date or the to-date.
    void showLinesCalendar(bool forFromDate);
    /// A day chosen in that calendar.
    void chooseLinesDate(const QDate &date);
    qui::MonthCalendar *linesCalendar() const { return m_linesCalendar; }
    /// "查詢" of "交易查詢".
    void listLines();
    /// "調閱單據": the document of the current line in its editor.
    void openDocument();
    /// "查詢" of "貨品追蹤".
    void trackConsignments();
    /// Both lists closed (another product, another page).
    void closeHistory(bool transactionsOnly = false);

private:
    void buildBasicPage(QWidget *page);
    void buildToolControls();
    QWidget *makePictureSlot(QWidget *parent, int index);
    void buildPicturesPage(QWidget *page);
    void buildWebPage(QWidget *page, QLayout *into);
    void buildCopyPanel();
    void buildTransactionsPage(QWidget *page);
    void buildTrackingPage(QWidget *page);
    void buildDetailPages();
    void prepareProductFields();
    void prepareDetailRules();
    void fillPickLists();
    /// The code lists of the boxes, filters and pick lists, read at opening,
    /// by "重讀" and after the code-list window saved.
    void readCodeLists();
    void openProducts(const QString &sql, const QVariantList &params);
    bool locateProduct(const QString &number);
    QString currentNumber() const;
    void readDetailLists(const QString &number);
    void setNumberEditable(bool editable);
    /// Refuses with one message ("資料錯誤", error icon).
    void refuse(const QString &text, QWidget *focus = nullptr);
    /// Every detail list, in the order they are written.
    std::vector<qdb::Dataset *> detailListsInWriteOrder();
    bool anyDetailEditing() const;
    /// The product's number and company on every detail row (a new product's
    /// rows may have been typed before its number).
    void stampDetailRows(const QString &number);
    /// Inside the save's transaction: the stored product held and its
    /// lists, the components with them, still stored as the window read
    /// them; else refused.
    quelt::Result holdShownLists(const QString &number) const;

    qdb::Dataset m_products;
    qdb::Dataset m_categories;
    qdb::Dataset m_subCategories;
    qdb::Dataset m_brands;
    qdb::Dataset m_units;

    qdb::Dataset m_colours;
    qdb::Dataset m_sizes;
    qdb::Dataset m_bins;
    qdb::Dataset m_descriptions;
    qdb::Dataset m_quotes;
    qdb::Dataset m_customFields;
    qdb::Dataset m_conversions;
    qdb::Dataset m_components;

    QStringList m_warehouseNames, m_colourNames, m_sizeNames, m_unitNames, m_currencyNames, m_fieldNames;
    QString m_homeCurrency; // a new supplier quote's currency

    QLabel *m_title = nullptr;
    QTabWidget *m_pages = nullptr;
    StripedGrid *m_categoryGrid = nullptr;
    StripedGrid *m_productGrid = nullptr;
    QComboBox *m_subCategoryFilter = nullptr;
    QComboBox *m_brandFilter = nullptr;

    qui::DBEdit *m_numberEdit = nullptr;
    qui::DBEdit *m_nameEdit = nullptr;
    qui::DBLookupComboBox *m_unitBox = nullptr;
    qui::DBComboBox *m_onSaleBox = nullptr;
    qui::DBEdit *m_dateEdit = nullptr;
    QToolButton *m_calendarButton = nullptr;
    qui::MonthCalendar *m_calendar = nullptr;
    qui::DBEdit *m_listPriceEdit = nullptr;
    qui::DBEdit *m_costEdit = nullptr;
    QLabel *m_costLabel = nullptr;
    std::array<qui::DBEdit *, 4> m_levelPriceEdits{};
    qui::DBEdit *m_specialPriceEdit = nullptr;
    qui::DBComboBox *m_specialInForceBox = nullptr;
    qui::DBLookupComboBox *m_categoryBox = nullptr;
    qui::DBLookupComboBox *m_subCategoryBox = nullptr;
    qui::DBLookupComboBox *m_brandBox = nullptr;
    qui::DBMemo *m_remarksMemo = nullptr;
    QPushButton *m_stockButton = nullptr;

    std::array<StripedGrid *, 8> m_detailGrids{};
    std::array<QPushButton *, 8> m_addButtons{};
    std::array<QPushButton *, 8> m_deleteButtons{};
    QPushButton *m_loadFieldsButton = nullptr;
    QPushButton *m_advancedSearchButton = nullptr;

    std::array<PictureSlot, PictureCount> m_pictures{};
    QPushButton *m_checkDigitButton = nullptr;
    qui::DBMemo *m_webMemo = nullptr;
    QPushButton *m_webLoadButton = nullptr, *m_webPreviewButton = nullptr;
    QPushButton *m_exportButton = nullptr, *m_copyButton = nullptr;
    QFrame *m_copyPanel = nullptr;
    QLineEdit *m_copyFromEdit = nullptr, *m_copyToEdit = nullptr;
    QComboBox *m_copyCompanyBox = nullptr;
    QLineEdit *m_copyRangeFirstEdit = nullptr, *m_copyRangeLastEdit = nullptr;
    QPushButton *m_copyOneButton = nullptr, *m_copyManyButton = nullptr, *m_copyLeaveButton = nullptr;

    qdb::Dataset m_lines;
    qdb::Dataset m_tracking;
    qui::MaskEdit *m_linesFromEdit = nullptr, *m_linesToEdit = nullptr;
    QToolButton *m_linesFromButton = nullptr, *m_linesToButton = nullptr;
    qui::MonthCalendar *m_linesCalendar = nullptr;
    bool m_calendarForFromDate = false;
    QComboBox *m_lineFamilyBox = nullptr;
    QPushButton *m_listLinesButton = nullptr, *m_openDocumentButton = nullptr;
    StripedGrid *m_linesGrid = nullptr;
    QComboBox *m_trackingKindBox = nullptr;
    QPushButton *m_trackButton = nullptr;
    StripedGrid *m_trackingGrid = nullptr;
    quelt::OwnedWindows m_ownedEditors; // consignment-in editors opened from the lines

    QDate m_creationDate;      // the date a new product is given
    bool m_newProduct = false; // the current row is a product not yet written
    int m_conversionRowBefore = 0;
    bool m_canAdd = false, m_canSave = false, m_canDelete = false, m_canPrint = false, m_seesCost = false;
};
