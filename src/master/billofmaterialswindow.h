#pragma once

// Bills of materials ("物料結構", program code P00): the tree of a chosen
// product's components down to five levels, the components of any product
// of the tree edited in a grid (kept in memory until "存檔"), and the
// one-level cost roll-up into the product's manufacturing cost. A product
// never becomes a component of itself or of any product above it, so a
// bill cannot loop. A product window opened from here closes with it.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "common/result.h"
#include "master/ownedwindows.h"
#include "platform/db/dataset.h"
#include "platform/ui/dbcontrols.h"
#include "shell/recordwindow.h"
#include "shell/stripedgrid.h"

class BillOfMaterialsWindow final : public RecordWindow {
public:
    explicit BillOfMaterialsWindow(QWidget *owner = nullptr);

    /// The deepest level of components the tree shows.
    static constexpr int TreeDepth = 5;

    qdb::Dataset &product() { return m_product; }
    qdb::Dataset &components() { return m_components; }
    qui::DBGrid *componentGrid() const { return m_componentGrid->grid(); }
    QTreeWidget *tree() const { return m_tree; }
    QLineEdit *rootEdit() const { return m_rootEdit; }
    QPushButton *browseButton() const { return m_browseButton; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    QPushButton *addButton() const { return m_addButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QPushButton *rollUpButton() const { return m_rollUpButton; }
    QPushButton *openProductButton() const { return m_openProductButton; }
    QPushButton *stockButton() const { return m_stockButton; }

    /// Sets the tree's root product and builds the tree.
    void setRoot(const QString &number, const QString &name);
    /// "瀏覽": the root from the product search.
    void chooseRoot();
    /// "重新整理" (also "重讀" and after a save).
    void buildTree();
    /// A click on a tree node: its product and components.
    void selectNode(QTreeWidgetItem *node);
    /// "新增" of the components: rows for the products picked.
    void addComponents();
    /// "刪除" of the components.
    void deleteComponent();
    /// "計算": the components' quantity × cost into `item_mcost`, written at once.
    void rollUpCost();
    /// "調閱產品": the product window on the clicked product.
    void openProduct();
    /// "庫存查詢".
    void showStock();

    /// "存檔" of the components: written by key only while they are stored
    /// as the window read them; else refused, nothing written, and the
    /// product and its components shown as stored.
    void save() override;
    void cancelEdits() override;
    void reload() override { buildTree(); }
    void updateActions() override;

    /// The product number of a node's text "number(name)"; empty without "(".
    static QString numberOfNode(const QString &text);

private:
    void addChildren(QTreeWidgetItem *parent, const QString &number, int level);
    /// The product `number` as stored.
    void readProduct(const QString &number);
    void readComponents();
    /// Inside the save's or the roll-up's transaction: the components' lock
    /// (`item_bom`, company, number), which the product window's save takes
    /// too, the product still stored and its components still stored as the
    /// window read them (its own unsaved rows aside); else refused.
    quelt::Result holdComponentsAsShown(qdb::Connection &conn, const QString &number) const;
    QString clickedNumber() const;

    qdb::Dataset m_product;
    qdb::Dataset m_components;
    QLabel *m_title;
    QLineEdit *m_rootEdit;
    QLineEdit *m_rootNameEdit; // hidden
    QPushButton *m_browseButton, *m_refreshButton;
    QTreeWidget *m_tree;
    QWidget *m_productPanel;
    QPushButton *m_stockButton, *m_openProductButton, *m_rollUpButton;
    QTabWidget *m_pages;
    StripedGrid *m_componentGrid;
    QPushButton *m_addButton, *m_deleteButton;
    quelt::OwnedWindows m_owned;
};
