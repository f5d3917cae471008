#pragma once

// The master records whose delete counts the documents that name them, as
// the two-clerk tests of those deletes take them in turn: product P1, party
// C1, warehouse 分倉, each with its delete's guard and the counts of its own
// row and of the rows that name it.

namespace qtest {

/// The record deleted; None: a document naming none of them.
enum class MasterRecord { None, Product, Party, Warehouse };

struct MasterDeleteCase {
    const char *name;
    MasterRecord record;
    const char *refusal;   // the delete's guard
    const char *stored;    // counts the record's row
    const char *referrers; // counts the rows that name it
};

inline constexpr MasterDeleteCase kMasterDeleteCases[] = {
    {"product", MasterRecord::Product, "已有單據不可刪除!", "select count(*) from item where item_no = 'P1'",
     "select count(*) from stock_item where item_no = 'P1'"},
    {"party", MasterRecord::Party, "已有交易不可刪除!", "select count(*) from custom where cus_no = 'C1'",
     "select count(*) from stock_m where stock_ip = 'C1'"},
    {"warehouse", MasterRecord::Warehouse, "已有單據不可刪除!", "select count(*) from store where store_no = '分倉'",
     "select count(*) from stock_m where stock_store = '分倉'"},
};

} // namespace qtest
