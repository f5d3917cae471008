-- The trigger keeping stock_balance on PostgreSQL (the same rules as
-- 12-stock-balance-triggers.sqlite.sql).
create function stock_balance_move(p_comp text, p_item text, p_store text, p_num double precision)
returns void language plpgsql as $$
begin
  if p_comp is null or p_item is null or coalesce(p_num, 0) = 0 then
    return;
  end if;
  insert into stock_balance (comp, item_no, stock_store, stock_num)
  values (p_comp, p_item, coalesce(p_store, ''), p_num)
  on conflict (comp, item_no, stock_store) do update set stock_num = stock_balance.stock_num + excluded.stock_num;
end
$$;

create function stock_item_balance() returns trigger language plpgsql as $$
begin
  if tg_op <> 'INSERT' then
    perform stock_balance_move(old.comp, old.item_no, old.stock_store, -old.stock_num);
  end if;
  if tg_op <> 'DELETE' then
    perform stock_balance_move(new.comp, new.item_no, new.stock_store, new.stock_num);
  end if;
  return null;
end
$$;

create trigger stock_item_balance_insert after insert on stock_item
for each row execute function stock_item_balance();

create trigger stock_item_balance_delete after delete on stock_item
for each row execute function stock_item_balance();

create trigger stock_item_balance_update after update of comp, item_no, stock_store, stock_num on stock_item
for each row when (old.stock_num is distinct from new.stock_num or old.comp is distinct from new.comp
  or old.item_no is distinct from new.item_no or old.stock_store is distinct from new.stock_store)
execute function stock_item_balance();
