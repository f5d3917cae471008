#pragma once

// What the asset labels read without a window: the assets the label
// browser lists. No widgets.

#include <QString>

#include "assets/assetrules.h"

namespace quelt::assets {

/// The label browser's search: the assets of `comp` whose number, name or
/// category contains the keyword (taken literally), in number order.
Statement labelAssetSearch(const QString &comp, const QString &keyword);
/// The assets of `comp` of category `category`, in number order.
Statement assetsOfCategory(const QString &comp, const QString &category);

} // namespace quelt::assets
