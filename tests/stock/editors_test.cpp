// The stock adjustment, the consignment editors and their returns in the shared editor
// suite (the transfer hides lines without movement and the count takes a
// new date while edited, so they test those behaviours in their own suites).

#include "support/editorsuite.h"

using qtest::EditorSuite;

QUELT_JOIN_EDITOR_SUITE(StockAdjustment, "storemg1");
QUELT_JOIN_EDITOR_SUITE(ConsignmentOut, "bstock");
QUELT_JOIN_EDITOR_SUITE(ConsignmentIn, "bstock_1");
QUELT_JOIN_EDITOR_SUITE(ConsignmentOutReturn, "bstock_2");
QUELT_JOIN_EDITOR_SUITE(ConsignmentInReturn, "bstock_2_1");
