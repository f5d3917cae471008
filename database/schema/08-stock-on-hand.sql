-- Stock on hand is summed, never stored: this index holds every column the
-- sums read (one product, one product in one warehouse, all products by
-- product), so they are answered from the index however long the history.
create index stock_item_onhand on stock_item (comp, item_no, stock_store, stock_num);
