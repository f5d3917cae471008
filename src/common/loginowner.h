#pragma once

// This login's company, user number and computer, bound to
// "comp = ? and account = ? and login_host = ?" of its scratch rows
// (ptemp, ptemp1). Never null: a null value would match no row and leave
// old rows behind.

#include <QVariantList>

#include "common/globals.h"
#include "common/linerules.h"

inline QVariantList loginOwnerValues()
{
    return {quelt::emptyText(main_comp), quelt::emptyText(main_user_no), quelt::emptyText(main_user_computer)};
}
