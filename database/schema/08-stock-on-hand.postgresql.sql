-- The lines' lookup by company, product and warehouse on PostgreSQL. The
-- quantity stays out of the key, and each page keeps room, so that a change
-- of quantities (or of any column no index holds) is heap-only: the server
-- rewrites the line in its page and touches none of the table's indexes.
-- The on-hand sums read stock_balance; the reports read dates, kinds and
-- batches, which no such index covers. `quelt-mkdb --stock-balance` applies
-- this file again to an older database: an index with the quantity is
-- replaced, and pages written from then on keep the room.
set local client_min_messages = warning;
do $$
begin
  if exists (select 1 from pg_indexes where schemaname = current_schema() and indexname = 'stock_item_onhand'
             and indexdef like '%stock_num%') then
    drop index stock_item_onhand;
  end if;
end
$$;
create index if not exists stock_item_onhand on stock_item (comp, item_no, stock_store);
alter table stock_item set (fillfactor = 70);
-- The stock movement report lists lines by product, date, number, line and
-- row, a page at a time: this index serves that order.
create index if not exists stock_item_movement on stock_item (comp, item_no, stock_date, stock_no, stock_sn, qrowid);
