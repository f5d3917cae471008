/*
 * Puts a ChartNode tree into a QTreeWidget, each item carrying its node's code under kCodeRole,
 * and reads items back by that code or by depth-first position. showChartTree clears the widget
 * first, so item pointers from the other functions last only until the next rebuild.
 */
#include "ledger/charttree.h"

#include <QTreeWidgetItemIterator>

namespace quelt {

namespace {

// The item's text is only for display; every lookup by code reads this role through codeOfItem.
constexpr int kCodeRole = Qt::UserRole;

// Children are created in node order, so QTreeWidgetItemIterator later visits them in the same
// pre-order as the ChartNode tree.
void addChildren(QTreeWidgetItem *item, const ChartNode &node)
{
    for (const ChartNode &child : node.children) {
        auto *childItem = new QTreeWidgetItem(item, {child.text});
        childItem->setData(0, kCodeRole, child.code);
        addChildren(childItem, child);
    }
}

} // namespace

QTreeWidgetItem *showChartTree(QTreeWidget &tree, const ChartNode &root, bool expandAll)
{
    tree.clear();
    auto *rootItem = new QTreeWidgetItem(&tree, {root.text});
    rootItem->setData(0, kCodeRole, root.code);
    addChildren(rootItem, root);
    if (expandAll)
        tree.expandAll();
    else
        rootItem->setExpanded(true);
    return rootItem;
}

QString codeOfItem(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kCodeRole).toString() : QString();
}

QTreeWidgetItem *findChartItem(QTreeWidget &tree, const QString &code)
{
    if (code.isEmpty())
        return nullptr;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (codeOfItem(*it) == code)
            return *it;
    return nullptr;
}

QTreeWidgetItem *chartItemAtPosition(QTreeWidget &tree, const QString &position)
{
    bool whole = false;
    // "3" and " 3 " pass, while "", "3a" and negatives give nullptr.
    const int wanted = position.trimmed().toInt(&whole);
    if (!whole || wanted < 0)
        return nullptr;
    int at = 0;
    // Counts every item, collapsed or not: for a root with A (holding A1) and B, position 0 is the
    // root, 1 is A, 2 is A1 and 3 is B.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++at)
        if (at == wanted)
            return *it;
    return nullptr;
}

void selectChartItem(QTreeWidget &tree, QTreeWidgetItem *item)
{
    // `item` must not be null, since its parent is read at once.
    for (QTreeWidgetItem *above = item->parent(); above; above = above->parent())
        above->setExpanded(true);
    tree.setCurrentItem(item);
}

} // namespace quelt
