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

} // namespace quelt
