-- Consignment count sheets: what a customer still holds on consignment
-- ("寄賣盤點") or what the company holds for a supplier ("託售盤點"), counted
-- against the book at a date. They move no stock, so they keep tables of
-- their own; header keyed by company, kind and number.
create table stock_m2 (
  comp text default '' not null,
  stock_type text default '' not null,
  stock_no text default '' not null,
  stock_date text default '',
  stock_date1 text default '',
  stock_ip text default '',
  stock_name text default '',
  stock_store text default '',
  stock_memo1 text default '',
  stock_save text default '',
  stock_savetime text default '',
  stock_lock text default '',
  stock_locktime text default '',
  stock_sname text default '',
  stock_mon text default '',
  stock_date2 text default '',
  stock_sale text default '',
  primary key (comp, stock_type, stock_no)
);
-- The previous count of a party.
create index stock_m2_party on stock_m2 (comp, stock_type, stock_ip, stock_date);

-- One line per counted product, colour and size. item_q1 .. item_q4 are the
-- book (previous balance, placed, returned, balance), item_q5 the count and
-- item_q6 the difference.
create table stock_item2 (
  comp text default '' not null,
  stock_type text default '' not null,
  stock_no text default '' not null,
  stock_sn text default '' not null,
  stock_date text default '',
  stock_store text default '',
  stock_ip text default '',
  stock_area text default '',
  item_no text default '',
  item_name text default '',
  item_ps text default '',
  item_sp text default '',
  item_sp1 text default '',
  item_memo text default '',
  item_q1 double precision,
  item_q2 double precision,
  item_q3 double precision,
  item_q4 double precision,
  item_q5 double precision,
  item_q6 double precision,
  item_q7 double precision,
  item_p double precision,
  primary key (comp, stock_type, stock_no, stock_sn)
);
