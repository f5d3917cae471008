#pragma once

// Pieces the document editors share beyond their base window
// (documenteditorwindow.h): header values from pickers, the line grid's
// typing and Enter flow, the product pickers and lookups, document-wide
// repricing and a line's `stock_itembom` components. Saving and deleting
// are the document session's (documentsession.h).

#include <QString>
#include <QVariant>
#include <QVariantList>

#include "common/docdataset.h"
#include "common/dockind.h"
#include "common/linerules.h"
#include "common/notice.h"
#include "common/result.h"
#include "master/contactpicker.h"
#include "master/pickedrows.h"
#include "platform/db/dataset.h"

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QWidget;
struct Carrier;

namespace qui {
class DBEdit;
class DBGrid;
} // namespace qui

namespace quelt::editor {

/// Today as a document date ("yyyy/MM/dd").
QString today();

// ---------------------------------------------------------------- layout

/// A caption and a read-only edit of a header amount, added to `row` of `area`.
qui::DBEdit *addAmountEdit(QWidget *area, QHBoxLayout *row, qdb::Dataset &header, const char *caption,
                           const char *field, const char *name);

// ---------------------------------------------------------------- rows

/// Puts the current row of an open, non-empty dataset into editing.
bool putInEdit(qdb::Dataset &ds);

// ---------------------------------------------------------------- header

/// The party's fields into the header (in edit): names, telephones,
/// addresses, contact, tax number, invoice title, salesperson, price level,
/// its tax rate (an empty one leaves the rate empty: the company's applies)
/// and its tax kind when it has one; with `receiver`, its telephone and
/// contact also as the receiver's.
void writeParty(qdb::Dataset &header, const PickedParty &party, bool receiver);
/// A typed tax rate ("稅率"): an empty box leaves the rate empty.
bool typeTaxRate(qdb::Field &rate, const QString &text);
/// The remarks of the party's latest document of `kind` into the header.
void carryRemarks(qdb::Dataset &header, const DocKind &kind, const QString &party);
/// A contact picked in `mode` into the header's contact, invoice or
/// delivery fields.
void writeContact(qdb::Dataset &header, const PartyContact &contact, ContactPicker::Mode mode);
/// A carrier picked into the header's carrier fields.
void writeCarrier(qdb::Dataset &header, const Carrier &carrier);
/// The address wizard into the header's `field`; false when nothing was
/// composed and nothing changed.
bool composeAddress(QWidget *owner, qdb::Dataset &header, const QString &field);

// ---------------------------------------------------------------- questions

/// "尚未存檔確定要離開嗎?" when `unsaved` (caption "離開確認", No the default).
bool confirmLeave(bool unsaved);
/// "目前修改中, 要先存檔嗎?!": true when the user wants to save first.
bool wantsSaveFirst();
/// A notice of the line rules as a message box (nothing for none).
void showNotice(const Notice &notice);

// ---------------------------------------------------------------- lines

/// Text typed on a line: the product number through `enterProduct`; the
/// quantity, price, discount, allowance, amount, width and length through
/// `typeValue` with the column.
void routeLineTyping(qdb::Dataset &lines, const std::function<bool(const QString &typed)> &enterProduct,
                     const std::function<bool(const char *column, const QString &text)> &typeValue);

/// The grid column showing `field`; -1 when none.
int columnOf(const qui::DBGrid *grid, const char *field);
/// "顏色尺寸": shows or hides the colour and size columns together.
void toggleColourSizeColumns(qui::DBGrid *grid);
/// The colour and size columns' pick lists: the colours (`item_type1`) and
/// sizes (`item_type2`) of `itemNo` in the company; empty without a product.
void loadColourSizeLists(qui::DBGrid *grid, const QString &itemNo);
/// Enter in a line grid: posts the line, totals (`totals`) after quantity,
/// price, list price or discount, and steps to the next column; true when
/// that is the product name, where the next line starts.
bool stepLineGrid(qui::DBGrid *grid, qdb::Dataset &lines, const std::function<void()> &totals);

/// Appends a line and enters `itemNo` as if typed; a product that is gone
/// takes its new line with it.
bool addProductLine(qdb::Dataset &lines, const QString &itemNo);
/// How an editor takes the products chosen in the product browser.
struct ProductPicking {
    bool listOrder = false;           ///< in the browser's list order, else in click order
    bool skipProductsOnLines = false; ///< a product some line has already adds nothing
    bool stopAtRefused = false;       ///< a product refused ends the picking
};
/// "選擇產品": a line left without a name goes, then one new line per
/// product chosen in the product browser, with the name chosen.
void addPickedProducts(QWidget *owner, qdb::Dataset &lines, const ProductPicking &how = {});

/// The values of every line with its place, to change together and write back.
struct LineSnapshot {
    std::vector<LineValues> values;
    std::vector<qdb::Bookmark> marks;

    static LineSnapshot read(qdb::Dataset &lines);
    std::vector<LineValues *> pointers();
    /// Writes every line back (each posted).
    void write(qdb::Dataset &lines) const;
};

/// "產品圖片" of a product.
void showProductPicture(QWidget *owner, const QString &itemNo);
/// "多行描述" of the current line (nothing without one).
void editLineDescriptions(QWidget *owner, const qdb::Dataset &lines, const QString &itemNo);

// ---------------------------------------------------------------- components

/// The component rows of an editor, written by their own save: a new row
/// takes the document's number, `kind`, the company and the line's product.
void prepareComponentRows(qdb::Dataset &components, const QString &kind, std::function<QString()> number,
                          std::function<QString()> itemNo);
/// The component grid: product (with its picker button), name and quantity;
/// with `unitAndCost` also the unit (read-only) and the cost "成本", shown
/// only with the cost right `costRight`.
void prepareComponentGrid(qui::DBGrid *grid, qdb::Dataset &components, int nameWidth, int quantityWidth,
                          bool unitAndCost = false, bool costRight = false);
/// Selects the components of the line of `itemNo` in a document; false
/// when they cannot be read (shown).
bool openComponents(qdb::Dataset &components, const QString &number, const QString &kind, const QString &itemNo);
bool hasComponent(const qdb::Dataset &components, const QString &itemNo);
/// A row of a product's bill of materials (`item_bom`, one level deep).
struct BillComponent {
    QString itemNo; ///< `item_ano`
    QString name;   ///< the bill's `item_name`
    double quantity = 0;
    QString unit;               ///< `item_ps`
    std::optional<double> cost; ///< `item_cost`; none: the row gets no cost
};
/// Appends a component row; the unit and cost are written only with `unitAndCost`.
void appendComponent(qdb::Dataset &components, const BillComponent &component, bool unitAndCost = false);
/// The bill of `itemNo` with its quantities times `quantity`, leaving out
/// the product itself and the components `listed` already holds; none when
/// it cannot be read (shown).
std::optional<std::vector<BillComponent>> billComponents(const QString &itemNo, double quantity,
                                                         const std::function<bool(const QString &)> &listed);
/// "載入組合": the product's bill of materials (`item_bom`) as components,
/// quantities times the line's; the product itself and those listed
/// already are left out; with `unitAndCost` each brings its unit and its
/// cost through the price pattern. False when the bill cannot be read (shown).
bool appendBillComponents(qdb::Dataset &components, const QString &itemNo, double lineQuantity,
                          bool unitAndCost = false);
/// The component picker: products other than `itemNo` not yet listed, at
/// quantity 1 (with `unitAndCost` their unit too, no cost).
void appendPickedComponents(QWidget *owner, qdb::Dataset &components, const QString &itemNo, bool unitAndCost = false);
/// Rows without a product go, the others are numbered "01", "02", ...
/// under the document's number and the line's product (in memory).
bool numberComponents(qdb::Dataset &components, const QString &number, const QString &itemNo);
/// The components' own "存檔": numbered as above and written over the rows
/// they were read from, in one transaction under the document's lock of
/// `kind`; a document gone, or a list no longer stored as read, is refused
/// in the meanwhile words (refusedAsShownNoMore) and nothing is written. A
/// failure is shown.
Result writeComponents(qdb::Dataset &components, const DocKind &kind, const QString &number, const QString &itemNo);

} // namespace quelt::editor
