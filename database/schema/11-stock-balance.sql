-- The running stock balance: the sum of stock_item.stock_num per company,
-- product and warehouse, kept by triggers on stock_item in the writing
-- transaction (12-stock-balance-triggers.*.sql, one file per engine), so
-- the cost rule and the stock checks read a handful of rows however long
-- the history. A line without company or product counts nowhere; a line
-- without warehouse counts under the empty one. `quelt-mkdb --stock-balance`
-- checks it against the lines and rebuilds it.
create table stock_balance (
  comp text default '' not null,
  item_no text default '' not null,
  stock_store text default '' not null,
  stock_num double precision default 0,
  primary key (comp, item_no, stock_store)
);
