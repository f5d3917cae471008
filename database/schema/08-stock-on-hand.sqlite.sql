-- Stock on hand is summed, never stored: this index holds every column the
-- sums read (one product, one product in one warehouse, all products by
-- product), so they are answered from the index however long the history.
-- It also serves every other lookup by company, product and warehouse: a
-- second index on those three columns alone would only cost each line write.
-- (08-stock-on-hand.postgresql.sql keeps the quantity out of it there.)
-- `quelt-mkdb --stock-balance` applies this file again to an older database.
create index if not exists stock_item_onhand on stock_item (comp, item_no, stock_store, stock_num);
-- The stock movement report lists lines by product, date, number, line and
-- row, a page at a time: this index serves that order.
create index if not exists stock_item_movement on stock_item (comp, item_no, stock_date, stock_no, stock_sn, qrowid);
