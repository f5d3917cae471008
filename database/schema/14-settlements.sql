-- Settlements of receivables and payables: one header per receipt or
-- payment, keyed by company, side ("應收" or "應付") and number. The
-- documents a settlement pays are its acct_stock rows, its over-payments
-- acct_over rows; all carry its number in acct_no and its side in acct_type.
create table acct_m (
  comp text default '' not null,
  acct_type text default '' not null,
  acct_no text default '' not null,
  acct_date text default '',
  acct_ip text default '',
  acct_name text default '',
  acct_sname text default '',
  acct_att text default '',
  acct_sale text default '',
  acct_cuery text default '',
  acct_cuery1 text default '',
  acct_cash double precision,
  acct_checknum double precision,
  acct_bank double precision,
  acct_other double precision,
  acct_over double precision,
  acct_tover double precision,
  acct_money double precision,
  acct_ar double precision,
  acct_re double precision,
  acct_save text default '',
  acct_savetime text default '',
  acct_lock text default '',
  acct_locktime text default '',
  finc_no text default '',
  acct_check text default '',
  acct_checkdate text default '',
  check_num text default '',
  check_y text default '',
  check_m text default '',
  check_d text default '',
  check_title text default '',
  primary key (comp, acct_type, acct_no)
);
create index acct_m_date on acct_m (comp, acct_type, acct_date);

-- Cheques of a settlement. Lines are renumbered at every save, so they are
-- kept by the hidden row id.
create table acct_check (
  qrowid QROWID,
  comp text default '',
  acct_no text default '',
  acct_type text default '',
  sn text default '',
  acct_checkdate text default '',
  acct_checkno text default '',
  acct_checknum double precision,
  acct_checkmeno text default '',
  acct_acctno text default '',
  acct_ip text default '',
  acct_name text default '',
  acct_cuery text default '',
  acct_checktype text default '',
  finc_no text default '',
  ch_nbid text default '',
  ch_nbname text default '',
  ch_nbacc text default ''
);
create index acct_check_settlement on acct_check (comp, acct_no, acct_type);

-- Remittances of a settlement, kept like its cheques.
create table acct_bank (
  qrowid QROWID,
  comp text default '',
  acct_no text default '',
  acct_type text default '',
  sn text default '',
  acct_bankdate text default '',
  acct_bankno text default '',
  acct_banknum double precision,
  acct_acctno text default '',
  acct_bankmeno text default '',
  acct_ip text default '',
  acct_name text default '',
  acct_cuery text default '',
  acct_banktype text default '',
  finc_no text default ''
);
create index acct_bank_settlement on acct_bank (comp, acct_no, acct_type);

-- Payments taken on a repair order itself; a settlement adds their sum to
-- what it pays on the order.
create table service_ar (
  qrowid QROWID,
  comp text default '',
  ser_no text default '',
  sn text default '',
  ser_date text default '',
  ser_cash text default '',
  ser_cash1 double precision,
  ser_num double precision,
  ser_user text default '',
  ser_memo text default '',
  finc_no text default ''
);
create index service_ar_order on service_ar (comp, ser_no);
