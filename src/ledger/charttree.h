#pragma once

// The chart's trees on screen: a ChartNode tree put into a QTreeWidget, each
// item holding its code, and an item found again by its code.

#include <QTreeWidget>

#include "ledger/chartrules.h"

namespace quelt {

/// Replaces the widget's items by `root` and its nodes; the root item is
/// expanded, the rest as `expandAll` says. The root item is returned.
QTreeWidgetItem *showChartTree(QTreeWidget &tree, const ChartNode &root, bool expandAll);
/// The code an item stands for (empty for the root).
QString codeOfItem(const QTreeWidgetItem *item);
/// The first item whose code is `code`; nullptr when there is none.
QTreeWidgetItem *findChartItem(QTreeWidget &tree, const QString &code);
/// The item at a stored tree position: items counted depth-first from the
/// root (0). Nothing when `position` is no whole number or lies outside.
QTreeWidgetItem *chartItemAtPosition(QTreeWidget &tree, const QString &position);
/// Makes `item` current with every node above it expanded.
void selectChartItem(QTreeWidget &tree, QTreeWidgetItem *item);

} // namespace quelt
