-- The lookups a line entry and the cost rule make, each answered from an
-- index in its own order however long the history:
-- the last price of a product for a party (newest document, its first line);
create index stock_item_lastprice on stock_item (comp, stock_ip, item_no, stock_type, stock_no desc, stock_sn);
-- a product's lines by kind and date (the latest purchase's cost when a
-- receipt is deleted under the last-price rule, the product's history).
create index stock_item_history on stock_item (comp, item_no, stock_type, stock_date, stock_no, stock_sn);
