-- Deposits on customer and purchase orders, over-payments of settlements
-- and the taking-up of their balances. The balance under a reference is the
-- sum of acct_tover1 of its rows. Rows are renumbered at every save of their
-- order or settlement, so they are kept by the hidden row id.
create table acct_over (
  qrowid QROWID,
  comp text default '',
  rec_no text default '',
  sn text default '',
  rec_type text default '',
  acct_type text default '',
  acct_iptype text default '',
  acct_ip text default '',
  acct_name text default '',
  acct_no text default '',
  stock_type text default '',
  acct_date text default '',
  acct_over double precision,
  acct_tover double precision,
  acct_tover1 double precision,
  acct_cuery text default '',
  acct_cuery1 double precision,
  acct_memo text default '',
  acct_sale text default '',
  acct_retype text default '',
  finc_no text default ''
);
create index acct_over_reference on acct_over (comp, rec_no, stock_type);
create index acct_over_settlement on acct_over (comp, acct_no, acct_type);
create index acct_over_party on acct_over (comp, acct_ip, acct_iptype, acct_cuery);
