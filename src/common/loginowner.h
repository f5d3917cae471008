#pragma once

// This login's company, user number and computer, bound to
// "comp = ? and account = ? and login_host = ?" (or "user_no" in trantmp)
// of the scratch rows every login keeps apart in shared tables (ptemp,
// ptemp1, report1, trantmp). Never null: a null value would match no row
// and leave old rows behind.

#include <QVariantList>

#include "common/globals.h"
#include "common/linerules.h"

namespace quelt {

inline QVariantList loginOwnerValues()
{
    return {emptyText(main_comp), emptyText(main_user_no), emptyText(main_user_computer)};
}

} // namespace quelt
