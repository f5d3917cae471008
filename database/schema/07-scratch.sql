-- Scratch tables shared by every user of the database at once. Each row
-- carries its owner: the company (comp), the user number (account, or
-- user_no in trantmp) and this computer's name (login_host), so that a
-- window reads and deletes only its own rows.

-- Lists handed between windows: labels, size sheets and SMS recipients.
create table ptemp (
  qrowid QROWID,
  comp text default '',
  account text default '',
  login_host text default '',
  P00 text default '',
  P01 text default '',
  P02 text default '',
  P03 text default '',
  P04 text default '',
  P05 text default '',
  P06 text default '',
  P07 text default '',
  P08 text default ''
);
create index ptemp_owner on ptemp (comp, account, login_host);

-- Label and size-sheet rows handed to a print layout.
create table ptemp1 (
  qrowid QROWID,
  comp text default '',
  account text default '',
  login_host text default '',
  P00 text default '',
  P01 text default '',
  P02 text default '',
  P03 text default '',
  P04 text default '',
  P05 text default '',
  P06 text default '',
  P07 text default '',
  P08 text default '',
  P09 text default '',
  P10 text default '',
  P11 text default '',
  P12 text default '',
  P13 text default '',
  P14 text default '',
  P15 text default '',
  P16 text default ''
);
create index ptemp1_owner on ptemp1 (comp, account, login_host);

-- Report and import work rows per report key (type).
create table report1 (
  qrowid QROWID,
  comp text default '',
  account text default '',
  type text default '',
  login_host text default '',
  P01 text default '',
  P02 text default '',
  P03 text default '',
  P04 text default '',
  P05 text default '',
  P06 text default '',
  P07 text default '',
  P08 text default '',
  P09 text default '',
  P10 text default '',
  P11 text default '',
  P12 text default '',
  P13 text default '',
  P14 text default '',
  P15 text default '',
  F01 double precision,
  F02 double precision,
  F03 double precision,
  F04 double precision,
  F05 double precision,
  F06 double precision
);
create index report1_owner on report1 (comp, account, type, login_host);

-- Detail rows of reports that print master and detail.
create table report2 (
  qrowid QROWID,
  comp text default '',
  account text default '',
  type text default '',
  login_host text default '',
  P01 text default '',
  P02 text default '',
  P03 text default '',
  P04 text default '',
  P05 text default '',
  P06 text default '',
  P07 text default '',
  P08 text default '',
  P09 text default ''
);
create index report2_owner on report2 (comp, account, type, login_host, P01);

-- Order lines being turned into purchase orders, per user.
create table trantmp (
  qrowid QROWID,
  comp text default '',
  stock_no text default '',
  stock_ip text default '',
  stock_date text default '',
  stock_store text default '',
  stock_storeadd text default '',
  stock_type text default '',
  stock_sn text default '',
  item_no text default '',
  item_name text default '',
  item_cash text default '',
  item_cash1 double precision,
  item_p double precision,
  item_s double precision,
  item_invtype text default '',
  item_sn text default '',
  item_bps text default '',
  item_bq double precision,
  item_sup text default '',
  item_supname text default '',
  user_no text default '',
  item_q2 double precision,
  srec_type text default '',
  srec_no text default '',
  item_ps text default '',
  item_q double precision,
  item_p0 double precision,
  item_sp text default '',
  item_sp1 text default '',
  login_host text default ''
);
create index trantmp_owner on trantmp (comp, user_no, login_host);
