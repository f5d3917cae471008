-- The triggers keeping stock_balance on SQLite (the same rules as
-- 12-stock-balance-triggers.postgresql.sql). `quelt-mkdb --stock-balance`
-- applies this file again to a database made before.
drop trigger if exists stock_item_balance_insert;
drop trigger if exists stock_item_balance_delete;
drop trigger if exists stock_item_balance_update;

create trigger stock_item_balance_insert after insert on stock_item
when new.comp is not null and new.item_no is not null and coalesce(new.stock_num, 0) <> 0
begin
  insert into stock_balance (comp, item_no, stock_store, stock_num)
  values (new.comp, new.item_no, coalesce(new.stock_store, ''), new.stock_num)
  on conflict (comp, item_no, stock_store) do update set stock_num = stock_balance.stock_num + excluded.stock_num;
end;

create trigger stock_item_balance_delete after delete on stock_item
when old.comp is not null and old.item_no is not null and coalesce(old.stock_num, 0) <> 0
begin
  insert into stock_balance (comp, item_no, stock_store, stock_num)
  values (old.comp, old.item_no, coalesce(old.stock_store, ''), -old.stock_num)
  on conflict (comp, item_no, stock_store) do update set stock_num = stock_balance.stock_num + excluded.stock_num;
end;

create trigger stock_item_balance_update after update of comp, item_no, stock_store, stock_num on stock_item
when old.stock_num is not new.stock_num or old.comp is not new.comp or old.item_no is not new.item_no
  or old.stock_store is not new.stock_store
begin
  insert into stock_balance (comp, item_no, stock_store, stock_num)
  select old.comp, old.item_no, coalesce(old.stock_store, ''), -old.stock_num
  where old.comp is not null and old.item_no is not null and coalesce(old.stock_num, 0) <> 0
  on conflict (comp, item_no, stock_store) do update set stock_num = stock_balance.stock_num + excluded.stock_num;
  insert into stock_balance (comp, item_no, stock_store, stock_num)
  select new.comp, new.item_no, coalesce(new.stock_store, ''), new.stock_num
  where new.comp is not null and new.item_no is not null and coalesce(new.stock_num, 0) <> 0
  on conflict (comp, item_no, stock_store) do update set stock_num = stock_balance.stock_num + excluded.stock_num;
end;
