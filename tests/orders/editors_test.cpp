// The order editors join the shared editor suite.

#include "support/editorsuite.h"

using qtest::EditorSuite;

QUELT_JOIN_EDITOR_SUITE(Quotation, "order");
QUELT_JOIN_EDITOR_SUITE(CustomerOrder, "order_2");
QUELT_JOIN_EDITOR_SUITE(PurchaseOrder, "order_3");
QUELT_JOIN_EDITOR_SUITE(Inquiry, "order_4");
QUELT_JOIN_EDITOR_SUITE(Proposal, "order_5");
