-- The triggers keeping stock_balance on PostgreSQL (the same rules as
-- 12-stock-balance-triggers.sqlite.sql), once per statement: the lines a
-- statement inserted, deleted or changed are summed per company, product
-- and warehouse, and each balance row is written once, in key order, so a
-- bulk update of many lines costs one upsert rather than two per line.
-- `quelt-mkdb --stock-balance` applies this file again to a database made
-- before, replacing the row triggers it had.
set local client_min_messages = warning;
drop trigger if exists stock_item_balance_insert on stock_item;
drop trigger if exists stock_item_balance_delete on stock_item;
drop trigger if exists stock_item_balance_update on stock_item;
drop function if exists stock_item_balance();
drop function if exists stock_balance_move(text, text, text, double precision);

create function stock_item_balance() returns trigger language plpgsql as $$
begin
  -- removed and added are the transition tables each trigger names.
  if tg_op = 'INSERT' then
    insert into stock_balance (comp, item_no, stock_store, stock_num)
    select comp, item_no, coalesce(stock_store, ''), sum(stock_num) from added
    where comp is not null and item_no is not null
    group by 1, 2, 3 having coalesce(sum(stock_num), 0) <> 0 order by 1, 2, 3
    on conflict (comp, item_no, stock_store) do update set stock_num = stock_balance.stock_num + excluded.stock_num;
  elsif tg_op = 'DELETE' then
    insert into stock_balance (comp, item_no, stock_store, stock_num)
    select comp, item_no, coalesce(stock_store, ''), -sum(stock_num) from removed
    where comp is not null and item_no is not null
    group by 1, 2, 3 having coalesce(sum(stock_num), 0) <> 0 order by 1, 2, 3
    on conflict (comp, item_no, stock_store) do update set stock_num = stock_balance.stock_num + excluded.stock_num;
  else
    insert into stock_balance (comp, item_no, stock_store, stock_num)
    select comp, item_no, coalesce(stock_store, ''), sum(stock_num)
    from (select comp, item_no, stock_store, -stock_num as stock_num from removed
          union all select comp, item_no, stock_store, stock_num from added) as moved
    where comp is not null and item_no is not null
    group by 1, 2, 3 having coalesce(sum(stock_num), 0) <> 0 order by 1, 2, 3
    on conflict (comp, item_no, stock_store) do update set stock_num = stock_balance.stock_num + excluded.stock_num;
  end if;
  return null;
end
$$;

create trigger stock_item_balance_insert after insert on stock_item
referencing new table as added
for each statement execute function stock_item_balance();

create trigger stock_item_balance_delete after delete on stock_item
referencing old table as removed
for each statement execute function stock_item_balance();

-- A trigger with transition tables takes no column list: every update
-- fires it, and one that moves no quantity sums to nothing and writes none.
create trigger stock_item_balance_update after update on stock_item
referencing old table as removed new table as added
for each statement execute function stock_item_balance();
