// The sale and purchase editors join the shared editor suite.

#include "support/editorsuite.h"

using qtest::EditorSuite;

QUELT_JOIN_EDITOR_SUITE(Sale, "stock");
QUELT_JOIN_EDITOR_SUITE(SaleReturn, "stock_2");
QUELT_JOIN_EDITOR_SUITE(Purchase, "stock_3");
QUELT_JOIN_EDITOR_SUITE(PurchaseReturn, "stock_4");
QUELT_JOIN_EDITOR_SUITE(NewGoodsReceipt, "stock_5");
